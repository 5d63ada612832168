// ApiService against a real loopback backend: every request byte for byte, every failure message.
#include "core/env_file.h"
#include "core/errors.h"
#include "core/json.h"
#include "services/api_service.h"
#include "services/auth_service.h"
#include "services/backend.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "support/loopback_backend.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace testsupport;

// Each value stands for one ApiService call and ties the tests together: kOps describes the call,
// call() makes it with fixed arguments, and the data tables carry the value as a column. A new
// value needs an entry in kOps, a case in call() and a case in the switch of
// statusFailures_data().
enum class Op {
    FeedbackList,
    OrderDetails,
    WinBack,
    Outlets,
    CreateWaiter,
    FeedbackSms,
    LoyaltySummary,
    TopCustomers,
    CustomerPoints,
    RedemptionOptions,
    SendOtp,
    VerifyOtp,
};
// Lets an Op travel through the QVariant-like columns of the data tables, so that addColumn<Op>
// and QFETCH(Op, op) work.
Q_DECLARE_METATYPE(Op)

namespace {

// The fixed facts about one operation. The tests build their scripts and expectations from these
// entries, so a changed route or message is corrected here once; the few tests that spell a path
// or message out need the same edit.
struct OpInfo
{
    Op op;
    const char *name;
    const char *method;
    const char *path;
    // Message of the token check; nullptr when the operation sends without a token.
    const char *tokenMessage;
    // A well-formed 200 answer; void operations get one too, which they must not need.
    const char *successBody;
    // False for createWaiter, sendFeedbackSms and sendRedemptionOtp. For these call() yields a
    // null Json, and requestsAreExact() expects null instead of the parsed successBody.
    bool returnsValue;
};

// Several data functions loop over this table, so a new entry gets their rows without further
// edits. The first character of successBody carries meaning: shapeAndDecodingFailures_data() takes
// a leading "[" as "this operation wants a list" and picks the wrong-shape bodies from that.
const OpInfo kOps[] = {
    {Op::FeedbackList, "getFeedbackList", "GET", "/api/feedback", "Authentication token missing. Please login again.",
        R"([{"customer_name":"Asha","customer_phone":"9876543210","table_number":"T5","food_rating":4,"service_rating":5}])",
        true},
    {Op::OrderDetails, "getOrderDetails", "GET", "/api/orders/order-details", nullptr,
        R"({"items":[{"name":"Paneer Tikka","quantity":2,"unit_price":250.0,"total_price":500.0}],"payment_type":"UPI","grand_total":500.0})",
        true},
    {Op::WinBack, "winBackCustomer", "POST", "/api/loyalty/winback", nullptr, R"({"success":true})", true},
    {Op::Outlets, "getOutlets", "GET", "/api/outlets", "No auth token found while fetching outlets",
        R"([{"id":1,"name":"Indiranagar"},{"id":2,"name":"Koramangala"}])", true},
    {Op::CreateWaiter, "createWaiter", "POST", "/api/admin/create-waiter", "Authentication token missing.",
        R"({"success":true})", false},
    {Op::FeedbackSms, "sendFeedbackSms", "POST", "/api/sms/send", "Authentication token missing", R"({"success":true})",
        false},
    {Op::LoyaltySummary, "getLoyaltySummary", "GET", "/api/loyalty/admin/summary", "Authentication token missing.",
        R"({"total_members":12,"total_redemptions":3,"engagement_rate":"25%"})", true},
    {Op::TopCustomers, "getTopLoyaltyCustomers", "GET", "/api/loyalty/admin/top-customers",
        "Authentication token missing.", R"([{"name":"Asha","phone":"9876543210","points":120,"tier":"Gold"}])", true},
    {Op::CustomerPoints, "getCustomerPoints", "GET", "/api/loyalty/customer-by-phone", nullptr, R"({"points":120})",
        true},
    {Op::RedemptionOptions, "getRedemptionOptions", "GET", "/api/redemption/options", "Auth token missing",
        R"([{"id":3,"title":"Free dessert","points_required":100}])", true},
    {Op::SendOtp, "sendRedemptionOtp", "POST", "/api/redemption/redeem/send-otp", nullptr, R"({"success":true})",
        false},
    {Op::VerifyOtp, "verifyRedemptionOtp", "POST", "/api/redemption/redeem/verify", nullptr,
        R"({"redemption_code":"RC-7F2A"})", true},
};

// Linear search by value, so the order of kOps need not follow the enum. The reference points into
// the static table and stays valid for the whole run.
const OpInfo &info(Op op)
{
    for (const auto &entry : kOps) {
        if (entry.op == op)
            return entry;
    }
    // An Op without an entry is a mistake in the test itself, so the program ends here instead of
    // returning a reference to nothing.
    qFatal("unknown operation");
}

// The space and the colons are there on purpose: in the query the space must arrive as %20, while
// a colon may arrive plain or as %3A, which normalizedQuery() evens out.
const QString kOrderTime = QStringLiteral("2024-03-05 14:30:00.000Z");

// Each operation with fixed arguments; every argument differs so that a swap shows in the request.
QCoro::Task<Json> call(Op op)
{
    // No default label, so a compiler that warns about unhandled enum values can point out a
    // missing case.
    switch (op) {
    case Op::FeedbackList:
        co_return co_await ApiService::getFeedbackList();
    case Op::OrderDetails:
        co_return co_await ApiService::getOrderDetails(QStringLiteral("T5"), kOrderTime);
    case Op::WinBack:
        // The argument order is message, phone, points, while the expected body lists phone,
        // points, message. A mix-up between the two would show in the byte comparison.
        co_return co_await ApiService::winBackCustomer(QStringLiteral("We’re sorry"), QStringLiteral("9876543210"), 20);
    case Op::Outlets:
        co_return co_await ApiService::getOutlets();
    case Op::CreateWaiter:
        // The quote in the password must be escaped in the JSON, the slash must not be, and é and
        // ö must go out as plain UTF-8 bytes. The expected body in requestsAreExact_data() pins
        // all three.
        co_await ApiService::createWaiter(
            QStringLiteral("ravi@spice.in"), QStringLiteral("José Ravi"), 2, QStringLiteral("pa\"ss/wörd"));
        // The awaited call gives no value, so a null Json takes its place. It dumps as "null", the
        // text that the "ok" rows for void operations compare with.
        co_return Json();
    case Op::FeedbackSms:
        co_await ApiService::sendFeedbackSms(1, QStringLiteral("9988776655"), QStringLiteral("T 4"));
        co_return Json();
    case Op::LoyaltySummary:
        co_return co_await ApiService::getLoyaltySummary();
    case Op::TopCustomers:
        co_return co_await ApiService::getTopLoyaltyCustomers();
    case Op::CustomerPoints:
        co_return co_await ApiService::getCustomerPoints(QStringLiteral("9876543210"));
    case Op::RedemptionOptions:
        co_return co_await ApiService::getRedemptionOptions();
    case Op::SendOtp:
        co_await ApiService::sendRedemptionOtp(QStringLiteral("9123456780"), 3, QStringLiteral("T7"));
        co_return Json();
    case Op::VerifyOtp:
        co_return co_await ApiService::verifyRedemptionOtp(
            QStringLiteral("9123456780"), QStringLiteral("482913"), 3, QStringLiteral("T7"));
    }
    // Reached only for a value outside the enum. The exception is kept in the task and comes out
    // when run() awaits it, where it is reported as an unexpected std::exception.
    throw std::logic_error("unknown operation");
}

// How a call ended: "ok" or the kind of failure, with the ApiException message.
struct Outcome
{
    QString kind;
    QString message;
    Json value;
};

// Drives the task to its end with await() and sorts what it throws. Handlers are tried from top to
// bottom, so the named kinds must stay ahead of the general Failure and std::exception, or a wider
// handler could take them first.
Outcome run(QCoro::Task<Json> task)
{
    try {
        return {QStringLiteral("ok"), {}, await(std::move(task))};
    } catch (const ApiException &e) {
        // The screens show this text; it must follow from the message alone.
        if (e.displayText() != QStringLiteral("Exception: ") + e.message())
            return {QStringLiteral("ApiException with display text ") + e.displayText(), e.message(), {}};
        return {QStringLiteral("ApiException"), e.message(), {}};
    } catch (const FormatException &e) {
        return {QStringLiteral("FormatException"), e.displayText(), {}};
    } catch (const TypeException &e) {
        return {QStringLiteral("TypeException"), e.displayText(), {}};
    } catch (const NetworkException &e) {
        return {QStringLiteral("NetworkException"), e.displayText(), {}};
    } catch (const Failure &e) {
        return {QStringLiteral("Failure"), e.displayText(), {}};
    } catch (const std::exception &e) {
        // The exception text goes into kind rather than message, because kind is what the tests
        // compare first and so what a failed comparison prints. missingApiUrlFailsWithoutRequest()
        // also relies on the "unexpected" prefix.
        return {QStringLiteral("unexpected std::exception: ") + QString::fromUtf8(e.what()), {}, {}};
    }
}

// Shorthand for the fixed arguments of call(). Tests that need other arguments pass their own task
// to the overload above.
Outcome run(Op op)
{
    return run(call(op));
}

// Percent-encoding of ":" is optional in a query; everything else is compared as sent.
QString normalizedQuery(const std::string &rawQuery)
{
    // Both "14%3A30" and "14%3a30" become "14:30". No other escape is touched, so a space sent as
    // "+" instead of "%20" still fails the comparison.
    return QString::fromStdString(rawQuery).replace(QStringLiteral("%3A"), QStringLiteral(":"), Qt::CaseInsensitive);
}

// Bodies may hold a password or a one-time code: failures print them masked.
QString printable(const std::string &body)
{
    // The third argument turns parse exceptions off. Broken input gives a discarded value instead,
    // so a failure report can be built from any body.
    Json value = Json::parse(body, nullptr, false);
    // Text that cannot be parsed cannot be masked field by field either, so just its length is
    // shown.
    if (value.is_discarded())
        return QStringLiteral("<%1 bytes, not JSON>").arg(body.size());
    // Masks these keys at the top level of an object, which is where createWaiter and
    // verifyRedemptionOtp send them. A secret placed deeper in the body would need its own
    // handling here.
    for (const char *secret : {"password", "otp"}) {
        if (value.is_object() && value.contains(secret))
            value[secret] = "***";
    }
    return QString::fromStdString(value.dump());
}

// The Authorization header without ever printing the held token.
QString describeAuthorization(const std::optional<std::string> &header)
{
    // The result is a fixed label that the data tables can hold as a plain string. With the token
    // "tok" held, "Bearer tok" becomes "Bearer <held token>".
    if (!header)
        return QStringLiteral("absent");
    // Tests for a held token first, since dereferencing an empty optional is undefined. With no
    // token the check falls through to the "Bearer null" case.
    if (AuthService::token && *header == "Bearer " + AuthService::token->toStdString())
        return QStringLiteral("Bearer <held token>");
    // What the operations without a token check send when no token is held;
    // withoutTokenCheckStillSends() expects this label for four of them.
    if (*header == "Bearer null")
        return QStringLiteral("Bearer null");
    // The value may be a token in an unexpected form, so the label gives just its length.
    return QStringLiteral("other (%1 chars)").arg(header->size());
}

// Headers the HTTP client adds for the transport itself; anything else must be the operation's own.
bool isTransportHeader(const std::string &name)
{
    // Stored in lower case because header names are case-insensitive; the name under test is
    // lowered before the lookup. Content-Type and Authorization are left out on purpose, as
    // requestsAreExact() checks their values itself.
    static const QStringList names{QStringLiteral("host"), QStringLiteral("connection"),
        QStringLiteral("accept-encoding"), QStringLiteral("accept-language"), QStringLiteral("user-agent"),
        QStringLiteral("content-length")};
    return names.contains(QString::fromStdString(name).toLower());
}

// The dash and the rupee sign take several bytes in UTF-8, so a wrong decoding changes the
// expected message. The page starts with "<", which the verifyRedemptionOtp case in
// statusFailures_data() uses to tell it from JSON.
const char kHtmlPage[] = "<!DOCTYPE html><html><body><h1>500 – Serverfehler ₹</h1></body></html>";

} // namespace

