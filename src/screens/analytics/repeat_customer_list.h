#pragma once

#include "core/analytics_reports.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractScrollArea;

// The repeat customers, one row each, in a column as tall as all rows together. Real rows (labels
// that screen readers see) exist only for the customers in and near the scroll area's view and are
// built as they scroll in; every row has the same height, so the column knows its height at once.
class RepeatCustomerList : public QWidget
{
    Q_OBJECT
public:
    RepeatCustomerList(std::vector<Analytics::RepeatCustomer> customers, QWidget *parent = nullptr);

    // The scroll area whose view decides which rows are built.
    void setScrollArea(QAbstractScrollArea *area);
    int rowHeight() const { return m_rowHeight; }
    int customerCount() const { return static_cast<int>(m_customers.size()); }
    // The row of customer index, or nullptr while it is not built.
    QWidget *rowWidget(int index) const;
    // Builds the rows that lie in or near the part of the column in view.
    void revealVisible();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildRow(int index);
    void ensureBuilt(int from, int to);

    std::vector<Analytics::RepeatCustomer> m_customers;
    std::vector<QWidget *> m_rows; // nullptr where not built
    QPixmap m_person;
    int m_rowHeight = 0;
    QPointer<QWidget> m_viewport;
};
