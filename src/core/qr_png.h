#pragma once

#include <QByteArray>
#include <QtGlobal>

// The PNG writer of the exported QR card. Qt's writer lets libpng try all five row filters on
// every row, which costs several times the compression itself on a 1350 × 2301 card. Here every
// row takes the Up filter and is deflated as it is converted, with run-length matching: the card
// is flat colour and transparent runs, which that compresses well and fast.
namespace QrPng {

// Pixels as 32-bit words 0xAARRGGBB with premultiplied colour (the raster format the card is
// drawn in), rows top to bottom, bytesPerLine apart. Written as 8-bit RGBA with straight alpha,
// deflated at zlibLevel (1-9): IHDR, one IDAT and IEND. Throws std::invalid_argument for an
// empty image.
QByteArray encodePremultipliedArgb32(
    int width, int height, const uchar *bits, qsizetype bytesPerLine, int zlibLevel = 1);

// CRC-32 (ISO 3309) as PNG chunks carry it.
quint32 crc32(const QByteArray &bytes);

} // namespace QrPng
