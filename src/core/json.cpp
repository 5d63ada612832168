#include "core/json.h"

#include "core/errors.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace JsonText {

namespace {

// Builds the value like the library's own reader, but refuses nesting beyond maxDepth before it
// gets in (copies and the text form recurse), and words every failure as a FormatException that
// gives the position only: the library's own texts quote the bytes last read, which may be a
// token.
class BoundedDomBuilder : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

    // depth: how deep the value read sits (1 for an item of a list being read in parts).
    explicit BoundedDomBuilder(Json &root, int depth = 0)
        : Base(root, false)
        , m_depth(depth)
    { }

    bool start_object(std::size_t elements)
    {
        enter();
        return Base::start_object(elements);
    }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t elements)
    {
        enter();
        return Base::start_array(elements);
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }
    bool number_float(double value, const std::string &raw)
    {
        // The reader hands over infinity only through parse_error; guard anyway.
        if (!std::isfinite(value))
            throw FormatException(QStringLiteral("number out of range"));
        return Base::number_float(value, raw);
    }
    template <class Exception> bool parse_error(std::size_t position, const std::string &, const Exception &e)
    {
        const QString what = e.id == 406 ? QStringLiteral("number out of range") : QStringLiteral("invalid JSON");
        throw FormatException(QStringLiteral("%1 at byte %2").arg(what).arg(position));
    }

private:
    void enter()
    {
        if (++m_depth > maxDepth)
            throw FormatException(QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth));
    }
    int m_depth = 0;
};

Json parseRange(const char *begin, const char *end, int depth = 0)
{
    Json result;
    BoundedDomBuilder builder(result, depth);
    try {
        Json::sax_parse(begin, end, &builder);
    } catch (const FormatException &) {
        throw;
    } catch (const std::exception &) {
        // Any other failure of the reader; its text may quote the input.
        throw FormatException(QStringLiteral("invalid JSON"));
    }
    return result;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The byte ranges of the items of a top-level list, found by strings and brackets only (the
// items themselves are checked when they are read). False for anything else or anything odd.
bool splitTopLevelList(const char *data, std::size_t size, std::vector<std::pair<std::size_t, std::size_t>> &items)
{
    std::size_t i = 0;
    while (i < size && isSpace(data[i]))
        ++i;
    if (i == size || data[i] != '[')
        return false;
    ++i;
    std::size_t start = i;
    int depth = 0;
    bool inString = false;
    for (; i < size; ++i) {
        const char c = data[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (depth > 0) {
                --depth;
                break;
            }
            if (c == '}')
                return false;
            [[fallthrough]];
        case ',':
            if (depth == 0) {
                std::size_t first = start;
                while (first < i && isSpace(data[first]))
                    ++first;
                if (first == i) // an empty item: only "[]" has one, and it is read as a whole
                    return false;
                items.emplace_back(first, i);
                start = i + 1;
                if (c == ']') {
                    for (++i; i < size; ++i) {
                        if (!isSpace(data[i]))
                            return false;
                    }
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// Reads the items of a large list on up to four threads; nullopt when any part fails.
std::optional<Json> parseListInParts(const char *data, std::size_t size)
{
    std::vector<std::pair<std::size_t, std::size_t>> items;
    if (!splitTopLevelList(data, size, items))
        return std::nullopt;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    std::vector<Json> values(items.size());
    std::vector<char> failed(threads, 0);
    const auto readSlice = [&](unsigned slice) {
        const std::size_t from = items.size() * slice / threads;
        const std::size_t to = items.size() * (slice + 1) / threads;
        try {
            for (std::size_t k = from; k < to; ++k)
                values[k] = parseRange(data + items[k].first, data + items[k].second, 1);
        } catch (...) {
            failed[slice] = 1;
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned slice = 1; slice < threads; ++slice)
        helpers.emplace_back(readSlice, slice);
    readSlice(0);
    for (auto &helper : helpers)
        helper.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return std::nullopt;
    Json list = Json::array();
    auto &array = list.get_ref<Json::array_t &>();
    array.reserve(values.size());
    for (auto &value : values)
        array.push_back(std::move(value));
    return list;
}

} // namespace

Json parse(const QString &text)
{
    const std::string utf8 = text.toStdString();
    return parseRange(utf8.data(), utf8.data() + utf8.size());
}

Json parseUtf8(const char *data, std::size_t size, std::size_t partsFrom)
{
    // The text decoder drops a leading byte order mark; so does this, so that positions agree.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    // Below a megabyte or so, one reader is as fast as starting threads.
    if (size >= partsFrom) {
        if (auto list = parseListInParts(data, size))
            return std::move(*list);
    }
    return parseRange(data, data + size);
}

QByteArray encode(const Json &value)
{
    // Replace keeps a stray invalid sequence from throwing; our texts come from QString anyway.
    const std::string out = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(out);
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest digits that read back to the same value, then laid out in decimal or exponent form.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    const double magnitude = std::fabs(value);
    std::string out;
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent >= 0 ? '+' : '-';
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out = digits + std::string(intDigits - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, intDigits) + '.' + digits.substr(intDigits);
        }
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString textForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::string:
        return toQString(value);
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::array: {
        QStringList items;
        for (const auto &item : value)
            items << textForm(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries << QString::fromStdString(it.key()) + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::binary:
        break;
    }
    return QString();
}

QString kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::array:
        return QStringLiteral("List");
    case Json::value_t::object:
        return QStringLiteral("Map");
    default:
        return QStringLiteral("value");
    }
}

QString requireText(const Json &value, const char *what)
{
    if (!value.is_string())
        throw TypeException(QStringLiteral("%1 is %2, expected String").arg(QString::fromUtf8(what), kindName(value)));
    return toQString(value);
}

const Json &member(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::optional<qint64> asInteger(const Json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return static_cast<qint64>(value.get<std::uint64_t>());
    return std::nullopt;
}

} // namespace JsonText
