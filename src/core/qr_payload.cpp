/*
 * Builds the address stored in a table's QR code and reads the restaurant and outlet answers the
 * QR screen works with. Table text is trimmed and percent-encoded into the payload, and the
 * refusal check builds that same payload to measure it. Answers of the wrong overall type throw,
 * while an outlet with unusable fields stays in the list until isSelectableOutlet is asked about
 * it.
 */
#include "core/qr_payload.h"

#include "core/errors.h"

#include <string_view>

namespace QrPayload {

QString encodeUriComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // string_view leaves out the literal's closing NUL, so a zero byte in the text is not
        // taken for an allowed character and becomes "%00".
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
        if (unreserved) {
            out += QLatin1Char(c);
        } else {
            out += QLatin1Char('%');
            // High half first, then low half: "é" is the bytes C3 A9 and becomes "%C3%A9".
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

QString tablePayload(const QString &frontendUrl, const QString &slug, qint64 outletId, const QString &tableText)
{
    return frontendUrl + QStringLiteral("/landing.html?slug=") + slug + QStringLiteral("?outlet_id=")
        + QString::number(outletId) + QStringLiteral("&table=") + encodeUriComponent(tableText.trimmed());
}

QString tableTextRefusal(const QString &frontendUrl, const QString &slug, qint64 outletId, const QString &tableText)
{
    if (tableText.isEmpty())
        return QStringLiteral("Required");
    // The limit applies to the whole payload, so a longer base URL or slug leaves less room for
    // the table text. Escaped bytes count three times: "é" uses six of the 2953.
    if (tablePayload(frontendUrl, slug, outletId, tableText).toUtf8().size() > maxPayloadBytes)
        return QStringLiteral("Table number too long for a QR code");
    return {};
}

static QString profileText(const Json &profile, const char *key)
{
    const Json &value = JsonText::member(profile, key);
    if (value.is_null())
        return {};
    return JsonText::requireText(value, key);
}

RestaurantProfile readRestaurantProfile(const Json &profile)
{
    if (!profile.is_object())
        throw TypeException(QStringLiteral("restaurant profile is %1, expected Map").arg(JsonText::kindName(profile)));
    // Braced initialisers run left to right, so when both values have a wrong type the error
    // concerns "name".
    return {profileText(profile, "name"), profileText(profile, "slug")};
}

Json outletRecord(const Json &element)
{
    Json record = Json::object();
    // Copying just these keys drops any other field the server sends.
    for (const char *key : {"id", "name", "gpay_qr_value"})
        record[key] = JsonText::member(element, key);
    return record;
}

std::vector<Json> readOutletRecords(const Json &answer)
{
    if (!answer.is_array())
        throw TypeException(QStringLiteral("outlets answer is %1, expected List").arg(JsonText::kindName(answer)));
    std::vector<Json> records;
    records.reserve(answer.size());
    for (const Json &element : answer)
        records.push_back(outletRecord(element));
    return records;
}

bool isSelectableOutlet(const Json &record)
{
    // The id must be a JSON integer; unlike smsOutletId, no digit text is converted here.
    return JsonText::asInteger(JsonText::member(record, "id")).has_value()
        && JsonText::member(record, "name").is_string();
}

} // namespace QrPayload
