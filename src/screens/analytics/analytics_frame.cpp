/*
 * Switches the analytics body between a busy page, a retry page and a nested stack holding one
 * page per tab. Every change of state goes through setBody(), which also discards the old pages
 * whenever the state is not Pages. The tab strip works in all states: its index is kept while the
 * stack is empty and applied when new pages arrive.
 */
#include "screens/analytics/analytics_frame.h"

#include "ui/app_bar.h"
#include "ui/busy_indicator.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

AnalyticsFrame::AnalyticsFrame(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("analyticsFrame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Analytics"), this);
    column->addWidget(m_appBar);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("analyticsTabBar"));
    m_tabs->setExpanding(true);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    for (const char *name : {"Ratings", "Trends", "Comments", "Sentiment"})
        m_tabs->addTab(QString::fromLatin1(name));
    column->addWidget(m_tabs);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("analyticsBody"));
    column->addWidget(m_body, 1);

    m_busyPage = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(m_busyPage);
    busyLayout->addWidget(new BusyIndicator(m_busyPage), 0, Qt::AlignCenter);
    m_body->addWidget(m_busyPage);

    m_failedPage = new QWidget(m_body);
    auto *failedLayout = new QVBoxLayout(m_failedPage);
    auto *retry = new QPushButton(QStringLiteral("Retry"), m_failedPage);
    retry->setObjectName(QStringLiteral("retryButton"));
    failedLayout->addWidget(retry, 0, Qt::AlignCenter);
    m_body->addWidget(m_failedPage);
    connect(retry, &QPushButton::clicked, this, &AnalyticsFrame::retryRequested);

    m_pages = new QStackedWidget(m_body);
    m_pages->setObjectName(QStringLiteral("analyticsPages"));
    m_body->addWidget(m_pages);
    // Pages are matched to tabs by index alone. While the stack is empty, a tab change has no
    // effect on it.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    setBody(Body::Loading);
}

void AnalyticsFrame::setBody(Body body)
{
    m_bodyState = body;
    if (body != Body::Pages) {
        // The earlier result's pages go with it.
        while (m_pages->count() > 0) {
            QWidget *page = m_pages->widget(0);
            m_pages->removeWidget(page);
            page->deleteLater();
        }
    }
    m_body->setCurrentWidget(body == Body::Loading ? m_busyPage : body == Body::Failed ? m_failedPage : m_pages);
}

void AnalyticsFrame::showLoading()
{
    setBody(Body::Loading);
}

void AnalyticsFrame::showFailed()
{
    setBody(Body::Failed);
}

void AnalyticsFrame::showPages(const QList<QWidget *> &pages)
{
    setBody(Body::Loading); // drops any earlier pages
    for (QWidget *page : pages)
        m_pages->addWidget(page);
    // The stack makes the first page added current, so the tab chosen before or during the load
    // has to be applied again.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    setBody(Body::Pages);
}

QWidget *AnalyticsFrame::currentPage() const
{
    return m_bodyState == Body::Pages ? m_pages->currentWidget() : nullptr;
}
