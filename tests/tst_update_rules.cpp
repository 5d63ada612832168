// Pure rules of the self-update and the Windows-only decisions, fed their inputs as parameters.
#include "core/errors.h"
#include "core/platform.h"
#include "core/update_rules.h"
#include "support/json_compare.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace UpdateRules;

// Table-driven checks of functions that get everything as parameters: no window, network or
// download is involved, and the Windows branches run on every platform. They follow the order of
// an update: read the running build, decide whether the document offers one, read the plan from
// it, follow the progress, compare the digest, then choose the folder and the way to start the
// installer. Refused input is expected as an exception, with a type of its own for each stage.
class TestUpdateRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildNumberFromProductVersion_data();
    void buildNumberFromProductVersion();
    void versionResourceReadsBackTheBuild();
    void productVersionReadBack_data();
    void productVersionReadBack();
    void decision_data();
    void decision();
    void plan_data();
    void plan();
    void digestComparisonIsExact();
    void progressAndPercent_data();
    void progressAndPercent();
    void documentsFolder_data();
    void documentsFolder();
    void installerStartsWithoutShell_data();
    void installerStartsWithoutShell();
};

void TestUpdateRules::buildNumberFromProductVersion_data()
{
    QTest::addColumn<QString>("version");
    // The build is the part after the plus sign, and only plain decimal digits count.
    QTest::addColumn<qint64>("build"); // -1: the check fails
    QTest::newRow("plain") << "1.4.0+23" << qint64(23);
    QTest::newRow("zero") << "1.0.0+0" << qint64(0);
    // Read as decimal, so leading zeros change nothing.
    QTest::newRow("leading zeros") << "2.0.0+007" << qint64(7);
    // The highest value a signed 64-bit number holds. The row "beyond 64 bits" is one higher and
    // has to fail rather than wrap round.
    QTest::newRow("largest") << "1.0.0+9223372036854775807" << qint64(INT64_MAX);
    QTest::newRow("no plus") << "1.4.0" << qint64(-1);
    QTest::newRow("empty part") << "1.4.0+" << qint64(-1);
    QTest::newRow("not an integer") << "1.4.0+abc" << qint64(-1);
    QTest::newRow("real") << "1.4.0+2.5" << qint64(-1);
    QTest::newRow("signed") << "1.4.0+-3" << qint64(-1);
    QTest::newRow("spaces") << "1.4.0+ 3" << qint64(-1);
    QTest::newRow("beyond 64 bits") << "1.0.0+9223372036854775808" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestUpdateRules::buildNumberFromProductVersion()
{
    QFETCH(QString, version);
    QFETCH(qint64, build);
    if (build < 0) {
        // The marker -1 cannot be mistaken for a result, since the signed row is refused as well.
        QVERIFY_THROWS_EXCEPTION(FormatException, buildNumber(version));
        return;
    }
    QCOMPARE(buildNumber(version), build);
}

void TestUpdateRules::versionResourceReadsBackTheBuild()
{
    // The VERSIONINFO resource CMake writes for Windows: its ProductVersion string is what the
    // running executable reports there, so it must parse to the stamped build number.
    QFile rc(QStringLiteral(VORNEX_VERSION_RC));
    QVERIFY2(rc.open(QIODevice::ReadOnly), qPrintable(rc.fileName()));
    const QString text = QString::fromUtf8(rc.readAll());
    // In the resource text the value ends in a backslash and a zero, written out as two
    // characters. The pattern matches them literally and keeps them out of the captured version.
    const auto match = QRegularExpression(QStringLiteral("VALUE \"ProductVersion\", \"([^\"]*)\\\\0\"")).match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // The chain is checked link by link: the resource against the stamped version, its build
    // against the one the running program reports, and that against the stamped number. The file
    // is read as text, so no Windows build is needed.
    QCOMPARE(match.captured(1), QStringLiteral(VORNEX_PRODUCT_VERSION));
    QCOMPARE(buildNumber(match.captured(1)), buildNumber(Platform::productVersion()));
    QCOMPARE(buildNumber(Platform::productVersion()), qint64(VORNEX_BUILD_NUMBER));
}

// An update is offered when the document's build is above the running one, and mandatory when the
// running one is below the minimum. The minimum counts by itself: a server at build 20 with a
// minimum of 30 still gives build 23 a mandatory update.
void TestUpdateRules::decision_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("running");
    QTest::addColumn<QString>("outcome"); // "none", "offer", "mandatory", "fails"
    QTest::newRow("same build") << QByteArray(R"({"build_number":23})") << qint64(23) << "none";
    QTest::newRow("older server") << QByteArray(R"({"build_number":20})") << qint64(23) << "none";
    QTest::newRow("newer") << QByteArray(R"({"build_number":24})") << qint64(23) << "offer";
    QTest::newRow("newer, forced by the document")
        << QByteArray(R"({"build_number":24,"mandatory_block":true})") << qint64(23) << "mandatory";
    QTest::newRow("below minimum, older server")
        << QByteArray(R"({"build_number":20,"min_supported_build":30})") << qint64(23) << "mandatory";
    // Null counts as no minimum, while text in the same field makes the check fail.
    QTest::newRow("minimum null") << QByteArray(R"({"build_number":24,"min_supported_build":null})") << qint64(23)
                                  << "offer";
    // Reals lose their fraction before the comparison: 24.9 becomes 24, which is not newer than
    // 24.
    QTest::newRow("real truncated") << QByteArray(R"({"build_number":24.9})") << qint64(24) << "none";
    QTest::newRow("negative real truncated toward zero")
        << QByteArray(R"({"build_number":-0.9})") << qint64(0) << "none";
    // 23.7 becomes 23, still above the running 22, so the update is mandatory.
    QTest::newRow("minimum real truncated")
        << QByteArray(R"({"build_number":1,"min_supported_build":23.7})") << qint64(22) << "mandatory";
    QTest::newRow("build as text") << QByteArray(R"({"build_number":"24"})") << qint64(23) << "fails";
    QTest::newRow("build absent") << QByteArray(R"({"min_supported_build":30})") << qint64(23) << "fails";
    QTest::newRow("minimum as text") << QByteArray(R"({"build_number":24,"min_supported_build":"1"})") << qint64(23)
                                     << "fails";
    QTest::newRow("not an object") << QByteArray(R"([24])") << qint64(23) << "fails";
    // Beyond the 64-bit range: a cast would be undefined (INT64_MIN on x86-64, turning a
    // mandatory update optional).
    QTest::newRow("build 1e19") << QByteArray(R"({"build_number":1e19})") << qint64(23) << "fails";
    QTest::newRow("minimum 1e19") << QByteArray(R"({"build_number":24,"min_supported_build":1e19})") << qint64(23)
                                  << "fails";
    QTest::newRow("minimum -1e19") << QByteArray(R"({"build_number":24,"min_supported_build":-1e19})") << qint64(23)
                                   << "fails";
    // This is 2^64 - 1: it fits an unsigned 64-bit number but not a signed one, and would turn
    // into -1 if it were simply converted.
    QTest::newRow("unsigned beyond int64")
        << QByteArray(R"({"build_number":18446744073709551615})") << qint64(23) << "fails";
    // The largest double below 2^63 is 2^63 - 1024. It still fits, so the range check must not
    // refuse it along with 2^63 itself.
    QTest::newRow("largest exact below 2^63")
        << QByteArray(R"({"build_number":9.2233720368547748e18})") << qint64(23) << "offer";
}

