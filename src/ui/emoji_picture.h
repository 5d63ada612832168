#pragma once

#include <QString>

class QFont;
class QLabel;

// Colour emoji drawn as pictures. Qt draws a colour emoji glyph by decoding the font's PNG bitmap
// again at every paint, which made each repaint of a list of verdicts slow; a picture is decoded
// once per label and then only copied.
namespace EmojiPicture {

// An inline picture of emoji at the size of font, in the system's colour emoji font, as rich-text
// markup. Made once per emoji, size and pixel ratio, and kept for the process (a bounded cache).
QString markup(const QString &emoji, const QFont &font);

// Sets text on label as rich text, a leading emoji as a picture; the accessible name is the text.
void setText(QLabel *label, const QString &text);

} // namespace EmojiPicture
