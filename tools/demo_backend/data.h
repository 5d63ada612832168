#pragma once

// The demo restaurant's records and the generator of its seed data. Nothing
// here knows about HTTP; the store and the routes build on these types.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// Milliseconds since the Unix epoch, UTC.
using EpochMs = std::int64_t;

// "2026-11-30T19:42:10.123Z"
std::string formatIsoUtc(EpochMs ms);

// Reads "YYYY-MM-DD HH:MM:SS[.fraction][Z]" (a "T" may stand for the space);
// sub-millisecond digits are dropped. Anything else gives nothing.
std::optional<EpochMs> parseUtcTimestamp(const std::string &text);

// Ten digits, the first one 6 to 9.
bool isIndianMobile(const std::string &phone);

// Prices are kept in paise so that sums stay exact; the routes write whole
// rupees as integers and the rest as reals.
using Paise = std::int64_t;

struct Outlet
{
    int id = 0;
    std::string name;
    std::string address;
    // The payment QR: the image uploaded last, and what the outlet list shows for it (its
    // address, or the UPI link saved instead); absent when neither was given.
    std::string gpayQrImage = {};
    std::optional<std::string> gpayQrValue = {};
};

struct OrderLine
{
    std::string name;
    int quantity = 1;
    Paise unitPrice = 0;
};

struct Order
{
    std::string orderId;
    std::vector<OrderLine> items;
    std::string paymentType;
};

struct FeedbackEntry
{
    int id = 0;
    std::string customerName;
    std::string customerPhone;
    int outletId = 0;
    std::string outletName;
    std::string tableNumber;
    std::string comment;
    int foodRating = 5;
    int serviceRating = 5;
    EpochMs createdAt = 0;
    Order order;
};

struct LoyaltyMember
{
    std::string name;
    std::string phone;
    std::int64_t points = 0;
    std::optional<EpochMs> lastVisit;
    int redemptions = 0;
};

struct RedemptionOption
{
    int id = 0;
    std::string title;
    std::int64_t pointsRequired = 0;
};

// Everything one restaurant owns.
struct RestaurantData
{
    std::string name;
    std::string location;
    std::string reviewLink;
    std::vector<Outlet> outlets;
    std::vector<FeedbackEntry> feedback; // newest first
    std::map<std::string, LoyaltyMember> members; // by phone
    int totalRedemptions = 0;
};

// The demo restaurant: two outlets, eight weeks of feedback ending at `now`
// and the loyalty members behind it. Same content on every start; only the
// dates move with `now`.
RestaurantData makeDemoRestaurant(EpochMs now);

// A guest's feedback arriving now at one of the restaurant's outlets, about one in three
// unhappy; seed chooses the guest, table, order, ratings and comment. Id and order id are left
// to the caller.
FeedbackEntry makeArrivingFeedback(const RestaurantData &data, EpochMs now, std::uint64_t seed);

std::vector<RedemptionOption> redemptionCatalogue();

} // namespace demo
