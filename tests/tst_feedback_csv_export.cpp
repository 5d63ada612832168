// "Export CSV" on the feedback screen, driven as a user drives it against a loopback backend:
// the button and Ctrl+E, the file read back by the test's own CSV reader, numbered names for a
// second export, only the entries that the search shows, the message bar, and failures that say
// why and leave nothing behind.

#include "screens/feedback/feedback_list_screen.h"

#include "core/env_file.h"
#include "core/json.h"
#include "screens/feedback/feedback_card_list.h"
#include "services/auth_service.h"
#include "support/csv_reader.h"
#include "support/loopback_backend.h"
#include "support/message_log.h"
#include "support/test_host.h"
#include "support/time_zone.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

#include <memory>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;
using testsupport::TestHost;

namespace {

const std::string feedbackPath = "/api/feedback";

Json entry(const std::string &name, const std::string &phone, const std::string &comment, int food, int service,
    const std::string &createdAt = "2024-03-05T14:30:00Z")
{
    return Json{{"customer_name", name}, {"customer_phone", phone}, {"restaurant_name", "Spice Hub"},
        {"table_number", "T4"}, {"comment", comment}, {"created_at", createdAt}, {"food_rating", food},
        {"service_rating", service}};
}

// Guests whose texts a CSV writer can get wrong, in the order the backend sends them.
Json awkwardGuests()
{
    // Each guest covers different risks: non-ASCII letters with a comma and quotes; a formula as
    // the name, a plus sign in the phone and mixed line breaks; a comment that starts with a minus
    // sign. Their times differ in form too: UTC, an explicit offset, and no zone at all.
    return Json::array({
        entry("Zoë Çelik", "98765 43210", "Crème brûlée, \"perfect\"", 5, 4),
        entry("=HYPERLINK(\"http://x\")", "+91 99999", "line one\nline two\r\nline three", 2, 5,
            "2024-07-01T01:15:00+05:30"),
        entry("Ravi", "12345", "-cold food", 1, 1, "2024-03-05T09:00:00"),
    });
}

// The rows a spreadsheet should see for awkwardGuests(), on a machine at +05:30.
std::vector<QStringList> awkwardRows()
{
    // At +05:30 the time 14:30 UTC becomes 08:00 PM, while 01:15 with its own +05:30 offset and
    // 09:00 without a zone stay as they are. The guard's apostrophes are part of the expected
    // cells.
    return {
        {"05 Mar 2024, 08:00 PM", "Zoë Çelik", "98765 43210", "T4", "5", "4", "Crème brûlée, \"perfect\"", "Spice Hub"},
        {"01 Jul 2024, 01:15 AM", "'=HYPERLINK(\"http://x\")", "'+91 99999", "T4", "2", "5",
            "line one\nline two\r\nline three", "Spice Hub"},
        {"05 Mar 2024, 09:00 AM", "Ravi", "12345", "T4", "1", "1", "'-cold food", "Spice Hub"},
    };
}

const QStringList headerFields{QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Phone"),
    QStringLiteral("Table"), QStringLiteral("Food"), QStringLiteral("Service"), QStringLiteral("Comment"),
    QStringLiteral("Restaurant")};

ScriptedResponse answer(const Json &value, int delayMs = 0)
{
    return {.body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

// The first export of a day carries no number and the next one is (2), so no file is named (1).
QString todaysName(int number = 1)
{
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return number == 1 ? QStringLiteral("feedback_%1.csv").arg(day)
                       : QStringLiteral("feedback_%1 (%2).csv").arg(day).arg(number);
}

// A written file's records after the header, or nothing when it is not a well-formed CSV file
// with a byte order mark and the header.
std::optional<std::vector<QStringList>> readExport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto body = testsupport::withoutBom(file.readAll());
    if (!body)
        return std::nullopt;
    auto records = testsupport::readCsv(*body);
    if (!records || records->empty() || records->front() != headerFields)
        return std::nullopt;
    records->erase(records->begin());
    return records;
}

} // namespace

// Each test function, and each data row, runs between its own init() and cleanup(), so backend,
// window, message log and home folder are new each time. Most checks follow one path: openWith()
// shows the list, exportBy() presses and waits, then the last message and the Downloads folder are
// examined.
class TestFeedbackCsvExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void exportsWhatTheListShows_data();
    void exportsWhatTheListShows();
    void exportsOnlyWhatTheSearchShows();
    void unavailableWithoutAList_data();
    void unavailableWithoutAList();
    void noDownloadsFolderSaysWhy();
    void failedWriteSaysWhyAndLeavesNothing();
    void largeExportRunsOffTheWindowThread();

private:
    bool openWith(const Json &entries);
    // Looked up anew at each call; null when the screen is gone or has no such button.
    QToolButton *exportButton() const
    {
        return m_screen ? m_screen->findChild<QToolButton *>(QStringLiteral("exportCsvButton")) : nullptr;
    }
    // Triggers the export the way named and waits for its message.
    bool exportBy(const QString &how);
    QString downloads() const { return m_home->path() + QStringLiteral("/Downloads"); }
    // Hidden files are listed so that leftover temporary files show up. The result is sorted by
    // name, so an expected list must be in that order too.
    QStringList downloadsContent() const
    {
        return QDir(downloads()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<LoopbackBackend> m_backend;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<testsupport::MessageLog> m_messages;
    std::unique_ptr<QTemporaryDir> m_home;
    // Does not own the screen; a QPointer turns null by itself once its object is deleted.
    QPointer<FeedbackListScreen> m_screen;
};

void TestFeedbackCsvExport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(testsupport::useTimeZone("Asia/Kolkata"));
    Theme::apply(ThemeMode::Light);
}

void TestFeedbackCsvExport::init()
{
    m_backend = std::make_unique<LoopbackBackend>();
    // The backend has to exist first, since API_URL is taken from its base URL.
    Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
    AuthService::token = QStringLiteral("t0k");
    // Never the real Downloads folder.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("Downloads")));
    // Moves the user's home into the temporary folder, so that exports land where downloads()
    // looks.
    qputenv("USERPROFILE", QDir::toNativeSeparators(m_home->path()).toLocal8Bit());
    m_host = std::make_unique<TestHost>();
    m_messages = std::make_unique<testsupport::MessageLog>(*m_host);
    auto *base = new QWidget;
    base->setObjectName(QStringLiteral("basePage"));
    m_host->push(base);
}

void TestFeedbackCsvExport::cleanup()
{
    // The log was built on the host, so it goes before it, and the host goes before the backend
    // that served its screen. The temporary folder is deleted last, once USERPROFILE no longer
    // points to it.
    m_messages.reset();
    m_host.reset();
    m_backend.reset();
    AuthService::token.reset();
    qunsetenv("USERPROFILE");
    m_home.reset();
}

bool TestFeedbackCsvExport::openWith(const Json &entries)
{
    // The answer is scripted before the screen is pushed, so that it is ready when the screen asks
    // for the list.
    m_backend->script("GET", feedbackPath, answer(entries));
    m_screen = m_host->push(new FeedbackListScreen);
    return QTest::qWaitFor(
        [this] {
            // Needs at least one entry: an empty list would wait the full 20 seconds and return
            // false, so unavailableWithoutAList() pushes the screen itself.
            auto *list = m_screen->findChild<FeedbackCardList *>();
            return list && list->isVisible() && list->entryCount() > 0 && exportButton()->isEnabled();
        },
        20000);
}

bool TestFeedbackCsvExport::exportBy(const QString &how)
{
    QToolButton *button = exportButton();
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    // The log keeps earlier messages, so the count is taken before the press and the wait ends
    // when it grows. A failure message ends the wait as well; callers have to compare the text of
    // last() themselves.
    const qsizetype before = m_messages->seen().size();
    // Anything but "click" means Ctrl+E. The key goes to the window, not to the button, so the
    // shortcut has to work without focus on the button.
    if (how == QStringLiteral("click"))
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    else
        QTest::keyClick(m_host->window.get(), Qt::Key_E, Qt::ControlModifier);
    return QTest::qWaitFor([&] { return m_messages->seen().size() > before; }, 20000);
}

void TestFeedbackCsvExport::exportsWhatTheListShows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "click";
    QTest::newRow("Ctrl+E") << "shortcut";
}

