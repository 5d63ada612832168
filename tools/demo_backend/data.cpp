/*
 * Generates the demo restaurant's data and converts between epoch milliseconds and UTC text.
 * makeDemoRestaurant() builds guests, feedback, members and redemptions in one go, while
 * makeArrivingFeedback() makes a single further entry from such data. Both pass one DemoRandom by
 * reference through the helpers, so the order of the draws is part of the result: adding, removing
 * or moving a draw changes everything generated after it. An order has to be made before its
 * rating, because the comment may name one of its dishes. Times are drawn in local time and stored
 * as UTC.
 */
#include "data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

namespace demo {

namespace {

// EpochMs counts milliseconds, so each unit below is a multiple of this one.
constexpr EpochMs kSecond = 1000;
constexpr EpochMs kMinute = 60 * kSecond;
constexpr EpochMs kHour = 60 * kMinute;
constexpr EpochMs kDay = 24 * kHour;
// Bengaluru is UTC+05:30; opening hours are local.
constexpr EpochMs kIstOffset = 5 * kHour + 30 * kMinute;

constexpr int kFeedbackCount = 320;
// Days are drawn as 0 to 55 back from today, so the window includes today.
constexpr int kFeedbackDays = 56;

// SplitMix64: small, fast and the same sequence on every platform, unlike the
// standard distributions.
class DemoRandom
{
public:
    // The seed is the whole state, so equal seeds give equal sequences.
    explicit DemoRandom(std::uint64_t seed)
        : m_state(seed)
    { }

