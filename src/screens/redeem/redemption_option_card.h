#pragma once

#include "core/json.h"
#include "ui/card_frame.h"

class QPushButton;

// One reward the guest can afford: its title, the points it needs and "Redeem Now".
class RedemptionOptionCard : public CardFrame
{
    Q_OBJECT
public:
    explicit RedemptionOptionCard(const Json &option, QWidget *parent = nullptr);

    // Absent when the option cannot be redeemed (no text title or no integer id).
    QPushButton *redeemButton() const { return m_redeem; }

Q_SIGNALS:
    void redeemRequested(qint64 redemptionOptionId);

private:
    QPushButton *m_redeem = nullptr;
};