void TestUpdateRules::decision()
{
    QFETCH(QByteArray, document);
    QFETCH(qint64, running);
    QFETCH(QString, outcome);
    const Json doc = Json::parse(document.toStdString());
    if (outcome == QLatin1String("fails")) {
        QVERIFY_THROWS_EXCEPTION(TypeException, decide(doc, running));
        return;
    }
    const auto result = decide(doc, running);
    QCOMPARE(result.has_value(), outcome != QLatin1String("none"));
    if (!result)
        return;
    // Compared with the JSON value true, so an absent flag counts as not mandatory.
    const bool mandatory = JsonText::member(*result, "mandatory_block") == Json(true);
    QCOMPARE(mandatory, outcome == QLatin1String("mandatory"));
    // Everything else passes through unchanged.
    Json expected = doc;
    if (mandatory)
        expected["mandatory_block"] = true;
    JSON_COMPARE(*result, expected);
}

void TestUpdateRules::plan_data()
{
    const QString digest(64, QLatin1Char('a'));
    const QString url = QStringLiteral("http://host/update.exe");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("mandatory");
    // The extra fields follow the digest directly, so each text that is not empty starts with a
    // comma.
    const auto doc = [&](const QString &extra) {
        return QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":"%2"%3})").arg(url, digest, extra);
    };
    QTest::newRow("plain") << doc({}) << true << false;
    QTest::newRow("forced") << doc(QStringLiteral(R"(,"force_update":true)")) << true << true;
    QTest::newRow("blocked") << doc(QStringLiteral(R"(,"mandatory_block":true)")) << true << true;
    QTest::newRow("both false") << doc(QStringLiteral(R"(,"force_update":false,"mandatory_block":false)")) << true
                                << false;
    // Null flags read the same as absent ones, but text or a number in their place makes the whole
    // document unusable rather than being guessed at.
    QTest::newRow("null flags") << doc(QStringLiteral(R"(,"force_update":null,"mandatory_block":null)")) << true
                                << false;
    // The shape of a digest is checked without regard to case. Whether it matches the download is
    // decided later, and there case does count.
    QTest::newRow("upper-case digest is still a digest")
        << QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":"%2"})").arg(url, digest.toUpper()) << true
        << false;
    QTest::newRow("flag as text") << doc(QStringLiteral(R"(,"force_update":"true")")) << false << false;
    QTest::newRow("flag as number") << doc(QStringLiteral(R"(,"mandatory_block":1)")) << false << false;
    QTest::newRow("no url") << QStringLiteral(R"({"windows_sha256":"%1"})").arg(digest) << false << false;
    QTest::newRow("url not text") << QStringLiteral(R"({"windows_exe_url":5,"windows_sha256":"%1"})").arg(digest)
                                  << false << false;
    QTest::newRow("no digest") << QStringLiteral(R"({"windows_exe_url":"%1"})").arg(url) << false << false;
    QTest::newRow("digest not text") << QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":[]})").arg(url)
                                     << false << false;
    QTest::newRow("digest too short")
        << QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":"%2"})").arg(url, digest.left(63)) << false
        << false;
    // 63 digits and a g make the right length of 64, so checking the length alone would let this
    // through.
    QTest::newRow("digest not hex")
        << QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":"%2"})").arg(url, digest.left(63) + u'g') << false
        << false;
    // The space makes up the missing 64th character, so this row also fails a check that only
    // counts characters, and a check that trims first would find 63.
    QTest::newRow("digest with a space")
        << QStringLiteral(R"({"windows_exe_url":"%1","windows_sha256":" %2"})").arg(url, digest.left(63)) << false
        << false;
}

