#pragma once

#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Learns from the update host's version document whether a newer build is published.
class UpdateService
{
public:
    UpdateService() = delete;

    static constexpr std::chrono::milliseconds checkTimeout{15000};

    // VERSION_URL + "/version.json"; throws ApiException when the key is absent.
    static QString versionUrl();
    // The running build: the part after "+" of the product version. Throws when there is none.
    static qint64 runningBuild(const QString &productVersion);
    // The version document when an update is to be offered, else nothing. Never throws.
    static QCoro::Task<std::optional<Json>> checkForUpdate();
    // Decides on a fetched document for the running build (steps after the download).
    static std::optional<Json> decide(Json document, qint64 running);

    // The product version this build was stamped with ("1.0.0+N"); tests may replace it.
    static inline QString productVersion = QStringLiteral(VORNEX_PRODUCT_VERSION);
};
