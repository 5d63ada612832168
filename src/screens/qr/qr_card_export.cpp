#include "screens/qr/qr_card_export.h"

#include "core/qr_png.h"
#include "core/worker_thread.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace QrCardExport {

namespace {

bool renderable(const QWidget *card)
{
    return card && !card->isHidden() && card->width() > 0 && card->height() > 0;
}

// A transparent image for a card of this size at the export's resolution. Touches no widget.
QImage blankCanvas(QSize size)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage renderCard(QWidget *card)
{
    if (!renderable(card))
        return {};
    QImage image = blankCanvas(card->size());
    if (!image.isNull())
        card->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

QCoro::Task<QImage> renderCardInSteps(QWidget *card, int strips)
{
    if (!renderable(card))
        co_return QImage();
    const QPointer<QWidget> watched(card);
    const QSize size = card->size();
    // Some megabytes, which the system hands out page by page as they are first written: that
    // takes tens of milliseconds, so it happens on a worker thread.
    // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
    QCoro::Task<QImage> preparing = WorkerThread::run([size] { return blankCanvas(size); });
    QImage image = co_await preparing;
    const int stripHeight = (size.height() + std::max(strips, 1) - 1) / std::max(strips, 1);
    for (int top = 0; top < size.height(); top += stripHeight) {
        if (top > 0) {
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
        }
        if (image.isNull() || !watched || watched->isHidden() || watched->size() != size)
            co_return QImage();
        // Whole logical pixels: each image pixel is painted by exactly one strip.
        const QRect strip(0, top, size.width(), std::min(stripHeight, size.height() - top));
        QPainter painter(&image);
        watched->render(&painter, strip.topLeft(), QRegion(strip), QWidget::DrawChildren);
    }
    co_return image;
}

QByteArray encodePng(const QImage &image)
{
    // zlib level 1: the card is flat colour, so the file stays small while the export stays fast.
    return QrPng::encodePremultipliedArgb32(image.width(), image.height(), image.constBits(), image.bytesPerLine(), 1);
}

std::optional<QByteArray> capturePng(QWidget *card)
{
    const QImage image = renderCard(card);
    if (image.isNull())
        return std::nullopt;
    return encodePng(image);
}

} // namespace QrCardExport
