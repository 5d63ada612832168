// The table QR rules without widgets: the payload and its encoding, the profile and outlet
// readings, export file names, the Downloads folder rules and the multipart upload body.

#include "core/errors.h"
#include "core/export_files.h"
#include "core/platform.h"
#include "core/qr_export_rules.h"
#include "core/qr_multipart.h"
#include "core/qr_payload.h"
#include "core/qr_png.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using ExportPlatform = QrExport::Platform;

// Table cells travel through Qt's meta-type system, so the types of the platform and userProfile
// columns are declared to it here, before the tables that use them.
Q_DECLARE_METATYPE(ExportPlatform)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestQrRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngCrcMatchesKnownValues();
    void pngRoundTripsStraightAlpha_data();
    void pngRoundTripsStraightAlpha();
    void pngRoundTripsManyRowsExactly();
    void encodesUriComponents_data();
    void encodesUriComponents();
    void buildsThePayload_data();
    void buildsThePayload();
    void readsTheProfile_data();
    void readsTheProfile();
    void readsOutletRecords();
    void refusesNonListOutletAnswers_data();
    void refusesNonListOutletAnswers();
    void selectableOutlets_data();
    void selectableOutlets();
    void exportFileNames_data();
    void exportFileNames();
    void numberedExportNames_data();
    void numberedExportNames();
    void downloadsFolder_data();
    void downloadsFolder();
    void downloadsParent_data();
    void downloadsParent();
    void shareText();
    void multipartBody();
    void boundaryAvoidsContent();
};

// The encoding follows JavaScript's encodeURIComponent: letters, digits and the marks in the first
// row stay, and everything else becomes percent escapes of its UTF-8 bytes, with upper-case hex
// digits. QUrl's default percent-encoding differs, since it would escape ! * ' ( and ) as well.
void TestQrRules::encodesUriComponents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("unreserved marks stay") << "aZ09-_.!~*'()"
                                           << "aZ09-_.!~*'()";
    QTest::newRow("space") << "A 12"
                           << "A%2012";
    QTest::newRow("slash") << "A 1/2"
                           << "A%201%2F2";
    QTest::newRow("reserved") << "#&=+?:@$,;"
                              << "%23%26%3D%2B%3F%3A%40%24%2C%3B";
    // The percent sign is escaped like any other mark, so encoding twice changes the text again: %
    // gives %25 and then %2525.
    QTest::newRow("percent and quotes") << "%\"<>"
                                        << "%25%22%3C%3E";
    QTest::newRow("two-byte letter") << QStringLiteral("é") << "%C3%A9";
    QTest::newRow("devanagari") << QStringLiteral("टेबल") << "%E0%A4%9F%E0%A5%87%E0%A4%AC%E0%A4%B2";
    // One emoji is two UTF-16 units but a single four-byte UTF-8 sequence. The pair has to be
    // encoded together, as its halves are not characters on their own.
    QTest::newRow("emoji") << QStringLiteral("🍽") << "%F0%9F%8D%BD";
    QTest::newRow("control and tab") << QStringLiteral("\t\n") << "%09%0A";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQrRules::encodesUriComponents()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(QrPayload::encodeUriComponent(text), encoded);
}

void TestQrRules::buildsThePayload_data()
{
    QTest::addColumn<QString>("frontend");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<qint64>("outlet");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("payload");
    QTest::newRow("example") << "https://web.example"
                             << "spice-hub" << qint64(3) << "A 12"
                             << "https://web.example/landing.html?slug=spice-hub?outlet_id=3&table=A%2012";
    // Trimming comes before encoding: the outer spaces and the tab disappear and only the inner
    // space is left to become %20. In the other order they would already be escapes and stay.
    QTest::newRow("trimmed table") << "https://w"
                                   << "s" << qint64(7) << "  T 4 \t"
                                   << "https://w/landing.html?slug=s?outlet_id=7&table=T%204";
    QTest::newRow("only spaces") << "https://w"
                                 << "s" << qint64(1) << "   "
                                 << "https://w/landing.html?slug=s?outlet_id=1&table=";
    // Base URL and slug are inserted as they are: trailing slash, reserved marks and all.
    QTest::newRow("raw base and slug") << "https://w/app/"
                                       << "a b&c" << qint64(12) << "1"
                                       << "https://w/app//landing.html?slug=a b&c?outlet_id=12&table=1";
    QTest::newRow("empty slug") << "https://w"
                                << "" << qint64(2) << "5"
                                << "https://w/landing.html?slug=?outlet_id=2&table=5";
    // The id is minus (2 to the power 53, plus 1), which a double cannot hold: it would come out
    // ending in 992. The row passes only if the id stays a 64-bit integer all the way into the
    // text.
    QTest::newRow("negative and large id") << "h"
                                           << "s" << qint64(-9007199254740993) << "x"
                                           << "h/landing.html?slug=s?outlet_id=-9007199254740993&table=x";
}

