#pragma once

#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class BusyIndicator;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class TextField;

// A modal dialog drawn inside the window: a dimming layer over the feedback screen with the
// dialog card in its centre. A click on the layer, "Cancel" or Escape closes it. It grants the
// guest of entry loyalty points, then sends them an apology.
class WinBackDialog : public QWidget
{
    Q_OBJECT
public:
    WinBackDialog(QWidget *screen, Json entry);

    void open();
    // Hides the dialog and deletes it later; a request still running completes on its own.
    void closeDialog();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static bool stillOpen(const QPointer<QWidget> &self);
    QCoro::Task<> _savePoints();
    QCoro::Task<> _send();
    void refresh();

    Json m_entry;
    bool m_pointsSaved = false;
    bool m_saving = false;
    bool m_sending = false;
    bool m_closed = false;
    QFrame *m_card;
    TextField *m_points;
    QPushButton *m_save;
    BusyIndicator *m_saveBusy;
    QPlainTextEdit *m_message;
    QPushButton *m_cancel;
    QPushButton *m_send;
};
