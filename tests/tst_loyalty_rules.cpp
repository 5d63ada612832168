// Tier colours, visit dates, the programme figures and the redemption rules, as tables.
#include "core/errors.h"
#include "core/failure_text.h"
#include "core/loyalty_rules.h"

#include <QtTest>

using namespace LoyaltyRules;

namespace {
// For literals written in the test bodies. JSON that comes from a data column is a QString and
// goes through JsonText::parse instead.
Json parse(const char *text)
{
    return Json::parse(text);
}
} // namespace

// Each slot with a _data partner runs once per row of that partner. JSON travels through the
// columns as text and is parsed inside the test, so a row shows exactly what a server answer would
// look like.
class TestLoyaltyRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tierColor_data();
    void tierColor();
    void tierChipOfNonText();
    void visitDate_data();
    void visitDate();
    void customerLinesShowNullForMissingKeys();
    void figures_data();
    void figures();
    void badFigures_data();
    void badFigures();
    void points_data();
    void points();
    void affordable_data();
    void affordable();
    void badOptions_data();
    void badOptions();
    void optionViews_data();
    void optionViews();
    void redemptionCodeNeverNamesTheValue();
    void maskSecretHidesEveryOccurrence();
};

// Platinum, Diamond and Gold have colours of their own; other text shares one fallback, Silver
// included. The match is exact, so "gold" and "Gold " with a trailing space get the fallback too.
void TestLoyaltyRules::tierColor_data()
{
    QTest::addColumn<QString>("tier");
    QTest::addColumn<quint32>("color");
    QTest::newRow("Platinum") << "Platinum" << quint32(0xFF9C27B0);
    QTest::newRow("Diamond") << "Diamond" << quint32(0xFF00BCD4);
    QTest::newRow("Gold") << "Gold" << quint32(0xFFFFC107);
    QTest::newRow("gold (case matters)") << "gold" << quint32(0xFF9E9E9E);
    QTest::newRow("Silver") << "Silver" << quint32(0xFF9E9E9E);
    QTest::newRow("empty") << "" << quint32(0xFF9E9E9E);
    QTest::newRow("Gold with a space") << "Gold " << quint32(0xFF9E9E9E);
}

void TestLoyaltyRules::tierColor()
{
    QFETCH(QString, tier);
    QFETCH(quint32, color);
    QCOMPARE(getTierColor(tier), color);
    // The chip must agree with getTierColor and show the text unchanged, even when the tier is
    // unknown or empty. The dash is reserved for values that are not text.
    const TierChip chip = tierChip(Json(tier.toStdString()));
    QCOMPARE(chip.text, tier);
    QCOMPARE(chip.color, color);
}

void TestLoyaltyRules::tierChipOfNonText()
{
    // Null, a number and a list all give the dash and the fallback colour. The list contains
    // "Gold", which must not be unwrapped and coloured as a tier.
    for (const Json &tier : {Json(), Json(3), Json::array({"Gold"})}) {
        const TierChip chip = tierChip(tier);
        QCOMPARE(chip.text, QStringLiteral("—"));
        QCOMPARE(chip.color, otherTierColor);
    }
}

void TestLoyaltyRules::visitDate_data()
{
    // The column holds JSON source, so the quotes inside the raw strings are part of the value:
    // with them it is a text, without them a number or null.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date-time") << R"("2024-03-05T18:30:00.000Z")"
                               << "2024-03-05";
    QTest::newRow("date only") << R"("2024-03-05")"
                               << "2024-03-05";
    // The text is cut at the first T, not the last: "xTyT" becomes "x". No date is parsed, so text
    // of any form goes through.
    QTest::newRow("first T") << R"("xTyT")"
                             << "x";
    QTest::newRow("null") << "null"
                          << "N/A";
    // A number is neither cut nor rejected but shown as written; only null becomes N/A.
    QTest::newRow("number") << "20240305"
                            << "20240305";
    QTest::newRow("real") << "2.5"
                          << "2.5";
}

void TestLoyaltyRules::visitDate()
{
    QFETCH(QString, json);
    QFETCH(QString, shown);
    // The qualifier is needed: inside this class the plain name visitDate finds the test slot and
    // hides the function from the namespace.
    QCOMPARE(LoyaltyRules::visitDate(JsonText::parse(json)), shown);
}

void TestLoyaltyRules::customerLinesShowNullForMissingKeys()
{
    // Name, phone and points all print the word null when missing, whereas a missing last visit
    // goes through the visit date rule and prints N/A.
    CustomerLines lines = customerLines(parse(R"({"tier":"Gold"})"));
    QCOMPARE(lines.title, QStringLiteral("null (null)"));
    QCOMPARE(lines.details, QStringLiteral("Points: null | Last Visit: N/A"));
    lines = customerLines(
        parse(R"({"name":"Asha","phone":"9845012345","points":320,"last_visit":"2024-03-05T18:30:00.000Z"})"));
    QCOMPARE(lines.title, QStringLiteral("Asha (9845012345)"));
    QCOMPARE(lines.details, QStringLiteral("Points: 320 | Last Visit: 2024-03-05"));
}

