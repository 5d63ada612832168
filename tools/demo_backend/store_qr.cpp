// The store's part for outlets and the table QR screen: the outlet list, the restaurant profile and
// each outlet's payment QR.

#include "store.h"

#include <algorithm>
#include <cctype>

namespace demo {

namespace {

// "Spice Route Bistro" -> "spice-route-bistro": lower-case letters and digits, runs of anything
// else as one "-".
std::string slugOf(const std::string &name)
{
    std::string slug;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast matters because std::isalnum is undefined for negative char values. The limit
        // of 0x80 keeps non-ASCII bytes out whatever the locale, so "Café 21" becomes "caf-21".
        if (std::isalnum(byte) && byte < 0x80) {
            slug += static_cast<char>(std::tolower(byte));
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    // A name without a single ASCII letter or digit still needs a usable slug, so it gets a fixed
    // one.
    return slug.empty() ? "restaurant" : slug;
}

// Searches only the given restaurant, so callers treat another restaurant's outlet as not found.
// The pointer leads into the outlets vector and holds only while the caller keeps the lock and
// adds no outlet.
Outlet *findOutlet(RestaurantData &restaurant, std::int64_t outletId)
{
    const auto found = std::find_if(restaurant.outlets.begin(), restaurant.outlets.end(),
        [outletId](const Outlet &outlet) { return outlet.id == outletId; });
    return found == restaurant.outlets.end() ? nullptr : &*found;
}

} // namespace

Reply Store::outlets(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    Json list = Json::array();
    for (const auto &outlet : restaurant.outlets) {
        list.push_back({{"id", outlet.id}, {"name", outlet.name}, {"address", outlet.address},
            {"restaurant_name", restaurant.name},
            {"gpay_qr_value", outlet.gpayQrValue ? Json(*outlet.gpayQrValue) : Json(nullptr)}});
    }
    return {200, std::move(list)};
}

Reply Store::restaurantProfile(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    // The public id is the index plus one, so the demo restaurant is 1.
    return {200,
        Json{{"id", restaurantIndexOf(accountId) + 1}, {"name", restaurant.name}, {"slug", slugOf(restaurant.name)},
            {"location", restaurant.location}}};
}

// Stores the image bytes and sets the outlet's QR value to the path built from its id, for example
// /api/outlets/7/gpay-qr for outlet 7. The outlet list passes on that path, not the image.
Reply Store::saveGpayQr(int accountId, std::int64_t outletId, std::string image)
{
    const std::lock_guard lock(m_mutex);
    Outlet *outlet = findOutlet(restaurantOf(accountId), outletId);
    if (outlet == nullptr) {
        return message(404, "Outlet not found");
    }
    outlet->gpayQrImage = std::move(image);
    outlet->gpayQrValue = "/api/outlets/" + std::to_string(outletId) + "/gpay-qr";
    return {200, Json{{"message", "Payment QR saved"}, {"gpay_qr_value", *outlet->gpayQrValue}}};
}

Reply Store::saveGpayUpi(int accountId, std::int64_t outletId, const std::string &upiLink)
{
    const std::lock_guard lock(m_mutex);
    Outlet *outlet = findOutlet(restaurantOf(accountId), outletId);
    if (outlet == nullptr) {
        return message(404, "Outlet not found");
    }
    // Only the value changes: an image saved earlier stays in the outlet, and a later saveGpayQr
    // replaces this link with the image path again.
    outlet->gpayQrValue = upiLink;
    return {200, Json{{"message", "UPI saved"}, {"gpay_qr_value", upiLink}}};
}

// An unknown outlet and an outlet without an image both give nullopt. The image is returned as a
// copy, so it can be sent after the lock is released.
std::optional<std::string> Store::gpayQrImage(int accountId, std::int64_t outletId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &outlets = restaurantOf(accountId).outlets;
    const auto found = std::find_if(
        outlets.begin(), outlets.end(), [outletId](const Outlet &outlet) { return outlet.id == outletId; });
    if (found == outlets.end() || found->gpayQrImage.empty()) {
        return std::nullopt;
    }
    return found->gpayQrImage;
}

} // namespace demo
