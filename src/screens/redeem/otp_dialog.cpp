/*
 * Builds the one-time code form and reports a press of the verify button or the Return key as the
 * same verifyPressed() signal. It checks nothing itself: the receiver reads codeText() and calls
 * setVerifying() around its request.
 */
#include "screens/redeem/otp_dialog.h"

#include "ui/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

OtpDialog::OtpDialog(QWidget *screen)
    : ModalOverlay(screen, tr("Verify Customer"), QStringLiteral("otpDialog"))
{
    m_code = new TextField(tr("OTP"), QStringLiteral("otp"), this);
    m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    contentLayout()->addWidget(m_code);
    QPushButton *cancel = addAction(tr("Cancel"), QStringLiteral("cancelButton"), false);
    m_verify = addAction(tr("Verify"), QStringLiteral("verifyButton"), true);
    setFocusTarget(m_code->edit());
    connect(cancel, &QPushButton::clicked, this, &ModalOverlay::closeDialog);
    connect(m_verify, &QPushButton::clicked, this, &OtpDialog::verifyPressed);
    connect(m_code->edit(), &QLineEdit::returnPressed, this, &OtpDialog::verifyPressed);
}

QString OtpDialog::codeText() const
{
    return m_code->text();
}

// Only the button is disabled. Return in the field still emits verifyPressed(), so the receiver
// has to ignore repeats while a verification runs.
void OtpDialog::setVerifying(bool verifying)
{
    m_verify->setEnabled(!verifying);
}
