#pragma once

#include <QString>
#include <QStringList>

// Windows-only facts behind small functions. Each splits into a pure part that takes the
// platform's answer as a parameter (tested everywhere) and a thin part that asks the platform.
namespace Platform {

// The running executable's product version ("1.0.0+N"): on Windows the ProductVersion string of
// its VERSIONINFO resource, elsewhere the version stamped into the binary at build time.
QString productVersion();

// The documents folder: the platform's known folder (FOLDERID_Documents on Windows, the XDG
// documents folder elsewhere) when there is one, else "Documents" in the home folder.
QString documentsFolderFrom(const QString &knownFolder, const QString &homeFolder);
QString documentsFolder();

// How an installer is started: the file itself as the program, no arguments and no shell; off
// Windows the file first gets its owner's execute permission.
struct ProcessStart
{
    QString program;
    QStringList arguments;
    bool grantOwnerExecute = false;
};
ProcessStart installerStart(const QString &filePath, bool windows);

// Starts the installer detached (working directory and environment inherited). Throws
// ApiException when it cannot be started.
void startInstaller(const QString &filePath);

} // namespace Platform
