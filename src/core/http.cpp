#include "core/http.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>

namespace Http {

namespace {

// Fires when the first of the signals connected to it fires.
class FirstOf : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

} // namespace

QString Response::text() const
{
    return decodeText(body, contentType);
}

static QByteArray charsetOf(const QByteArray &contentType)
{
    static const QRegularExpression re(
        QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"), QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray();
}

static std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        if (auto text = strictUtf8(body))
            return *text;
        return QString::fromLatin1(body);
    }
    if (charset == "utf-8" || charset == "utf8") {
        if (auto text = strictUtf8(body))
            return *text;
        throw FormatException(QStringLiteral("Invalid UTF-8 byte in the response body"));
    }
    if (charset == "us-ascii" || charset == "ascii") {
        for (const char c : body) {
            if (static_cast<unsigned char>(c) > 127)
                throw FormatException(QStringLiteral("Invalid value in input: %1").arg(static_cast<unsigned char>(c)));
        }
        return QString::fromLatin1(body);
    }
    return QString::fromLatin1(body);
}

QUrl parseUrl(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw NetworkException(QStringLiteral("Invalid URL: %1").arg(text));
    return url;
}

QNetworkAccessManager *network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}

QCoro::Task<Response> send(Request request)
{
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        req.setRawHeader(name, value);
    // A fresh connection per request: no keep-alive reuse between requests.
    req.setRawHeader("Connection", "close");
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply *reply = request.body.isNull() && request.method == "GET"
        ? network()->get(req)
        : network()->sendCustomRequest(req, request.method, request.body);
    // Resumption is queued with the reply as context, so the reply must outlive the wait:
    // it is only scheduled for deletion once this frame is done with it.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply, [](QNetworkReply *r) {
        if (r->isFinished())
            r->deleteLater();
        else // Timed out: the late answer is dropped when it arrives.
            QObject::connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
    });

    if (request.timeout) {
        // A precise timer: the default coarse one may fire up to 5 % early.
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        FirstOf first;
        QObject::connect(reply, &QNetworkReply::finished, &first, &FirstOf::fired);
        QObject::connect(&timer, &QTimer::timeout, &first, &FirstOf::fired);
        timer.start(*request.timeout);
        co_await qCoro(&first, &FirstOf::fired);
        if (!reply->isFinished())
            throw TimeoutException(QStringLiteral("no answer within %1 ms").arg(request.timeout->count()));
    } else if (!reply->isFinished()) {
        co_await qCoro(reply, &QNetworkReply::finished);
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
    Response response;
    response.status = statusAttr.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = reply->readAll();
    co_return response;
}

} // namespace Http

#include "http.moc"
