#pragma once

#include "ui/modal_overlay.h"

class QPushButton;
class TextField;

// "Verify Customer": the one-time code field with "Cancel" and "Verify".
class OtpDialog : public ModalOverlay
{
    Q_OBJECT
public:
    explicit OtpDialog(QWidget *screen);

    QString codeText() const;
    // "Verify" is disabled while a verification runs.
    void setVerifying(bool verifying);

Q_SIGNALS:
    void verifyPressed();

private:
    TextField *m_code;
    QPushButton *m_verify;
};
