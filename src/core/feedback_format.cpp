/*
 * Turns the raw values of a feedback entry or an order into the texts and verdicts that a card
 * shows. parseIsoDateTime() walks the date text once with a Cursor and yields a UTC Moment, which
 * dateText() writes in local time and feedbackTime() in UTC. cardData() brings these together with
 * the rating rules, and marks a card drawable only when the date and both ratings can be read.
 * parseInteger() reads whole numbers from text without overflowing. The functions keep no state
 * between calls.
 */
#include "core/feedback_format.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

namespace FeedbackFormat {

namespace {

// Reads an ISO 8601 text left to right.
class Cursor
{
public:
    // Keeps a reference, not a copy: the text must outlive the cursor.
    explicit Cursor(const QString &text)
        : m_text(text)
    { }

    bool atEnd() const { return m_pos >= m_text.size(); }
    bool nextIsDigit() const { return !atEnd() && isDigit(m_text[m_pos]); }

    // Moves on only when the character matches, so callers can try alternatives one after another.
    bool take(char c)
    {
        if (atEnd() || m_text[m_pos] != QLatin1Char(c))
            return false;
        ++m_pos;
        return true;
    }

    // Exactly count ASCII digits.
    std::optional<int> number(int count)
    {
        int value = 0;
        for (int k = 0; k < count; ++k) {
            // Digits already read stay consumed on failure, so a caller cannot step back and try
            // another form; parseIsoDateTime() gives up at that point.
            if (!nextIsDigit())
                return std::nullopt;
            value = value * 10 + (m_text[m_pos++].unicode() - '0');
        }
        return value;
    }

    // One or more digits of a fraction of a second, as microseconds (later digits are cut off).
    std::optional<int> fractionMicros()
    {
        if (!nextIsDigit())
            return std::nullopt;
        int micros = 0;
        int used = 0;
        while (nextIsDigit()) {
            const int digit = m_text[m_pos++].unicode() - '0';
            // Digits after the sixth are read past but not used, which also keeps the value within
            // an int: "1234567" gives 123456.
            if (used < 6) {
                micros = micros * 10 + digit;
                ++used;
            }
        }
        // Scales a short fraction up to microseconds: ".5" has read 5 with one digit used, and
        // five more factors of ten make 500000.
        for (; used < 6; ++used)
            micros *= 10;
        return micros;
    }

private:
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// The width counts digits without the sign, so -5 at width 4 is "-0005". A longer number is not
// cut.
QString padded(qint64 value, int width)
{
    if (value < 0)
        return QLatin1Char('-') + padded(-value, width);
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Fixed English names, so the text does not change with the machine's locale.
const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Local wall-clock fields to a moment. A time that the clocks skip (spring forward) is read
// with the offset in force before the change, which moves it forward by the size of the gap.
qint64 localToUtcMsecs(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // Looks up the offset one day before the skipped time. With clocks going from 02:00 to 03:00
    // and an offset of +1 h before, 02:30 becomes 01:30 UTC, which shows as 03:30.
    const qint64 fieldsAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(fieldsAsUtc - 86'400'000, Qt::LocalTime).offsetFromUtc();
    return fieldsAsUtc - qint64(offsetBefore) * 1000;
}

} // namespace

std::optional<Moment> parseIsoDateTime(const QString &text)
{
    Cursor in(text);
    const auto year = in.number(4);
    if (!year)
        return std::nullopt;
    // The first dash decides the form: with it the second dash is required, without it the day
    // must follow at once. "2024-0305" and "202403-05" both give nothing.
    const bool extendedDate = in.take('-');
    const auto month = in.number(2);
    if (!month || (extendedDate && !in.take('-')))
        return std::nullopt;
    const auto day = in.number(2);
    // The month is checked before QDate is asked for its length. Year 0000 is no valid QDate, has
    // 0 days in its months and so is refused here.
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > QDate(*year, *month, 1).daysInMonth())
        return std::nullopt;

