#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// Pure decisions of the self-update: build numbers, the version document, digests and progress.
namespace UpdateRules {

// The build number after the "+" of a product version ("1.4.0+23" gives 23). Throws
// FormatException when there is no "+" part or it is not a decimal integer.
qint64 buildNumber(const QString &productVersion);

// A JSON number read as a build number, a real truncated toward zero. Throws TypeException for
// anything else, including a number outside the 64-bit range (the cast would be undefined).
qint64 truncatedBuild(const Json &value, const char *key);

// What the check returns for a fetched document and the running build: the document (with
// "mandatory_block" set when the running build is below "min_supported_build") or nothing.
std::optional<Json> decide(Json document, qint64 running);

// What one update prompt works with, read from the version document.
struct UpdatePlan
{
    QString installerUrl;
    QString expectedDigest;
    bool mandatory = false;
};

// Reads the plan; throws TypeException or FormatException when the document cannot drive a safe
// update: a URL or digest missing or not a string, a digest that is not 64 hexadecimal digits,
// "force_update" or "mandatory_block" present and neither a boolean nor null.
UpdatePlan readPlan(const Json &document);

// True for exactly 64 hexadecimal digits (either case).
bool isSha256Hex(const QString &text);

// The computed digest (lower-case hex) against the expected text: exact, no trimming or case folding.
bool digestMatches(const QString &computedHex, const QString &expected);

// Progress fraction for a report: received ÷ total, 0.05 when the total is 0 or less.
double progressOf(qint64 received, qint64 total);

// The percentage shown for a progress fraction, rounded half up ("38" for 0.375).
int percentOf(double progress);

} // namespace UpdateRules
