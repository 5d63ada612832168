/*
 * Maps points on paper to device pixels and moves a cursor, y, down the page as blocks are drawn.
 * Sections ask ensure() for room, and it calls newPage() when there is too little. newPage() has
 * to be called once before anything is drawn, as ensure() never breaks at y = 0. A page that the
 * output refuses makes stopped() true for good.
 */
#include "screens/analytics/report_canvas.h"

#include "ui/page_output.h"

#include <QPainter>

#include <utility>

namespace ReportSections {

namespace {

// Margins in points, inside any printer's unprintable edge.
constexpr double marginSide = 46;
constexpr double marginTop = 46;
constexpr double marginBottom = 40;

} // namespace

QFont printFont(int size, bool bold, bool italic)
{
    QFont font;
    // Sizes are in points: the painter works in points, so a pixel here is a point on paper.
    font.setPixelSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Canvas::Canvas(PageOutput &output, QString footer, const std::atomic_bool *stop)
    : p(output.painter())
    , m_output(output)
    , m_footer(std::move(footer))
    , m_stop(stop)
    , m_pixelsPerPoint(output.pixelsPerMm() * 25.4 / 72.0)
{
    const QRectF paper = output.paperRect();
    // At 300 dpi a point is 300 / 72 ≈ 4.17 pixels. A4 paper, 595 × 842 points, leaves 503 × 756
    // here, footer included.
    m_width = paper.width() / m_pixelsPerPoint - 2 * marginSide;
    m_height = paper.height() / m_pixelsPerPoint - marginTop - marginBottom;
}

bool Canvas::newPage()
{
    // The first page is taken as already open, so only later ones are requested from the output.
    if (m_pages > 0 && !m_output.newPage()) {
        m_refused = true;
        return false;
    }
    ++m_pages;
    y = 0;
    // Points on paper from the margin's corner, whatever the device's resolution.
    p.resetTransform();
    // Needs the reset above: scale and translate build on the current transform and would pile up
    // from page to page.
    p.scale(m_pixelsPerPoint, m_pixelsPerPoint);
    p.translate(marginSide, marginTop);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rule, 0.5));
    p.drawLine(QPointF(0, m_height - footerHeight + 6), QPointF(m_width, m_height - footerHeight + 6));
    p.setFont(printFont(8));
    p.setPen(softInk);
    const QRectF line(0, m_height - 12, m_width, 12);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_footer);
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(m_pages));
    return true;
}

void Canvas::ensure(double height)
{
    // The tolerance keeps rounding from moving a block that fits exactly. At y = 0 even a block
    // taller than the page stays, since a new page would give no more room.
    if (y > 0 && y + height > bottom() + 1e-6)
        newPage();
}

void Canvas::heading(const QString &text)
{
    p.setFont(printFont(14, true));
    p.setPen(ink);
    p.drawText(QRectF(0, y, m_width, headingHeight - 4), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(QPen(rule, 0.6));
    p.drawLine(QPointF(0, y + headingHeight - 3), QPointF(m_width, y + headingHeight - 3));
    y += headingHeight + 4;
}

void Canvas::section(const QString &title, double contentHeight)
{
    // If ensure() then starts a new page, y returns to 0 and this gap is dropped.
    if (y > 0)
        y += sectionGap;
    ensure(headingHeight + 4 + contentHeight);
    heading(title);
}

void Canvas::note(const QString &text)
{
    p.setFont(printFont(10, false, true));
    p.setPen(softInk);
    p.drawText(QRectF(0, y, m_width, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += 20;
}

} // namespace ReportSections
