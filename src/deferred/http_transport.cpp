// The network stack behind Http::send and the installer download.
#include "core/http_exchange.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// The one long-lived manager all requests go through (never a screen's child: a dying manager
// would leave awaiting coroutines hanging).
QNetworkAccessManager *network()
{
    // The application object owns the manager and deletes it. QPointer then turns null, so a later
    // call creates a new manager instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // ReplyExchange deletes its reply itself; a reply deleted automatically on finishing would
        // leave its raw pointer dangling.
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}

// One running request. All three signals call the same onActivity without saying which fired, so
// the receiver has to look at isFinished(), bytesAvailable() and the rest to learn what changed.
class ReplyExchange final : public Http::Exchange
{
public:
    ReplyExchange(QNetworkReply *reply, bool abortOnRelease, std::function<void()> onActivity)
        : m_reply(reply)
        , m_abortOnRelease(abortOnRelease)
    {
        m_connections = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, onActivity),
            QObject::connect(reply, &QNetworkReply::readyRead, reply, onActivity),
            QObject::connect(reply, &QNetworkReply::finished, reply, onActivity),
        };
    }

    ~ReplyExchange() override
    {
        // Disconnecting comes first because abort() emits finished at once, which would call
        // onActivity in the middle of destruction.
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        QNetworkReply *reply = m_reply;
        // An aborted reply counts as finished and so takes the deleteLater() branch below.
        // deleteLater() also keeps the reply valid when the exchange is released from inside one
        // of its signals.
        if (m_abortOnRelease && !reply->isFinished())
            reply->abort();
        if (reply->isFinished())
            reply->deleteLater();
        else // Left running: deleted once it ends.
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    qint64 bytesAvailable() const override { return m_reply->bytesAvailable(); }
    QByteArray readAll() override { return m_reply->readAll(); }
    bool isFinished() const override { return m_reply->isFinished(); }
    void abort() override { m_reply->abort(); }

    // Empty as long as no HTTP status has been received, for instance after a refused connection.
    std::optional<int> status() const override
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
    }

    QByteArray rawHeader(const QByteArray &name) const override { return m_reply->rawHeader(name); }

    // Content-Length counts the encoded bytes, while Qt hands out a compressed body decoded, so
    // the two cannot be compared. -1 stands for unknown, also when the header is missing.
    qint64 announcedLength() const override
    {
        if (!m_reply->rawHeader("Content-Encoding").isEmpty())
            return -1;
        bool ok = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        return ok ? length : -1;
    }

    // Also true for HTTP error statuses such as 404; transportFailed() tells those from a failed
    // connection.
    bool hasError() const override { return m_reply->error() != QNetworkReply::NoError; }

    bool transportFailed() const override
    {
        const auto error = m_reply->error();
        // Qt reports some statuses under transport-like names (400 and 418:
        // ProtocolInvalidOperationError, 407: ProxyAuthenticationRequiredError).
        const bool statusAsError = error == QNetworkReply::ProtocolInvalidOperationError
            || error == QNetworkReply::ProxyAuthenticationRequiredError;
        // The first range covers network and proxy errors, the second protocol errors. A refused
        // connection or an aborted request gives true; 404 and 500 fall into Qt's content and
        // server groups and give false.
        return !statusAsError
            && ((error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
                || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
    }

    QString errorString() const override { return m_reply->errorString(); }

private:
    QNetworkReply *m_reply;
    bool m_abortOnRelease;
    QList<QMetaObject::Connection> m_connections;
};

class ReplyTransport final : public Http::Transport
{
public:
    std::unique_ptr<Http::Exchange> start(
        const Http::ExchangeRequest &request, std::function<void()> onActivity) const override
    {
        QNetworkRequest req(request.url);
        for (const auto &[name, value] : std::as_const(request.headers))
            req.setRawHeader(name, value);
        // A fresh connection per request: no keep-alive reuse between requests.
        req.setRawHeader("Connection", "close");
        // HTTP/2 has no Connection header, so the close requested above needs HTTP/1.1.
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // Qt's default follows redirects to other hosts and resends our raw headers there.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
            request.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                            : QNetworkRequest::NoLessSafeRedirectPolicy);
        // A null body differs from an empty one here: only a GET with a null body uses get(),
        // while an empty but non-null body goes out as a custom request.
        QNetworkReply *reply = request.body.isNull() && request.method == "GET"
            ? network()->get(req)
            : network()->sendCustomRequest(req, request.method, request.body);
        // With a limit, Qt stops reading from the socket while the buffer is full, so a large
        // download stays out of memory but advances only as the receiver reads. Zero keeps Qt's
        // unlimited buffer.
        if (request.readBufferBytes > 0)
            reply->setReadBufferSize(request.readBufferBytes);
        return std::make_unique<ReplyExchange>(reply, request.abortOnRelease, std::move(onActivity));
    }
};

} // namespace

// The transport holds no state of its own, so one static instance serves all callers, who must not
// delete it.
extern "C" Q_DECL_EXPORT const Http::Transport *vornexHttpTransport()
{
    static const ReplyTransport transport;
    return &transport;
}
