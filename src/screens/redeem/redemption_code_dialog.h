#pragma once

#include "ui/modal_overlay.h"

// "Redemption Successful": the redemption code as selectable text, "Copy Code" and "Cancel".
class RedemptionCodeDialog : public ModalOverlay
{
    Q_OBJECT
public:
    RedemptionCodeDialog(QWidget *screen, const QString &code);

Q_SIGNALS:
    void copyPressed();
};
