// The URL and query helpers on arbitrary text. The input is split at its first line feed into a
// base URL and a value: the value, encoded for a query, must hold only unreserved characters and
// percent escapes and decode back to itself; a parsed URL is an absolute http(s) URL with a host,
// or a NetworkException.
#include "core/env_file.h"
#include "core/errors.h"
#include "core/http.h"
#include "services/backend.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

bool isUnreservedOrEscape(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
        || c == u'_' || c == u'~' || c == u'%';
}

void checkUrl(const QUrl &url, const QString &from)
{
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        fail("accepted an unusable URL", from);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString base = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QString() : input.mid(split + 1);

    const QString encoded = Backend::queryValue(value);
    for (const QChar c : encoded) {
        if (!isUnreservedOrEscape(c))
            fail("query value keeps a reserved character", encoded);
    }
    if (QUrl::fromPercentEncoding(encoded.toLatin1()) != value)
        fail("query value does not decode back", value);

    try {
        checkUrl(Http::parseUrl(base), base);
    } catch (const NetworkException &) { }

    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), base}});
    try {
        checkUrl(Backend::url(QStringLiteral("/api/loyalty/customer-by-phone?phone=") + encoded), base);
    } catch (const NetworkException &) { }
    return 0;
}
