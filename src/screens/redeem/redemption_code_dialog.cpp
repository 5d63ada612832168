/*
 * Shows the code it is given and passes a press of the copy button on as copyPressed(). The
 * clipboard is left to the receiver, and the dialog stays open until it is cancelled.
 */
#include "screens/redeem/redemption_code_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RedemptionCodeDialog::RedemptionCodeDialog(QWidget *screen, const QString &code)
    : ModalOverlay(screen, tr("Redemption Successful"), QStringLiteral("redemptionCodeDialog"))
{
    auto *caption = new QLabel(tr("Redemption Code"), this);
    caption->setObjectName(QStringLiteral("redemptionCodeCaption"));
    caption->setAccessibleName(caption->text());
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    auto *codeLabel = new QLabel(code, this);
    codeLabel->setObjectName(QStringLiteral("redemptionCodeLabel"));
    // Plain text shows the code literally, even if it contains characters that Qt would otherwise
    // take for markup.
    codeLabel->setTextFormat(Qt::PlainText);
    codeLabel->setAccessibleName(code);
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    codeLabel->setCursor(Qt::IBeamCursor);
    QFont f = codeLabel->font();
    f.setPixelSize(16);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    codeLabel->setFont(f);

    // Default spacing is switched off so that the gap between caption and code is exactly the 8
    // pixels added below.
    contentLayout()->setSpacing(0);
    contentLayout()->addWidget(caption);
    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(codeLabel);
    QPushButton *copy = addAction(tr("Copy Code"), QStringLiteral("copyCodeButton"), true);
    QPushButton *cancel = addAction(tr("Cancel"), QStringLiteral("cancelButton"), false);
    // With the focus on the copy button, the code can be copied from the keyboard straight away.
    setFocusTarget(copy);
    connect(copy, &QPushButton::clicked, this, &RedemptionCodeDialog::copyPressed);
    connect(cancel, &QPushButton::clicked, this, &ModalOverlay::closeDialog);
}
