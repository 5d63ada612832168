#pragma once

#include <QString>

#include <memory>

class QWidget;

// Hands an exported card on to other programs. Desktop systems have no share sheet that Qt
// reaches, so the desktop form puts the card on the clipboard; a platform share sheet can take
// its place behind this interface.
class QrShareSheet
{
public:
    virtual ~QrShareSheet() = default;
    // Shares the PNG file at path with text. Gives what the user should be told, or an empty
    // text when the sheet told them itself.
    virtual QString share(const QString &path, const QString &text) = 0;
};

// The clipboard form: the image, the text and the file (as a URL) in one clipboard entry.
class ClipboardShareSheet : public QrShareSheet
{
public:
    QString share(const QString &path, const QString &text) override;
};

// The share sheet the QR screen uses: ClipboardShareSheet unless replaced (tests, platforms).
QrShareSheet &qrShareSheet();
void setQrShareSheet(std::unique_ptr<QrShareSheet> sheet);
