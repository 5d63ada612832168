#include "screens/qr/qr_card_export.h"

#include "core/qr_png.h"

#include <QWidget>

namespace QrCardExport {

QImage renderCard(QWidget *card)
{
    if (!card || card->isHidden() || card->width() <= 0 || card->height() <= 0)
        return {};
    QImage image(card->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    card->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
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
