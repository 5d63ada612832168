/*
 * Stores each failure's text with a UTF-8 copy, so what() can return a lasting pointer.
 */
#include "core/errors.h"

#include <utility>

Failure::Failure(QString displayText)
    : m_displayText(std::move(displayText))
    , m_utf8(m_displayText.toUtf8())
{ }

ApiException::ApiException(QString message)
    : Failure(QStringLiteral("Exception: ") + message)
    , m_message(std::move(message))
{ }
