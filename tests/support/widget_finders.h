#pragma once

// Finding widgets in a real widget tree by what the user reads on them.
// Hidden widgets are found too; check isVisible() where it matters.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

namespace testsupport {

// A button's or label's text(); a line edit's placeholder text or accessible
// name; any other widget's accessible name. Exact comparison, '&' included;
// an empty text matches nothing.
inline bool widgetTextIs(const QWidget *widget, const QString &text)
{
    if (text.isEmpty())
        return false;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text() == text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text() == text;
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->placeholderText() == text || edit->accessibleName() == text;
    return widget->accessibleName() == text;
}

// The first descendant of root (depth first) of type T whose text is exactly text.
template <class T> T *findByText(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    const QList<T *> candidates = root->findChildren<T *>();
    for (T *candidate : candidates) {
        if (widgetTextIs(candidate, text))
            return candidate;
    }
    return nullptr;
}

// Every QLabel under root whose text contains fragment (case-sensitive), depth first.
inline QList<QLabel *> labelsContaining(QWidget *root, const QString &fragment)
{
    QList<QLabel *> found;
    if (!root)
        return found;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text().contains(fragment))
            found.append(label);
    }
    return found;
}

inline QAbstractButton *buttonByText(QWidget *root, const QString &text)
{
    return findByText<QAbstractButton>(root, text);
}

inline QLineEdit *lineEditByName(QWidget *root, const QString &accessibleNameOrPlaceholder)
{
    return findByText<QLineEdit>(root, accessibleNameOrPlaceholder);
}

} // namespace testsupport
