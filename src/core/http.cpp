#include "core/http.h"

#include "core/deferred_library.h"
#include "core/errors.h"
#include "core/signal_wait.h"

#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <optional>
#include <memory>

namespace Http {

namespace {

constexpr qint64 readBufferBytes = 256 * 1024;

} // namespace

QCoro::Task<std::unique_ptr<Exchange>> startExchange(ExchangeRequest request, FireOnce *wake)
{
    // Loaded on a pool thread; awaiting a load that is over goes on at once.
    QFuture<void> loading = DeferredLibrary::preload();
    co_await loading;
    const Transport *transport = DeferredLibrary::part<Transport>(transportEntry);
    if (!transport)
        throw NetworkException(QStringLiteral("the network component could not be loaded: ") + DeferredLibrary::loadError());
    std::function<void()> onActivity = [target = QPointer<FireOnce>(wake)] {
        if (target)
            target->fire();
    };
    co_return transport->start(request, std::move(onActivity));
}

QCoro::Task<Response> send(Request request)
{
    // Qt's default follows redirects to other hosts and resends our raw headers there: a request
    // with a credential never leaves its origin.
    const bool carriesCredential = std::any_of(request.headers.cbegin(), request.headers.cend(),
        [](const auto &header) { return header.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
    if (carriesCredential && !request.timeout)
        request.timeout = credentialedRequestTimeout;

    ExchangeRequest exchangeRequest;
    exchangeRequest.method = request.method;
    exchangeRequest.url = request.url;
    exchangeRequest.headers = request.headers;
    exchangeRequest.body = request.body;
    exchangeRequest.sameOriginRedirectsOnly = request.sameOriginRedirectsOnly || carriesCredential;
    // Without a read buffer bound, Qt's network thread reads as fast as the peer sends and floods
    // this thread with data: an endless body would pile up before the loop below could refuse it.
    exchangeRequest.readBufferBytes = readBufferBytes;
    // A frame torn down while its request runs leaves the request to end by itself.
    exchangeRequest.abortOnRelease = false;

    // Read as the body arrives, so that a long answer is refused when it passes the bound
    // instead of being buffered whole first.
    FireOnce wake;
    // Started outside the co_await expression: GCC 12 destroys some temporaries of such an
    // expression twice.
    auto starting = startExchange(std::move(exchangeRequest), &wake);
    const std::unique_ptr<Exchange> reply = co_await starting;
    const auto deadline = request.timeout ? std::optional(std::chrono::steady_clock::now() + *request.timeout)
                                          : std::nullopt;
    const auto tooLarge = [&] {
        reply->abort();
        return ResponseTooLargeException(
            QStringLiteral("the answer is larger than %1").arg(sizeText(request.maxBodyBytes)));
    };
    QByteArray body;
    for (;;) {
        if (reply->announcedLength() > request.maxBodyBytes)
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

    // An HTTP error status still carries a response; only transport failures have none.
    const std::optional<int> status = reply->status();
    if (!status || reply->transportFailed())
        throw NetworkException(reply->errorString());
    // A cut connection can end quietly with a short body.
    const qint64 announced = reply->announcedLength();
    if (announced >= 0 && body.size() != announced)
        throw NetworkException(
            QStringLiteral("Connection closed after %1 of %2 bytes").arg(body.size()).arg(announced));
    Response response;
    response.status = *status;
    response.contentType = reply->rawHeader("Content-Type");
    response.body = std::move(body);
    co_return response;
}

} // namespace Http