// Qt Test runs a slot once per row of the matching _data slot, with init() before and cleanup()
// after each row. Each row therefore has its own backend, and its request count starts at zero.
class TestApiService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void requestsAreExact_data();
    void requestsAreExact();
    void queryValuesArePercentEncoded_data();
    void queryValuesArePercentEncoded();
    void tokenCheckSendsNothing_data();
    void tokenCheckSendsNothing();
    void withoutTokenCheckStillSends_data();
    void withoutTokenCheckStillSends();
    void statusFailures_data();
    void statusFailures();
    void shapeAndDecodingFailures_data();
    void shapeAndDecodingFailures();
    void responseCharset_data();
    void responseCharset();
    void getOutletsLogsStatusAndBody_data();
    void getOutletsLogsStatusAndBody();
    void baseUrlIsConcatenated_data();
    void baseUrlIsConcatenated();
    void missingApiUrlFailsWithoutRequest_data();
    void missingApiUrlFailsWithoutRequest();
    void transportFailuresPassThrough_data();
    void transportFailuresPassThrough();
    void refusedConnectionPassesThrough();
    void everyRequestIsBounded();

private:
    // Replaces the "tok" set by init() for the current row; cleanup() drops it again.
    void useToken(const char *token) { AuthService::token = QString::fromUtf8(token); }
    // Scripts the well-formed answer at the expected method and path, leaving the other response
    // fields at their defaults. Must run before the call, or the backend has nothing prepared for
    // it.
    void scriptSuccess(Op op) { m_backend->script(info(op).method, info(op).path, {.body = info(op).successBody}); }

    // Created by init() and destroyed by cleanup(), so it is non-null during a test. Request
    // counts, the last request and the scripted answers belong to this one instance.
    std::unique_ptr<LoopbackBackend> m_backend;
};

