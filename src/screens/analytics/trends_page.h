#pragma once

#include "core/analytics_reports.h"

#include <QWidget>

#include <vector>

// The Trends tab: weekly average food and service ratings as a line chart.
class TrendsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TrendsPage(const std::vector<Analytics::WeekPoint> &weeks, QWidget *parent = nullptr);
};
