/*
 * Turns an account's feedback into the JSON bodies of the analytics and sentiment routes.
 * analyticsRoutes() pairs each path with a callable that reads the feedback through visitsOf()
 * when it is called and hands the visits to one builder, so nothing is cached and a report follows
 * the store. The builders depend on the visits alone, except summary(), which also needs the
 * current time. They group through ordered maps, and those that rank sort stably afterwards, so
 * the same feedback yields the same order of rows.
 */
#include "analytics.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

namespace demo {

namespace {

// The LL suffix keeps day arithmetic in 64 bits: 30 days are 2,592,000,000 ms, more than a 32-bit
// int holds.
constexpr EpochMs kDayMs = 24LL * 60 * 60 * 1000;

// One feedback entry reduced to the fields the reports use, with its time already parsed to
// milliseconds.
struct Visit
{
    std::string name;
    std::string phone;
    std::string table;
    std::string comment;
    int food = 0;
    int service = 0;
    EpochMs at = 0;
};

EpochMs nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Reads the feedback list afresh and keeps its order, which repeats() relies on when it picks a
// name.
std::vector<Visit> visitsOf(const Store &store, int accountId)
{
    std::vector<Visit> visits;
    const Reply list = store.feedback(accountId);
    for (const Json &entry : list.body) {
        Visit visit;
        visit.name = entry.value("customer_name", "");
        visit.phone = entry.value("customer_phone", "");
        visit.table = entry.value("table_number", "");
        visit.comment = entry.value("comment", "");
        visit.food = entry.value("food_rating", 0);
        visit.service = entry.value("service_rating", 0);
        const auto at = parseUtcTimestamp(entry.value("created_at", ""));
        // An entry whose time does not parse is left out whole, so it counts in no report, not
        // even in those that ignore time.
        if (!at) {
            continue;
        }
        visit.at = *at;
        visits.push_back(std::move(visit));
    }
    return visits;
}

// Averages go out as decimal strings with two places, as a SQL backend writes them.
std::string decimal(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// Guards the division: with no visits the average goes out as "0.00". A sum of 13 over 3 visits
// gives "4.33".
std::string averageText(double sum, int count)
{
    return count == 0 ? std::string("0.00") : decimal(sum / count);
}

// Averages over rolling windows that end at now, not over calendar days or months. The windows
// nest: a visit from an hour ago counts in daily, week and month alike.
Json summary(const std::vector<Visit> &visits, EpochMs now)
{
    Json out = Json::object();
    for (const auto &[suffix, days] : {std::pair("daily", 1), std::pair("week", 7), std::pair("month", 30)}) {
        double food = 0, service = 0;
        int count = 0;
        for (const Visit &v : visits) {
            // The bound is strict, so a visit exactly 24 hours old has already left the daily
            // window.
            if (v.at > now - days * kDayMs) {
                food += v.food;
                service += v.service;
                ++count;
            }
        }
        out[std::string("avg_food_") + suffix] = averageText(food, count);
        out[std::string("avg_service_") + suffix] = averageText(service, count);
    }
    return out;
}

std::string dayText(EpochMs ms)
{
    // Rounds down to UTC midnight, also before 1970. For ms = -1 the remainder is -1, adding a day
    // and reducing again gives kDayMs - 1, and the subtraction lands on -kDayMs, which is
    // 1969-12-31. The first ten characters of the ISO text are the date.
    return formatIsoUtc(ms - ((ms % kDayMs) + kDayMs) % kDayMs).substr(0, 10);
}

Json trends(const std::vector<Visit> &visits)
{
    struct Sums
    {
        double food = 0, service = 0;
        int count = 0;
    };
    // Keys are "YYYY-MM-DD", so the map's text order is also date order and the output needs no
    // sort. Days without visits get no point.
    std::map<std::string, Sums> days;
    for (const Visit &v : visits) {
        Sums &s = days[dayText(v.at)];
        s.food += v.food;
        s.service += v.service;
        ++s.count;
    }
    Json out = Json::array();
    for (const auto &[day, s] : days) {
        out.push_back({{"day", day + "T00:00:00.000Z"}, {"avg_food", averageText(s.food, s.count)},
            {"avg_service", averageText(s.service, s.count)}});
    }
    return out;
}

// Words that topWords() must not count. They are compared after lower-casing, so an entry with a
// capital letter would never match.
const std::set<std::string> &stopWords()
{
    static const std::set<std::string> words = {"about", "after", "again", "anyone", "arrived", "before", "could",
        "didn", "during", "every", "from", "have", "here", "just", "little", "made", "much", "only", "ours", "over",
        "quite", "seemed", "some", "than", "that", "their", "there", "they", "this", "tonight", "very", "were", "what",
        "when", "which", "will", "with", "would", "your", "asked", "definitely", "twice", "hands", "down", "came",
        "overall", "experience", "portion", "portions", "usual", "standard", "taste"};
    return words;
}

// Lower-case words of four letters or more that say something.
std::vector<std::string> wordsOf(const std::string &comment)
{
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        // Contractions ("wasn't") say nothing on their own.
        if (word.size() >= 4 && word.find('\'') == std::string::npos && !stopWords().count(word)) {
            words.push_back(word);
        }
        word.clear();
    };
    for (const char c : comment) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 128 up are tested first and end the word, so an accented letter splits it:
        // "Café" leaves "caf", which is too short to keep. The apostrophe stays in the word so
        // that flush can recognise a contraction and drop it whole.
        if (u < 128 && (std::isalpha(u) || c == '\'')) {
            word += static_cast<char>(std::tolower(u));
        } else {
            flush();
        }
    }
    // The last word has no separator after it, so it has to be flushed here.
    flush();
    return words;
}

// Counts the words of the visits that take accepts and returns at most limit of them, most
// frequent first. A word used twice in one comment counts twice.
std::vector<std::pair<std::string, int>> topWords(
    const std::vector<Visit> &visits, std::size_t limit, const std::function<bool(const Visit &)> &take)
{
    std::map<std::string, int> counts;
    for (const Visit &v : visits) {
        if (take(v)) {
            for (const auto &w : wordsOf(v.comment)) {
                ++counts[w];
            }
        }
    }
    std::vector<std::pair<std::string, int>> sorted(counts.begin(), counts.end());
    // The pairs come out of the map alphabetically and the sort is stable, so words with equal
    // counts stay in alphabetical order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (sorted.size() > limit) {
        sorted.resize(limit);
    }
    return sorted;
}

