#pragma once

#include <QString>

namespace EmojiText {

// The text as rich text, a leading emoji (the first word, when it starts with neither a letter nor
// a digit) set in the colour emoji font and everything escaped. Qt ignores the emoji variation
// selector and takes a glyph from the first font that has one, so "⚠️" or "😐" would otherwise
// come out monochrome from a text font. A text without a leading emoji is only escaped.
QString colourRichText(const QString &text);

} // namespace EmojiText
