/*
 * Checks a version document for a newer build, then downloads the installer, hashes it and starts
 * it. A download streams to a file in the documents folder through one wait loop, woken by
 * arriving data or by a timer, and a partial file is deleted on failure. A lock file, held in a
 * static for the whole process, is taken by the download and given up in discardInstaller. Callers
 * must run verifyFile between download and start, because the start itself checks no digest. The
 * long steps are coroutines on the event loop, so the window keeps painting.
 */
#include "services/update_service.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/failure_text.h"
#include "core/http.h"
#include "core/platform.h"
#include "core/signal_wait.h"
#include "core/update_rules.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Resumption runs inside the waker's own queued call, so it is deleted later, never by the frame
// it resumes (that would free it while its event is still being delivered).
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
using WakePtr = std::unique_ptr<FireOnce, DeleteLater>;

// Lets the event loop run (paint, input) for at least delay.
QCoro::Task<> pause(std::chrono::milliseconds delay)
{
    const WakePtr wake(new FireOnce);
    // Even a delay of zero fires through the event loop and not inside this call, which is what
    // lets verifyFile yield between slices.
    QTimer::singleShot(delay, wake.get(), &FireOnce::fire);
    co_await qCoro(wake.get(), &FireOnce::fired);
}

// The file being written: removed unless the download completes, also when the console quits
// while the download still waits (that frame is never resumed nor destroyed).
class PartialFile : public QObject
{
public:
    explicit PartialFile(const QString &path)
        : m_file(path)
    {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &PartialFile::discard);
    }
    ~PartialFile() override
    {
        if (!m_complete)
            discard();
    }
    QFile &file() { return m_file; }
    void keep() { m_complete = true; }
    // Can run twice, at quit and again from the destructor; the second call finds no file left to
    // remove.
    void discard()
    {
        m_file.close();
        m_file.remove();
    }

private:
    QFile m_file;
    // Stays false until the last byte is flushed and the file closed, so any earlier throw deletes
    // the partial file.
    bool m_complete = false;
};

