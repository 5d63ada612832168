#include "services/update_service.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/http.h"

#include <cmath>

namespace {

qint64 truncatedNumber(const Json &value, const char *key)
{
    if (const auto integer = JsonText::asInteger(value))
        return *integer;
    if (value.is_number_float() && std::isfinite(value.get<double>()))
        return static_cast<qint64>(std::trunc(value.get<double>()));
    throw TypeException(
        QStringLiteral("\"%1\" is not a number: %2").arg(QString::fromLatin1(key), JsonText::textForm(value)));
}

} // namespace

QString UpdateService::versionUrl()
{
    const auto base = Env::value(QStringLiteral("VERSION_URL"));
    if (!base)
        throw ApiException(QStringLiteral("VERSION_URL missing in .env"));
    return *base + QStringLiteral("/version.json");
}

qint64 UpdateService::runningBuild(const QString &version)
{
    const int plus = version.indexOf(QLatin1Char('+'));
    bool ok = false;
    const qint64 build = plus < 0 ? 0 : version.mid(plus + 1).toLongLong(&ok);
    if (!ok)
        throw ApiException(QStringLiteral("No build number in product version \"%1\"").arg(version));
    return build;
}

std::optional<Json> UpdateService::decide(Json document, qint64 running)
{
    if (!document.is_object())
        throw TypeException(QStringLiteral("version document is not an object"));
    const qint64 server = truncatedNumber(JsonText::member(document, "build_number"), "build_number");
    const Json &minValue = JsonText::member(document, "min_supported_build");
    const qint64 minimum = minValue.is_null() ? 0 : truncatedNumber(minValue, "min_supported_build");
    consoleLine(QStringLiteral("Server build: %1").arg(server));
    if (running < minimum) {
        document["mandatory_block"] = true;
        return document;
    }
    if (running >= server)
        return std::nullopt;
    return document;
}

QCoro::Task<std::optional<Json>> UpdateService::checkForUpdate()
{
    try {
        const qint64 running = runningBuild(productVersion);
        consoleLine(QStringLiteral("Current build: %1").arg(running));
        const QString url = versionUrl();
        Http::Request request;
        request.url = Http::parseUrl(url);
        request.timeout = checkTimeout;
        const Http::Response response = co_await Http::send(std::move(request));
        if (response.status < 200 || response.status > 299)
            throw ApiException(QStringLiteral("Version check failed with status %1").arg(response.status));
        Json document = JsonText::parse(response.text());
        consoleLine(QStringLiteral("VERSION URL: ") + url);
        consoleLine(QStringLiteral("SERVER RESPONSE: ") + JsonText::textForm(document));
        co_return decide(std::move(document), running);
    } catch (const Failure &e) {
        consoleLine(QStringLiteral("Update check failed: ") + e.displayText());
    }
    co_return std::nullopt;
}
