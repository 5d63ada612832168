/*
 * Turns each backend operation into one request, a status check and, where an answer is wanted, a
 * decoded JSON value of a known kind. Requests go through Backend, which adds the time limit and
 * redirect rule; operations that need a session test AuthService::token before anything is sent.
 * Unwanted statuses end as ApiException, and the shared decoding helpers throw TypeException for a
 * body of the wrong kind. Long lists from two of the operations are decoded on a worker thread.
 * Nothing is kept between calls.
 */
#include "services/api_service.h"

#include "core/console.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_body.h"
#include "core/worker_thread.h"
#include "services/auth_service.h"
#include "services/backend.h"

namespace {

using Backend::queryValue;

// Called inside a coroutine, so the exception reaches the caller when it awaits the task. It tests
// only that a token is held, not what it contains.
void requireToken(const char *message)
{
    if (!AuthService::token)
        throw ApiException(QString::fromUtf8(message));
}

// Passes an object through unchanged, so it can wrap a decoding call; an array, a null or a bare
// scalar throws.
Json requireObject(Json value)
{
    // The kind only: a bare value may be a secret (a redemption code) and errors reach the console.
    if (!value.is_object())
        throw TypeException(QStringLiteral("expected a JSON object, got: ") + JsonText::kindName(value));
    return value;
}

// Does not look at the status. Callers check it first, so that an error page is reported as a
// failed request and not as a decoding failure.
Json decodeObject(const Http::Response &response)
{
    return requireObject(JsonText::parseBody(response.body, response.contentType));
}

Json decodeArray(const Http::Response &response, bool itemsAreObjects)
{
    return ApiService::decodeList(response, itemsAreObjects);
}

// A long list takes long enough to decode that the window would stop answering: it is decoded
// on worker threads; a short one in place.
QCoro::Task<Json> decodeArrayAside(Http::Response response, bool itemsAreObjects)
{
    // 262144 is the first size that goes to a worker; a body of 262143 is still decoded in place.
    constexpr qsizetype asideFrom = 256 * 1024;
    if (response.body.size() < asideFrom)
        co_return decodeArray(response, itemsAreObjects);
    // A named task: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<Json> decoding = WorkerThread::run(
        [response = std::move(response), itemsAreObjects] { return decodeArray(response, itemsAreObjects); });
    // The lambda owns the moved response and a copy of the flag, so the decoding touches nothing
    // in this coroutine's frame.
    co_return co_await decoding;
}

// A JSON object with its members in the order given: object("a", 1, "b", "x").
void addMembers(Json &)
{ }

// Takes one key and value off the front and calls itself with the rest until the empty overload
// ends it. For ("a", 1, "b", "x") it writes a, then b, then stops. A key without a value matches
// neither overload and does not compile.
template <class V, class... Rest> void addMembers(Json &body, const char *key, const V &value, const Rest &...rest)
{
    // A QString is stored as UTF-8 text; other types are assigned as they are, so a qint64 stays a
    // number in the JSON.
    if constexpr (std::is_same_v<V, QString>)
        body[key] = value.toStdString();
    else
        body[key] = value;
    addMembers(body, rest...);
}

template <class... Members> Json object(const Members &...members)
{
    // Starts as an empty object, not null, so that a call without members still gives {}.
    Json body = Json::object();
    addMembers(body, members...);
    return body;
}

} // namespace

Json ApiService::decodeList(const Http::Response &response, bool itemsAreObjects)
{
    Json value = JsonText::parseBody(response.body, response.contentType);
    if (!value.is_array())
        throw TypeException(QStringLiteral("expected a JSON list, got: ") + JsonText::textForm(value));
    // With the flag set, [{"a":1}, 5] throws at the 5, so callers may read members of each item
    // without checking again. Without it the same list is returned as it is. An empty list passes
    // either way.
    if (itemsAreObjects) {
        for (const auto &item : value) {
            if (!item.is_object())
                throw TypeException(QStringLiteral("expected a list of objects, found: ") + JsonText::textForm(item));
        }
    }
    return value;
}

QCoro::Task<Json> ApiService::getFeedbackList()
{
    requireToken("Authentication token missing. Please login again.");
    // Not const, because the whole response is moved into the decoding below.
    auto response = co_await Backend::get(QStringLiteral("/api/feedback"));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to load feedback: ") + response.text());
    // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
    QCoro::Task<Json> decoding = decodeArrayAside(std::move(response), true);
    co_return co_await decoding;
}

// Built by hand instead of through Backend::get, so the standard headers, Authorization among
// them, are not sent. Backend::send still adds the time limit and the redirect rule.
QCoro::Task<Json> ApiService::getOrderDetails(QString tableNumber, QString feedbackTime)
{
    Http::Request request;
    // Both values are encoded before they join the URL: 10:30+02:00 becomes 10%3A30%2B02%3A00, and
    // an "&" in a value cannot start another parameter.
    request.url = Backend::url(QStringLiteral("/api/orders/order-details?table_number=") + queryValue(tableNumber)
        + QStringLiteral("&feedback_time=") + queryValue(feedbackTime));
    const auto response = co_await Backend::send(std::move(request));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to load order details: ") + response.text());
    co_return decodeObject(response);
}

// message and customerPhone are both text, so swapped arguments would compile; the keys in the
// body decide which is which.
QCoro::Task<Json> ApiService::winBackCustomer(QString message, QString customerPhone, qint64 points)
{
    const auto response = co_await Backend::postJson(QStringLiteral("/api/loyalty/winback"),
        object("customer_phone", customerPhone, "points", points, "message", message));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to win back customer"));
    co_return decodeObject(response);
}

