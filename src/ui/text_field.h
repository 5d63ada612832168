#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>

// A labelled single-line field with its validation message underneath. Validation runs only
// when the form is submitted, on the raw text.
class TextField : public QWidget
{
    Q_OBJECT
public:
    // Gives the message for an invalid value, or an empty text when the value passes.
    using Validator = std::function<QString(const QString &)>;

    TextField(const QString &label, const QString &objectName, QWidget *parent = nullptr);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setMasked(bool masked);
    bool validate();
    void clearError();

    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString &text) { m_edit->setText(text); }
    QString errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

private:
    QLabel *m_label;
    QLineEdit *m_edit;
    QLabel *m_error;
    Validator m_validator;
};

// Validates every field (so that each shows its message) and tells whether all passed.
bool validateAll(std::initializer_list<TextField *> fields);
