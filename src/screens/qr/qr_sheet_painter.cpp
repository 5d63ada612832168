/*
 * Draws table cards onto the pages of a PageOutput, reusing one off-screen QrCard that is refilled
 * for each index. The caller passes indices in rising order from 0, since the index alone decides
 * the quarter and when a new page begins. On each page the cut lines go down first, then the cards
 * and their captions. Lengths are kept in millimetres and converted through pixelsPerMm(), so the
 * layout does not depend on the device's resolution.
 */
#include "screens/qr/qr_sheet_painter.h"

#include "screens/qr/qr_card.h"
#include "screens/qr/qr_code_view.h"
#include "ui/page_output.h"

#include <QLayout>
#include <QPageSize>

#include <algorithm>
#include <stdexcept>

namespace {

// Millimetres. Each quarter of the page is an A6 piece once cut; the card keeps this far from its edges, which
// also keeps it clear of the printer's unprintable border.
constexpr qreal cellPaddingMm = 8.0;
constexpr qreal captionGapMm = 1.5;
constexpr qreal captionHeightMm = 4.0;
constexpr qreal captionPoints = 6.5;
constexpr qreal cutLineMm = 0.2;

const QColor cutLineColour = QColor::fromRgb(0x9E, 0x9E, 0x9E);
const QColor captionColour = QColor::fromRgb(0x75, 0x75, 0x75);

} // namespace

QrSheetPainter::QrSheetPainter(const QString &restaurantName, const QString &outletName, std::vector<Card> cards)
    : m_cards(std::move(cards))
    , m_outletName(outletName)
    , m_card(std::make_unique<QrCard>())
{
    // Never shown: laid out here and drawn onto the pages only.
    m_card->setAttribute(Qt::WA_DontShowOnScreen);
    m_card->setRestaurantName(restaurantName);
}

// Defined here, where QrCard is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full class to delete it.
QrSheetPainter::~QrSheetPainter() = default;

QPageLayout QrSheetPainter::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void QrSheetPainter::paintCutLines(PageOutput &output) const
{
    QPainter &p = output.painter();
    const qreal mm = output.pixelsPerMm();
    const QRectF paper = output.paperRect();
    QPen pen(cutLineColour, cutLineMm * mm, Qt::CustomDashLine, Qt::FlatCap);
    // Qt counts dash lengths in pen widths, so millimetres are divided by the line width: 3 / 0.2
    // gives 15 widths and 2 / 0.2 gives 10. The flat cap keeps the dashes from growing into the
    // gaps.
    pen.setDashPattern({3.0 / cutLineMm, 2.0 / cutLineMm}); // 3 mm dashes, 2 mm gaps
    p.save();
    p.setPen(pen);
    const qreal midX = paper.width() / 2;
    const qreal midY = paper.height() / 2;
    p.drawLine(QPointF(midX, 0), QPointF(midX, paper.height()));
    p.drawLine(QPointF(0, midY), QPointF(paper.width(), midY));
    p.restore();
}

void QrSheetPainter::paintCard(PageOutput &output, int index)
{
    const Card &card = m_cards.at(std::size_t(index));
    const int slot = index % cardsPerPage;
    // Index 4 gives slot 0 and opens the second page. Index 0 asks for no new page, as it draws on
    // the page the output already has.
    if (slot == 0) {
        if (index > 0 && !output.newPage())
            throw std::runtime_error("The next page could not be started");
        paintCutLines(output);
    }

    m_card->setMatrix(QrMatrix::encode(card.payload), card.payload);
    m_card->setTableText(card.table);
    // The layout is applied at once, because the size read below and the drawing must already
    // reflect this card's text and code.
    m_card->layout()->activate();

    // The paper may differ from A4 slightly on a printer: the quarters follow the real paper.
    const qreal mm = output.pixelsPerMm();
    const QRectF paper = output.paperRect();
    const QSizeF cell(paper.width() / 2, paper.height() / 2);
    // Slots run left to right, then down: slot 1 is top right, slot 2 bottom left.
    const QRectF cellRect(QPointF((slot % 2) * cell.width(), (slot / 2) * cell.height()), cell);
    // The bottom also gives up room for the caption. On exact A4 a quarter is 105 × 148.5 mm,
    // which leaves 89 × 127 mm for the card.
    const QRectF room = cellRect.adjusted(
        cellPaddingMm * mm, cellPaddingMm * mm, -cellPaddingMm * mm, -(cellPaddingMm + captionGapMm + captionHeightMm) * mm);
    const QSizeF cardSize = m_card->size();
    // The smaller ratio keeps the card's proportions and fits both sides.
    const qreal scale = std::min(room.width() / cardSize.width(), room.height() / cardSize.height());
    const QSizeF drawn = cardSize * scale;
    const QRectF cardRect(
        QPointF(room.center().x() - drawn.width() / 2, room.center().y() - drawn.height() / 2), drawn);

    QPainter &p = output.painter();
    p.save();
    p.translate(cardRect.topLeft());
    p.scale(scale, scale);
    m_card->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.restore();

    p.save();
    QFont font = m_card->font();
    // Points become device pixels by way of millimetres: 6.5 pt is about 2.29 mm, or 23 pixels at
    // 10 pixels per mm. The floor of 1 is there because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, qRound(captionPoints / 72.0 * 25.4 * mm)));
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(captionColour);
    const QString caption = (m_outletName.isEmpty() ? QString() : m_outletName + QStringLiteral("  ·  "))
        + QStringLiteral("table ") + card.table;
    const QRectF captionRect(cellRect.left() + cellPaddingMm * mm, cardRect.bottom() + captionGapMm * mm,
        cellRect.width() - 2 * cellPaddingMm * mm, captionHeightMm * mm);
    p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop,
        p.fontMetrics().elidedText(caption, Qt::ElideRight, int(captionRect.width())));
    p.restore();
}
