#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// A modal dialog drawn over the redemption screen: a dimmed layer that a tap does not close and
// a centred card with a title, its content and a row of actions.
class RedeemDialog : public QWidget
{
    Q_OBJECT
public:
    RedeemDialog(QWidget *screen, const QString &title, const QString &objectName);

    QString title() const;
    // Shows the dialog over the whole screen.
    void open();
    // Hides the dialog and deletes it later; emits closed() once.
    void closeDialog();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void closed();

protected:
    QVBoxLayout *contentLayout() const { return m_content; }
    QPushButton *addAction(const QString &text, const QString &objectName, bool primary);
    // The widget that takes the keyboard when the dialog opens.
    void setFocusTarget(QWidget *widget) { m_focusTarget = widget; }

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFrame *m_card;
    QLabel *m_title;
    QVBoxLayout *m_content;
    QHBoxLayout *m_actions;
    QWidget *m_focusTarget = nullptr;
    bool m_closed = false;
};
