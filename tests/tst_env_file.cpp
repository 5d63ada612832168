/*
 * Feeds small environment-file texts to Env and compares what comes back, first as pure text, then
 * through real files, then through the loaded map. The parse rows need no file. The readFile and
 * load tests write their bytes into one temporary folder and check either the entries or the exact
 * error message. Loading changes state that belongs to the whole process, so it is reset after
 * each test function, and the load tests rely on starting with nothing loaded.
 */
#include "core/env_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestEnvFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();

    void readFileFailures_data();
    void readFileFailures();
    void readFileDirectory();
    void readFileAccepts();
    void loadFillsMap();
    void failedLoadLeavesNothingLoaded();

    // Qt Test runs this after every test function and data row. Without it, entries loaded by one
    // test would still answer Env::value in the next, and loadFillsMap would fail on its first
    // line.
    void cleanup() { Env::setForTesting(std::nullopt); }

private:
    // Turns an absent value into readable text, so a comparison tells "no such key" from "key with
    // an empty value" and a failure prints something useful.
    static QString shown(const std::optional<QString> &v) { return v.value_or(u"(absent)"_s); }
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

QString TestEnvFile::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The run aborts here because a damaged fixture would
    // make the later readFile result meaningless. The file is closed when the function returns, so
    // the bytes are on disk before the caller reads them.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture file");
    return path;
}

