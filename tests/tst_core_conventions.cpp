// Request and response conventions shared by every backend call: text form of decoded JSON,
// charset decoding, and the transport over a real loopback server.
#include "core/console.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json.h"
#include "core/json_body.h"
#include "core/signal_wait.h"
#include "core/worker_thread.h"
#include "support/await.h"
#include "support/loopback_backend.h"

#include <QtTest>

#include <QCoro/QCoroTask>

#include <atomic>
#include <thread>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;

namespace {

using testsupport::await;

// Runs the task to its end and turns a Failure into its display text, so a test can compare the
// kind and wording of an error as one string. A task that succeeds gives a marker no expected text
// equals, so an unexpected success shows up as a plain mismatch. Exceptions that are not a Failure
// pass through to the caller.
QString failureOf(QCoro::Task<Http::Response> task)
{
    try {
        await(std::move(task));
    } catch (const Failure &e) {
        return e.displayText();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

// Qt Test calls the private slots in the order declared here and runs a slot once for each row of
// the slot with the same name plus "_data", so the two names must stay in step. The decoding tests
// feed fixed bytes or text to JsonText and Http directly. Each transport test builds its own
// LoopbackBackend, scripts the answers first and then sends, so request counts start from zero and
// no script carries over to the next test.
class TestCoreConventions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textForm_data();
    void textForm();
    void encodeKeepsKeyOrderCompact();
    void decodeText_data();
    void decodeText();
    void decodeTextRejectsInvalidBytes_data();
    void decodeTextRejectsInvalidBytes();
    void sendUsesFreshConnectionAndKeepsHeaders();
    void sendReadsErrorStatusesAndOddBodies_data();
    void sendReadsErrorStatusesAndOddBodies();
    void sendFailsWithoutUsableResponse_data();
    void sendFailsWithoutUsableResponse();
    void sendTimesOutAndIgnoresLateAnswer();
    void sendBoundsTheBody_data();
    void sendBoundsTheBody();
    void parseRejectsHostileJson_data();
    void parseRejectsHostileJson();
    void parseAcceptsNestingUpToTheLimit();
    void parseBodyAgreesWithTheText_data();
    void parseBodyAgreesWithTheText();
    void sendFreesTheConnectionOfATimedOutRequest();
    void redirectsStayWithinTheOriginWithCredentials_data();
    void redirectsStayWithinTheOriginWithCredentials();
    void waitForSignalCountsASignalDueWithItsBound();
    void releaseAsideFreesTheLastHolderOnAPoolThread();
    void consoleLinesStaySingle();
    void kindNames();
};

void TestCoreConventions::textForm_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << R"("Zoë")" << u"Zoë"_qs;
    QTest::newRow("integer") << "42"
                             << "42";
    QTest::newRow("negative integer") << "-7"
                                      << "-7";
    // 2^64 - 1 does not fit a signed 64-bit integer, so this row fails if large integers are
    // forced into one or rounded through a double.
    QTest::newRow("big unsigned") << "18446744073709551615"
                                  << "18446744073709551615";
    QTest::newRow("real with zero fraction") << "250.0"
                                             << "250.0";
    QTest::newRow("real") << "12.5"
                          << "12.5";
    QTest::newRow("shortest round trip") << "0.1"
                                         << "0.1";
    QTest::newRow("third") << "0.3333333333333333"
                           << "0.3333333333333333";
    QTest::newRow("exponent written plain") << "1e3"
                                            << "1000.0";
    // The rows from here to 1e-6 fix where plain digits give way to an exponent: 1e20 is still
    // written out with ".0", 1e21 is not; 0.000001 stays plain, 1.5e-7 does not.
    QTest::newRow("real 1e20") << "1e20"
                               << "100000000000000000000.0";
    QTest::newRow("real 1e21") << "1e21"
                               << "1e+21";
    QTest::newRow("real 1.5e-7") << "1.5e-7"
                                 << "1.5e-7";
    QTest::newRow("real 1e-6") << "0.000001"
                               << "0.000001";
    QTest::newRow("negative real") << "-0.5"
                                   << "-0.5";
    QTest::newRow("true") << "true"
                          << "true";
    QTest::newRow("null") << "null"
                          << "null";
    // Strings lose their quotes inside lists and maps as well, so the text form is for display and
    // cannot be parsed back: "a" comes out as a bare a.
    QTest::newRow("list") << R"([1, "a", 2.0, null])"
                          << "[1, a, 2.0, null]";
    QTest::newRow("map keeps order") << R"({"z": 1, "a": {"error": "x"}, "m": []})"
                                     << "{z: 1, a: {error: x}, m: []}";
    QTest::newRow("empty map") << "{}"
                               << "{}";
}

void TestCoreConventions::textForm()
{
    QFETCH(QString, json);
    QFETCH(QString, expected);
    QCOMPARE(JsonText::textForm(JsonText::parse(json)), expected);
}

void TestCoreConventions::encodeKeepsKeyOrderCompact()
{
    Json body = Json::object();
    body["customer_phone"] = "98 76";
    body["points"] = 20;
    body["message"] = "We’re sorry";
    QCOMPARE(JsonText::encode(body), QByteArray(R"({"customer_phone":"98 76","points":20,"message":"We’re sorry"})"));
}

// The charset comes from the content type. The rows cover it named, quoted, in another letter
// case, unknown and absent, each with bytes that would read differently under the wrong choice.
void TestCoreConventions::decodeText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");
    const QByteArray rupee = "\xe2\x82\xb9 250"; // "₹ 250" in UTF-8
    QTest::newRow("utf-8 named") << rupee << QByteArray("application/json; charset=utf-8") << u"₹ 250"_qs;
    QTest::newRow("utf-8 quoted, upper case")
        << rupee << QByteArray("application/json; Charset=\"UTF-8\"") << u"₹ 250"_qs;
    // JSON is UTF-8 by definition: without a charset, valid UTF-8 is read as such.
    QTest::newRow("no charset, utf-8 bytes") << rupee << QByteArray("application/json") << u"₹ 250"_qs;
    QTest::newRow("no content type") << rupee << QByteArray() << u"₹ 250"_qs;
    // A lone E9 byte is not valid UTF-8, so without a charset the decoder falls back to Latin-1,
    // where E9 is é. Together with the rows above, this fixes the order: UTF-8 is tried first,
    // Latin-1 second.
    QTest::newRow("no charset, latin-1 bytes") << QByteArray("Jos\xe9") << QByteArray("application/json") << u"José"_qs;
    QTest::newRow("latin-1 named") << QByteArray("Jos\xe9") << QByteArray("text/plain; charset=ISO-8859-1")
                                   << u"José"_qs;
    // A named charset wins even if the bytes look like UTF-8: the seven bytes become seven
    // characters, not the five of "₹ 250".
    QTest::newRow("latin-1 named reads utf-8 bytes byte for byte")
        << rupee << QByteArray("application/json; charset=latin1") << QString::fromLatin1(rupee);
    QTest::newRow("unknown charset is latin-1")
        << QByteArray("Jos\xe9") << QByteArray("text/html; charset=x-weird") << u"José"_qs;
    QTest::newRow("ascii") << QByteArray("plain") << QByteArray("text/plain; charset=us-ascii") << u"plain"_qs;
}

