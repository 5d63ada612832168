/*
 * Reads KEY=VALUE text into a process-wide map. A file is size-checked, decoded as strict UTF-8
 * and split into lines; each line loses its comment, its key loses an optional "export", and its
 * value is unquoted, unescaped and has its references replaced from the keys above it. Parsing
 * itself touches no shared state: only replaceMap writes the map, which the lookups then read.
 * Nothing locks that map, so it must be filled before other threads use it.
 */
#include "core/env_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace Env {

namespace {

// The file holds a handful of URLs; anything bigger is not ours.
constexpr qint64 maxFileSize = 1024 * 1024;

struct Store
{
    bool loaded = false;
    QHash<QString, QString> values;
};

Store &store()
{
    static Store s;
    return s;
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// Cuts the first "#" that no quote character follows, so "#" inside quotes survives.
QString stripComment(const QString &line)
{
    // Stays -1 when the line has no quote, so the search then starts at index 0. In A="x#y" # note
    // the last quote is at 6, so the # at 4 is kept and the cut falls at 8.
    qsizetype lastQuote = -1;
    for (qsizetype i = line.size() - 1; i >= 0; --i) {
        if (isQuote(line.at(i))) {
            lastQuote = i;
            break;
        }
    }
    const qsizetype hash = line.indexOf(u'#', lastQuote + 1);
    return hash < 0 ? line : line.left(hash);
}

QString stripExport(const QString &rawKey)
{
    qsizetype i = 0;
    while (i < rawKey.size() && rawKey.at(i) == u' ')
        ++i;
    const QStringView rest = QStringView(rawKey).mid(i);
    // The blank after "export" is required, so a key such as "exported" stays whole.
    if (rest.startsWith(u"export") && rest.size() > 6 && isBlank(rest.at(6)))
        return rest.mid(7).trimmed().toString();
    return rawKey.trimmed();
}

// Position of the quote that closes the one at index 0, skipping backslash-escaped ones.
qsizetype closingQuote(const QString &value)
{
    // Reads index 0 unchecked: the caller must pass a non-empty value.
    const QChar quote = value.at(0);
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value.at(i) == quote && value.at(i - 1) != u'\\')
            return i;
    }
    return -1;
}

QString unescapeSingle(QStringView inner)
{
    QString out = inner.toString();
    out.replace(u"\\'"_s, u"'"_s);
    return out;
}

// Translates only \" and \n. Any other backslash stays in place with the character after it, so \$
// reaches expand() still escaped.
QString unescapeDouble(QStringView inner)
{
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == u'\\' && i + 1 < inner.size()) {
            const QChar next = inner.at(i + 1);
            if (next == u'"') {
                out += u'"';
                ++i;
                continue;
            }
            if (next == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Matches $NAME or ${NAME} at pos (which holds "$"); returns its length and sets name, or 0.
qsizetype matchReference(QStringView text, qsizetype pos, QStringView *name)
{
    qsizetype i = pos + 1;
    const bool braced = i < text.size() && text.at(i) == u'{';
    if (braced)
        ++i;
    if (i >= text.size() || !isNameStart(text.at(i)))
        return 0;
    const qsizetype start = i;
    while (i < text.size() && isNameChar(text.at(i)))
        ++i;
    *name = text.mid(start, i - start);
    // An unclosed brace returns 0 although name is already set, so callers may use name only when
    // the length is not 0.
    if (braced) {
        if (i >= text.size() || text.at(i) != u'}')
            return 0;
        ++i;
    }
    return i - pos;
}

QString expand(QStringView text, const QHash<QString, QString> &earlier)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        QStringView name;
        // An escaped reference loses its backslash and is copied unexpanded: \$HOME becomes $HOME.
        // The 1 added to len skips the backslash.
        if (c == u'\\' && i + 1 < text.size() && text.at(i + 1) == u'$') {
            if (const qsizetype len = matchReference(text, i + 1, &name)) {
                out += text.mid(i + 1, len);
                i += 1 + len;
                continue;
            }
        } else if (c == u'$') {
            if (const qsizetype len = matchReference(text, i, &name)) {
                // A name not defined earlier gives an empty string, not an error.
                out += earlier.value(name.toString());
                i += len;
                continue;
            }
        }
        // A "$" that starts no valid reference, as in "$5", is kept as it stands.
        out += c;
        ++i;
    }
    return out;
}

