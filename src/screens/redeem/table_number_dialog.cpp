/*
 * Builds a modal form around one text field: Cancel closes it, while Continue and the Return key
 * both emit continuePressed, which carries no text, so the listener reads tableText() itself.
 */
#include "screens/redeem/table_number_dialog.h"

#include "ui/text_field.h"

#include <QPushButton>
#include <QVBoxLayout>

TableNumberDialog::TableNumberDialog(QWidget *screen)
    : ModalOverlay(screen, tr("Confirm Table Number"), QStringLiteral("tableNumberDialog"))
{
    m_table = new TextField(tr("Table Number"), QStringLiteral("tableNumber"), this);
    m_table->edit()->setPlaceholderText(tr("e.g. T1 / Table 5"));
    contentLayout()->addWidget(m_table);
    QPushButton *cancel = addAction(tr("Cancel"), QStringLiteral("cancelButton"), false);
    QPushButton *proceed = addAction(tr("Continue"), QStringLiteral("continueButton"), true);
    setFocusTarget(m_table->edit());
    connect(cancel, &QPushButton::clicked, this, &ModalOverlay::closeDialog);
    // Signal joined to signal: the field is not checked on the way, so a listener must expect
    // empty text.
    connect(proceed, &QPushButton::clicked, this, &TableNumberDialog::continuePressed);
    connect(m_table->edit(), &QLineEdit::returnPressed, this, &TableNumberDialog::continuePressed);
}

QString TableNumberDialog::tableText() const
{
    return m_table->text();
}
