#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// Rules of the feedback-SMS and waiter forms; no widgets.
namespace OutreachRules {

// An outlet as a drop-down offers it.
struct OutletChoice
{
    qint64 id = 0;
    QString name;

    bool operator==(const OutletChoice &) const = default;
};

inline constexpr int minPhoneLength = 10;

// The SMS form's phone rule on the trimmed text: at least ten characters, nothing else checked.
bool smsPhoneAccepted(const QString &trimmedPhone);

// An SMS outlet id: a JSON integer, or a text of decimal digits that fits in 64 bits.
std::optional<qint64> smsOutletId(const Json &id);

// The outlets of the SMS form, in the order received. An item whose "name" is not text is left
// out; an "id" that does not read as an integer fails the whole list (FormatException), as does
// an item that is not an object (TypeException).
QList<OutletChoice> smsOutlets(const Json &outlets);

// The outlets of the waiter form: only items with an integer "id" and a text "name".
QList<OutletChoice> waiterOutlets(const Json &outlets);

} // namespace OutreachRules
