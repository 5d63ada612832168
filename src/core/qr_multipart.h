#pragma once

#include <QByteArray>

// multipart/form-data bodies with one file part, for the payment-QR upload; no network.
namespace QrMultipart {

struct Body
{
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray bytes;
};

// The body with one part: field name, file name and content type as given, content unchanged.
// The boundary must not occur in content (see makeBoundary).
Body fileBody(const QByteArray &boundary, const QByteArray &fieldName, const QByteArray &fileName,
    const QByteArray &partContentType, const QByteArray &content);

// A random boundary that does not occur in content.
QByteArray makeBoundary(const QByteArray &content);

} // namespace QrMultipart
