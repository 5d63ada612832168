#pragma once

#include "core/analytics_reports.h"
#include "ui/lazy_row_list.h"

#include <QPixmap>

#include <vector>

// The repeat customers, one row each, under the page's header that scrolls with them. Real rows
// (labels that screen readers see) exist only for the customers in and near the view and are
// rebound to other customers as they scroll; every row has the same height.
class RepeatCustomerList : public LazyRowList
{
    Q_OBJECT
public:
    explicit RepeatCustomerList(std::vector<Analytics::RepeatCustomer> customers, QWidget *parent = nullptr);

    int customerCount() const { return static_cast<int>(m_customers.size()); }

private:
    void bindRow(QWidget *row, int index) const;

    std::vector<Analytics::RepeatCustomer> m_customers;
    QPixmap m_person;
};