void TestLoyaltyRules::figures_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("redemptions");
    QTest::addColumn<QString>("engagement");
    QTest::newRow("all") << R"({"total_members":12,"total_redemptions":3,"engagement_rate":"42.5%"})"
                         << "12"
                         << "3"
                         << "42.5%";
    // Zero must be shown as a figure. Treating it like a missing value would replace it with the
    // "..." placeholder that null and absent keys get.
    QTest::newRow("zero is a figure") << R"({"total_members":0,"total_redemptions":0,"engagement_rate":"0%"})"
                                      << "0"
                                      << "0"
                                      << "0%";
    QTest::newRow("nulls") << R"({"total_members":null,"total_redemptions":null,"engagement_rate":null})"
                           << "..."
                           << "..."
                           << "...";
    QTest::newRow("missing") << "{}"
                             << "..."
                             << "..."
                             << "...";
}

void TestLoyaltyRules::figures()
{
    QFETCH(QString, summary);
    QFETCH(QString, members);
    QFETCH(QString, redemptions);
    QFETCH(QString, engagement);
    // The customer list is the same for each row, so its size of one must hold even when the
    // summary is empty.
    const LoyaltyFigures f = loyaltyFigures(JsonText::parse(summary), parse(R"([{"name":"A"}])"));
    QCOMPARE(figureText(f.totalMembers), members);
    QCOMPARE(figureText(f.totalRedemptions), redemptions);
    QCOMPARE(figureText(f.engagementRate), engagement);
    QCOMPARE(f.topCustomers.size(), std::size_t(1));
}

void TestLoyaltyRules::badFigures_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("customers");
    QTest::addColumn<QString>("detail");
    // The engagement rate must be text such as "42.5%", while the member count must be an integer.
    QTest::newRow("rate as number") << R"({"engagement_rate":42.5})"
                                    << "[]"
                                    << "engagement_rate is double";
    QTest::newRow("members as text") << R"({"total_members":"12"})"
                                     << "[]"
                                     << "total_members is String";
    // 12.0 is a whole number but written as a real, and it is refused as a double instead of being
    // converted to 12.
    QTest::newRow("members as real") << R"({"total_members":12.0})"
                                     << "[]"
                                     << "total_members is double";
    // An empty summary is accepted, so in this row and the next the error can come only from the
    // customers. The wording tells the cases apart: "top customer" for a bad item, "top customers"
    // for a bad container.
    QTest::newRow("customer not object") << "{}"
                                         << R"([{"name":"A"}, 3])"
                                         << "top customer is int";
    QTest::newRow("customers not a list") << "{}"
                                          << R"({"a":1})"
                                          << "top customers is Map";
}

void TestLoyaltyRules::badFigures()
{
    QFETCH(QString, summary);
    QFETCH(QString, customers);
    QFETCH(QString, detail);
    try {
        (void)loyaltyFigures(JsonText::parse(summary), JsonText::parse(customers));
        QFAIL("no type error");
    } catch (const TypeException &error) {
        // Only the start of the message is fixed, for example "TypeError: total_members is
        // String". Whatever follows may change without breaking the test.
        QVERIFY2(
            error.displayText().startsWith(QStringLiteral("TypeError: ") + detail), qPrintable(error.displayText()));
    }
}

void TestLoyaltyRules::points_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("points");
    // The qint64 casts are required: QTest checks each value against its column's type, and a bare
    // 120 would be an int and abort the run.
    QTest::newRow("integer") << R"({"points":120})" << qint64(120);
    QTest::newRow("null") << R"({"points":null})" << qint64(0);
    QTest::newRow("missing") << R"({"name":"A"})" << qint64(0);
    // Null and a missing key both count as 0, but a negative balance is passed on and not raised
    // to 0.
    QTest::newRow("negative") << R"({"points":-5})" << qint64(-5);
}

void TestLoyaltyRules::points()
{
    QFETCH(QString, answer);
    QFETCH(qint64, points);
    QCOMPARE(customerPoints(JsonText::parse(answer)), points);
}

void TestLoyaltyRules::affordable_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QList<int>>("kept"); // ids in order
    const QString menu = QStringLiteral(
        R"([{"id":1,"points_required":100},{"id":2,"points_required":120},{"id":3,"points_required":150},{"id":4}])");
    // With 120 points, 100 and 120 are kept because the limit is inclusive, and 150 is dropped.
    // Option 4 has no requirement and is kept, even with 0 points in the next row.
    QTest::newRow("120 points") << menu << qint64(120) << QList<int>{1, 2, 4};
    QTest::newRow("0 points") << menu << qint64(0) << QList<int>{4};
    QTest::newRow("null requirement") << R"([{"id":5,"points_required":null}])" << qint64(0) << QList<int>{5};
    // Reals are compared as they are: 99.5 fits into 100 points, 100.5 does not. Cutting 100.5
    // down to 100 first would wrongly keep option 7.
    QTest::newRow("real requirement") << R"([{"id":6,"points_required":99.5},{"id":7,"points_required":100.5}])"
                                      << qint64(100) << QList<int>{6};
    // Options come back in the order they were given, sorted neither by id nor by requirement.
    QTest::newRow("server order kept") << R"([{"id":9,"points_required":1},{"id":8,"points_required":0}])" << qint64(5)
                                       << QList<int>{9, 8};
    QTest::newRow("empty") << "[]" << qint64(500) << QList<int>{};
}

