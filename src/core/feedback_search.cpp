#include "core/feedback_search.h"

#include "core/feedback_format.h"

#include <QDateTime>
#include <QRegularExpression>

namespace FeedbackSearch {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Letters whose accent is part of the letter, so that no decomposition splits it off.
QStringView plainFormOf(char16_t c)
{
    switch (c) {
    case u'ø':
        return u"o";
    case u'ł':
        return u"l";
    case u'đ':
        return u"d";
    case u'ħ':
        return u"h";
    case u'ı':
        return u"i";
    case u'æ':
        return u"ae";
    case u'œ':
        return u"oe";
    case u'ß':
        return u"ss";
    default:
        return {};
    }
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// A value as the card writes it, or nothing for a missing or null value.
QString shownText(const Json &entry, const char *key)
{
    const Json &value = JsonText::member(entry, key);
    return value.is_null() ? QString() : JsonText::textForm(value);
}

bool atMost(const Json &rating, double limit)
{
    return rating.is_number() && rating.get<double>() <= limit;
}

bool below(const Json &rating, double limit)
{
    return rating.is_number() && rating.get<double>() < limit;
}

qint64 firstDayOf(Period period, QDate today)
{
    switch (period) {
    case Period::Today:
        return today.toJulianDay();
    case Period::SevenDays:
        return today.toJulianDay() - 6;
    case Period::ThirtyDays:
        return today.toJulianDay() - 29;
    case Period::All:
        break;
    }
    return Index::noDay;
}

} // namespace

QString fold(QStringView text)
{
    if (isAscii(text))
        return text.toString().toLower();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    }
    const QString folded = kept.toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        const QStringView plain = plainFormOf(c.unicode());
        if (plain.isEmpty())
            out.append(c);
        else
            out.append(plain);
    }
    return out;
}

QStringList queryWords(const QString &query)
{
    return fold(query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool Filter::isActive() const
{
    return needsAttention || foodAtMost3 || serviceAtMost3 || period != Period::All
        || !query.trimmed().isEmpty();
}

Index buildIndex(const Json &entries)
{
    Index index;
    if (!entries.is_array())
        return index;
    const std::size_t n = entries.size();
    index.starts.reserve(n + 1);
    index.localDays.reserve(n);
    index.marks.reserve(n);
    const QChar separator = QLatin1Char('\n');
    for (const Json &entry : entries) {
        index.starts.push_back(index.text.size());
        const QString phone = shownText(entry, "customer_phone");
        QString own = shownText(entry, "customer_name");
        // The phone also as its digits alone: "98765 43210" is found by "9876543210".
        for (const QString &part : {phone, digitsOf(phone), shownText(entry, "table_number"), shownText(entry, "comment")})
            own += separator + part;
        index.text += fold(own);

        qint64 day = Index::noDay;
        if (const Json &createdAt = JsonText::member(entry, "created_at"); createdAt.is_string()) {
            if (const auto moment = FeedbackFormat::parseIsoDateTime(JsonText::toQString(createdAt)))
                day = QDateTime::fromMSecsSinceEpoch(moment->utcMsecs, Qt::LocalTime).date().toJulianDay();
        }
        index.localDays.push_back(day);

        const Json &food = JsonText::member(entry, "food_rating");
        const Json &service = JsonText::member(entry, "service_rating");
        quint8 marks = 0;
        if (below(food, 3) || below(service, 3))
            marks |= Index::NeedsAttention;
        if (atMost(food, 3))
            marks |= Index::FoodAtMost3;
        if (atMost(service, 3))
            marks |= Index::ServiceAtMost3;
        index.marks.push_back(marks);
    }
    index.starts.push_back(index.text.size());
    index.text.squeeze();
    return index;
}

std::vector<int> matches(const Index &index, const Filter &filter, QDate today)
{
    const QStringList words = queryWords(filter.query);
    quint8 required = 0;
    if (filter.needsAttention)
        required |= Index::NeedsAttention;
    if (filter.foodAtMost3)
        required |= Index::FoodAtMost3;
    if (filter.serviceAtMost3)
        required |= Index::ServiceAtMost3;
    const qint64 firstDay = firstDayOf(filter.period, today);
    const bool byDay = filter.period != Period::All;

    std::vector<int> found;
    const QStringView text(index.text);
    const int n = index.size();
    for (int i = 0; i < n; ++i) {
        if ((index.marks[std::size_t(i)] & required) != required)
            continue;
        const qint64 day = index.localDays[std::size_t(i)];
        if (byDay && (day == Index::noDay || day < firstDay))
            continue;
        const qsizetype start = index.starts[std::size_t(i)];
        const QStringView own = text.sliced(start, index.starts[std::size_t(i) + 1] - start);
        bool all = true;
        for (const QString &word : words) {
            if (!own.contains(word)) {
                all = false;
                break;
            }
        }
        if (all)
            found.push_back(i);
    }
    return found;
}

} // namespace FeedbackSearch
