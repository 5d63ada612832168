/*
 * Finds feedback entries by words, ratings and age without reading the JSON again for each query.
 * buildIndex() folds the searchable texts of all entries into one long string and keeps, per
 * entry, its start, local day and rating marks. matches() first drops entries by marks and day,
 * then narrows the rest word by word, so an entry must hold every word. Query and index both go
 * through fold(), which is what makes case and accents irrelevant. The indices returned point into
 * the list the index was built from, so the two must stay in step.
 */
#include "core/feedback_search.h"

#include "core/feedback_format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <cstdint>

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
    // Lower-case letters are enough, because fold() calls this after case folding: "Ø" arrives as
    // "ø".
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
    // A missing, null or text rating fails here and in below(), so it sets no mark.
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
        // Today counts as one of the days: on the 10th, seven days start on the 4th.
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
    // Plain ASCII has no accents to strip, so lower-casing gives the same result without the
    // slower steps.
    if (isAscii(text))
        return text.toString().toLower();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Decomposition has turned "é" into "e" and a combining accent; dropping the accent lets
        // "cafe" find "café".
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
    // Splitting at white space guarantees that no word is empty or holds a line feed; matches()
    // relies on both.
    return fold(query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool Filter::isActive() const
{
    // A query of white space alone yields no words, so it does not count as a filter.
    return needsAttention || foodAtMost3 || serviceAtMost3 || period != Period::All
        || !query.trimmed().isEmpty();
}

Index buildIndex(const Json &entries)
{
    Index index;
    if (!entries.is_array())
        return index;
    const std::size_t n = entries.size();
    // One more than the entries: the last start is the end of the text, so entry i always spans
    // starts[i] to starts[i + 1].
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
        // Each entry ends in a separator, which no query word holds: no hit spans two entries.
        index.text += fold(own);
        index.text += separator;

        qint64 day = Index::noDay;
        if (const Json &createdAt = JsonText::member(entry, "created_at"); createdAt.is_string()) {
            // The day is taken in the machine's zone: 20:00 UTC on 5 March is 6 March at +05:30.
            // An unreadable date keeps noDay and so passes only when no period is chosen.
            if (const auto moment = FeedbackFormat::parseIsoDateTime(JsonText::toQString(createdAt)))
                day = QDateTime::fromMSecsSinceEpoch(moment->utcMsecs, Qt::LocalTime).date().toJulianDay();
        }
        index.localDays.push_back(day);

        const Json &food = JsonText::member(entry, "food_rating");
        const Json &service = JsonText::member(entry, "service_rating");
        quint8 marks = 0;
        // Fractions count as they are: 2.5 sets this mark and the one for at most 3, while 3 sets
        // only the latter.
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
    QStringList words = queryWords(filter.query);
    // The longest word first: it passes the fewest entries and skips furthest while searching.
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // All chosen rating filters go into one mask, so that an entry must carry each of the marks
    // asked for.
    quint8 required = 0;
    if (filter.needsAttention)
        required |= Index::NeedsAttention;
    if (filter.foodAtMost3)
        required |= Index::FoodAtMost3;
    if (filter.serviceAtMost3)
        required |= Index::ServiceAtMost3;
    const qint64 firstDay = firstDayOf(filter.period, today);
    const bool byDay = filter.period != Period::All;

    const int n = index.size();
    std::vector<char> passing(std::size_t(n), 0);
    // Kept equal to the number of entries still passing; it chooses the search method below and
    // sizes the result.
    int left = 0;
    for (int i = 0; i < n; ++i) {
        const qint64 day = index.localDays[std::size_t(i)];
        const bool pass = (index.marks[std::size_t(i)] & required) == required
            && !(byDay && (day == Index::noDay || day < firstDay));
        passing[std::size_t(i)] = pass;
        left += pass;
    }

    const QStringView text(index.text);
    std::vector<char> found(std::size_t(n), 0);
    for (const QString &word : words) {
        if (left == 0)
            break;
        // With 1000 entries the direct look starts at 124 left (992 < 1000); at 125 the full pass
        // is used. The 64-bit product cannot overflow.
        if (std::int64_t(left) * 8 < n) {
            // Few entries left: look in each of them.
            left = 0;
            for (int i = 0; i < n; ++i) {
                if (!passing[std::size_t(i)])
                    continue;
                const qsizetype start = index.starts[std::size_t(i)];
                const bool has = text.sliced(start, index.starts[std::size_t(i) + 1] - start).contains(word);
                passing[std::size_t(i)] = has;
                left += has;
            }
            continue;
        }
        // Many entries left: one pass over the whole text, jumping to the next entry after a hit.
        std::fill(found.begin(), found.end(), 0);
        const QStringMatcher matcher(word);
        const QChar only = word.front();
        auto entry = index.starts.begin();
        qsizetype at = 0;
        while (true) {
            // A single character is searched for directly, without the matcher.
            at = word.size() == 1 ? text.indexOf(only, at) : matcher.indexIn(text, at);
            if (at < 0)
                break;
            // The last start at or before the hit is its entry. With starts 0, 20, 45 a hit at 27
            // finds 45 as the first larger start, and one back is entry 1. Hits only move forward,
            // so the search can begin at the previous entry.
            entry = std::upper_bound(entry, index.starts.end(), at) - 1;
            found[std::size_t(entry - index.starts.begin())] = 1;
            // One hit per entry is enough. After the last entry this is the end of the text, where
            // the next search finds nothing.
            at = *(entry + 1);
        }
        left = 0;
        for (int i = 0; i < n; ++i) {
            // A hit in an entry dropped earlier must not bring it back.
            const bool pass = passing[std::size_t(i)] && found[std::size_t(i)];
            passing[std::size_t(i)] = pass;
            left += pass;
        }
    }

    std::vector<int> result;
    result.reserve(std::size_t(left));
    // Going upwards keeps the order of the original list.
    for (int i = 0; i < n; ++i) {
        if (passing[std::size_t(i)])
            result.push_back(i);
    }
    return result;
}

} // namespace FeedbackSearch