    // These zeros stand for whatever the text leaves out: a date alone is midnight, "T14" is
    // 14:00:00.
    int hour = 0, minute = 0, second = 0, micros = 0;
    std::optional<int> offsetSeconds;
    if (!in.atEnd()) {
        if (!in.take('T') && !in.take('t') && !in.take(' '))
            return std::nullopt;
        const auto h = in.number(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        const bool extendedTime = in.take(':');
        // Minutes may be absent, but a colon promises them: "14" passes and "14:" does not.
        if (extendedTime || in.nextIsDigit()) {
            const auto m = in.number(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            // Seconds must follow the style of the minutes. In "14:3000" they are not read, and
            // the leftover "00" makes the text fail at the end check.
            if (extendedTime ? in.take(':') : in.nextIsDigit()) {
                const auto s = in.number(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (in.take('.') || in.take(',')) {
                    const auto f = in.fractionMicros();
                    if (!f)
                        return std::nullopt;
                    micros = *f;
                }
            }
        }
        // One space may stand before a zone, as in "14:30 +05:30"; a space with no zone after it
        // is refused below.
        const bool spaceBeforeZone = in.take(' ');
        if (in.take('Z') || in.take('z')) {
            offsetSeconds = 0;
        } else if (const bool plus = in.take('+'); plus || in.take('-')) {
            const auto oh = in.number(2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            const bool colon = in.take(':');
            if (colon || in.nextIsDigit()) {
                const auto m = in.number(2);
                if (!m || *m > 59)
                    return std::nullopt;
                om = *m;
            }
            if (*oh > 23)
                return std::nullopt;
            // The sign covers hours and minutes alike: "-05:30" is -19800 seconds.
            offsetSeconds = (plus ? 1 : -1) * (*oh * 3600 + om * 60);
        } else if (spaceBeforeZone) {
            return std::nullopt;
        }
        // Leftover characters refuse the whole text. 24:00 and a leap second of 60 are out of
        // range too, so QTime below gets valid fields only.
        if (!in.atEnd() || hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    const QDate date(*year, *month, *day);
    const QTime time(hour, minute, second, micros / 1000);
    Moment moment;
    // Splits the fraction between the two fields: 123456 microseconds are 123 ms in the time and
    // 456 here.
    moment.extraMicros = micros % 1000;
    // Local time minus its offset is UTC: 14:30 at +05:30 is 09:00. An offset of 0 from "Z" still
    // counts as a zone; only an absent one means local time.
    if (offsetSeconds)
        moment.utcMsecs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(*offsetSeconds) * 1000;
    else
        moment.utcMsecs = localToUtcMsecs(date, time);
    return moment;
}

QString dateText(const Moment &moment)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(moment.utcMsecs, Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    // Hours 0 and 12 both show as 12, with AM and PM telling them apart; 20 shows as 08 PM.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1 %2 %3, %4:%5 %6")
        .arg(padded(d.day(), 2), QLatin1String(monthNames[d.month() - 1]), padded(d.year(), 4), padded(hour12, 2),
            padded(t.minute(), 2), t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString feedbackTime(const Moment &moment)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(moment.utcMsecs, Qt::UTC);
    const QDate d = utc.date();
    const QTime t = utc.time();
    QString out = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                      .arg(padded(d.year(), 4), padded(d.month(), 2), padded(d.day(), 2), padded(t.hour(), 2),
                          padded(t.minute(), 2), padded(t.second(), 2), padded(t.msec(), 3));
    // The three digits continue the milliseconds: .000 and 250 microseconds read .000250.
    if (moment.extraMicros != 0)
        out += padded(moment.extraMicros, 3);
    return out + QLatin1Char('Z');
}

CardTone cardTone(qint64 foodRating, qint64 serviceRating)
{
    // One low rating outweighs a high one: 5 and 2 is Unhappy. A 3 with no lower rating is
    // Default, so 5 and 3 is neither colour.
    if (foodRating < 3 || serviceRating < 3)
        return CardTone::Unhappy;
    if (foodRating >= 4 && serviceRating >= 4)
        return CardTone::Happy;
    return CardTone::Default;
}

QString getStatusLabel(qint64 rating)
{
    if (rating >= 4)
        return QStringLiteral("✅ Excellent");
    if (rating == 3)
        return QStringLiteral("🙂 Okay");
    return QStringLiteral("⚠️ Needs Attention");
}

bool winBackOffered(qint64 foodRating, qint64 serviceRating)
{
    // Wider than the Unhappy tone: a 3 for food or service, on a card of Default tone, also brings
    // the offer.
    return foodRating < 4 || serviceRating < 4;
}

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t[0] == QLatin1Char('-');
        pos = 1;
    }
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays decimal and fails at the
    // "x".
    if (t.size() - pos > 2 && t[pos] == QLatin1Char('0')
        && (t[pos + 1] == QLatin1Char('x') || t[pos + 1] == QLatin1Char('X'))) {
        base = 16;
        pos += 2;
    }
    // Empty text or a sign alone.
    if (pos >= t.size())
        return std::nullopt;

    // The magnitude may reach 2^63 only for a negative number.
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; pos < t.size(); ++pos) {
        const char16_t c = t[pos].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tests before multiplying, so the product cannot wrap. With magnitude 922337203685477580,
        // a digit 8 fits the negative limit, ending in 808, but not the positive one, ending in
        // 807.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                            : -qint64(magnitude);
    return qint64(magnitude);
}

qint64 parseIntegerOrZero(const QString &text)
{
    return parseInteger(text).value_or(0);
}

QString winBackMessage(qint64 points)
{
    return QStringLiteral("We’re sorry about your experience. We've added ") + QString::number(points)
        + QStringLiteral(" loyalty points to your account.");
}

CardData cardData(const Json &entry)
{
    using JsonText::member;
    using JsonText::textForm;
    CardData card;
    card.title = textForm(member(entry, "customer_name")) + QStringLiteral(" (")
        + textForm(member(entry, "customer_phone")) + QLatin1Char(')');
    card.restaurant = QStringLiteral("Restaurant: ") + textForm(member(entry, "restaurant_name"));
    const Json &table = member(entry, "table_number");
    card.table = QStringLiteral("Table No: ") + textForm(table);
    // A table number sent as a JSON number is still shown but gives no order key.
    if (table.is_string())
        card.tableNumber = JsonText::toQString(table);
    card.comment = QStringLiteral("Comment: ") + textForm(member(entry, "comment"));

    const Json &createdAt = member(entry, "created_at");
    const auto moment = createdAt.is_string() ? parseIsoDateTime(JsonText::toQString(createdAt)) : std::nullopt;
    const auto food = JsonText::asInteger(member(entry, "food_rating"));
    const auto service = JsonText::asInteger(member(entry, "service_rating"));
    // The card goes back with its title, restaurant, table and comment filled; drawable stays
    // false, and date, ratings, tone and offer keep their defaults.
    if (!moment || !food || !service)
        return card;

    card.date = QStringLiteral("Date: ") + dateText(*moment);
    card.feedbackTime = feedbackTime(*moment);
    card.food = QStringLiteral("Food: ") + QString::number(*food);
    card.service = QStringLiteral("Service: ") + QString::number(*service);
    card.foodVerdict = getStatusLabel(*food);
    card.serviceVerdict = getStatusLabel(*service);
    card.tone = cardTone(*food, *service);
    card.winBack = winBackOffered(*food, *service);
    card.drawable = true;
    return card;
}

OrderLineTexts orderLineTexts(const Json &item)
{
    using JsonText::member;
    using JsonText::textForm;
    OrderLineTexts line;
    // A name that is not text leaves the optional empty, which a caller can tell from an empty
    // name.
    if (const Json &name = member(item, "name"); name.is_string())
        line.name = JsonText::toQString(name);
    line.quantity = QStringLiteral("Qty: ") + textForm(member(item, "quantity")) + QStringLiteral(" x ₹")
        + textForm(member(item, "unit_price"));
    line.total = QStringLiteral("₹") + textForm(member(item, "total_price"));
    return line;
}

OrderSummaryTexts orderSummaryTexts(const Json &order)
{
    using JsonText::member;
    OrderSummaryTexts summary;
    if (const Json &payment = member(order, "payment_type"); payment.is_string())
        summary.payment = JsonText::toQString(payment);
    summary.grandTotal = QStringLiteral("₹") + JsonText::textForm(member(order, "grand_total"));
    return summary;
}

} // namespace FeedbackFormat
