#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

// The environment file "assets/.env" (KEY=VALUE lines) and the process-wide map it fills.
namespace Env {

using Entries = QList<QPair<QString, QString>>;

// Why the file could not be loaded; message() names the file and the problem.
class LoadError : public std::runtime_error
{
public:
    explicit LoadError(const QString &message);
    QString message() const;
};

// Parses the text of an environment file. Entries keep file order; a key appears once
// (its first definition wins).
Entries parse(const QString &text);

// Reads and decodes the file at path (strict UTF-8, bounded size) and parses it.
// Throws LoadError for a missing, unreadable, empty, oversized or non-UTF-8 file.
Entries readFile(const QString &path);

// Fills the process-wide map from the file at path. Throws LoadError.
void load(const QString &path);

// The path the program reads: assets/.env beside the executable.
QString defaultPath();

bool isLoaded();
// Value of key in the process-wide map; absent when the key is missing or nothing was loaded.
std::optional<QString> value(const QString &key);

// Replaces the process-wide map (tests); an empty optional marks it as not loaded.
void setForTesting(std::optional<Entries> entries);

} // namespace Env
