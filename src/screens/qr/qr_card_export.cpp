#include "screens/qr/qr_card_export.h"

#include "core/qr_png.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace QrCardExport {

namespace {

// A transparent image of the card's size at the export's resolution; null when there is nothing
// to render.
QImage canvasFor(const QWidget *card)
{
    if (!card || card->isHidden() || card->width() <= 0 || card->height() <= 0)
        return {};
    QImage image(card->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage renderCard(QWidget *card)
{
    QImage image = canvasFor(card);
    if (!image.isNull())
        card->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

QCoro::Task<QImage> renderCardInSteps(QWidget *card, int strips)
{
    QImage image = canvasFor(card);
    if (image.isNull())
        co_return image;
    const QPointer<QWidget> watched(card);
    const QSize size = card->size();
    const int stripHeight = (size.height() + std::max(strips, 1) - 1) / std::max(strips, 1);
    for (int top = 0; top < size.height(); top += stripHeight) {
        if (top > 0) {
            // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turn;
            if (!watched || watched->isHidden() || watched->size() != size)
                co_return QImage();
        }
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
