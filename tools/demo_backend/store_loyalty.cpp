// The store's part for loyalty and redemption: the programme summary, top customers, the reward
// catalogue and redemption confirmed by a one-time code.

#include "store.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace demo {

namespace {

constexpr auto kOtpLifetime = std::chrono::minutes(5);
// The fifth wrong try removes the pending code, after which even the right digits are refused
// until a new code is requested.
constexpr int kMaxOtpAttempts = 5;
constexpr std::size_t kTopCustomerCount = 10;

// One-time and redemption codes must not be guessable, so they come from the OS.
std::string randomText(std::size_t length, const std::string &alphabet)
{
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // The alphabet must not be empty, since its size is the divisor here.
        text += alphabet[device() % alphabet.size()];
    }
    return text;
}

// The tiers are tested from the top down and each lower bound is inclusive: 350 points is Diamond,
// 349 is Gold and anything under 200 is Silver.
std::string tierFor(std::int64_t points)
{
    return points >= 500 ? "Platinum" : points >= 350 ? "Diamond" : points >= 200 ? "Gold" : "Silver";
}

} // namespace

// Reads m_options without locking, because its callers already hold m_mutex. The option is
// returned as a copy.
std::optional<RedemptionOption> Store::findOption(std::int64_t id) const
{
    for (const auto &option : m_options) {
        if (option.id == id) {
            return option;
        }
    }
    return std::nullopt;
}

Reply Store::loyaltySummary(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    const auto members = static_cast<int>(restaurant.members.size());
    // Counts members with at least one redemption, not the redemptions themselves, so a guest who
    // redeemed five times counts once.
    const auto engaged = std::count_if(restaurant.members.begin(), restaurant.members.end(),
        [](const auto &item) { return item.second.redemptions > 0; });
    char rate[16];
    // The zero check avoids dividing by zero for a restaurant without members, which reports 0.0%.
    // With 3 engaged members out of 8, the text is 37.5%.
    std::snprintf(rate, sizeof rate, "%.1f%%", members == 0 ? 0.0 : 100.0 * static_cast<double>(engaged) / members);
    return {200,
        Json{
            {"total_members", members}, {"total_redemptions", restaurant.totalRedemptions}, {"engagement_rate", rate}}};
}

Reply Store::topCustomers(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    // Pointers are sorted to avoid copying members. They point into the restaurant's map, so they
    // may be used only while the lock is held.
    std::vector<const LoyaltyMember *> ranked;
    for (const auto &[phone, member] : restaurantOf(accountId).members) {
        ranked.push_back(&member);
    }
    // Highest points come first, and equal balances are ordered by name.
    std::sort(ranked.begin(), ranked.end(), [](const LoyaltyMember *a, const LoyaltyMember *b) {
        return a->points != b->points ? a->points > b->points : a->name < b->name;
    });
    Json list = Json::array();
    for (std::size_t i = 0; i < ranked.size() && i < kTopCustomerCount; ++i) {
        const auto &member = *ranked[i];
        list.push_back({{"name", member.name}, {"phone", member.phone}, {"points", member.points},
            {"last_visit", member.lastVisit ? Json(formatIsoUtc(*member.lastVisit)) : Json(nullptr)},
            {"tier", tierFor(member.points)}});
    }
    return {200, std::move(list)};
}

Reply Store::redemptionOptions() const
{
    const std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const auto &option : m_options) {
        list.push_back({{"id", option.id}, {"title", option.title}, {"points_required", option.pointsRequired}});
    }
    return {200, std::move(list)};
}

Reply Store::customerByPhone(std::optional<int> accountId, const std::string &phone) const
{
    const std::lock_guard lock(m_mutex);
    const auto &members = restaurantOf(accountId).members;
    const auto found = members.find(phone);
    if (found == members.end()) {
        return message(404, "Customer not found");
    }
    const auto &member = found->second;
    return {200, Json{{"phone", member.phone}, {"name", member.name}, {"points", member.points}}};
}

