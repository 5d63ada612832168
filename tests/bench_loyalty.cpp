// Loading the loyalty dashboard with many top customers from a loopback backend: both requests,
// decoding, and the screen rebuilt with its rows in view. The first load runs before measuring;
// every measured round is a refresh that replaces all rows, as pull-to-refresh does.
// ctest runs each benchmark once (VORNEX_BENCH_ONCE); run the executable directly for figures.

#include "core/env_file.h"
#include "core/json.h"
#include "screens/loyalty/loyalty_manager_screen.h"
#include "screens/loyalty/top_customer_card.h"
#include "services/auth_service.h"
#include "support/await.h"
#include "support/loopback_backend.h"
#include "support/test_host.h"

#include <QApplication>
#include <QtTest>

namespace {

std::string topCustomers(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"name", "Guest " + std::to_string(i)}, {"phone", std::to_string(9800000000LL + i)},
            {"points", 10 * i}, {"last_visit", "2024-03-05T18:30:00.000Z"}, {"tier", i % 3 ? "Gold" : "Platinum"}});
    }
    return JsonText::encode(list).toStdString();
}

} // namespace

class BenchLoyalty : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshTopCustomers_data();
    void refreshTopCustomers();
};

void BenchLoyalty::refreshTopCustomers_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1,000 customers") << 1000;
    QTest::newRow("10,000 customers") << 10000;
}

void BenchLoyalty::refreshTopCustomers()
{
    QFETCH(int, count);
    testsupport::LoopbackBackend backend;
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), backend.baseUrlQ()}});
    AuthService::token = QStringLiteral("bench-session");
    backend.script("GET", "/api/loyalty/admin/summary",
        {.body = R"({"total_members":10000,"total_redemptions":42,"engagement_rate":"12.5%"})"});
    backend.script("GET", "/api/loyalty/admin/top-customers", {.body = topCustomers(count)});
    testsupport::TestHost host;
    auto *screen = host.push(new LoyaltyManagerScreen);
    QTRY_COMPARE(int(screen->figures().topCustomers.size()), count);

    QBENCHMARK
    {
        testsupport::await(screen->loadLoyaltyData());
        // Laid out, as on the next frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(int(screen->figures().topCustomers.size()), count);
    // Only the rows in view exist, round after round.
    QVERIFY(screen->findChildren<TopCustomerCard *>().size() < 40);
    host.navigator->pop();
    Env::setForTesting(std::nullopt);
    AuthService::token.reset();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    BenchLoyalty bench;
    QStringList args = app.arguments();
    if (qEnvironmentVariableIsSet("VORNEX_BENCH_ONCE") && !args.contains(QLatin1String("-iterations")))
        args << QStringLiteral("-iterations") << QStringLiteral("1");
    return QTest::qExec(&bench, args);
}

#include "bench_loyalty.moc"
