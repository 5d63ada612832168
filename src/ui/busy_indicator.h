#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate circular progress indicator.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 40, qreal strokeWidth = 4.0);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_diameter;
    qreal m_stroke;
    int m_angle = 0;
};
