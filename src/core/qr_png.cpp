#include "core/qr_png.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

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

    z_stream stream{};
    if (deflateInit2(&stream, zlibLevel, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        throw std::runtime_error("compression failed");
    const auto release = qScopeGuard([&stream] { deflateEnd(&stream); });

    // Rows go through deflate one at a time: no second copy of the whole image is ever held.
    // Each row is its filter byte followed by its pixels as straight RGBA.
    std::vector<uchar> row(std::size_t(rowBytes) + 1), above(std::size_t(rowBytes) + 1, 0), filtered(std::size_t(rowBytes) + 1);
    QByteArray compressed;
    compressed.resize(qsizetype(deflateBound(&stream, uLong((rowBytes + 1) * height))));
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    for (int y = 0; y < height; ++y) {
        const uchar *from = bits + y * bytesPerLine;
        uchar *to = row.data() + 1;
        for (int x = 0; x < width; ++x, to += 4) {
            quint32 pixel;
            std::memcpy(&pixel, from + x * 4, 4);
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
        // Up filter: each row as its difference from the one above. The card is mostly flat
        // colour, so most rows become zeros, which run-length deflate takes in long strides.
        filtered[0] = 2;
        for (qsizetype i = 1; i <= rowBytes; ++i)
            filtered[std::size_t(i)] = uchar(row[std::size_t(i)] - above[std::size_t(i)]);
        std::swap(row, above);
        stream.next_in = filtered.data();
        stream.avail_in = uInt(rowBytes + 1);
        const bool last = y + 1 == height;
        const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0)
            throw std::runtime_error("compression failed");
    }
    compressed.truncate(qsizetype(stream.total_out));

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
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace QrPng
