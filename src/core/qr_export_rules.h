#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Names and places of exported table QR cards; no widgets, no file access.
namespace QrExport {

enum class Platform { Windows, Posix };

// The platform this build runs on.
Platform currentPlatform();

// text with every character a Windows file name may not hold (\ / : * ? " < > |) and every
// control character replaced by "_".
QString windowsSafeFileName(const QString &text);

// "qr_" + slug + "_table_" + trimmed table text + ".png", made safe as one file name.
QString qrExportFileName(const QString &slug, const QString &tableText);

// "qr_" + slug + "_tables.pdf", made safe as one file name: the sheet of cards for many tables.
QString qrSheetFileName(const QString &slug);

// folder joined with name by the platform's path rules: no separator added after an empty folder
// or one that already ends in a separator ("\" or "/" on Windows, "/" elsewhere).
QString joinPath(Platform platform, const QString &folder, const QString &name);

// Where "Download" saves. Windows: USERPROFILE (empty when unset) joined with "Downloads".
// Elsewhere: USERPROFILE + "/Downloads" when that is set and not empty, otherwise the desktop's
// download folder (XDG); empty when there is none, never a folder relative to the working
// directory.
QString downloadsFolder(Platform platform, const std::optional<QString> &userProfile, const QString &desktopDownloads);

// The text handed to the share sheet with the card.
QString qrShareText(const QString &tableText, const QString &restaurantName);

} // namespace QrExport
