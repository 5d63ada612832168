// The loopback backend seen from a real Qt client: what it answers and what it records.

#include "support/loopback_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtTest>

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply>;

// Copies by length and not up to the first zero byte, so the NUL inside kMultipartBody would
// survive the trip into a std::string.
std::string str(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// The way back from str(). Recorded fields are std::string, and turning them into QByteArray gives
// QCOMPARE the same type on both sides and lets it print both values on a mismatch.
QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// Holds a NUL in the middle and a byte (0x89) that cannot start a UTF-8 character, so handling it
// as text would damage it. Its length must come from sizeof minus one, because strlen would stop
// at the inner NUL.
const char kMultipartBody[] = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"qr.png\"\r\n"
                              "Content-Type: image/png\r\n\r\n\x89PNG\0\x01\r\n--XyZ--\r\n";

} // namespace

// Lets a ScriptedResponse travel as a test data column through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside any namespace, hence the full type name.
Q_DECLARE_METATYPE(testsupport::ScriptedResponse)

class TestLoopbackBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init() and cleanup() around each data row as well as each plain test, so every
    // row starts with no scripts and a request count of zero.
    void init();
    void cleanup();

    void answersAsScripted_data();
    void answersAsScripted();
    void unscriptedIsRecordedAndAnswered404();
    void recordsTheRequestRaw_data();
    void recordsTheRequestRaw();
    void scriptOnceGoesFirstThenFallsBack();
    void clearForgetsRequestsAndScripts();
    void chunkedBodyHasNoContentLength();
    void brokenAnswerFailsAtTheClient_data();
    void brokenAnswerFailsAtTheClient();
    void noAnswerHoldsUntilRelease();
    void destructionEndsHeldRequests();

private:
    // Starts a request and returns without waiting. The caller has to run the event loop, here
    // through the QTRY macros, before the reply can finish.
    ReplyPtr send(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
        const QList<std::pair<QByteArray, QByteArray>> &headers = {});

    // Parent of every reply it creates. The tests keep replies in local ReplyPtr variables, which
    // are gone before cleanup() destroys the manager; a reply that outlived it would be deleted
    // twice.
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<LoopbackBackend> m_backend;
};

void TestLoopbackBackend::init()
{
    m_nam = std::make_unique<QNetworkAccessManager>();
    m_backend = std::make_unique<LoopbackBackend>();
}

void TestLoopbackBackend::cleanup()
{
    // The backend goes first, while the client side still exists. After
    // destructionEndsHeldRequests the pointer is already null, and reset() then does nothing.
    m_backend.reset();
    m_nam.reset();
}

ReplyPtr TestLoopbackBackend::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
    const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    // setRawHeader replaces an earlier value of the same name, so a name listed twice would reach
    // the backend only with its last value.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A GET leaves through get(), which takes no body here, so a body passed along with "GET" is
    // dropped. Other verbs, among them PATCH and DELETE, go out under the given name with the body
    // attached, even when it is empty.
    if (method == "GET")
        return ReplyPtr(m_nam->get(request));
    return ReplyPtr(m_nam->sendCustomRequest(request, method, body));
}

void TestLoopbackBackend::answersAsScripted_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("json in utf-8") << 200 << QByteArray(R"({"price":"₹ 120"})")
                                   << QByteArray("application/json; charset=utf-8");
    // The byte 0xE9 alone is not valid UTF-8. The row passes only if the body is sent as raw bytes
    // and never converted to another encoding.
    QTest::newRow("latin-1 text") << 201 << QByteArray("caf\xe9") << QByteArray("text/plain; charset=iso-8859-1");
    QTest::newRow("json without charset") << 200 << QByteArray(R"({"a":1})") << QByteArray("application/json");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})")
                                  << QByteArray("application/json; charset=utf-8");
    // An empty content type in the script means that no Content-Type header is sent at all, not a
    // header with an empty value.
    QTest::newRow("no content type") << 200 << QByteArray("plain bytes") << QByteArray();
    QTest::newRow("empty body") << 204 << QByteArray() << QByteArray("application/json; charset=utf-8");
}