    std::uint64_t next()
    {
        // The state only advances by a fixed step; the lines below scramble a copy of it. Unsigned
        // overflow wraps by definition, which the algorithm depends on.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n).
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
    // Both ends are included: between(6, 9) is 6 + below(4), so 6, 7, 8 or 9. hi must not be less
    // than lo, or below() gets a range that is not positive.
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

    // items must not be empty, since below(0) would divide by zero. The result refers into items
    // and lives only as long as they do.
    template <typename T> const T &pick(const std::vector<T> &items)
    {
        return items[static_cast<std::size_t>(below(static_cast<std::int64_t>(items.size())))];
    }

private:
    std::uint64_t m_state;
};

struct Guest
{
    std::string name;
    std::string phone;
    int visitWeight = 1; // regulars come back more often
};

enum class Course { Starter, Main, Bread, Dessert, Drink };

// A line of the menu. The price is in paise, a hundredth of a rupee, so 28000 is 280 rupees.
struct Dish
{
    std::string name;
    Paise price;
    Course course;
};

// Built once on first use and constant afterwards, so makeOrder() can hold pointers to its dishes.
const std::vector<Dish> &menu()
{
    static const std::vector<Dish> dishes = {
        {"Paneer Tikka", 28000, Course::Starter},
        {"Chicken 65", 32000, Course::Starter},
        {"Hara Bhara Kebab", 24000, Course::Starter},
        {"Fish Amritsari", 38000, Course::Starter},
        {"Samosa Chaat", 14950, Course::Starter},
        {"Dahi Puri", 12000, Course::Starter},
        {"Butter Chicken", 42000, Course::Main},
        {"Dal Makhani", 29000, Course::Main},
        {"Hyderabadi Biryani", 39000, Course::Main},
        {"Malai Kofta", 31000, Course::Main},
        {"Kashmiri Rogan Josh", 46000, Course::Main},
        {"Prawn Moilee", 49000, Course::Main},
        {"Palak Paneer", 30000, Course::Main},
        {"Chole Bhature", 22000, Course::Main},
        {"Masala Dosa", 16000, Course::Main},
        {"Garlic Naan", 8950, Course::Bread},
        {"Butter Naan", 7000, Course::Bread},
        {"Tandoori Roti", 4500, Course::Bread},
        {"Laccha Paratha", 6500, Course::Bread},
        {"Crème Brûlée", 26000, Course::Dessert},
        {"Gulab Jamun", 14000, Course::Dessert},
        {"Rasmalai", 16000, Course::Dessert},
        {"Gajar Halwa", 17950, Course::Dessert},
        {"Mango Lassi", 14000, Course::Drink},
        {"Masala Chai", 6000, Course::Drink},
        {"Café Mocha", 18000, Course::Drink},
        {"Fresh Lime Soda", 9950, Course::Drink},
        {"Filter Coffee", 7000, Course::Drink},
    };
    return dishes;
}

// The first guests leave feedback; the last few are members who have not
// written any yet.
constexpr std::size_t kMembersWithoutFeedback = 6;

// Names with their visit weight. The position matters: the last kMembersWithoutFeedback names
// never enter the draw for feedback, so with 40 names the first 34 write it.
const std::vector<std::pair<std::string, int>> &guestNames()
{
    static const std::vector<std::pair<std::string, int>> names = {
        {"Rahul Mehta", 5},
        {"Zoë Fernandes", 3},
        {"José Álvarez", 2},
        {"Anaïs Dubois", 2},
        {"Søren Madsen", 1},
        {"Priya Raghavan", 5},
        {"Aarav Sharma", 3},
        {"Ananya Iyer", 4},
        {"Vikram Nair", 2},
        {"Sneha Kulkarni", 3},
        {"Arjun Reddy", 4},
        {"Meera Pillai", 2},
        {"Karthik Subramanian", 3},
        {"Divya Menon", 2},
        {"Rohan Kapoor", 1},
        {"Isha Banerjee", 2},
        {"Aditya Joshi", 3},
        {"Kavya Hegde", 2},
        {"Siddharth Rao", 1},
        {"Nandini Gowda", 4},
        {"Farhan Qureshi", 2},
        {"Lakshmi Narayan", 3},
        {"Neha Agarwal", 1},
        {"Manish Tiwari", 2},
        {"Pooja Shetty", 3},
        {"Varun Malhotra", 1},
        {"Ritu Chawla", 2},
        {"Imran Sheikh", 1},
        {"Deepika Bhat", 2},
        {"Gaurav Saxena", 1},
        {"Tanvi Deshpande", 2},
        {"Nikhil Bose", 1},
        {"Shruti Patil", 2},
        {"Aman Gupta", 1},
        {"Björn Lindqvist", 1},
        {"Chloé Martin", 1},
        {"Fatima Siddiqui", 1},
        {"Harpreet Kaur", 1},
        {"Sanjay Krishnan", 1},
        {"Ayesha Khan", 1},
    };
    return names;
}

// Templates hold "{dish}" at most once, because fillDish() replaces only the first one.
const std::vector<std::string> kHappyComments = {
    "Loved the {dish}! Will definitely come back.",
    "Great ambience and quick service.",
    "The {dish} was cooked to perfection.",
    "Friendly staff, special thanks to our server.",
    "Best {dish} in Bengaluru, hands down.",
    "Perfect spot for a family dinner.",
    "Portions were generous and the {dish} was delicious.",
    "Came for a birthday — the team made it special 🎂",
    "The complimentary masala chai was a lovely touch.",
    "Everything was spot on. 10/10.",
    "Great value for money. The {dish} is a must-try.",
    "Beautiful plating, and the {dish} tasted as good as it looked.",
};

const std::vector<std::string> kOkayComments = {
    "Food was good but we waited a while for the table.",
    "{dish} was decent, a little too oily for my taste.",
    "Nice place, but it was quite noisy tonight.",
    "Service was a bit slow during the rush.",
    "Good food, prices slightly on the higher side.",
    "The {dish} could use more spice.",
    "Okay experience overall. Parking was a pain.",
};

const std::vector<std::string> kBadFoodComments = {
    "The {dish} arrived cold after a long wait.",
    "The {dish} was far too salty. Not up to your usual standard.",
    "Found the {dish} undercooked. Disappointed.",
    "Order was mixed up — we got the wrong {dish}.",
    "The {dish} tasted stale, and the portion was tiny for the price.",
};

// These complain about service and name no dish; fillDish() returns them unchanged.
const std::vector<std::string> kBadServiceComments = {
    "Staff seemed disinterested; had to ask twice for water.",
    "Waited 40 minutes before anyone took our order.",
    "The bill had an item we never ordered.",
    "Our server was rude when we asked for the bill to be split.",
    "AC wasn't working and nobody seemed to care.",
};

std::string fillDish(const std::string &templ, const std::string &dish)
{
    std::string text = templ;
    const std::string marker = "{dish}";
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), dish);
    }
    return text;
}

