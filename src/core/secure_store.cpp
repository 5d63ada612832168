#include "core/secure_store.h"

#include "core/errors.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

std::unique_ptr<SecureStore> &storeSlot()
{
    static std::unique_ptr<SecureStore> store;
    return store;
}

template<class JobT>
std::unique_ptr<JobT, void (*)(JobT *)> makeJob(const QString &key)
{
    auto *job = new JobT(QString::fromLatin1(KeychainStore::serviceName));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return {job, [](JobT *j) { j->deleteLater(); }};
}

// Some back ends finish inside start(); starting from the event loop lets the awaiter connect first.
void startQueued(QKeychain::Job *job)
{
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
}

QString describe(const QKeychain::Job &job)
{
    return QStringLiteral("keychain error %1: %2").arg(int(job.error())).arg(job.errorString());
}

} // namespace

SecureStore &secureStore()
{
    auto &store = storeSlot();
    if (!store)
        store = std::make_unique<KeychainStore>();
    return *store;
}

void setSecureStore(std::unique_ptr<SecureStore> store)
{
    storeSlot() = std::move(store);
}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    startQueued(job.get());
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe(*job));
    co_return job->textData();
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    startQueued(job.get());
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe(*job));
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    startQueued(job.get());
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw StorageException(describe(*job));
}
