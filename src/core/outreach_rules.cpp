/*
 * Turns outlet lists from JSON into drop-down choices for two forms and checks the length of a
 * phone text. The two list readers treat bad data differently: smsOutlets throws on a malformed
 * list, item or id, while waiterOutlets skips whatever does not fit and returns an empty list for
 * a non-array. Nothing is kept between calls.
 */
#include "core/outreach_rules.h"

#include "core/errors.h"

namespace OutreachRules {

bool smsPhoneAccepted(const QString &trimmedPhone)
{
    return trimmedPhone.size() >= minPhoneLength;
}

std::optional<qint64> smsOutletId(const Json &id)
{
    if (const auto integer = JsonText::asInteger(id))
        return integer;
    if (!id.is_string())
        return std::nullopt;
    const QString text = JsonText::toQString(id);
    if (text.isEmpty())
        return std::nullopt;
    // Digits are checked by hand because toLongLong also accepts a sign and surrounding spaces, so
    // "+5" or " 5" would otherwise pass.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Only overflow can still fail here: 9223372036854775807 is accepted, 9223372036854775808
    // gives nullopt.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QList<OutletChoice> smsOutlets(const Json &outlets)
{
    QList<OutletChoice> choices;
    if (!outlets.is_array())
        throw TypeException(QStringLiteral("outlets are not a List"));
    for (const Json &outlet : outlets) {
        if (!outlet.is_object())
            throw TypeException(
                QStringLiteral("outlet is ") + JsonText::textForm(outlet) + QStringLiteral(", expected Map"));
        const Json &id = JsonText::member(outlet, "id");
        const auto value = smsOutletId(id);
        // The id is judged before the name, so a bad id fails the list even on an item whose name
        // would have left it out.
        if (!value)
            throw FormatException(QStringLiteral("Invalid outlet id: ") + JsonText::textForm(id));
        const Json &name = JsonText::member(outlet, "name");
        if (name.is_string())
            choices.append({*value, JsonText::toQString(name)});
    }
    return choices;
}

QList<OutletChoice> waiterOutlets(const Json &outlets)
{
    QList<OutletChoice> choices;
    if (!outlets.is_array())
        return choices;
    for (const Json &outlet : outlets) {
        const auto id = JsonText::asInteger(JsonText::member(outlet, "id"));
        const Json &name = JsonText::member(outlet, "name");
        if (id && name.is_string())
            choices.append({*id, JsonText::toQString(name)});
    }
    return choices;
}

} // namespace OutreachRules
