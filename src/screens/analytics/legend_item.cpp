/*
 * Puts a small painted swatch and the label text side by side. The swatch has a fixed size and is
 * drawn as a dot or a square; the text is set through EmojiPicture.
 */
#include "screens/analytics/legend_item.h"

#include "ui/emoji_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

class Swatch : public QWidget
{
public:
    Swatch(const QColor &colour, bool round, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
        , m_round(round)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        // The half-pixel inset keeps the antialiased rim of the dot inside the widget; the square
        // already falls on whole pixels.
        if (m_round)
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        else
            painter.drawRect(rect());
    }

private:
    QColor m_colour;
    bool m_round;
};

} // namespace

LegendItem::LegendItem(const QColor &colour, const QString &label, Mark mark, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setObjectName(QStringLiteral("legendItem"));
    // Also the storage behind label(): changing the accessible name later would change what
    // label() returns.
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new Swatch(colour, mark == Mark::Dot, this), 0, Qt::AlignVCenter);
    // A face or hand before the word keeps its colours, as the dots do.
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("legendLabel"));
    EmojiPicture::setText(text, label);
    row->addWidget(text, 0, Qt::AlignVCenter);
}

QString LegendItem::label() const
{
    return accessibleName();
}
