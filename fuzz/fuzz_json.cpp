// Response decoding as a backend answer reaches it: bytes and a Content-Type, decoded to text,
// parsed as JSON and written in the text form. Every refusal must be a FormatException whose
// text gives a position at most, and whatever parses must survive being written and read back.
#include "core/errors.h"
#include "core/http.h"
#include "core/json.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray contentTypes[] = {
    "application/json; charset=utf-8",
    "application/json",
    "text/plain; charset=us-ascii",
    "text/html; charset=ISO-8859-1",
    "application/json; charset=\"x-unknown\"",
    "",
};

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

void checkRefusal(const FormatException &e)
{
    static const QRegularExpression allowed(QStringLiteral(
        "^FormatException: ((invalid JSON|number out of range) at byte \\d+|JSON nested deeper than \\d+ levels"
        "|Invalid UTF-8 byte in the response body|Invalid value in input: \\d+)$"));
    if (!allowed.match(e.displayText()).hasMatch())
        fail("unexpected refusal text", e.displayText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray &contentType = contentTypes[data[0] % std::size(contentTypes)];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QString text;
    try {
        text = Http::decodeText(body, contentType);
    } catch (const FormatException &e) {
        checkRefusal(e);
        return 0;
    }
    Json value;
    try {
        value = JsonText::parse(text);
    } catch (const FormatException &e) {
        checkRefusal(e);
        return 0;
    }
    (void)JsonText::textForm(value);
    const Json copy = value;
    const QByteArray encoded = JsonText::encode(copy);
    Json again;
    try {
        again = JsonText::parse(QString::fromUtf8(encoded));
    } catch (const FormatException &e) {
        fail("written value does not read back", e.displayText());
    }
    if (again != value)
        fail("value changed on the way back", QString::fromUtf8(encoded.left(200)));
    return 0;
}
