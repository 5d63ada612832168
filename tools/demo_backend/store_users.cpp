// The store's part for users and sessions: accounts, signed session tokens, login, sign-up and
// waiter accounts.

#include "store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>

namespace demo {

namespace {

constexpr std::size_t kMinPasswordLength = 6;
// Thirty days, or 2,592,000 seconds.
constexpr std::int64_t kTokenLifetimeSeconds = 30LL * 24 * 60 * 60;

// Collects bits and emits a character for every six, without "=" padding. The single byte 77
// (01001101) gives 010011, which is T, and the leftover 01 is filled up to 010000, which is Q.
std::string base64Url(const std::string &bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        // Old bits shifted off the top do no harm: the buffer is unsigned and at most 12 of its
        // low bits are still waiting here.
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

// The reverse of base64Url. A character outside the alphabet, including "=", makes the whole text
// invalid, while an empty text decodes to an empty string. Leftover bits that do not fill a byte
// are dropped: "TQ" carries 12 bits and yields the one byte 77.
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

// Returns the 32 raw digest bytes, not hex. The length is passed explicitly because the digest may
// contain zero bytes.
std::string hmacSha256(const std::string &key, const std::string &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
        data.size(), digest, &length);
    return std::string(reinterpret_cast<const char *>(digest), length);
}

// Uses the wall clock because issue times are compared across restarts, where a steady clock's
// starting point may differ.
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

// Checks only the shape: exactly one "@" with text on both sides and no spaces, tabs or line
// breaks. "a@b" passes, while "@b", "a@" and "a@b@c" do not.
bool looksLikeEmail(const std::string &email)
{
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos
        && email.find_first_of(" \t\r\n") == std::string::npos;
}

} // namespace

// Overwrites the id passed in with the next position plus one, so with two accounts stored the new
// one gets 3. Lookups index m_accounts by id - 1, so accounts must not be removed or reordered.
// Callers check for duplicate e-mails first.
int Store::addAccount(Account account)
{
    account.id = static_cast<int>(m_accounts.size()) + 1;
    account.email = lowerCase(account.email);
    m_accounts.push_back(std::move(account));
    return m_accounts.back().id;
}

// Stored addresses are lower case, so lowering the argument makes the match ignore case. The
// pointer may dangle after the next addAccount, which can reallocate the vector.
const Store::Account *Store::findAccountByEmail(const std::string &email) const
{
    const std::string key = lowerCase(email);
    const auto found = std::find_if(
        m_accounts.begin(), m_accounts.end(), [&](const Account &account) { return account.email == key; });
    return found == m_accounts.end() ? nullptr : &*found;
}

// A token is "<payload>.<signature>", both base64url: the payload names the account (id and
// e-mail, so that an account made after a restart under the same id is not taken over) and
// when it was issued; the signature is HMAC-SHA256 over the payload with the demo's key. Nothing
// is kept in memory, so a console's stored session survives a restart of the demo.
std::string Store::startSession(int accountId)
{
    // The id must belong to an existing account, as it is used as an index without a check.
    const Account &account = m_accounts[static_cast<std::size_t>(accountId) - 1];
    const std::string payload
        = base64Url(Json{{"sub", accountId}, {"email", account.email}, {"iat", unixSeconds()}}.dump());
    return payload + "." + base64Url(hmacSha256(m_tokenKey, payload));
}

// Verifies the signature before decoding or parsing the payload, then checks the claims, the age
// and finally the account. Each failure gives the same nullopt.
std::optional<int> Store::accountForToken(const std::string &token) const
{
    const auto dot = token.find('.');
    // The base64url alphabet has no dot, so a well-formed token contains exactly one.
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::string payload = token.substr(0, dot);
    const auto signature = fromBase64Url(token.substr(dot + 1));
    // The signature covers the encoded payload text, so it is recomputed from that text exactly as
    // received.
    const std::string expected = hmacSha256(m_tokenKey, payload);
    // The sizes must match first, because CRYPTO_memcmp reads the full expected length from both
    // buffers. Its running time does not depend on where the bytes differ.
    if (!signature || signature->size() != expected.size()
        || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        return std::nullopt;
    }
    const auto text = fromBase64Url(payload);
    if (!text) {
        return std::nullopt;
    }
    // With exceptions turned off, invalid JSON yields a discarded value, which the is_object test
    // below rejects.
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
    // The lock is needed only from here on: the steps above use the token and m_tokenKey, which
    // does not change after construction.
    const std::lock_guard lock(m_mutex);
    // The range check must come before the e-mail comparison, which indexes the accounts with the
    // id.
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
    // An unknown address and a wrong password share one reply, so it does not tell which of the
    // two was wrong.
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

    // Held from the duplicate check until the account is stored; otherwise two signups with the
    // same address could both pass the check.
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

    // The account refers to its restaurant by index, so the restaurant must already be in the
    // vector for size() - 1 to point to it.
    const int id = addAccount(
        {0, form.email, form.password, form.name, form.phone, "manager", m_restaurants.size() - 1, std::nullopt});
    const std::string token = startSession(id);
    return {201, Json{{"message", "Signup successful"}, {"token", token}}};
}

Reply Store::createWaiter(int accountId, const WaiterForm &form)
{
    const std::lock_guard lock(m_mutex);
    // Unlike restaurantIndexOf, this has no fallback, so the id must be one that accountForToken
    // returned. The reference must not be used after addAccount, which may move the accounts.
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
    // Because the id must equal that of an existing outlet of the manager's restaurant, the cast
    // to int below cannot change its value.
    if (std::none_of(outlets.begin(), outlets.end(), [&](const Outlet &o) { return o.id == form.outletId; })) {
        return message(400, "Unknown outlet");
    }
    if (findAccountByEmail(form.email) != nullptr) {
        return message(409, "Email already registered");
    }
    // The waiter shares the manager's restaurant index, so both see the same feedback, members and
    // outlets.
    const int id = addAccount(
        {0, form.email, form.password, form.name, {}, "waiter", manager.restaurant, static_cast<int>(form.outletId)});
    return {201, Json{{"message", "Waiter created"}, {"id", id}}};
}

} // namespace demo
