#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// Bounds of the installer download, so that neither an endless body nor a slow drip can hold a
// mandatory prompt (and the disk) for good.
struct UpdateDownloadBounds
{
    qint64 maxBytes = qint64(1) << 30;
    // At least minBytesPerWindow must arrive in every window of this length.
    std::chrono::milliseconds window{60000};
    qint64 minBytesPerWindow = qint64(64) << 10;
    std::chrono::milliseconds maxDuration{std::chrono::minutes(60)};
};

// The self-update against the update host: the version check, the installer download into the
// Documents folder, its digest check and its start.
class UpdateService
{
public:
    UpdateService() = delete;

    // The version document: connection and answer together.
    static constexpr std::chrono::milliseconds checkTimeout{15000};
    using DownloadBounds = UpdateDownloadBounds;
    // Replaced by tests only.
    static inline DownloadBounds downloadBounds;

    using Progress = std::function<void(qint64 received, qint64 total)>;

    // VERSION_URL + "/version.json"; throws ApiException when the key is absent.
    static QString versionUrl();
    // The running build: the part after "+" of the product version. Throws when there is none.
    static qint64 runningBuild(const QString &productVersion);
    // The version document when an update is to be offered, else nothing. Never throws.
    static QCoro::Task<std::optional<Json>> checkForUpdate();
    // Decides on a fetched document for the running build (steps after the download).
    static std::optional<Json> decide(Json document, qint64 running);

    // Documents folder + "/update.exe".
    static QString installerPath();
    // Downloads the installer into installerPath(), reporting (received, total) after each
    // written chunk when the size is known. Returns the path; throws on any failure, after
    // removing the partly written file, which also goes when the console quits mid-download.
    // The file stays this console's (a lock beside it) until discardInstaller or the end of the
    // process, so two consoles updating at once never verify or start each other's file.
    static QCoro::Task<QString> downloadWindowsExe(QString url, Progress onProgress);
    // Removes installerPath() and its lock when this console holds them; else does nothing.
    static void discardInstaller();
    // True when the file's SHA-256, as 64 lower-case hex digits, equals expected exactly.
    // Reads the file in slices, yielding between them. Throws when it cannot be read.
    static QCoro::Task<bool> verifyFile(QString path, QString expected);
    // Starts the installer (throws when it cannot), then ends the console with code 0 a second later.
    static QCoro::Task<> installWindowsExe(QString path);
    // Starts the installer and nothing else, for a console that is ending by itself. Throws when
    // it cannot be started.
    static void startWindowsExe(const QString &path);

    // Replaces the product version read from the executable (tests only).
    static inline std::optional<QString> productVersionOverride;
};
