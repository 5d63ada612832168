// The session service against a real loopback backend, with an in-memory credential store.
#include "core/env_file.h"
#include "core/errors.h"
#include "services/auth_service.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "support/loopback_backend.h"
#include "support/memory_store.h"

#include <QtTest>

using namespace testsupport;

namespace {

// The tests spell the stored key names out themselves, so a service that reads or writes under
// another name fails here. The first two hold the session, which logout removes; the last two hold
// the remembered credentials, which it leaves.
const QString tokenKey = QStringLiteral("auth_token");
const QString roleKey = QStringLiteral("user_role");
const QString emailKey = QStringLiteral("remember_email");
const QString passwordKey = QStringLiteral("remember_password");

// The order of the assignments matters: the sign-up test compares the sent body as one string,
// with gmb_name before gmb_location, so sorted keys or a reordering here would fail it.
Json restaurant()
{
    Json r = Json::object();
    r["gmb_name"] = "Spice Route";
    r["gmb_location"] = "Indiranagar";
    r["google_review_link"] = "https://g.page/r/x";
    return r;
}

} // namespace

// A session lives in two places, the static token and role of AuthService and the credential
// store, so tests that change it look at both. The usual course is to script an answer on the
// backend, await a service call, then check the result, the two places and the captured console.
class TestAuthService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loginStoresTokenAndRoleAndSendsTrimmedCredentials();
    void loginFailuresStoreNothing_data();
    void loginFailuresStoreNothing();
    void loginWithoutApiUrlFails();
    void loginTimesOutAfterFifteenSeconds();
    void loadTokenRestoresOrRecovers();
    void savedCredentialsRoundTrip();
    void signupBodyAndTokenHandling();
    void signupFailuresGiveMadeUpResponse_data();
    void signupFailuresGiveMadeUpResponse();
    void logoutKeepsRememberedCredentials();
    void logoutTriesEveryKeyAndReportsARefusal();
    void loginStorageFailureKeepsNothing_data();
    void loginStorageFailureKeepsNothing();
    void consoleNeverShowsSecrets();

private:
    // Replaced by init() on each run, so neither scripted answers nor recorded requests carry over
    // from one test or data row to the next.
    std::unique_ptr<LoopbackBackend> m_backend;
    // Set anew by init() and not deleted by this class. Tests use it to plant values, to make
    // chosen operations fail and to see what the service left behind.
    MemoryStore *m_store = nullptr;
};

// Qt Test calls this before every test function and again before every data row. The backend has
// to be built first, because its address goes into API_URL.
void TestAuthService::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    m_store = installMemoryStore();
    // These are static and outlive a single test; without the reset, a token left by one test
    // would make a later check for an empty one fail.
    AuthService::token.reset();
    AuthService::role.reset();
}

void TestAuthService::loginStoresTokenAndRoleAndSendsTrimmedCredentials()
{
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tok-1","role":"manager","name":"Asha"})"});
    // Only the ends are trimmed: " pass word\t" is sent as "pass word", with the inner space kept.
    QVERIFY(await(AuthService::login(QStringLiteral("  asha@demo.in "), QStringLiteral(" pass word\t"))));

    const auto request = *m_backend->lastRequest();
    // Comparing the whole text also fixes the order of the fields and rules out additional ones.
    QCOMPARE(request.body, std::string(R"({"email":"asha@demo.in","password":"pass word"})"));
    // The empty fallback turns a missing header into a failed comparison instead of a read of an
    // empty optional.
    QCOMPARE(request.header("Content-Type").value_or(""), std::string("application/json; charset=utf-8"));
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(AuthService::token, std::optional<QString>(QStringLiteral("tok-1")));
    QCOMPARE(AuthService::role, std::optional<QString>(QStringLiteral("manager")));
    QCOMPARE(m_store->values.value(tokenKey), QStringLiteral("tok-1"));
    QCOMPARE(m_store->values.value(roleKey), QStringLiteral("manager"));
}

