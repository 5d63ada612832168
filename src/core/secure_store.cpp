#include "core/secure_store.h"

#include "core/errors.h"
#include "core/signal_wait.h"

#include <QVariant>

#include <qt6keychain/keychain.h>

namespace {

std::unique_ptr<SecureStore> &storeSlot()
{
    static std::unique_ptr<SecureStore> store;
    return store;
}

template <class JobT> std::unique_ptr<JobT, void (*)(JobT *)> makeJob(const QString &key)
{
    auto *job = new JobT(QString::fromLatin1(KeychainStore::serviceName));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return {job, [](JobT *j) {
                if (j->property("vornexFinished").toBool())
                    j->deleteLater();
                else // Gave up waiting: the job deletes itself if it ever finishes.
                    j->setAutoDelete(true);
            }};
}

// Jobs that timed out and are still running. The keychain runs its jobs one at a time, so while
// one hangs every later job would wait its full time-out as well: those fail at once instead.
int abandonedJobs = 0;

void ensureResponsive()
{
    if (abandonedJobs > 0)
        throw StorageException(QStringLiteral("the credential store is still not answering"));
}

// Some back ends finish inside start(); starting from the event loop lets the awaiter connect first.
// A store that never answers (a keyring waiting for an unlock prompt nobody can see) must not
// hold the console: the wait is bounded and then counts as a storage failure.
// The bound is judged by whether the job has finished when the wait ends, not by which of job and
// timer came first: a job that finishes in the same instant as its bound has finished, and one
// counted as abandoned is sure to signal its end later.
QCoro::Task<> finish(QKeychain::Job *job)
{
    QObject::connect(job, &QKeychain::Job::finished, job, [job] { job->setProperty("vornexFinished", true); });
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await waitForSignal(job, &QKeychain::Job::finished, KeychainStore::timeout);
    if (!job->property("vornexFinished").toBool()) {
        ++abandonedJobs;
        QObject::connect(job, &QKeychain::Job::finished, [] { --abandonedJobs; });
        throw StorageException(
            QStringLiteral("the credential store did not answer within %1 ms").arg(KeychainStore::timeout.count()));
    }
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
    ensureResponsive();
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await finish(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe(*job));
    co_return job->textData();
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    ensureResponsive();
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        throw StorageException(describe(*job));
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    ensureResponsive();
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw StorageException(describe(*job));
}
