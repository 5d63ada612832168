#pragma once

#include "core/json.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

// Pure rules behind the analytics pages: rating numbers, week grouping, chip shades and the
// sentiment ring's colours and titles.
namespace Analytics {

// 0xAARRGGBB, as QColor::fromRgba reads it (the core library has no Qt GUI types).
using Rgb = quint32;

inline constexpr Rgb green = 0xFF4CAF50;
inline constexpr Rgb blue = 0xFF2196F3;
inline constexpr Rgb orange = 0xFFFF9800;
inline constexpr Rgb red = 0xFFF44336;
inline constexpr Rgb grey = 0xFF9E9E9E;
inline constexpr Rgb purple = 0xFF9C27B0;
inline constexpr Rgb lightGreen = 0xFFC8E6C9;
inline constexpr Rgb lightRed = 0xFFFFCDD2;

// Whether text is a plain decimal number: optional sign, digits with an optional fraction and an
// optional exponent, white space around it allowed.
bool isDecimalText(const QString &text);

// A decimal text as a finite real; nothing when it is no decimal number or out of range.
std::optional<double> parseDecimal(const QString &text);

// A decimal text written with exactly one decimal, halves away from zero, worked out on the
// decimal digits themselves (so "4.25" gives 4.3 and "0.15" gives 0.2, which binary reals would
// round down). Nothing when the text is no decimal number.
std::optional<QString> roundToOneDecimal(const QString &text);

// A rating value (number, decimal string, or anything else) as shown on a rating card: its text
// form rounded to one decimal; "0.0" for null, a missing value or text that is no number.
QString ratingText(const Json &value);

// The calendar day of an ISO-8601 date or date-time: a value with a zone designator is taken in
// UTC, one without is local time and keeps the day as written. Nothing when it does not parse.
std::optional<QDate> isoDay(const QString &text);

// The Monday of day's week (weekday 1 is Monday), counted in calendar days so that a clock
// change inside the week cannot move the start to another day.
QDate weekStart(const QDate &day);

// "MM/dd" of a week's start.
QString weekLabel(const QDate &start);

// Orders two week labels by the month and day they name; the year plays no part.
bool weekLabelLess(const QString &a, const QString &b);

// Shade index of a keyword chip: count / largest × 800, halves away from zero, plus 100, kept
// within 100..900. A largest count of 0 or less has no ratio: every chip then takes 100.
int keywordShadeIndex(double count, double largest);

// The blue swatch shade for an index between the hundreds: the nearest hundred, a tie goes up
// (180 → 200, 150 → 200); kept within 100..900.
int nearestShade(int index);

// The blue swatch colour of shade 50 or 100..900 (multiples of 100).
Rgb blueShade(int shade);

// Ring section colour: exactly "Positive" is green, exactly "Negative" red, anything else grey.
Rgb sentimentColor(const QString &label);

// Ring section title: the count's integer part (toward zero) and "%".
QString sentimentTitle(double count);

} // namespace Analytics
