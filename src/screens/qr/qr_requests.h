#pragma once

#include "core/http.h"
#include "services/backend.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The QR screen's own backend requests. The screen reads the session token from the credential
// store before each one, as the session service stored it.
namespace QrRequests {

// The token under "auth_token"; absent when none is stored. Throws StorageException.
QCoro::Task<std::optional<QString>> readToken();

// "Authorization: Bearer <token>" and nothing else; no header at all without a token, so that
// the backend refuses the request.
Http::Headers bearer(const std::optional<QString> &token);

// Every request below is bounded by timeout (the backend's bound unless a caller sets another);
// running out is a TimeoutException.
using std::chrono::milliseconds;

// GET backendUrl + path.
Http::Request get(const QString &backendUrl, const QString &path, const std::optional<QString> &token,
    milliseconds timeout = Backend::requestTimeout);

// PUT backendUrl + "/api/outlets/<id>/gpay-qr": one multipart file part "file", named
// "gpay_qr.png" with type image/png, holding image unchanged. boundary must not occur in image.
Http::Request gpayUpload(const QString &backendUrl, qint64 outletId, const std::optional<QString> &token,
    const QByteArray &image, const QByteArray &boundary, milliseconds timeout = Backend::requestTimeout);

// PUT backendUrl + "/api/outlets/<id>/gpay-upi" with {"upi": upi}.
Http::Request upiSave(const QString &backendUrl, qint64 outletId, const std::optional<QString> &token,
    const QString &upi, milliseconds timeout = Backend::requestTimeout);

} // namespace QrRequests
