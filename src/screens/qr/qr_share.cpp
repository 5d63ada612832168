/*
 * Keeps one share sheet for the whole process, with the clipboard form as its default.
 */
#include "screens/qr/qr_share.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {

std::unique_ptr<QrShareSheet> &slot()
{
    static std::unique_ptr<QrShareSheet> sheet = std::make_unique<ClipboardShareSheet>();
    return sheet;
}

} // namespace

QString ClipboardShareSheet::share(const QString &path, const QString &text)
{
    const QImage image(path);
    auto *data = new QMimeData;
    // A file that does not load as an image is still shared as URL and text.
    if (!image.isNull())
        data->setImageData(image);
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(text);
    // The clipboard takes ownership of data.
    QGuiApplication::clipboard()->setMimeData(data);
    return QStringLiteral("QR card copied to the clipboard: ready to paste");
}

QrShareSheet &qrShareSheet()
{
    return *slot();
}

void setQrShareSheet(std::unique_ptr<QrShareSheet> sheet)
{
    // The old sheet is destroyed here, so a reference taken earlier must not be kept; null
    // restores the clipboard form.
    slot() = sheet ? std::move(sheet) : std::make_unique<ClipboardShareSheet>();
}
