#pragma once

#include <QWidget>

// What a tab shows when its data is missing: "Failed to load <name>" in red and a "Retry" button.
class ErrorPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorPlaceholder(const QString &name, QWidget *parent = nullptr);

Q_SIGNALS:
    void retryRequested();
};
