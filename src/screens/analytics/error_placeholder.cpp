/*
 * Stacks the message and the button in the middle of the tab and passes a click on as
 * retryRequested. It loads nothing itself: whoever shows it has to connect to that signal.
 */
#include "screens/analytics/error_placeholder.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ErrorPlaceholder::ErrorPlaceholder(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPlaceholder"));
    auto *column = new QVBoxLayout(this);
    // Equal stretches here and at the end share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    auto *text = new QLabel(QStringLiteral("Failed to load ") + name, this);
    text->setObjectName(QStringLiteral("errorLabel"));
    text->setTextFormat(Qt::PlainText);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, QColor(0xFFF44336));
    text->setPalette(pal);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *retry = new QPushButton(QStringLiteral("Retry"), this);
    retry->setObjectName(QStringLiteral("retryButton"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &ErrorPlaceholder::retryRequested);
}