void TestLoopbackBackend::answersAsScripted()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    m_backend->script("GET", "/api/thing",
        {.status = status, .body = str(body), .contentType = str(contentType), .headers = {{"X-Extra", "yes"}}});
    const ReplyPtr reply = send("GET", m_backend->url("/api/thing"));
    // Keeps running the event loop until the reply finishes, or fails the test after the QTRY
    // default of five seconds.
    QTRY_VERIFY(reply->isFinished());

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(reply->rawHeader("X-Extra"), QByteArray("yes"));
    // rawHeader() gives an empty array both for a missing header and for an empty one, so presence
    // is checked separately from the value.
    QCOMPARE(reply->hasRawHeader("Content-Type"), !contentType.isEmpty());
    QCOMPARE(reply->rawHeader("Content-Type"), contentType);
    // The bytes on the wire are the scripted ones: no compression on the way.
    QVERIFY(!reply->hasRawHeader("Content-Encoding"));
    // For the 204 row a missing Content-Length also passes: the invalid QVariant converts to 0,
    // which equals the empty body's size.
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));
}

void TestLoopbackBackend::unscriptedIsRecordedAndAnswered404()
{
    // Scripts match on method and path together. Only GET is scripted, so the POST to the same
    // path gets the fallback answer, yet it still counts as a recorded request.
    m_backend->script("GET", "/api/known", {.body = "{}"});
    const ReplyPtr reply = send("POST", m_backend->url("/api/known"), "{}");
    QTRY_VERIFY(reply->isFinished());

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(reply->readAll(), QByteArray("not scripted"));
    QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("text/plain"));
    QCOMPARE(m_backend->requestCount(), std::size_t(1));
    QCOMPARE(bytes(m_backend->lastRequest()->method), QByteArray("POST"));
}

void TestLoopbackBackend::recordsTheRequestRaw_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");

    // The target is split at the question mark, which belongs to neither part, and nothing is
    // decoded: "/api/x%20y?q=a%20b&n=1" gives path "/api/x%20y" and query "q=a%20b&n=1".
    QTest::newRow("encoded space and query")
        << QByteArray("GET") << QByteArray("/api/x%20y?q=a%20b&n=1") << QByteArray() << QByteArray()
        << QByteArray("/api/x%20y") << QByteArray("q=a%20b&n=1");
    QTest::newRow("double slash kept") << QByteArray("GET") << QByteArray("/api//orders") << QByteArray()
                                       << QByteArray() << QByteArray("/api//orders") << QByteArray();
    QTest::newRow("json post") << QByteArray("POST") << QByteArray("/api/win-back")
                               << QByteArray("application/json; charset=utf-8")
                               << QByteArray(R"({"phone":"9876543210","points":50})") << QByteArray("/api/win-back")
                               << QByteArray();
    // The size is passed explicitly: minus one drops the literal's closing NUL, while the NUL
    // inside the image bytes stays in the body.
    QTest::newRow("multipart put, raw") << QByteArray("PUT") << QByteArray("/api/outlets/7/gpay-qr")
                                        << QByteArray("multipart/form-data; boundary=XyZ")
                                        << QByteArray(kMultipartBody, sizeof(kMultipartBody) - 1)
                                        << QByteArray("/api/outlets/7/gpay-qr") << QByteArray();
    QTest::newRow("delete with query") << QByteArray("DELETE") << QByteArray("/api/items/3?force=true") << QByteArray()
                                       << QByteArray() << QByteArray("/api/items/3") << QByteArray("force=true");
    QTest::newRow("patch") << QByteArray("PATCH") << QByteArray("/api/items/3") << QByteArray("application/json")
                           << QByteArray("{}") << QByteArray("/api/items/3") << QByteArray();
}