QCoro::Task<Json> ApiService::getOutlets()
{
    requireToken("No auth token found while fetching outlets");
    const auto response = co_await Backend::get(QStringLiteral("/api/outlets"));
    // The status line goes out first, even when the body turns out to be undecodable.
    consoleLine(QStringLiteral("🔵 getOutlets status: %1").arg(response.status));
    // Taken once and used for the console line, the failure message and the parsing.
    const QString body = response.text();
    consoleLine(QStringLiteral("🔵 getOutlets body: ") + body);
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to fetch outlets: ") + body);
    const Json value = JsonText::parse(body);
    // A body of another kind gives ApiException here, where decodeList would throw TypeException.
    // The items themselves are not checked.
    if (!value.is_array())
        throw ApiException(QStringLiteral("Expected List but got: ") + JsonText::textForm(value));
    co_return value;
}

// Any status from 200 to 299 counts as created, and the answer's body is then ignored.
QCoro::Task<> ApiService::createWaiter(QString email, QString name, qint64 outletId, QString password)
{
    requireToken("Authentication token missing.");
    const auto response = co_await Backend::postJson(QStringLiteral("/api/admin/create-waiter"),
        object("name", name, "email", email, "password", password, "outletId", outletId));
    // A refused account must not be reported as created.
    if (response.status < 200 || response.status > 299)
        throw ApiException(QStringLiteral("Failed to create waiter: ") + response.text());
}

// Success is the absence of an exception. Only 200 counts: a 204 would throw as well.
QCoro::Task<> ApiService::sendFeedbackSms(qint64 outletId, QString phone, QString table)
{
    requireToken("Authentication token missing");
    const auto response = co_await Backend::postJson(
        QStringLiteral("/api/sms/send"), object("phone", phone, "table", table, "outlet_id", outletId));
    if (response.status != 200)
        throw ApiException(QStringLiteral("SMS failed: ") + response.text());
}

QCoro::Task<Json> ApiService::getLoyaltySummary()
{
    requireToken("Authentication token missing.");
    const auto response = co_await Backend::get(QStringLiteral("/api/loyalty/admin/summary"));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to fetch summary"));
    // A single object is decoded in place whatever its size; only lists take the worker route.
    co_return decodeObject(response);
}

// Takes the same route as getFeedbackList, so a returned list holds objects only, but its failure
// message leaves out the answer's text.
QCoro::Task<Json> ApiService::getTopLoyaltyCustomers()
{
    requireToken("Authentication token missing.");
    auto response = co_await Backend::get(QStringLiteral("/api/loyalty/admin/top-customers"));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to fetch top customers"));
    // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
    QCoro::Task<Json> decoding = decodeArrayAside(std::move(response), true);
    co_return co_await decoding;
}

QCoro::Task<Json> ApiService::getCustomerPoints(QString phone)
{
    // A phone number often starts with "+", which many servers read as a space in a query;
    // encoded, "+49 1" travels as "%2B49%201".
    const auto response
        = co_await Backend::get(QStringLiteral("/api/loyalty/customer-by-phone?phone=") + queryValue(phone));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to fetch customer points"));
    co_return decodeObject(response);
}

QCoro::Task<Json> ApiService::getRedemptionOptions()
{
    // Stricter than requireToken: an empty token is refused too.
    if (!AuthService::token || AuthService::token->isEmpty())
        throw ApiException(QStringLiteral("Auth token missing"));
    const auto response = co_await Backend::get(QStringLiteral("/api/redemption/options"));
    if (response.status != 200)
        throw ApiException(
            QStringLiteral("Failed to load redemption options: %1 ").arg(response.status) + response.text());
    // The items may be of any kind, so callers must check them before reading members.
    co_return decodeArray(response, false);
}

// First of two steps. Nothing is remembered here, so the caller must pass the same phone, option
// and table again to verifyRedemptionOtp, together with the code.
QCoro::Task<> ApiService::sendRedemptionOtp(QString customerPhone, qint64 redemptionOptionId, QString tableNumber)
{
    const auto response = co_await Backend::postJson(QStringLiteral("/api/redemption/redeem/send-otp"),
        object(
            "customer_phone", customerPhone, "redemption_option_id", redemptionOptionId, "table_number", tableNumber));
    if (response.status != 200)
        throw ApiException(QStringLiteral("Failed to send OTP"));
}

// Requires an object whatever the status, so a refusal whose body is a list or bare text ends as
// TypeException and not as ApiException.
QCoro::Task<Json> ApiService::verifyRedemptionOtp(
    QString customerPhone, QString otp, qint64 redemptionOptionId, QString tableNumber)
{
    const auto response = co_await Backend::postJson(QStringLiteral("/api/redemption/redeem/verify"),
        object("customer_phone", customerPhone, "redemption_option_id", redemptionOptionId, "otp", otp, "table_number",
            tableNumber));
    // The answer is decoded before its status is judged: the failure message comes from it.
    Json value = requireObject(JsonText::parseBody(response.body, response.contentType));
    if (response.status != 200) {
        // Refers into value, which must stay alive until the exception's text is built. A null
        // message gives the fixed text.
        const Json &message = JsonText::member(value, "message");
        throw ApiException(message.is_null() ? QStringLiteral("Redemption failed") : JsonText::textForm(message));
    }
    co_return value;
}
