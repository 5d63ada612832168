#pragma once

#include <QString>

#include <functional>

namespace EmojiText {

// The text as rich text: a leading emoji (the first word, when it starts with neither a letter nor
// a digit) as markup(emoji) gives it, everything else escaped. Qt ignores the emoji variation
// selector and takes a glyph from the first font that has one, so "⚠️" or "😐" would come out
// monochrome from a text font: the caller draws the emoji itself. A text without a leading emoji
// is only escaped.
QString colourRichText(const QString &text, const std::function<QString(const QString &emoji)> &markup);

} // namespace EmojiText
