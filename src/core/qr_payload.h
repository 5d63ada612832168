#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the table QR code holds and how the QR screen reads the backend's answers; no widgets.
namespace QrPayload {

// Percent-encoding of a URI component: UTF-8 bytes; letters, digits and - _ . ! ~ * ' ( ) stay,
// every other byte becomes "%" and two upper-case hex digits.
QString encodeUriComponent(const QString &text);

// frontendUrl + "/landing.html?slug=" + slug + "?outlet_id=" + outletId + "&table=" + encoded
// trimmed table text. The second "?" is what the landing page parses; base URL and slug are
// inserted as they are.
QString tablePayload(const QString &frontendUrl, const QString &slug, qint64 outletId, const QString &tableText);

// Most UTF-8 bytes a QR code holds in byte mode at level L (version 40).
inline constexpr qsizetype maxPayloadBytes = 2953;

// Why the table card refuses a table text, or an empty text when it takes it: an empty text
// ("Required") or one whose payload no QR code holds ("Table number too long for a QR code").
QString tableTextRefusal(const QString &frontendUrl, const QString &slug, qint64 outletId, const QString &tableText);

// The restaurant's name and slug from the profile object. A missing or null value gives the empty
// text; any other non-text value, or a profile that is not an object, throws TypeException.
struct RestaurantProfile
{
    QString name;
    QString slug;
};
RestaurantProfile readRestaurantProfile(const Json &profile);

// The screen's own outlet record: exactly "id", "name" and "gpay_qr_value" (missing keys null).
Json outletRecord(const Json &element);

// The outlet records of an outlet answer, in order. Throws TypeException unless the answer is a
// bare array.
std::vector<Json> readOutletRecords(const Json &answer);

// Whether a record can be offered in the drop-down: an integer "id" and a text "name".
bool isSelectableOutlet(const Json &record);

} // namespace QrPayload
