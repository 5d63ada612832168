#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The "Update Available" dialog: a card over a dimmed window that shows the download's
// percentage and a bar. It has no buttons; when dismissible, a click outside the card (or
// Escape) closes it. It lives inside the window, so nothing waits in a nested event loop.
class UpdateDialog : public QWidget
{
    Q_OBJECT
public:
    // Covers area (normally the window's central widget) until closed.
    UpdateDialog(QWidget *area, bool dismissible);

    bool isDismissible() const { return m_dismissible; }
    bool isOpen() const { return m_open; }
    // Progress fraction 0.0 to 1.0; the percentage and the bar follow it.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // Shows the dialog and takes the keyboard until it closes.
    void open();
    // Closes the dialog (also a mandatory one); closed() follows once.
    void closeDialog();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _placeOver();

    bool m_dismissible;
    bool m_open = false;
    double m_progress = 0.0;
    QFrame *m_card;
    QLabel *m_percent;
    QProgressBar *m_bar;
};