// Value text after the "=": quotes, escapes, trailing comment and references.
QString parseValue(const QString &raw, const QHash<QString, QString> &earlier)
{
    const QString value = raw.trimmed();
    if (!value.isEmpty() && isQuote(value.at(0))) {
        const qsizetype close = closingQuote(value);
        // The search for the closing quote starts at 1, so a match is above 0. Without one, the
        // value is handled below as unquoted and keeps its opening quote.
        if (close > 0) {
            const QStringView inner = QStringView(value).mid(1, close - 1);
            // Single-quoted text returns here, so its $ references stay literal.
            if (value.at(0) == u'\'')
                return unescapeSingle(inner);
            return expand(unescapeDouble(inner), earlier);
        }
    }
    // Still needed after stripComment: in A=1 # don't the apostrophe follows the #, which makes
    // that step keep the comment, and it is cut here instead.
    const qsizetype hash = value.indexOf(u'#');
    const QString unquoted = hash < 0 ? value : value.left(hash).trimmed();
    return expand(unquoted, earlier);
}

void replaceMap(const std::optional<Entries> &entries)
{
    Store &s = store();
    s.values.clear();
    s.loaded = entries.has_value();
    if (!entries)
        return;
    for (const auto &[key, val] : *entries) {
        // Entries passed in directly may repeat a key; the first one wins, as in parse().
        if (!s.values.contains(key))
            s.values.insert(key, val);
    }
}

} // namespace

LoadError::LoadError(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

QString LoadError::message() const
{
    return QString::fromStdString(what());
}

Entries parse(const QString &text)
{
    Entries entries;
    QHash<QString, QString> seen;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) {
            // Drop the carriage return together with the blanks around it.
            qsizetype end = line.size();
            while (end > 0 && line.at(end - 1).isSpace())
                --end;
            line.truncate(end);
        }
        line = stripComment(line).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || eq < 0)
            continue;
        const QString key = stripExport(line.left(eq));
        if (key.isEmpty() || seen.contains(key))
            continue;
        // seen holds only the keys above this line, so a reference to a later key, or to the key
        // itself, expands to nothing.
        const QString value = parseValue(line.mid(eq + 1), seen);
        seen.insert(key, value);
        entries.append({key, value});
    }
    return entries;
}

Entries readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw LoadError(path + u": file not found"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw LoadError(path + u": cannot be read ("_s + file.errorString() + u')');
    if (file.size() > maxFileSize)
        throw LoadError(path + u": file too large"_s);
    // Bounded read: a file that grew (or lies about its size) still cannot flood memory.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw LoadError(path + u": cannot be read ("_s + file.errorString() + u')');
    // The read asks for one byte more than the limit, so a result above the limit shows that the
    // file grew after the size check.
    if (bytes.size() > maxFileSize)
        throw LoadError(path + u": file too large"_s);
    if (bytes.isEmpty())
        throw LoadError(path + u": empty file"_s);

    // Stateless makes a character cut off at the end of the file count as an error instead of
    // being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LoadError(path + u": not valid UTF-8 (decoding error)"_s);
    return parse(text);
}

void load(const QString &path)
{
    // readFile throws before replaceMap starts, so a failed load leaves the earlier map in place.
    replaceMap(readFile(path));
}

QString defaultPath()
{
    // Needs an existing QCoreApplication object to know the executable's folder.
    return QCoreApplication::applicationDirPath() + u"/assets/.env"_s;
}

bool isLoaded()
{
    return store().loaded;
}

std::optional<QString> value(const QString &key)
{
    const Store &s = store();
    const auto it = s.values.constFind(key);
    if (!s.loaded || it == s.values.cend())
        return std::nullopt;
    return *it;
}

void setForTesting(std::optional<Entries> entries)
{
    replaceMap(entries);
}

} // namespace Env
