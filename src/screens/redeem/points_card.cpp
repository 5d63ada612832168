/*
 * Lays out a fixed caption and a points figure in one row, and keeps the figure's accessible text
 * in step with what is shown.
 */
#include "screens/redeem/points_card.h"

#include <QHBoxLayout>
#include <QLabel>

PointsCard::PointsCard(QWidget *parent)
    : CardFrame(parent)
{
    setObjectName(QStringLiteral("pointsCard"));
    auto *title = new QLabel(tr("Available Points"), this);
    title->setObjectName(QStringLiteral("availablePointsLabel"));
    title->setAccessibleName(title->text());
    QFont tf = title->font();
    tf.setPixelSize(16);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    m_points = new QLabel(this);
    m_points->setObjectName(QStringLiteral("pointsValueLabel"));
    QFont pf = m_points->font();
    pf.setPixelSize(20);
    pf.setBold(true);
    m_points->setFont(pf);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    // The caption takes all the spare width, which pushes the figure to the end of the row.
    layout->addWidget(title, 1);
    layout->addWidget(m_points);
}

void PointsCard::setPoints(qint64 points)
{
    m_points->setText(QString::number(points));
    m_points->setAccessibleName(m_points->text());
    // The card is named as a whole, so 250 points reads as "Available Points 250". The figure is
    // blank until the first call.
    setAccessibleName(tr("Available Points") + QLatin1Char(' ') + m_points->text());
}

QString PointsCard::pointsText() const
{
    return m_points->text();
}
