// The SMS form's phone rule and the outlet readings of the SMS and waiter forms.
#include "core/errors.h"
#include "core/outreach_rules.h"

#include <QtTest>

using namespace OutreachRules;

// The outlet tables carry a whole list in one column. addColumn and QFETCH pass values through
// QMetaType, so the list type is declared to it before its first use.
Q_DECLARE_METATYPE(QList<OutreachRules::OutletChoice>)

class TestSmsRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phone_data();
    void phone();
    void outletId_data();
    void outletId();
    void smsOutletLists_data();
    void smsOutletLists();
    void smsOutletFailures_data();
    void smsOutletFailures();
    void waiterOutletLists_data();
    void waiterOutletLists();
};

void TestSmsRules::phone_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("9 digits") << "984501234" << false;
    QTest::newRow("10 digits") << "9845012345" << true;
    // Thirteen characters, but nine once phone() has trimmed them, so this is refused. The next
    // row has 5 + 1 + 4 = 10 characters with its inner space and passes.
    QTest::newRow("spaces around do not count") << "  984501234  " << false;
    QTest::newRow("spaces inside count") << "98450 1234" << true;
    QTest::newRow("any characters") << "abcdefghij" << true;
    QTest::newRow("empty") << "" << false;
}

void TestSmsRules::phone()
{
    QFETCH(QString, raw);
    QFETCH(bool, accepted);
    // The trimming is done here, before the call, so the table says nothing about how the rule
    // treats untrimmed text.
    QCOMPARE(smsPhoneAccepted(raw.trimmed()), accepted);
}

void TestSmsRules::outletId_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("id"); // -1: not an id
    // The column holds JSON text: a bare 7 is a number, while the next row's inner quotes make it
    // a string. Both must give the same id.
    QTest::newRow("integer") << "7" << qint64(7);
    QTest::newRow("digits") << R"("7")" << qint64(7);
    QTest::newRow("leading zeros") << R"("007")" << qint64(7);
    // The top of the qint64 range. One more, in the next row, must be turned down and not wrap
    // round.
    QTest::newRow("largest") << R"("9223372036854775807")" << qint64(9223372036854775807);
    QTest::newRow("too large") << R"("9223372036854775808")" << qint64(-1);
    QTest::newRow("sign") << R"("+7")" << qint64(-1);
    QTest::newRow("space") << R"(" 7")" << qint64(-1);
    QTest::newRow("hex") << R"("0x7")" << qint64(-1);
    QTest::newRow("empty") << R"("")" << qint64(-1);
    QTest::newRow("real") << "7.0" << qint64(-1);
    QTest::newRow("null") << "null" << qint64(-1);
    // Unicode counts this character as a digit with value 7, so a general digit test would let it
    // through; only ASCII digits may pass.
    QTest::newRow("Arabic-Indic digits") << R"("٧")" << qint64(-1);
}

void TestSmsRules::outletId()
{
    QFETCH(QString, json);
    QFETCH(qint64, id);
    const auto value = smsOutletId(JsonText::parse(json));
    // An empty result becomes -1 so that one column can serve both outcomes.
    QCOMPARE(value.value_or(-1), id);
}

void TestSmsRules::smsOutletLists_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<OutletChoice>>("choices");
    QTest::newRow("two") << R"([{"id":1,"name":"MG Road"},{"id":"2","name":"Indiranagar"}])"
                         << QList<OutletChoice>{{1, QStringLiteral("MG Road")}, {2, QStringLiteral("Indiranagar")}};
    // An unusable name drops just its own entry and the rest of the list stands. A bad id is
    // treated more harshly, as the failure table shows.
    QTest::newRow("name not text left out")
        << R"([{"id":1,"name":5},{"id":2,"name":"B"}])" << QList<OutletChoice>{{2, QStringLiteral("B")}};
    QTest::newRow("empty") << "[]" << QList<OutletChoice>{};
}

void TestSmsRules::smsOutletLists()
{
    QFETCH(QString, json);
    QFETCH(QList<OutletChoice>, choices);
    // List equality also covers length and order, so the outlets must keep the order of the JSON.
    QCOMPARE(smsOutlets(JsonText::parse(json)), choices);
}

void TestSmsRules::smsOutletFailures_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("display");
    // The first entry is good, yet no partial list comes back: one unreadable id makes the whole
    // call throw.
    QTest::newRow("id not a number") << R"([{"id":1,"name":"A"},{"id":"x1","name":"B"}])"
                                     << "FormatException: Invalid outlet id: x1";
    QTest::newRow("id missing") << R"([{"name":"A"}])"
                                << "FormatException: Invalid outlet id: null";
    QTest::newRow("item not an object") << R"([3])"
                                        << "TypeError: outlet is 3, expected Map";
}

void TestSmsRules::smsOutletFailures()
{
    QFETCH(QString, json);
    QFETCH(QString, display);
    try {
        (void)smsOutlets(JsonText::parse(json));
        // Reached only if the call did not throw, so a list that is wrongly accepted cannot pass
        // unnoticed.
        QFAIL("accepted");
    } catch (const Failure &failure) {
        QCOMPARE(failure.displayText(), display);
    }
}

void TestSmsRules::waiterOutletLists_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<OutletChoice>>("choices");
    QTest::newRow("good") << R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])"
                          << QList<OutletChoice>{{1, QStringLiteral("A")}, {2, QStringLiteral("B")}};
    // Stricter than the SMS reading: the text "1" is no id here, while smsOutlets takes the text
    // "2" as 2.
    QTest::newRow("id as text left out") << R"([{"id":"1","name":"A"},{"id":2,"name":"B"}])"
                                         << QList<OutletChoice>{{2, QStringLiteral("B")}};
    // Each item fails for its own reason: a null name, an id written as a real, and a bare number.
    // The bare number is skipped here, where smsOutlets throws a TypeError.
    QTest::newRow("name not text left out")
        << R"([{"id":1,"name":null},{"id":2.0,"name":"B"},3])" << QList<OutletChoice>{};
}

void TestSmsRules::waiterOutletLists()
{
    QFETCH(QString, json);
    QFETCH(QList<OutletChoice>, choices);
    QCOMPARE(waiterOutlets(JsonText::parse(json)), choices);
}

// The rules need no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSmsRules)
#include "tst_sms_rules.moc"
