#pragma once

#include <QWidget>

#include <optional>

class QFrame;

// The modal sheet at the bottom of the QR screen that asks where the payment-QR image comes
// from. "Take a Photo" is offered only where a camera capture exists. A click outside the sheet
// or Escape closes it without a choice.
class GpaySourceSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Source { Gallery, Camera };

    GpaySourceSheet(QWidget *screen, bool cameraAvailable);

    void open();

Q_SIGNALS:
    void chosen(GpaySourceSheet::Source source);
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finish(std::optional<Source> source);

    QFrame *m_panel;
    bool m_done = false;
};
