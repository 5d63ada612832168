#include "screens/qr/qr_card_export.h"

#include <QBuffer>
#include <QImageWriter>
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

std::optional<QByteArray> capturePng(QWidget *card)
{
    const QImage image = renderCard(card);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // Fast zlib levels: the card is flat colour, so the file stays small while the default level
    // would take most of the export's time.
    writer.setQuality(80); // zlib level 1
    if (!writer.write(image))
        return std::nullopt;
    return png;
}

} // namespace QrCardExport
