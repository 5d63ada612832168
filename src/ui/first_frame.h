#pragma once

class QWidget;

namespace FirstFrame {

// Readies a top-level window that is not shown yet for its first frame: creates its native window
// and allocates and touches its back buffer once. Between show() and the first painted frame that
// work takes longer than painting itself; a window that waits before it shows (for the credential
// store, at start-up) can get it done while it waits. Nothing is put on screen.
void prepare(QWidget *window);

} // namespace FirstFrame