// The values index counts and labels in sentimentDistribution(), so the order here and there must
// stay the same.
enum class Mood { Positive, Neutral, Negative };

// A comment's sentiment follows the ratings given with it.
Mood moodOf(const Visit &v)
{
    const double mean = (v.food + v.service) / 2.0;
    // Both limits are inclusive: ratings 5 and 3 average 4 and are positive, 3 and 2 average 2.5
    // and are negative, 4 and 3 average 3.5 and are neutral.
    return mean >= 4 ? Mood::Positive : mean <= 2.5 ? Mood::Negative : Mood::Neutral;
}

Json keywords(const std::vector<Visit> &visits)
{
    Json out = Json::array();
    for (const auto &[word, count] : topWords(visits, 24, [](const Visit &) { return true; })) {
        out.push_back({{"word", word}, {"count", count}});
    }
    return out;
}

Json topTables(const std::vector<Visit> &visits)
{
    // Table number to number of visits and sum of their mean ratings; the sum is divided only on
    // output.
    std::map<std::string, std::pair<int, double>> tables;
    for (const Visit &v : visits) {
        auto &t = tables[v.table];
        ++t.first;
        t.second += (v.food + v.service) / 2.0;
    }
    std::vector<std::pair<std::string, std::pair<int, double>>> sorted(tables.begin(), tables.end());
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
    Json out = Json::array();
    for (std::size_t i = 0; i < sorted.size() && i < 5; ++i) {
        out.push_back({{"table_number", sorted[i].first}, {"feedbacks", sorted[i].second.first},
            {"avg_rating", averageText(sorted[i].second.second, sorted[i].second.first)}});
    }
    return out;
}

