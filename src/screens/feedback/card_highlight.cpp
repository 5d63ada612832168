/*
 * Lays a rounded outline and a faint wash over a card, as a child widget that the card owns. flash
 * drops an earlier outline, raises the new one and schedules its deletion. An event filter on the
 * card keeps the size in step.
 */
#include "screens/feedback/card_highlight.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The theme's link blue: it stands out on the red, green and plain cards in both themes.
const QColor outline(0x19, 0x76, 0xD2);

} // namespace

CardHighlight::CardHighlight(QWidget *card)
    : QWidget(card)
{
    setObjectName(QStringLiteral("cardHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(card->rect());
    card->installEventFilter(this);
}

CardHighlight *CardHighlight::flash(QWidget *card, std::chrono::milliseconds duration)
{
    if (!card)
        return nullptr;
    for (CardHighlight *old : card->findChildren<CardHighlight *>(Qt::FindDirectChildrenOnly))
        delete old;
    auto *highlight = new CardHighlight(card);
    highlight->show();
    highlight->raise();
    // With the outline as context, the timer is dropped if the outline is deleted first.
    QTimer::singleShot(duration, highlight, &QObject::deleteLater);
    return highlight;
}

void CardHighlight::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 4 px pen reaches 2 px to either side of the path, so the 2 px inset keeps the stroke
    // inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
    QColor wash = outline;
    wash.setAlpha(28);
    p.fillPath(path, wash);
    p.setPen(QPen(outline, 4));
    p.drawPath(path);
}

bool CardHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
