#pragma once

#include <QFuture>

class QWidget;

namespace FirstFrame {

// Readies a top-level window that is not shown yet for its first frame: creates its native window
// and its back buffer, and has the buffer's memory mapped by writing to each of its pages on a pool
// thread. Between show() and the first painted frame that work takes longer than painting itself;
// a window that waits before it shows (for the credential store, at start-up) gets it done while it
// waits. Nothing is put on screen. Until the returned future has finished, the window must not be
// shown, resized or destroyed.
QFuture<void> prepare(QWidget *window);

} // namespace FirstFrame
