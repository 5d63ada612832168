#pragma once

#include "core/analytics_reports.h"

#include <QScrollArea>

#include <vector>

// The Comments tab: keyword chips shaded by frequency, the repeat-customers chart and list.
class CommentsPage : public QScrollArea
{
    Q_OBJECT
public:
    CommentsPage(const std::vector<Analytics::Keyword> &keywords, const std::vector<Analytics::RepeatCustomer> &repeats,
        const std::vector<Analytics::MonthPoint> &repeatMonthly, QWidget *parent = nullptr);
};