void TestQrRules::buildsThePayload()
{
    QFETCH(QString, frontend);
    QFETCH(QString, slug);
    QFETCH(qint64, outlet);
    QFETCH(QString, table);
    QFETCH(QString, payload);
    QCOMPARE(QrPayload::tablePayload(frontend, slug, outlet, table), payload);
}

// Missing and null fields both read as empty text, but a field of another type refuses the whole
// profile: in the number slug row the valid name is not returned either. The name and slug cells
// go unread in rows that expect an error.
void TestQrRules::readsTheProfile_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("error"); // empty: no error
    QTest::newRow("both") << R"({"name":"Spice Hub","slug":"spice-hub","id":4})"
                          << "Spice Hub"
                          << "spice-hub"
                          << "";
    QTest::newRow("missing") << R"({"id":4})"
                             << ""
                             << ""
                             << "";
    QTest::newRow("null") << R"({"name":null,"slug":null})"
                          << ""
                          << ""
                          << "";
    QTest::newRow("number slug") << R"({"name":"A","slug":12})"
                                 << ""
                                 << ""
                                 << "TypeError: slug is int, expected String";
    QTest::newRow("list") << R"([{"name":"A"}])"
                          << ""
                          << ""
                          << "TypeError: restaurant profile is List, expected Map";
}

void TestQrRules::readsTheProfile()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QFETCH(QString, error);
    // One body serves both kinds of row. Success where an error is expected stops at the first
    // check, and a failure where none is expected ends in the catch, where its text is compared
    // with an empty one.
    try {
        const auto profile = QrPayload::readRestaurantProfile(JsonText::parse(json));
        QVERIFY2(error.isEmpty(), "expected a failure");
        QCOMPARE(profile.name, name);
        QCOMPARE(profile.slug, slug);
    } catch (const Failure &failure) {
        QCOMPARE(failure.displayText(), error);
    }
}

void TestQrRules::readsOutletRecords()
{
    const Json answer = JsonText::parse(QStringLiteral(
        R"([{"name":"B","id":2,"address":"x","gpay_qr_value":{"url":"u"}},{"id":"3"},7,{"id":1,"name":"A","gpay_qr_value":null}])"));
    const auto records = QrPayload::readOutletRecords(answer);
    // The bare 7 is kept as a record of nulls instead of being dropped, so records match the
    // answer's entries one to one by position.
    QCOMPARE(records.size(), std::size_t(4));
    // Exactly three keys, in one order, missing ones null; other keys dropped.
    QCOMPARE(JsonText::encode(records[0]), QByteArray(R"({"id":2,"name":"B","gpay_qr_value":{"url":"u"}})"));
    QCOMPARE(JsonText::encode(records[1]), QByteArray(R"({"id":"3","name":null,"gpay_qr_value":null})"));
    QCOMPARE(JsonText::encode(records[2]), QByteArray(R"({"id":null,"name":null,"gpay_qr_value":null})"));
    QCOMPARE(JsonText::encode(records[3]), QByteArray(R"({"id":1,"name":"A","gpay_qr_value":null})"));
    QVERIFY(QrPayload::readOutletRecords(Json::array()).empty());
}

// Only a list at the top level counts as an answer. A list wrapped in an object is not searched
// for, and null is an error, not an empty list, unlike [] which gives no records.
void TestQrRules::refusesNonListOutletAnswers_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrapped list") << R"({"outlets":[{"id":1,"name":"A"}]})"
                                  << "TypeError: outlets answer is Map, expected List";
    QTest::newRow("text") << R"("outlets")"
                          << "TypeError: outlets answer is String, expected List";
    QTest::newRow("null") << "null"
                          << "TypeError: outlets answer is Null, expected List";
}

void TestQrRules::refusesNonListOutletAnswers()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    try {
        QrPayload::readOutletRecords(JsonText::parse(json));
        QFAIL("expected a failure");
    } catch (const Failure &failure) {
        QCOMPARE(failure.displayText(), error);
    }
}

