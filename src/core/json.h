#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Every JSON body goes through ordered_json: request key order and the text form of maps
// follow insertion order.
using Json = nlohmann::ordered_json;

namespace JsonText {

// Deepest nesting of arrays and objects that parse accepts.
constexpr int maxDepth = 512;

// Decodes JSON text; every failure (syntax, a number beyond double range, nesting deeper than
// maxDepth) throws FormatException whose text gives the position, never the input.
Json parse(const QString &text);

// parse of UTF-8 bytes without going through QString: the same value, or the same failure, as
// parse(QString::fromUtf8(data)) for valid UTF-8 (a leading byte order mark is skipped). A large
// top-level list is read on several threads, item by item; any doubt falls back to one reader,
// so that failures keep their positions. partsFrom: the size from which a list is read in parts.
Json parseUtf8(const char *data, std::size_t size, std::size_t partsFrom = std::size_t(1) << 20);

// "Map", "List", "String", "int", "double", "bool" or "Null": a decoded value's kind for
// messages and the console.
QString kindName(const Json &value);

// Compact UTF-8 encoding (no spaces or line breaks), keys in insertion order.
QByteArray encode(const Json &value);

// The text form of a decoded value as labels and messages show it: texts as they are,
// integers in decimal, reals in the shortest round-trip form with ".0", null as "null",
// lists in [a, b], maps in {key: value}.
QString textForm(const Json &value);

// Shortest round-trip decimal form of a real, always with a point (250.0, 12.5, 1e+21).
QString realText(double value);

// Reads a value as text; throws TypeException naming what the key holds instead.
QString requireText(const Json &value, const char *what);

// The member key of an object, or null when the key is missing (or the value is no object).
const Json &member(const Json &object, const char *key);

// A string value as QString.
inline QString toQString(const Json &stringValue)
{
    return QString::fromStdString(stringValue.get_ref<const std::string &>());
}

// Integer reading of a decoded value: integers only (reals and texts are not integers).
std::optional<qint64> asInteger(const Json &value);

} // namespace JsonText
