#include "ui/navigator.h"

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    }
    return nullptr;
}

void Navigator::setRoutes(QHash<QString, RouteFactory> routes)
{
    m_routes = std::move(routes);
}

void Navigator::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT pagesChanged();
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    QWidget *page = currentWidget();
    removeWidget(page);
    setCurrentIndex(count() - 1);
    discard(page);
    Q_EMIT pagesChanged();
    return true;
}

void Navigator::replaceTop(QWidget *page)
{
    QWidget *old = currentWidget();
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        discard(old);
    }
    Q_EMIT pagesChanged();
}

bool Navigator::openNamedRemovingAll(const QString &route)
{
    const auto factory = m_routes.value(route);
    if (!factory)
        return false;
    QWidget *page = factory();
    if (!page)
        return false;
    resetTo(page);
    return true;
}

void Navigator::resetTo(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    while (count() > 1) {
        QWidget *old = widget(0);
        removeWidget(old);
        discard(old);
    }
    Q_EMIT pagesChanged();
}

QWidget *Navigator::pageOf(const QWidget *widget) const
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (w->parentWidget() == this)
            return w;
    }
    return nullptr;
}

void Navigator::discard(QWidget *page)
{
    // Deferred: the page may be the one whose handler is running right now.
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}
