#pragma once

#include <QString>

// Writes one diagnostic line to the console. Callers never pass tokens, passwords or codes.
void consoleLine(const QString &line);
