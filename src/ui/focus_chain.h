#pragma once

#include <QList>

class QWidget;

namespace FocusChain {

// The controls inside container that Tab stops at, in the window's focus order: accepting Tab,
// enabled, shown within container and not handing their focus to a proxy.
QList<QWidget *> tabStopsWithin(const QWidget *container);

} // namespace FocusChain
