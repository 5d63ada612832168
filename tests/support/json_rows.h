#pragma once

#include "core/json.h"

#include <QtTest>

// Json goes into test data wrapped: on Windows, registering Json itself as a meta type trips
// over its conversion templates. Rows take Json with <<; fetchJson reads a column back.
struct JsonRow
{
    Json value;
};
Q_DECLARE_METATYPE(JsonRow)

inline QTestData &operator<<(QTestData &data, const Json &value)
{
    return data << JsonRow{value};
}

inline Json fetchJson(const char *column)
{
    return static_cast<const JsonRow *>(QTest::qData(column, qMetaTypeId<JsonRow>()))->value;
}