// The test is about types alone: an integer id within signed 64 bits and a text name. Values do
// not matter, so id 0 with an empty name passes.
void TestQrRules::selectableOutlets_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("selectable");
    QTest::newRow("integer and text") << R"({"id":1,"name":"A"})" << true;
    QTest::newRow("empty name") << R"({"id":0,"name":""})" << true;
    QTest::newRow("text id") << R"({"id":"1","name":"A"})" << false;
    QTest::newRow("real id") << R"({"id":1.0,"name":"A"})" << false;
    // This is 2 to the power 64 minus 1: it fits an unsigned 64-bit integer but not the signed
    // kind used for outlet ids in the payload test.
    QTest::newRow("id beyond 64 bits") << R"({"id":18446744073709551615,"name":"A"})" << false;
    QTest::newRow("number name") << R"({"id":1,"name":5})" << false;
    QTest::newRow("null name") << R"({"id":1,"name":null})" << false;
}

void TestQrRules::selectableOutlets()
{
    QFETCH(QString, json);
    QFETCH(bool, selectable);
    QCOMPARE(QrPayload::isSelectableOutlet(QrPayload::outletRecord(JsonText::parse(json))), selectable);
}

void TestQrRules::exportFileNames_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "spice-hub"
                           << "12"
                           << "qr_spice-hub_table_12.png";
    QTest::newRow("trimmed") << "spice-hub"
                             << " 7 "
                             << "qr_spice-hub_table_7.png";
    QTest::newRow("slash") << "spice-hub"
                           << "3/4"
                           << "qr_spice-hub_table_3_4.png";
    // Every mark becomes its own underscore and runs are not merged: the eight marks of the table
    // give eight after the fixed one.
    QTest::newRow("every forbidden mark") << "a\\b"
                                          << R"(:*?"<>|/)"
                                          << "qr_a_b_table_________.png";
    // Trimming runs before the replacement, or the trailing U+0085 would turn into one more
    // underscore. The tab between the digits is not at an edge and is replaced.
    QTest::newRow("controls") << QStringLiteral("s\u0001") << QStringLiteral("1\t2\u007F\u0085")
                              << "qr_s__table_1_2_.png"; // U+0085 is white space: trimmed first
    // Invisible and direction marks would let two names look alike, or one read backwards.
    QTest::newRow("format characters") << QStringLiteral("spice\u200Bhub")
                                       << QStringLiteral("\u202E5\u2066\u2067\u2068\u2069\uFEFF")
                                       << QStringLiteral("qr_spice_hub_table__5_____.png");
    // U+E0001 is stored as two UTF-16 units, so the name has to be walked by code point; unit by
    // unit it would give two underscores.
    QTest::newRow("format character beyond the BMP is one mark")
        << QStringLiteral("s") << QStringLiteral("1\U000E0001 2") << QStringLiteral("qr_s_table_1_ 2.png");
    QTest::newRow("emoji and accents stay")
        << QStringLiteral("café") << QStringLiteral("🍕 Pätio") << QStringLiteral("qr_café_table_🍕 Pätio.png");
    QTest::newRow("inner spaces and unicode stay")
        << QStringLiteral("café") << QStringLiteral("टेबल 5") << QStringLiteral("qr_café_table_टेबल 5.png");
    QTest::newRow("empty") << ""
                           << "  "
                           << "qr__table_.png";
}

void TestQrRules::exportFileNames()
{
    QFETCH(QString, slug);
    QFETCH(QString, table);
    QFETCH(QString, name);
    QCOMPARE(QrExport::qrExportFileName(slug, table), name);
}

void TestQrRules::numberedExportNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("free");
    QTest::newRow("free at once") << "feedback_2026-12-17.csv" << QStringList() << "feedback_2026-12-17.csv";
    QTest::newRow("second") << "feedback_2026-12-17.csv" << QStringList { "feedback_2026-12-17.csv" }
                            << "feedback_2026-12-17 (2).csv";
    // Candidates are tried upwards from the plain name: a.pdf and a (2).pdf are taken, a (3).pdf
    // is free and ends the search. The taken (4) plays no part.
    QTest::newRow("gap is not filled before the first")
        << "a.pdf" << QStringList { "a.pdf", "a (2).pdf", "a (4).pdf" } << "a (3).pdf";
    QTest::newRow("last dot only") << "qr_spice.hub_tables.pdf" << QStringList { "qr_spice.hub_tables.pdf" }
                                   << "qr_spice.hub_tables (2).pdf";
    QTest::newRow("no extension") << "report" << QStringList { "report" } << "report (2)";
    // A dot in first place does not start an extension, so the number goes after the whole name
    // and not before .csv.
    QTest::newRow("leading dot is the name") << ".csv" << QStringList { ".csv" } << ".csv (2)";
    QTest::newRow("all taken") << "x.csv" << QStringList { "x.csv", "x (2).csv", "x (3).csv" } << "";
}

