/*
 * Paints the repeat customers as a table, drawing straight onto the canvas and moving c.y down
 * past each header and row. The rows are divided among pages before the first one is drawn, so a
 * break falls between rows, and each later page gets its own heading and column header. A missing
 * list and an empty one end differently: the first in the not available note, the second in
 * "None".
 */
#include "screens/analytics/report_repeat_section.h"

#include "core/report_layout.h"
#include "screens/analytics/report_canvas.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ReportSections {

namespace {

constexpr double rowHeight = 18;

} // namespace

void paintRepeatList(Canvas &c, const std::optional<std::vector<Analytics::RepeatCustomer>> &repeats)
{
    const QString title = QStringLiteral("Repeat Customers List");
    if (!repeats) {
        c.section(title, 20);
        c.note(notAvailable);
        return;
    }
    QPainter &p = c.p;
    const double nameWidth = c.width() * 0.5;
    const double phoneWidth = c.width() * 0.32;
    // The last column takes what the other two leave, so the three add up to the full width: 500
    // gives 250, 160 and 90.
    const double visitsWidth = c.width() - nameWidth - phoneWidth;
    const auto columns = [&](double y, const QString &name, const QString &phone, const QString &visits) {
        // Measured for the device and font in use at each call, because the header is bold and the
        // rows are not.
        const QFontMetricsF metrics(p.font(), p.device());
        p.drawText(QRectF(6, y, nameWidth - 12, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(name, Qt::ElideRight, nameWidth - 12));
        p.drawText(QRectF(nameWidth, y, phoneWidth - 6, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(phone, Qt::ElideRight, phoneWidth - 6));
        p.drawText(QRectF(nameWidth + phoneWidth, y, visitsWidth - 6, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
            metrics.elidedText(visits, Qt::ElideLeft, visitsWidth - 6));
    };
    const auto header = [&] {
        p.setFont(printFont(9, true));
        p.setPen(ink);
        columns(c.y, QStringLiteral("Customer"), QStringLiteral("Phone"), QStringLiteral("Feedbacks"));
        c.y += rowHeight;
        p.setPen(QPen(rule, 0.6));
        p.drawLine(QPointF(0, c.y), QPointF(c.width(), c.y));
    };
    c.section(title, 2 * rowHeight);
    if (repeats->empty()) {
        c.note(QStringLiteral("None"));
        return;
    }
    header();
    // Must match what a continued page uses up before its first row, or the row counts below come
    // out wrong.
    const double repeatedHead = headingHeight + 4 + rowHeight;
    const int firstRows = ReportLayout::rowsThatFit(c.room(), rowHeight);
    const int fullRows = ReportLayout::rowsThatFit(c.bottom() - repeatedHead, rowHeight);
    const std::vector<int> perPage
        = ReportLayout::pageRowCounts(static_cast<int>(repeats->size()), firstRows, fullRows);
    std::size_t row = 0;
    for (std::size_t page = 0; page < perPage.size(); ++page) {
        if (page > 0) {
            c.newPage();
            c.heading(title + QStringLiteral(" (continued)"));
            header();
        }
        for (int k = 0; k < perPage[page]; ++k, ++row) {
            if (c.stopped())
                return;
            const auto &customer = (*repeats)[row];
            // The row number runs on over page breaks, so the banding does too: after row 20,
            // unbanded, the next page opens with a banded 21.
            if (row % 2 == 1)
                p.fillRect(QRectF(0, c.y, c.width(), rowHeight), band);
            p.setFont(printFont(9));
            p.setPen(ink);
            columns(c.y, customer.name, customer.phone, customer.visits);
            c.y += rowHeight;
        }
    }
}

} // namespace ReportSections
