/*
 * Stacks a caption, an edit and an error label, and keeps the validation state in three places at
 * once: the error label, the edit's accessible description and its "invalid" property. validate()
 * sets all three or has clearError() reset them, so they must change together. A message stays
 * until one of these two runs again.
 */
#include "ui/text_field.h"

#include <QStyle>
#include <QVBoxLayout>

TextField::TextField(const QString &label, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    // The parts take their names from the field: "email" gives emailField, emailEdit and
    // emailError.
    setObjectName(objectName + QStringLiteral("Field"));
    m_label->setProperty("role", QStringLiteral("fieldLabel"));
    m_label->setBuddy(m_edit);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setAccessibleName(label);
    m_edit->setMinimumHeight(38);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("fieldError"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
}

void TextField::setMasked(bool masked)
{
    m_edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::validate()
{
    // A field without a validator passes.
    const QString message = m_validator ? m_validator(m_edit->text()) : QString();
    if (message.isEmpty()) {
        clearError();
        return true;
    }
    m_error->setText(message);
    m_error->show();
    m_edit->setAccessibleDescription(message);
    m_edit->setProperty("invalid", true);
    // A style sheet does not re-evaluate property selectors by itself when a property changes;
    // polishing again makes the "invalid" rule take effect.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    return false;
}

void TextField::clearError()
{
    m_error->clear();
    m_error->hide();
    m_edit->setAccessibleDescription(QString());
    // Only a field that was marked is polished again, which spares the others the restyling.
    if (m_edit->property("invalid").toBool()) {
        m_edit->setProperty("invalid", false);
        m_edit->style()->unpolish(m_edit);
        m_edit->style()->polish(m_edit);
    }
}

bool validateAll(std::initializer_list<TextField *> fields)
{
    bool ok = true;
    for (TextField *field : fields)
        ok = field->validate() && ok;
    return ok;
}