void TestFeedbackCsvExport::exportsWhatTheListShows()
{
    QFETCH(QString, how);
    QVERIFY(openWith(awkwardGuests()));
    QToolButton *button = exportButton();
    QCOMPARE(button->text(), QStringLiteral("Export CSV"));
    QCOMPARE(button->accessibleName(), button->text());
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Export CSV"));

    QVERIFY(exportBy(how));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Exported 3 entries to ") + todaysName());
    const auto rows = readExport(downloads() + QLatin1Char('/') + todaysName());
    QVERIFY(rows);
    QCOMPARE(*rows, awkwardRows());

    // A second export keeps the first file and takes the next free name.
    QVERIFY(exportBy(how));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Exported 3 entries to ") + todaysName(2));
    // This compares optionals: rows holds a value here, so a second file that cannot be read gives
    // nullopt and fails too.
    QCOMPARE(readExport(downloads() + QLatin1Char('/') + todaysName(2)), rows);
    QVERIFY(exportBy(how));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Exported 3 entries to ") + todaysName(3));
    // Nothing else is left in the folder (no temporary files).
    QStringList expected{todaysName(), todaysName(2), todaysName(3)};
    // A space sorts before a full stop, so the numbered names come ahead of the plain one in the
    // folder listing.
    expected.sort();
    QCOMPARE(downloadsContent(), expected);
    QVERIFY(exportButton()->isEnabled());
}

