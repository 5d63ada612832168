#pragma once

#include <QString>

#include <functional>

// Where exports go and what they are called: the user's Downloads folder, and a name that never
// replaces a file that is already there ("report.pdf", "report (2).pdf", ...).
namespace ExportFiles {

// fileName with " (n)" before its extension for n ≥ 2 ("a.csv" → "a (2).csv"); fileName itself
// for n ≤ 1. A name without an extension gets the number at its end.
QString numberedName(const QString &fileName, int n);

// The first of fileName, numberedName(fileName, 2), ... for which taken(name) is false; empty
// when the first maxTries names are all taken.
QString firstFreeName(const QString &fileName, const std::function<bool(const QString &)> &taken, int maxTries = 10000);

// The Downloads folder by the rule of the QR card download (USERPROFILE on Windows, else the
// desktop's download folder), created when a new account has none yet. Throws ApiException
// "Could not access Downloads folder" when there is no usable folder.
QString downloadsFolder();

// folder joined with the first free name for fileName in it (see firstFreeName). Throws
// ApiException when every numbered name is taken.
QString freePathIn(const QString &folder, const QString &fileName);

} // namespace ExportFiles
