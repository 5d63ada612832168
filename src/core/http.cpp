#include "core/http.h"

#include "core/errors.h"
#include "core/signal_wait.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <optional>
#include <memory>

namespace Http {

QNetworkAccessManager *network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}

namespace {

constexpr qint64 readBufferBytes = 256 * 1024;

} // namespace

qint64 announcedLength(const QNetworkReply *reply)
{
    if (!reply->rawHeader("Content-Encoding").isEmpty())
        return -1;
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok ? length : -1;
}

QCoro::Task<Response> send(Request request)
{
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        req.setRawHeader(name, value);
    // A fresh connection per request: no keep-alive reuse between requests.
    req.setRawHeader("Connection", "close");
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt's default follows redirects to other hosts and resends our raw headers there: a request
    // with a credential never leaves its origin.
    const bool carriesCredential = std::any_of(request.headers.cbegin(), request.headers.cend(),
        [](const auto &header) { return header.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
    if (carriesCredential && !request.timeout)
        request.timeout = credentialedRequestTimeout;
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        request.sameOriginRedirectsOnly || carriesCredential ? QNetworkRequest::SameOriginRedirectPolicy
                                                             : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = request.body.isNull() && request.method == "GET"
        ? network()->get(req)
        : network()->sendCustomRequest(req, request.method, request.body);
    // Without a read buffer bound, Qt's network thread reads as fast as the peer sends and floods
    // this thread with data: an endless body would pile up before the loop below could refuse it.
    reply->setReadBufferSize(readBufferBytes);
    // Resumption is queued with the reply as context, so the reply must outlive the wait:
    // it is only scheduled for deletion once this frame is done with it.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) {
        if (r->isFinished())
            r->deleteLater();
        else // Still running (the frame is being torn down): delete it once it ends.
            QObject::connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
    });

    // Read as the body arrives, so that a long answer is refused when it passes the bound
    // instead of being buffered whole first.
    FireOnce wake;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &wake, &FireOnce::fire);
    QObject::connect(reply, &QNetworkReply::readyRead, &wake, &FireOnce::fire);
    QObject::connect(reply, &QNetworkReply::finished, &wake, &FireOnce::fire);
    const auto deadline = request.timeout ? std::optional(std::chrono::steady_clock::now() + *request.timeout)
                                          : std::nullopt;
    const auto tooLarge = [&] {
        reply->abort();
        return ResponseTooLargeException(
            QStringLiteral("the answer is larger than %1").arg(sizeText(request.maxBodyBytes)));
    };
    QByteArray body;
    for (;;) {
        if (announcedLength(reply) > request.maxBodyBytes)
            throw tooLarge();
        if (reply->bytesAvailable() > request.maxBodyBytes - body.size())
            throw tooLarge();
        body += reply->readAll();
        if (reply->isFinished())
            break;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            const bool woke = left.count() > 0
                && co_await waitForSignal(&wake, &FireOnce::fired, left + std::chrono::milliseconds(1));
            if (!woke && !reply->isFinished()) {
                // Abort, so that the connection is freed: Qt opens at most six per host, and
                // replies left open would make every later request wait behind them.
                reply->abort();
                throw TimeoutException(QStringLiteral("no answer within %1 ms").arg(request.timeout->count()));
            }
        } else {
            co_await qCoro(&wake, &FireOnce::fired);
        }
        wake.rearm();
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // An HTTP error status still carries a response; only transport failures have none. Qt reports
    // some statuses under transport-like names (400 and 418: ProtocolInvalidOperationError,
    // 407: ProxyAuthenticationRequiredError); those are answers like any other.
    const bool statusAsError = error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
    const bool transportFailure = !statusAsError
        && ((error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
            || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
    if (!statusAttr.isValid() || transportFailure) {
        throw NetworkException(reply->errorString());
    }
    // A cut connection can end quietly with a short body.
    const qint64 announced = announcedLength(reply);
    if (announced >= 0 && body.size() != announced)
        throw NetworkException(
            QStringLiteral("Connection closed after %1 of %2 bytes").arg(body.size()).arg(announced));
    Response response;
    response.status = statusAttr.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = std::move(body);
    co_return response;
}

} // namespace Http
