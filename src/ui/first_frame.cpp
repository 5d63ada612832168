#include "ui/first_frame.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>

namespace FirstFrame {

void prepare(QWidget *window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return;
    // Creates the native window (a top-level one has one anyway).
    (void)window->winId();
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    const QRect all(QPoint(), window->size());
    // The same size the first paint asks for, so that the buffer is kept rather than made anew.
    store->resize(all.size());
    store->beginPaint(all);
    if (QPaintDevice *device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(all, window->palette().window());
    }
    store->endPaint();
}

} // namespace FirstFrame
