#pragma once

#include "core/json.h"
#include "ui/modal_overlay.h"

#include <QPointer>

#include <QCoro/QCoroTask>

class BusyIndicator;
class QPlainTextEdit;
class QPushButton;
class TextField;

// The in-window dialog over the feedback screen that grants the guest of entry loyalty points,
// then sends them an apology. A click beside the card, "Cancel" or Escape closes it; a request
// still running when it closes completes on its own.
class WinBackDialog : public ModalOverlay
{
    Q_OBJECT
public:
    WinBackDialog(QWidget *screen, Json entry);

private:
    static bool stillOpen(const QPointer<QWidget> &self);
    QCoro::Task<> _savePoints();
    QCoro::Task<> _send();
    void refresh();

    Json m_entry;
    bool m_pointsSaved = false;
    bool m_saving = false;
    bool m_sending = false;
    TextField *m_points;
    QPushButton *m_save;
    BusyIndicator *m_saveBusy;
    QPlainTextEdit *m_message;
    QPushButton *m_cancel;
    QPushButton *m_send;
};
