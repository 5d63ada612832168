/*
 * Passes the first word of a text that opens with a symbol to the caller's markup function and
 * HTML-escapes the rest.
 */
#include "core/emoji_text.h"

namespace EmojiText {

QString colourRichText(const QString &text, const std::function<QString(const QString &emoji)> &markup)
{
    // An empty text counts as a space and so takes the plain path below.
    char32_t first = text.isEmpty() ? U' ' : text.at(0).unicode();
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(text.at(0), text.at(1));
    if (QChar::isLetterOrNumber(first) || QChar::isSpace(first))
        return text.toHtmlEscaped();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString emoji = text.left(space);
    const QString words = space < 0 ? QString() : text.mid(space);
    return markup(emoji) + words.toHtmlEscaped();
}

} // namespace EmojiText
