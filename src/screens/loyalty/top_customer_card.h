#pragma once

#include "core/json.h"
#include "ui/card_frame.h"

class QLabel;
class TierChip;

// One top customer: name and phone, points and last visit, and the tier chip at the end. Every card
// has the same height (each text on one line), so a long list builds only the cards in view.
class TopCustomerCard : public CardFrame
{
    Q_OBJECT
public:
    explicit TopCustomerCard(QWidget *parent = nullptr);

    // Shows this customer in place of the one before.
    void setCustomer(const Json &customer);

    TierChip *chip() const { return m_chip; }

private:
    QLabel *m_title;
    QLabel *m_details;
    TierChip *m_chip;
};
