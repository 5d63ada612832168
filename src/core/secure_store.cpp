#include "core/secure_store.h"

#include "core/errors.h"
#include "core/signal_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <type_traits>

namespace {

std::unique_ptr<SecureStore> &storeSlot()
{
    static std::unique_ptr<SecureStore> store;
    return store;
}

// The store's jobs run on a thread of their own. Their answers (the Secret Service's replies, for
// one) are then handled there, while the window's thread is busy, for instance putting the window
// together during the first read at start-up.
QThread *storeThread = nullptr;
QObject *storeContext = nullptr;

void stopStoreThread()
{
    storeThread->quit();
    // A thread stuck in a call to the store is left to the end of the process.
    if (storeThread->wait(QDeadlineTimer(2000))) {
        delete storeContext;
        delete storeThread;
    }
    storeThread = nullptr;
    storeContext = nullptr;
}

QObject *jobContext()
{
    if (!storeThread) {
        storeThread = new QThread;
        storeThread->setObjectName(QStringLiteral("credential store"));
        storeContext = new QObject;
        storeContext->moveToThread(storeThread);
        storeThread->start();
        qAddPostRoutine(stopStoreThread);
    }
    return storeContext;
}

struct JobResult
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Set on the store's thread when its first job ends.
std::atomic_bool anyJobEnded = false;

// Jobs that timed out and are still running. The keychain runs its jobs one at a time, so while
// one hangs every later job would wait its full time-out as well: those fail at once instead.
int abandonedJobs = 0;

// One job's result, carried back to the window's thread. The waiter deletes it once it took the
// result; a waiter that gave up leaves it to delete itself when the result comes after all.
class JobReply : public FireOnce
{
public:
    void arrive(const JobResult &result)
    {
        m_result = result;
        m_arrived = true;
        if (m_abandoned) {
            --abandonedJobs;
            deleteLater();
            return;
        }
        fire();
    }
    void abandon()
    {
        m_abandoned = true;
        ++abandonedJobs;
    }
    bool hasArrived() const { return m_arrived; }
    const JobResult &result() const { return m_result; }

private:
    JobResult m_result;
    bool m_arrived = false;
    bool m_abandoned = false;
};

void ensureResponsive()
{
    if (abandonedJobs > 0)
        throw StorageException(QStringLiteral("the credential store is still not answering"));
}

// A store that never answers (a keyring waiting for an unlock prompt nobody can see) must not
// hold the console: the wait is bounded and then counts as a storage failure.
// The bound is judged by whether the result has arrived when the wait ends, not by which of result
// and timer came first: a result that arrives in the same instant as its bound counts, and a reply
// counted as abandoned is sure to hear of its job's end later.
template <class JobT, class Setup> QCoro::Task<JobResult> runJob(QString key, Setup setup)
{
    ensureResponsive();
    auto *reply = new JobReply;
    auto answered = waitForSignal(reply, &FireOnce::fired, KeychainStore::timeout);
    QMetaObject::invokeMethod(
        jobContext(),
        [reply, key, setup] {
            auto *job = new JobT(QString::fromLatin1(KeychainStore::serviceName));
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(key);
            setup(*job);
            QObject::connect(job, &QKeychain::Job::finished, job, [reply, job] {
                anyJobEnded = true;
                JobResult result{job->error(), job->errorString(), {}};
                if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
                    result.text = job->textData();
                QMetaObject::invokeMethod(reply, [reply, result] { reply->arrive(result); }, Qt::QueuedConnection);
            });
            job->start();
        },
        Qt::QueuedConnection);
    co_await answered;
    if (!reply->hasArrived()) {
        reply->abandon();
        throw StorageException(
            QStringLiteral("the credential store did not answer within %1 ms").arg(KeychainStore::timeout.count()));
    }
    JobResult result = reply->result();
    reply->deleteLater();
    co_return result;
}

QString describe(const JobResult &result)
{
    return QStringLiteral("keychain error %1: %2").arg(int(result.error)).arg(result.errorString);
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

bool KeychainStore::hasAnswered() const
{
    return anyJobEnded;
}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    auto running = runJob<QKeychain::ReadPasswordJob>(std::move(key), [](QKeychain::ReadPasswordJob &) {});
    const JobResult result = co_await running;
    if (result.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (result.error != QKeychain::NoError)
        throw StorageException(describe(result));
    co_return result.text;
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    auto running = runJob<QKeychain::WritePasswordJob>(
        std::move(key), [value = std::move(value)](QKeychain::WritePasswordJob &job) { job.setTextData(value); });
    const JobResult result = co_await running;
    if (result.error != QKeychain::NoError)
        throw StorageException(describe(result));
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    auto running = runJob<QKeychain::DeletePasswordJob>(std::move(key), [](QKeychain::DeletePasswordJob &) {});
    const JobResult result = co_await running;
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw StorageException(describe(result));
}
