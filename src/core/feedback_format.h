#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// What a feedback card shows, derived from one feedback entry; no widgets.
namespace FeedbackFormat {

// A moment read from an ISO 8601 date and time, kept to the microsecond.
struct Moment
{
    qint64 utcMsecs = 0; // milliseconds since the epoch
    int extraMicros = 0; // 0..999 microseconds after utcMsecs

    bool operator==(const Moment &) const = default;
};

// Reads "2024-03-05T14:30:00Z", "2024-03-05 14:30:00.123456+05:30", "20240305T143000-0800", ...
// A value without a zone is local time; a date alone is local midnight. Fractions beyond
// microseconds are cut off. Out-of-range fields give nothing.
std::optional<Moment> parseIsoDateTime(const QString &text);

// The moment in the machine's local zone as "05 Mar 2024, 08:00 PM".
QString dateText(const Moment &moment);

// The moment in UTC as "2024-03-05 14:30:00.000Z", with three more digits when the
// microseconds are not zero ("2024-03-05 14:30:00.000250Z").
QString feedbackTime(const Moment &moment);

enum class CardTone { Default, Unhappy, Happy };

inline constexpr quint32 unhappyColor = 0xFFEF9A9A; // light red
inline constexpr quint32 happyColor = 0xFFC8E6C9; // light green

CardTone cardTone(qint64 foodRating, qint64 serviceRating);
QString getStatusLabel(qint64 rating);
bool winBackOffered(qint64 foodRating, qint64 serviceRating);

// An optional sign, then decimal digits or 0x and hex digits; white space around is ignored.
// Nothing when the text is not such a number or does not fit in 64 bits.
std::optional<qint64> parseInteger(const QString &text);
// The same reading, 0 for anything that is not such a number.
qint64 parseIntegerOrZero(const QString &text);

// The apology pre-filled once the points are granted.
QString winBackMessage(qint64 points);

// Everything one card shows, as label texts.
struct CardData
{
    bool drawable = false; // false: created_at or a rating cannot be read
    QString title; // "Asha (98765)"
    QString restaurant; // "Restaurant: ..."
    QString table; // "Table No: ..."
    QString comment; // "Comment: ..."
    QString date; // "Date: 05 Mar 2024, 08:00 PM"
    QString food; // "Food: 4"
    QString service; // "Service: 3"
    QString foodVerdict;
    QString serviceVerdict;
    CardTone tone = CardTone::Default;
    bool winBack = false;
    std::optional<QString> tableNumber; // the order key, only when table_number is text
    QString feedbackTime;
};

CardData cardData(const Json &entry);

// What one line of an order shows, as label texts.
struct OrderLineTexts
{
    std::optional<QString> name; // only when name is text
    QString quantity; // "Qty: 2 x ₹250.0"
    QString total; // "₹500"
};

OrderLineTexts orderLineTexts(const Json &item);

// The order's footer values.
struct OrderSummaryTexts
{
    std::optional<QString> payment; // only when payment_type is text
    QString grandTotal; // "₹580.5"
};

OrderSummaryTexts orderSummaryTexts(const Json &order);

} // namespace FeedbackFormat