void TestCoreConventions::decodeText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    QCOMPARE(Http::decodeText(body, contentType), expected);
}

// Bytes that break the charset the server named must raise an exception. The Latin-1 fallback
// applies only when no charset is named, so a declared UTF-8 body is never quietly read as
// something else.
void TestCoreConventions::decodeTextRejectsInvalidBytes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("malformed utf-8") << QByteArray("ok \xff\xfe") << QByteArray("application/json; charset=utf-8");
    // E2 opens a three-byte sequence and only two bytes are there, so the end of the body must
    // count as an error too.
    QTest::newRow("truncated utf-8 sequence")
        << QByteArray("\xe2\x82") << QByteArray("application/json; charset=utf-8");
    QTest::newRow("high byte under ascii") << QByteArray("caf\xe9") << QByteArray("text/plain; charset=ascii");
}

void TestCoreConventions::decodeTextRejectsInvalidBytes()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QVERIFY_THROWS_EXCEPTION(FormatException, Http::decodeText(body, contentType));
}

// Sends one request object twice. The count of two shows that both sends reached the server, and
// the recorded headers and body come from the second, so they also show that the first send left
// the request usable.
void TestCoreConventions::sendUsesFreshConnectionAndKeepsHeaders()
{
    LoopbackBackend backend;
    backend.script("POST", "/api/echo", {.status = 200, .body = R"({"ok":true})"});
    Http::Request request;
    request.method = "POST";
    request.url = backend.url("/api/echo");
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Authorization", "Bearer abc"}};
    request.body = R"({"a":1})";
    for (int i = 0; i < 2; ++i) {
        const Http::Response response = await(Http::send(request));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.text(), QStringLiteral(R"({"ok":true})"));
    }
    QCOMPARE(backend.requestCount(), size_t(2));
    const auto recorded = *backend.lastRequest();
    // "Connection: close" is not among the headers set above; the transport adds it, so that no
    // connection is kept for a later request.
    QCOMPARE(recorded.header("Connection").value_or(""), std::string("close"));
    QCOMPARE(recorded.header("Content-Type").value_or(""), std::string("application/json; charset=utf-8"));
    QCOMPARE(recorded.header("Authorization").value_or(""), std::string("Bearer abc"));
    QCOMPARE(recorded.body, std::string(R"({"a":1})"));
}

