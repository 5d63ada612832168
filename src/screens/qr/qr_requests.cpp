/*
 * Builds the HTTP requests of the QR screen as plain values; nothing here sends them. A caller
 * first awaits the token, then passes it to a builder, which joins backend URL and path and sets
 * the bearer header and the timeout. The two PUT builders add a content type and a body on top of
 * that.
 */
#include "screens/qr/qr_requests.h"

#include "core/json.h"
#include "core/qr_multipart.h"
#include "core/secure_store.h"

namespace QrRequests {

QCoro::Task<std::optional<QString>> readToken()
{
    co_return co_await secureStore().read(QStringLiteral("auth_token"));
}

Http::Headers bearer(const std::optional<QString> &token)
{
    // Only presence is tested: a stored but empty token still gives a header, with nothing after
    // "Bearer ".
    if (!token)
        return {};
    return {{"Authorization", "Bearer " + token->toUtf8()}};
}

Http::Request get(
    const QString &backendUrl, const QString &path, const std::optional<QString> &token, milliseconds timeout)
{
    Http::Request request;
    request.url = Http::parseUrl(backendUrl + path);
    request.headers = bearer(token);
    request.timeout = timeout;
    return request;
}

Http::Request gpayUpload(const QString &backendUrl, qint64 outletId, const std::optional<QString> &token,
    const QByteArray &image, const QByteArray &boundary, milliseconds timeout)
{
    const auto body = QrMultipart::fileBody(boundary, "file", "gpay_qr.png", "image/png", image);
    Http::Request request;
    request.method = "PUT";
    request.url = Http::parseUrl(backendUrl + QStringLiteral("/api/outlets/%1/gpay-qr").arg(outletId));
    request.headers = bearer(token);
    request.timeout = timeout;
    // Appended after bearer() has been assigned, since that assignment replaces the whole header
    // list.
    request.headers.append({QByteArray("Content-Type"), body.contentType});
    request.body = body.bytes;
    return request;
}

Http::Request upiSave(const QString &backendUrl, qint64 outletId, const std::optional<QString> &token,
    const QString &upi, milliseconds timeout)
{
    Http::Request request;
    request.method = "PUT";
    request.url = Http::parseUrl(backendUrl + QStringLiteral("/api/outlets/%1/gpay-upi").arg(outletId));
    request.headers = bearer(token);
    request.timeout = timeout;
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    // toStdString() gives UTF-8, which matches the charset declared above.
    request.body = JsonText::encode(Json{{"upi", upi.toStdString()}});
    return request;
}

} // namespace QrRequests
