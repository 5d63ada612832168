#include "store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace demo {

namespace {

constexpr auto kOtpLifetime = std::chrono::minutes(5);
constexpr int kMaxOtpAttempts = 5;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kTopCustomerCount = 10;
constexpr std::int64_t kTokenLifetimeSeconds = 30LL * 24 * 60 * 60;

std::string base64Url(const std::string &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 0x3F];
        }
    }
    if (bits > 0) {
        out += alphabet[(buffer << (6 - bits)) & 0x3F];
    }
    return out;
}

std::optional<std::string> fromBase64Url(const std::string &text)
{
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '-') {
            value = 62;
        } else if (c == '_') {
            value = 63;
        } else {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

std::string hmacSha256(const std::string &key, const std::string &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
        data.size(), digest, &length);
    return std::string(reinterpret_cast<const char *>(digest), length);
}

std::int64_t unixSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string lowerCase(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool looksLikeEmail(const std::string &email)
{
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos
        && email.find_first_of(" \t\r\n") == std::string::npos;
}

// Tokens, codes and OTPs must not be guessable, so they come from the OS.
std::string randomText(std::size_t length, const std::string &alphabet)
{
    std::random_device device;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += alphabet[device() % alphabet.size()];
    }
    return text;
}

Json money(Paise paise)
{
    if (paise % 100 == 0) {
        return paise / 100;
    }
    return static_cast<double>(paise) / 100.0;
}