// An HTTP error status is still a response: 404 and 500 must come back with status and body rather
// than as a failure. Only the lack of a usable response is one, as the next test shows.
void TestCoreConventions::sendReadsErrorStatusesAndOddBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("noContentLength");
    QTest::addColumn<QString>("contentType");
    QTest::newRow("404 html page") << 404 << false << "text/html";
    QTest::newRow("500") << 500 << false << "application/json";
    QTest::newRow("201 chunked") << 201 << true << "application/json; charset=utf-8";
    QTest::newRow("200 without content type") << 200 << false << "";
}

void TestCoreConventions::sendReadsErrorStatusesAndOddBodies()
{
    QFETCH(int, status);
    QFETCH(bool, noContentLength);
    QFETCH(QString, contentType);
    LoopbackBackend backend;
    // The accented letters make the body test decoding as well. No row names a charset other than
    // UTF-8, so the valid UTF-8 bytes must be read as such, even when the content type is empty.
    backend.script("GET", "/x",
        {.status = status,
            .body = "<html>déjà</html>",
            .contentType = contentType.toStdString(),
            .noContentLength = noContentLength});
    Http::Request request;
    request.url = backend.url("/x");
    const Http::Response response = await(Http::send(request));
    QCOMPARE(response.status, status);
    QCOMPARE(response.text(), u"<html>déjà</html>"_qs);
}

// In the truncate column -1 means that the body is not cut.
void TestCoreConventions::sendFailsWithoutUsableResponse_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("truncate");
    QTest::newRow("dropped connection") << true << -1;
    QTest::newRow("truncated body") << false << 3;
}

void TestCoreConventions::sendFailsWithoutUsableResponse()
{
    QFETCH(bool, drop);
    QFETCH(int, truncate);
    LoopbackBackend backend;
    // The body is 18 bytes long. Cut after 3, it ends short of its full length, and the transport
    // must report that instead of handing over the fragment as a complete answer.
    ScriptedResponse scripted{.status = 200, .body = R"({"token":"abcdef"})", .dropConnection = drop};
    if (truncate >= 0)
        scripted.truncateAfter = size_t(truncate);
    backend.script("GET", "/x", scripted);
    Http::Request request;
    request.url = backend.url("/x");
    QVERIFY(failureOf(Http::send(request)).startsWith(QStringLiteral("ClientException: ")));

    // The third way to get no response is a refused connection. It needs no backend, so it runs
    // again unchanged for each row.
    Http::Request refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/nothing-listens-here"));
    QVERIFY(failureOf(Http::send(refused)).startsWith(QStringLiteral("ClientException: ")));
}

// The answer is due after 600 ms and the request gives up after 150 ms, so the gap is wide enough
// for a slow machine. The failure text names the bound that was set.
void TestCoreConventions::sendTimesOutAndIgnoresLateAnswer()
{
    LoopbackBackend backend;
    backend.script("GET", "/slow", {.status = 200, .body = "{}", .delayMs = 600});
    Http::Request request;
    request.url = backend.url("/slow");
    request.timeout = std::chrono::milliseconds(150);
    QCOMPARE(failureOf(Http::send(request)), QStringLiteral("TimeoutException: no answer within 150 ms"));
    // The late answer still arrives and is dropped without harm; a new request works.
    QTRY_COMPARE(backend.requestCount(), size_t(1));
    backend.script("GET", "/slow", {.status = 200, .body = "{}"});
    // The 150 ms bound belongs to the request object, so it has to be cleared before the object is
    // used again.
    request.timeout.reset();
    QCOMPARE(await(Http::send(request)).status, 200);
}

