#pragma once

#include "core/json.h"

#include <QScrollArea>

// The Ratings tab: the daily, weekly and monthly rating cards of the summary report.
class RatingsPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit RatingsPage(const Json &summary, QWidget *parent = nullptr);
};