// Each row is an answer that login has to refuse. A truncate of -1 leaves the body whole; a value
// of zero or more is handed to the backend as the point at which to cut it.
void TestAuthService::loginFailuresStoreNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<int>("truncate");
    const QString json = QStringLiteral("application/json; charset=utf-8");
    // The body is a good one, so the status alone causes the refusal. Sign-up differs here: its
    // test takes a token from a 201.
    QTest::newRow("201 is not 200") << 201 << QByteArray(R"({"token":"t","role":"manager"})") << json << -1;
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"Invalid"})") << json << -1;
    QTest::newRow("html page") << 200 << QByteArray("<html>Oops</html>") << QStringLiteral("text/html") << -1;
    // An ordinary literal is needed, since a raw one would keep \xff as four characters. As a
    // single byte it can occur nowhere in valid UTF-8.
    QTest::newRow("invalid utf-8") << 200 << QByteArray("{\"token\":\"\xff\",\"role\":\"x\"}") << json << -1;
    QTest::newRow("truncated body") << 200 << QByteArray(R"({"token":"t","role":"manager"})") << json << 8;
    QTest::newRow("no role") << 200 << QByteArray(R"({"token":"t"})") << json << -1;
    QTest::newRow("null token") << 200 << QByteArray(R"({"token":null,"role":"waiter"})") << json << -1;
    QTest::newRow("token not text") << 200 << QByteArray(R"({"token":12345,"role":"waiter"})") << json << -1;
    QTest::newRow("role not text") << 200 << QByteArray(R"({"token":"t","role":["manager"]})") << json << -1;
    QTest::newRow("array body") << 200 << QByteArray(R"(["t","manager"])") << json << -1;
    // A double ends near 1.8e308, so 1e400 does not fit. Token and role are well formed, which
    // leaves the unused id as the sole reason to refuse the answer.
    QTest::newRow("number beyond double range")
        << 200 << QByteArray(R"({"token":"tokSECRET","role":"manager","id":1e400})") << json << -1;
    // The brackets are never closed, so the text is malformed as well as deep. The reader has to
    // come back with a failure rather than run out of stack.
    QTest::newRow("nested 50,000 deep") << 200 << QByteArray(R"({"token":"tokSECRET","role":)") + QByteArray(50000, '[')
                                        << json << -1;
    // The reader stops inside the token; its position is all the console may tell.
    QTest::newRow("malformed answer ending in the token")
        << 200 << QByteArray(R"({"role":"manager","token":"tokSECRETabc)") << json << -1;
}

void TestAuthService::loginFailuresStoreNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, contentType);
    QFETCH(int, truncate);
    // A token set beforehand shows that a failed login leaves the earlier one alone. With the
    // empty token from init(), a service that cleared it would go unnoticed.
    AuthService::token = QStringLiteral("previous");
    ScriptedResponse scripted{.status = status, .body = body.toStdString(), .contentType = contentType.toStdString()};
    // Converted to size_t, -1 would become a huge limit, so the field is set only when a cut is
    // wanted.
    if (truncate >= 0)
        scripted.truncateAfter = size_t(truncate);
    m_backend->script("POST", "/api/login", scripted);

    ConsoleCapture console;
    QVERIFY(!await(AuthService::login(QStringLiteral("a@b.c"), QStringLiteral("pw"))));
    QVERIFY(m_store->values.isEmpty());
    QCOMPARE(AuthService::token, std::optional<QString>(QStringLiteral("previous")));
    QVERIFY(!AuthService::role);
    // Some rows put SECRET into the token as a marker. The captured console doubles as the failure
    // message, so a leak shows the line that caused it.
    QVERIFY2(!console.all().contains(QStringLiteral("SECRET")), qPrintable(console.all()));
}

void TestAuthService::loginWithoutApiUrlFails()
{
    // Takes away the address that init() has just set.
    Env::setForTesting(Env::Entries{});
    ConsoleCapture console;
    QVERIFY(!await(AuthService::login(QStringLiteral("a@b.c"), QStringLiteral("pw"))));
    QVERIFY(console.all().contains(QStringLiteral("🔥 Login error: ")));
    // No request arrived, so the failure came before anything was sent to the backend.
    QCOMPARE(m_backend->requestCount(), size_t(0));
}

