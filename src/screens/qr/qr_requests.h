#pragma once

#include "core/http.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The QR screen's own backend requests. The screen reads the session token from the credential
// store before each one, as the session service stored it.
namespace QrRequests {

// The token under "auth_token"; absent when none is stored. Throws StorageException.
QCoro::Task<std::optional<QString>> readToken();

// "Authorization: Bearer <token>" and nothing else; no header at all without a token, so that
// the backend refuses the request.
Http::Headers bearer(const std::optional<QString> &token);

// GET backendUrl + path.
Http::Request get(const QString &backendUrl, const QString &path, const std::optional<QString> &token);

// PUT backendUrl + "/api/outlets/<id>/gpay-qr": one multipart file part "file", named
// "gpay_qr.png" with type image/png, holding image unchanged. boundary must not occur in image.
Http::Request gpayUpload(const QString &backendUrl, qint64 outletId, const std::optional<QString> &token,
    const QByteArray &image, const QByteArray &boundary);

// PUT backendUrl + "/api/outlets/<id>/gpay-upi" with {"upi": upi}.
Http::Request upiSave(
    const QString &backendUrl, qint64 outletId, const std::optional<QString> &token, const QString &upi);

} // namespace QrRequests
