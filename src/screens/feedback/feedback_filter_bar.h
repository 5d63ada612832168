#pragma once

#include "core/feedback_search.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// The search field, rating chips and period choice above the feedback list, with the count of
// entries they let through.
class FeedbackFilterBar : public QWidget
{
    Q_OBJECT
public:
    // Ctrl+F anywhere in shortcutScope (a screen) puts the keyboard in the search field.
    explicit FeedbackFilterBar(QWidget *shortcutScope, QWidget *parent = nullptr);

    FeedbackSearch::Filter filter() const;
    // Back to no search, no chip, "All"; one filterChanged at most.
    void clear();
    // "N of M" while anything narrows the list; nothing otherwise.
    void setCounts(int shown, int total);
    void focusSearch();

    QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
    // typed: the change came from the search field (worth waiting for the next key).
    void filterChanged(bool typed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *chip(const QString &text, const QString &objectName);

    QLineEdit *m_search;
    QPushButton *m_needsAttention;
    QPushButton *m_food;
    QPushButton *m_service;
    QButtonGroup *m_period;
    QLabel *m_count;
    bool m_clearing = false;
};
