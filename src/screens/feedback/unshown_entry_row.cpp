/*
 * Draws a fixed notice inside a dashed, rounded outline; the index given to bind() does not affect
 * what is shown.
 */
#include "screens/feedback/unshown_entry_row.h"

#include "screens/feedback/feedback_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

UnshownEntryRow::UnshownEntryRow(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("unshownEntryRow"));
    m_label = FeedbackLabels::plainLabel(this, QStringLiteral("unshownEntryLabel"), 13);
    FeedbackLabels::setPlainText(m_label, tr("This feedback entry could not be shown."));
    m_label->setWordWrap(true);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    setAccessibleName(m_label->text());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(m_label);
}

void UnshownEntryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The half pixels put the middle of the 1-pixel pen on pixel centres, which keeps the dashes
    // sharp and inside the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 0.5, -1.5, -0.5), 10, 10);
}
