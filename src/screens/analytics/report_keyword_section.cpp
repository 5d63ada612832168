/*
 * Paints keyword lists as rounded chips in wrapping lines, over as many pages as they take.
 * paintKeywords and paintSentimentWords choose texts and colours; paintChips does the measuring,
 * page splitting and drawing. All of them move the canvas cursor c.y, so each list starts where
 * the previous one ended. A missing list is shown as not available, an empty one as None.
 */
#include "screens/analytics/report_keyword_section.h"

#include "core/analytics_rules.h"
#include "core/report_layout.h"
#include "screens/analytics/report_canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace ReportSections {

namespace {

constexpr double chipHeight = 18;
constexpr double chipGap = 6;
constexpr double chipLine = chipHeight + chipGap;

struct Chip
{
    QString text;
    QColor background;
};

// Chips in wrapping lines; lines that do not fit go to further pages under the heading again.
void paintChips(Canvas &c, const QString &title, int titleSize, const std::vector<Chip> &chips)
{
    QPainter &p = c.p;
    const auto heading = [&](const QString &text) {
        // Size 14 takes the canvas's own section heading with its rule; other sizes get a smaller
        // title without one.
        if (titleSize == 14) {
            c.heading(text);
            return;
        }
        p.setFont(printFont(titleSize, true));
        p.setPen(ink);
        p.drawText(QRectF(0, c.y, c.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, text);
        c.y += 22;
    };
    // What heading() will advance: 24 + 4 = 28 for size 14, otherwise 22. The two must agree, or
    // the row counts below would be wrong.
    const double headingRoom = titleSize == 14 ? headingHeight + 4 : 22;
    if (c.y > 0)
        c.y += titleSize == 14 ? sectionGap : 8;
    // Keeps the title with at least one line of chips: 28 + 24 = 52 points at size 14.
    c.ensure(headingRoom + chipLine);
    heading(title);
    if (chips.empty()) {
        c.note(QStringLiteral("None"));
        return;
    }
    const QFont font = printFont(9);
    const QFontMetricsF metrics(font, p.device());
    std::vector<double> widths;
    widths.reserve(chips.size());
    const double widest = c.width();
    // A chip is its text plus 9 points on each side: text 40 wide gives 58. A very long word is
    // capped at the page width and elided when drawn.
    for (const Chip &chip : chips)
        widths.push_back(std::min(widest, metrics.horizontalAdvance(chip.text) + 18));
    const std::vector<int> starts = ReportLayout::wrapLines(widths, c.width(), chipGap);
    // The first page has just the room left under the title; later pages have the full height less
    // the repeated title.
    const int firstRows = ReportLayout::rowsThatFit(c.room(), chipLine);
    const int fullRows = ReportLayout::rowsThatFit(c.bottom() - headingRoom, chipLine);
    const std::vector<int> perPage = ReportLayout::pageRowCounts(static_cast<int>(starts.size()), firstRows, fullRows);
    std::size_t line = 0;
    for (std::size_t page = 0; page < perPage.size(); ++page) {
        if (page > 0) {
            c.newPage();
            heading(title + QStringLiteral(" (continued)"));
        }
        for (int k = 0; k < perPage[page]; ++k, ++line) {
            // Checked before each line, so a stop request or a refused page ends the painting
            // soon.
            if (c.stopped())
                return;
            // starts holds the first chip of each line. With 5 chips and starts {0, 3} the lines
            // are chips 0 to 2 and 3 to 4, the last line running to the end of the list.
            const int from = starts[line];
            const int to = line + 1 < starts.size() ? starts[line + 1] : static_cast<int>(chips.size());
            double x = 0;
            for (int i = from; i < to; ++i) {
                const QRectF rect(x, c.y, widths[static_cast<std::size_t>(i)], chipHeight);
                const Chip &chip = chips[static_cast<std::size_t>(i)];
                p.setPen(QPen(chip.background.darker(160), 0.6));
                p.setBrush(chip.background);
                p.drawRoundedRect(rect.adjusted(0.3, 0.3, -0.3, -0.3), chipHeight / 2, chipHeight / 2);
                p.setFont(font);
                // Same 0.55 limit as KeywordChip, so paper and screen switch to white text at the
                // same lightness.
                p.setPen(chip.background.lightnessF() < 0.55 ? QColor(Qt::white) : ink);
                p.drawText(rect.adjusted(9, 0, -9, 0), Qt::AlignCenter,
                    metrics.elidedText(chip.text, Qt::ElideRight, rect.width() - 18));
                x += rect.width() + chipGap;
            }
            c.y += chipLine;
        }
    }
}

} // namespace

void paintKeywords(Canvas &c, const std::optional<std::vector<Analytics::Keyword>> &keywords)
{
    if (!keywords) {
        c.section(QStringLiteral("Keywords"), 20);
        c.note(notAvailable);
        return;
    }
    // Same scale as on the Comments tab, so a keyword gets the same shade in both. It stays 1 for
    // an empty list.
    double largest = 1;
    if (!keywords->empty()) {
        largest = std::max_element(keywords->begin(), keywords->end(), [](const auto &a, const auto &b) {
            return a.count < b.count;
        })->count;
    }
    std::vector<Chip> chips;
    chips.reserve(keywords->size());
    for (const auto &keyword : *keywords) {
        const int shade = Analytics::nearestShade(Analytics::keywordShadeIndex(keyword.count, largest));
        chips.push_back({keyword.word, QColor::fromRgba(Analytics::blueShade(shade))});
    }
    paintChips(c, QStringLiteral("Keywords"), 14, chips);
}

void paintSentimentWords(Canvas &c, const std::optional<Analytics::SentimentWords> &words)
{
    const QString titles[] = {QStringLiteral("Positive Keywords"), QStringLiteral("Negative Keywords")};
    if (!words) {
        for (const QString &title : titles) {
            c.y += 8;
            // Covers the title and its note together, 22 + 20 = 42 points.
            c.ensure(44);
            c.p.setFont(printFont(12, true));
            c.p.setPen(ink);
            c.p.drawText(QRectF(0, c.y, c.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, title);
            c.y += 22;
            c.note(notAvailable);
        }
        return;
    }
    const std::pair<const QStringList *, Analytics::Rgb> lists[]
        = {{&words->positive, Analytics::lightGreen}, {&words->negative, Analytics::lightRed}};
    for (int k = 0; k < 2; ++k) {
        std::vector<Chip> chips;
        for (const QString &word : *lists[k].first)
            chips.push_back({word, QColor::fromRgba(lists[k].second)});
        paintChips(c, titles[k], 12, chips);
    }
}

} // namespace ReportSections
