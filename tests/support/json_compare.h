#pragma once

#include "core/json.h"

#include <QString>
#include <QtTest>

namespace testsupport {

// A JSON value's compact text, which never throws (bytes that are not UTF-8 are replaced).
inline QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace testsupport

// Compares two JSON values by their text (keys in order, 1 and 1.0 differ) and prints both on
// failure. QCOMPARE on the values themselves is no substitute: on Windows its printing goes
// through the JSON library's implicit conversions into a type Qt declares incomplete (MSG).
#define JSON_COMPARE(actual, expected) QCOMPARE(testsupport::jsonText(actual), testsupport::jsonText(expected))
