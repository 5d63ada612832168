// Where backend requests go: the base URL and query values. No transport, so that they can be
// exercised on their own (fuzzing).
#include "services/backend.h"

#include "core/env_file.h"
#include "core/errors.h"

namespace Backend {

QString apiBaseUrl()
{
    if (!Env::isLoaded())
        throw ApiException(QStringLiteral("Environment file not loaded"));
    const auto value = Env::value(QStringLiteral("API_URL"));
    if (!value)
        throw ApiException(QStringLiteral("API_URL missing in .env"));
    return *value;
}

QUrl url(const QString &pathAndQuery)
{
    return Http::parseUrl(apiBaseUrl() + pathAndQuery);
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace Backend