void TestQrRules::numberedExportNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, free);
    // The 3 is the highest number tried, so the candidates are the plain name, (2) and (3). An
    // empty answer means that all were taken. Whether a name is taken is asked through the
    // callback, so a plain list can play the folder.
    QCOMPARE(ExportFiles::firstFreeName(name, [&](const QString &candidate) { return taken.contains(candidate); }, 3),
        free);
}

// The profile decides when it is set and not empty. Without it the platforms part: Posix takes the
// desktop's own downloads folder as it is, Windows gives a bare relative Downloads and does not
// use the desktop value.
void TestQrRules::downloadsFolder_data()
{
    QTest::addColumn<ExportPlatform>("platform");
    QTest::addColumn<std::optional<QString>>("userProfile");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file"); // folder joined with "f.png"
    const auto unset = std::optional<QString>();
    const auto set = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("windows profile") << ExportPlatform::Windows << set(R"(C:\Users\asha)") << "ignored"
                                     << R"(C:\Users\asha\Downloads)"
                                     << R"(C:\Users\asha\Downloads\f.png)";
    QTest::newRow("windows trailing backslash") << ExportPlatform::Windows << set(R"(C:\Users\asha\)") << ""
                                                << R"(C:\Users\asha\Downloads)"
                                                << R"(C:\Users\asha\Downloads\f.png)";
    // The slash at the end of the profile is reused and not doubled, but joinPath adds a backslash
    // on Windows, so the mix is expected.
    QTest::newRow("windows forward slash") << ExportPlatform::Windows << set("C:/Users/asha/") << ""
                                           << "C:/Users/asha/Downloads"
                                           << R"(C:/Users/asha/Downloads\f.png)";
    QTest::newRow("windows unset") << ExportPlatform::Windows << unset << R"(C:\Users\asha\Downloads)"
                                   << "Downloads"
                                   << R"(Downloads\f.png)";
    QTest::newRow("windows empty") << ExportPlatform::Windows << set("") << ""
                                   << "Downloads"
                                   << R"(Downloads\f.png)";
    QTest::newRow("posix profile") << ExportPlatform::Posix << set("/home/asha") << "/home/asha/Dl"
                                   << "/home/asha/Downloads"
                                   << "/home/asha/Downloads/f.png";
    QTest::newRow("posix profile with slash") << ExportPlatform::Posix << set("/tmp/p/") << ""
                                              << "/tmp/p/Downloads"
                                              << "/tmp/p/Downloads/f.png";
    QTest::newRow("posix unset uses desktop") << ExportPlatform::Posix << unset << "/home/asha/Téléchargements"
                                              << "/home/asha/Téléchargements"
                                              << "/home/asha/Téléchargements/f.png";
    QTest::newRow("posix empty uses desktop") << ExportPlatform::Posix << set("") << "/home/asha/Downloads"
                                              << "/home/asha/Downloads"
                                              << "/home/asha/Downloads/f.png";
    // An empty folder must join to the bare file name; a separator in front would point at the
    // file system root.
    QTest::newRow("posix nothing known") << ExportPlatform::Posix << unset << ""
                                         << ""
                                         << "f.png";
}

void TestQrRules::downloadsFolder()
{
    QFETCH(ExportPlatform, platform);
    QFETCH(std::optional<QString>, userProfile);
    QFETCH(QString, desktop);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    const QString found = QrExport::downloadsFolder(platform, userProfile, desktop);
    QCOMPARE(found, folder);
    QCOMPARE(QrExport::joinPath(platform, found, QStringLiteral("f.png")), file);
}