void TestEnvFile::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Env::Entries>("expected");
    // Shared by the line-end rows: however the lines end or are padded, the same two entries must
    // come out.
    const Env::Entries ab{{u"A"_s, u"1"_s}, {u"B"_s, u"two words"_s}};

    // Line ends
    QTest::newRow("lf") << u"A=1\nB=two words\n"_s << ab;
    QTest::newRow("crlf") << u"A=1\r\nB=two words\r\n"_s << ab;
    QTest::newRow("crlf with blanks around") << u"A=1 \t\r\n  B=\"two words\"  \r\n"_s << ab;
    QTest::newRow("no final line end") << u"A=1\nB=two words"_s << ab;
    QTest::newRow("key and value trimmed") << u"  A  =  1  \nB =\ttwo words"_s << ab;

    // Comments
    QTest::newRow("full-line comments") << u"# header\nA=1\n   # indented = still a comment\n#B=3\n"_s
                                        << Env::Entries{{u"A"_s, u"1"_s}};
    // The hash needs no blank before it: "B=x#y" gives "x". The blank before "# note" goes as
    // well.
    QTest::newRow("trailing comment") << u"A=1 # note\nB=x#y"_s << Env::Entries{{u"A"_s, u"1"_s}, {u"B"_s, u"x"_s}};
    QTest::newRow("hash in double quotes") << u"A=\"x # y\" # z"_s << Env::Entries{{u"A"_s, u"x # y"_s}};
    QTest::newRow("hash in single quotes") << u"A='#x#' # z"_s << Env::Entries{{u"A"_s, u"#x#"_s}};
    // The line keeps the "#" because a quote follows; the unquoted value still loses it.
    QTest::newRow("hash followed by quote, unquoted") << u"A=abc # it's \"cut\""_s << Env::Entries{{u"A"_s, u"abc"_s}};
    QTest::newRow("hash followed by quote, quoted") << u"A=\"x\" # it's fine"_s << Env::Entries{{u"A"_s, u"x"_s}};

    // Lines that define nothing
    QTest::newRow("no equals sign") << u"JUSTTEXT\n\n   \nA=1\nexport B"_s << Env::Entries{{u"A"_s, u"1"_s}};
    QTest::newRow("empty key") << u"=1\n   = 2\nA=3\n"_s << Env::Entries{{u"A"_s, u"3"_s}};

    // export prefix
    QTest::newRow("export") << u"export A=1\n   export B=2\n"_s << Env::Entries{{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}};
    // The prefix counts only with a blank after it, so "exportFOO" stays one key.
    QTest::newRow("export glued to key") << u"exportFOO=1"_s << Env::Entries{{u"exportFOO"_s, u"1"_s}};
    QTest::newRow("export as key") << u"export=1"_s << Env::Entries{{u"export"_s, u"1"_s}};
    QTest::newRow("export two blanks") << u"export  X=1"_s << Env::Entries{{u"X"_s, u"1"_s}};
    // With the blank, "export" is taken as the prefix, which leaves an empty key and drops the
    // line. Compare "export=1" above, where it is the key itself.
    QTest::newRow("export with empty key") << u"export =1\nA=2"_s << Env::Entries{{u"A"_s, u"2"_s}};

    // Quotes and escapes
    QTest::newRow("double-quoted escapes")
        << u"A=\"say \\\"hi\\\"\\nbye\"\nB=\"c:\\temp\\\\x\""_s
        << Env::Entries{{u"A"_s, u"say \"hi\"\nbye"_s}, {u"B"_s, u"c:\\temp\\\\x"_s}};
    // Within single quotes only the escaped single quote changes; \n remains a backslash and an n.
    QTest::newRow("single-quoted escapes")
        << u"A='it\\'s'\nB='a\\nb \"q\"'"_s << Env::Entries{{u"A"_s, u"it's"_s}, {u"B"_s, u"a\\nb \"q\""_s}};
    QTest::newRow("quotes keep inner blanks, drop the rest")
        << u"A=\"  x  \"junk\nB='y'  z"_s << Env::Entries{{u"A"_s, u"  x  "_s}, {u"B"_s, u"y"_s}};
    QTest::newRow("empty values") << u"A=\nB=\"\"\nC=''"_s
                                  << Env::Entries{{u"A"_s, u""_s}, {u"B"_s, u""_s}, {u"C"_s, u""_s}};
    // A value without its closing quote keeps the opening one and follows the unquoted rules, so B
    // loses "# y". In C the last quote is escaped and does not close; in D the two quotes differ.
    QTest::newRow("unclosed quote is unquoted")
        << u"A=\"abc\nB='x # y\nC=\"abc\\\"\nD=\"a'"_s
        << Env::Entries{{u"A"_s, u"\"abc"_s}, {u"B"_s, u"'x"_s}, {u"C"_s, u"\"abc\\\""_s}, {u"D"_s, u"\"a'"_s}};

    // Variable expansion
    QTest::newRow("expansion") << u"A=1\nB=$A\nC=${A}x\nD=\"pre$A/${A}\""_s
                               << Env::Entries{
                                      {u"A"_s, u"1"_s}, {u"B"_s, u"1"_s}, {u"C"_s, u"1x"_s}, {u"D"_s, u"pre1/1"_s}};
    // The longest possible name is taken: $AB is 2, not 1 followed by B. $A_x is an undefined
    // name, so just the full stop is left. Braces end a name early, as in ${A}B.
    QTest::newRow("name is greedy") << u"A=1\nAB=2\nC=$AB\nD=${A}B\nE=$A_x."_s
                                    << Env::Entries{{u"A"_s, u"1"_s}, {u"AB"_s, u"2"_s}, {u"C"_s, u"2"_s},
                                           {u"D"_s, u"1B"_s}, {u"E"_s, u"."_s}};
    QTest::newRow("undefined is empty") << u"B=x${NOPE}y$NOPE.z"_s << Env::Entries{{u"B"_s, u"xy.z"_s}};
    // Expansion sees entries from earlier lines only, so the order of lines in the file matters.
    QTest::newRow("defined later is empty") << u"B=$A\nA=1"_s << Env::Entries{{u"B"_s, u""_s}, {u"A"_s, u"1"_s}};
    QTest::newRow("process environment ignored") << u"B=$PATH"_s << Env::Entries{{u"B"_s, u""_s}};
    QTest::newRow("escaped dollar") << u"A=1\nB=\\$A\nC=\"\\${A}\"\nD=a\\b"_s
                                    << Env::Entries{{u"A"_s, u"1"_s}, {u"B"_s, u"$A"_s}, {u"C"_s, u"${A}"_s},
                                           {u"D"_s, u"a\\b"_s}};
    QTest::newRow("single-quoted literal")
        << u"A=1\nB='$A ${A} \\$A'"_s << Env::Entries{{u"A"_s, u"1"_s}, {u"B"_s, u"$A ${A} \\$A"_s}};
    // A dollar that starts no name stays in the text: at the end, before a digit or a dash, with
    // an unclosed brace or with empty braces.
    QTest::newRow("dollar without name") << u"A=1\nB=$\nC=cost $5\nD=${A\nE=${}\nF=a$-b"_s
                                         << Env::Entries{{u"A"_s, u"1"_s}, {u"B"_s, u"$"_s}, {u"C"_s, u"cost $5"_s},
                                                {u"D"_s, u"${A"_s}, {u"E"_s, u"${}"_s}, {u"F"_s, u"a$-b"_s}};
    // Replacement is a single pass. C receives the text "$B" from A and must not go on to become
    // 2.
    QTest::newRow("expanded text not expanded again")
        << u"A='$B'\nB=2\nC=$A"_s << Env::Entries{{u"A"_s, u"$B"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"$B"_s}};

    // Duplicates
    QTest::newRow("first occurrence wins")
        << u"A=first\nB=x\nA=second\nexport A=third\nC=$A"_s
        << Env::Entries{{u"A"_s, u"first"_s}, {u"B"_s, u"x"_s}, {u"C"_s, u"first"_s}};

    // Values of the keys the program reads
    QTest::newRow("value holds equals signs") << u"A=x=y==z\nQ=https://h/p?a=b&c="_s
                                              << Env::Entries{{u"A"_s, u"x=y==z"_s}, {u"Q"_s, u"https://h/p?a=b&c="_s}};
    QTest::newRow("trailing slash kept")
        << u"API_URL=https://api.example.com/\nFRONTEND_URL=\"http://localhost:8080/\""_s
        << Env::Entries{
               {u"API_URL"_s, u"https://api.example.com/"_s}, {u"FRONTEND_URL"_s, u"http://localhost:8080/"_s}};
}

