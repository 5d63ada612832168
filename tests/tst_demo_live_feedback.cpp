// The demo's live feedback: started by its script with the option that the demo script passes,
// the backend keeps adding realistic entries at the top of the feedback list.
#include "core/env_file.h"
#include "core/feedback_format.h"
#include "core/json.h"
#include "core/http.h"
#include "services/api_service.h"
#include "services/auth_service.h"
#include "support/await.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::await;

namespace {

// Gives an empty text if the file cannot be opened, so polling may begin before the log exists.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Runs one backend that adds an entry about every second and compares two fetches of the same
// list. The list keeps growing while the tests run, so no check may rely on a fixed size, only on
// what changed between the two fetches.
class TestDemoLiveFeedback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void theDemoScriptTurnsItOn();
    void guestsKeepSendingFeedback();

private:
    QString logPath() const { return m_build.filePath(QStringLiteral("demo_backend.log")); }
    // Declared before the process, so it is destroyed after it, and the folder outlives the
    // process object that uses it.
    QTemporaryDir m_build;
    QProcess m_backend;
};

void TestDemoLiveFeedback::initTestCase()
{
    QVERIFY(m_build.isValid());
    const QString binary = qEnvironmentVariable("VORNEX_DEMO_BACKEND");
    QVERIFY2(QFile::exists(binary), qPrintable(binary));
    QVERIFY(QFile::link(binary, m_build.filePath(QStringLiteral("demo_backend"))));
    m_backend.setProcessChannelMode(QProcess::ForwardedChannels);
    // Every second rather than every 45, for the test's sake.
    m_backend.start(QStringLiteral("sh"),
        {qEnvironmentVariable("VORNEX_SOURCE_DIR") + QStringLiteral("/scripts/demo-backend.sh"), m_build.path(),
            QStringLiteral("--live-feedback"), QStringLiteral("--live-feedback-seconds"), QStringLiteral("1")});
    // Covers only the start of the shell; whether the backend is listening is read from its log
    // below.
    QVERIFY(m_backend.waitForStarted());
    const QRegularExpression listening(
        QStringLiteral("^Demo backend listening on (\\S+)$"), QRegularExpression::MultilineOption);
    QTRY_VERIFY_WITH_TIMEOUT(listening.match(readAll(logPath())).hasMatch(), 10000);
    // The address is taken from the log rather than assumed, so the test does not depend on a
    // particular port.
    const QString url = listening.match(readAll(logPath())).captured(1);
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), url}});
    // Signed in without the credential store: the token is only held in memory.
    Http::Request login;
    login.method = "POST";
    login.url = QUrl(url + QStringLiteral("/api/login"));
    login.headers = {{"Content-Type", "application/json"}};
    login.body = R"({"email":"manager@demo.vornex","password":"manager123"})";
    const Json session = JsonText::parse(await(Http::send(login)).text());
    AuthService::token = JsonText::toQString(JsonText::member(session, "token"));
}

void TestDemoLiveFeedback::cleanupTestCase()
{
    AuthService::token.reset();
    AuthService::role.reset();
    // Drops the test's own settings, so API_URL no longer points to a backend that is about to
    // stop.
    Env::setForTesting(std::nullopt);
    m_backend.terminate();
    m_backend.waitForFinished(5000);
}

void TestDemoLiveFeedback::theDemoScriptTurnsItOn()
{
    const QString script = readAll(qEnvironmentVariable("VORNEX_SOURCE_DIR") + QStringLiteral("/scripts/run-demo.sh"));
    // initTestCase passes the option itself, so only this check ties the real demo to it. It
    // matches the start of the command, and further options may follow.
    QVERIFY(script.contains(QStringLiteral("./scripts/demo-backend.sh build --live-feedback")));
}

void TestDemoLiveFeedback::guestsKeepSendingFeedback()
{
    const Json before = await(ApiService::getFeedbackList());
    QVERIFY(before.is_array() && !before.empty());
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    Json after;
    // The condition fetches the list anew on each try, and after keeps the last fetch. At one
    // entry a second, three take about three seconds, well within the fifteen allowed.
    QTRY_VERIFY_WITH_TIMEOUT(
        (after = await(ApiService::getFeedbackList())).size() >= before.size() + 3, 15000);

    // The newcomers stand at the top, newest first, above the list as it was.
    const std::size_t added = after.size() - before.size();
    // With three newcomers the old first entry must now be at index 3. This fails if entries are
    // appended at the end or the list is reordered.
    QVERIFY(after[added] == before[0]);
    // Starts at the largest value so that the first entry passes the upper check. After that each
    // time must be no later than the one before it; equal times are allowed.
    qint64 newer = std::numeric_limits<qint64>::max();
    for (std::size_t i = 0; i < added; ++i) {
        const Json &entry = after[i];
        const FeedbackFormat::CardData card = FeedbackFormat::cardData(entry);
        QVERIFY2(card.drawable, entry.dump().c_str());
        // Both order details and this check need a table number, so it must be present before it
        // is dereferenced below.
        QVERIFY(card.tableNumber && !card.tableNumber->isEmpty());
        // Ten digits, the first from 6 to 9, with nothing before or after.
        QVERIFY(QRegularExpression(QStringLiteral("^[6-9]\\d{9}$"))
                    .match(JsonText::toQString(entry["customer_phone"]))
                    .hasMatch());
        QVERIFY(!JsonText::toQString(entry["customer_name"]).isEmpty());
        for (const char *rating : {"food_rating", "service_rating"}) {
            const qint64 value = entry[rating].get<qint64>();
            QVERIFY(value >= 1 && value <= 5);
        }
        const auto moment = FeedbackFormat::parseIsoDateTime(JsonText::toQString(entry["created_at"]));
        // The two seconds of slack allow for an entry stamped shortly before startedMs was read,
        // since the first fetch came earlier. The test for a value comes first, because the time
        // may have failed to parse.
        QVERIFY(moment && moment->utcMsecs >= startedMs - 2000 && moment->utcMsecs <= newer);
        newer = moment->utcMsecs;
        // Each new entry can be opened as an order.
        QVERIFY(await(ApiService::getOrderDetails(*card.tableNumber, card.feedbackTime)).is_object());
    }
    // The entries must also leave a trace in the log, where someone watching the demo can follow
    // them.
    QVERIFY(readAll(logPath()).contains(QStringLiteral("Live feedback: table ")));
}

QTEST_GUILESS_MAIN(TestDemoLiveFeedback)
#include "tst_demo_live_feedback.moc"
