#pragma once

#include <QString>

// A text on one console line: line breaks and other control characters as \n, \r, \t or \u00XX,
// so that a backend body with line breaks cannot split a diagnostic or forge the next one.
QString oneLine(const QString &text);

// Writes one diagnostic line to the console, made single by oneLine, and to the log file when
// ConsoleLog is on. Callers never pass tokens, passwords or codes.
void consoleLine(const QString &line);
