/*
 * Gives backend requests their shared headers, time limit and redirect rule. get and postJson
 * build a request and pass it to send, which applies the limits last. The token is read while the
 * headers are built, so a later login or logout does not change a request already made.
 */
#include "services/backend.h"

#include "core/env_file.h"
#include "core/errors.h"
#include "services/auth_service.h"

namespace Backend {

Http::Headers standardHeaders(bool withBody)
{
    const QByteArray bearer = "Bearer " + (AuthService::token ? AuthService::token->toUtf8() : QByteArray("null"));
    return {
        {"Content-Type", withBody ? "application/json; charset=utf-8" : "application/json"},
        {"Authorization", bearer},
    };
}

QCoro::Task<Http::Response> send(Http::Request request)
{
    if (!request.timeout)
        request.timeout = requestTimeout;
    // Overrides the caller's choice, since a request may carry the bearer token.
    request.sameOriginRedirectsOnly = true;
    co_return co_await Http::send(std::move(request));
}

QCoro::Task<Http::Response> get(QString pathAndQuery)
{
    Http::Request request;
    request.url = url(pathAndQuery);
    request.headers = standardHeaders(false);
    // Qualified because argument-dependent lookup on Http::Request would also find Http::send.
    co_return co_await Backend::send(std::move(request));
}

QCoro::Task<Http::Response> postJson(QString path, Json body)
{
    Http::Request request;
    request.method = "POST";
    request.url = url(path);
    request.headers = standardHeaders(true);
    request.body = JsonText::encode(body);
    co_return co_await Backend::send(std::move(request));
}

} // namespace Backend
