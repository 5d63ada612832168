// The real platform credential store (Secret Service here). Run twice: inside a private session
// with an unlocked gnome-keyring, and inside a bare D-Bus session where no Secret Service exists.
#include "core/errors.h"
#include "core/secure_store.h"
#include "services/auth_service.h"
#include "support/await.h"
#include "support/console_capture.h"

#include <QElapsedTimer>
#include <QtTest>

using testsupport::await;

class TestKeyring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void storeRoundTrip();
    void sessionSurvivesInStore();
    void missingServiceTakesRecoveryPath();

private:
    bool m_expectService = true;
};

void TestKeyring::initTestCase()
{
    m_expectService = qEnvironmentVariable("VORNEX_EXPECT_NO_SECRET_SERVICE") != QLatin1String("1");
}

void TestKeyring::storeRoundTrip()
{
    if (!m_expectService)
        QSKIP("no Secret Service in this run");
    KeychainStore store;
    const QString key = QStringLiteral("vornex_test_key");
    await(store.remove(key));
    QCOMPARE(await(store.read(key)), std::optional<QString>());
    await(store.write(key, QStringLiteral("värde ₹ 1")));
    QCOMPARE(await(store.read(key)), std::optional<QString>(QStringLiteral("värde ₹ 1")));
    await(store.remove(key));
    QCOMPARE(await(store.read(key)), std::optional<QString>());
    await(store.remove(key)); // removing an absent key is fine
}

void TestKeyring::sessionSurvivesInStore()
{
    if (!m_expectService)
        QSKIP("no Secret Service in this run");
    setSecureStore(nullptr); // back to the platform store
    await(AuthService::_saveToken(QStringLiteral("tok-keyring")));
    await(secureStore().write(QString::fromLatin1(AuthService::roleKey), QStringLiteral("waiter")));
    AuthService::token.reset();
    AuthService::role.reset();
    await(AuthService::loadToken());
    QCOMPARE(AuthService::token, std::optional<QString>(QStringLiteral("tok-keyring")));
    QCOMPARE(AuthService::role, std::optional<QString>(QStringLiteral("waiter")));
    await(AuthService::logout());
    await(AuthService::loadToken());
    QVERIFY(!AuthService::token && !AuthService::role);
}

void TestKeyring::missingServiceTakesRecoveryPath()
{
    if (m_expectService)
        QSKIP("a Secret Service is running in this run");
    setSecureStore(nullptr);
    KeychainStore store;
    QVERIFY_THROWS_EXCEPTION(StorageException, await(store.read(QStringLiteral("auth_token")), 20000));

    testsupport::ConsoleCapture console;
    AuthService::token = QStringLiteral("stale");
    QElapsedTimer clock;
    clock.start();
    await(AuthService::loadToken(), 20000);
    QVERIFY(!AuthService::token && !AuthService::role);
    QVERIFY(console.all().contains(QStringLiteral("❌ Secure storage read failed: ")));
    QVERIFY(console.lines().contains(QStringLiteral("🧹 Corrupted storage cleared")));

    // While a timed-out job still hangs in the store, later operations fail at once instead of
    // queueing behind it (the first read above already timed out when the store never answers).
    if (qEnvironmentVariableIsSet("VORNEX_STORE_HANGS")) {
        QVERIFY_THROWS_EXCEPTION(StorageException, await(store.write(QStringLiteral("k"), QStringLiteral("v")), 1000));
    }
}

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
