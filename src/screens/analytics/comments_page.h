#pragma once

#include "core/analytics_reports.h"

#include <QWidget>

#include <vector>

// The Comments tab: keyword chips shaded by frequency, the repeat-customers chart and list. The
// list scrolls the whole page, the chips and chart being its header, so the page has one scroll bar
// however many customers there are.
class CommentsPage : public QWidget
{
    Q_OBJECT
public:
    CommentsPage(const std::vector<Analytics::Keyword> &keywords, const std::vector<Analytics::RepeatCustomer> &repeats,
        const std::vector<Analytics::MonthPoint> &repeatMonthly, QWidget *parent = nullptr);
};
