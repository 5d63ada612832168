#pragma once

#include "screens/redeem/redeem_dialog.h"

// "Redemption Successful": the redemption code as selectable text, "Copy Code" and "Cancel".
class RedemptionCodeDialog : public RedeemDialog
{
    Q_OBJECT
public:
    RedemptionCodeDialog(QWidget *screen, const QString &code);

Q_SIGNALS:
    void copyPressed();
};