void TestFeedbackCsvExport::exportsOnlyWhatTheSearchShows()
{
    QVERIFY(openWith(awkwardGuests()));
    QLineEdit *search = nullptr;
    for (QLineEdit *field : m_screen->findChildren<QLineEdit *>()) {
        if (field->placeholderText() == QStringLiteral("Search name, phone, table or comment"))
            search = field;
    }
    QVERIFY(search);
    // "creme" has to find "Crème brûlée", so the search must ignore both case and accents.
    QTest::keyClicks(search, QStringLiteral("creme"));
    auto *list = m_screen->findChild<FeedbackCardList *>();
    // Index 0 is Zoë's place in the full list. Without this wait the export could start before the
    // filter has taken effect.
    QVERIFY(QTest::qWaitFor([&] { return m_screen->shownEntryIndices() == std::vector<int>{0}; }, 10000));
    QVERIFY(list);

    QVERIFY(exportBy(QStringLiteral("shortcut")));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Exported 1 entries to ") + todaysName());
    const auto rows = readExport(downloads() + QLatin1Char('/') + todaysName());
    QVERIFY(rows);
    QCOMPARE(*rows, std::vector<QStringList>{awkwardRows().front()});
}

void TestFeedbackCsvExport::unavailableWithoutAList_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("delayMs");

    // The delay of 5000 ms far outlasts the 200 ms wait in the test, so the screen is examined
    // while it is still loading.
    QTest::newRow("still loading") << QByteArray("200") << "[]" << 5000;
    QTest::newRow("failed") << QByteArray("500") << "oops" << 0;
    QTest::newRow("empty") << QByteArray("200") << "[]" << 0;
}

void TestFeedbackCsvExport::unavailableWithoutAList()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, body);
    QFETCH(int, delayMs);
    m_backend->script("GET", feedbackPath,
        ScriptedResponse{.status = status.toInt(), .body = body.toStdString(), .delayMs = delayMs});
    m_screen = m_host->push(new FeedbackListScreen);
    // Only prompt answers are waited for; with a delayed one, the busy page is the very state
    // under test.
    if (delayMs == 0) {
        QVERIFY(QTest::qWaitFor(
            [this] {
                const QWidget *page
                    = m_screen->findChild<QStackedWidget *>(QStringLiteral("feedbackListArea"))->currentWidget();
                return page->objectName() != QStringLiteral("feedbackBusyPage");
            },
            20000));
    }
    QToolButton *button = exportButton();
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(!button->isEnabled());
    QTest::keyClick(m_host->window.get(), Qt::Key_E, Qt::ControlModifier);
    // Gives an export that should not have started the time to show itself by a file or a message.
    QTest::qWait(200);
    QVERIFY(downloadsContent().isEmpty());
    // "Export" matches both "Exported" and "Export failed". Other messages may be in the log, so
    // it is not required to be empty.
    QVERIFY(!m_messages->seen().join(QLatin1Char('\n')).contains(QStringLiteral("Export")));
}

