#pragma once

#include "core/errors.h"

#include <QString>

#include <exception>

// The text a screen shows after its own prefix for any caught failure: the console's own
// failures know theirs, anything else gives its description.
inline QString displayTextOf(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->displayText();
    return QString::fromUtf8(error.what());
}

// A console line with every occurrence of a secret (a one-time code, a password) masked, in case
// a failure's text echoes what was sent. Secrets shorter than four characters are left alone:
// masking them would garble the line without hiding anything worth hiding.
inline QString maskSecret(QString line, const QString &secret)
{
    if (secret.size() >= 4)
        line.replace(secret, QString(secret.size(), QLatin1Char('*')));
    return line;
}