// The rows separate the two ways a body can be too large: by the length it announces and by the
// bytes that really arrive. Neither check can stand in for the other, since a chunked body
// announces nothing.
void TestCoreConventions::sendBoundsTheBody_data()
{
    QTest::addColumn<bool>("endless");
    QTest::addColumn<qint64>("announced"); // -1: none (chunked or the body's own length)
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("expectedSize"); // -1: refused as too large

    // 64 * 1024 is 65,536 bytes. It must equal maxBodyBytes in the test below, or the two boundary
    // rows no longer sit on the boundary.
    constexpr int limit = 64 * 1024;
    QTest::newRow("endless chunked body") << true << qint64(-1) << 1000 << -1;
    // 10 << 30 is 10 GiB. The cast to qint64 comes before the shift because the result does not
    // fit a 32-bit int.
    QTest::newRow("endless body under a huge length") << true << (qint64(10) << 30) << 1000 << -1;
    // Only 10 bytes are sent, yet the expected failure is "too large" and not a broken connection,
    // so the announced length alone must be enough to refuse.
    QTest::newRow("huge length, short body, close") << false << (qint64(10) << 30) << 10 << -1;
    // The bound is inclusive: 65,537 bytes are refused, while the next row's 65,536 are delivered
    // whole.
    QTest::newRow("one byte past the bound") << false << qint64(-1) << limit + 1 << -1;
    QTest::newRow("exactly the bound") << false << qint64(-1) << limit << limit;
    // With a small announced length the response ends there, whatever follows. 100 is no multiple
    // of the 7-byte body (14 copies make 98), so the end falls inside a copy.
    QTest::newRow("endless body under a small length") << true << qint64(100) << 7 << 100;
}

void TestCoreConventions::sendBoundsTheBody()
{
    QFETCH(bool, endless);
    QFETCH(qint64, announced);
    QFETCH(int, bodySize);
    QFETCH(int, expectedSize);
    LoopbackBackend backend;
    ScriptedResponse scripted{.status = 200, .body = std::string(size_t(bodySize), 'x'), .endless = endless};
    if (announced >= 0)
        scripted.announcedLength = quint64(announced);
    backend.script("GET", "/big", scripted);
    Http::Request request;
    request.url = backend.url("/big");
    request.maxBodyBytes = 64 * 1024;
    // Far beyond what refusing takes: only the bound on size may end these.
    request.timeout = std::chrono::seconds(20);
    // A refusal must carry this exact text. A timeout would read differently, so the comparison
    // also shows that the size bound, not the clock, ended the request.
    if (expectedSize < 0) {
        QCOMPARE(failureOf(Http::send(request)), QStringLiteral("ResponseTooLargeException: the answer is larger than 64 KB"));
    } else {
        const Http::Response response = await(Http::send(request));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), expectedSize);
    }
    // The refused request freed its connection: the next one is answered.
    backend.script("GET", "/big", {.status = 200, .body = "{}"});
    // Uses the same request object with the same bound, which the two-byte body easily meets.
    QCOMPARE(await(Http::send(request)).body, QByteArray("{}"));
}