QCoro::Task<> streamToFile(QUrl url, QString target, UpdateService::Progress onProgress)
{
    const UpdateService::DownloadBounds bounds = UpdateService::downloadBounds;
    // Declared before the waker and the reply, so it is destroyed after them: the file goes only
    // once the transfer has been released.
    const std::unique_ptr<PartialFile> partial(new PartialFile(target));
    QFile &file = partial->file();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ApiException(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));

    const WakePtr wake(new FireOnce);
    Http::ExchangeRequest exchangeRequest;
    exchangeRequest.url = url;
    // Flow control: Qt's network thread reads no further ahead than this.
    exchangeRequest.readBufferBytes = qint64(1) << 20;
    exchangeRequest.abortOnRelease = true;
    // Started outside the co_await expression: GCC 12 destroys some temporaries of such an
    // expression twice.
    auto starting = Http::startExchange(std::move(exchangeRequest), wake.get());
    const std::unique_ptr<Http::Exchange> reply = co_await starting;
    // Wakes the loop to check the rate while nothing arrives.
    QTimer tick;
    // Four looks per window, but no more often than every 10 ms: a 20 s window ticks every 5 s,
    // while a 20 ms window would give 5 ms and is raised to 10.
    tick.setInterval(std::max(bounds.window / 4, std::chrono::milliseconds(10)));
    QObject::connect(&tick, &QTimer::timeout, wake.get(), &FireOnce::fire);
    tick.start();

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto windowStart = started;
    qint64 windowBytes = 0;
    // The loop stores its failure here and breaks; the checks after the loop run only while this
    // is empty, so the first cause is the one thrown.
    std::optional<Failure> failure;
    qint64 received = 0;
    const auto tooLarge = [&] {
        return ResponseTooLargeException(
            QStringLiteral("the installer is larger than %1").arg(Http::sizeText(bounds.maxBytes)));
    };
    for (;;) {
        // Empty until the response headers arrive; until then there is no status to judge and the
        // loop just waits.
        const std::optional<int> status = reply->status();
        if (status && (*status < 200 || *status > 299)) {
            failure = ApiException(QStringLiteral("Download failed with status %1").arg(*status));
            break;
        }
        // Tested before anything is read or written. An unknown length of -1 passes the first
        // test, so the second one guards such replies: with a limit of 100 and 90 received, 11
        // waiting bytes exceed the 10 left. Subtracting also avoids overflow in a sum.
        if (reply->announcedLength() > bounds.maxBytes
            || reply->bytesAvailable() > bounds.maxBytes - received) {
            failure = tooLarge();
            break;
        }
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty()) {
            // A short write, as on a full disk, counts as a failure just like an error result.
            if (file.write(chunk) != chunk.size()) {
                failure = ApiException(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
                break;
            }
            received += chunk.size();
            windowBytes += chunk.size();
            const qint64 total = reply->announcedLength();
            if (total != -1 && onProgress)
                onProgress(received, total);
        }
        // Comes after the read, so the last bytes are on file, and before the time limits, so a
        // transfer that has finished is not reported as timed out.
        if (reply->isFinished())
            break;
        const auto now = Clock::now();
        if (now - started >= bounds.maxDuration) {
            failure = TimeoutException(QStringLiteral("not finished within %1 s")
                                           .arg(std::chrono::duration_cast<std::chrono::seconds>(bounds.maxDuration).count()));
            break;
        }
        // Windows follow one another and do not slide. A download that meets the minimum early in
        // a window and then stalls is caught only when the next window closes, nearly two windows
        // later.
        if (now - windowStart >= bounds.window) {
            if (windowBytes < bounds.minBytesPerWindow) {
                failure = TimeoutException(QStringLiteral("less than %1 in %2 s")
                                               .arg(Http::sizeText(bounds.minBytesPerWindow))
                                               .arg(std::chrono::duration_cast<std::chrono::seconds>(bounds.window).count()));
                break;
            }
            windowStart = now;
            windowBytes = 0;
        }
        co_await qCoro(wake.get(), &FireOnce::fired);
        wake->rearm();
    }
    if (!failure && reply->hasError())
        failure = NetworkException(reply->errorString());
    else if (!failure && reply->announcedLength() >= 0 && received != reply->announcedLength())
        // A cut connection can end quietly with a short body.
        failure = NetworkException(
            QStringLiteral("Connection closed after %1 of %2 bytes").arg(received).arg(reply->announcedLength()));
    // QFile buffers small writes, so a full disk may show only here.
    if (!failure && !file.flush())
        failure = ApiException(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
    if (failure)
        throw *failure;
    file.close();
    partial->keep();
}

// Held from the download until the installer starts (or the process ends): another console
// updating at the same time cannot replace the file between its check and its start.
struct InstallerLock
{
    // The lock file's own path, not the installer's; discardInstaller derives the installer from
    // it.
    QString path;
    std::unique_ptr<QLockFile> file;
};
InstallerLock &installerLock()
{
    static InstallerLock lock;
    return lock;
}

} // namespace

QString UpdateService::versionUrl()
{
    const auto base = Env::value(QStringLiteral("VERSION_URL"));
    if (!base)
        throw ApiException(QStringLiteral("VERSION_URL missing in .env"));
    return *base + QStringLiteral("/version.json");
}

qint64 UpdateService::runningBuild(const QString &version)
{
    return UpdateRules::buildNumber(version);
}

std::optional<Json> UpdateService::decide(Json document, qint64 running)
{
    return UpdateRules::decide(std::move(document), running);
}

