#include "core/json_body.h"

#include "core/http.h"

namespace JsonText {

Json parseBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = Http::charsetOf(contentType);
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") {
        // Bytes the reader accepts are valid UTF-8 (it checks every string), so the value is the
        // one the text would give; anything else takes the text's way, for the same failure.
        try {
            return parseUtf8(body.constData(), std::size_t(body.size()));
        } catch (const std::exception &) {
        }
    }
    return parse(Http::decodeText(body, contentType));
}

} // namespace JsonText