// Failure texts may name a position but never quote the input, since the input can hold a token.
// Positions count bytes from 1.
void TestCoreConventions::parseRejectsHostileJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The position is the last byte of the number: the brace, the 14-byte quoted key and the colon
    // take bytes 1 to 16, and 1e400 takes 17 to 21.
    QTest::newRow("number beyond double range") << R"({"build_number":1e400})"
                                                << "FormatException: number out of range at byte 21";
    QTest::newRow("negative number beyond range") << "-1e400"
                                                  << "FormatException: number out of range at byte 6";
    // Without a limit on depth, input like this could exhaust the stack of a recursive reader. The
    // lists are never closed either, but the depth is what must be reported.
    QTest::newRow("50,000 nested lists") << QString(50000, QLatin1Char('['))
                                         << "FormatException: JSON nested deeper than 512 levels";
    // One level over the limit, this time with maps and correctly closed, so nothing but the depth
    // can be the reason for refusal.
    QTest::newRow("513 nested maps") << QString(R"({"a":)").repeated(513) + QStringLiteral("1")
            + QString(513, QLatin1Char('}'))
                                     << "FormatException: JSON nested deeper than 512 levels";
    // The reader's own text would quote the last bytes read: here, part of a token.
    QTest::newRow("truncated answer with a token") << R"({"token":"tokSECRETabc)"
                                                   << "FormatException: invalid JSON at byte 23";
    // The stray string is read whole before it is refused, so the position is its closing quote:
    // bytes 14 to 24.
    QTest::newRow("token after garbage") << R"({"role":"x"} "tokSECRET")"
                                         << "FormatException: invalid JSON at byte 24";
    QTest::newRow("bare word") << "SECRETword"
                               << "FormatException: invalid JSON at byte 1";
    QTest::newRow("empty") << ""
                           << "FormatException: invalid JSON at byte 1";
}

void TestCoreConventions::parseRejectsHostileJson()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    try {
        const Json value = JsonText::parse(text);
        // QFAIL returns from the slot, so a value that was wrongly accepted cannot pass unnoticed.
        // Its text is cut to 80 characters to keep the report short.
        QFAIL(qPrintable(QStringLiteral("accepted: ") + JsonText::textForm(value).left(80)));
    } catch (const FormatException &e) {
        // Compares the whole text rather than its start, so any part of the input added to the
        // message fails the row.
        QCOMPARE(e.displayText(), expected);
    }
}

// Exactly maxDepth levels must not only parse but also survive copying, printing and destruction,
// which work on the nested value as well. If the limit is raised, this test shows whether the
// stack still holds.
void TestCoreConventions::parseAcceptsNestingUpToTheLimit()
{
    const QString deepest
        = QString(JsonText::maxDepth, QLatin1Char('[')) + QString(JsonText::maxDepth, QLatin1Char(']'));
    const Json value = JsonText::parse(deepest);
    const Json copy = value; // copies recurse as deep as the value
    QCOMPARE(JsonText::textForm(copy), deepest);
    // Both numbers lie close to the ends of the normal double range, so the range check that
    // refuses 1e400 must let them through.
    QCOMPARE(JsonText::textForm(JsonText::parse(QStringLiteral("[1e308, -2.5e-308]"))),
        QStringLiteral("[1e+308, -2.5e-308]"));
}

namespace {

// What a body decodes to, as text: the value's text form or the failure's text.
template <class Decode> QString outcome(Decode decode)
{
    // Success and failure both become text, so two decoders can be compared with one string
    // comparison, including the byte position inside a failure message.
    try {
        return JsonText::textForm(decode());
    } catch (const Failure &e) {
        return e.displayText();
    }
}

// A list of n feedback-like entries, over a megabyte (read in parts) for n ≥ 6,000.
QByteArray bigList(int n, const QByteArray &middleItem = {})
{
    // The entries are built to mislead a splitter that looks for commas and brackets. Strings hold
    // brackets, braces and escaped quotes, one ends in an escaped backslash right before its
    // closing quote, and real lists and maps are nested inside.
    QByteArray text = "[";
    for (int i = 0; i < n; ++i) {
        // Before every seventh entry the separator has spaces and a line break around it, so items
        // do not always start right after a comma.
        if (i)
            text += i % 7 ? "," : " ,\n ";
        // The given item replaces entry n / 2 instead of being added, so the broken spot lies well
        // inside the list: index 50 of 100.
        if (i == n / 2 && !middleItem.isEmpty()) {
            text += middleItem;
            continue;
        }
        text += R"({"name":"Gäst )" + QByteArray::number(i) + R"( 🍕","comment":"a \"quoted\" [x], {y} \\",)"
            + R"("ratings":[1,2.5,{"n":[)" + QByteArray::number(i % 5) + "]}],\"ok\":true,\"none\":null}";
    }
    return text + "]";
}

} // namespace

