/*
 * Turns arbitrary bytes into text that stays on one log line. printable walks the input once and
 * asks sequenceLength whether a well-formed UTF-8 sequence starts at the current byte. It then
 * copies that sequence unchanged, or writes it as an escape, using appendHex for single bytes. No
 * state is kept between calls.
 */
#include "log_text.h"

#include <cstdio>

namespace demo {

namespace {

void appendHex(std::string &out, unsigned char byte)
{
    // Four characters and the terminating null: byte 0x1B gives \x1B.
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

// Length of the well-formed UTF-8 sequence at text[i] (1 to 4), or 0 when it is not one.
std::size_t sequenceLength(const std::string &text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    // The gaps in these ranges are deliberate rejects: 0x80 to 0xBF are continuation bytes, 0xC0
    // and 0xC1 could only start overlong forms, and 0xF5 upwards would lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // Must come before the continuation bytes are read. A sequence cut off by the end of the text
    // counts as invalid, so a final E2 82 is written as \xE2\x82.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) > 0x9F)
        || (lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) > 0x8F))
        return 0;
    return length;
}

} // namespace

std::string printable(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            appendHex(out, c);
            // Only the bad byte is skipped, so the next one gets its own chance: C3 41 becomes
            // \xC3 followed by a plain A.
            ++i;
        } else if (length == 1) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (c < 0x20 || c == 0x7F)
                appendHex(out, c);
            else
                out += static_cast<char>(c);
            ++i;
        } else {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            // U+0080 to U+009F are encoded as C2 80 to C2 9F, so NEL (U+0085) comes out as
            // \xC2\x85.
            if (c == 0xC2 && second >= 0x80 && second <= 0x9F) {
                appendHex(out, c); // C1 controls (NEL among them)
                appendHex(out, second);
            } else if (c == 0xE2 && second == 0x80
                && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            } else {
                out.append(text, i, length);
            }
            i += length;
        }
    }
    return out;
}

} // namespace demo
