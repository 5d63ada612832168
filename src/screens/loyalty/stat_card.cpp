/*
 * Draws one figure as a rounded box with two centred labels. The labels also hold the texts, so
 * label() and value() read them back and no second copy can drift from what is shown.
 */
#include "screens/loyalty/stat_card.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The card keeps its light blue in both themes, so its text stays dark.
const QColor cardColor(0xE3, 0xF2, 0xFD);
const QColor cardText(0x21, 0x21, 0x21);

// Makes a label for fixed text: the accessible name is set once here and does not follow a later
// setText().
QLabel *cardLabel(QWidget *parent, const QString &text, const QString &objectName, int pixelSize, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    QPalette pal = label->palette();
    // QLabel draws its text in the WindowText colour; without this override a dark theme would put
    // light text on the light box.
    pal.setColor(QPalette::WindowText, cardText);
    label->setPalette(pal);
    return label;
}

} // namespace

StatCard::StatCard(const QString &label, const QString &value, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statCard"));
    setAccessibleName(label);
    // At least the box width of the design; wider when a label needs it.
    setMinimumWidth(100);
    m_value = cardLabel(this, value, QStringLiteral("statValueLabel"), 20, true);
    m_label = cardLabel(this, label, QStringLiteral("statLabel"), 12, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(m_value);
    layout->addWidget(m_label);
}

QString StatCard::label() const
{
    return m_label->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

// Replaces the QFrame painting entirely, so no frame is drawn. The child labels paint themselves
// over the box afterwards.
void StatCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cardColor);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}
