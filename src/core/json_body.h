#pragma once

#include "core/json.h"

#include <QByteArray>

namespace JsonText {

// A response body decoded as JSON: the value or failure of parse(Http::decodeText(body,
// contentType)). A body in UTF-8 (charset utf-8, or none) is read from its bytes directly.
Json parseBody(const QByteArray &body, const QByteArray &contentType);

} // namespace JsonText
