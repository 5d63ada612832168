/*
 * Fills a scroll area with one card per row of a fixed table, each row naming the two members of
 * the summary that its card shows. Values are read once, so a new summary needs a new page.
 */
#include "screens/analytics/ratings_page.h"

#include "core/analytics_rules.h"
#include "screens/analytics/rating_card.h"

#include <QVBoxLayout>

RatingsPage::RatingsPage(const Json &summary, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ratingsPage"));
    // Lets the body grow to the viewport's width, so that cards centred in it are centred in the
    // tab.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(16); // 8 below one card and 8 above the next
    struct Row
    {
        const char *title;
        Analytics::Rgb colour;
        const char *food;
        const char *service;
    };
    static constexpr Row rows[] = {
        {"Daily", Analytics::orange, "avg_food_daily", "avg_service_daily"},
        {"Weekly", Analytics::green, "avg_food_week", "avg_service_week"},
        {"Monthly", Analytics::blue, "avg_food_month", "avg_service_month"},
    };
    for (const Row &row : rows) {
        column->addWidget(new RatingCard(QString::fromLatin1(row.title), JsonText::member(summary, row.food),
                              JsonText::member(summary, row.service), QColor::fromRgba(row.colour), body),
            0, Qt::AlignHCenter);
    }
    // Takes the spare height below the cards, which keeps them together at the top.
    column->addStretch(1);
    setWidget(body);
}
