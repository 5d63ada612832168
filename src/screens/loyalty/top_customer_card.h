#pragma once

#include "core/json.h"

#include <QFrame>

class QLabel;
class TierChip;

// One top customer: name and phone, points and last visit, and the tier chip at the end.
class TopCustomerCard : public QFrame
{
    Q_OBJECT
public:
    explicit TopCustomerCard(const Json &customer, QWidget *parent = nullptr);

    TierChip *chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_details;
    TierChip *m_chip;
};
