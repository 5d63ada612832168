/*
 * Finds the Downloads folder, creating it if needed, and picks a file name in it that is not in
 * use. The plain name is tried first, then numbered ones, each checked against the file system.
 */
#include "core/export_files.h"

#include "core/errors.h"
#include "core/platform.h"
#include "core/qr_export_rules.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace ExportFiles {

QString numberedName(const QString &fileName, int n)
{
    if (n <= 1)
        return fileName;
    const QString number = QStringLiteral(" (%1)").arg(n);
    // A leading dot is part of the name, not an extension (".csv" → ".csv (2)").
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The last dot decides: "a.tar.gz" with n = 2 becomes "a.tar (2).gz".
    if (dot <= 0)
        return fileName + number;
    return fileName.left(dot) + number + fileName.mid(dot);
}

QString firstFreeName(const QString &fileName, const std::function<bool(const QString &)> &taken, int maxTries)
{
    for (int n = 1; n <= maxTries; ++n) {
        const QString name = numberedName(fileName, n);
        if (!taken(name))
            return name;
    }
    // The empty name means that every try was taken; freePathIn turns it into an exception.
    return {};
}

QString downloadsFolder()
{
    // Stays empty when the variable is unset, which keeps that case apart from a variable set to
    // an empty text.
    std::optional<QString> userProfile;
    if (qEnvironmentVariableIsSet("USERPROFILE"))
        userProfile = qEnvironmentVariable("USERPROFILE");
    const QString folder = QrExport::downloadsFolder(QrExport::currentPlatform(), userProfile,
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // A new account may have no Downloads folder yet: it is made in the user's own folder.
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !Platform::createDownloadsFolder(folder, userProfile)))
        throw ApiException(QStringLiteral("Could not access Downloads folder"));
    return folder;
}

QString freePathIn(const QString &folder, const QString &fileName)
{
    const auto platform = QrExport::currentPlatform();
    // Candidates are joined the same way as the final path, so the path checked is the path
    // returned.
    const QString name = firstFreeName(fileName, [&](const QString &candidate) {
        return QFileInfo::exists(QrExport::joinPath(platform, folder, candidate));
    });
    if (name.isEmpty())
        throw ApiException(QStringLiteral("Too many files named like %1 in %2").arg(fileName, folder));
    return QrExport::joinPath(platform, folder, name);
}

} // namespace ExportFiles
