/*
 * Does the number, date and colour arithmetic for the analytics reports. Decimal text is matched
 * by one pattern, then either converted to a double or rounded digit by digit to one decimal. Day
 * text becomes a date, moved to UTC when it names an offset, and from there the Monday of its week
 * and a sortable label. Counts become steps on a blue scale or percent titles. Nothing is kept
 * between calls but the compiled patterns.
 */
#include "core/analytics_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Analytics {

namespace {

// sign, integer digits, fraction digits, exponent
const QRegularExpression &decimalPattern()
{
    // Both digit runs are optional so that "5." and ".5" match, but then empty text, "." and "e5"
    // match as well. Callers must therefore refuse a match in which both runs are empty.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?\s*$)"));
    return re;
}

// Larger exponents are no rating or average anyone means; they read as unreadable.
constexpr int maxExponent = 400;

} // namespace

bool isDecimalText(const QString &text)
{
    const auto match = decimalPattern().match(text);
    if (!match.hasMatch())
        return false;
    return !(match.captured(2).isEmpty() && match.captured(3).isEmpty());
}

std::optional<double> parseDecimal(const QString &text)
{
    if (!isDecimalText(text))
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that fits the pattern can still overflow a double, as "1e999" does.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounds on the decimal digits, halves away from zero, because a double would lose exact halves:
// 4.35 is stored slightly below its value and would give 4.3. Here "4.35" becomes digits "435"
// with the point after 1, tenths "43" and deciding digit 5, so "4.4".
std::optional<QString> roundToOneDecimal(const QString &text)
{
    const auto match = decimalPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString intPart = match.captured(2);
    const QString fracPart = match.captured(3);
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    long exponent = 0;
    if (match.hasCaptured(4) && !match.captured(4).isEmpty()) {
        const QString expText = match.captured(4);
        bool ok = false;
        exponent = expText.toLong(&ok);
        // The limit also bounds the zeros added below, so a short text cannot ask for a huge
        // string.
        if (!ok || std::abs(exponent) > maxExponent) {
            // A huge negative exponent is simply zero; a huge positive one is unreadable.
            const bool negativeExp = expText.startsWith(QLatin1Char('-'));
            if (!negativeExp)
                return std::nullopt;
            return QStringLiteral("0.0");
        }
    }
    const bool negative = match.captured(1) == QLatin1String("-");

    // All digits with the decimal point after `point` of them.
    QString digits = intPart + fracPart;
    long point = intPart.size() + exponent;
    // A point left of the first digit is moved to 0 by leading zeros: "12.5e-3" has digits "125"
    // and point -1, which become "0125" and point 0.
    if (point < 0) {
        digits.prepend(QString(static_cast<qsizetype>(-point), QLatin1Char('0')));
        point = 0;
    }
    // Enough digits for the units, one decimal and the deciding one.
    if (digits.size() < point + 2)
        digits.append(QString(static_cast<qsizetype>(point + 2 - digits.size()), QLatin1Char('0')));

    // Keep units and one decimal as an integer of tenths (as decimal digits), then round.
    QString tenths = digits.left(point + 1);
    const bool roundUp = digits.at(point + 1) >= QLatin1Char('5');
    // The carry runs left through the nines: "9.96" has tenths "99" and deciding digit 6, turns to
    // "00", gets a leading 1 and ends as "10.0".
    if (roundUp) {
        int i = tenths.size() - 1;
        while (i >= 0 && tenths.at(i) == QLatin1Char('9')) {
            tenths[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            tenths.prepend(QLatin1Char('1'));
        else
            tenths[i] = QChar(tenths.at(i).unicode() + 1);
    }
    // Leading zeros go, but two digits must stay, one for the units and one for the decimal:
    // "007.2" gives "0072", then "72".
    while (tenths.size() > 2 && tenths.startsWith(QLatin1Char('0')))
        tenths.remove(0, 1);
    // With the point at 0 there is only the decimal digit: ".26" rounds to "3", then "03", and
    // reads "0.3".
    if (tenths.size() < 2)
        tenths.prepend(QLatin1Char('0'));
    const bool zero = std::all_of(tenths.cbegin(), tenths.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    QString out = tenths.left(tenths.size() - 1) + QLatin1Char('.') + tenths.right(1);
    // No "-0.0": a rating that rounds to nothing has no sign.
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString ratingText(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("0.0");
    return roundToOneDecimal(JsonText::textForm(value)).value_or(QStringLiteral("0.0"));
}

std::optional<QDate> isoDay(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?\s*(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Without a time there is nothing to shift, so the written day stands.
    if (m.captured(4).isEmpty())
        return date;
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    const bool utc = !m.captured(7).isEmpty();
    const bool offset = !m.captured(8).isEmpty();
    if (!utc && !offset)
        return date; // local time: the day as written
    int offsetSeconds = 0;
    if (offset) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).isEmpty() ? 0 : m.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    // The shift can change the day and even the week: 2024-05-13T01:30+02:00 is 23:30 UTC on
    // Sunday 2024-05-12, which belongs to the week of 05/06.
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
    return moment.toUTC().date();
}

QDate weekStart(const QDate &day)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Monday stays and a Sunday goes back
    // six days.
    return day.addDays(-(day.dayOfWeek() - 1));
}

QString weekLabel(const QDate &start)
{
    return start.toString(QStringLiteral("MM/dd"));
}

bool weekLabelLess(const QString &a, const QString &b)
{
    const auto key = [](const QString &label) {
        const auto parts = QStringView(label).split(QLatin1Char('/'));
        // Labels of another form share the key (0, 0) and sort before real dates.
        if (parts.size() != 2)
            return std::pair(0, 0);
        return std::pair(parts[0].toInt(), parts[1].toInt());
    };
    return key(a) < key(b);
}

int keywordShadeIndex(double count, double largest)
{
    // Written as a negation so that a NaN largest is caught too.
    if (!(largest > 0) || !std::isfinite(count))
        return 100;
    const double scaled = std::round(count / largest * 800.0); // std::round: halves away from zero
    // Clamped while still a double, since converting an out-of-range double to int is undefined. A
    // count of 3 with a largest of 8 gives 300 + 100 = 400; the largest itself gives 900.
    return static_cast<int>(std::clamp(scaled + 100.0, 100.0, 900.0));
}

int nearestShade(int index)
{
    // Shades exist only at the hundreds: an index between them takes the nearest, a tie goes up.
    const int clamped = std::clamp(index, 100, 900);
    // 449 gives 400 and 450 gives 500.
    return (clamped + 50) / 100 * 100;
}

Rgb blueShade(int shade)
{
    switch (shade) {
    case 50:
        return 0xFFE3F2FD;
    case 100:
        return 0xFFBBDEFB;
    case 200:
        return 0xFF90CAF9;
    case 300:
        return 0xFF64B5F6;
    case 400:
        return 0xFF42A5F5;
    case 500:
        return 0xFF2196F3;
    case 600:
        return 0xFF1E88E5;
    case 700:
        return 0xFF1976D2;
    case 800:
        return 0xFF1565C0;
    case 900:
        return 0xFF0D47A1;
    default:
        // Recurses once at most, because nearestShade returns a hundred from 100 to 900 and each
        // has its case.
        return blueShade(nearestShade(shade));
    }
}

Rgb sentimentColor(const QString &label)
{
    // The match is case-sensitive: "positive" gets grey.
    if (label == QLatin1String("Positive"))
        return green;
    if (label == QLatin1String("Negative"))
        return red;
    return grey;
}

QString sentimentTitle(double count)
{
    double whole = std::trunc(count);
    // -0.4 truncates to negative zero, which equals 0 and is replaced by the plain one.
    if (whole == 0)
        whole = 0; // no "-0%"
    return QString::number(whole, 'f', 0) + QLatin1Char('%');
}

} // namespace Analytics