void TestLoyaltyRules::affordable()
{
    QFETCH(QString, options);
    QFETCH(qint64, points);
    QFETCH(QList<int>, kept);
    QList<int> ids;
    // Collects ids in result order, so the comparison below checks the order as well as the
    // selection.
    for (const Json &option : affordableOptions(JsonText::parse(options), points))
        ids << int(option["id"].get<int>());
    QCOMPARE(ids, kept);
}

void TestLoyaltyRules::badOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::newRow("not an array") << R"({"id":1})";
    QTest::newRow("requirement as text") << R"([{"id":1,"points_required":"100"}])";
    QTest::newRow("item not an object") << R"([1])";
}

void TestLoyaltyRules::badOptions()
{
    QFETCH(QString, options);
    // 1000 points would cover the requirement of "100" if the text were converted. The call must
    // throw instead of converting it or skipping the item.
    QVERIFY_THROWS_EXCEPTION(TypeException, affordableOptions(JsonText::parse(options), 1000));
}

void TestLoyaltyRules::optionViews_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pointsText");
    QTest::addColumn<bool>("redeemable");
    QTest::newRow("full") << R"({"id":2,"title":"Dessert","points_required":120})"
                          << "Dessert"
                          << "120 points" << true;
    // A real keeps its decimal part on screen, "50.0 points", and does not stop the option from
    // being redeemable.
    QTest::newRow("real") << R"({"id":2,"title":"Tea","points_required":50.0})"
                          << "Tea"
                          << "50.0 points" << true;
    // A missing requirement is shown as 0 points, in line with affordableOptions, which keeps such
    // an option at any balance from 0 up.
    QTest::newRow("no requirement") << R"({"id":2,"title":"Tea"})"
                                    << "Tea"
                                    << "0 points" << true;
    // A title that is not text is still displayed, as "5", but the option loses its redeem id. The
    // two rows after it do the same for an id that is text or a real: the option stays visible and
    // cannot be redeemed.
    QTest::newRow("title not text") << R"({"id":2,"title":5,"points_required":1})"
                                    << "5"
                                    << "1 points" << false;
    QTest::newRow("id as text") << R"({"id":"2","title":"Tea","points_required":1})"
                                << "Tea"
                                << "1 points" << false;
    QTest::newRow("id real") << R"({"id":2.5,"title":"Tea","points_required":1})"
                             << "Tea"
                             << "1 points" << false;
}

void TestLoyaltyRules::optionViews()
{
    QFETCH(QString, option);
    QFETCH(QString, title);
    QFETCH(QString, pointsText);
    QFETCH(bool, redeemable);
    const OptionView view = optionView(JsonText::parse(option));
    QCOMPARE(view.title, title);
    QCOMPARE(view.pointsText, pointsText);
    QCOMPARE(view.redeemId.has_value(), redeemable);
    // Dereferenced only when a value is expected. All redeemable rows use id 2, so a new
    // redeemable row must use it as well or bring its own column.
    if (redeemable)
        QCOMPARE(*view.redeemId, qint64(2));
}

void TestLoyaltyRules::redemptionCodeNeverNamesTheValue()
{
    QCOMPARE(redemptionCode(parse(R"({"redemption_code":"RDM-7KQ2XZ"})")), QStringLiteral("RDM-7KQ2XZ"));
    // Missing, null and numeric codes must all throw; a number is not turned into text.
    for (const char *body : {R"({})", R"({"redemption_code":null})", R"({"redemption_code":482913})"}) {
        try {
            (void)redemptionCode(parse(body));
            QFAIL("no type error");
        } catch (const TypeException &error) {
            // The third body is the one this check is for: the error may say that the type is
            // wrong, but it must not repeat the code itself, because error texts can end up on
            // screen.
            QVERIFY(!error.displayText().contains(QStringLiteral("482913")));
        }
    }
}

void TestLoyaltyRules::maskSecretHidesEveryOccurrence()
{
    QCOMPARE(maskSecret(QStringLiteral("Invalid OTP 482913 (482913)"), QStringLiteral("482913")),
        QStringLiteral("Invalid OTP ****** (******)"));
    // A one-character secret is left unmasked: replacing each "a" would garble ordinary words in a
    // message.
    QCOMPARE(maskSecret(QStringLiteral("a b c"), QStringLiteral("a")), QStringLiteral("a b c"));
    QCOMPARE(maskSecret(QStringLiteral("nothing"), QString()), QStringLiteral("nothing"));
}

// Runs with a QCoreApplication and no GUI, which is enough because the rules only turn values into
// text, numbers and colours.
QTEST_GUILESS_MAIN(TestLoyaltyRules)
#include "tst_loyalty_rules.moc"
