#pragma once

#include <QList>

class QWidget;

namespace FocusChain {

// The controls inside container that Tab stops at, in the window's focus order: accepting Tab,
// enabled, shown within container and not handing their focus to a proxy.
QList<QWidget *> tabStopsWithin(const QWidget *container);

// Whether a control that paints its own focus mark shows it now: it has the focus, and the focus
// was moved with the keyboard in its window, the rule by which the style draws focus frames. Focus
// given on arrival or by a click shows no mark until the user takes to the keyboard.
bool showsFocusMark(const QWidget *widget);

} // namespace FocusChain