// No co_return inside the try block: GCC 12 can destroy a frame's locals twice on that path.
QCoro::Task<std::optional<Json>> UpdateService::checkForUpdate()
{
    QString error;
    std::optional<Json> result;
    // An empty result means either no update or a failed check; this flag tells them apart for the
    // console line, since no failure leaves this method.
    bool decided = false;
    try {
        // The override wins when set, though the platform's version is still read, because
        // value_or evaluates its argument first.
        const qint64 running = runningBuild(productVersionOverride.value_or(Platform::productVersion()));
        consoleLine(QStringLiteral("Current build: %1").arg(running));
        const QString url = versionUrl();
        Http::Request request;
        request.url = Http::parseUrl(url);
        request.timeout = checkTimeout;
        request.maxBodyBytes = Http::documentBodyLimit;
        const Http::Response response = co_await Http::send(std::move(request));
        if (response.status < 200 || response.status > 299)
            throw ApiException(QStringLiteral("Version check failed with status %1").arg(response.status));
        Json document = JsonText::parse(response.text());
        consoleLine(QStringLiteral("VERSION URL: ") + url);
        consoleLine(QStringLiteral("SERVER RESPONSE: ") + JsonText::textForm(document));
        if (!document.is_object())
            throw TypeException(QStringLiteral("version document is not an object"));
        // Read for the console line, and before the document is moved into decide.
        const qint64 server = UpdateRules::truncatedBuild(JsonText::member(document, "build_number"), "build_number");
        consoleLine(QStringLiteral("Server build: %1").arg(server));
        result = decide(std::move(document), running);
        decided = true;
    } catch (const nlohmann::json::exception &) {
        // The reader's own text quotes the document; it stays off the console.
        error = QStringLiteral("FormatException: the version document is not valid JSON");
    } catch (const std::exception &e) {
        error = displayTextOf(e);
    } catch (...) {
        error = QStringLiteral("unexpected error");
    }
    if (!decided)
        consoleLine(QStringLiteral("Update check failed: ") + error);
    co_return result;
}

QString UpdateService::installerPath()
{
    return Platform::documentsFolder() + QStringLiteral("/update.exe");
}

QCoro::Task<QString> UpdateService::downloadWindowsExe(QString url, Progress onProgress)
{
    const QString target = installerPath();
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        throw ApiException(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    InstallerLock &lock = installerLock();
    const QString lockPath = target + QStringLiteral(".lock");
    // A lock already held for this path is reused: a second QLockFile on it would be refused even
    // within this process, and a repeated download would fail.
    if (!lock.file || lock.path != lockPath) {
        auto candidate = std::make_unique<QLockFile>(lockPath);
        if (!candidate->tryLock(0))
            throw ApiException(QStringLiteral("Another console is downloading an update"));
        lock = {lockPath, std::move(candidate)};
    }
    // exists() follows links and is false for a dangling one, hence the separate link test.
    // Removing the link itself keeps the download from being written through it to another place.
    if ((info.exists() || info.isSymLink()) && !QFile::remove(target))
        throw ApiException(QStringLiteral("Cannot delete the previous installer %1").arg(target));
    co_await streamToFile(Http::parseUrl(url), target, std::move(onProgress));
    co_return target;
}

void UpdateService::discardInstaller()
{
    // Without a lock this process owns no installer, so another console's file is left alone.
    InstallerLock &lock = installerLock();
    if (!lock.file)
        return;
    // Removed while the lock is still held; releasing first could delete a file another console
    // had just begun. Chopping five characters turns "update.exe.lock" into "update.exe".
    QFile::remove(lock.path.chopped(5)); // the installer beside its ".lock"
    lock = {};
}

QCoro::Task<bool> UpdateService::verifyFile(QString path, QString expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ApiException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // One slice of 1 MiB is in memory at a time; a 2.5 MiB installer takes three rounds.
    constexpr qint64 slice = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(slice);
        // An empty read without an error is harmless to the hash, but with one it must throw, or
        // the digest would cover only part of the file.
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            throw ApiException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        hash.addData(bytes);
        // Let the window paint between slices of a large installer.
        co_await pause(std::chrono::milliseconds(0));
    }
    co_return UpdateRules::digestMatches(QString::fromLatin1(hash.result().toHex()), expected);
}

void UpdateService::startWindowsExe(const QString &path)
{
    Platform::startInstaller(path);
}

QCoro::Task<> UpdateService::installWindowsExe(QString path)
{
    // If this throws, the exit below is not reached and the console keeps running, with the error
    // passed to the caller.
    startWindowsExe(path);
    co_await pause(std::chrono::seconds(1));
    // Only asks the event loop to end, so this coroutine still returns normally; aboutToQuit slots
    // run afterwards, when the installer has already been started.
    QCoreApplication::exit(0);
}
