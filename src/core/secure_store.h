#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// Text values by key in the operating system's credential store.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // Absent when the key is not stored; throws StorageException when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deleting a key that is not stored is not a failure.
    virtual QCoro::Task<> remove(QString key) = 0;
    // Whether the store has answered any request yet, even if the answer still waits for the
    // window's thread. Start-up asks it to tell a store that answers at once from a slow one.
    virtual bool hasAnswered() const { return true; }
};

// The platform store through QtKeychain (Credential Manager, Secret Service); never plain text.
class KeychainStore : public SecureStore
{
public:
    static constexpr const char *serviceName = "VORNEX Dashboard";
    // Longest wait for one operation before it counts as a storage failure.
    static constexpr std::chrono::milliseconds timeout{5000};
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    bool hasAnswered() const override;
};

// The store every part of the console uses; a KeychainStore unless a test replaced it.
SecureStore &secureStore();
void setSecureStore(std::unique_ptr<SecureStore> store);
