// The store's part for feedback: the feedback list, order details, win-back and the
// feedback-request SMS outbox.

#include "store.h"

#include <algorithm>

namespace demo {

namespace {

// Whole rupee amounts become JSON integers and the rest become fractions: 25000 paise gives 250,
// while 24950 gives 249.5.
Json money(Paise paise)
{
    if (paise % 100 == 0) {
        return paise / 100;
    }
    return static_cast<double>(paise) / 100.0;
}

Json feedbackJson(const FeedbackEntry &entry, const std::string &restaurantName)
{
    return {
        {"id", entry.id},
        {"customer_name", entry.customerName},
        {"customer_phone", entry.customerPhone},
        {"restaurant_name", restaurantName},
        {"outlet_id", entry.outletId},
        {"outlet_name", entry.outletName},
        {"table_number", entry.tableNumber},
        {"food_rating", entry.foodRating},
        {"service_rating", entry.serviceRating},
        {"comment", entry.comment},
        {"created_at", formatIsoUtc(entry.createdAt)},
    };
}

Json orderJson(const FeedbackEntry &entry)
{
    Json items = Json::array();
    // The total is added up in integer paise and converted once at the end, so no floating-point
    // error builds up. Two items at 14950 add 29900, sent as 299.
    Paise total = 0;
    for (const auto &line : entry.order.items) {
        const Paise lineTotal = line.unitPrice * line.quantity;
        total += lineTotal;
        items.push_back({
            {"name", line.name},
            {"quantity", line.quantity},
            {"unit_price", money(line.unitPrice)},
            {"total_price", money(lineTotal)},
        });
    }
    return {
        {"order_id", entry.order.orderId},
        {"table_number", entry.tableNumber},
        {"outlet_id", entry.outletId},
        {"outlet_name", entry.outletName},
        {"items", std::move(items)},
        {"payment_type", entry.order.paymentType},
        {"grand_total", money(total)},
    };
}

} // namespace

Reply Store::feedback(int accountId) const
{
    // The lock must cover the whole loop, because restaurant is a reference into m_restaurants and
    // a signup that grows that vector could move its elements.
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    Json list = Json::array();
    for (const auto &entry : restaurant.feedback) {
        list.push_back(feedbackJson(entry, restaurant.name));
    }
    return {200, std::move(list)};
}

// The generated entry gets its final id and order number here, under the same lock as the
// insertion, so two arrivals cannot end up with the same id. The caller receives a copy that stays
// valid after the lock is released.
FeedbackEntry Store::addArrivingFeedback(EpochMs now, std::uint64_t seed)
{
    const std::lock_guard lock(m_mutex);
    auto &restaurant = m_restaurants.front();
    FeedbackEntry entry = makeArrivingFeedback(restaurant, now, seed);
    // The highest id is searched for instead of being read from one end of the list. With no
    // feedback at all, the new entry gets id 1.
    int lastId = 0;
    for (const auto &old : restaurant.feedback) {
        lastId = std::max(lastId, old.id);
    }
    entry.id = lastId + 1;
    // The order number follows from the id, so the id must be set first: entry 42 becomes
    // IND-30042 at outlet 1 and KOR-30042 at any other outlet.
    entry.order.orderId = (entry.outletId == 1 ? "IND-" : "KOR-") + std::to_string(30000 + entry.id);
    // New entries go to the front, so feedback() lists them first and winBack, which stops at its
    // first match, prefers them.
    restaurant.feedback.insert(restaurant.feedback.begin(), entry);
    return entry;
}

Reply Store::orderDetails(const std::string &tableNumber, EpochMs feedbackTime) const
{
    const std::lock_guard lock(m_mutex);
    // The request carries no session, so every restaurant is searched.
    for (const auto &restaurant : m_restaurants) {
        for (const auto &entry : restaurant.feedback) {
            // Both the time and the table must match exactly; if several entries match, the first
            // one found is returned.
            if (entry.createdAt == feedbackTime && entry.tableNumber == tableNumber) {
                return {200, orderJson(entry)};
            }
        }
    }
    return message(404, "Order not found");
}

Reply Store::sendSms(int accountId, const std::string &phone, const std::string &table, std::int64_t outletId)
{
    // These checks read only the arguments, so they run before the lock is taken.
    if (!isIndianMobile(phone)) {
        return message(400, "Invalid phone number");
    }
    if (table.empty()) {
        return message(400, "Table number is required");
    }
    const std::lock_guard lock(m_mutex);
    const auto &outlets = restaurantOf(accountId).outlets;
    // Only outlets of the caller's own restaurant count, so another restaurant's outlet id is
    // refused just like one that does not exist.
    if (std::none_of(outlets.begin(), outlets.end(), [&](const Outlet &o) { return o.id == outletId; })) {
        return message(400, "Unknown outlet");
    }
    // Nothing is really sent: the demo has no SMS gateway.
    m_outbox.push_back({phone, table, outletId});
    return {200, Json{{"success", true}, {"message", "SMS sent"}}};
}

std::size_t Store::outboxSize() const
{
    const std::lock_guard lock(m_mutex);
    return m_outbox.size();
}

Reply Store::winBack(std::optional<int> accountId, const std::string &phone, std::int64_t points)
{
    if (!isIndianMobile(phone)) {
        return message(400, "Invalid phone number");
    }
    const std::lock_guard lock(m_mutex);
    auto &restaurant = restaurantOf(accountId);
    // try_emplace adds a blank member only when the phone number is new. An existing member keeps
    // the name, points and last visit, and created tells the two cases apart.
    auto [it, created] = restaurant.members.try_emplace(phone);
    auto &member = it->second;
    if (created) {
        member.phone = phone;
        member.name = "Guest";
        // A new member takes the name and last visit from the first feedback entry with this phone
        // number, and stays "Guest" with no visit date if there is none.
        for (const auto &entry : restaurant.feedback) {
            if (entry.customerPhone == phone) {
                member.name = entry.customerName;
                member.lastVisit = entry.createdAt;
                break;
            }
        }
    }
    // New and existing members both end up here, and the reply carries the balance after the
    // addition: 120 points plus 50 gives a total of 170.
    member.points += points;
    return {200,
        Json{{"success", true}, {"customer_phone", phone}, {"points_added", points}, {"total_points", member.points}}};
}

} // namespace demo
