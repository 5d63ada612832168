#pragma once

#include <QFont>
#include <QString>

// Lays text out in at most maxLines lines of at most width pixels in font, wrapping at word
// boundaries (anywhere in a word too long for a line) and ending the last line with "…" when
// the text does not fit. Line breaks and tabs count as spaces, and only the first maxChars
// characters are laid out, so the cost does not grow with the text. Text that fits is unchanged.
QString fitText(const QString &text, const QFont &font, int width, int maxLines, int maxChars = 400);
