// The store's shared part: construction and the restaurant an account belongs to. Each subject's
// operations live in store_<subject>.cpp.

#include "store.h"

#include <algorithm>

namespace demo {

Reply message(int status, const std::string &text)
{
    return {status, Json{{"message", text}}};
}

Store::Store(EpochMs now, OtpNotifier notifyOtp, std::string tokenKey)
    : m_notifyOtp(std::move(notifyOtp))
    , m_tokenKey(std::move(tokenKey))
    , m_options(redemptionCatalogue())
{
    // The demo restaurant has to be the first entry: restaurantIndexOf falls back to index 0 and
    // addArrivingFeedback takes front().
    m_restaurants.push_back(makeDemoRestaurant(now));
    // One counter numbers the outlets of all restaurants, so it starts just past the highest demo
    // id; ids 1 and 2 would make it 3.
    for (const auto &outlet : m_restaurants.front().outlets) {
        m_nextOutletId = std::max(m_nextOutletId, outlet.id + 1);
    }
    addAccount({0, "manager@demo.vornex", "manager123", "Anita Desai", "9845012345", "manager", 0, std::nullopt});
    addAccount({0, "waiter@demo.vornex", "waiter123", "Ravi Kumar", "9731198765", "waiter", 0, 1});
}

// Takes no lock itself: callers already hold m_mutex, which is not recursive.
std::size_t Store::restaurantIndexOf(std::optional<int> accountId) const
{
    // A missing or out-of-range id falls back to the demo restaurant, which is how callers without
    // a session are served.
    if (!accountId || *accountId < 1 || static_cast<std::size_t>(*accountId) > m_accounts.size()) {
        return 0;
    }
    return m_accounts[static_cast<std::size_t>(*accountId) - 1].restaurant;
}

const RestaurantData &Store::restaurantOf(std::optional<int> accountId) const
{
    return m_restaurants[restaurantIndexOf(accountId)];
}

RestaurantData &Store::restaurantOf(std::optional<int> accountId)
{
    return m_restaurants[restaurantIndexOf(accountId)];
}

} // namespace demo
