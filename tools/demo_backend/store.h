#pragma once

// The backend's whole state, in memory, behind one mutex: accounts, sessions,
// restaurants with their feedback and loyalty members, and pending one-time
// codes. Each operation answers with the status and JSON body to send.
// Its operations are defined by subject: store_users.cpp, store_feedback.cpp,
// store_loyalty.cpp and store_qr.cpp.

#include "data.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace demo {

using Json = nlohmann::ordered_json;

struct Reply
{
    int status = 200;
    Json body;
};

Reply message(int status, const std::string &text);

struct SignupForm
{
    std::string email;
    std::string password;
    std::string name;
    std::string phone;
    std::string restaurantName;
    std::string restaurantLocation;
    std::string reviewLink;
};

struct WaiterForm
{
    std::string name;
    std::string email;
    std::string password;
    std::int64_t outletId = 0;
};

struct RedemptionRequest
{
    std::string phone;
    std::int64_t optionId = 0;
    std::string tableNumber;
    std::string otp; // verification only
};

class Store
{
public:
    // Told about every one-time code created, so that the demo can show it:
    // there is no real phone to send it to.
    using OtpNotifier = std::function<void(const std::string &phone, const std::string &otp)>;

    // Session tokens are signed with tokenKey, so that they stay valid when the demo restarts
    // with the same key.
    Store(EpochMs now, OtpNotifier notifyOtp, std::string tokenKey);

    // The account behind a bearer token, if the token carries a valid signature and names an
    // account that exists.
    std::optional<int> accountForToken(const std::string &token) const;

    Reply login(const std::string &email, const std::string &password);
    Reply signup(const SignupForm &form);

    Reply feedback(int accountId) const;
    // New feedback for the demo restaurant, as if a guest had just sent it; the entry added.
    FeedbackEntry addArrivingFeedback(EpochMs now, std::uint64_t seed);
    Reply orderDetails(const std::string &tableNumber, EpochMs feedbackTime) const;
    Reply outlets(int accountId) const;
    Reply createWaiter(int accountId, const WaiterForm &form);
    // Recorded in the outbox, never sent: the demo has no SMS gateway.
    Reply sendSms(int accountId, const std::string &phone, const std::string &table, std::int64_t outletId);
    std::size_t outboxSize() const;
    Reply loyaltySummary(int accountId) const;
    Reply topCustomers(int accountId) const;
    Reply redemptionOptions() const;

    // The table QR screen: the restaurant profile, and each outlet's payment QR image or UPI link.
    Reply restaurantProfile(int accountId) const;
    Reply saveGpayQr(int accountId, std::int64_t outletId, std::string image);
    Reply saveGpayUpi(int accountId, std::int64_t outletId, const std::string &upiLink);
    std::optional<std::string> gpayQrImage(int accountId, std::int64_t outletId) const;

    // These also serve callers without a session; they then act on the demo
    // restaurant.
    Reply winBack(std::optional<int> accountId, const std::string &phone, std::int64_t points);
    Reply customerByPhone(std::optional<int> accountId, const std::string &phone) const;
    Reply sendRedemptionOtp(std::optional<int> accountId, const RedemptionRequest &request);
    Reply verifyRedemptionOtp(std::optional<int> accountId, const RedemptionRequest &request);

private:
    struct Account
    {
        int id = 0;
        std::string email; // lower case
        std::string password;
        std::string name;
        std::string phone;
        std::string role;
        std::size_t restaurant = 0;
        std::optional<int> outletId;
    };

    struct PendingOtp
    {
        std::string code;
        std::int64_t optionId = 0;
        std::chrono::steady_clock::time_point expires;
        int failedAttempts = 0;
    };

    const Account *findAccountByEmail(const std::string &email) const;
    const RestaurantData &restaurantOf(std::optional<int> accountId) const;
    RestaurantData &restaurantOf(std::optional<int> accountId);
    std::size_t restaurantIndexOf(std::optional<int> accountId) const;
    std::string startSession(int accountId);
    std::optional<RedemptionOption> findOption(std::int64_t id) const;
    int addAccount(Account account);

    mutable std::mutex m_mutex;
    OtpNotifier m_notifyOtp;
    std::vector<RestaurantData> m_restaurants; // the first one is the demo restaurant
    std::vector<Account> m_accounts; // id = index + 1
    std::string m_tokenKey;
    struct OutboxSms
    {
        std::string phone;
        std::string table;
        std::int64_t outletId = 0;
    };
    std::vector<OutboxSms> m_outbox;
    std::map<std::pair<std::size_t, std::string>, PendingOtp> m_pendingOtps; // (restaurant, phone)
    std::set<std::string> m_redemptionCodes;
    std::vector<RedemptionOption> m_options;
    int m_nextOutletId = 1;
};

} // namespace demo