// Checks the guest, the reward and the balance before creating a code, but deducts nothing; points
// are taken only in verifyRedemptionOtp.
Reply Store::sendRedemptionOtp(std::optional<int> accountId, const RedemptionRequest &request)
{
    if (request.tableNumber.empty()) {
        return message(400, "Table number is required");
    }
    std::string code;
    {
        // The lock ends with this block, before the notifier runs. A notifier that called back
        // into the store would otherwise block on the mutex its own thread holds.
        const std::lock_guard lock(m_mutex);
        const std::size_t restaurant = restaurantIndexOf(accountId);
        const auto &members = m_restaurants[restaurant].members;
        const auto member = members.find(request.phone);
        if (member == members.end()) {
            return message(404, "Customer not found");
        }
        const auto option = findOption(request.optionId);
        if (!option) {
            return message(400, "Unknown redemption option");
        }
        if (member->second.points < option->pointsRequired) {
            return message(400, "Insufficient points");
        }
        // A new code replaces any earlier one for the same guest.
        code = randomText(6, "0123456789");
        // The key includes the restaurant, so a guest known to two restaurants can have a separate
        // code at each. Overwriting the entry also restarts the expiry time and the count of
        // failed tries.
        m_pendingOtps[{restaurant, request.phone}]
            = PendingOtp{code, request.optionId, std::chrono::steady_clock::now() + kOtpLifetime, 0};
    }
    // An empty std::function throws when called, so a store built without a notifier skips this
    // step.
    if (m_notifyOtp) {
        m_notifyOtp(request.phone, code);
    }
    return {200, Json{{"success", true}, {"message", "OTP sent"}}};
}

Reply Store::verifyRedemptionOtp(std::optional<int> accountId, const RedemptionRequest &request)
{
    const std::lock_guard lock(m_mutex);
    const std::size_t restaurantIndex = restaurantIndexOf(accountId);
    const auto pending = m_pendingOtps.find({restaurantIndex, request.phone});
    if (pending == m_pendingOtps.end()) {
        return message(400, "Invalid OTP");
    }
    // An expired code is removed before the digits are compared, so it costs no failed try and a
    // repeat of the request gets "Invalid OTP".
    if (std::chrono::steady_clock::now() > pending->second.expires) {
        m_pendingOtps.erase(pending);
        return message(400, "OTP expired");
    }
    // The code is tied to the reward it was requested for. Right digits with a different option
    // are refused and count as a failed try.
    if (pending->second.code != request.otp || pending->second.optionId != request.optionId) {
        // Six digits are guessable given enough tries.
        if (++pending->second.failedAttempts >= kMaxOtpAttempts) {
            m_pendingOtps.erase(pending);
        }
        return message(400, "Invalid OTP");
    }
    // The code is used up before the balance is checked, so it works at most once, even if the
    // redemption is then refused.
    m_pendingOtps.erase(pending);

    auto &restaurant = m_restaurants[restaurantIndex];
    // at() throws for an unknown phone, but a pending code is created only for an existing member
    // and no store operation removes members.
    auto &member = restaurant.members.at(request.phone);
    const auto option = findOption(request.optionId);
    // Sending the code reserves no points, so the balance is compared again in case it has changed
    // since.
    if (!option || member.points < option->pointsRequired) {
        return message(400, "Insufficient points");
    }
    member.points -= option->pointsRequired;
    ++member.redemptions;
    ++restaurant.totalRedemptions;

    std::string code;
    // insert reports false for a code already handed out, and the loop then draws another. The set
    // is shared by all restaurants, so codes are unique across them while the process runs.
    do {
        code = "RDM-" + randomText(6, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    } while (!m_redemptionCodes.insert(code).second);
    return {200, Json{{"success", true}, {"redemption_code", code}, {"points_left", member.points}}};
}

} // namespace demo