// Each row goes through two decoders whose outcomes must be identical. Rows marked inParts skip
// charset handling, so their bodies have to be valid UTF-8.
void TestCoreConventions::parseBodyAgreesWithTheText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // Lists from 1 KB are read in parts here, so that small lists go the way of large ones.
    QTest::addColumn<bool>("inParts");
    const QByteArray json = "application/json";
    const QByteArray utf8 = "application/json; charset=utf-8";
    QTest::newRow("small map") << QByteArray(R"({"a":[1,"é"]})") << utf8 << false;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[1]") << json << false;
    // A failure after a byte order mark also compares positions, so both decoders must agree on
    // whether the three mark bytes count.
    QTest::newRow("garbage after a byte order mark") << QByteArray("\xEF\xBB\xBF[1] x") << json << false;
    QTest::newRow("latin-1 without charset") << QByteArray("[\"caf\xE9\"]") << json << false;
    QTest::newRow("invalid utf-8 declared") << QByteArray("[\"caf\xE9\"]") << utf8 << false;
    QTest::newRow("utf-8 bytes declared latin-1")
        << QByteArray("[\"caf\xC3\xA9\"]") << QByteArray("application/json; charset=ISO-8859-1") << false;
    QTest::newRow("large list") << bigList(8000) << utf8 << false;
    QTest::newRow("list in parts") << bigList(100) << utf8 << true;
    QTest::newRow("byte order mark, list in parts") << "\xEF\xBB\xBF" + bigList(100) << utf8 << true;
    QTest::newRow("one broken item") << bigList(100, R"({"a":tru})") << json << true;
    QTest::newRow("number out of range") << bigList(100, R"({"a":1e999})") << json << true;
    // 600 levels break the limit inside a single item. An item read on its own must still be
    // refused.
    QTest::newRow("too deep an item") << bigList(100, QByteArray(600, '[') + QByteArray(600, ']')) << json << true;
    // The outer list is a level too, so an item may use only maxDepth - 1. Reading it separately
    // must neither forget that level nor count it twice.
    QTest::newRow("deepest allowed item")
        << bigList(100, QByteArray(JsonText::maxDepth - 1, '[') + QByteArray(JsonText::maxDepth - 1, ']')) << json
        << true;
    // Doubles the comma at every plain separator. Those before each seventh entry contain spaces
    // and stay as they are.
    QTest::newRow("empty item") << bigList(100).replace("},{", "},,{") << json << true;
    QTest::newRow("trailing comma") << bigList(100).chopped(1) + ",]" << json << true;
    QTest::newRow("garbage after") << bigList(100) + " ]" << json << true;
    // Removes only the closing bracket of the list, so every item is complete and only the end is
    // wrong.
    QTest::newRow("unclosed") << bigList(100).chopped(1) << json << true;
    QTest::newRow("stray bracket in an item") << bigList(100, R"({"a":1]})") << json << true;
    // The item closes one brace too many and then opens one, so a mere count of braces would come
    // out even although the list is malformed.
    QTest::newRow("stray brace between items") << bigList(100, R"(1},{"a":1)") << json << true;
    // The top level is a map here, so there is no outer list to split, even though the text is
    // longer than the bound.
    QTest::newRow("map") << "{\"list\":" + bigList(100) + "}" << json << true;
}

void TestCoreConventions::parseBodyAgreesWithTheText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, inParts);
    // The plain way, decoding to text and then parsing, sets the standard. No outcome is written
    // down in the rows, so both decoders may change their wording only together.
    const QString expected = outcome([&] { return JsonText::parse(Http::decodeText(body, contentType)); });
    const QString actual = outcome([&] {
        // The last argument lowers the size from which lists are read in parts to 1,024 bytes,
        // which bigList(100) exceeds.
        return inParts ? JsonText::parseUtf8(body.constData(), std::size_t(body.size()), 1024)
                       : JsonText::parseBody(body, contentType);
    });
    // Comparing lengths first gives a short, readable report; the texts can be over a megabyte, so
    // the next check prints only the first 200 characters.
    QCOMPARE(actual.size(), expected.size());
    QVERIFY2(actual == expected, qPrintable(actual.left(200)));
    if (QByteArray(QTest::currentDataTag()) == "large list")
        QCOMPARE(JsonText::parseBody(body, contentType).size(), std::size_t(8000));
}

