/*
 * Turns a diagnostic into a single escaped line, then sends that same line to Qt's info output and
 * after it to the log file, so both copies read alike.
 */
#include "core/console.h"

#include "core/console_log.h"

#include <QDebug>

QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void consoleLine(const QString &line)
{
    const QString single = oneLine(line);
    // noquote keeps QDebug from wrapping the text in quotes and escaping its backslashes again.
    qInfo().noquote() << single;
    ConsoleLog::append(single);
}
