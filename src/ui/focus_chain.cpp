#include "ui/focus_chain.h"

#include <QWidget>

namespace FocusChain {

QList<QWidget *> tabStopsWithin(const QWidget *container)
{
    QList<QWidget *> stops;
    if (!container)
        return stops;
    // The focus chain is the window's; only the container's own controls count.
    for (QWidget *w = container->nextInFocusChain(); w && w != container; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled()
            && w->isVisibleTo(container))
            stops.append(w);
    }
    return stops;
}

} // namespace FocusChain

bool FocusChain::showsFocusMark(const QWidget *widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}
