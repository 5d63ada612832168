#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

class QPushButton;

// The transient message line at the bottom of the window: one message at a time, each shown
// for its duration (4 s unless told otherwise); a new message replaces the current one. A message
// may carry one action, a button at the bar's end.
class MessageBar : public QLabel
{
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;

    explicit MessageBar(QWidget *host);

    // Shows text in the message bar of the window that holds widget.
    static void show(const QWidget *widget, const QString &text, int durationMs = defaultDurationMs);
    // The window's message bar, or nullptr.
    static MessageBar *of(const QWidget *widget);

    void showMessage(const QString &text, int durationMs = defaultDurationMs);
    // Shows text with a button actionText; pressing it hides the bar and runs onAction, unless
    // context is gone by then. The action goes when the message does.
    void showMessage(const QString &text, const QString &actionText, const QObject *context,
        std::function<void()> onAction, int durationMs = defaultDurationMs);
    // The action button of the message shown, or nullptr.
    QPushButton *action() const;
    // The text currently shown, empty when the bar is hidden.
    QString currentText() const;

Q_SIGNALS:
    // Every message as it is shown, also one replaced at once by the next.
    void messageShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setAction(const QString &text, const QObject *context, std::function<void()> onAction);
    void runAction();
    void place();
    void restyle();
    QTimer m_timer;
    QPushButton *m_action;
    QPointer<const QObject> m_actionContext;
    std::function<void()> m_onAction;
    bool m_styled = false;
    bool m_dark = false;
};
