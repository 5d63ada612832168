#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Windows-only facts behind small functions. Each splits into a pure part that takes the
// platform's answer as a parameter (tested everywhere) and a thin part that asks the platform.
namespace Platform {

// The running executable's product version ("1.0.0+N"): on Windows the ProductVersion string of
// its VERSIONINFO resource, elsewhere the version stamped into the binary at build time.
QString productVersion();

// The ProductVersion value as VerQueryValue returns it: the characters before the first NUL
// within the returned length (which may or may not count a terminating NUL, or pad with more).
QString productVersionFrom(QStringView returned);

// The documents folder: the platform's known folder (FOLDERID_Documents on Windows, the XDG
// documents folder elsewhere) when there is one, else "Documents" in the home folder.
QString documentsFolderFrom(const QString &knownFolder, const QString &homeFolder);
QString documentsFolder();

// Where a missing Downloads folder may be created: the user's profile folder (USERPROFILE; off
// Windows, the home folder when that is unset or empty), and only when downloads lies directly in
// it. Empty when there is no such folder: no profile, a relative one, or a Downloads folder
// elsewhere (never the working directory, never a folder chain).
QString downloadsParentFrom(
    bool windows, const QString &downloads, const std::optional<QString> &userProfile, const QString &homeFolder);
// Creates downloads when it is missing and its parent, by the rule above (with the USERPROFILE the
// caller read), is an existing folder. True when downloads is a folder afterwards.
bool createDownloadsFolder(const QString &downloads, const std::optional<QString> &userProfile);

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

// The folder of the console's log file: "VORNEX Dashboard/logs" in the user's local application
// data folder (FOLDERID_LocalAppData), empty when there is none. Only Windows keeps the log (a
// GUI-subsystem program has no console there); elsewhere logFolder() is empty.
QString logFolderFrom(const QString &localAppData);
QString logFolder();

// The font family of the system's colour emoji: Segoe UI Emoji on Windows, Noto Color Emoji
// elsewhere.
QString colourEmojiFamilyFor(bool windows);
QString colourEmojiFamily();

// The file of one of the console's own libraries that it loads while it runs, from the library's
// base name, as the build names it: "<name>.dll" on Windows, "lib<name>.so" elsewhere.
QString runtimeLibraryFileNameFor(const QString &baseName, bool windows);
QString runtimeLibraryFileName(const QString &baseName);

// Tells the user why start-up stopped: a message box on Windows, where there is no console;
// nothing elsewhere. Only before the main window exists.
void showStartupError(const QString &text);

} // namespace Platform
