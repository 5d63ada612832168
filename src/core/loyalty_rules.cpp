/*
 * Turns decoded JSON about loyalty members and redemption options into checked figures and display
 * text. Values are looked up with JsonText::member, so a missing key and an explicit null are
 * treated alike. Functions that yield figures or decide something throw TypeException through
 * mismatch when a value has the wrong kind, whereas the display helpers put a substitute or the
 * value's text form in its place. No state is kept between calls.
 */
#include "core/loyalty_rules.h"

#include "core/errors.h"

namespace LoyaltyRules {

namespace {

QString kindOf(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("Null");
    if (value.is_string())
        return QStringLiteral("String");
    if (value.is_boolean())
        return QStringLiteral("bool");
    // This test must precede is_number, which is true for integers as well and would name them
    // double.
    if (value.is_number_integer())
        return QStringLiteral("int");
    if (value.is_number())
        return QStringLiteral("double");
    if (value.is_array())
        return QStringLiteral("List");
    return QStringLiteral("Map");
}

// Being noreturn, it lets callers use the checked value straight after the test. The message names
// the field and the kinds, as in "points is String, expected int", but not the value.
[[noreturn]] void mismatch(const char *what, const Json &value, const char *expected)
{
    throw TypeException(QStringLiteral("%1 is %2, expected %3")
                            .arg(QString::fromUtf8(what), kindOf(value), QString::fromUtf8(expected)));
}

// Null becomes an empty optional, while a real such as 5.0 is refused even though it is whole.
std::optional<qint64> optionalInteger(const Json &value, const char *what)
{
    if (value.is_null())
        return std::nullopt;
    const auto integer = JsonText::asInteger(value);
    if (!integer)
        mismatch(what, value, "int?");
    return integer;
}

} // namespace

// The comparison is exact, so "gold" in lower case gets otherTierColor.
quint32 getTierColor(const QString &tier)
{
    if (tier == QLatin1String("Platinum"))
        return platinumColor;
    if (tier == QLatin1String("Diamond"))
        return diamondColor;
    if (tier == QLatin1String("Gold"))
        return goldColor;
    return otherTierColor;
}

TierChip tierChip(const Json &tier)
{
    if (!tier.is_string())
        return {QStringLiteral("—"), otherTierColor};
    const QString text = JsonText::toQString(tier);
    return {text, getTierColor(text)};
}

QString visitDate(const Json &lastVisit)
{
    if (lastVisit.is_null())
        return QStringLiteral("N/A");
    if (!lastVisit.is_string())
        return JsonText::textForm(lastVisit);
    const QString text = JsonText::toQString(lastVisit);
    // Only the part before the first T is kept, so the day stays as written, with no conversion to
    // local time.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? text : text.left(t);
}

// Missing fields do not fail: without points and last_visit the second line reads "Points: null |
// Last Visit: N/A".
CustomerLines customerLines(const Json &customer)
{
    const auto form = [&customer](const char *key) { return JsonText::textForm(JsonText::member(customer, key)); };
    return {form("name") + QStringLiteral(" (") + form("phone") + QStringLiteral(")"),
        QStringLiteral("Points: ") + form("points") + QStringLiteral(" | Last Visit: ")
            + visitDate(JsonText::member(customer, "last_visit"))};
}

LoyaltyFigures loyaltyFigures(const Json &summary, const Json &customers)
{
    // Without this check, member would answer null for every key of a non-object, and the figures
    // would look merely absent.
    if (!summary.is_object())
        mismatch("summary", summary, "Map");
    if (!customers.is_array())
        mismatch("top customers", customers, "List");
    LoyaltyFigures figures;
    figures.totalMembers = optionalInteger(JsonText::member(summary, "total_members"), "total_members");
    figures.totalRedemptions = optionalInteger(JsonText::member(summary, "total_redemptions"), "total_redemptions");
    const Json &rate = JsonText::member(summary, "engagement_rate");
    if (rate.is_string())
        figures.engagementRate = JsonText::toQString(rate);
    else if (!rate.is_null())
        mismatch("engagement_rate", rate, "String?");
    // One entry that is not an object refuses the whole answer, so topCustomers holds objects
    // only; an empty list passes.
    for (const Json &customer : customers) {
        if (!customer.is_object())
            mismatch("top customer", customer, "Map");
    }
    figures.topCustomers = customers;
    return figures;
}

// The test is for presence, not value: a figure of 0 shows as "0", and only an absent one as
// "...".
QString figureText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("...");
}

QString figureText(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("...");
}

qint64 customerPoints(const Json &answer)
{
    // A list or text here would otherwise read as 0 points, because member gives null for it.
    if (!answer.is_object())
        mismatch("customer", answer, "Map");
    const Json &points = JsonText::member(answer, "points");
    if (points.is_null())
        return 0;
    const auto integer = JsonText::asInteger(points);
    if (!integer)
        mismatch("points", points, "int");
    return *integer;
}

// A missing requirement counts as 0. The result is a double, which cannot hold every large integer
// exactly, so affordableOptions compares integer requirements itself.
double pointsRequired(const Json &option)
{
    const Json &required = JsonText::member(option, "points_required");
    if (required.is_null())
        return 0;
    if (!required.is_number())
        mismatch("points_required", required, "num");
    return required.get<double>();
}

Json affordableOptions(const Json &options, qint64 points)
{
    if (!options.is_array())
        mismatch("redemption options", options, "List");
    Json kept = Json::array();
    for (const Json &option : options) {
        if (!option.is_object())
            mismatch("redemption option", option, "Map");
        const Json &required = JsonText::member(option, "points_required");
        // Integers are compared exactly; a real requirement against the points as a real.
        const auto integer = JsonText::asInteger(required);
        // With 100 points, a requirement of 100 or 99.5 is kept and 100.5 is dropped. A null
        // requirement is no integer and goes through pointsRequired as 0, while a text one throws
        // there and ends the whole call.
        const bool affordable = integer ? *integer <= points : pointsRequired(option) <= static_cast<double>(points);
        if (affordable)
            kept.push_back(option);
    }
    return kept;
}

OptionView optionView(const Json &option)
{
    OptionView view;
    const Json &title = JsonText::member(option, "title");
    view.title = JsonText::textForm(title);
    const Json &required = JsonText::member(option, "points_required");
    // Null is handled apart because textForm would show "null"; the "0" agrees with
    // pointsRequired.
    view.pointsText
        = (required.is_null() ? QStringLiteral("0") : JsonText::textForm(required)) + QStringLiteral(" points");
    const auto id = JsonText::asInteger(JsonText::member(option, "id"));
    // redeemId stays empty unless the title is a text and the id an integer; the option still gets
    // its title and points text.
    if (title.is_string() && id)
        view.redeemId = id;
    return view;
}

QString redemptionCode(const Json &result)
{
    const Json &code = JsonText::member(result, "redemption_code");
    // A missing code is refused like a numeric one, but an empty text is returned as it is.
    if (!code.is_string())
        mismatch("redemption_code", code, "String");
    return JsonText::toQString(code);
}

} // namespace LoyaltyRules
