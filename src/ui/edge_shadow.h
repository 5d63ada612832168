#pragma once

#include <QPointer>
#include <QWidget>

// A soft shadow beside one edge of a raised widget, drawn on that widget's parent. A widget of its
// own rather than a graphics effect: an effect blurs the raised widget, children and all, again on
// every repaint of any of them (a button press under an open sheet cost tens of milliseconds), and
// it paints outside the widget's rectangle, where hiding the widget leaves a strip behind.
class EdgeShadow : public QWidget
{
public:
    // Follows raised: beside edge, reach pixels deep, moved, resized, shown, hidden and stacked
    // with it. The shadow also runs overlap pixels under raised, where rounded corners let it show.
    EdgeShadow(QWidget *raised, Qt::Edge edge, int reach, int overlap = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_raised;
    Qt::Edge m_edge;
    int m_reach;
    int m_overlap;
};
