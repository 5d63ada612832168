#pragma once

#include "core/http.h"
#include "core/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

// Conventions shared by every bearer-token request to the restaurant backend.
namespace Backend {

// API_URL from the environment map; throws ApiException when the file is not loaded or the key
// is absent. Read anew on each use, so a later successful load is picked up.
QString apiBaseUrl();

// baseUrl + pathAndQuery by plain concatenation, parsed as a URL.
QUrl url(const QString &pathAndQuery);

// Percent-encodes a value for use inside a query component ("&", "=", "+", "#", space, ...).
QString queryValue(const QString &value);

// "Content-Type: application/json" (with "; charset=utf-8" when a body follows) and
// "Authorization: Bearer <token>", or "Bearer null" when no token is held.
Http::Headers standardHeaders(bool withBody);

// Bound of every backend request; running out is a TimeoutException.
constexpr std::chrono::milliseconds requestTimeout = Http::credentialedRequestTimeout;

// Sends a request to the backend: bounded by requestTimeout unless it sets a bound of its own,
// and following redirects only within the backend's origin.
QCoro::Task<Http::Response> send(Http::Request request);

// GET with the standard headers.
QCoro::Task<Http::Response> get(QString pathAndQuery);
// POST of a compact JSON body with the standard headers.
QCoro::Task<Http::Response> postJson(QString path, Json body);

} // namespace Backend
