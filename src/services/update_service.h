#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// The self-update against the update host: the version check, the installer download into the
// Documents folder, its digest check and its start.
class UpdateService
{
public:
    UpdateService() = delete;

    // The version document: connection and answer together.
    static constexpr std::chrono::milliseconds checkTimeout{15000};
    // The installer download has no overall bound, but a host that sends nothing for this long
    // ends it, so that a mandatory prompt cannot stay open for good.
    static constexpr std::chrono::milliseconds downloadStallTimeout{60000};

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
    // removing the partly written file.
    static QCoro::Task<QString> downloadWindowsExe(QString url, Progress onProgress);
    // True when the file's SHA-256, as 64 lower-case hex digits, equals expected exactly.
    // Reads the file in slices, yielding between them. Throws when it cannot be read.
    static QCoro::Task<bool> verifyFile(QString path, QString expected);
    // Starts the installer (throws when it cannot), then ends the console with code 0 a second later.
    static QCoro::Task<> installWindowsExe(QString path);

    // Replaces the product version read from the executable (tests only).
    static inline std::optional<QString> productVersionOverride;
};