void TestLoopbackBackend::recordsTheRequestRaw()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);

    // Scripted under the path without its query. The 204 checked below proves that the script was
    // found, since an unmatched request would be answered with 404.
    m_backend->script(str(method), str(path), {.status = 204});
    QList<std::pair<QByteArray, QByteArray>> headers{{"X-Probe", "marker"}};
    if (!contentType.isEmpty())
        headers.append({"Content-Type", contentType});
    const ReplyPtr reply = send(method, m_backend->url(str(target)), body, headers);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);

    QCOMPARE(m_backend->requestCount(), std::size_t(1));
    // The count check just above makes sure there is a request to dereference. The result is kept
    // by value for the comparisons that follow.
    const auto rec = *m_backend->lastRequest();
    QCOMPARE(bytes(rec.method), method);
    QCOMPARE(bytes(rec.target), target);
    QCOMPARE(bytes(rec.path), path);
    QCOMPARE(bytes(rec.query), query);
    QCOMPARE(rec.bodyBytes(), body);
    // Sent as X-Probe and looked up as x-PROBE, so the lookup must ignore case. The "<absent>"
    // fallback makes a lost header show up as such in the failure message.
    QCOMPARE(bytes(rec.header("x-PROBE").value_or("<absent>")), QByteArray("marker"));
    QCOMPARE(bytes(rec.header("content-type").value_or("")), contentType);
    QVERIFY(rec.hasHeader("Host"));
    QVERIFY(!rec.hasHeader("X-Not-Sent"));
    // Only what the client sent: the server's own socket entries stay out.
    QVERIFY(!rec.hasHeader("REMOTE_ADDR"));
    QVERIFY(!rec.hasHeader("LOCAL_PORT"));
}

void TestLoopbackBackend::scriptOnceGoesFirstThenFallsBack()
{
    m_backend->script("GET", "/api/seq", {.body = "always"});
    m_backend->scriptOnce("GET", "/api/seq", {.status = 201, .body = "first"});
    m_backend->scriptOnce("GET", "/api/seq", {.status = 202, .body = "second"});
    // A one-time answer belongs to its method as well. If the queue were shared per path, a GET
    // below would receive the 409.
    m_backend->scriptOnce("POST", "/api/seq", {.status = 409, .body = "other method"});

    // One-time answers are used up in the order they were added: 201, then 202. From the third
    // request on, the standing script answers with the default status 200, as often as asked,
    // although it was registered first.
    const QList<std::pair<int, QByteArray>> expected{{201, "first"}, {202, "second"}, {200, "always"}, {200, "always"}};
    for (const auto &[status, body] : expected) {
        const ReplyPtr reply = send("GET", m_backend->url("/api/seq?page=1"));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
    }
    QCOMPARE(m_backend->requestCount(), std::size_t(4));
}