void TestUpdateRules::plan()
{
    QFETCH(QString, document);
    QFETCH(bool, usable);
    QFETCH(bool, mandatory);
    const Json doc = Json::parse(document.toStdString());
    if (!usable) {
        QVERIFY_THROWS_EXCEPTION(Failure, readPlan(doc));
        return;
    }
    const UpdatePlan p = readPlan(doc);
    QCOMPARE(p.installerUrl, QStringLiteral("http://host/update.exe"));
    // The digest is passed on exactly as written; lowering its case here would let an upper-case
    // one match after all.
    QCOMPARE(p.expectedDigest, JsonText::toQString(doc["windows_sha256"]));
    QCOMPARE(p.mandatory, mandatory);
}

// The first digest is the computed one in lower case and the second the expected one. Case, a
// trailing space and an empty text each make a mismatch, because nothing is normalised before the
// comparison.
void TestUpdateRules::digestComparisonIsExact()
{
    const QString digest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    QVERIFY(digestMatches(digest, digest));
    QVERIFY(!digestMatches(digest, digest.toUpper()));
    QVERIFY(!digestMatches(digest, digest + QLatin1Char(' ')));
    QVERIFY(!digestMatches(digest, QString()));
}

void TestUpdateRules::progressAndPercent_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("quarter") << qint64(250000) << qint64(1000000) << 25;
    // 375 of 1000 is 37.5% and rounds up to 38, while 374 gives 37.4% and rounds down to 37.
    QTest::newRow("half up") << qint64(375) << qint64(1000) << 38;
    QTest::newRow("below half") << qint64(374) << qint64(1000) << 37;
    QTest::newRow("start") << qint64(0) << qint64(1000) << 0;
    QTest::newRow("done") << qint64(1000) << qint64(1000) << 100;
    // Without a usable total there is nothing to divide by, so a fixed 5% is given instead; a
    // negative total is treated the same way.
    QTest::newRow("zero total") << qint64(10) << qint64(0) << 5;
    QTest::newRow("negative total") << qint64(10) << qint64(-1) << 5;
}

