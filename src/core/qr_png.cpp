#include "core/qr_png.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <stdexcept>

namespace QrPng {

namespace {

constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto table = crcTable();

void appendUInt32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    appendUInt32(out, quint32(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendUInt32(out, crc32(typed));
}

} // namespace

quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray encodePremultipliedArgb32(int width, int height, const uchar *bits, qsizetype bytesPerLine, int zlibLevel)
{
    if (width <= 0 || height <= 0 || !bits || bytesPerLine < qsizetype(width) * 4)
        throw std::invalid_argument("empty or malformed image");
    const qsizetype rowBytes = qsizetype(width) * 4;

    // Each row is its filter byte (0: none) followed by its pixels.
    QByteArray raw(height * (rowBytes + 1), Qt::Uninitialized);
    uchar *to = reinterpret_cast<uchar *>(raw.data());
    for (int y = 0; y < height; ++y) {
        *to++ = 0;
        const uchar *row = bits + y * bytesPerLine;
        for (int x = 0; x < width; ++x, to += 4) {
            quint32 pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            const quint32 alpha = pixel >> 24;
            quint32 red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            if (alpha != 255 && alpha != 0) {
                red = (red * 255 + alpha / 2) / alpha;
                green = (green * 255 + alpha / 2) / alpha;
                blue = (blue * 255 + alpha / 2) / alpha;
            }
            to[0] = uchar(red);
            to[1] = uchar(green);
            to[2] = uchar(blue);
            to[3] = uchar(alpha);
        }
    }
    // qCompress gives a 4-byte length followed by the zlib stream that IDAT holds.
    const QByteArray compressed = qCompress(raw, zlibLevel);
    if (compressed.size() < 4)
        throw std::runtime_error("compression failed");

    QByteArray header;
    appendUInt32(header, quint32(width));
    appendUInt32(header, quint32(height));
    header.append(char(8)); // bit depth
    header.append(char(6)); // colour type: RGBA
    header.append(char(0)); // deflate
    header.append(char(0)); // adaptive filtering (each row names its filter)
    header.append(char(0)); // not interlaced

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(compressed.size() + 64);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed.sliced(4));
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace QrPng