// Points the API at the new loopback server and puts a token in place, so the success path is the
// starting state. Tests about a missing token or URL undo one of these settings themselves.
void TestApiService::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    AuthService::token = QStringLiteral("tok");
    AuthService::role.reset();
}

// The token and the environment are static and outlive the test object, so they are cleared here
// to keep one row from affecting the next. An empty optional puts Env into the state that
// missingApiUrlFailsWithoutRequest() calls "file not loaded".
void TestApiService::cleanup()
{
    m_backend.reset();
    AuthService::token.reset();
    Env::setForTesting(std::nullopt);
}

// One row per operation. Bodies are compared as bytes, so key order and the absence of spaces are
// part of the expectation, not just the decoded content.
void TestApiService::requestsAreExact_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("contentType"); // "" = no such header
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QByteArray>("body");

    const QString get = QStringLiteral("application/json");
    const QString post = QStringLiteral("application/json; charset=utf-8");
    const QString bearer = QStringLiteral("Bearer <held token>");
    QTest::newRow("getFeedbackList") << Op::FeedbackList << QString() << get << bearer << QByteArray();
    // The one operation that sends neither Content-Type nor Authorization, although init() has set
    // a token.
    QTest::newRow("getOrderDetails") << Op::OrderDetails
                                     << QStringLiteral("table_number=T5&feedback_time=2024-03-05%2014:30:00.000Z")
                                     << QString() << QStringLiteral("absent") << QByteArray();
    QTest::newRow("winBackCustomer") << Op::WinBack << QString() << post << bearer
                                     << QByteArray(
                                            R"({"customer_phone":"9876543210","points":20,"message":"We’re sorry"})");
    QTest::newRow("getOutlets") << Op::Outlets << QString() << get << bearer << QByteArray();
    QTest::newRow("createWaiter")
        << Op::CreateWaiter << QString() << post << bearer
        << QByteArray(R"({"name":"José Ravi","email":"ravi@spice.in","password":"pa\"ss/wörd","outletId":2})");
    QTest::newRow("sendFeedbackSms") << Op::FeedbackSms << QString() << post << bearer
                                     << QByteArray(R"({"phone":"9988776655","table":"T 4","outlet_id":1})");
    QTest::newRow("getLoyaltySummary") << Op::LoyaltySummary << QString() << get << bearer << QByteArray();
    QTest::newRow("getTopLoyaltyCustomers") << Op::TopCustomers << QString() << get << bearer << QByteArray();
    // The phone number goes in the query. It has digits only, so nothing needs encoding here; the
    // harder values are in queryValuesArePercentEncoded_data().
    QTest::newRow("getCustomerPoints") << Op::CustomerPoints << QStringLiteral("phone=9876543210") << get << bearer
                                       << QByteArray();
    QTest::newRow("getRedemptionOptions") << Op::RedemptionOptions << QString() << get << bearer << QByteArray();
    QTest::newRow("sendRedemptionOtp")
        << Op::SendOtp << QString() << post << bearer
        << QByteArray(R"({"customer_phone":"9123456780","redemption_option_id":3,"table_number":"T7"})");
    QTest::newRow("verifyRedemptionOtp")
        << Op::VerifyOtp << QString() << post << bearer
        << QByteArray(R"({"customer_phone":"9123456780","redemption_option_id":3,"otp":"482913","table_number":"T7"})");
}

// Checks the result first and then the recorded request piece by piece: method, path, query,
// headers and body.
void TestApiService::requestsAreExact()
{
    QFETCH(Op, op);
    QFETCH(QString, query);
    QFETCH(QString, contentType);
    QFETCH(QString, authorization);
    QFETCH(QByteArray, body);
    scriptSuccess(op);

    const Outcome outcome = run(op);
    QCOMPARE(outcome.kind, QStringLiteral("ok"));
    // For a void operation the scripted body is ignored and null is expected, which shows that the
    // answer is not handed on.
    const Json expected = info(op).returnsValue ? Json::parse(info(op).successBody) : Json();
    QVERIFY(outcome.value == expected);

    // Must come before the next line. A failed QCOMPARE leaves the test function, so lastRequest()
    // is not dereferenced when nothing arrived.
    QCOMPARE(m_backend->requestCount(), size_t(1));
    const RecordedRequest request = *m_backend->lastRequest();
    QCOMPARE(request.method, std::string(info(op).method));
    QCOMPARE(request.path, std::string(info(op).path));
    QCOMPARE(normalizedQuery(request.query), query);
    // A missing header and an empty one both read as "" here, which is how the table writes "no
    // such header".
    QCOMPARE(QString::fromStdString(request.header("Content-Type").value_or("")), contentType);
    QCOMPARE(describeAuthorization(request.header("Authorization")), authorization);
    // Looks at each recorded header, so one that was added by accident fails the test even though
    // no row mentions it.
    for (const auto &[name, value] : request.headers) {
        const bool own = QString::fromStdString(name).compare(QStringLiteral("Content-Type"), Qt::CaseInsensitive) == 0
            || QString::fromStdString(name).compare(QStringLiteral("Authorization"), Qt::CaseInsensitive) == 0;
        QVERIFY2(own || isTransportHeader(name), ("unexpected header " + name).c_str());
    }
    // QVERIFY2 is used instead of QCOMPARE because QCOMPARE would print both bodies as they are,
    // password and one-time code included. printable() masks them in the message.
    QVERIFY2(request.bodyBytes() == body,
        qPrintable(QStringLiteral("sent %1\nwanted %2").arg(printable(request.body), printable(body.toStdString()))));
}

