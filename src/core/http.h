#pragma once

#include "core/http_exchange.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class FireOnce;

namespace Http {

// Bounds of a response body: lists and reports, and small documents (the version document).
constexpr qint64 listBodyLimit = qint64(32) << 20;
constexpr qint64 documentBodyLimit = qint64(1) << 20;

struct Request
{
    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    QByteArray body;
    // Bound for the whole request and response; none when empty. On time-out the request is
    // aborted (its connection freed) and send throws TimeoutException.
    std::optional<std::chrono::milliseconds> timeout;
    // Follow redirects only within the request's origin. Requests with an Authorization header
    // always do; set this for requests whose body carries a secret (credentials).
    bool sameOriginRedirectsOnly = false;
    // Largest body accepted (after any transfer decoding). A longer or longer-announced body
    // aborts the request at once with ResponseTooLargeException.
    qint64 maxBodyBytes = listBodyLimit;
};

struct Response
{
    int status = 0;
    QByteArray body;
    QByteArray contentType; // raw Content-Type header, empty when none

    // The body as text, by the charset of the Content-Type (see decodeText).
    QString text() const;
};

// Turns response bytes into text by the charset parameter of contentType. UTF-8 and US-ASCII are
// strict (invalid bytes throw FormatException); Latin-1 and unknown charsets map byte for byte.
// With no charset at all the body is read as UTF-8 (JSON's own encoding) and, only when those
// bytes are not valid UTF-8, as ISO-8859-1.
QString decodeText(const QByteArray &body, const QByteArray &contentType);

// The charset parameter of a Content-Type, lower case; empty when there is none.
QByteArray charsetOf(const QByteArray &contentType);

// Bound of a request that carries an Authorization header and sets no bound of its own: every
// request to the backend is bounded, also one built outside the Backend helpers.
constexpr std::chrono::milliseconds credentialedRequestTimeout{30000};

// "1 MB", "32 MB", "512 KB": a byte bound as the errors name it.
QString sizeText(qint64 bytes);

// Sends one request on a fresh connection and reads the whole response, whatever its status,
// as it arrives. Throws NetworkException when there is no usable response (a body shorter than
// its Content-Length included), ResponseTooLargeException past request.maxBodyBytes and
// TimeoutException when the bound passes first; an answer that arrives after the time-out is
// dropped.
QCoro::Task<Response> send(Request request);

// Parses text as a URL; throws NetworkException when it is not an absolute http(s) URL.
QUrl parseUrl(const QString &text);

// Starts one exchange through the deferred library's network stack, loading the library first
// when it is not loaded yet; wake fires whenever the exchange has news, while both live. Throws
// NetworkException when the library cannot be loaded.
QCoro::Task<std::unique_ptr<Exchange>> startExchange(ExchangeRequest request, FireOnce *wake);

} // namespace Http