void TestLoopbackBackend::clearForgetsRequestsAndScripts()
{
    m_backend->script("GET", "/api/a", {.body = "a"});
    m_backend->scriptOnce("GET", "/api/a", {.body = "once"});
    // Asks for /api/b so that neither script for /api/a is touched. The one-time answer is
    // therefore still queued when clear() runs, and the 404 further down shows that both kinds of
    // script are gone.
    const ReplyPtr before = send("GET", m_backend->url("/api/b"));
    QTRY_VERIFY(before->isFinished());
    QCOMPARE(m_backend->requestCount(), std::size_t(1));

    m_backend->clear();
    QCOMPARE(m_backend->requestCount(), std::size_t(0));
    QVERIFY(!m_backend->lastRequest());

    const ReplyPtr after = send("GET", m_backend->url("/api/a"));
    QTRY_VERIFY(after->isFinished());
    QCOMPARE(after->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // One and not two: counting starts afresh after clear(), and the earlier /api/b request does
    // not come back.
    QCOMPARE(m_backend->requests().size(), std::size_t(1));
    QCOMPARE(bytes(m_backend->requests().front().path), QByteArray("/api/a"));
}

void TestLoopbackBackend::chunkedBodyHasNoContentLength()
{
    // 9 + 200000 + 2 = 200011 bytes of highly repetitive text, which any compression on the way
    // would shrink. That gives the Content-Encoding check below its point.
    const std::string body = R"({"data":")" + std::string(200000, 'x') + R"("})";
    m_backend->script("GET", "/download", {.body = body, .noContentLength = true});
    const ReplyPtr reply = send("GET", m_backend->url("/download"));
    QTRY_VERIFY(reply->isFinished());

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(!reply->hasRawHeader("Content-Length"));
    QVERIFY(!reply->hasRawHeader("Content-Encoding"));
    // The client still reports the transfer header, but readAll() returns the body with the chunk
    // framing already removed, so it can be compared directly.
    QCOMPARE(reply->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
    QCOMPARE(reply->readAll(), QByteArray::fromStdString(body));
}

void TestLoopbackBackend::brokenAnswerFailsAtTheClient_data()
{
    QTest::addColumn<ScriptedResponse>("script");
    QTest::addColumn<QByteArray>("received");

    // Five bytes of {"items":[1,2,3]} are {"ite, and exactly these must reach the client before
    // the connection ends.
    QTest::newRow("truncated body") << ScriptedResponse{.body = R"({"items":[1,2,3]})", .truncateAfter = 5}
                                    << QByteArray(R"({"ite)");
    // Zero is a real limit and differs from leaving truncateAfter unset, which sends the whole
    // body as in the other tests.
    QTest::newRow("truncated before any byte") << ScriptedResponse{.body = "{}", .truncateAfter = 0} << QByteArray();
    QTest::newRow("dropped connection") << ScriptedResponse{.body = R"({"ok":true})", .dropConnection = true}
                                        << QByteArray();
    QTest::newRow("dropped, empty body") << ScriptedResponse{.dropConnection = true} << QByteArray();
}

void TestLoopbackBackend::brokenAnswerFailsAtTheClient()
{
    QFETCH(ScriptedResponse, script);
    QFETCH(QByteArray, received);

    m_backend->script("POST", "/api/broken", script);
    const ReplyPtr reply = send("POST", m_backend->url("/api/broken"), "{}");
    QTRY_VERIFY(reply->isFinished());

    // Truncated and dropped answers look alike here: the client reports that the remote side
    // closed. What did arrive before the close stays readable after the error.
    QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
    QCOMPARE(reply->readAll(), received);
    QCOMPARE(m_backend->requestCount(), std::size_t(1));
}

void TestLoopbackBackend::noAnswerHoldsUntilRelease()
{
    m_backend->script("GET", "/api/hold", {.body = "never", .noAnswer = true});
    m_backend->script("GET", "/api/quick", {.body = "quick"});

    const ReplyPtr held = send("GET", m_backend->url("/api/hold"));
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(1)); // recorded on arrival

    // A later request on another connection is answered while the first one waits.
    const ReplyPtr quick = send("GET", m_backend->url("/api/quick"));
    QTRY_VERIFY(quick->isFinished());
    QCOMPARE(quick->readAll(), QByteArray("quick"));
    // Checked only after the quick reply is complete, so the backend has had time to answer the
    // held request by mistake.
    QVERIFY(!held->isFinished());
    QCOMPARE(held->bytesAvailable(), qint64(0));

    m_backend->release();
    QTRY_VERIFY(held->isFinished());
    // release() ends the wait with its own 503 answer; the scripted body "never" is not sent.
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    QCOMPARE(held->readAll(), QByteArray("released"));
    QCOMPARE(m_backend->requestCount(), std::size_t(2));
}

void TestLoopbackBackend::destructionEndsHeldRequests()
{
    m_backend->script("GET", "/api/hold", {.noAnswer = true});
    // Ten minutes, far beyond the five seconds of a QTRY wait, so a finished reply below can only
    // be due to the backend's destruction.
    m_backend->script("GET", "/api/slow", {.delayMs = 600000});
    const ReplyPtr held = send("GET", m_backend->url("/api/hold"));
    const ReplyPtr slow = send("GET", m_backend->url("/api/slow"));
    // Both requests must have arrived before the backend is destroyed, otherwise the test would
    // not cover requests that are waiting inside it.
    QTRY_COMPARE(m_backend->requestCount(), std::size_t(2));

    m_backend.reset(); // must return although both requests are still waiting

    QTRY_VERIFY(held->isFinished());
    QTRY_VERIFY(slow->isFinished());
    // Only a normal answer is ruled out. A reply cut off without any status line yields 0 here and
    // passes, as does an error status.
    QVERIFY(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
    QVERIFY(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200);
}

// Creates the application object that the network classes and the event loop need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestLoopbackBackend)
#include "tst_loopback_backend.moc"