void TestAuthService::loginTimesOutAfterFifteenSeconds()
{
    m_backend->script("POST", "/api/login", {.noAnswer = true});
    ConsoleCapture console;
    QElapsedTimer clock;
    clock.start();
    // The wait of 30000 ms has to stay longer than the fifteen seconds of the service, or the test
    // would give up before the time-out it is meant to see.
    QVERIFY(!await(AuthService::login(QStringLiteral("a@b.c"), QStringLiteral("pw")), 30000));
    // Half a second of slack allows for timer inaccuracy: giving up after 10 s fails, after 14.8 s
    // passes. The console text tells which error ended the login early.
    QVERIFY2(clock.elapsed() >= 14500,
        qPrintable(QStringLiteral("gave up after %1 ms: %2").arg(clock.elapsed()).arg(console.all())));
    QVERIFY(console.all().contains(QStringLiteral("⏱️ Timeout during login: ")));
    // The answer that arrives after the time-out changes nothing.
    m_backend->release();
    // Keeps the event loop running so that the released answer can be delivered; checking at once
    // could pass merely because it had not been handled yet.
    QTest::qWait(200);
    QVERIFY(!AuthService::token);
    QVERIFY(m_store->values.isEmpty());
}

void TestAuthService::loadTokenRestoresOrRecovers()
{
    m_store->values = {{tokenKey, QStringLiteral("t")}, {roleKey, QStringLiteral("waiter")},
        {emailKey, QStringLiteral("e")}, {passwordKey, QStringLiteral("p")}};
    await(AuthService::loadToken());
    QCOMPARE(AuthService::token, std::optional<QString>(QStringLiteral("t")));
    QCOMPARE(AuthService::role, std::optional<QString>(QStringLiteral("waiter")));

    // The store still holds good values and the first load has filled token and role. That they
    // are empty afterwards is therefore due to the failed read, not to missing entries.
    m_store->failReads = true;
    ConsoleCapture console;
    await(AuthService::loadToken());
    QVERIFY(!AuthService::token);
    QVERIFY(!AuthService::role);
    // Every key goes, the remembered credentials included.
    QVERIFY(m_store->values.isEmpty());
    // lines() is searched for a complete line, all() for a part of the text. The second form suits
    // messages that end in the wording of an exception.
    QVERIFY(console.lines().contains(QStringLiteral("🧹 Corrupted storage cleared")));
    QVERIFY(console.all().contains(QStringLiteral("❌ Secure storage read failed: ")));
}

void TestAuthService::savedCredentialsRoundTrip()
{
    SavedCredentials saved = await(AuthService::getSavedCredentials());
    // Nothing saved has to come back as empty optionals, which differ from optionals holding empty
    // strings.
    QVERIFY(!saved.email && !saved.password);
    await(AuthService::saveCredentials(QStringLiteral("e@x.in"), QStringLiteral("secret")));
    saved = await(AuthService::getSavedCredentials());
    QCOMPARE(saved.email, std::optional<QString>(QStringLiteral("e@x.in")));
    QCOMPARE(saved.password, std::optional<QString>(QStringLiteral("secret")));
    await(AuthService::clearSavedCredentials());
    saved = await(AuthService::getSavedCredentials());
    QVERIFY(!saved.email && !saved.password);
}

