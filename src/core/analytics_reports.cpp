/*
 * Checks a report's HTTP answer, decodes it to JSON, and turns that JSON into the typed rows the
 * analytics pages draw. decodeReport maps a failed answer to JSON null; null is neither an object
 * nor an array, so the readers then give nothing, or no words for the sentiment keywords. The list
 * readers build their result entry by entry and drop all of it when they refuse one entry, so a
 * caller never gets a partial list. No state is kept between calls.
 */
#include "core/analytics_reports.h"

#include "core/analytics_rules.h"
#include "core/json_body.h"

#include <cmath>
#include <map>

namespace Analytics {

namespace {

std::optional<QString> stringMember(const Json &entry, const char *key)
{
    const Json &value = JsonText::member(entry, key);
    if (!value.is_string())
        return std::nullopt;
    return JsonText::toQString(value);
}

// Takes decimals sent as JSON strings: "4.2" reads as 4.2, while a bare number 4.2 gives nothing.
// numberMember below is the opposite, so the two cannot be swapped.
std::optional<double> decimalMember(const Json &entry, const char *key)
{
    const auto text = stringMember(entry, key);
    return text ? parseDecimal(*text) : std::nullopt;
}

std::optional<double> numberMember(const Json &entry, const char *key)
{
    const Json &value = JsonText::member(entry, key);
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

Json decodeReport(const Http::Response &response)
{
    // Other success codes, such as 204, count as failures too.
    if (response.status != 200)
        return nullptr;
    try {
        return JsonText::parseBody(response.body, response.contentType);
    } catch (...) {
        // Refused bytes and refused JSON end the same way, so one bad report cannot throw into its
        // caller.
        return nullptr;
    }
}

std::optional<Json> readSummary(const Json &summary)
{
    if (!summary.is_object())
        return std::nullopt;
    return summary;
}

std::optional<std::vector<WeekPoint>> readTrends(const Json &trends)
{
    // An empty list counts as missing here, while the other list readers return an empty vector
    // for it.
    if (!trends.is_array() || trends.empty())
        return std::nullopt;
    struct Group
    {
        double food = 0;
        double service = 0;
        int count = 0;
    };
    // Keyed by the "MM/dd" label, which holds no year: the weeks of 2018-01-01 and 2024-01-01,
    // both Mondays, share the group "01/01".
    std::map<QString, Group> groups;
    for (const Json &entry : trends) {
        if (!entry.is_object())
            return std::nullopt;
        const auto dayText = stringMember(entry, "day");
        const auto day = dayText ? isoDay(*dayText) : std::nullopt;
        const auto food = decimalMember(entry, "avg_food");
        const auto service = decimalMember(entry, "avg_service");
        if (!day || !food || !service)
            return std::nullopt;
        // The first entry of a week creates its zeroed group. For example, 2024-05-15, a
        // Wednesday, goes to Monday 2024-05-13 and so to "05/13".
        Group &group = groups[weekLabel(weekStart(*day))];
        group.food += *food;
        group.service += *service;
        ++group.count;
    }
    std::vector<WeekPoint> points;
    points.reserve(groups.size());
    // The count is at least 1, since a group exists only once an entry was added. Each day weighs
    // the same: days of 4 and 5 average 4.5.
    for (const auto &[label, group] : groups)
        points.push_back({label, group.food / group.count, group.service / group.count});
    // "MM/dd" sorts by month, then day, as text already; the explicit order states the rule.
    std::stable_sort(points.begin(), points.end(),
        [](const WeekPoint &a, const WeekPoint &b) { return weekLabelLess(a.label, b.label); });
    return points;
}

std::optional<std::vector<Keyword>> readKeywords(const Json &keywords)
{
    if (!keywords.is_array())
        return std::nullopt;
    std::vector<Keyword> out;
    out.reserve(keywords.size());
    for (const Json &entry : keywords) {
        const auto word = stringMember(entry, "word");
        const auto count = numberMember(entry, "count");
        if (!word || !count)
            return std::nullopt;
        out.push_back({*word, *count});
    }
    return out;
}

std::optional<std::vector<RepeatCustomer>> readRepeats(const Json &repeats)
{
    if (!repeats.is_array())
        return std::nullopt;
    std::vector<RepeatCustomer> out;
    out.reserve(repeats.size());
    for (const Json &entry : repeats) {
        const auto name = stringMember(entry, "customer_name");
        if (!name)
            return std::nullopt;
        const Json &phone = JsonText::member(entry, "customer_phone");
        // A null phone is allowed and becomes an empty string; a phone of another type, such as a
        // number, refuses the whole report.
        if (!phone.is_null() && !phone.is_string())
            return std::nullopt;
        // The visits go through the text form instead of a type check, so 3 shows as "3x".
        out.push_back({*name, phone.is_string() ? JsonText::toQString(phone) : QString(),
            JsonText::textForm(JsonText::member(entry, "feedbacks")) + QLatin1Char('x')});
    }
    return out;
}

std::optional<std::vector<MonthPoint>> readRepeatMonthly(const Json &repeatMonthly)
{
    if (!repeatMonthly.is_array())
        return std::nullopt;
    std::vector<MonthPoint> out;
    out.reserve(repeatMonthly.size());
    for (const Json &entry : repeatMonthly) {
        const auto period = stringMember(entry, "period");
        // The count must be a decimal string here, unlike the "count" of keywords and sentiment
        // sections.
        const auto count = decimalMember(entry, "repeat_count");
        if (!period || !count)
            return std::nullopt;
        out.push_back({*period, *count});
    }
    return out;
}

std::optional<std::vector<SentimentSection>> readSentimentDist(const Json &sentimentDist)
{
    if (!sentimentDist.is_array())
        return std::nullopt;
    std::vector<SentimentSection> out;
    out.reserve(sentimentDist.size());
    for (const Json &entry : sentimentDist) {
        const auto label = stringMember(entry, "label");
        const auto count = numberMember(entry, "count");
        // A ring cannot show a negative share.
        if (!label || !count || *count < 0)
            return std::nullopt;
        out.push_back({*label, *count});
    }
    return out;
}

SentimentWords readSentimentKeywords(const Json &sentimentKeywords)
{
    SentimentWords words;
    if (!sentimentKeywords.is_array())
        return words;
    for (const Json &entry : sentimentKeywords) {
        const Json &sentiment = JsonText::member(entry, "sentiment");
        if (!sentiment.is_string())
            continue;
        const std::string &kind = sentiment.get_ref<const std::string &>();
        // Entries of another sentiment are skipped before their word is looked at, so a bad word
        // refuses the report only in a positive or negative entry.
        if (kind != "positive" && kind != "negative")
            continue;
        const auto word = stringMember(entry, "word");
        if (!word)
            return {};
        (kind == "positive" ? words.positive : words.negative).append(*word);
    }
    return words;
}

} // namespace Analytics