// Gives every name a distinct ten-digit number that starts with 6 to 9, the form isIndianMobile()
// accepts. The numbers depend on the state of random, so another seed gives the same names other
// numbers.
std::vector<Guest> makeGuests(DemoRandom &random)
{
    std::vector<Guest> guests;
    // The fixed number is reserved up front, so no other guest can draw it wherever they stand in
    // the list.
    std::set<std::string> taken = {"9876543210"};
    for (const auto &[name, weight] : guestNames()) {
        Guest guest{name, {}, weight};
        if (name == "Rahul Mehta") {
            // A fixed number to try the redemption flow with.
            guest.phone = "9876543210";
        } else {
            do {
                guest.phone = std::to_string(random.between(6, 9));
                for (int digit = 0; digit < 9; ++digit) {
                    guest.phone += static_cast<char>('0' + random.below(10));
                }
            } while (!taken.insert(guest.phone).second);
        }
        guests.push_back(std::move(guest));
    }
    return guests;
}

// Draws one order. A main course is added unconditionally, so the order is never empty, which
// memorableDish() relies on.
Order makeOrder(DemoRandom &random)
{
    auto dishesOf = [](Course course) {
        std::vector<const Dish *> found;
        for (const auto &dish : menu()) {
            if (dish.course == course) {
                found.push_back(&dish);
            }
        }
        return found;
    };
    auto addLine = [&random](Order &order, const std::vector<const Dish *> &choices, int maxQuantity) {
        const Dish *dish = random.pick(choices);
        // A dish already ordered is not added again, so an order has no two lines for the same
        // dish. The second main course can vanish this way.
        for (const auto &line : order.items) {
            if (line.name == dish->name) {
                return;
            }
        }
        // The price is that of one piece; the quantity is kept beside it, not multiplied in.
        order.items.push_back({dish->name, static_cast<int>(random.between(1, maxQuantity)), dish->price});
    };

    Order order;
    if (random.chance(50)) {
        addLine(order, dishesOf(Course::Starter), 2);
    }
    addLine(order, dishesOf(Course::Main), 2);
    // A second main course, with quantity 1 at most, in about two orders of five.
    if (random.chance(40)) {
        addLine(order, dishesOf(Course::Main), 1);
    }
    if (random.chance(70)) {
        addLine(order, dishesOf(Course::Bread), 4);
    }
    if (random.chance(35)) {
        addLine(order, dishesOf(Course::Dessert), 2);
    }
    if (random.chance(60)) {
        addLine(order, dishesOf(Course::Drink), 3);
    }
    const auto roll = random.below(100);
    // One roll split into ranges: 0-54 is UPI, 55-84 Card and 85-99 Cash, so 55, 30 and 15
    // percent.
    order.paymentType = roll < 55 ? "UPI" : roll < 85 ? "Card" : "Cash";
    return order;
}

// A dish worth talking about: not the bread or the drinks.
std::string memorableDish(DemoRandom &random, const Order &order)
{
    std::vector<std::string> names;
    for (const auto &line : order.items) {
        const auto &dishes = menu();
        // Order lines carry only the name, so the course has to be looked up in the menu.
        const auto dish
            = std::find_if(dishes.begin(), dishes.end(), [&](const Dish &d) { return d.name == line.name; });
        if (dish != dishes.end() && dish->course != Course::Bread && dish->course != Course::Drink) {
            names.push_back(line.name);
        }
    }
    // The first line is the fallback for an order of bread and drinks alone; the order must have
    // at least one line.
    return names.empty() ? order.items.front().name : random.pick(names);
}

