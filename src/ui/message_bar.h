#pragma once

#include <QLabel>
#include <QTimer>

// The transient message line at the bottom of the window: one message at a time, each shown
// for its duration (4 s unless told otherwise); a new message replaces the current one.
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
    // The text currently shown, empty when the bar is hidden.
    QString currentText() const;

Q_SIGNALS:
    // Every message as it is shown, also one replaced at once by the next.
    void messageShown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void restyle();
    QTimer m_timer;
    bool m_styled = false;
    bool m_dark = false;
};
