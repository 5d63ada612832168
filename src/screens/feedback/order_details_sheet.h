#pragma once

#include "core/json.h"

#include <QFrame>

class QScrollArea;
class QToolButton;

// The order behind a feedback, in a sheet anchored at the bottom of the screen's body. Its
// height can be dragged between half and 95 % of the body.
class OrderDetailsSheet : public QFrame
{
    Q_OBJECT
public:
    static constexpr double openFraction = 0.8;
    static constexpr double minFraction = 0.5;
    static constexpr double maxFraction = 0.95;

    explicit OrderDetailsSheet(QWidget *body);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // Places the sheet at the bottom of the body at its current fraction.
    void relayout();

    void showOrder(const Json &order);
    void clearOrder();

Q_SIGNALS:
    void closeRequested();
    // The height the sheet covers of the body; 0 while it is hidden.
    void heightChanged(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *lineRow(const Json &item, QWidget *parent);
    void clearFooter();
    void resizeBy(int pixels);
    void restyle();

    double m_fraction = openFraction;
    QWidget *m_handle;
    QWidget *m_header;
    QToolButton *m_close;
    QScrollArea *m_lines;
    QWidget *m_footerHost;
    bool m_dragging = false;
    qreal m_dragStartY = 0;
    int m_dragStartHeight = 0;
};