// Sets both ratings and a comment that suits them. entry.order must be filled already.
// unhappyPercent is the share of bad visits; a further 16 percent are middling and the rest happy,
// so the default of 20 gives 20, 16 and 64.
void rateAndComment(DemoRandom &random, FeedbackEntry &entry, int unhappyPercent = 20)
{
    const auto roll = random.below(100);
    // Drawn before the branch even if the chosen template names no dish.
    const std::string dish = memorableDish(random, entry.order);
    std::string templ;
    if (roll < unhappyPercent) {
        // Unhappy: the food, the service or both went wrong.
        const auto what = random.below(3);
        entry.foodRating = what == 1 ? static_cast<int>(random.between(3, 4)) : static_cast<int>(random.between(1, 2));
        entry.serviceRating
            = what == 0 ? static_cast<int>(random.between(2, 4)) : static_cast<int>(random.between(1, 2));
        // Bad food takes precedence: if both went wrong, the comment is about the food.
        templ = entry.foodRating < 3 ? random.pick(kBadFoodComments) : random.pick(kBadServiceComments);
    } else if (roll < unhappyPercent + 16) {
        entry.foodRating = static_cast<int>(random.between(3, 4));
        // Food at 4 forces service to 3, so a middling visit never has both ratings at 4 or more.
        entry.serviceRating = entry.foodRating == 4 ? 3 : static_cast<int>(random.between(3, 5));
        templ = random.pick(kOkayComments);
    } else {
        entry.foodRating = random.chance(65) ? 5 : 4;
        entry.serviceRating = random.chance(60) ? 5 : 4;
        templ = random.pick(kHappyComments);
    }
    // About 6 in 100 guests leave ratings without words.
    entry.comment = random.chance(6) ? std::string() : fillDish(templ, dish);
}

// Lunch 12:00-15:30 or dinner 19:00-23:15, local time, as an offset into the day.
EpochMs openingHoursTime(DemoRandom &random)
{
    // Three in ten visits are lunches. The length below is picked by comparing start, so both
    // lines must use the same lunch hour.
    const EpochMs start = random.chance(30) ? 12 * kHour : 19 * kHour;
    const EpochMs length = start == 12 * kHour ? 3 * kHour + 30 * kMinute : 4 * kHour + 15 * kMinute;
    // below() excludes its limit, so the closing moment itself is never drawn.
    return start + random.below(length);
}

std::string tableFor(DemoRandom &random, int outletId)
{
    // Indiranagar labels its tables "T1".."T14", Koramangala just numbers them.
    return outletId == 1 ? "T" + std::to_string(random.between(1, 14)) : std::to_string(random.between(1, 18));
}

} // namespace

// Writes "YYYY-MM-DDTHH:MM:SS.mmmZ", a form parseUtcTimestamp() reads back for four-digit years.
std::string formatIsoUtc(EpochMs ms)
{
    // Division truncates towards zero, so negative times are shifted to round down and the
    // milliseconds stay within 0-999. For ms = -1, (-1 - 999) / 1000 is -1 and millis becomes 999:
    // the last millisecond of 1969.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int millis = static_cast<int>(ms - static_cast<EpochMs>(seconds) * 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buffer;
}

// Reads a UTC time with a space or 'T' in the middle, an optional fraction and an optional 'Z'.
// Text that does not fit gives nullopt.
std::optional<EpochMs> parseUtcTimestamp(const std::string &text)
{
    // Fixed layout "YYYY-MM-DD?HH:MM:SS" first, then the optional tail.
    if (text.size() < 19) {
        return std::nullopt;
    }
    // Accepts digits alone, so signs and blanks within a field are refused.
    auto digits = [&text](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-'
        || (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    // Each field is checked by itself; second 60 is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }

    std::size_t pos = 19;
    int millis = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t first = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            // Digits after the third are read but dropped, so ".123456" gives 123.
            if (pos - first < 3) {
                millis = millis * 10 + (text[pos] - '0');
            }
            ++pos;
        }
        // A dot with no digit after it is an error.
        if (pos == first) {
            return std::nullopt;
        }
        // Pads a short fraction to milliseconds: ".5" reads as 5 and is scaled twice to 500.
        for (std::size_t scale = pos - first; scale < 3; ++scale) {
            millis *= 10;
        }
    }
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    }
    // Anything left over makes the text invalid, so an offset such as "+05:30" is refused rather
    // than ignored.
    if (pos != text.size()) {
        return std::nullopt;
    }

    std::tm utc{};
    utc.tm_year = *year - 1900;
    utc.tm_mon = *month - 1;
    utc.tm_mday = *day;
    utc.tm_hour = *hour;
    utc.tm_min = *minute;
    utc.tm_sec = *second;
    // timegm() takes the fields as UTC; mktime() would apply the time zone of the machine.
    return static_cast<EpochMs>(timegm(&utc)) * 1000 + millis;
}

