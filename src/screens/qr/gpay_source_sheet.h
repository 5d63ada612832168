#pragma once

#include "ui/modal_layer.h"

#include <optional>

class QFrame;

// The modal sheet at the bottom of the QR screen that asks where the payment-QR image comes
// from. "Take a Photo" is offered only where a camera capture exists. A click outside the sheet
// or Escape closes it without a choice.
class GpaySourceSheet : public ModalLayer
{
    Q_OBJECT
public:
    enum class Source { Gallery, Camera };

    GpaySourceSheet(QWidget *screen, bool cameraAvailable);

Q_SIGNALS:
    void chosen(GpaySourceSheet::Source source);
    void dismissed();

protected:
    void placePanel() override;
    void changeEvent(QEvent *event) override;

private:
    void choose(Source source);
    void report();

    QFrame *m_panel;
    std::optional<Source> m_choice;
};
