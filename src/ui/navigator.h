#pragma once

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

// The stack of pages in the main window. The top page is the one shown; pages below keep their
// state until popped. Popped and replaced pages are deleted. The page that comes on top takes the
// keyboard focus, so that its keys (F5, arrows, Enter) work without a click into it first.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    using RouteFactory = std::function<QWidget *()>;

    explicit Navigator(QWidget *parent = nullptr);

    // The navigator that shows widget (or one of its ancestors), or nullptr.
    static Navigator *of(const QWidget *widget);

    void setRoutes(QHash<QString, RouteFactory> routes);
    void push(QWidget *page);
    // Removes the top page; the root page is never popped.
    bool pop();
    // Replaces the top page, so that going back does not return to it.
    void replaceTop(QWidget *page);
    // Opens a named route and removes every other page. False for an unknown route.
    bool openNamedRemovingAll(const QString &route);
    // Removes every page and makes page the only one.
    void resetTo(QWidget *page);

    bool canPop() const { return count() > 1; }
    QWidget *top() const { return currentWidget(); }
    // The page of the stack that contains widget, or nullptr.
    QWidget *pageOf(const QWidget *widget) const;
    // Gives page, just shown, the keyboard: own (what the page focused before it was shown) when
    // it still can take it, else the first control of its content (the title bar's buttons are
    // skipped), else the page; a text field the page focused as it was shown keeps it.
    static void focusPage(QWidget *page, QWidget *own);

Q_SIGNALS:
    void pagesChanged();

private:
    // Makes page the current one and gives it the keyboard.
    void bringOnTop(QWidget *page);
    static QWidget *firstFocusTarget(QWidget *page);
    void discard(QWidget *page);
    QHash<QString, RouteFactory> m_routes;
};

// A screen acts on a finished wait only while it is still in a navigator (not popped, not deleted).
inline bool isMounted(const QPointer<QWidget> &widget)
{
    return widget && Navigator::of(widget) != nullptr;
}
