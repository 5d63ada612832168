// Response text and URL parsing: pure functions, apart from the transport so that they can be
// exercised on their own (fuzzing).
#include "core/http.h"

#include "core/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace Http {

// A larger unit is used only when it divides the count evenly, so no size is rounded: 1572864 is
// not a whole number of megabytes and gives "1536 KB", while 1500 gives "1500 bytes".
QString sizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString Response::text() const
{
    return decodeText(body, contentType);
}

QByteArray charsetOf(const QByteArray &contentType)
{
    // The parameter must follow a semicolon, and the value ends at a quote, semicolon or white
    // space, so text/html; Charset="UTF-8" gives utf-8.
    static const QRegularExpression re(
        QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"), QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray();
}

static std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError means something only after it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        if (auto text = strictUtf8(body))
            return *text;
        // Latin-1 has a character for every byte, so a body without a charset never fails here.
        return QString::fromLatin1(body);
    }
    if (charset == "utf-8" || charset == "utf8") {
        if (auto text = strictUtf8(body))
            return *text;
        throw FormatException(QStringLiteral("Invalid UTF-8 byte in the response body"));
    }
    if (charset == "us-ascii" || charset == "ascii") {
        for (const char c : body) {
            // Where char is signed, bytes above 127 are negative and would pass the comparison
            // without the cast.
            if (static_cast<unsigned char>(c) > 127)
                throw FormatException(QStringLiteral("Invalid value in input: %1").arg(static_cast<unsigned char>(c)));
        }
        return QString::fromLatin1(body);
    }
    return QString::fromLatin1(body);
}

QUrl parseUrl(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    // A relative text such as "menu/list" can be a valid QUrl, so the host and scheme are tested
    // too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw NetworkException(QStringLiteral("Invalid URL: %1").arg(text));
    return url;
}

} // namespace Http