void TestAuthService::signupBodyAndTokenHandling()
{
    // A role set beforehand makes visible that sign-up neither replaces nor clears it; after
    // init() alone it would be empty in any case.
    AuthService::role = QStringLiteral("waiter");
    m_backend->script("POST", "/api/signup", {.status = 201, .body = R"({"message":"ok","token":"new-token"})"});
    // All four texts are padded with spaces, and the body expected below has each of them trimmed,
    // the password included.
    const Http::Response response = await(AuthService::signup(QStringLiteral(" new@r.in "),
        QStringLiteral(" pw123456 "), QStringLiteral(" Asha "), QStringLiteral(" 9876543210 "), restaurant()));
    QCOMPARE(response.status, 201);
    QCOMPARE(m_backend->lastRequest()->body,
        std::string("{\"user\":{\"email\":\"new@r.in\",\"password\":\"pw123456\",\"name\":\"Asha\","
                    "\"phone\":\"9876543210\"},\"restaurant\":{\"gmb_name\":\"Spice Route\","
                    "\"gmb_location\":\"Indiranagar\",\"google_review_link\":\"https://g.page/r/x\"}}"));
    QVERIFY(!m_backend->lastRequest()->hasHeader("Authorization"));
    QCOMPARE(AuthService::token, std::optional<QString>(QStringLiteral("new-token")));
    QCOMPARE(m_store->values.value(tokenKey), QStringLiteral("new-token"));
    // Sign-up reads no role.
    QCOMPARE(AuthService::role, std::optional<QString>(QStringLiteral("waiter")));
    QVERIFY(!m_store->values.contains(roleKey));

    // A refusal is handed to the caller as it came.
    m_backend->script("POST", "/api/signup", {.status = 409, .body = R"({"message":"Email already registered"})"});
    // A 409 with a readable body keeps its status and text, so the caller can tell this refusal
    // from the 500 made up when sign-up itself fails.
    const Http::Response refused = await(AuthService::signup(
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), restaurant()));
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.text(), QStringLiteral(R"({"message":"Email already registered"})"));
}

void TestAuthService::signupFailuresGiveMadeUpResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("noServer");
    QTest::newRow("no connection") << QByteArray() << true;
    QTest::newRow("201 body not json") << QByteArray("created!") << false;
    // Valid JSON of the wrong type: the number 7 has to count as a failure and not be turned into
    // the text "7".
    QTest::newRow("201 token not text") << QByteArray(R"({"token":7})") << false;
}

void TestAuthService::signupFailuresGiveMadeUpResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, noServer);
    // Port 1 on the loopback address normally has no listener, so the connection is refused. The
    // answer scripted below is then never asked for, and the body of that row plays no part.
    if (noServer)
        Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), QStringLiteral("http://127.0.0.1:1")}});
    m_backend->script("POST", "/api/signup", {.status = 201, .body = body.toStdString()});
    ConsoleCapture console;
    const Http::Response response = await(AuthService::signup(
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), restaurant()));
    // In the rows with a server the backend did answer 201; the caller gets 500 because that
    // answer could not be used.
    QCOMPARE(response.status, 500);
    // Parsing first keeps the check independent of the spacing in the made-up body.
    QCOMPARE(JsonText::textForm(JsonText::parse(response.text())), QStringLiteral("{message: Network error}"));
    QVERIFY(console.all().contains(QStringLiteral("🔥 Signup Exception: ")));
    QVERIFY(!AuthService::token);
}

void TestAuthService::logoutKeepsRememberedCredentials()
{
    m_store->values = {{tokenKey, QStringLiteral("t")}, {roleKey, QStringLiteral("manager")},
        {emailKey, QStringLiteral("e")}, {passwordKey, QStringLiteral("p")}};
    AuthService::token = QStringLiteral("t");
    AuthService::role = QStringLiteral("manager");
    await(AuthService::logout());
    QVERIFY(!AuthService::token && !AuthService::role);
    // Comparing the full set of keys catches both a session key left behind and a remembered one
    // lost. The outer parentheses keep the comma between the braces from splitting the macro
    // argument.
    QCOMPARE(
        QSet<QString>(m_store->values.keyBegin(), m_store->values.keyEnd()), (QSet<QString>{emailKey, passwordKey}));
}

