/*
 * Uses QLabel to hold the text and font but paints the chip itself, with the size hint reserving
 * room for the padding.
 */
#include "screens/loyalty/tier_chip.h"

#include <QPainter>

namespace {
constexpr int padX = 12;
constexpr int padY = 6;
} // namespace

TierChip::TierChip(const QString &text, QRgb color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(QColor::fromRgba(color))
{
    setObjectName(QStringLiteral("tierChip"));
    setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
}

void TierChip::setTier(const QString &text, QRgb color)
{
    // fromRgba keeps the alpha byte, so a colour passed with alpha 0 would give an invisible chip.
    m_color = QColor::fromRgba(color);
    setText(text);
    setAccessibleName(text);
    // Needed when only the colour differs, since setting an equal text repaints nothing.
    update();
}

QSize TierChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text 40 wide and 16 high gives a chip of 64 by 28.
    return {fm.horizontalAdvance(text()) + 2 * padX, fm.height() + 2 * padY};
}

void TierChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius makes the ends semicircles: a chip 28 high has an inset height of
    // 27 and a radius of 13.5.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Dark text on the light chips (amber, cyan, grey), white on purple.
    p.setPen(m_color.lightness() < 110 ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
