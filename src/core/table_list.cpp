/*
 * Turns typed text into table names in stages. parse first splits and counts the items, then
 * checks the count, and only after that expands the ranges, so a huge range is refused before it
 * costs memory. The expanded names go through refuse and then the check for repeats. The first
 * stage that fails returns its message with no tables.
 */
#include "core/table_list.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace TableList {

namespace {

bool isWholeNumber(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    // Stops before the last digit, so "000" becomes "0" and not an empty text.
    while (i + 1 < digits.size() && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// a < b, a == b or a > b for whole numbers of any length, as -1, 0, 1.
int compareNumbers(const QString &a, const QString &b)
{
    const QString x = withoutLeadingZeros(a);
    const QString y = withoutLeadingZeros(b);
    // Without leading zeros the longer number is the larger one, and at equal length text order is
    // number order. Numbers too long for qint64 can thus be compared.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x == y ? 0 : (x < y ? -1 : 1);
}

// An item or table as a message quotes it: long texts shortened.
QString quoted(const QString &text)
{
    constexpr qsizetype longest = 40;
    return QLatin1Char('"') + (text.size() > longest ? text.left(longest - 1) + QChar(0x2026) : text)
        + QLatin1Char('"');
}

// Both numbers stay as typed, because the leading zeros of the first decide the padding later.
struct Item
{
    QString name; // a single table, or the first number of a range
    QString last; // the last number of a range, empty for a single table
};

} // namespace

QString countText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 table") : QStringLiteral("%1 tables").arg(count);
}

Parsed parse(const QString &text, const Refusal &refuse)
{
    std::vector<Item> items;
    // Beyond this the exact count does not matter: the list is refused anyway.
    constexpr qint64 countCap = qint64(maxTables) * 1000;
    qint64 count = 0;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        const QString first = dash < 0 ? QString() : item.left(dash).trimmed();
        const QString last = dash < 0 ? QString() : item.mid(dash + 1).trimmed();
        // An empty side passes here so that "5-" reaches the message about a missing number, while
        // "Patio-2" or "1-2-3" becomes a plain table name.
        const bool firstOk = isWholeNumber(first) || first.isEmpty();
        const bool lastOk = isWholeNumber(last) || last.isEmpty();
        if (dash < 0 || !firstOk || !lastOk) {
            items.push_back({item, {}});
            ++count;
            continue;
        }
        if (first.isEmpty() || last.isEmpty())
            return {{}, QStringLiteral("%1 is missing a number: write a range as 1-20").arg(quoted(item))};
        const int order = compareNumbers(first, last);
        if (order > 0) {
            return {{}, QStringLiteral("%1 runs backwards: write it as %2-%3").arg(quoted(item), last, first)};
        }
        const QString a = withoutLeadingZeros(first);
        const QString b = withoutLeadingZeros(last);
        // Ranges too long to count exactly (more than nine digits apart) are over the limit anyway.
        qint64 span = countCap;
        // The order check has shown that a is no larger than b, so with 18 digits at most both fit
        // a qint64.
        if (b.size() <= 18) {
            span = std::min(countCap, b.toLongLong() - a.toLongLong() + 1);
        }
        items.push_back({first, last});
        // Capping after each range keeps the sum from overflowing, however many huge ranges are
        // listed.
        count = std::min(countCap, count + span);
    }
    if (count == 0)
        return {{}, QStringLiteral("Enter at least one table")};
    if (count > maxTables) {
        const QString counted = count >= countCap ? QStringLiteral("Far more than %1").arg(maxTables)
                                                  : QStringLiteral("%1").arg(count);
        return {{}, QStringLiteral("%1 tables: a sheet holds at most %2; split the list").arg(counted).arg(maxTables)};
    }

    QStringList tables;
    tables.reserve(qsizetype(count));
    for (const Item &item : items) {
        if (item.last.isEmpty()) {
            tables << item.name;
            continue;
        }
        // "08-10" has width 2 and gives 08, 09, 10; "8-10" has width 0 and gets no padding.
        const int width = item.name.startsWith(QLatin1Char('0')) ? int(item.name.size()) : 0;
        // Both conversions fit: a last number of more than 18 digits has counted as countCap and
        // been refused above.
        const qint64 from = item.name.toLongLong();
        const qint64 to = item.last.toLongLong();
        for (qint64 n = from; n <= to; ++n)
            tables << QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    }

    if (refuse) {
        for (const QString &table : std::as_const(tables)) {
            const QString why = refuse(table);
            if (!why.isEmpty())
                return {{}, QStringLiteral("Table %1: %2").arg(quoted(table), why)};
        }
    }

    QHash<QString, int> seen;
    QStringList repeated;
    for (const QString &table : std::as_const(tables)) {
        // Testing for exactly 2 adds a table once, at its second appearance, even if it is listed
        // five times. The key is the text, so "1" and "01" are different tables.
        if (++seen[table.toCaseFolded()] == 2)
            repeated << table;
    }
    if (!repeated.isEmpty()) {
        constexpr qsizetype named = 5;
        QString names = repeated.mid(0, named).join(QStringLiteral(", "));
        if (repeated.size() > named)
            names += QStringLiteral(" and %1 more").arg(repeated.size() - named);
        return {{}, QStringLiteral("Listed more than once: %1").arg(names)};
    }
    return {tables, {}};
}

} // namespace TableList