void TestApiService::queryValuesArePercentEncoded_data()
{
    QTest::addColumn<QStringList>("arguments"); // one: getCustomerPoints; two: getOrderDetails
    QTest::addColumn<QString>("query");

    // Unescaped, "&" would start a new parameter and "#" would cut the query off. They must arrive
    // as %26 and %23, and "=" as %3D.
    QTest::newRow("order: query delimiters in the table") << QStringList{QStringLiteral("T1&x=2#"),
        kOrderTime} << QStringLiteral("table_number=T1%26x%3D2%23&feedback_time=2024-03-05%2014:30:00.000Z");
    // A literal plus must become %2B, since form decoders read "+" as a space. The letter é is two
    // bytes in UTF-8 and so becomes %C3%A9.
    QTest::newRow("order: plus, non-ASCII and microseconds")
        << QStringList{QStringLiteral("Terrasse+é"), QStringLiteral("2024-12-31 23:59:59.123456Z")}
        << QStringLiteral("table_number=Terrasse%2B%C3%A9&feedback_time=2024-12-31%2023:59:59.123456Z");
    QTest::newRow("points: international phone")
        << QStringList{QStringLiteral("+91 98765 43210")} << QStringLiteral("phone=%2B91%2098765%2043210");
    QTest::newRow("points: delimiters") << QStringList{QStringLiteral("98&a=1#x")}
                                        << QStringLiteral("phone=98%26a%3D1%23x");
}

void TestApiService::queryValuesArePercentEncoded()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, query);
    // The number of arguments picks the operation: two for table and time, one for a phone number.
    const bool order = arguments.size() == 2;
    const Op op = order ? Op::OrderDetails : Op::CustomerPoints;
    scriptSuccess(op);

    const Outcome outcome = run(
        order ? ApiService::getOrderDetails(arguments[0], arguments[1]) : ApiService::getCustomerPoints(arguments[0]));
    QCOMPARE(outcome.kind, QStringLiteral("ok"));
    const RecordedRequest request = *m_backend->lastRequest();
    QCOMPARE(request.path, std::string(info(op).path));
    QCOMPARE(normalizedQuery(request.query), query);

    // What the backend decodes is exactly what was passed.
    const QStringList pairs = QString::fromStdString(request.query).split(QLatin1Char('&'));
    // An unescaped "&" inside a value would give an extra piece, so the count must match before
    // values are paired with arguments by index.
    QCOMPARE(pairs.size(), arguments.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        // Takes everything after the first "=". For "phone=98%26a%3D1%23x" that leaves
        // "98%26a%3D1%23x", which decodes to "98&a=1#x", the argument passed in.
        const QString value = pairs[i].section(QLatin1Char('='), 1);
        QCOMPARE(QUrl::fromPercentEncoding(value.toLatin1()), arguments[i]);
    }
}

// Seven entries of kOps have a tokenMessage and get a row each; the five with nullptr are covered
// by withoutTokenCheckStillSends().
void TestApiService::tokenCheckSendsNothing_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("emptyToken");
    for (const auto &entry : kOps) {
        if (entry.tokenMessage)
            QTest::addRow("%s, no token", entry.name) << entry.op << false;
    }
    // An optional that holds an empty string is not the same as an empty optional. For this
    // operation an empty token must count as missing too.
    QTest::newRow("getRedemptionOptions, empty token") << Op::RedemptionOptions << true;
}

void TestApiService::tokenCheckSendsNothing()
{
    QFETCH(Op, op);
    QFETCH(bool, emptyToken);
    // A good answer is prepared although no request is expected. If the check were skipped, the
    // call would end as "ok" and the first comparison would show it.
    scriptSuccess(op);
    if (emptyToken)
        AuthService::token = QString();
    else
        AuthService::token.reset();

    Outcome outcome = run(op);
    QCOMPARE(outcome.kind, QStringLiteral("ApiException"));
    QCOMPARE(outcome.message, QString::fromUtf8(info(op).tokenMessage));
    QCOMPARE(m_backend->requestCount(), size_t(0));

    // The token is checked before the base URL is touched.
    Env::setForTesting(Env::Entries{});
    // With the URL gone as well, two things are wrong at once. Getting the token message again
    // proves which of the two is looked at first.
    outcome = run(op);
    QCOMPARE(outcome.kind, QStringLiteral("ApiException"));
    QCOMPARE(outcome.message, QString::fromUtf8(info(op).tokenMessage));
}

// The counterpart of tokenCheckSendsNothing_data(): the operations whose tokenMessage is nullptr.
// Four of them send the literal "Bearer null", and getOrderDetails sends no Authorization header
// at all.
void TestApiService::withoutTokenCheckStillSends_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("authorization");
    QTest::newRow("winBackCustomer") << Op::WinBack << QStringLiteral("Bearer null");
    QTest::newRow("getCustomerPoints") << Op::CustomerPoints << QStringLiteral("Bearer null");
    QTest::newRow("sendRedemptionOtp") << Op::SendOtp << QStringLiteral("Bearer null");
    QTest::newRow("verifyRedemptionOtp") << Op::VerifyOtp << QStringLiteral("Bearer null");
    QTest::newRow("getOrderDetails") << Op::OrderDetails << QStringLiteral("absent");
}

void TestApiService::withoutTokenCheckStillSends()
{
    QFETCH(Op, op);
    QFETCH(QString, authorization);
    AuthService::token.reset();
    scriptSuccess(op);

    QCOMPARE(run(op).kind, QStringLiteral("ok"));
    QCOMPARE(m_backend->requestCount(), size_t(1));
    const RecordedRequest request = *m_backend->lastRequest();
    QCOMPARE(describeAuthorization(request.header("Authorization")), authorization);
    // The missing token must not change the other header: Content-Type is still absent for
    // getOrderDetails and present for the rest.
    QCOMPARE(request.hasHeader("Content-Type"), op != Op::OrderDetails);
}

