#pragma once

#include "core/json.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// Rules of the background feedback check: how often it runs, which entries are new, which of
// those are unhappy guests, and what the alert says. No widgets, no network.
namespace FeedbackAlerts {

inline constexpr int defaultPeriodSeconds = 60;
inline constexpr int minimumPeriodSeconds = 15;
// A day: longer periods would overflow the timers and help nobody.
inline constexpr int maximumPeriodSeconds = 24 * 60 * 60;
// How much of the comment an alert carries.
inline constexpr int commentLength = 80;

// Seconds between checks from the value of FEEDBACK_ALERT_SECONDS: absent or not a whole
// decimal number gives the default, 0 turns the checks off (0 is returned), any other value
// below the minimum gives the minimum, a value above a day gives a day.
int periodSeconds(const std::optional<QString> &value);

// An entry's identity (phone, table, created_at and comment together) as a 64-bit digest, so
// that the check keeps eight bytes per entry seen and never the entries themselves.
using Identity = quint64;
Identity identity(const Json &entry);

// The red card rule of the feedback list: food or service rated below 3 on a drawable card.
bool isUnhappy(const Json &entry);

// What one check found, compared with the identities of the check before it.
struct Comparison
{
    QSet<Identity> seen; // identities of this list: what the next check compares with
    int newEntries = 0; // entries whose identity was not seen before
    std::vector<Json> unhappy; // the new entries that are unhappy, in list order
};

// Compares a feedback list with the identities seen before; items that are not objects are
// skipped. A list that repeats an entry counts it once.
Comparison compare(const Json &list, const QSet<Identity> &previous);

// The notification for one or more unhappy guests.
struct Alert
{
    QString title; // "Unhappy guest at table 7" or "3 unhappy guests"
    QString body; // "Food: 2, Service: 4" and the comment's start, or the tables
    Identity reveal = 0; // the entry whose card the alert opens: the first unhappy one
    int count = 0;
};

// One alert for all the unhappy entries of a check; nothing when there are none.
std::optional<Alert> alertFor(const std::vector<Json> &unhappy);

// The dashboard tile's badge for n entries that arrived: "3 new", or empty text for none.
QString badgeText(int n);

// The first n characters of text, never cutting a character in two.
QString firstCharacters(const QString &text, int n);

} // namespace FeedbackAlerts
