#pragma once

#include "ui/modal_overlay.h"

class QLabel;
class QProgressBar;

// The "Update Available" dialog: a card over the dimmed window that shows the download's
// percentage and a bar. It has no buttons; when dismissible, a click outside the card (or
// Escape) closes it. It lives inside the window, so nothing waits in a nested event loop.
class UpdateDialog : public ModalOverlay
{
    Q_OBJECT
public:
    // Covers area (normally the window's central widget) until closed.
    UpdateDialog(QWidget *area, bool dismissible);

    // Progress fraction 0.0 to 1.0; the percentage and the bar follow it.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // Shows the dialog and takes the keyboard until it closes (closeDialog() closes a mandatory
    // one too).
    void open();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double m_progress = 0.0;
    QLabel *m_percent;
    QProgressBar *m_bar;
};