// Crosses the twelve operations with four answers, which gives 48 rows, and then adds single rows
// for more statuses and for the limits of createWaiter.
void TestApiService::statusFailures_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QByteArray notFound = R"({"error":"Not found"})";
    const QByteArray html = kHtmlPage;
    for (const auto &entry : kOps) {
        const QByteArray success = entry.successBody;
        const QList<std::tuple<int, QByteArray, QByteArray>> answers{
            // A 201 with a perfectly good body is still no success.
            {201, success, "application/json; charset=utf-8"},
            {204, QByteArray(), QByteArray()},
            {404, notFound, "application/json; charset=utf-8"},
            // No charset: decoded as UTF-8, so the message keeps "–" and "₹".
            {500, html, "text/html"},
        };
        for (const auto &[status, body, type] : answers) {
            const QString text = QString::fromUtf8(body);
            QString kind = QStringLiteral("ApiException");
            QString message;
            // Builds the expected message per operation. Some append the response text and some
            // use a fixed sentence, so each case is spelled out and kind stays ApiException unless
            // a case changes it.
            switch (entry.op) {
            case Op::FeedbackList:
                message = QStringLiteral("Failed to load feedback: ") + text;
                break;
            case Op::OrderDetails:
                message = QStringLiteral("Failed to load order details: ") + text;
                break;
            case Op::WinBack:
                message = QStringLiteral("Failed to win back customer");
                break;
            case Op::Outlets:
                message = QStringLiteral("Failed to fetch outlets: ") + text;
                break;
            case Op::CreateWaiter:
                // createWaiter takes the whole 2xx range as success, so 201 and 204 end as "ok",
                // while the other operations fail on them. The 299 and 300 rows further down pin
                // the upper limit.
                if (status < 300)
                    kind = QStringLiteral("ok");
                else
                    message = QStringLiteral("Failed to create waiter: ") + text;
                break;
            case Op::FeedbackSms:
                message = QStringLiteral("SMS failed: ") + text;
                break;
            case Op::LoyaltySummary:
                message = QStringLiteral("Failed to fetch summary");
                break;
            case Op::TopCustomers:
                message = QStringLiteral("Failed to fetch top customers");
                break;
            case Op::CustomerPoints:
                message = QStringLiteral("Failed to fetch customer points");
                break;
            case Op::RedemptionOptions:
                // The one message that includes the status. For the 204 answer the text is empty
                // and the message ends in a space: "Failed to load redemption options: 204 ".
                message = QStringLiteral("Failed to load redemption options: %1 ").arg(status) + text;
                break;
            case Op::SendOtp:
                message = QStringLiteral("Failed to send OTP");
                break;
            // The 201 and 404 bodies are JSON without a "message" key and give the fallback text.
            // The empty 204 and the HTML 500 fail in parsing before a message can be looked for.
            case Op::VerifyOtp:
                // The body is decoded first: no JSON, no message.
                if (body.isEmpty() || body.startsWith('<'))
                    kind = QStringLiteral("FormatException");
                else
                    message = QStringLiteral("Redemption failed");
                break;
            }
            QTest::addRow("%s %d", entry.name, status) << entry.op << status << body << type << kind << message;
        }
    }
    // Qt reports these statuses as reply errors, some under transport-like names; each is still an answer.
    for (const int status : {400, 401, 403, 405, 407, 409, 410, 418, 422, 501, 502, 503}) {
        // The number is joined between two pieces of text; 401 gives {"error":"status 401"}. Each
        // row thus has its own body, and an answer mixed up with another would show.
        const QByteArray body = R"({"error":"status )" + QByteArray::number(status) + "\"}";
        QTest::addRow("getFeedbackList %d", status)
            << Op::FeedbackList << status << body << QByteArray("application/json") << QStringLiteral("ApiException")
            << QStringLiteral("Failed to load feedback: ") + QString::fromUtf8(body);
    }
    // A short plain-text body makes the format of the whole message easy to read: status, space,
    // then the body as sent.
    QTest::newRow("getRedemptionOptions 403 denied")
        << Op::RedemptionOptions << 403 << QByteArray("denied") << QByteArray("text/plain")
        << QStringLiteral("ApiException") << QStringLiteral("Failed to load redemption options: 403 denied");
    QTest::newRow("createWaiter 409 conflict")
        << Op::CreateWaiter << 409 << QByteArray(R"({"message":"Email already exists"})")
        << QByteArray("application/json") << QStringLiteral("ApiException")
        << QStringLiteral(R"(Failed to create waiter: {"message":"Email already exists"})");
    // The last status that counts as success. The body is HTML, which shows that it is not parsed.
    QTest::newRow("createWaiter 299 succeeds") << Op::CreateWaiter << 299 << QByteArray("<html>fine</html>")
                                               << QByteArray("text/html") << QStringLiteral("ok") << QString();
    // The first status past the success range. The body goes into the message unchanged.
    QTest::newRow("createWaiter 300") << Op::CreateWaiter << 300 << QByteArray("moved") << QByteArray("text/plain")
                                      << QStringLiteral("ApiException")
                                      << QStringLiteral("Failed to create waiter: moved");
}