void TestAuthService::logoutTriesEveryKeyAndReportsARefusal()
{
    m_store->values = {{tokenKey, QStringLiteral("t")}, {roleKey, QStringLiteral("manager")}};
    // The refused key is the one removed first, so stopping at the first error would leave the
    // role in the store.
    m_store->failingRemoves = {tokenKey};
    AuthService::token = QStringLiteral("t");
    AuthService::role = QStringLiteral("manager");
    // Stays empty if logout does not throw, and the comparison below then fails.
    QString failure;
    try {
        await(AuthService::logout());
    } catch (const StorageException &e) {
        failure = e.displayText();
    }
    QCOMPARE(failure, QStringLiteral("StorageException: store refused the delete"));
    // The session in memory ends even though the store refused to delete the token.
    QVERIFY(!AuthService::token && !AuthService::role);
    // The refusal of one key does not spare the other.
    QVERIFY(!m_store->values.contains(roleKey));
    // The log fixes the order, token before role, and shows that the refused removal was
    // attempted.
    QCOMPARE(m_store->log, (QStringList{QStringLiteral("remove auth_token"), QStringLiteral("remove user_role")}));
}

void TestAuthService::loginStorageFailureKeepsNothing_data()
{
    QTest::addColumn<QString>("failingKey");
    QTest::newRow("token refused") << tokenKey;
    // The harder case: the token is already written when the role fails, so the service has to
    // take it out again.
    QTest::newRow("role refused after the token was stored") << roleKey;
}

void TestAuthService::loginStorageFailureKeepsNothing()
{
    QFETCH(QString, failingKey);
    m_store->failingWrites = {failingKey};
    m_backend->script("POST", "/api/login", {.body = R"({"token":"tokSECRET","role":"manager"})"});
    ConsoleCapture console;
    // attemptLogin is used instead of login because its outcome carries the storage error, where
    // login yields only success or failure.
    const LoginOutcome outcome = await(AuthService::attemptLogin(QStringLiteral("a@b.c"), QStringLiteral("pw")));
    QVERIFY(!outcome.signedIn);
    QCOMPARE(outcome.storageError, std::optional<QString>(QStringLiteral("StorageException: store is read-only")));
    QVERIFY(!AuthService::token);
    QVERIFY(!AuthService::role);
    // Nothing for the next start to restore either.
    QVERIFY(!m_store->values.contains(tokenKey));
    QVERIFY(!m_store->values.contains(roleKey));
    QVERIFY(console.lines().contains(QStringLiteral("🔥 Login error: StorageException: store is read-only")));
    QVERIFY2(!console.all().contains(QStringLiteral("SECRET")), qPrintable(console.all()));
}

void TestAuthService::consoleNeverShowsSecrets()
{
    // Password and token both contain SECRET, so one search at the end covers the two.
    const QString password = QStringLiteral("pwSECRETxyz");
    const std::string token = "tokSECRETabc";
    ConsoleCapture console;
    // The first raw literal ends right after the opening quote of the value, so the parts join to
    // {"token":"tokSECRETabc","role":"manager"}.
    m_backend->script("POST", "/api/login", {.body = R"({"token":")" + token + R"(","role":"manager"})"});
    QVERIFY(await(AuthService::login(QStringLiteral("a@b.c"), password)));
    m_backend->script("POST", "/api/signup", {.status = 201, .body = R"({"token":")" + token + R"("})"});
    QCOMPARE(await(AuthService::signup(QStringLiteral("a@b.c"), password, QStringLiteral("n"),
                       QStringLiteral("9876543210"), restaurant()))
                 .status,
        201);
    // Reads back the token that sign-up has just stored, which brings the loading messages under
    // the same check.
    await(AuthService::loadToken());
    // Finding the expected lines proves that the capture was working; an empty console would pass
    // the search for SECRET without showing anything.
    QVERIFY(console.lines().contains(QStringLiteral("🌐 Login Status: 200")));
    QVERIFY(console.lines().contains(QStringLiteral("📤 Signup Status: 201")));
    QVERIFY(console.lines().contains(QStringLiteral("🔐 Loaded saved token: YES")));
    QVERIFY(console.lines().contains(QStringLiteral("👤 Role received from backend: manager")));
    QVERIFY2(!console.all().contains(QStringLiteral("SECRET")), qPrintable(console.all()));
}

// Runs the tests with an event loop but without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_auth_service.moc"
