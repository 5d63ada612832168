#pragma once

#include "core/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

// Finding feedback entries by what a guest wrote or who they were, and narrowing the list by
// ratings and age; no widgets.
namespace FeedbackSearch {

// Text as the search compares it: case folded, accents dropped (the marks that a compatibility
// decomposition splits off, and the few letters that carry a stroke instead), "Crème" → "creme".
QString fold(QStringView text);

// The folded words of a query, split at white space; none for a query of only spaces.
QStringList queryWords(const QString &query);

enum class Period { All, Today, SevenDays, ThirtyDays };

struct Filter
{
    QString query;
    bool needsAttention = false; // a red card: food or service below 3
    bool foodAtMost3 = false;
    bool serviceAtMost3 = false;
    Period period = Period::All;

    // True when anything narrows the list (a query of only spaces does not).
    bool isActive() const;
    bool operator==(const Filter &) const = default;
};

// What the filter reads of every entry of one list, prepared once per load.
struct Index
{
    // The folded name, phone (also as digits alone), table and comment of every entry, one entry
    // after another; entry i's part is text[starts[i], starts[i + 1]), ending in a line break.
    QString text;
    std::vector<qsizetype> starts;
    // Day of created_at in the machine's local time (Julian day), or noDay when unreadable.
    std::vector<qint64> localDays;
    std::vector<quint8> marks; // Mark bits

    enum Mark : quint8 { NeedsAttention = 1, FoodAtMost3 = 2, ServiceAtMost3 = 4 };
    static constexpr qint64 noDay = std::numeric_limits<qint64>::min();

    int size() const { return int(localDays.size()); }
};

// Reads a list of feedback entries (anything else gives an empty index). Slow for long lists:
// run it once per load, away from the window's thread.
Index buildIndex(const Json &entries);

// The indices of the entries that pass filter, in list order: every query word found in the
// entry's texts, every chip chosen holds, and the entry's local day no earlier than the period's
// first day counted back from today (Today: today; 7 days: today and the six before).
std::vector<int> matches(const Index &index, const Filter &filter, QDate today);

} // namespace FeedbackSearch