// Both paths live on one backend, hence on one host and port, so the silent requests and the
// prompt one compete for the same connections.
void TestCoreConventions::sendFreesTheConnectionOfATimedOutRequest()
{
    LoopbackBackend backend;
    backend.script("GET", "/silent", {.noAnswer = true});
    backend.script("GET", "/prompt", {.body = "{}"});
    Http::Request silent;
    silent.url = backend.url("/silent");
    silent.timeout = std::chrono::milliseconds(100);
    // Qt opens at most six connections per host: six timed-out requests left open would hold them all.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(failureOf(Http::send(silent)), QStringLiteral("TimeoutException: no answer within 100 ms"));
    Http::Request prompt;
    prompt.url = backend.url("/prompt");
    // If connections were still held, the prompt request would wait for a free one. This bound
    // turns that wait into a failure instead of a hang.
    prompt.timeout = std::chrono::milliseconds(5000);
    QCOMPARE(await(Http::send(prompt)).status, 200);
}

// A redirect to another origin is refused if the request has an Authorization header or sets
// sameOriginRedirectsOnly. The flag is there for secrets in the body, which the transport cannot
// recognise by itself.
void TestCoreConventions::redirectsStayWithinTheOriginWithCredentials_data()
{
    QTest::addColumn<bool>("otherOrigin");
    QTest::addColumn<bool>("withAuthorization");
    QTest::addColumn<bool>("sameOriginOnly");
    QTest::addColumn<bool>("followed");
    QTest::newRow("other origin, bearer token") << true << true << false << false;
    QTest::newRow("other origin, credentials in the body") << true << false << true << false;
    QTest::newRow("other origin, nothing secret") << true << false << false << true;
    QTest::newRow("same origin, bearer token") << false << true << false << true;
}

void TestCoreConventions::redirectsStayWithinTheOriginWithCredentials()
{
    QFETCH(bool, otherOrigin);
    QFETCH(bool, withAuthorization);
    QFETCH(bool, sameOriginOnly);
    QFETCH(bool, followed);
    LoopbackBackend home;
    LoopbackBackend elsewhere; // another port: another origin
    // The landing page is scripted on whichever backend the row makes the target, so a single
    // redirect script serves both cases.
    LoopbackBackend &target = otherOrigin ? elsewhere : home;
    target.script("GET", "/landing", {.body = R"({"ok":true})"});
    home.script(
        "GET", "/start", {.status = 302, .body = "moved", .headers = {{"Location", target.baseUrl() + "/landing"}}});
    Http::Request request;
    request.url = home.url("/start");
    if (withAuthorization)
        request.headers = {{"Authorization", "Bearer tokSECRET"}};
    request.sameOriginRedirectsOnly = sameOriginOnly;
    if (followed) {
        // The landing page's body, not "moved", shows that the redirect was followed to its end.
        QCOMPARE(await(Http::send(request)).text(), QStringLiteral(R"({"ok":true})"));
    } else {
        const QString failure = failureOf(Http::send(request));
        QVERIFY2(failure.startsWith(QStringLiteral("ClientException: ")), qPrintable(failure));
    }
    // Gives a stray request time to arrive; without the pause a count of zero could simply have
    // been read too early.
    QTest::qWait(50);
    // The other backend may see exactly one request, and only in the row that has nothing secret.
    // In the refused rows it must not be contacted at all.
    QCOMPARE(elsewhere.requestCount(), size_t(followed && otherOrigin ? 1 : 0));
    if (followed && withAuthorization)
        QCOMPARE(target.lastRequest()->header("Authorization").value_or(""), std::string("Bearer tokSECRET"));
}

void TestCoreConventions::waitForSignalCountsASignalDueWithItsBound()
{
    // The job and the bound come due in the same pass of the event loop, the job first: the wait
    // must count the job as done and resume its coroutine exactly once.
    QTimer job;
    job.setSingleShot(true);
    // Qt's default coarse timers may fire some percent early or late, which could swap the order
    // of job and bound.
    job.setTimerType(Qt::PreciseTimer);
    job.start(50);
    int resumed = 0;
    // The coroutine takes its pointers as parameters, which are copied into its frame. Captures
    // would stay in the lambda object and be lost if that went away first.
    auto wait = [](QTimer *source, int *counter) -> QCoro::Task<bool> {
        const bool signalled = co_await waitForSignal(source, &QTimer::timeout, std::chrono::milliseconds(50));
        ++*counter;
        co_return signalled;
    };
    // A QCoro task starts running when it is called, so the 50 ms bound is already counting before
    // the sleep below begins.
    QCoro::Task<bool> task = wait(&job, &resumed);
    // Hold the thread until both are overdue, so that one pass of the loop delivers both.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    QVERIFY(await(std::move(task)));
    // Lets the loop deliver the bound's own timeout as well. If that resumed the coroutine again,
    // the counter would not stay at 1.
    QTest::qWait(50);
    QCOMPARE(resumed, 1);

    // A signal that never comes: the bound ends the wait.
    QTimer never;
    QVERIFY(!await(waitForSignal(&never, &QTimer::timeout, std::chrono::milliseconds(30))));
}

