/*
 * Finds which feedback entries are new since the last look and words an alert for the unhappy
 * ones. compare() reduces each entry to a hash of four fields, skips those already known and
 * collects the new unhappy entries; alertFor() turns that collection into a title, a body and the
 * identity of its first entry. The caller holds the set of known identities between calls, as
 * nothing is stored here. The polling period is read from text separately and kept within its
 * limits.
 */
#include "core/feedback_alerts.h"

#include "core/feedback_format.h"

#include <QStringList>

namespace FeedbackAlerts {

namespace {

constexpr quint64 fnvOffset = 14695981039346656037ULL;
constexpr quint64 fnvPrime = 1099511628211ULL;

void mix(quint64 &hash, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        // XOR before multiplying is the FNV-1a order. Taking the bytes by shifts, lowest first,
        // gives the same digest on any machine.
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= fnvPrime;
    }
}

// Each field with its length first, so that moving text from one field to the next changes
// the digest.
void mixField(quint64 &hash, const QString &text)
{
    mix(hash, quint64(text.size()), 4);
    for (const QChar c : text)
        mix(hash, c.unicode(), 2);
}

// Tables named by the alert for several guests before "and N more".
constexpr int tablesNamed = 8;

} // namespace

int periodSeconds(const std::optional<QString> &value)
{
    if (!value)
        return defaultPeriodSeconds;
    const QString text = value->trimmed();
    qsizetype pos = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        pos = 1;
    // Blank text or a lone sign holds no digits, so it counts as no number.
    if (pos == text.size())
        return defaultPeriodSeconds;
    qint64 seconds = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return defaultPeriodSeconds;
        // Anything past a day is a day; no need to read further digits into an overflow.
        seconds = std::min<qint64>(seconds * 10 + (c.unicode() - '0'), qint64(maximumPeriodSeconds) + 1);
    }
    // Tested before the sign, so "-0" gives 0 too, while "-5" is raised to the minimum below.
    if (seconds == 0)
        return 0;
    if (negative || seconds < minimumPeriodSeconds)
        return minimumPeriodSeconds;
    return int(std::min<qint64>(seconds, maximumPeriodSeconds));
}

Identity identity(const Json &entry)
{
    quint64 hash = fnvOffset;
    // These keys and their order define an identity: changing either makes entries that were
    // already seen count as new.
    for (const char *key : {"customer_phone", "table_number", "created_at", "comment"})
        mixField(hash, JsonText::textForm(JsonText::member(entry, key)));
    return hash;
}

bool isUnhappy(const Json &entry)
{
    return FeedbackFormat::cardData(entry).tone == FeedbackFormat::CardTone::Unhappy;
}

Comparison compare(const Json &list, const QSet<Identity> &previous)
{
    Comparison result;
    if (!list.is_array())
        return result;
    result.seen.reserve(qsizetype(list.size()));
    for (const Json &entry : list) {
        if (!entry.is_object())
            continue;
        const Identity id = identity(entry);
        if (result.seen.contains(id))
            continue;
        // Known entries are recorded too, so seen covers the whole list and can serve as previous
        // for the next comparison. A repeat within the list counts once.
        result.seen.insert(id);
        if (previous.contains(id))
            continue;
        ++result.newEntries;
        if (isUnhappy(entry))
            result.unhappy.push_back(entry);
    }
    return result;
}

QString badgeText(int n)
{
    return n > 0 ? QString::number(n) + QStringLiteral(" new") : QString();
}

QString firstCharacters(const QString &text, int n)
{
    qsizetype end = 0;
    // A surrogate pair counts as one character and is taken whole, so the cut cannot leave half an
    // emoji.
    for (int count = 0; count < n && end < text.size(); ++count)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

std::optional<Alert> alertFor(const std::vector<Json> &unhappy)
{
    if (unhappy.empty())
        return std::nullopt;
    using JsonText::member;
    using JsonText::textForm;
    Alert alert;
    alert.count = int(unhappy.size());
    alert.reveal = identity(unhappy.front());
    if (unhappy.size() == 1) {
        const Json &entry = unhappy.front();
        alert.title = QStringLiteral("Unhappy guest at table ") + textForm(member(entry, "table_number"));
        alert.body = QStringLiteral("Food: ") + textForm(member(entry, "food_rating")) + QStringLiteral(", Service: ")
            + textForm(member(entry, "service_rating"));
        const Json &comment = member(entry, "comment");
        // simplified() turns line breaks and runs of spaces into single spaces, so the comment
        // stays on one line and a blank one adds nothing.
        const QString commentText = comment.is_string() ? JsonText::toQString(comment).simplified() : QString();
        if (!commentText.isEmpty())
            alert.body += QLatin1Char('\n') + firstCharacters(commentText, commentLength);
        return alert;
    }
    alert.title = QString::number(alert.count) + QStringLiteral(" unhappy guests");
    QStringList tables;
    QSet<QString> distinct;
    int more = 0;
    for (const Json &entry : unhappy) {
        const QString table = textForm(member(entry, "table_number"));
        // The title counts guests but the body names tables, each once: three guests at table 5
        // give "3 unhappy guests" and "Table 5". With ten different tables, eight are named,
        // followed by "and 2 more".
        if (distinct.contains(table))
            continue;
        distinct.insert(table);
        if (tables.size() < tablesNamed)
            tables << table;
        else
            ++more;
    }
    alert.body = (tables.size() == 1 ? QStringLiteral("Table ") : QStringLiteral("Tables ")) + tables.join(u", ");
    if (more > 0)
        alert.body += QStringLiteral(" and %1 more").arg(more);
    return alert;
}

} // namespace FeedbackAlerts
