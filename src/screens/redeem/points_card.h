#pragma once

#include "ui/card_frame.h"

class QLabel;

// "Available Points" with the guest's points figure at its end.
class PointsCard : public CardFrame
{
    Q_OBJECT
public:
    explicit PointsCard(QWidget *parent = nullptr);

    void setPoints(qint64 points);
    QString pointsText() const;

private:
    QLabel *m_points;
};
