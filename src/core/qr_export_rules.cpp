/*
 * Builds the file names, target folder and share text for exported QR cards from plain strings,
 * without touching the disk. File names are assembled first and cleaned afterwards as a whole,
 * then can be joined to a folder by joinPath. The path functions take the platform as a parameter,
 * so both sets of rules can run on either system; currentPlatform supplies the real one.
 */
#include "core/qr_export_rules.h"

#include <QList>

namespace QrExport {

Platform currentPlatform()
{
#ifdef Q_OS_WIN
    return Platform::Windows;
#else
    return Platform::Posix;
#endif
}

QString windowsSafeFileName(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // By code point: a format character outside the BMP is one "_", not two.
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const auto category = QChar::category(c);
        // The range check must precede the cast to 16 bits: U+1002A would be cut to 0x2A and
        // mistaken for "*". Format characters, such as the right-to-left override, are replaced
        // too.
        if ((c < 0x80 && forbidden.contains(QChar(char16_t(c)))) || category == QChar::Other_Control
            || category == QChar::Other_Format)
            out += QLatin1Char('_');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString qrExportFileName(const QString &slug, const QString &tableText)
{
    // Cleaning the joined name also covers separators in slug or table text: "cafe" and " 4/5 "
    // give "qr_cafe_table_4_5.png".
    return windowsSafeFileName(
        QStringLiteral("qr_") + slug + QStringLiteral("_table_") + tableText.trimmed() + QStringLiteral(".png"));
}

QString qrSheetFileName(const QString &slug)
{
    return windowsSafeFileName(QStringLiteral("qr_") + slug + QStringLiteral("_tables.pdf"));
}

QString joinPath(Platform platform, const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    // A backslash counts as a separator only on Windows; elsewhere it is an ordinary character in
    // a folder name.
    const bool endsInSeparator
        = folder.endsWith(QLatin1Char('/')) || (platform == Platform::Windows && folder.endsWith(QLatin1Char('\\')));
    if (endsInSeparator)
        return folder + name;
    return folder + (platform == Platform::Windows ? QLatin1Char('\\') : QLatin1Char('/')) + name;
}

QString downloadsFolder(Platform platform, const std::optional<QString> &userProfile, const QString &desktopDownloads)
{
    const QString downloads = QStringLiteral("Downloads");
    if (platform == Platform::Windows)
        return joinPath(platform, userProfile.value_or(QString()), downloads);
    if (userProfile && !userProfile->isEmpty())
        return joinPath(platform, *userProfile, downloads);
    return desktopDownloads;
}

QString qrShareText(const QString &tableText, const QString &restaurantName)
{
    return QStringLiteral("QR Code for Table ") + tableText.trimmed() + QStringLiteral(" at ") + restaurantName;
}

} // namespace QrExport
