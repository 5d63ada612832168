/*
 * Paints the top of the report and the row of rating cards at the canvas cursor, then moves it
 * past them. paintTitle asks for no room, so it belongs at the start of a page; paintRatings goes
 * through section(), which may start a new one. The painter is shared with the other sections and
 * keeps its last state, so fonts, pens and brush are set again here.
 */
#include "screens/analytics/report_ratings_section.h"

#include "screens/analytics/report_canvas.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace ReportSections {

void paintTitle(Canvas &c, const AnalyticsReportData &data)
{
    QPainter &p = c.p;
    p.setPen(ink);
    if (!data.restaurantName.isEmpty()) {
        p.setFont(printFont(22, true));
        const QRectF line(0, c.y, c.width(), 28);
        // Measured with the font just set: a name too long for the line ends in an ellipsis
        // instead of running past the margin.
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(data.restaurantName, Qt::ElideRight, static_cast<int>(c.width())));
        c.y += 30;
        p.setFont(printFont(15, true));
        p.drawText(QRectF(0, c.y, c.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Analytics report"));
        c.y += 22;
    } else {
        p.setFont(printFont(22, true));
        p.drawText(QRectF(0, c.y, c.width(), 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Analytics report"));
        c.y += 30;
    }
    p.setFont(printFont(10));
    p.setPen(softInk);
    const QString when = QLocale(QLocale::English).toString(data.createdAt, QStringLiteral("d MMMM yyyy, HH:mm"));
    p.drawText(QRectF(0, c.y, c.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Created ") + when);
    c.y += 20;
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(0, c.y), QPointF(c.width(), c.y));
    c.y += 4;
}

void paintRatings(Canvas &c, const std::optional<std::vector<AnalyticsReportData::Rating>> &ratings)
{
    constexpr double cardHeight = 84;
    constexpr double gap = 12;
    // Keeps the heading and the whole cards on one page; without ratings, 20 points is what note()
    // takes.
    c.section(QStringLiteral("Ratings"), ratings ? cardHeight : 20);
    if (!ratings) {
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    // Three cards and two gaps fill the width: 503 points give (503 - 24) / 3 ≈ 159.7 each. A
    // fourth card would lie outside the margin, so ratings should hold three at most.
    const double cardWidth = (c.width() - 2 * gap) / 3;
    for (std::size_t i = 0; i < ratings->size(); ++i) {
        const auto &rating = (*ratings)[i];
        const QRectF card(static_cast<double>(i) * (cardWidth + gap), c.y, cardWidth, cardHeight);
        QPainterPath outline;
        outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The clip gives the stripe the card's round corners; restore() lifts it, or later drawing
        // would be cut to this card.
        p.save();
        p.setClipPath(outline);
        // The card's colour as a stripe: the title says which card it is, in grey print too.
        p.fillRect(QRectF(card.left(), card.top(), 6, card.height()), QColor::fromRgba(rating.colour));
        p.restore();
        p.setPen(QPen(rule, 0.8));
        // A brush left over from earlier drawing would fill the card and cover the stripe.
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);

        const double inner = card.left() + 16;
        // 22 is the 16 points left of the text plus 6 on the right; food and service share the
        // rest equally.
        const double half = (card.width() - 22) / 2;
        p.setPen(ink);
        p.setFont(printFont(12, true));
        p.drawText(
            QRectF(inner, card.top() + 8, card.width() - 22, 16), Qt::AlignLeft | Qt::AlignVCenter, rating.title);
        const std::pair<QString, QString> values[]
            = {{QStringLiteral("Food"), rating.food}, {QStringLiteral("Service"), rating.service}};
        for (int k = 0; k < 2; ++k) {
            const double x = inner + k * half;
            p.setFont(printFont(9));
            p.setPen(softInk);
            p.drawText(QRectF(x, card.top() + 32, half, 12), Qt::AlignLeft | Qt::AlignVCenter, values[k].first);
            p.setFont(printFont(20, true));
            p.setPen(ink);
            p.drawText(QRectF(x, card.top() + 46, half, 26), Qt::AlignLeft | Qt::AlignVCenter, values[k].second);
        }
    }
    // The cards share one top edge, so the cursor moves once, after the last.
    c.y += cardHeight + 4;
}

} // namespace ReportSections
