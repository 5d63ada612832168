#include "core/json.h"

#include "core/errors.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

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

    explicit BoundedDomBuilder(Json &root)
        : Base(root, false)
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

} // namespace

Json parse(const QString &text)
{
    const std::string utf8 = text.toStdString();
    Json result;
    BoundedDomBuilder builder(result);
    try {
        Json::sax_parse(utf8, &builder);
    } catch (const FormatException &) {
        throw;
    } catch (const std::exception &) {
        // Any other failure of the reader; its text may quote the input.
        throw FormatException(QStringLiteral("invalid JSON"));
    }
    return result;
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