// Ten ASCII digits starting with 6 to 9, with no country code, spaces or dashes. The size is
// tested first, so phone[0] exists.
bool isIndianMobile(const std::string &phone)
{
    return phone.size() == 10 && phone[0] >= '6' && phone[0] <= '9'
        && std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Builds the whole data set from a fixed seed, so names, phones and menu choices do not depend on
// chance between runs with the same now. A different now can change more than the dates, since it
// decides which weekdays and times are refused and so how many draws are used.
RestaurantData makeDemoRestaurant(EpochMs now)
{
    DemoRandom random(20240611);

    RestaurantData data;
    data.name = "Spice Route Bistro";
    data.location = "Bengaluru";
    data.reviewLink = "https://g.page/r/spice-route-bistro/review";
    data.outlets = {
        {1, "Spice Route — Indiranagar", "100 Feet Road, HAL 2nd Stage, Indiranagar, Bengaluru 560038"},
        {2, "Spice Route — Koramangala", "80 Feet Road, 4th Block, Koramangala, Bengaluru 560034"},
    };

    const std::vector<Guest> guests = makeGuests(random);
    // Holds pointers into guests, which is const and so cannot reallocate under them. A guest of
    // weight 5 takes five of the 78 slots, about 20 of the 320 entries.
    std::vector<const Guest *> visitors; // weighted by how often each guest comes
    // Written as a sum because guests.size() - kMembersWithoutFeedback would wrap around if there
    // were fewer guests than that.
    for (std::size_t i = 0; i + kMembersWithoutFeedback < guests.size(); ++i) {
        for (int w = 0; w < guests[i].visitWeight; ++w) {
            visitors.push_back(&guests[i]);
        }
    }

    // The offset is added before rounding down so that the local date counts: at 20:00 UTC it is
    // 01:30 in Bengaluru, already the next day.
    const EpochMs todayLocal = (now + kIstOffset) / kDay * kDay; // local midnight, as if it were UTC
    // No two entries may share both table and time. The two outlets label tables differently, so
    // the table number alone keeps them apart.
    std::set<std::pair<std::string, EpochMs>> usedMoments;
    std::vector<FeedbackEntry> entries;
    entries.reserve(kFeedbackCount);
    for (int i = 0; i < kFeedbackCount; ++i) {
        FeedbackEntry entry;
        const Guest &guest = *random.pick(visitors);
        entry.customerName = guest.name;
        entry.customerPhone = guest.phone;
        const Outlet &outlet = data.outlets[random.chance(55) ? 0 : 1];
        entry.outletId = outlet.id;
        entry.outletName = outlet.name;
        entry.tableNumber = tableFor(random, outlet.id);
        entry.order = makeOrder(random);
        rateAndComment(random, entry);

        // Weekends are busier: a weekday draw is kept only two times in three.
        EpochMs created = 0;
        // Draws day and time together until both are accepted. The guest, order and ratings above
        // are kept, so refusals do not skew them.
        for (;;) {
            const EpochMs dayStart = todayLocal - random.below(kFeedbackDays) * kDay;
            const std::time_t daySeconds = static_cast<std::time_t>(dayStart / 1000);
            std::tm local{};
            // dayStart is local midnight written as if it were UTC, so gmtime_r() yields the local
            // weekday.
            gmtime_r(&daySeconds, &local);
            // tm_wday counts from Sunday as 0, so Friday (5) is treated as weekend too.
            const bool weekend = local.tm_wday == 0 || local.tm_wday == 5 || local.tm_wday == 6;
            if (!weekend && random.chance(33)) {
                continue;
            }
            // Taking the offset off again turns local time into UTC: 19:00 local is stored as
            // 13:30 UTC.
            created = dayStart + openingHoursTime(random) - kIstOffset;
            // A draw for today can lie in the future and is refused. The time is tested first, so
            // refused moments are not entered in usedMoments.
            if (created <= now && usedMoments.insert({entry.tableNumber, created}).second) {
                break;
            }
        }
        entry.createdAt = created;
        entries.push_back(std::move(entry));
    }

    // Ascending for now, so that ids and order numbers below grow with time.
    std::sort(entries.begin(), entries.end(),
        [](const FeedbackEntry &a, const FeedbackEntry &b) { return a.createdAt < b.createdAt; });
    std::map<int, int> orderNumbers = {{1, 20417}, {2, 11862}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto &entry = entries[i];
        entry.id = static_cast<int>(i) + 1;
        // Each outlet has its own counter, advanced after use: the earliest order of outlet 1 is
        // "IND-20417", its next "IND-20418".
        entry.order.orderId = (entry.outletId == 1 ? "IND-" : "KOR-") + std::to_string(orderNumbers[entry.outletId]++);
    }
    // Newest first from here on; the member loop below depends on it.
    std::reverse(entries.begin(), entries.end());

    // Every guest is a loyalty member; visits earn points, some were spent.
    std::map<std::string, int> visits;
    for (const auto &entry : entries) {
        auto &member = data.members[entry.customerPhone];
        // The first entry met for a phone is the guest's latest, so lastVisit is set once and
        // older entries leave it alone.
        if (!member.lastVisit) {
            member.name = entry.customerName;
            member.phone = entry.customerPhone;
            member.lastVisit = entry.createdAt;
        }
        ++visits[entry.customerPhone];
    }
    for (const auto &guest : guests) {
        auto &member = data.members[guest.phone];
        if (!member.lastVisit) {
            member.name = guest.name;
            member.phone = guest.phone;
            // Guests without feedback were last here 60 to 150 days ago at 20:00 local time. That
            // lies before the feedback window, so the missing entries do not contradict it.
            member.lastVisit = todayLocal - random.between(60, 150) * kDay + 20 * kHour - kIstOffset;
        }
        // Ten points a visit plus 20 to 300 in steps of ten: four visits give 60 to 340. A guest
        // without feedback has 0 visits here.
        member.points = 10 * visits[guest.phone] + 10 * random.between(2, 30);
    }
    // Must follow the loop, which gives this member a random total as well.
    data.members["9876543210"].points = 540;

    // 17 of the 40 members have redeemed something: 42.5% engagement.
    std::vector<std::string> phones;
    for (const auto &guest : guests) {
        phones.push_back(guest.phone);
    }
    // A Fisher-Yates shuffle: each position from the end swaps with a random one up to and
    // including itself. Taking the first 17 afterwards picks distinct members.
    for (std::size_t i = phones.size(); i > 1; --i) {
        std::swap(phones[i - 1], phones[static_cast<std::size_t>(random.below(static_cast<std::int64_t>(i)))]);
    }
    for (std::size_t i = 0; i < 17 && i < phones.size(); ++i) {
        auto &member = data.members[phones[i]];
        member.redemptions = static_cast<int>(random.between(1, 5));
        // The total is summed along with the members' own counts, so the two agree.
        data.totalRedemptions += member.redemptions;
    }

    // Moved last, because the steps above still read entries.
    data.feedback = std::move(entries);
    return data;
}

// Makes one entry dated now; equal data, now and seed give an equal entry. The entry id and order
// number are not set here. data needs at least one outlet.
FeedbackEntry makeArrivingFeedback(const RestaurantData &data, EpochMs now, std::uint64_t seed)
{
    DemoRandom random(seed);
    FeedbackEntry entry;
    // Mostly a known guest (a loyalty member); now and then someone new.
    if (!data.members.empty() && !random.chance(25)) {
        auto member = data.members.begin();
        std::advance(member, random.below(static_cast<std::int64_t>(data.members.size())));
        // Name and phone come from the same member, so the entry matches an existing account.
        entry.customerName = member->second.name;
        entry.customerPhone = member->first;
    } else {
        // The names come from the usual list, but this seed draws new numbers, so the guest is
        // normally unknown by phone. The guest with the fixed number keeps it.
        const std::vector<Guest> guests = makeGuests(random);
        const Guest &guest = random.pick(guests);
        entry.customerName = guest.name;
        entry.customerPhone = guest.phone;
    }
    // chance() stands first so that a draw is used even with a single outlet, which then is always
    // taken.
    const Outlet &outlet = data.outlets[random.chance(55) || data.outlets.size() < 2 ? 0 : 1];
    entry.outletId = outlet.id;
    entry.outletName = outlet.name;
    entry.tableNumber = tableFor(random, outlet.id);
    entry.order = makeOrder(random);
    // About one guest in three unhappy, so that alerts come often enough to be seen.
    rateAndComment(random, entry, 33);
    entry.createdAt = now;
    return entry;
}

std::vector<RedemptionOption> redemptionCatalogue()
{
    return {
        {1, "Free Masala Chai", 50},
        {2, "Dessert on the house", 120},
        {3, "10% off the bill", 200},
        {4, "Dinner for two", 1000},
    };
}

} // namespace demo
