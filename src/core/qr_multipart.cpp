/*
 * Assembles a multipart/form-data body with a single file part. Call makeBoundary with the content
 * first, then pass its result to fileBody, which uses the same boundary in the header value and
 * around the part.
 */
#include "core/qr_multipart.h"

#include <QRandomGenerator>

namespace QrMultipart {

Body fileBody(const QByteArray &boundary, const QByteArray &fieldName, const QByteArray &fileName,
    const QByteArray &partContentType, const QByteArray &content)
{
    Body body;
    body.contentType = "multipart/form-data; boundary=" + boundary;
    body.bytes.reserve(content.size() + 256);
    body.bytes += "--" + boundary + "\r\n";
    body.bytes += "Content-Disposition: form-data; name=\"" + fieldName + "\"; filename=\"" + fileName + "\"\r\n";
    body.bytes += "Content-Type: " + partContentType + "\r\n\r\n";
    body.bytes += content;
    body.bytes += "\r\n--" + boundary + "--\r\n";
    return body;
}

QByteArray makeBoundary(const QByteArray &content)
{
    for (;;) {
        // The length is fixed at 7 + 3 × 16 = 55 characters, because each number is padded to 16
        // hex digits.
        QByteArray boundary = "vornex-";
        // 192 random bits; at most 70 characters in all, as boundaries must be.
        for (int i = 0; i < 3; ++i)
            boundary += QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
        // A boundary found inside the content would end the part early, so another is drawn.
        if (!content.contains(boundary))
            return boundary;
    }
}

} // namespace QrMultipart
