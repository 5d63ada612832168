#pragma once

#include <string>

namespace demo {

// text made safe for one log line: control characters (C0, DEL, C1) and the Unicode line and
// paragraph separators are written as escapes (\n, \r, \t, \xHH, \u2028), so that nothing a
// client sends can break a line or forge another one. Invalid UTF-8 bytes become \xHH too.
std::string printable(const std::string &text);

} // namespace demo