void TestApiService::statusFailures()
{
    QFETCH(Op, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    m_backend->script(info(op).method, info(op).path,
        {.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()});

    const Outcome outcome = run(op);
    QCOMPARE(outcome.kind, kind);
    // The message column is filled for ApiException rows only. For the FormatException rows the
    // kind is enough, so the parser's wording is free to change.
    if (kind == QLatin1String("ApiException"))
        QCOMPARE(outcome.message, message);
    // Exactly one request, also after a failure status: a call is not repeated, which matters for
    // operations such as sending an SMS or redeeming points.
    QCOMPARE(m_backend->requestCount(), size_t(1));
}

// Covers bodies that cannot be decoded, are not JSON or have the wrong shape, then the way
// verifyRedemptionOtp picks its message, and last the void operations that must accept anything
// with status 200.
void TestApiService::shapeAndDecodingFailures_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // ApiException message, or the expected value when "ok"

    const QByteArray utf8 = "application/json; charset=utf-8";
    const QByteArray object = R"({"error":"x"})";
    const QByteArray list = R"([{"id":1}])";
    for (const auto &entry : kOps) {
        // Void operations do not look at a 200 body, so these rows would not fail for them. They
        // have their own rows at the end.
        if (!entry.returnsValue)
            continue;
        // Decides which body counts as wrong: an operation that wants a list is given the object,
        // and one that wants an object is given the list.
        const bool wantsList = QByteArray(entry.successBody).startsWith('[');
        // E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, but a quote follows, so the
        // text is invalid. Being above 127, the same byte is also invalid under US-ASCII, and one
        // body serves both rows.
        const QByteArray invalidUtf8
            = wantsList ? QByteArray("[{\"name\":\"Jos\xe9\"}]") : QByteArray("{\"name\":\"Jos\xe9\"}");
        QTest::addRow("%s: invalid UTF-8", entry.name)
            << entry.op << 200 << invalidUtf8 << utf8 << QStringLiteral("FormatException") << QString();
        QTest::addRow("%s: byte above 127 under US-ASCII", entry.name)
            << entry.op << 200 << invalidUtf8 << QByteArray("application/json; charset=us-ascii")
            << QStringLiteral("FormatException") << QString();
        QTest::addRow("%s: HTML page", entry.name)
            << entry.op << 200 << QByteArray("<html><body>Maintenance</body></html>") << QByteArray("text/html")
            << QStringLiteral("FormatException") << QString();
        QTest::addRow("%s: empty body", entry.name)
            << entry.op << 200 << QByteArray() << utf8 << QStringLiteral("FormatException") << QString();
        // getOutlets reports a wrong shape as an ApiException that quotes the value it got. The
        // other operations end in a TypeException, so they get separate rows.
        if (entry.op == Op::Outlets) {
            QTest::addRow("%s: object", entry.name)
                << entry.op << 200 << object << utf8 << QStringLiteral("ApiException")
                << QStringLiteral("Expected List but got: {error: x}");
            QTest::addRow("%s: text", entry.name)
                << entry.op << 200 << QByteArray(R"("closed")") << utf8 << QStringLiteral("ApiException")
                << QStringLiteral("Expected List but got: closed");
        } else {
            QTest::addRow("%s: wrong kind", entry.name) << entry.op << 200 << (wantsList ? object : list) << utf8
                                                        << QStringLiteral("TypeException") << QString();
            QTest::addRow("%s: top-level number", entry.name)
                << entry.op << 200 << QByteArray("42") << utf8 << QStringLiteral("TypeException") << QString();
        }
    }

    // Pins the text form of a JSON value in the message: keys and strings without quotes, a space
    // after each colon and comma, and 250.0 keeping its decimal.
    QTest::newRow("getOutlets: nested text form")
        << Op::Outlets << 200 << QByteArray(R"({"error":"x","detail":[1,2.5,null,true,{"a":250.0}]})") << utf8
        << QStringLiteral("ApiException")
        << QStringLiteral("Expected List but got: {error: x, detail: [1, 2.5, null, true, {a: 250.0}]}");
    QTest::newRow("getFeedbackList: numbers")
        << Op::FeedbackList << 200 << QByteArray("[1,2,3]") << utf8 << QStringLiteral("TypeException") << QString();
    // The first item is fine and the second is not, so checking just the outer list or its first
    // item would let this answer through.
    QTest::newRow("getFeedbackList: one item not an object")
        << Op::FeedbackList << 200 << QByteArray(R"([{"comment":"ok"},"x"])") << utf8 << QStringLiteral("TypeException")
        << QString();
    // An empty list is a valid answer and not a failure; the expected value is compared by its
    // dump, "[]".
    QTest::newRow("getFeedbackList: empty")
        << Op::FeedbackList << 200 << QByteArray("[]") << utf8 << QStringLiteral("ok") << QStringLiteral("[]");
    QTest::newRow("getTopLoyaltyCustomers: numbers")
        << Op::TopCustomers << 200 << QByteArray("[1]") << utf8 << QStringLiteral("TypeException") << QString();
    QTest::newRow("getOutlets: empty list")
        << Op::Outlets << 200 << QByteArray("[]") << utf8 << QStringLiteral("ok") << QStringLiteral("[]");

    // For a status other than 200, verifyRedemptionOtp uses the "message" from the body. The rows
    // that follow cover its absence, null, and values that are not strings.
    QTest::newRow("verify 400 message") << Op::VerifyOtp << 400 << QByteArray(R"({"message":"Invalid OTP"})") << utf8
                                        << QStringLiteral("ApiException") << QStringLiteral("Invalid OTP");
    QTest::newRow("verify 400 empty object") << Op::VerifyOtp << 400 << QByteArray("{}") << utf8
                                             << QStringLiteral("ApiException") << QStringLiteral("Redemption failed");
    // A key that is present but null must act like a missing key and give the fallback text, not
    // the word "null".
    QTest::newRow("verify 400 null message") << Op::VerifyOtp << 400 << QByteArray(R"({"message":null})") << utf8
                                             << QStringLiteral("ApiException") << QStringLiteral("Redemption failed");
    QTest::newRow("verify 410 number message") << Op::VerifyOtp << 410 << QByteArray(R"({"message":42})") << utf8
                                               << QStringLiteral("ApiException") << QStringLiteral("42");
    QTest::newRow("verify 422 list message")
        << Op::VerifyOtp << 422 << QByteArray(R"({"message":["expired",1.5]})") << utf8
        << QStringLiteral("ApiException") << QStringLiteral("[expired, 1.5]");
    // Valid JSON, but not an object, so there is no place to look up "message". The wrong shape
    // wins over the failure status.
    QTest::newRow("verify 400 list body") << Op::VerifyOtp << 400 << QByteArray(R"(["Invalid OTP"])") << utf8
                                          << QStringLiteral("TypeException") << QString();
    QTest::newRow("verify 400 not JSON") << Op::VerifyOtp << 400 << QByteArray("Invalid OTP")
                                         << QByteArray("text/plain") << QStringLiteral("FormatException") << QString();
    QTest::newRow("verify 200 not JSON") << Op::VerifyOtp << 200 << QByteArray("OK") << QByteArray("text/plain")
                                         << QStringLiteral("FormatException") << QString();

    // The void operations never read a 200 answer.
    for (const Op op : {Op::FeedbackSms, Op::SendOtp, Op::CreateWaiter}) {
        QTest::addRow("%s: 200 empty", info(op).name)
            << op << 200 << QByteArray() << QByteArray() << QStringLiteral("ok") << QStringLiteral("null");
        // The byte FF never occurs in valid UTF-8, and the declared charset is UTF-8, so reading
        // this body would fail. Ending as "ok" shows that it is left alone.
        QTest::addRow("%s: 200 invalid UTF-8 page", info(op).name)
            << op << 200 << QByteArray("<p>\xff</p>") << utf8 << QStringLiteral("ok") << QStringLiteral("null");
    }
}

void TestApiService::shapeAndDecodingFailures()
{
    QFETCH(Op, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    m_backend->script(info(op).method, info(op).path,
        {.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()});

    const Outcome outcome = run(op);
    QCOMPARE(outcome.kind, kind);
    // The message column has two meanings. It is the exception text for ApiException and the
    // dumped result for "ok"; for other kinds it is empty and not compared.
    if (kind == QLatin1String("ApiException"))
        QCOMPARE(outcome.message, message);
    else if (kind == QLatin1String("ok"))
        QCOMPARE(QString::fromStdString(outcome.value.dump()), message);
}

// The body bytes stay the same in most rows while the declared charset changes, so a difference in
// the result comes from the header alone.
void TestApiService::responseCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("rate");

    const QByteArray utf8Body = R"({"engagement_rate":"₹ José"})";
    const QString readAsUtf8 = QStringLiteral("₹ José");
    // E2 82 B9 and C3 A9 taken one byte per character.
    const QString readAsLatin1 = QStringLiteral("\u00e2\u0082\u00b9 Jos\u00c3\u00a9");
    QTest::newRow("no charset") << QByteArray("application/json") << utf8Body << readAsUtf8;
    QTest::newRow("no Content-Type") << QByteArray() << utf8Body << readAsUtf8;
    QTest::newRow("charset=utf-8") << QByteArray("application/json; charset=utf-8") << utf8Body << readAsUtf8;
    // Covers three spellings in one row: no space after the semicolon, quotes around the name, and
    // upper case.
    QTest::newRow("charset=\"UTF-8\"") << QByteArray("application/json;charset=\"UTF-8\"") << utf8Body << readAsUtf8;
    QTest::newRow("charset=iso-8859-1") << QByteArray("application/json; charset=iso-8859-1") << utf8Body
                                        << readAsLatin1;
    QTest::newRow("unknown charset is Latin-1")
        << QByteArray("application/json; charset=x-unknown") << utf8Body << readAsLatin1;
    // Without a declared charset, bytes that are not valid UTF-8 are read as Latin-1, so E9
    // becomes é. With charset=utf-8 declared, the same kind of byte is a FormatException in
    // shapeAndDecodingFailures().
    QTest::newRow("no charset, Latin-1 bytes")
        << QByteArray("application/json") << QByteArray("{\"engagement_rate\":\"Jos\xe9\"}") << QStringLiteral("José");
    QTest::newRow("us-ascii") << QByteArray("application/json; charset=us-ascii")
                              << QByteArray(R"({"engagement_rate":"25%"})") << QStringLiteral("25%");
}

