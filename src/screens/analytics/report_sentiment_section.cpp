/*
 * Paints the sentiment shares as a ring with a legend beside it. The height of the block is
 * settled first, from the number of legend rows that fit, then ring and legend are placed from the
 * same c.y, which moves on only at the end. Both take colour and hatch from a section's label
 * through the same functions, so a swatch matches its part of the ring. The ring draws from all
 * sections even when the legend is cut short.
 */
#include "screens/analytics/report_sentiment_section.h"

#include "core/analytics_rules.h"
#include "core/report_layout.h"
#include "screens/analytics/report_canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ReportSections {

namespace {

// How a ring section is told apart without colour: plain, lines or cross-hatched.
enum class Hatch { None, Lines, Cross };

// The match is exact and case-sensitive; a label other than these two, "Neutral" included, gets
// plain lines.
Hatch hatchOf(const QString &label)
{
    if (label == QLatin1String("Positive"))
        return Hatch::None;
    if (label == QLatin1String("Negative"))
        return Hatch::Cross;
    return Hatch::Lines;
}

// Fills the shape, then rules slanted lines across its bounding box and lets the clip cut them to
// shape. Pen, brush and clip are put back at the end, so callers set their own pen for the outline
// afterwards.
void fillHatched(QPainter &p, const QPainterPath &shape, const QColor &colour, Hatch hatch)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
    if (hatch != Hatch::None) {
        p.setClipPath(shape, Qt::IntersectClip);
        p.setPen(QPen(QColor(0x10, 0x10, 0x10), 0.7));
        const QRectF box = shape.boundingRect();
        const double span = box.width() + box.height();
        constexpr double step = 3.5;
        // Each line shifts sideways by the height of the box, so starting at the left edge would
        // leave a corner bare. For a swatch of 20 by 12 the lines that meet the box have d between
        // -12 and 20; the range of -32 to 32 covers them, and the clip drops the rest.
        for (double d = -span; d <= span; d += step) {
            p.drawLine(QPointF(box.left() + d, box.bottom()), QPointF(box.left() + d + box.height(), box.top()));
            if (hatch == Hatch::Cross)
                p.drawLine(QPointF(box.left() + d, box.top()), QPointF(box.left() + d + box.height(), box.bottom()));
        }
    }
    p.restore();
}

// Traces the outer arc clockwise and the inner arc back; arcTo joins the two with a straight edge
// and closeSubpath adds the other. With start 90 and sweep 90 the outer arc runs from Qt angle 0
// to -90, that is from three o'clock to six.
QPainterPath ringSection(const QPointF &centre, double outer, double inner, double start, double sweep)
{
    // Qt angles run counter-clockwise from three o'clock; the ring starts at twelve and runs clockwise.
    QPainterPath path;
    const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    path.arcMoveTo(outerBox, 90 - start);
    path.arcTo(outerBox, 90 - start, -sweep);
    path.arcTo(innerBox, 90 - start - sweep, sweep);
    path.closeSubpath();
    return path;
}

} // namespace

void paintSentiment(Canvas &c, const std::optional<std::vector<Analytics::SentimentSection>> &sections)
{
    constexpr double legendRow = 18;
    const int rows = sections ? static_cast<int>(sections->size()) : 0;
    // A ring with its legend beside it; a legend longer than a page is cut short with a count.
    const int shown
        = std::min(rows, std::max(1, ReportLayout::rowsThatFit(c.bottom() - headingHeight - 12, legendRow) - 1));
    // Legend header plus shown rows, but at least 160 for the ring: three sections need 72 and get
    // 160, nine get 180.
    const double blockHeight = std::max(160.0, (shown + 1) * legendRow);
    c.section(QStringLiteral("Sentiment"), sections ? blockHeight : 20);
    if (!sections) {
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    // With the outer radius of 72 the ring spans 6 to 150 below c.y, inside the minimum block, and
    // ends at 152 across, clear of the legend at 190.
    const QPointF centre(80, c.y + 78);
    constexpr double outer = 72;
    constexpr double inner = 43;
    double total = 0;
    for (const auto &section : *sections)
        total += section.count;
    // Keeps the division below from a zero total, which an empty list or counts of zero would
    // give.
    if (total > 0) {
        // Half the gap is cut from either end of a section. Counts of 1 and 3 sweep 90 and 270
        // degrees and are drawn from 1 to 89 and from 91 to 359. A lone section has no neighbour
        // and stays a full ring.
        const double gap = sections->size() > 1 ? 2.0 : 0.0;
        double start = 0;
        for (const auto &section : *sections) {
            const double sweep = section.count / total * 360.0;
            // A share no wider than the gap would leave an empty or negative sweep, so it is not
            // drawn; start still moves on, which keeps later sections in place.
            if (sweep - gap > 0.05) {
                const QPainterPath path = ringSection(centre, outer, inner, start + gap / 2, sweep - gap);
                fillHatched(
                    p, path, QColor::fromRgba(Analytics::sentimentColor(section.label)), hatchOf(section.label));
                p.setPen(QPen(ink, 0.6));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            start += sweep;
        }
    } else {
        p.setPen(QPen(rule, 0.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, outer, outer);
        p.drawEllipse(centre, inner, inner);
        p.setFont(printFont(10, false, true));
        p.setPen(softInk);
        p.drawText(
            QRectF(centre.x() - inner, centre.y() - 8, 2 * inner, 16), Qt::AlignCenter, QStringLiteral("No data"));
    }

    // Legend: the section's swatch with its hatch, label and share.
    const double x = 190;
    p.setFont(printFont(9, true));
    p.setPen(ink);
    double y = c.y + 4;
    p.drawText(QRectF(x + 28, y, 200, legendRow), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sentiment"));
    p.drawText(QRectF(x + 230, y, 60, legendRow), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Share"));
    y += legendRow;
    p.setFont(printFont(10));
    for (int i = 0; i < shown; ++i) {
        const auto &section = (*sections)[static_cast<std::size_t>(i)];
        QPainterPath swatch;
        swatch.addRect(QRectF(x, y + 3, 20, legendRow - 6));
        fillHatched(p, swatch, QColor::fromRgba(Analytics::sentimentColor(section.label)), hatchOf(section.label));
        p.setPen(QPen(ink, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(swatch);
        p.setPen(ink);
        const QFontMetricsF metrics(p.font(), p.device());
        p.drawText(QRectF(x + 28, y, 200, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(section.label, Qt::ElideRight, 200));
        p.drawText(QRectF(x + 230, y, 60, legendRow), Qt::AlignRight | Qt::AlignVCenter,
            Analytics::sentimentTitle(section.count));
        y += legendRow;
    }
    if (shown < rows) {
        p.setPen(softInk);
        p.drawText(QRectF(x + 28, y, 260, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1 more not shown").arg(rows - shown));
    }
    // Moves by the whole block and not to y, since a short legend ends above the bottom of the
    // ring.
    c.y += blockHeight;
}

} // namespace ReportSections
