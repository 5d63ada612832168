#include "ui/first_frame.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace FirstFrame {

namespace {

// The smallest page of the platforms the console runs on; a write per page maps all of them.
constexpr qsizetype pageBytes = 4096;

} // namespace

QFuture<void> prepare(QWidget *window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return QtFuture::makeReadyFuture();
    // Creates the native window (a top-level one has one anyway).
    (void)window->winId();
    QBackingStore *store = window->backingStore();
    if (!store)
        return QtFuture::makeReadyFuture();
    const QRect all(QPoint(), window->size());
    // The same size the first paint asks for, so that the buffer is kept rather than made anew.
    store->resize(all.size());
    QPaintDevice *device = store->paintDevice();
    if (device && device->devType() == QInternal::Image) {
        auto *image = static_cast<QImage *>(device);
        // Made ours here, on the window's thread; the first paint covers whatever the writes leave.
        uchar *pixels = image->bits();
        const qsizetype bytes = image->sizeInBytes();
        if (pixels && bytes > 0) {
            return QtConcurrent::run([pixels, bytes] {
                for (qsizetype at = 0; at < bytes; at += pageBytes)
                    pixels[at] = 0;
            });
        }
    }
    store->beginPaint(all);
    if (QPaintDevice *target = store->paintDevice()) {
        QPainter painter(target);
        painter.fillRect(all, window->palette().window());
    }
    store->endPaint();
    return QtFuture::makeReadyFuture();
}

} // namespace FirstFrame
