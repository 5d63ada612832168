#pragma once

#include "core/analytics_reports.h"

#include <QScrollArea>

#include <vector>

// The Sentiment tab: the ring of guest sentiment with its legend and the keyword chips.
class SentimentPage : public QScrollArea
{
    Q_OBJECT
public:
    SentimentPage(const std::vector<Analytics::SentimentSection> &sections, const Analytics::SentimentWords &words,
        QWidget *parent = nullptr);
};