// The answer is non-empty only when the downloads folder lies directly inside an absolute base
// folder: the profile if set and not empty, otherwise home on Posix and nothing on Windows.
void TestQrRules::downloadsParent_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("downloads");
    QTest::addColumn<std::optional<QString>>("userProfile");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("parent"); // empty: the folder is not made
    const auto unset = std::optional<QString>();
    const auto set = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("windows profile") << true << R"(C:\Users\asha\Downloads)" << set(R"(C:\Users\asha)") << ""
                                     << R"(C:\Users\asha)";
    QTest::newRow("windows trailing backslash")
        << true << R"(C:\Users\asha\Downloads)" << set(R"(C:\Users\asha\)") << ""
        << R"(C:\Users\asha\)";
    // On Windows case and the kind of slash do not matter in the comparison. What comes back is
    // the profile as it was given, not the parent cut from the downloads path.
    QTest::newRow("windows mixed separators and case")
        << true << R"(C:/Users/asha\Downloads)" << set(R"(c:\users\ASHA)") << ""
        << R"(c:\users\ASHA)";
    QTest::newRow("windows share") << true << R"(\\srv\home\asha\Downloads)" << set(R"(\\srv\home\asha)") << ""
                                   << R"(\\srv\home\asha)";
    QTest::newRow("windows unset: never the working directory") << true << "Downloads" << unset << "C:/Users/asha"
                                                                << "";
    QTest::newRow("windows empty") << true << "Downloads" << set("") << "C:/Users/asha"
                                   << "";
    QTest::newRow("windows relative profile") << true << R"(asha\Downloads)" << set("asha") << ""
                                              << "";
    // C:asha has a drive but no slash after it, so Windows resolves it against the current
    // directory of that drive and it counts as relative.
    QTest::newRow("windows drive-relative profile") << true << R"(C:asha\Downloads)" << set("C:asha") << ""
                                                    << "";
    QTest::newRow("posix profile") << false << "/tmp/p/Downloads" << set("/tmp/p") << "/home/asha"
                                   << "/tmp/p";
    QTest::newRow("posix unset uses home") << false << "/home/asha/Downloads" << unset << "/home/asha"
                                           << "/home/asha";
    // The last part of the path may have another name; only its parent is compared. The trailing
    // slash on home does not spoil the match and is handed back.
    QTest::newRow("posix localised name in home") << false << "/home/asha/Téléchargements" << set("") << "/home/asha/"
                                                  << "/home/asha/";
    QTest::newRow("posix folder elsewhere") << false << "/data/asha/Downloads" << unset << "/home/asha"
                                            << "";
    QTest::newRow("posix two levels down") << false << "/home/asha/x/Downloads" << unset << "/home/asha"
                                           << "";
    QTest::newRow("posix relative") << false << "Downloads" << unset << ""
                                    << "";
    // Outside Windows a backslash is an ordinary character, so the last part is asha\Downloads and
    // the parent is /home, not /home/asha.
    QTest::newRow("posix backslash is a name") << false << R"(/home/asha\Downloads)" << unset << "/home/asha"
                                               << "";
    QTest::newRow("posix root home") << false << "/Downloads" << unset << "/"
                                     << "/";
}

void TestQrRules::downloadsParent()
{
    QFETCH(bool, windows);
    QFETCH(QString, downloads);
    QFETCH(std::optional<QString>, userProfile);
    QFETCH(QString, home);
    QFETCH(QString, parent);
    QCOMPARE(Platform::downloadsParentFrom(windows, downloads, userProfile, home), parent);
}

void TestQrRules::shareText()
{
    QCOMPARE(QrExport::qrShareText(QStringLiteral(" 12 "), QStringLiteral("Spice Hub")),
        QStringLiteral("QR Code for Table 12 at Spice Hub"));
    // Empty parts are not given substitutes: the sentence keeps its two spaces after Table and the
    // space at the end.
    QCOMPARE(QrExport::qrShareText(QString(), QString()), QStringLiteral("QR Code for Table  at "));
}

void TestQrRules::multipartBody()
{
    // The length is passed because the content holds a zero byte, at which a plain C string would
    // end: 4 + 2 + 3 + 1 + 4 = 14 bytes. The line break and dashes resemble a delimiter but are
    // content and must come through unchanged.
    const QByteArray content("\xFF\xD8\xFF\xE0\r\n--x\0tail", 14);
    const auto body = QrMultipart::fileBody("B0UND", "file", "gpay_qr.png", "image/png", content);
    QCOMPARE(body.contentType, QByteArray("multipart/form-data; boundary=B0UND"));
    // The blank line ends the part's headers. The CRLF after the content belongs to the closing
    // delimiter, not to the file, and the two dashes at the end of that delimiter mark the last
    // part.
    QCOMPARE(body.bytes,
        QByteArray("--B0UND\r\n"
                   "Content-Disposition: form-data; name=\"file\"; filename=\"gpay_qr.png\"\r\n"
                   "Content-Type: image/png\r\n"
                   "\r\n")
            + content + QByteArray("\r\n--B0UND--\r\n"));
}

