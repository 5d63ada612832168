#pragma once

#include "ui/lazy_row_list.h"

#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>

class BusyIndicator;
class QVBoxLayout;

// A vertical list that refreshes when pulled down from its top: by the mouse wheel or touchpad,
// by dragging the list down, or with F5. A refresh indicator stays until the operation completes;
// a pull while it runs starts nothing. The indicator has a band of its own above the content, which
// moves down to make room for it. Its children stand in a column above the lazily built rows.
class RefreshableScrollView : public LazyRowList
{
    Q_OBJECT
public:
    using RefreshAction = std::function<QCoro::Task<>()>;
    static constexpr int refreshDistance = 80;
    static constexpr int indicatorSize = 36;

    explicit RefreshableScrollView(RefreshAction onRefresh, QList<QWidget *> children = {}, QWidget *parent = nullptr);

    // Shows these views above the rows in place of the current ones (the caller rebuilds with new data).
    void setChildren(QList<QWidget *> children);
    bool isRefreshing() const { return m_refreshing; }
    // How far the current pull has gone, in pixels.
    int pullDistance() const { return m_pull; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void addPull(int pixels);
    void resetPull();
    QCoro::Task<> _refresh();
    bool atTop() const;
    int bandHeight() const;
    void placeIndicator();

    RefreshAction m_onRefresh;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    BusyIndicator *m_indicator;
    QTimer m_pullReset;
    int m_pull = 0;
    int m_dragStartY = -1;
    int m_band = 0;
    bool m_refreshing = false;
};