void TestEnvFile::parse()
{
    QFETCH(QString, text);
    QFETCH(Env::Entries, expected);
    // The entries form a list, so their order is compared as well as their contents.
    QCOMPARE(Env::parse(text), expected);
}

void TestEnvFile::readFileFailures_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QString badUtf8 = u"not valid UTF-8 (decoding error)"_s;

    QTest::newRow("missing") << false << QByteArray() << u"file not found"_s;
    QTest::newRow("empty") << true << QByteArray() << u"empty file"_s;
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // The literal is split after \xfe, since the following A would be read as another hex digit.
    QTest::newRow("utf-16 bytes") << true
                                  << QByteArray("\xff\xfe"
                                                "A\0=\0001\0",
                                         8)
                                  << badUtf8;
    QTest::newRow("truncated sequence") << true << QByteArray("A=caf\xc3") << badUtf8;
    QTest::newRow("overlong encoding") << true << QByteArray("A=\xc0\xaf\n") << badUtf8;
    // Two bytes for "A=" and 1048575 for the value make 1048577, one more than 1048576. The limit
    // itself is accepted in readFileAccepts.
    QTest::newRow("one byte over 1 MiB") << true << (QByteArray("A=") + QByteArray(1024 * 1024 - 1, 'x'))
                                         << u"file too large"_s;
}

void TestEnvFile::readFileFailures()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    // The "missing" row writes no file and asks for a name that no row creates.
    const QString path = exists ? write(u"bad.env"_s, bytes) : m_dir.filePath(u"absent.env"_s);
    try {
        Env::readFile(path);
        QFAIL("readFile accepted the file");
    } catch (const Env::LoadError &e) {
        QCOMPARE(e.message(), path + u": "_s + problem);
    }
}

void TestEnvFile::readFileDirectory()
{
    const QString path = m_dir.path();
    try {
        Env::readFile(path);
        QFAIL("readFile accepted a directory");
    } catch (const Env::LoadError &e) {
        // The reason between the parentheses is left open; the path in front and the shape of the
        // message are fixed.
        QVERIFY2(e.message().startsWith(path + u": cannot be read ("_s) && e.message().endsWith(u')'),
            qPrintable(e.message()));
    }
}

void TestEnvFile::readFileAccepts()
{
    // A leading byte-order mark must not end up in the first key.
    const QString bom = write(u"bom.env"_s, "\xef\xbb\xbfNAME=Caf\xc3\xa9 \xe2\x9c\x85\r\n");
    // The extra parentheses keep the commas inside the braces from being taken as macro arguments.
    QCOMPARE(Env::readFile(bom), (Env::Entries{{u"NAME"_s, u"Café ✅"_s}}));

    // 2 + 1048574 bytes is exactly 1 MiB, the largest file accepted.
    const QByteArray atLimit = QByteArray("A=") + QByteArray(1024 * 1024 - 2, 'x');
    const Env::Entries entries = Env::readFile(write(u"limit.env"_s, atLimit));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().second.size(), 1024 * 1024 - 2);
}

void TestEnvFile::loadFillsMap()
{
    QVERIFY(!Env::isLoaded());
    QCOMPARE(shown(Env::value(u"API_URL"_s)), u"(absent)"_s);

    const QString path = write(u".env"_s,
        "# deployment\r\n"
        "API_URL=https://api.example.com/\r\n"
        "FRONTEND_URL=\"https://guest.example.com\" # landing pages\r\n"
        "export ENABLE_UPDATER=TRUE\r\n"
        "ENABLE_UPDATER=true\r\n");
    Env::load(path);
    QVERIFY(Env::isLoaded());
    QCOMPARE(shown(Env::value(u"API_URL"_s)), u"https://api.example.com/"_s);
    QCOMPARE(shown(Env::value(u"FRONTEND_URL"_s)), u"https://guest.example.com"_s);
    // The file sets this key twice. The first line wins, with its capitals untouched.
    QCOMPARE(shown(Env::value(u"ENABLE_UPDATER"_s)), u"TRUE"_s);
    QCOMPARE(shown(Env::value(u"VERSION_URL"_s)), u"(absent)"_s);

    Env::setForTesting(std::nullopt);
    QCOMPARE(shown(Env::value(u"API_URL"_s)), u"(absent)"_s);
}

void TestEnvFile::failedLoadLeavesNothingLoaded()
{
    // The file exists but is empty, which is a load error. The checks below make sure the failed
    // attempt does not count as loaded.
    QVERIFY_THROWS_EXCEPTION(Env::LoadError, Env::load(write(u"empty.env"_s, "")));
    QVERIFY(!Env::isLoaded());
    QCOMPARE(shown(Env::value(u"A"_s)), u"(absent)"_s);
}

QTEST_GUILESS_MAIN(TestEnvFile)
#include "tst_env_file.moc"
