#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What the console asks of the network stack, which lives in the deferred library (see
// core/deferred_library.h): one exchange per request, read as it arrives.
namespace Http {

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct ExchangeRequest
{
    QByteArray method = "GET";
    QUrl url;
    // Sent as given; "Connection: close" is added (a fresh connection per request).
    Headers headers;
    // Null for none: a GET without a body goes as a plain GET.
    QByteArray body;
    // Redirects stay within the request's origin; otherwise none to a less safe scheme.
    bool sameOriginRedirectsOnly = false;
    // How far the network thread reads ahead of the reader.
    qint64 readBufferBytes = 0;
    // Whether releasing a running exchange aborts it or leaves it to end by itself.
    bool abortOnRelease = false;
};

// One request in flight. Releasing it (destroying it) stops its notifications at once.
class Exchange
{
public:
    virtual ~Exchange() = default;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual bool isFinished() const = 0;
    virtual void abort() = 0;
    // The HTTP status, none before the headers arrived or when no response came.
    virtual std::optional<int> status() const = 0;
    virtual QByteArray rawHeader(const QByteArray &name) const = 0;
    // The Content-Length when it counts the bytes that readAll gives (no content coding), else -1.
    virtual qint64 announcedLength() const = 0;
    // Any failure, an HTTP error status included.
    virtual bool hasError() const = 0;
    // A failure that left no usable response. HTTP error statuses are answers, also those the
    // network stack reports under transport-like names.
    virtual bool transportFailed() const = 0;
    virtual QString errorString() const = 0;
};

class Transport
{
public:
    // Starts the request; onActivity is called (on this thread) whenever headers or body bytes
    // arrive or the exchange ends, until the exchange is released.
    virtual std::unique_ptr<Exchange> start(const ExchangeRequest &request, std::function<void()> onActivity) const = 0;

protected:
    ~Transport() = default;
};

// The deferred library's entry point that gives its Transport.
inline constexpr char transportEntry[] = "vornexHttpTransport";

} // namespace Http
