#pragma once

#include <QFrame>

class QLabel;

// "Available Points" with the guest's points figure at its end.
class PointsCard : public QFrame
{
    Q_OBJECT
public:
    explicit PointsCard(QWidget *parent = nullptr);

    void setPoints(qint64 points);
    QString pointsText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_points;
};
