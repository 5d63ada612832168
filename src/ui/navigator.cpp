/*
 * Keeps the page stack and the keyboard focus in step. Every change of the stack goes through
 * bringOnTop(), which shows a page and then lets focusPage() choose who gets the keys, while pages
 * that leave go through discard(). pagesChanged() comes last, once per change, when the stack has
 * its final shape. Pages handed in must not be null, and the navigator owns them from then on.
 */
#include "ui/navigator.h"

#include "ui/app_bar.h"
#include "ui/focus_chain.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {

bool isTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// The walk stops at page, so a bar further up, outside the page, does not count.
bool inAppBar(const QWidget *widget, const QWidget *page)
{
    for (const QWidget *w = widget; w && w != page; w = w->parentWidget()) {
        if (qobject_cast<const AppBar *>(w))
            return true;
    }
    return false;
}

} // namespace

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
    bringOnTop(page);
    Q_EMIT pagesChanged();
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    // Removal comes before the lookup of the new top: with pages A, B and C, taking C out leaves a
    // count of 2, and widget(1) is B.
    QWidget *page = currentWidget();
    removeWidget(page);
    bringOnTop(widget(count() - 1));
    discard(page);
    Q_EMIT pagesChanged();
    return true;
}

void Navigator::replaceTop(QWidget *page)
{
    QWidget *old = currentWidget();
    // The new page goes in and comes on top before the old one leaves, so the stack is never empty
    // in between and no page further down is shown for a moment.
    addWidget(page);
    bringOnTop(page);
    if (old) {
        removeWidget(old);
        discard(old);
    }
    Q_EMIT pagesChanged();
}

bool Navigator::openNamedRemovingAll(const QString &route)
{
    // An unknown route yields an empty function. Both this and a factory that returns null leave
    // the stack as it was.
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
    bringOnTop(page);
    // The new page was added at the end, so removing index 0 until one page is left drops all the
    // older ones: A, B, new becomes B, new and then new.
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

void Navigator::bringOnTop(QWidget *page)
{
    // What the page focused before it was shown (in its constructor, or when it was last on top).
    QPointer<QWidget> own = page->focusWidget();
    setCurrentWidget(page);
    focusPage(page, own);
}

void Navigator::focusPage(QWidget *page, QWidget *own)
{
    // A text field the page focused as it was shown keeps the keyboard.
    QWidget *now = QApplication::focusWidget();
    if (now && page->isAncestorOf(now) && isTextInput(now))
        return;
    QWidget *target
        = own && page->isAncestorOf(own) && own->isEnabled() && own->isVisibleTo(page) ? own : firstFocusTarget(page);
    (target ? target : page)->setFocus(Qt::OtherFocusReason);
}

// Prefers a real control to the scroll area around it: for the stops scroll area, line edit inside
// it, the line edit wins. A list view followed by a button beside it keeps the focus itself,
// because the button is not its descendant.
QWidget *Navigator::firstFocusTarget(QWidget *page)
{
    QWidget *found = nullptr;
    const QList<QWidget *> stops = FocusChain::tabStopsWithin(page);
    for (QWidget *w : stops) {
        if (qobject_cast<QScrollBar *>(w) || inAppBar(w, page))
            continue;
        if (!found) {
            found = w;
            if (!qobject_cast<QAbstractScrollArea *>(w))
                return w;
        } else if (found->isAncestorOf(w)) {
            // A scrolling page that holds a form starts at the form's first control.
            return w;
        }
    }
    return found;
}

void Navigator::discard(QWidget *page)
{
    // Deferred: the page may be the one whose handler is running right now.
    page->hide();
    // Without a parent the page is out of reach of of(), so isMounted() is false at once and not
    // only when the deferred deletion runs.
    page->setParent(nullptr);
    page->deleteLater();
}
