/*
 * Connects the demo API's HTTP routes to the Store. A handler checks the request with the small
 * helpers, hands the values to the Store and writes the Reply it gets back with respond. A helper
 * that is given the Response and returns an empty optional has already written the error, so the
 * handler must stop there. setUpRoutes registers the routes, limits the body size and installs the
 * hooks for errors, exceptions and logging; it has to run before the server starts to listen.
 */
#include "server.h"

#include "log_text.h"

#include "analytics.h"
#include "qr_routes.h"
#include "store.h"

#include <httplib.h>

#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

namespace demo {

namespace {

using httplib::Request;
using httplib::Response;

// 1 MiB, or 1048576 bytes.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
constexpr std::int64_t kMaxWinBackPoints = 10000;

// httplib runs handlers on several threads, so the mutex keeps lines from mixing. The line break
// is added after printable, which would otherwise turn it into an escape.
void logLine(const std::string &line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::cerr << printable(line) << '\n';
}

// Invalid UTF-8 in a string is replaced by U+FFFD. With the default error handler dump would throw
// instead, and a readable reply would turn into a 500.
void respond(Response &res, const Reply &reply)
{
    res.status = reply.status;
    // Names and dishes are UTF-8; the console decodes by the declared charset.
    res.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // Cannot be npos, because the search above found a character to keep. For two spaces, "a b"
    // and a line break, first is 2 and last is 4, so 3 characters are copied.
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The session behind "Authorization: Bearer <token>", if any.
std::optional<int> sessionOf(const Store &store, const Request &req)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // A header that is missing or shorter than the scheme compares unequal too, and counts as no
    // session.
    if (header.compare(0, scheme.size(), scheme) != 0) {
        return std::nullopt;
    }
    return store.accountForToken(trimmed(header.substr(scheme.size())));
}

// For routes that need a session: when there is none, the 401 is already written. Handlers that
// can go on without one call sessionOf instead and pass the empty optional to the Store.
std::optional<int> requireSession(const Store &store, const Request &req, Response &res)
{
    auto account = sessionOf(store, req);
    if (!account) {
        respond(res, message(401, "Unauthorized"));
    }
    return account;
}

std::optional<Json> jsonBody(const Request &req, Response &res)
{
    // The last argument turns parse exceptions off, so a syntax error comes back as a discarded
    // value and is answered with 400 instead of reaching the exception handler as a 500.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        respond(res, message(400, "Request body must be a JSON object"));
        return std::nullopt;
    }
    return body;
}

// A text member, trimmed; absent when missing, not a string or blank.
std::optional<std::string> textField(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    std::string value = trimmed(found->get<std::string>());
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

// A JSON integer that fits in 64 signed bits. 5 is accepted, while 5.0 and "5" give nothing,
// because the JSON library holds them as a real and a string.
std::optional<std::int64_t> integerField(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned, so 9223372036854775808 passes the test
    // above but would turn negative in the conversion below.
    if (found->is_number_unsigned()
        && found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return found->get<std::int64_t>();
}

void missingField(Response &res, const std::string &name)
{
    respond(res, message(400, "Missing or invalid field: " + name));
}

void postLogin(Store &store, const Request &req, Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    const auto email = textField(*body, "email");
    const auto found = body->find("password");
    // Only the type is checked here; an empty password goes on to Store::login.
    if (!email || found == body->end() || !found->is_string()) {
        respond(res, message(400, "Email and password are required"));
        return;
    }
    respond(res, store.login(*email, found->get<std::string>()));
}

void postSignup(Store &store, const Request &req, Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    const auto user = body->find("user");
    const auto restaurant = body->find("restaurant");
    if (user == body->end() || !user->is_object()) {
        missingField(res, "user");
        return;
    }
    if (restaurant == body->end() || !restaurant->is_object()) {
        missingField(res, "restaurant");
        return;
    }
    // One row of the table below: where to read a text and where to put it. It holds references,
    // so the body and the form must outlive the table, as they do here.
    struct Field
    {
        const Json &object;
        // Used only in the error text, so that it names the full path, such as
        // restaurant.gmb_name.
        const char *prefix;
        const char *key;
        // Points into the form, so the loop fills the form directly.
        std::string &target;
    };
    SignupForm form;
    // The order decides which gap is reported: if email and phone are both missing, the reply
    // names user.email. Every row is required, and signup is called only once all of them are
    // filled.
    const Field fields[] = {
        {*user, "user.", "email", form.email},
        {*user, "user.", "password", form.password},
        {*user, "user.", "name", form.name},
        {*user, "user.", "phone", form.phone},
        {*restaurant, "restaurant.", "gmb_name", form.restaurantName},
        {*restaurant, "restaurant.", "gmb_location", form.restaurantLocation},
        {*restaurant, "restaurant.", "google_review_link", form.reviewLink},
    };
    for (const auto &field : fields) {
        const auto value = textField(field.object, field.key);
        if (!value) {
            missingField(res, std::string(field.prefix) + field.key);
            return;
        }
        field.target = *value;
    }
    respond(res, store.signup(form));
}

void getOrderDetails(Store &store, const Request &req, Response &res)
{
    // An absent parameter reads as an empty string, so absent and empty get the same 400.
    const std::string table = trimmed(req.get_param_value("table_number"));
    const std::string time = req.get_param_value("feedback_time");
    if (table.empty() || time.empty()) {
        respond(res, message(400, "table_number and feedback_time are required"));
        return;
    }
    // A time made only of spaces passes the check above, is trimmed to nothing here and fails to
    // parse.
    const auto moment = parseUtcTimestamp(trimmed(time));
    if (!moment) {
        respond(res, message(400, "Invalid feedback_time"));
        return;
    }
    respond(res, store.orderDetails(table, *moment));
}

void postWinBack(Store &store, const Request &req, Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    const auto phone = textField(*body, "customer_phone");
    if (!phone) {
        missingField(res, "customer_phone");
        return;
    }
    const auto points = integerField(*body, "points");
    if (!points) {
        respond(res, message(400, "Points must be an integer"));
        return;
    }
    // Both ends are allowed: 0 and 10000 pass, 10001 gets the 400. The Store is not called for a
    // value outside the range.
    if (*points < 0 || *points > kMaxWinBackPoints) {
        // Appended, not "literal" + temporary: GCC 12 warns wrongly about that form when optimising.
        std::string text = "Points must be between 0 and ";
        text += std::to_string(kMaxWinBackPoints);
        respond(res, message(400, text));
        return;
    }
    // The apology in "message" would go out by SMS; the demo has no gateway.
    respond(res, store.winBack(sessionOf(store, req), *phone, *points));
}

void postCreateWaiter(Store &store, const Request &req, Response &res)
{
    // Comes before the body is parsed, so a caller without a session gets 401 whatever the body
    // holds.
    const auto account = requireSession(store, req, res);
    if (!account) {
        return;
    }
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    WaiterForm form;
    // The list copies its pairs, so each carries a pointer to its form member; that way the
    // assignment reaches the form and not a copy. The first missing key in this order is the one
    // reported.
    for (const auto &[key, target] :
        {std::pair{"name", &form.name}, std::pair{"email", &form.email}, std::pair{"password", &form.password}}) {
        const auto value = textField(*body, key);
        if (!value) {
            missingField(res, key);
            return;
        }
        *target = *value;
    }
    const auto outletId = integerField(*body, "outletId");
    if (!outletId) {
        missingField(res, "outletId");
        return;
    }
    form.outletId = *outletId;
    respond(res, store.createWaiter(*account, form));
}

void postSms(Store &store, const Request &req, Response &res)
{
    const auto account = requireSession(store, req, res);
    if (!account) {
        return;
    }
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    const auto phone = textField(*body, "phone");
    if (!phone) {
        respond(res, message(400, "Invalid phone number"));
        return;
    }
    const auto outletId = integerField(*body, "outlet_id");
    if (!outletId) {
        missingField(res, "outlet_id");
        return;
    }
    // The table is optional and is passed as an empty string when absent, unlike the phone and the
    // outlet, which are refused above.
    const Reply reply = store.sendSms(*account, *phone, textField(*body, "table").value_or(""), *outletId);
    if (reply.status == 200) {
        // Neither the guest's number nor the table goes to the log.
        logLine("SMS recorded, not sent (outbox: " + std::to_string(store.outboxSize()) + ")");
    }
    respond(res, reply);
}

void getCustomerByPhone(Store &store, const Request &req, Response &res)
{
    const std::string phone = trimmed(req.get_param_value("phone"));
    if (phone.empty()) {
        respond(res, message(400, "Phone number is required"));
        return;
    }
    // The session is optional here; the Store receives an empty optional when there is none.
    respond(res, store.customerByPhone(sessionOf(store, req), phone));
}

// The fields shared by the two redemption steps.
std::optional<RedemptionRequest> redemptionRequest(const Json &body, Response &res)
{
    RedemptionRequest request;
    const auto phone = textField(body, "customer_phone");
    if (!phone) {
        missingField(res, "customer_phone");
        return std::nullopt;
    }
    request.phone = *phone;
    const auto optionId = integerField(body, "redemption_option_id");
    if (!optionId) {
        missingField(res, "redemption_option_id");
        return std::nullopt;
    }
    request.optionId = *optionId;
    // Optional, so a missing table is no error. The otp is not read here, since only the second
    // step has one; postVerifyOtp adds it.
    request.tableNumber = textField(body, "table_number").value_or("");
    return request;
}

void postSendOtp(Store &store, const Request &req, Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    // No else branch is needed: when the request is empty, redemptionRequest has already written
    // the 400.
    if (auto request = redemptionRequest(*body, res)) {
        respond(res, store.sendRedemptionOtp(sessionOf(store, req), *request));
    }
}

void postVerifyOtp(Store &store, const Request &req, Response &res)
{
    const auto body = jsonBody(req, res);
    if (!body) {
        return;
    }
    // Not const, because the code is added to it further down.
    auto request = redemptionRequest(*body, res);
    if (!request) {
        return;
    }
    const auto otp = textField(*body, "otp");
    if (!otp) {
        missingField(res, "otp");
        return;
    }
    request->otp = *otp;
    respond(res, store.verifyRedemptionOtp(sessionOf(store, req), *request));
}

// For the plain reads that only need a session.
template <typename Read> httplib::Server::Handler sessionRead(Store &store, Read read)
{
    // httplib keeps this handler long after the call returns, so the member pointer is copied
    // while the Store is held by reference and must outlive the server. With &Store::outlets, for
    // example, a request ends in store.outlets(account).
    return [&store, read](const Request &req, Response &res) {
        if (const auto account = requireSession(store, req, res)) {
            respond(res, (store.*read)(*account));
        }
    };
}

} // namespace

void setUpRoutes(httplib::Server &server, Store &store)
{
    // Gives a plain function the two-argument form httplib expects. The returned lambda has its
    // own copy of the function pointer, so it stays usable after route itself is gone.
    auto route = [&store](void (*handler)(Store &, const Request &, Response &)) {
        return [&store, handler](const Request &req, Response &res) { handler(store, req, res); };
    };

    server.Post("/api/login", route(postLogin));
    server.Post("/api/signup", route(postSignup));
    server.Get("/api/feedback", sessionRead(store, &Store::feedback));
    server.Get("/api/orders/order-details", route(getOrderDetails));
    server.Post("/api/loyalty/winback", route(postWinBack));
    server.Get("/api/outlets", sessionRead(store, &Store::outlets));
    server.Post("/api/admin/create-waiter", route(postCreateWaiter));
    server.Post("/api/sms/send", route(postSms));
    server.Get("/api/loyalty/admin/summary", sessionRead(store, &Store::loyaltySummary));
    server.Get("/api/loyalty/admin/top-customers", sessionRead(store, &Store::topCustomers));
    server.Get("/api/loyalty/customer-by-phone", route(getCustomerByPhone));
    // redemptionOptions takes no account, so it does not fit sessionRead, which passes one on; the
    // session is only checked.
    server.Get("/api/redemption/options", [&store](const Request &req, Response &res) {
        if (requireSession(store, req, res)) {
            respond(res, store.redemptionOptions());
        }
    });
    server.Post("/api/redemption/redeem/send-otp", route(postSendOtp));
    server.Post("/api/redemption/redeem/verify", route(postVerifyOtp));
    for (const auto &[path, report] : analyticsRoutes()) {
        // report is copied into the handler, which therefore does not depend on the table once the
        // loop is over.
        server.Get(path, [&store, report](const Request &req, Response &res) {
            if (const auto account = requireSession(store, req, res)) {
                respond(res, report(store, *account));
            }
        });
    }
    // Registered on the same server, so the body limit and the hooks below cover the QR routes as
    // well.
    setUpQrRoutes(server, store);

    // The limit holds for uploaded QR images too. httplib refuses a larger body with 413, and the
    // error handler below then gives that reply its JSON text.
    server.set_payload_max_length(kMaxBodyBytes);

    // Unknown paths and transport-level refusals get a JSON body too.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request &, Response &res) {
        // httplib calls this hook for error statuses that the handlers chose themselves as well. A
        // body that is already there came from respond and must stay, or a specific message such
        // as "Outlet not found" would be replaced by the general one.
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        respond(res, message(res.status, res.status == 404 ? "Not found" : "Request failed"));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const Request &, Response &res, std::exception_ptr error) {
        // An exception_ptr can only be examined by throwing it again. Its text goes to the log
        // alone; the client gets the fixed 500 message.
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const std::exception &e) {
            logLine(std::string("Unhandled error: ") + e.what());
        } catch (...) {
            logLine("Unhandled error");
        }
        respond(res, message(500, "Internal server error"));
    });

    // Method, path (never the query, which may hold a phone number) and status.
    server.set_logger([](const Request &req, const Response &res) {
        // httplib has already decoded the path, so a %0A in the request arrives here as a real
        // line break; logLine writes it as \n and the entry stays on one line.
        logLine(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

} // namespace demo
