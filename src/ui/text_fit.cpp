/*
 * Cuts the text to maxChars, lets QTextLayout break all lines but the last allowed one, and elides
 * whatever remains into that line.
 */
#include "ui/text_fit.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

QString fitText(const QString &text, const QFont &font, int width, int maxLines, int maxChars)
{
    // One character more than allowed is kept, just to tell whether the text is too long. With
    // maxChars 400, a text of 1000 is cut to 401 here and then to 400 plus the ellipsis, or 399
    // plus it when the 400th is the first half of a pair.
    QString flat = text.left(maxChars + 1);
    for (QChar &c : flat) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x0B)
            || c == QChar(0x0C) || c == QChar(0x85) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (flat.size() > maxChars) {
        // Never split a surrogate pair.
        const qsizetype cut = flat.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars;
        flat = flat.left(cut) + QChar(0x2026);
    }
    if (flat.isEmpty() || maxLines < 1 || width < 1)
        return QString();

    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    qsizetype restStart = -1;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line is not taken from the layout: its start is noted and the whole
        // rest is elided to the width, which leaves a rest that fits unchanged. With maxLines 1
        // this happens at once, from position 0.
        if (lines.size() == maxLines - 1) {
            restStart = line.textStart();
            break;
        }
        // The space a line wraps at is not drawn: drop it, so the line centres.
        const bool last = line.textStart() + line.textLength() >= flat.size();
        const QString part = flat.mid(line.textStart(), line.textLength());
        lines << (last ? part : part.trimmed());
    }
    layout.endLayout();
    if (restStart >= 0) {
        const QFontMetricsF metrics(font);
        lines << metrics.elidedText(flat.mid(restStart), Qt::ElideRight, width);
    }
    return lines.join(QLatin1Char('\n'));
}