void TestQrRules::boundaryAvoidsContent()
{
    const QByteArray a = QrMultipart::makeBoundary(QByteArray());
    QCOMPARE(a.size(), 55); // RFC 2046: at most 70 characters // RFC 2046: at most 70 characters
    // With letters, digits and dashes only, the boundary can stand in the Content-Type header
    // without quotes, as fileBody writes it.
    for (const char c : a)
        QVERIFY(std::isalnum(static_cast<unsigned char>(c)) || c == '-');
    QVERIFY(QrMultipart::makeBoundary(QByteArray()) != a);
    // Content that holds a boundary the generator could give still gets one it does not hold.
    const QByteArray content = "--" + a + "\r\n" + a;
    // A boundary that also occurs in the content could end the part early and cut the file short.
    QVERIFY(!content.contains(QrMultipart::makeBoundary(content)));
}

void TestQrRules::pngCrcMatchesKnownValues()
{
    // A PNG chunk's CRC covers its type and data but not its length, so for the empty IEND chunk
    // it is the CRC of these four letters.
    QCOMPARE(QrPng::crc32("IEND"), 0xAE426082u);
    QCOMPARE(QrPng::crc32("123456789"), 0xCBF43926u);
}

// Pixels are written 0xAARRGGBB. Going to straight alpha multiplies each colour by 255 and divides
// by alpha, rounded: for faint orange alpha is 26 and green 12, and 12 * 255 / 26 = 117.7 gives
// 118, or 0x76. Alpha 0 is a case apart, as there is nothing to divide by.
void TestQrRules::pngRoundTripsStraightAlpha_data()
{
    QTest::addColumn<quint32>("premultiplied");
    QTest::addColumn<quint32>("straight");
    QTest::newRow("opaque orange") << 0xFFFF7A00u << 0xFFFF7A00u;
    QTest::newRow("transparent") << 0x00000000u << 0x00000000u;
    QTest::newRow("half black") << 0x80000000u << 0x80000000u;
    QTest::newRow("half white") << 0x80808080u << 0x80FFFFFFu;
    QTest::newRow("faint orange") << 0x1A1A0C00u << 0x1AFF7600u;
}

void TestQrRules::pngRoundTripsStraightAlpha()
{
    QFETCH(quint32, premultiplied);
    QFETCH(quint32, straight);
    // 3 × 2 pixels with a padded row stride: the pixel under test, then an opaque red and blue.
    const int stride = 16;
    // Three pixels take 12 of the 16 bytes; the last four keep the 0x55 filling, so an encoder
    // that took rows as packed would show them as wrong pixels.
    QByteArray bits(2 * stride, '\x55');
    const quint32 pixels[] = {premultiplied, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, premultiplied, 0x00000000u};
    // Row and column come from i by division and remainder: i = 4 is row 1, column 1, at byte 16 +
    // 4 = 20. The pixel under test thus sits at (0, 0) and (1, 1).
    for (int i = 0; i < 6; ++i)
        std::memcpy(bits.data() + (i / 3) * stride + (i % 3) * 4, &pixels[i], 4);
    const QByteArray png
        = QrPng::encodePremultipliedArgb32(3, 2, reinterpret_cast<const uchar *>(bits.constData()), stride);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage image;
    QVERIFY(image.loadFromData(png, "PNG"));
    QCOMPARE(image.size(), QSize(3, 2));
    QVERIFY(image.hasAlphaChannel());
    image = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixel(0, 0), QRgb(straight));
    QCOMPARE(image.pixel(1, 0), QRgb(0xFFFF0000u));
    QCOMPARE(image.pixel(0, 1), QRgb(0xFF0000FFu));
    QCOMPARE(image.pixel(1, 1), QRgb(straight));
    QCOMPARE(qAlpha(image.pixel(2, 1)), 0);
}

void TestQrRules::pngRoundTripsManyRowsExactly()
{
    // Opaque noise: every row differs from the one above in every byte, both up and down, so the
    // row differences wrap around; the height spans many deflate calls.
    QImage noise(257, 300, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
        // Full alpha makes premultiplied and straight values equal, so no rounding takes place and
        // the result can be compared exactly.
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    const QByteArray png
        = QrPng::encodePremultipliedArgb32(noise.width(), noise.height(), noise.constBits(), noise.bytesPerLine());
    QImage decoded;
    QVERIFY(decoded.loadFromData(png, "PNG"));
    // Image comparison includes the format, so the decoded image is first brought to that of the
    // noise.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), noise);
}

QTEST_GUILESS_MAIN(TestQrRules)
#include "tst_qr_rules.moc"
