#pragma once

#include "ui/modal_overlay.h"

class TextField;

// "Confirm Table Number": the table field with "Cancel" and "Continue".
class TableNumberDialog : public ModalOverlay
{
    Q_OBJECT
public:
    explicit TableNumberDialog(QWidget *screen);

    QString tableText() const;

Q_SIGNALS:
    void continuePressed();

private:
    TextField *m_table;
};