std::string tierFor(std::int64_t points)
{
    return points >= 500 ? "Platinum" : points >= 350 ? "Diamond" : points >= 200 ? "Gold" : "Silver";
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

Reply message(int status, const std::string &text)
{
    return {status, Json{{"message", text}}};
}

Store::Store(EpochMs now, OtpNotifier notifyOtp, std::string tokenKey)
    : m_notifyOtp(std::move(notifyOtp))
    , m_tokenKey(std::move(tokenKey))
    , m_options(redemptionCatalogue())
{
    m_restaurants.push_back(makeDemoRestaurant(now));
    for (const auto &outlet : m_restaurants.front().outlets) {
        m_nextOutletId = std::max(m_nextOutletId, outlet.id + 1);
    }
    addAccount({0, "manager@demo.vornex", "manager123", "Anita Desai", "9845012345", "manager", 0, std::nullopt});
    addAccount({0, "waiter@demo.vornex", "waiter123", "Ravi Kumar", "9731198765", "waiter", 0, 1});
}

int Store::addAccount(Account account)
{
    account.id = static_cast<int>(m_accounts.size()) + 1;
    account.email = lowerCase(account.email);
    m_accounts.push_back(std::move(account));
    return m_accounts.back().id;
}

const Store::Account *Store::findAccountByEmail(const std::string &email) const
{
    const std::string key = lowerCase(email);
    const auto found = std::find_if(
        m_accounts.begin(), m_accounts.end(), [&](const Account &account) { return account.email == key; });
    return found == m_accounts.end() ? nullptr : &*found;
}

std::size_t Store::restaurantIndexOf(std::optional<int> accountId) const
{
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

// A token is "<payload>.<signature>", both base64url: the payload names the account (id and
// e-mail, so that an account made after a restart under the same id is not taken over) and
// when it was issued; the signature is HMAC-SHA256 over the payload with the demo's key. Nothing
// is kept in memory, so a console's stored session survives a restart of the demo.
std::string Store::startSession(int accountId)
{
    const Account &account = m_accounts[static_cast<std::size_t>(accountId) - 1];
    const std::string payload
        = base64Url(Json{{"sub", accountId}, {"email", account.email}, {"iat", unixSeconds()}}.dump());
    return payload + "." + base64Url(hmacSha256(m_tokenKey, payload));
}

std::optional<RedemptionOption> Store::findOption(std::int64_t id) const
{
    for (const auto &option : m_options) {
        if (option.id == id) {
            return option;
        }
    }
    return std::nullopt;
}

std::optional<int> Store::accountForToken(const std::string &token) const
{
    const auto dot = token.find('.');
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::string payload = token.substr(0, dot);
    const auto signature = fromBase64Url(token.substr(dot + 1));
    const std::string expected = hmacSha256(m_tokenKey, payload);
    if (!signature || signature->size() != expected.size()
        || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    const auto text = fromBase64Url(payload);
    if (!text) {
        return std::nullopt;
    }
    const Json claims = Json::parse(*text, nullptr, false);
    if (!claims.is_object() || !claims.contains("sub") || !claims["sub"].is_number_integer()
        || !claims.contains("email") || !claims["email"].is_string() || !claims.contains("iat")
        || !claims["iat"].is_number_integer()) {
        return std::nullopt;
    }
    const auto issued = claims["iat"].get<std::int64_t>();
    if (unixSeconds() - issued > kTokenLifetimeSeconds) {
        return std::nullopt;
    }
    const auto id = claims["sub"].get<std::int64_t>();
    const std::lock_guard lock(m_mutex);
    if (id < 1 || static_cast<std::size_t>(id) > m_accounts.size()
        || m_accounts[static_cast<std::size_t>(id) - 1].email != claims["email"].get<std::string>()) {
        return std::nullopt;
    }
    return static_cast<int>(id);
}

Reply Store::login(const std::string &email, const std::string &password)
{
    const std::lock_guard lock(m_mutex);
    const Account *account = findAccountByEmail(email);
    if (account == nullptr || account->password != password) {
        return message(401, "Invalid email or password");
    }
    const std::string token = startSession(account->id);
    return {200, Json{{"token", token}, {"role", account->role}, {"name", account->name}}};
}

Reply Store::signup(const SignupForm &form)
{
    if (!looksLikeEmail(form.email)) {
        return message(400, "Invalid email address");
    }
    if (!isIndianMobile(form.phone)) {
        return message(400, "Invalid phone number");
    }
    if (form.password.size() < kMinPasswordLength) {
        return message(400, "Password must be at least 6 characters");
    }

    const std::lock_guard lock(m_mutex);
    if (findAccountByEmail(form.email) != nullptr) {
        return message(409, "Email already registered");
    }
    // A new restaurant starts with one outlet and no guests yet.
    RestaurantData restaurant;
    restaurant.name = form.restaurantName;
    restaurant.location = form.restaurantLocation;
    restaurant.reviewLink = form.reviewLink;
    restaurant.outlets.push_back(
        {m_nextOutletId++, form.restaurantName + " — " + form.restaurantLocation, form.restaurantLocation});
    m_restaurants.push_back(std::move(restaurant));

    const int id = addAccount(
        {0, form.email, form.password, form.name, form.phone, "manager", m_restaurants.size() - 1, std::nullopt});
    const std::string token = startSession(id);
    return {201, Json{{"message", "Signup successful"}, {"token", token}}};
}

Reply Store::feedback(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    Json list = Json::array();
    for (const auto &entry : restaurant.feedback) {
        list.push_back(feedbackJson(entry, restaurant.name));
    }
    return {200, std::move(list)};
}

Reply Store::orderDetails(const std::string &tableNumber, EpochMs feedbackTime) const
{
    const std::lock_guard lock(m_mutex);
    // The request carries no session, so every restaurant is searched.
    for (const auto &restaurant : m_restaurants) {
        for (const auto &entry : restaurant.feedback) {
            if (entry.createdAt == feedbackTime && entry.tableNumber == tableNumber) {
                return {200, orderJson(entry)};
            }
        }
    }
    return message(404, "Order not found");
}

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

Reply Store::createWaiter(int accountId, const WaiterForm &form)
{
    const std::lock_guard lock(m_mutex);
    const Account &manager = m_accounts[static_cast<std::size_t>(accountId) - 1];
    if (manager.role != "manager") {
        return message(403, "Only managers can create waiters");
    }
    if (!looksLikeEmail(form.email)) {
        return message(400, "Invalid email address");
    }
    if (form.password.size() < kMinPasswordLength) {
        return message(400, "Password must be at least 6 characters");
    }
    const auto &outlets = m_restaurants[manager.restaurant].outlets;
    if (std::none_of(outlets.begin(), outlets.end(), [&](const Outlet &o) { return o.id == form.outletId; })) {
        return message(400, "Unknown outlet");
    }
    if (findAccountByEmail(form.email) != nullptr) {
        return message(409, "Email already registered");
    }
    const int id = addAccount(
        {0, form.email, form.password, form.name, {}, "waiter", manager.restaurant, static_cast<int>(form.outletId)});
    return {201, Json{{"message", "Waiter created"}, {"id", id}}};
}

Reply Store::sendSms(int accountId, const std::string &phone, const std::string &table, std::int64_t outletId)
{
    if (!isIndianMobile(phone)) {
        return message(400, "Invalid phone number");
    }
    if (table.empty()) {
        return message(400, "Table number is required");
    }
    const std::lock_guard lock(m_mutex);
    const auto &outlets = restaurantOf(accountId).outlets;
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

Reply Store::loyaltySummary(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    const auto &restaurant = restaurantOf(accountId);
    const auto members = static_cast<int>(restaurant.members.size());
    const auto engaged = std::count_if(restaurant.members.begin(), restaurant.members.end(),
        [](const auto &item) { return item.second.redemptions > 0; });
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.1f%%", members == 0 ? 0.0 : 100.0 * static_cast<double>(engaged) / members);
    return {200,
        Json{
            {"total_members", members}, {"total_redemptions", restaurant.totalRedemptions}, {"engagement_rate", rate}}};
}

Reply Store::topCustomers(int accountId) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<const LoyaltyMember *> ranked;
    for (const auto &[phone, member] : restaurantOf(accountId).members) {
        ranked.push_back(&member);
    }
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

Reply Store::winBack(std::optional<int> accountId, const std::string &phone, std::int64_t points)
{
    if (!isIndianMobile(phone)) {
        return message(400, "Invalid phone number");
    }
    const std::lock_guard lock(m_mutex);
    auto &restaurant = restaurantOf(accountId);
    auto [it, created] = restaurant.members.try_emplace(phone);
    auto &member = it->second;
    if (created) {
        member.phone = phone;
        member.name = "Guest";
        for (const auto &entry : restaurant.feedback) {
            if (entry.customerPhone == phone) {
                member.name = entry.customerName;
                member.lastVisit = entry.createdAt;
                break;
            }
        }
    }
    member.points += points;
    return {200,
        Json{{"success", true}, {"customer_phone", phone}, {"points_added", points}, {"total_points", member.points}}};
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

Reply Store::sendRedemptionOtp(std::optional<int> accountId, const RedemptionRequest &request)
{
    if (request.tableNumber.empty()) {
        return message(400, "Table number is required");
    }
    std::string code;
    {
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
        m_pendingOtps[{restaurant, request.phone}]
            = PendingOtp{code, request.optionId, std::chrono::steady_clock::now() + kOtpLifetime, 0};
    }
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
    if (std::chrono::steady_clock::now() > pending->second.expires) {
        m_pendingOtps.erase(pending);
        return message(400, "OTP expired");
    }
    if (pending->second.code != request.otp || pending->second.optionId != request.optionId) {
        // Six digits are guessable given enough tries.
        if (++pending->second.failedAttempts >= kMaxOtpAttempts) {
            m_pendingOtps.erase(pending);
        }
        return message(400, "Invalid OTP");
    }
    m_pendingOtps.erase(pending);

    auto &restaurant = m_restaurants[restaurantIndex];
    auto &member = restaurant.members.at(request.phone);
    const auto option = findOption(request.optionId);
    if (!option || member.points < option->pointsRequired) {
        return message(400, "Insufficient points");
    }
    member.points -= option->pointsRequired;
    ++member.redemptions;
    ++restaurant.totalRedemptions;

    std::string code;
    do {
        code = "RDM-" + randomText(6, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    } while (!m_redemptionCodes.insert(code).second);
    return {200, Json{{"success", true}, {"redemption_code", code}, {"points_left", member.points}}};
}

} // namespace demo
