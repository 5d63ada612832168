#include "screens/analytics/analytics_screen.h"

#include "core/analytics_reports.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/comments_page.h"
#include "screens/analytics/error_placeholder.h"
#include "screens/analytics/ratings_page.h"
#include "screens/analytics/sentiment_page.h"
#include "screens/analytics/trends_page.h"
#include "services/analytics_fetch.h"
#include "ui/navigator.h"

#include <QPointer>
#include <QVBoxLayout>

AnalyticsScreen::AnalyticsScreen(QWidget *parent)
    : QWidget(parent)
    , m_frame(new AnalyticsFrame(this))
{
    setObjectName(QStringLiteral("analyticsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_frame, &AnalyticsFrame::retryRequested, this, &AnalyticsScreen::_retryAll);
}

void AnalyticsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    _retryAll();
}

void AnalyticsScreen::_retryAll()
{
    // Every "Retry" is hidden while a load runs; this guards a second start all the same.
    if (m_loading)
        return;
    m_loading = true;
    m_analyticsData.reset();
    _build();
    (void)_load(++m_generation);
}

QCoro::Task<> AnalyticsScreen::_load(quint64 generation)
{
    QPointer<QWidget> self(this);
    std::optional<Json> result;
    try {
        result = co_await Analytics::fetchAnalytics();
    } catch (...) {
        // No API_URL or no environment: the bare "Retry".
    }
    if (!isMounted(self) || generation != m_generation)
        co_return;
    m_loading = false;
    m_analyticsData = std::move(result);
    _build();
}

void AnalyticsScreen::_build()
{
    if (m_loading) {
        m_frame->showLoading();
        return;
    }
    if (!m_analyticsData) {
        m_frame->showFailed();
        return;
    }
    const Json &data = *m_analyticsData;
    const auto at = [&data](const char *key) -> const Json & { return JsonText::member(data, key); };
    m_frame->showPages({
        _buildRatingsTab(at("summary")),
        _buildTrendsTab(at("trends")),
        _buildCommentsTab(at("keywords"), at("repeats"), at("repeatMonthly")),
        _buildSentimentPieTab(at("sentimentDist"), at("sentimentKeywords")),
    });
}

QWidget *AnalyticsScreen::_buildRatingsTab(const Json &summary)
{
    if (const auto object = Analytics::readSummary(summary))
        return new RatingsPage(*object);
    return _errorPlaceholder(QStringLiteral("Ratings"));
}

QWidget *AnalyticsScreen::_buildTrendsTab(const Json &trends)
{
    if (const auto weeks = Analytics::readTrends(trends))
        return new TrendsPage(*weeks);
    return _errorPlaceholder(QStringLiteral("Trends"));
}

QWidget *AnalyticsScreen::_buildCommentsTab(const Json &keywords, const Json &repeats, const Json &repeatMonthly)
{
    const auto words = Analytics::readKeywords(keywords);
    const auto customers = Analytics::readRepeats(repeats);
    const auto months = Analytics::readRepeatMonthly(repeatMonthly);
    if (words && customers && months)
        return new CommentsPage(*words, *customers, *months);
    return _errorPlaceholder(QStringLiteral("Comments"));
}

QWidget *AnalyticsScreen::_buildSentimentPieTab(const Json &sentimentDist, const Json &sentimentKeywords)
{
    // Missing keywords read as none: the ring still shows.
    if (const auto sections = Analytics::readSentimentDist(sentimentDist))
        return new SentimentPage(*sections, Analytics::readSentimentKeywords(sentimentKeywords));
    return _errorPlaceholder(QStringLiteral("Sentiment"));
}

QWidget *AnalyticsScreen::_errorPlaceholder(const QString &name)
{
    auto *placeholder = new ErrorPlaceholder(name);
    connect(placeholder, &ErrorPlaceholder::retryRequested, this, &AnalyticsScreen::_retryAll);
    return placeholder;
}