void TestFeedbackCsvExport::noDownloadsFolderSaysWhy()
{
    QVERIFY(openWith(awkwardGuests()));
    // A file where the Downloads folder should be: there is no folder to write to.
    QVERIFY(QDir(downloads()).removeRecursively());
    // The file occupies the name, so the folder cannot simply be created again.
    QFile blocker(downloads());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(exportBy(QStringLiteral("click")));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Export failed: Exception: Could not access Downloads folder"));
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("Downloads")});
    QVERIFY(exportButton()->isEnabled());
}

void TestFeedbackCsvExport::failedWriteSaysWhyAndLeavesNothing()
{
#ifdef Q_OS_LINUX
    // Tests run as root, for whom a read-only folder is no obstacle: a limit on file size makes
    // the write itself fail part-way, as a full disk would.
    Json many = Json::array();
    // 2000 comments of 60 characters come to 120000 bytes, well past the 32768 allowed below.
    for (int i = 0; i < 2000; ++i)
        many.push_back(entry("Guest " + std::to_string(i), "98765", std::string(60, 'x'), 4, 4));
    QVERIFY(openWith(many));
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, since it can be raised again up to the unchanged hard limit.
    rlimit small = saved;
    small.rlim_cur = 32 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and verified later: QVERIFY returns from the function on failure, and the
    // limit, which holds for the whole process, would then stay in force.
    const bool answered = exportBy(QStringLiteral("click"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(answered);

    const QString message = m_messages->seen().last();
    QVERIFY2(message.startsWith(QStringLiteral("Export failed: FileSystemException: Cannot write file, path = '")),
        qPrintable(message));
    // The message has to mention the name that the export was meant to have.
    QVERIFY2(message.contains(todaysName()), qPrintable(message));
    QVERIFY2(downloadsContent().isEmpty(), qPrintable(downloadsContent().join(QLatin1Char(','))));

    // The next try, with room again, works and takes the plain name.
    QVERIFY(exportBy(QStringLiteral("click")));
    QCOMPARE(m_messages->seen().last(), QStringLiteral("Exported 2000 entries to ") + todaysName());
    const auto rows = readExport(downloads() + QLatin1Char('/') + todaysName());
    QVERIFY(rows);
    QCOMPARE(rows->size(), std::size_t(2000));
#else
    QSKIP("file size limits are a Linux means");
#endif
}

void TestFeedbackCsvExport::largeExportRunsOffTheWindowThread()
{
    Json many = Json::array();
    // The checks right after the click count on the writing still being under way, hence the long
    // list.
    for (int i = 0; i < 20000; ++i)
        many.push_back(entry("Guest " + std::to_string(i), "98765 " + std::to_string(i), "Fine, thanks", 4, 3));
    QVERIFY(openWith(many));
    QToolButton *button = exportButton();
    // The press returns before the file is written; meanwhile a second press is not taken.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // mouseClick returns once the press has been handled, so an export done within that handling
    // would already have left its message here.
    QVERIFY(m_messages->seen().isEmpty());
    QVERIFY(!button->isEnabled());
    QTest::keyClick(m_host->window.get(), Qt::Key_E, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return !m_messages->seen().isEmpty(); }, 60000));
    // The whole log is compared, not just its end: a second press that was taken would add a
    // message here and a file to the folder.
    QCOMPARE(m_messages->seen(), QStringList{QStringLiteral("Exported 20000 entries to ") + todaysName()});
    QCOMPARE(downloadsContent(), QStringList{todaysName()});
    const auto rows = readExport(downloads() + QLatin1Char('/') + todaysName());
    QVERIFY(rows);
    QCOMPARE(rows->size(), std::size_t(20000));
    QCOMPARE(rows->back().at(1), QStringLiteral("Guest 19999"));
    QVERIFY(button->isEnabled());
}

// Unlike a guiless main, this one sets up the QApplication that widgets need.
QTEST_MAIN(TestFeedbackCsvExport)
#include "tst_feedback_csv_export.moc"
