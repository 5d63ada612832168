#pragma once

#include "core/json.h"

#include <QColor>
#include <QFrame>

class QLabel;

// A small card of one period's average food and service ratings, fixed at construction.
class RatingCard : public QFrame
{
    Q_OBJECT
public:
    RatingCard(const QString &title, const Json &foodValue, const Json &serviceValue, const QColor &colour,
        QWidget *parent = nullptr);

    QString foodText() const;
    QString serviceText() const;

    // The service icon, read once from assets/images/service.png beside the executable.
    static QPixmap serviceImage();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_food;
    QLabel *m_service;
};
