#pragma once

#include "core/http.h"
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The eight analytics reports: what is requested, and how each page reads its part of the result.
// A report of another shape than expected reads like a failed one (nothing), never half.
namespace Analytics {

struct ReportSource
{
    const char *key;
    const char *path;
};

// Result keys and request paths, in the order of loading and of the result.
inline constexpr std::array<ReportSource, 8> reportSources{{
    {"summary", "/api/analytics/summary"},
    {"trends", "/api/analytics/trends"},
    {"keywords", "/api/analytics/keywords"},
    {"topTables", "/api/analytics/top-tables"},
    {"repeats", "/api/analytics/repeats"},
    {"repeatMonthly", "/api/analytics/repeat-trends/monthly"},
    {"sentimentDist", "/api/sentiment/distribution"},
    {"sentimentKeywords", "/api/sentiment/keywords"},
}};

// The decoded JSON of an answer with status 200 exactly, by the charset its Content-Type names;
// null for any other status, undecodable bytes or text that is no JSON.
Json decodeReport(const Http::Response &response);

// A point of the weekly trend chart.
struct WeekPoint
{
    QString label; // "MM/dd" of the week's Monday
    double food = 0;
    double service = 0;
};

struct Keyword
{
    QString word;
    double count = 0;
};

struct RepeatCustomer
{
    QString name;
    QString phone; // empty when none
    QString visits; // text form of "feedbacks" followed by "x"
};

struct MonthPoint
{
    QString period;
    double count = 0;
};

struct SentimentSection
{
    QString label;
    double count = 0;
};

struct SentimentWords
{
    QStringList positive;
    QStringList negative;
};

// "summary" when it is an object.
std::optional<Json> readSummary(const Json &summary);
// Weekly averages of "trends", weeks ordered by month and day; nothing when the report is
// missing, empty, or holds an entry that is no object, a "day" that does not parse or an
// average that is no decimal string.
std::optional<std::vector<WeekPoint>> readTrends(const Json &trends);
std::optional<std::vector<Keyword>> readKeywords(const Json &keywords);
std::optional<std::vector<RepeatCustomer>> readRepeats(const Json &repeats);
std::optional<std::vector<MonthPoint>> readRepeatMonthly(const Json &repeatMonthly);
// Sections of the sentiment ring; counts must be finite numbers of 0 or more.
std::optional<std::vector<SentimentSection>> readSentimentDist(const Json &sentimentDist);
// The words of exactly "positive" and exactly "negative" entries, in order; a report of the wrong
// shape reads as a missing one: no words.
SentimentWords readSentimentKeywords(const Json &sentimentKeywords);

} // namespace Analytics
