#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <vector>

// A scrolling column: an optional header, then rows that all have one height. Only the rows in view
// (and a few beyond) exist as widgets: the factory makes one, the binder fills it for a row index,
// and a row that scrolls out is bound again to one that scrolls in. The position is an offset into
// the column, not a widget as tall as the column, so the last of any number of rows can be reached
// (a widget ends at QWIDGETSIZE_MAX pixels).
class LazyRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget *(QWidget *parent)>;
    using RowBinder = std::function<void(QWidget *row, int index)>;

    explicit LazyRowList(QWidget *parent = nullptr);
    ~LazyRowList() override;

    // How rows are made and filled; rows made before are dropped.
    void setRowDelegate(int rowHeight, RowFactory factory, RowBinder binder);
    // Shows count rows; rows in view are bound again, so changed data shows at once.
    void resetRows(int count);
    // Shown above the first row and scrolled with the rows; the list takes it over.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }
    // Space around the header and rows.
    void setContentMargins(const QMargins &margins);
    // Space between the header and the first row, and between rows.
    void setSpacing(int spacing);

    int rowCount() const { return m_count; }
    int rowHeight() const { return m_rowHeight; }
    // The row widget bound to index, or nullptr while that row is not near the view.
    QWidget *rowWidget(int index) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    // How far the column is scrolled: its pixel at the top of the view.
    qint64 offset() const;

private:
    struct BoundRow
    {
        int index;
        QWidget *row;
    };

    qint64 rowTop(int index) const;
    qint64 contentHeight() const;
    void updateExtent();
    void placeContent();
    void dropRows();

    RowFactory m_factory;
    RowBinder m_binder;
    QPointer<QWidget> m_header;
    QMargins m_margins;
    int m_spacing = 0;
    int m_rowHeight = 1;
    int m_count = 0;
    int m_headerHeight = 0;
    qint64 m_maxOffset = 0;
    qint64 m_unit = 1; // column pixels per scroll bar step
    std::vector<BoundRow> m_bound; // by ascending index
    std::vector<QWidget *> m_spare; // hidden, ready to be bound
};
