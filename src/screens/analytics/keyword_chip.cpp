/*
 * Paints a filled pill in the background colour and lets QLabel draw the word over it.
 */
#include "screens/analytics/keyword_chip.h"

#include <QPainter>

KeywordChip::KeywordChip(const QString &word, const QColor &background, QWidget *parent)
    : QLabel(word, parent)
    , m_background(background)
{
    setObjectName(QStringLiteral("keywordChip"));
    setTextFormat(Qt::PlainText);
    setContentsMargins(12, 6, 12, 6);
    // The chip keeps its own colours in both themes, so its text follows its background.
    QPalette pal = palette();
    // Below 0.55 lightness the text is white, otherwise near black.
    pal.setColor(QPalette::WindowText, background.lightnessF() < 0.55 ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21));
    setPalette(pal);
}

void KeywordChip::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel opens its own: a widget takes one active
        // painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QLabel::paintEvent(event);
}
