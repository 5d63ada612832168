#include "services/analytics_fetch.h"

#include "core/analytics_reports.h"
#include "core/http.h"
#include "services/auth_service.h"
#include "services/backend.h"

namespace Analytics {

QCoro::Task<Json> fetchAnalytics()
{
    const QString base = Backend::apiBaseUrl();
    // The token is read once; without one no Authorization header goes out at all.
    Http::Headers headers;
    if (AuthService::token)
        headers.append({"Authorization", "Bearer " + AuthService::token->toUtf8()});

    Json result = Json::object();
    for (const ReportSource &source : reportSources) {
        Json value = nullptr;
        try {
            Http::Request request;
            request.url = Http::parseUrl(base + QLatin1String(source.path));
            request.headers = headers;
            request.timeout = reportTimeout;
            value = decodeReport(co_await Http::send(std::move(request)));
        } catch (...) {
            // Any failure (URL, network, time-out) leaves this report null; the others still load.
            value = nullptr;
        }
        result[source.key] = std::move(value);
    }
    co_return result;
}

} // namespace Analytics
