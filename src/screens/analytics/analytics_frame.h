#pragma once

#include <QList>
#include <QWidget>

class AppBar;
class QStackedWidget;
class QTabBar;

// Title bar "Analytics", the tab strip (switchable in every state) and the body: a busy
// indicator while loading, a bare "Retry" after a failed load, or the four tab pages.
class AnalyticsFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Body { Loading, Failed, Pages };

    explicit AnalyticsFrame(QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    // Shows pages (one per tab, in the strip's order) in place of any earlier ones.
    void showPages(const QList<QWidget *> &pages);

    Body body() const { return m_bodyState; }
    QTabBar *tabBar() const { return m_tabs; }
    AppBar *appBar() const { return m_appBar; }
    // The page of the current tab, or nullptr while no pages are shown.
    QWidget *currentPage() const;

Q_SIGNALS:
    void retryRequested();

private:
    void setBody(Body body);

    AppBar *m_appBar;
    QTabBar *m_tabs;
    QStackedWidget *m_body;
    QWidget *m_busyPage;
    QWidget *m_failedPage;
    QStackedWidget *m_pages;
    Body m_bodyState = Body::Loading;
};