void TestUpdateRules::progressAndPercent()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    // Both functions are tested as one chain, since rounding happens only on the way from progress
    // to percent.
    QCOMPARE(percentOf(progressOf(received, total)), percent);
}

void TestUpdateRules::productVersionReadBack_data()
{
    QTest::addColumn<QString>("returned"); // the characters and the length VerQueryValue gives
    QTest::addColumn<QString>("version");
    // The literal holds an explicit NUL as its eighth character, so the terminator is part of the
    // string that goes in.
    QTest::newRow("length counts the terminating NUL") << QStringLiteral("1.0.0+7\0") << "1.0.0+7";
    QTest::newRow("length without the NUL") << QStringLiteral("1.0.0+7") << "1.0.0+7";
    // The length is given because the conversion would otherwise stop at the first NUL. The 12
    // characters are 8 of version, two NULs and two of padding, and everything from the first NUL
    // on must go.
    QTest::newRow("padding after the NUL") << QString::fromUtf16(u"1.0.0+12\0\0x1", 12) << "1.0.0+12";
    QTest::newRow("only a NUL") << QString(QChar(0)) << "";
    QTest::newRow("empty") << QString() << "";
}

void TestUpdateRules::productVersionReadBack()
{
    QFETCH(QString, returned);
    QFETCH(QString, version);
    QCOMPARE(Platform::productVersionFrom(returned), version);
}

// The folder the system reports wins as it stands, even when it is moved or has a translated name.
// Only an empty answer falls back to Documents under the home folder.
void TestUpdateRules::documentsFolder_data()
{
    QTest::addColumn<QString>("known");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::newRow("windows known folder") << "C:/Users/Asha/OneDrive/Documents"
                                          << "C:/Users/Asha"
                                          << "C:/Users/Asha/OneDrive/Documents";
    QTest::newRow("xdg folder") << "/home/asha/Dokumente"
                                << "/home/asha"
                                << "/home/asha/Dokumente";
    QTest::newRow("none known") << ""
                                << "/home/asha"
                                << "/home/asha/Documents";
}

void TestUpdateRules::documentsFolder()
{
    QFETCH(QString, known);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QCOMPARE(Platform::documentsFolderFrom(known, home), folder);
}

void TestUpdateRules::installerStartsWithoutShell_data()
{
    QTest::addColumn<bool>("windows");
    QTest::newRow("windows") << true;
    QTest::newRow("elsewhere") << false;
}

void TestUpdateRules::installerStartsWithoutShell()
{
    QFETCH(bool, windows);
    const QString path = QStringLiteral("C:/Users/Asha/Documents/update.exe");
    const Platform::ProcessStart start = Platform::installerStart(path, windows);
    // The program is the path itself, with no arguments, so no shell gets to interpret characters
    // in it.
    QCOMPARE(start.program, path);
    QVERIFY(start.arguments.isEmpty());
    // A freshly downloaded file has no execute permission outside Windows, so the owner needs it
    // before the start; Windows has no such step.
    QCOMPARE(start.grantOwnerExecute, !windows);
}

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_update_rules.moc"