void TestApiService::responseCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, rate);
    m_backend->script(
        "GET", "/api/loyalty/admin/summary", {.body = body.toStdString(), .contentType = contentType.toStdString()});

    const Outcome outcome = run(Op::LoyaltySummary);
    QCOMPARE(outcome.kind, QStringLiteral("ok"));
    // Compares one field of the parsed result, so decoding is tested through the public call and
    // not on the raw bytes.
    QCOMPARE(JsonText::toQString(outcome.value.at("engagement_rate")), rate);
}

// Each row lists the log lines in the order they must appear, the status before the body. The
// non-ASCII name in the list also checks that the body is logged as decoded text.
void TestApiService::getOutletsLogsStatusAndBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("lines");

    const QByteArray list = R"([{"id":1,"name":"Café ₹"}])";
    QTest::newRow("200 list") << 200 << list << QByteArray("application/json") << QStringLiteral("ok")
                              << QStringList{QStringLiteral("🔵 getOutlets status: 200"),
                                     QStringLiteral("🔵 getOutlets body: ") + QString::fromUtf8(list)};
    QTest::newRow("200 object") << 200 << QByteArray(R"({"error":"x"})") << QByteArray("application/json")
                                << QStringLiteral("ApiException")
                                << QStringList{QStringLiteral("🔵 getOutlets status: 200"),
                                       QStringLiteral(R"(🔵 getOutlets body: {"error":"x"})")};
    QTest::newRow("500 page") << 500 << QByteArray(kHtmlPage) << QByteArray("text/html")
                              << QStringLiteral("ApiException")
                              << QStringList{QStringLiteral("🔵 getOutlets status: 500"),
                                     QStringLiteral("🔵 getOutlets body: ") + QString::fromUtf8(kHtmlPage)};
    // The status is in before the body is judged, even when the body cannot be read.
    QTest::newRow("200 undecodable") << 200 << QByteArray("[\"\xff\"]") << QByteArray("application/json; charset=utf-8")
                                     << QStringLiteral("FormatException")
                                     << QStringList{QStringLiteral("🔵 getOutlets status: 200")};
}

void TestApiService::getOutletsLogsStatusAndBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, kind);
    QFETCH(QStringList, lines);
    // A long, distinctive token is needed for the last check. The usual "tok" could turn up inside
    // ordinary words such as "token" and fail the test for no reason.
    useToken("outlets-secret-token-7731");
    m_backend->script("GET", "/api/outlets",
        {.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()});

    // Must exist before the call runs, as the lines are written while the request is handled.
    ConsoleCapture console;
    QCOMPARE(run(Op::Outlets).kind, kind);
    QStringList outletLines;
    // Other parts of the program may write to the console too, so only lines naming getOutlets are
    // compared.
    for (const QString &line : console.lines()) {
        if (line.contains(QStringLiteral("getOutlets")))
            outletLines.append(line);
    }
    QCOMPARE(outletLines, lines);
    // Searches the whole captured output and not just the filtered lines, so a token printed from
    // anywhere during the call is found.
    QVERIFY(!console.all().contains(QStringLiteral("outlets-secret-token-7731")));
}

// Each suffix is added to the backend address. "/" plus "/api/feedback" must give
// "//api/feedback", and "/v1" must stay in front of the route.
void TestApiService::baseUrlIsConcatenated_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("path");
    QTest::newRow("trailing slash, feedback")
        << QStringLiteral("/") << Op::FeedbackList << QStringLiteral("//api/feedback");
    QTest::newRow("trailing slash, order details")
        << QStringLiteral("/") << Op::OrderDetails << QStringLiteral("//api/orders/order-details");
    QTest::newRow("path prefix, points") << QStringLiteral("/v1") << Op::CustomerPoints
                                         << QStringLiteral("/v1/api/loyalty/customer-by-phone");
}

void TestApiService::baseUrlIsConcatenated()
{
    QFETCH(QString, suffix);
    QFETCH(Op, op);
    QFETCH(QString, path);
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ() + suffix}});
    // Prepares the good answer at the concatenated path, which is the one the call is meant to
    // reach.
    m_backend->script(info(op).method, path.toStdString(), {.body = info(op).successBody});

    // The URL handed to the HTTP client is the plain concatenation, nothing corrected.
    QCOMPARE(Backend::url(QString::fromUtf8(info(op).path)).path(QUrl::FullyEncoded), path);

    // Qt 6.4's HTTP client normalizes the request path and folds a leading "//" into "/".
    if (path.startsWith(QLatin1String("//")))
        QEXPECT_FAIL("", "Qt 6.4 sends a leading // in the path as /", Abort);
    // Set up as a trap: a request that arrives at the corrected path gets a 404, and the next
    // comparison fails. For the "//" rows that failure is the expected one, and Abort ends the row
    // there. If the slash ever got through, the unexpected pass would be reported. The "/v1" row
    // has no such allowance and must pass both comparisons.
    m_backend->script(info(op).method, info(op).path, {.status = 404, .body = "path was corrected"});
    QCOMPARE(run(op).kind, QStringLiteral("ok"));
    QCOMPARE(QString::fromStdString(m_backend->lastRequest()->path), path);
}

// Two ways to have no URL: entries are loaded but lack API_URL, or nothing is loaded at all. Both
// are tried for each operation.
void TestApiService::missingApiUrlFailsWithoutRequest_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("loaded");
    for (const auto &entry : kOps) {
        QTest::addRow("%s, key absent", entry.name) << entry.op << true;
        QTest::addRow("%s, file not loaded", entry.name) << entry.op << false;
    }
}

