/*
 * Decides whether an update is offered and whether it is mandatory. decide compares the running
 * build with the version document and may set "mandatory_block" in it; readPlan reads that flag
 * along with "force_update", so it has to be given the document decide returned for the block to
 * count. No state passes between calls except through that document.
 */
#include "core/update_rules.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace UpdateRules {

qint64 buildNumber(const QString &productVersion)
{
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    const QString part = plus < 0 ? QString() : productVersion.mid(plus + 1);
    bool ok = false;
    // The pattern comes first because toLongLong alone would also accept a sign, as in "1.4.0+-5".
    // Without a match ok stays false, and digits too large for qint64 leave it false too, so both
    // end in the exception.
    const qint64 build = decimal.match(part).hasMatch() ? part.toLongLong(&ok) : 0;
    if (!ok)
        throw FormatException(QStringLiteral("no build number in product version \"%1\"").arg(productVersion));
    return build;
}

qint64 truncatedBuild(const Json &value, const char *key)
{
    // Integers are taken directly, since a double cannot hold every integer above 2^53.
    if (const auto integer = JsonText::asInteger(value))
        return *integer;
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // [-2^63, 2^63): both bounds are exact doubles; NaN and infinities fail both tests.
        if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return static_cast<qint64>(truncated);
    }
    const QString what
        = value.is_number() ? QStringLiteral("outside the build number range") : QStringLiteral("not a number");
    throw TypeException(
        QStringLiteral("\"%1\" is %2: %3").arg(QString::fromLatin1(key), what, JsonText::textForm(value)));
}

std::optional<Json> decide(Json document, qint64 running)
{
    if (!document.is_object())
        throw TypeException(QStringLiteral("version document is not an object"));
    const qint64 server = truncatedBuild(JsonText::member(document, "build_number"), "build_number");
    const Json &minValue = JsonText::member(document, "min_supported_build");
    const qint64 minimum = minValue.is_null() ? 0 : truncatedBuild(minValue, "min_supported_build");
    // This test must come before the comparison with server. With running 20, minimum 22 and
    // server 20 the document is returned as a block; the other order would report no update.
    if (running < minimum) {
        document["mandatory_block"] = true;
        return document;
    }
    if (running >= server)
        return std::nullopt;
    return document;
}

namespace {

bool flag(const Json &document, const char *key)
{
    const Json &value = JsonText::member(document, key);
    if (value.is_null())
        return false;
    if (!value.is_boolean())
        throw TypeException(
            QStringLiteral("\"%1\" is not a boolean: %2").arg(QString::fromLatin1(key), JsonText::textForm(value)));
    return value.get<bool>();
}

} // namespace

UpdatePlan readPlan(const Json &document)
{
    UpdatePlan plan;
    plan.installerUrl = JsonText::requireText(JsonText::member(document, "windows_exe_url"), "windows_exe_url");
    plan.expectedDigest = JsonText::requireText(JsonText::member(document, "windows_sha256"), "windows_sha256");
    if (!isSha256Hex(plan.expectedDigest))
        throw FormatException(QStringLiteral("\"windows_sha256\" is not 64 hexadecimal digits"));
    // Both flags are read before they are combined, so a malformed "mandatory_block" throws even
    // when "force_update" is true.
    const bool forced = flag(document, "force_update");
    const bool blocked = flag(document, "mandatory_block");
    plan.mandatory = forced || blocked;
    return plan;
}

bool isSha256Hex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(text).hasMatch();
}

bool digestMatches(const QString &computedHex, const QString &expected)
{
    return computedHex == expected;
}

double progressOf(qint64 received, qint64 total)
{
    if (total <= 0)
        return 0.05;
    // Receiving 150 of an announced 100 bytes still reports 1.0.
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

int percentOf(double progress)
{
    // Nothing is clamped here: a progress above 1 gives more than 100.
    return int(std::floor(progress * 100.0 + 0.5));
}

} // namespace UpdateRules
