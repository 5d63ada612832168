#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// What the loyalty and redemption screens derive from the backend's records; no widgets.
namespace LoyaltyRules {

inline constexpr quint32 platinumColor = 0xFF9C27B0; // purple
inline constexpr quint32 diamondColor = 0xFF00BCD4; // cyan
inline constexpr quint32 goldColor = 0xFFFFC107; // amber
inline constexpr quint32 otherTierColor = 0xFF9E9E9E; // grey

// The chip colour of a tier, compared exactly ("gold" is not "Gold").
quint32 getTierColor(const QString &tier);

// What a tier chip shows: the tier text, or "—" on grey when "tier" is missing or not text.
struct TierChip
{
    QString text;
    quint32 color = otherTierColor;
};
TierChip tierChip(const Json &tier);

// The date part of "last_visit": the text before its first "T"; "N/A" when null or missing;
// the text form of any other value.
QString visitDate(const Json &lastVisit);

// The two lines of a top-customer card: "name (phone)" and "Points: p | Last Visit: d".
struct CustomerLines
{
    QString title;
    QString details;
};
CustomerLines customerLines(const Json &customer);

// The programme figures of one successful load; an absent figure shows "...".
struct LoyaltyFigures
{
    std::optional<qint64> totalMembers;
    std::optional<qint64> totalRedemptions;
    std::optional<QString> engagementRate;
    Json topCustomers = Json::array();
};

// Reads a summary object and a top-customer array; throws TypeException when a figure has
// another type than integer/text or null, or a customer is not an object.
LoyaltyFigures loyaltyFigures(const Json &summary, const Json &customers);

// A figure as its card shows it: plain decimal, or "..." while there is none.
QString figureText(const std::optional<qint64> &value);
QString figureText(const std::optional<QString> &value);

// "points" of a customer-points answer; null or missing counts as 0. Throws TypeException for
// any value that is not an integer, and for an answer that is not an object.
qint64 customerPoints(const Json &answer);

// "points_required" of an option; null or missing counts as 0. Throws TypeException when it is
// not a number.
double pointsRequired(const Json &option);

// The options whose "points_required" is at most points, in the server's order. Throws
// TypeException when options is not an array, an item is not an object, or a requirement is
// not a number.
Json affordableOptions(const Json &options, qint64 points);

// What one option card shows.
struct OptionView
{
    QString title; // text form of "title"
    QString pointsText; // "120 points"
    std::optional<qint64> redeemId; // only when "title" is text and "id" an integer
};
OptionView optionView(const Json &option);

// "redemption_code" of a verification result. Throws TypeException when it is missing or not
// text; the message names the kind only, never the value.
QString redemptionCode(const Json &result);

} // namespace LoyaltyRules