void TestApiService::missingApiUrlFailsWithoutRequest()
{
    QFETCH(Op, op);
    QFETCH(bool, loaded);
    // FRONTEND_URL holds the address of the live backend. If it were used in place of API_URL, the
    // request would arrive and be counted.
    if (loaded)
        Env::setForTesting(Env::Entries{{QStringLiteral("FRONTEND_URL"), m_backend->baseUrlQ()}});
    else
        Env::setForTesting(std::nullopt);
    scriptSuccess(op);

    const Outcome outcome = run(op);
    // The exact kind of failure is left open. It must be one that run() knows, since an "ok" or an
    // unexpected std::exception would mean the missing setting was not handled.
    QVERIFY2(outcome.kind != QLatin1String("ok") && !outcome.kind.startsWith(QLatin1String("unexpected")),
        qPrintable(outcome.kind));
    // init() has set a token, so a token message here would name the wrong cause. Where
    // tokenMessage is nullptr the right side is a null string, which equals an empty one, so the
    // check then asks for a message that is not empty.
    QVERIFY(outcome.message != QString::fromUtf8(info(op).tokenMessage));
    QCOMPARE(m_backend->requestCount(), size_t(0));
}

// Each operation meets two kinds of broken connection: one dropped and one cut off in the middle
// of the answer.
void TestApiService::transportFailuresPassThrough_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("truncate");
    for (const auto &entry : kOps) {
        QTest::addRow("%s, dropped", entry.name) << entry.op << false;
        QTest::addRow("%s, truncated", entry.name) << entry.op << true;
    }
}

void TestApiService::transportFailuresPassThrough()
{
    QFETCH(Op, op);
    QFETCH(bool, truncate);
    ScriptedResponse response{.body = info(op).successBody};
    // Five is below the length of each scripted body; the shortest, {"points":120}, has 14 bytes.
    // The cut therefore always leaves an incomplete answer.
    if (truncate)
        response.truncateAfter = 5;
    else
        response.dropConnection = true;
    m_backend->script(info(op).method, info(op).path, response);

    // The kind must be the same for each operation. None may turn a broken connection into its own
    // "Failed to ..." message or treat a partial body as bad JSON.
    QCOMPARE(run(op).kind, QStringLiteral("NetworkException"));
}

void TestApiService::refusedConnectionPassesThrough()
{
    // A port that was just listening and is closed now.
    QString deadUrl;
    {
        // The inner scope destroys this backend before the calls start, which leaves an address
        // where nothing listens. It has to be a second one, since m_backend must live on until
        // cleanup().
        LoopbackBackend gone;
        deadUrl = gone.baseUrlQ();
    }
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), deadUrl}});
    // One operation that checks the token first and one that does not, so both ways into the HTTP
    // client are covered.
    QCOMPARE(run(Op::CreateWaiter).kind, QStringLiteral("NetworkException"));
    QCOMPARE(run(Op::VerifyOtp).kind, QStringLiteral("NetworkException"));
}

// Starts fourteen requests that get no answer and checks that each ends by its own time limit.
// They run side by side, so the test takes about one limit of 30 seconds and not fourteen.
void TestApiService::everyRequestIsBounded()
{
    for (const auto &entry : kOps)
        m_backend->script(entry.method, entry.path, {.noAnswer = true});
    m_backend->script("POST", "/api/signup", {.noAnswer = true});
    // Needed for the signup line checked near the end, so it must be in place before that call
    // starts.
    ConsoleCapture console;
    QElapsedTimer clock;
    clock.start();
    // All at once: more than the six connections Qt opens per host, so some also wait for one.
    std::vector<std::pair<const char *, QCoro::Task<Json>>> calls;
    // A QCoro task begins to run when it is created, so filling the vector already sends the
    // requests. The awaits further down just collect the results.
    for (const auto &entry : kOps)
        calls.emplace_back(entry.name, call(entry.op));
    // A request with the bearer token built outside the Backend helpers is bounded too.
    m_backend->script("GET", "/api/restaurants/me", {.noAnswer = true});
    Http::Request ownRequest;
    ownRequest.url = m_backend->url("/api/restaurants/me");
    ownRequest.headers = Backend::standardHeaders(false);
    // Also started here and collected later, so that it overlaps with the others.
    QCoro::Task<Http::Response> own = Http::send(ownRequest);
    QCoro::Task<Http::Response> signup = AuthService::signup(QStringLiteral("a@b.c"), QStringLiteral("secret1"),
        QStringLiteral("n"), QStringLiteral("9876543210"), Json::object());

    // By reference, because a task can be moved but not copied; await() takes each one over and
    // leaves the entry spent.
    for (auto &[name, task] : calls) {
        QString outcome = QStringLiteral("no failure");
        try {
            // The 45 seconds belong to the test helper and must stay above the 30-second request
            // limit. Otherwise the helper could give up first and hide whether the request ends by
            // itself.
            await(std::move(task), 45000);
        } catch (const Failure &e) {
            outcome = e.displayText();
        }
        QVERIFY2(outcome.startsWith(QStringLiteral("TimeoutException: ")), qPrintable(name + (": " + outcome)));
        // Measured from the common start of all calls. The 500 ms below the limit leave room for
        // timer inaccuracy while still catching a request that gives up early.
        QVERIFY2(clock.elapsed() >= 29500,
            qPrintable(QStringLiteral("%1 gave up after %2 ms").arg(name).arg(clock.elapsed())));
    }
    QString ownOutcome;
    try {
        await(std::move(own), 45000);
    } catch (const Failure &e) {
        ownOutcome = e.displayText();
    }
    // If the request had ended without a failure, ownOutcome would still be empty and this
    // comparison would show it. The text also pins the limit that reaches the user.
    QCOMPARE(ownOutcome, QStringLiteral("TimeoutException: no answer within 30000 ms"));
    // signup() does not let the timeout out. It logs the exception and returns a response with
    // status 500, so there is no try block here.
    const Http::Response response = await(std::move(signup), 45000);
    QCOMPARE(response.status, 500);
    QVERIFY(console.all().contains(QStringLiteral("🔥 Signup Exception: TimeoutException: ")));
    // Pins the constant itself. Changing it also means adjusting the 29500 and 45000 used above
    // and the "30000 ms" in the expected text.
    QCOMPARE(Backend::requestTimeout, std::chrono::milliseconds(30000));
}

// The guiless main still creates a QCoreApplication, whose event loop the network calls and timers
// need, but requires no display. The moc include after it is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