// Guests are told apart by phone, not by name. Visits with an empty phone share one group, which
// goes out with a null phone.
Json repeats(const std::vector<Visit> &visits)
{
    std::map<std::string, std::pair<std::string, int>> byPhone; // phone -> name, visits
    for (const Visit &v : visits) {
        auto &c = byPhone[v.phone];
        // The first non-empty name in list order wins; later spellings are ignored.
        if (c.first.empty()) {
            c.first = v.name;
        }
        ++c.second;
    }
    std::vector<std::pair<std::string, std::pair<std::string, int>>> sorted;
    for (const auto &entry : byPhone) {
        if (entry.second.second >= 2) {
            sorted.push_back(entry);
        }
    }
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
    Json out = Json::array();
    for (const auto &[phone, c] : sorted) {
        out.push_back({{"customer_name", c.first}, {"customer_phone", phone.empty() ? Json(nullptr) : Json(phone)},
            {"feedbacks", c.second}});
    }
    return out;
}

// Per month: guests who came that month and had been before.
Json repeatMonthly(const std::vector<Visit> &visits)
{
    std::vector<const Visit *> ordered;
    for (const Visit &v : visits) {
        ordered.push_back(&v);
    }
    // Oldest first, because seen must hold just the earlier visits when a visit is looked at.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Visit *a, const Visit *b) { return a->at < b->at; });
    std::set<std::string> seen;
    std::map<std::string, std::set<std::string>> repeatsByMonth;
    for (const Visit *v : ordered) {
        const std::string month = dayText(v->at).substr(0, 7);
        repeatsByMonth[month]; // every month with visits gets a point
        // Tested before the phone is added, or every first visit would count as a repeat. The set
        // counts a guest once a month: visits on 3, 10 and 20 May add one to May, through the
        // second visit.
        if (seen.count(v->phone)) {
            repeatsByMonth[month].insert(v->phone);
        }
        seen.insert(v->phone);
    }
    Json out = Json::array();
    for (const auto &[month, phones] : repeatsByMonth) {
        out.push_back({{"period", month}, {"repeat_count", std::to_string(phones.size())}});
    }
    return out;
}

Json sentimentDistribution(const std::vector<Visit> &visits)
{
    int counts[3] = {0, 0, 0};
    int total = 0;
    for (const Visit &v : visits) {
        // Visits without a comment are left out of the total too, so the shares refer to written
        // comments only.
        if (!v.comment.empty()) {
            ++counts[static_cast<int>(moodOf(v))];
            ++total;
        }
    }
    Json out = Json::array();
    const char *labels[3] = {"Positive", "Neutral", "Negative"};
    for (int i = 0; i < 3; ++i) {
        // "count" carries a percentage with one decimal: 1 of 3 gives 333.3, rounded to 333, then
        // 33.3. Each share is rounded by itself, so three of them can add up to 99.9.
        const double share = total == 0 ? 0.0 : std::round(counts[i] * 1000.0 / total) / 10.0;
        out.push_back({{"label", labels[i]}, {"count", share}});
    }
    return out;
}

Json sentimentKeywords(const std::vector<Visit> &visits)
{
    Json out = Json::array();
    for (const auto &[mood, name] : {std::pair(Mood::Positive, "positive"), std::pair(Mood::Negative, "negative")}) {
        // A plain copy, since C++17 does not let a lambda capture a structured binding.
        const Mood wanted = mood;
        for (const auto &[word, count] :
            topWords(visits, 10, [wanted](const Visit &v) { return moodOf(v) == wanted; })) {
            (void)count;
            out.push_back({{"sentiment", name}, {"word", word}});
        }
    }
    return out;
}

// Wraps a builder that needs the visits alone. The function pointer is captured by value, so the
// returned callable stays valid after this call.
AnalyticsReport report(Json (*build)(const std::vector<Visit> &))
{
    return [build](const Store &store, int accountId) { return Reply{200, build(visitsOf(store, accountId))}; };
}

} // namespace

std::vector<std::pair<std::string, AnalyticsReport>> analyticsRoutes()
{
    return {
        {"/api/analytics/summary",
            [](const Store &store, int accountId) {
                // The clock is read per call; taken outside the lambda, the windows would stand
                // still at the time the routes were built.
                return Reply{200, summary(visitsOf(store, accountId), nowMs())};
            }},
        {"/api/analytics/trends", report(trends)},
        {"/api/analytics/keywords", report(keywords)},
        {"/api/analytics/top-tables", report(topTables)},
        {"/api/analytics/repeats", report(repeats)},
        {"/api/analytics/repeat-trends/monthly", report(repeatMonthly)},
        {"/api/sentiment/distribution", report(sentimentDistribution)},
        {"/api/sentiment/keywords", report(sentimentKeywords)},
    };
}

} // namespace demo
