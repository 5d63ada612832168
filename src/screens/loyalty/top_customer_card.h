#pragma once

#include "core/json.h"
#include "ui/card_frame.h"

class QLabel;
class TierChip;

// One top customer: name and phone, points and last visit, and the tier chip at the end.
class TopCustomerCard : public CardFrame
{
    Q_OBJECT
public:
    explicit TopCustomerCard(const Json &customer, QWidget *parent = nullptr);

    TierChip *chip() const { return m_chip; }

private:
    QLabel *m_title;
    QLabel *m_details;
    TierChip *m_chip;
};
