/*
 * Answers platform questions (version, folders, file names, fonts) and starts installers, choosing
 * between Windows and other systems at compile time. The decisions sit in functions that take the
 * platform or its answer as an argument, so both branches can run on either system, while thin
 * wrappers supply the real value. Folder lookups signal "none" with an empty string, which callers
 * have to test before building a path. Only creating the Downloads folder and starting an
 * installer change anything on disk; of the two, the first reports failure by its result and the
 * second by throwing ApiException.
 */
#include "core/platform.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>
#endif

namespace Platform {

namespace {

#ifdef Q_OS_WIN
// ProductVersion of the first language of the executable's VERSIONINFO; empty when it has none.
QString resourceProductVersion()
{
    const std::wstring path = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdWString();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    // The pointers that VerQueryValueW hands back below point into this buffer, so it has to
    // outlive every use of them.
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return {};
    struct LangCodePage
    {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT length = 0;
    // The block is an array of language and code page pairs; the length test ensures that at least
    // one whole pair is there before the first is read.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length)
        || length < sizeof(LangCodePage))
        return {};
    // Each number becomes four hex digits padded with zeros: language 0x0409 with code page 1200
    // (0x04B0) gives "\StringFileInfo\040904b0\ProductVersion".
    const QString key = QStringLiteral("\\StringFileInfo\\%1%2\\ProductVersion")
                            .arg(translation->language, 4, 16, QLatin1Char('0'))
                            .arg(translation->codePage, 4, 16, QLatin1Char('0'));
    wchar_t *value = nullptr;
    if (!VerQueryValueW(data.data(), key.toStdWString().c_str(), reinterpret_cast<void **>(&value), &length)
        || length == 0)
        return {};
    // For a string value the length counts characters, not bytes, so it can be passed on as it is.
    return productVersionFrom(QString::fromWCharArray(value, int(length)));
}

QString knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // The shell allocates the path and the caller must free it whether or not the call succeeded;
    // freeing null does nothing.
    CoTaskMemFree(path);
    return folder;
}

QString knownDocumentsFolder()
{
    return knownFolder(FOLDERID_Documents);
}
#else
QString knownDocumentsFolder()
{
    // Reads XDG_DOCUMENTS_DIR from user-dirs.dirs; falls back to ~/Documents itself.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
#endif

} // namespace

QString productVersion()
{
#ifdef Q_OS_WIN
    return resourceProductVersion();
#else
    return QStringLiteral(VORNEX_PRODUCT_VERSION);
#endif
}

QString productVersionFrom(QStringView returned)
{
    // With "1.0.0+7", a NUL and padding, the index is 7 and the first seven characters remain;
    // without a NUL the whole view is copied.
    const qsizetype nul = returned.indexOf(QChar(0));
    return (nul < 0 ? returned : returned.left(nul)).toString();
}

QString documentsFolderFrom(const QString &knownFolder, const QString &homeFolder)
{
    if (!knownFolder.isEmpty())
        return knownFolder;
    return homeFolder + QStringLiteral("/Documents");
}

QString documentsFolder()
{
    return documentsFolderFrom(knownDocumentsFolder(), QDir::homePath());
}

namespace {

// A path without its trailing separators (a root keeps its own), with "/" for "\\" on Windows.
QString normalisedFolder(bool windows, QString path)
{
    if (windows)
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size limits keep "/" and, on Windows, "C:/" whole, because "C:" alone would mean the
    // drive's current folder. "C:/Users/" becomes "C:/Users".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')) && !(windows && path.size() == 3 && path[1] == u':'))
        path.chop(1);
    return path;
}

bool isAbsoluteFolder(bool windows, const QString &normalised)
{
    if (!windows)
        return normalised.startsWith(QLatin1Char('/'));
    // A drive ("C:/...") or a share ("//server/..."); "C:name" and "/name" depend on the current drive.
    const bool drive
        = normalised.size() >= 3 && normalised[0].isLetter() && normalised[1] == u':' && normalised[2] == u'/';
    return drive || normalised.startsWith(QStringLiteral("//"));
}

} // namespace

QString downloadsParentFrom(
    bool windows, const QString &downloads, const std::optional<QString> &userProfile, const QString &homeFolder)
{
    QString profile = userProfile.value_or(QString());
    if (profile.isEmpty() && !windows)
        profile = homeFolder;
    const QString parent = normalisedFolder(windows, profile);
    if (parent.isEmpty() || !isAbsoluteFolder(windows, parent))
        return {};
    const QString folder = normalisedFolder(windows, downloads);
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // After normalising, a trailing separator is left only on a root, which has no last name that
    // could be created.
    if (slash < 0 || slash == folder.size() - 1)
        return {};
    // A root keeps its separator ("/", "C:/"); any other parent is followed by one.
    const QString folderParent = folder.left(slash == 0 || (windows && slash == 2) ? slash + 1 : slash);
    const Qt::CaseSensitivity cs = windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (folderParent.compare(parent, cs) != 0)
        return {};
    // The profile goes back in its original spelling; the normalised form serves only the
    // comparison.
    return profile;
}

bool createDownloadsFolder(const QString &downloads, const std::optional<QString> &userProfile)
{
#ifdef Q_OS_WIN
    const bool windows = true;
#else
    const bool windows = false;
#endif
    const QString parent = downloadsParentFrom(windows, downloads, userProfile, QDir::homePath());
    if (parent.isEmpty() || !QFileInfo(parent).isDir())
        return false;
    // One level only, in a profile folder that exists.
    QDir(parent).mkdir(QFileInfo(downloads).fileName());
    // The result of mkdir is ignored since it also fails when the folder already exists; what is
    // on disk now decides.
    return QFileInfo(downloads).isDir();
}

ProcessStart installerStart(const QString &filePath, bool windows)
{
    return ProcessStart{filePath, {}, !windows};
}

void startInstaller(const QString &filePath)
{
#ifdef Q_OS_WIN
    const ProcessStart start = installerStart(filePath, true);
#else
    const ProcessStart start = installerStart(filePath, false);
#endif
    // The execute bit is added to the permissions already set, so the others stay. On Windows the
    // first operand is false and the file's permissions are not touched.
    if (start.grantOwnerExecute
        && !QFile::setPermissions(start.program, QFile::permissions(start.program) | QFile::ExeOwner))
        throw ApiException(QStringLiteral("Cannot make the installer executable: %1").arg(start.program));
    // No shell: the file is the program. An installer that asks for elevation is started through
    // the elevation prompt by Qt itself on Windows.
    if (!QProcess::startDetached(start.program, start.arguments, QDir::currentPath()))
        throw ApiException(QStringLiteral("Cannot start the installer: %1").arg(start.program));
}

QString logFolderFrom(const QString &localAppData)
{
    // QDir treats an empty path as the working directory, so without this test the logs would land
    // there.
    if (localAppData.isEmpty())
        return {};
    return QDir(localAppData).filePath(QStringLiteral("VORNEX Dashboard/logs"));
}

QString logFolder()
{
#ifdef Q_OS_WIN
    return logFolderFrom(knownFolder(FOLDERID_LocalAppData));
#else
    return {}; // the console shows the lines
#endif
}

QString runtimeLibraryFileNameFor(const QString &baseName, bool windows)
{
    return windows ? baseName + QStringLiteral(".dll") : QStringLiteral("lib") + baseName + QStringLiteral(".so");
}

QString runtimeLibraryFileName(const QString &baseName)
{
#ifdef Q_OS_WIN
    return runtimeLibraryFileNameFor(baseName, true);
#else
    return runtimeLibraryFileNameFor(baseName, false);
#endif
}

QString colourEmojiFamilyFor(bool windows)
{
    return windows ? QStringLiteral("Segoe UI Emoji") : QStringLiteral("Noto Color Emoji");
}

QString colourEmojiFamily()
{
#ifdef Q_OS_WIN
    return colourEmojiFamilyFor(true);
#else
    return colourEmojiFamilyFor(false);
#endif
}

void showStartupError(const QString &text)
{
#ifdef Q_OS_WIN
    // On Windows wchar_t is 16 bits wide, like QString's units, and utf16() ends with a NUL, so
    // the text needs no conversion. The call blocks until the user closes the box.
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"VORNEX Dashboard",
        MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
#else
    Q_UNUSED(text); // the console already has it
#endif
}

} // namespace Platform
