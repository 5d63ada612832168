#pragma once

#include "core/errors.h"
#include "core/secure_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace testsupport {

// An in-memory credential store for unit tests, with switchable failures.
class MemoryStore : public SecureStore
{
public:
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    QSet<QString> failingWrites; // keys whose writes fail
    QSet<QString> failingRemoves; // keys whose deletes fail
    QStringList log; // "read key", "write key", "remove key" in call order

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        log << QStringLiteral("read ") + key;
        if (failReads)
            throw StorageException(QStringLiteral("store is locked"));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        log << QStringLiteral("write ") + key;
        if (failWrites || failingWrites.contains(key))
            throw StorageException(QStringLiteral("store is read-only"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        log << QStringLiteral("remove ") + key;
        if (failingRemoves.contains(key))
            throw StorageException(QStringLiteral("store refused the delete"));
        values.remove(key);
        co_return;
    }
};

// Installs a fresh MemoryStore as the process store and returns it (owned by the store slot).
inline MemoryStore *installMemoryStore()
{
    auto store = std::make_unique<MemoryStore>();
    MemoryStore *raw = store.get();
    setSecureStore(std::move(store));
    return raw;
}

} // namespace testsupport