// Creates a QCoreApplication without any GUI, which gives the event loop that timers, network and
// await need.
QTEST_GUILESS_MAIN(TestCoreConventions)
namespace {
// A Qt message handler is a plain function pointer and cannot carry state, so the captured lines
// have to live outside the test.
QStringList capturedLines;
void captureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines.append(message);
}
} // namespace

void TestCoreConventions::releaseAsideFreesTheLastHolderOnAPoolThread()
{
    // Its destructor records the thread it runs on, which makes the place of destruction visible
    // to the test. The stored pointer is only compared, never dereferenced.
    struct Marked
    {
        explicit Marked(std::atomic<QThread *> *where)
            : where(where)
        { }
        ~Marked() { where->store(QThread::currentThread()); }
        std::atomic<QThread *> *where;
    };
    // Declared before the shared pointers, so it is still alive when they are destroyed. Null
    // means that nothing has been freed yet.
    std::atomic<QThread *> freedOn{nullptr};
    auto value = std::make_shared<Marked>(&freedOn);
    auto other = value;
    // Still held elsewhere: only this reference goes.
    WorkerThread::releaseAside(std::move(value));
    QVERIFY(!value);
    // Any work handed to the pool must be finished before the check, or a wrong early destruction
    // could happen just after it.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(freedOn.load(), nullptr);
    // The last holder: freed, and not on this thread.
    WorkerThread::releaseAside(std::move(other));
    QVERIFY(!other);
    // The release happens on another thread at a time of its own, so the test polls instead of
    // checking once.
    QTRY_VERIFY(freedOn.load() != nullptr);
    QVERIFY(freedOn.load() != QThread::currentThread());
    // Nothing held: nothing to do.
    std::shared_ptr<Marked> none;
    WorkerThread::releaseAside(std::move(none));
}

void TestCoreConventions::consoleLinesStaySingle()
{
    // A body with line breaks, a control character and a Unicode line separator stays one line.
    capturedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    consoleLine(QStringLiteral("⬅️ body: {\"a\":\n1}\r\t\u0001\u2028x ✅"));
    // Puts the old handler back before the comparisons, because a failing QCOMPARE returns at once
    // and would leave the capture installed for later tests.
    qInstallMessageHandler(previous);
    // Each line-breaking or control character becomes a visible escape, for example a real line
    // break turns into a backslash and an n, while the emoji stay as they are. The list must hold
    // exactly one entry.
    QCOMPARE(capturedLines, QStringList{QStringLiteral("⬅️ body: {\"a\":\\n1}\\r\\t\\u0001\\u2028x ✅")});
    QCOMPARE(oneLine(QStringLiteral("plain 🍽️ text")), QStringLiteral("plain 🍽️ text"));
}

// The name depends on the stored kind, not on the value's size or sign: 3 is an int and 2.5 a
// double. A default-built Json counts as Null.
void TestCoreConventions::kindNames()
{
    QCOMPARE(JsonText::kindName(Json::object()), QStringLiteral("Map"));
    QCOMPARE(JsonText::kindName(Json::array()), QStringLiteral("List"));
    QCOMPARE(JsonText::kindName(Json("x")), QStringLiteral("String"));
    QCOMPARE(JsonText::kindName(Json(3)), QStringLiteral("int"));
    QCOMPARE(JsonText::kindName(Json(2.5)), QStringLiteral("double"));
    QCOMPARE(JsonText::kindName(Json(true)), QStringLiteral("bool"));
    QCOMPARE(JsonText::kindName(Json()), QStringLiteral("Null"));
}

#include "tst_core_conventions.moc"
