// Walks the real console offscreen against the demo backend and saves a picture of every screen
// and dialog, light and dark, at two window sizes, plus a contact sheet of them all.
// Usage: vornex_screenshots --api-url <demo url> --demo-log <demo_backend.log> --out <folder>
#include "app.h"
#include "core/env_file.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/login_screen.h"
#include "services/auth_service.h"
#include "support/loopback_backend.h"
#include "support/widget_finders.h"
#include "ui/navigator.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

using testsupport::LoopbackBackend;
using testsupport::ScriptedResponse;

namespace {

// Drives a real ManagerDashboardApp with simulated clicks and keys and saves what it shows. Walk
// decides where to go and when a screen is ready; Shooter owns the window, writes the settings
// that choose its backend, and repeats each picture for the four Variants. The finders look up
// visible widgets, while click(), type() and waitUntil() throw when a step cannot be done, so one
// missing button ends the walk and main reports it. The order of steps is fixed: session() logs
// in, and each step after it up to states() starts from the dashboard and returns to it.
struct Variant
{
    ThemeMode theme;
    QSize size;
};

QString themeName(ThemeMode mode)
{
    return mode == ThemeMode::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The helpers and steps run on main's own call stack, not inside a Qt event handler, so the
// exception reaches the catch in main without passing through Qt's event loop.
void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Runs the event loop until ready() holds, or fails after timeoutMs.
void waitUntil(const QString &what, const std::function<bool()> &ready, int timeoutMs = 15000)
{
    // ready() is tried before the clock is read, so a condition that already holds returns at once
    // without running the event loop. Between tries the loop runs for 40 ms, which lets replies,
    // timers and painting move on. ready() may itself act and wait, as the scrolling in feedback()
    // does; the limit is then only checked between its calls.
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs)
            fail(QStringLiteral("timed out waiting for ") + what);
        QTest::qWait(40);
    }
}

// A screen may hold several widgets of one name, hidden ones included, so the first visible one is
// taken. isVisible() stays true for a widget scrolled out of view. A null root gives null, so
// lookups can be nested and the failure surfaces in click() with a readable name.
template <class T = QWidget> T *visibleChild(QWidget *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    const QList<T *> found = root->findChildren<T *>(objectName);
    for (T *widget : found) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

QAbstractButton *visibleButton(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->isVisible() && testsupport::widgetTextIs(button, text))
            return button;
    }
    return nullptr;
}

// A null widget is accepted and reported as a failure under the name in what, so callers pass a
// lookup's result straight in. The enabled check matters because a click on a disabled button
// would do nothing and the walk would only fail later, in some wait. The short wait afterwards
// lets the click's queued work begin.
void click(QWidget *widget, const QString &what)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        fail(QStringLiteral("cannot click ") + what);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QTest::qWait(60);
}

// Finds the field by the accessible name of its edit, so a changed label there breaks the walk.
// The old text is cleared first, and the new one goes in as key presses, so that the edit's input
// handling runs as it does for a user.
void type(QWidget *root, const QString &label, const QString &text)
{
    const QList<TextField *> fields = root->findChildren<TextField *>();
    for (TextField *field : fields) {
        if (field->isVisible() && field->edit()->accessibleName() == label) {
            field->edit()->clear();
            QTest::keyClicks(field->edit(), text);
            return;
        }
    }
    fail(QStringLiteral("no field ") + label);
}

// The newest one-time code the demo logged for phone.
QString lastOtp(const QString &logPath, const QString &phone)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Matches the line that the demo backend prints for each code, so the two texts must change
    // together. A line for this phone that ends in ": 482913" gives 482913.
    const QRegularExpression line(QStringLiteral("^Demo OTP for ") + QRegularExpression::escape(phone)
        + QStringLiteral(": (\\S+)$"));
    QString code;
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        // No break here: the log grows downwards, so the last match is the newest code. An
        // unreadable log or one without a match gives an empty string, which redeem() keeps
        // waiting on.
        if (const auto match = line.match(text.trimmed()); match.hasMatch())
            code = match.captured(1);
    }
    return code;
}

// Owns the console window and the list of saved pictures. useBackend() has to come before
// openWindow(), because the console's start-up check depends on the settings. While no window is
// open, window() is null and top() must not be called.
class Shooter
{
public:
    Shooter(QString outDir, QString envDir)
        : m_out(std::move(outDir))
        , m_envDir(std::move(envDir))
    {
    }

    // Points the console at apiUrl; with updatesUrl the start-up update check asks there.
    void useBackend(const QString &apiUrl, const QString &updatesUrl = {})
    {
        // The same file is rewritten for each backend and loaded again, so a later call replaces
        // the earlier address. states() does this with the window open, for the screens it opens
        // afterwards. Without updatesUrl the updater is switched off, so no update prompt gets in
        // the way of the walk.
        const QString path = m_envDir + QStringLiteral("/screenshots.env");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot write ") + path);
        QTextStream out(&file);
        out << "API_URL=" << apiUrl << "\n"
            << "FRONTEND_URL=" << apiUrl << "/web\n"
            << "VERSION_URL=" << (updatesUrl.isEmpty() ? apiUrl + QStringLiteral("/updates") : updatesUrl) << "\n"
            << "ENABLE_UPDATER=" << (updatesUrl.isEmpty() ? "false" : "true") << "\n";
        // Closing the file makes the text stream write out its buffer, so Env::load() reads
        // complete settings.
        file.close();
        Env::load(path);
    }

    void openWindow()
    {
        m_window = std::make_unique<ManagerDashboardApp>();
        m_window->resize(m_variants.front().size);
        m_window->show();
        QTest::qWait(100);
    }
    void closeWindow()
    {
        m_window.reset();
        QTest::qWait(100);
    }
    ManagerDashboardApp *window() const { return m_window.get(); }
    QWidget *top() const { return m_window->navigator()->top(); }

    // Saves the window as it is now in every variant, as <theme>-<size>-<name>.png; afterResize
    // runs at each size, for what a screen lays out once for the size it had (a scroll position).
    void shot(const QString &name, const std::function<void()> &afterResize = {})
    {
        // Both sizes in the current theme, then both in the other: one theme change per shot.
        const ThemeMode first = themeNotifier().value();
        // Starting in light, a shot goes light 1280x800, light 800x600, dark 1280x800, dark
        // 800x600 and leaves the console dark, so the next shot starts with the dark pair. Each
        // shot ends at 800x600, the size at which the walk's next clicks happen.
        for (ThemeMode mode : {first, first == ThemeMode::Light ? ThemeMode::Dark : ThemeMode::Light}) {
            if (themeNotifier().value() != mode) {
                themeNotifier().setValue(mode);
                // Past the cross-fade of the old look.
                QTest::qWait(ManagerDashboardApp::themeAnimationMs + 150);
            }
            for (const Variant &variant : m_variants) {
                if (variant.theme != mode)
                    continue;
                m_window->resize(variant.size);
                if (afterResize) {
                    QTest::qWait(50);
                    afterResize();
                }
                // The pointer rests on the title bar's empty right end, so that no button shows
                // the hover of the last click.
                QTest::mouseMove(m_window.get(), QPoint(variant.size.width() - 4, 28));
                QTest::qWait(250);
                const QString file = QStringLiteral("%1-%2-%3").arg(themeName(mode), sizeName(variant.size), name);
                if (!m_window->grab().save(m_out + QLatin1Char('/') + file + QStringLiteral(".png")))
                    fail(QStringLiteral("cannot save ") + file);
                // Recorded in the order taken; contactSheet() reads the pictures back from disk by
                // these names.
                m_files << file;
            }
        }
        std::printf("screenshot: %s\n", qPrintable(name));
        std::fflush(stdout);
    }

    // One sheet of labelled thumbnails, the four variants of each shot side by side.
    void contactSheet() const
    {
        // Eight columns hold two shots of four variants. A 1280x800 picture shrinks to 240x150 and
        // an 800x600 one to 240x180, so the taller sets thumbHeight to 180 and a cell is 180 + 30
        // + 12 = 222 high. The thumbnail with index 9 then stands at x 264, y 234.
        constexpr int thumbWidth = 240, labelHeight = 30, gap = 12, columns = 8;
        QList<QImage> thumbs;
        int thumbHeight = 0;
        for (const QString &file : m_files) {
            QImage image(m_out + QLatin1Char('/') + file + QStringLiteral(".png"));
            image = image.scaledToWidth(thumbWidth, Qt::SmoothTransformation);
            thumbHeight = std::max(thumbHeight, image.height());
            thumbs << image;
        }
        const int cellHeight = thumbHeight + labelHeight + gap;
        // Rounds up: 12 pictures need (12 + 7) / 8 = 2 rows. With no pictures the sheet has no
        // rows and is only the 12-pixel margin high.
        const int rows = (int(thumbs.size()) + columns - 1) / columns;
        QImage sheet(gap + columns * (thumbWidth + gap), gap + rows * cellHeight, QImage::Format_RGB32);
        sheet.fill(QColor(0xEE, 0xEE, 0xEE));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = QApplication::font();
        font.setPixelSize(11);
        p.setFont(font);
        for (int i = 0; i < thumbs.size(); ++i) {
            const int x = gap + (i % columns) * (thumbWidth + gap);
            const int y = gap + (i / columns) * cellHeight;
            p.drawImage(x, y, thumbs[i]);
            p.setPen(QColor(0x99, 0x99, 0x99));
            // drawRect() draws its right and bottom edges one pixel beyond the rectangle's width
            // and height, hence the -1 that keeps the frame on the thumbnail.
            p.drawRect(QRect(x, y, thumbs[i].width(), thumbs[i].height()).adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(QRect(x, y + thumbs[i].height() + 2, thumbWidth, labelHeight),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, m_files[i]);
        }
        p.end();
        if (!sheet.save(m_out + QStringLiteral("/contact-sheet.png")))
            fail(QStringLiteral("cannot save the contact sheet"));
    }

    int count() const { return int(m_files.size()); }

private:
    QString m_out;
    QString m_envDir;
    std::unique_ptr<ManagerDashboardApp> m_window;
    QStringList m_files;
    // The first entry gives the size a new window opens with. Within a theme the entries are taken
    // in this order, and having four of them per shot is what makes the columns of the contact
    // sheet line up.
    const QList<Variant> m_variants = {{ThemeMode::Light, {1280, 800}}, {ThemeMode::Light, {800, 600}},
        {ThemeMode::Dark, {1280, 800}}, {ThemeMode::Dark, {800, 600}}};
};

// The walk through the console: every screen and dialog with the demo's data, then the empty,
// loading and error states against a scripted stand-in, then the start-up update prompt.
class Walk
{
public:
    Walk(Shooter &shooter, QString demoUrl, QString demoLog)
        : s(shooter)
        , m_demoUrl(std::move(demoUrl))
        , m_demoLog(std::move(demoLog))
    {
    }

    // The login made in session() is kept through states(), which only swaps the backend beneath
    // the open window. startup() needs windows of its own, since the update check belongs to the
    // start of the console, so the walked window is closed first.
    void run()
    {
        s.useBackend(m_demoUrl);
        s.openWindow();
        session();
        feedback();
        analytics();
        qr();
        loyalty();
        redeem();
        outreach();
        states();
        s.closeWindow();
        startup();
    }

private:
    // Waits for the dashboard first, so a step can follow back() directly. The tile is found by
    // its text and the opened screen by its object name, so both must match the console. Callers
    // use the returned screen only until their own back().
    QWidget *openTile(const QString &title, const QString &screenObjectName)
    {
        waitUntil(QStringLiteral("the dashboard"), [this] { return qobject_cast<DashboardScreen *>(s.top()); });
        click(visibleButton(s.top(), title), title);
        waitUntil(screenObjectName, [this, screenObjectName] { return s.top()->objectName() == screenObjectName; });
        QTest::qWait(150);
        return s.top();
    }
    void back()
    {
        click(visibleChild<QAbstractButton>(s.top(), QStringLiteral("backButton")), QStringLiteral("back"));
        QTest::qWait(150);
    }

    void session()
    {
        waitUntil(QStringLiteral("the login screen"), [this] { return qobject_cast<LoginScreen *>(s.top())
                                                              || visibleChild(s.top(), QStringLiteral("loginScreen")); });
        QTest::qWait(200);
        QWidget *login = s.top();
        s.shot(QStringLiteral("login"));
        // Pressed with empty fields, to make the form show its validation messages.
        click(visibleChild(login, QStringLiteral("loginButton")), QStringLiteral("Login"));
        s.shot(QStringLiteral("login-validation"));

        click(visibleChild(login, QStringLiteral("signupLinkButton")), QStringLiteral("sign-up link"));
        waitUntil(QStringLiteral("the sign-up screen"),
            [this] { return s.top()->objectName() == QLatin1String("signupScreen"); });
        s.shot(QStringLiteral("signup"));
        click(visibleChild(s.top(), QStringLiteral("signupButton")), QStringLiteral("Sign Up"));
        s.shot(QStringLiteral("signup-validation"));
        back();

        login = s.top();
        // These must match an account that the demo backend accepts; without the login the walk
        // would never reach the dashboard and its tiles.
        type(login, QStringLiteral("Email"), QStringLiteral("manager@demo.vornex"));
        type(login, QStringLiteral("Password"), QStringLiteral("manager123"));
        click(visibleChild(login, QStringLiteral("loginButton")), QStringLiteral("Login"));
        waitUntil(QStringLiteral("the dashboard"), [this] { return qobject_cast<DashboardScreen *>(s.top()); });
        QTest::qWait(200);
        s.shot(QStringLiteral("dashboard"));

        auto *dashboard = qobject_cast<DashboardScreen *>(s.top());
        click(visibleButton(dashboard, QStringLiteral("Menu")), QStringLiteral("Menu"));
        QTest::qWait(500);
        s.shot(QStringLiteral("dashboard-profile-panel"));
        click(visibleChild(dashboard, QStringLiteral("dimLayer")), QStringLiteral("dimmed layer"));
        QTest::qWait(500);
    }

    void feedback()
    {
        QWidget *screen = openTile(QStringLiteral("Feedback Listing"), QStringLiteral("feedbackListScreen"));
        waitUntil(QStringLiteral("feedback cards"), [screen] { return visibleChild(screen, QStringLiteral("feedbackCard")); });
        QTest::qWait(200);
        s.shot(QStringLiteral("feedback-list"));

        click(visibleChild(visibleChild(screen, QStringLiteral("feedbackCard")), QStringLiteral("orderDetailsButton")),
            QStringLiteral("order details"));
        waitUntil(QStringLiteral("the order lines"), [screen] { return visibleChild(screen, QStringLiteral("orderLine")); });
        QTest::qWait(300);
        s.shot(QStringLiteral("feedback-order-details"));
        click(visibleChild(screen, QStringLiteral("closeOrderDetailsButton")), QStringLiteral("close sheet"));
        QTest::qWait(300);

        // Only some cards offer it; the first one in view that does (the list is fetched again
        // as the sheet closes).
        const auto winBackInView = [screen]() -> QWidget * {
            for (QWidget *button : screen->findChildren<QWidget *>(QStringLiteral("winBackButton"))) {
                // isVisible() also holds for a button scrolled out of the list's view; a non-empty
                // visibleRegion() means some part of it really shows. The search is repeated on
                // every call, since a pointer kept from before the list was fetched again could
                // belong to a deleted card.
                if (button->isVisible() && button->isEnabled() && !button->visibleRegion().isEmpty())
                    return button;
            }
            return nullptr;
        };
        // Scrolled down, half a page at a time, to the first card that offers it.
        waitUntil(QStringLiteral("a card with Win Back Customer"), [&winBackInView, screen] {
            if (winBackInView())
                return true;
            for (QScrollBar *bar : screen->findChildren<QScrollBar *>()) {
                // Half a page per try, so with a page step of 400 the list moves 200 and a button
                // passes through the view instead of being jumped over. setValue() stops at the
                // bar's end; if no card offers the button, the tries go on until waitUntil() gives
                // up.
                if (bar->isVisible() && bar->orientation() == Qt::Vertical)
                    bar->setValue(bar->value() + bar->pageStep() / 2);
            }
            QTest::qWait(100);
            return false;
        });
        QTest::qWait(200);
        click(winBackInView(), QStringLiteral("Win Back Customer"));
        waitUntil(QStringLiteral("the win-back dialog"), [screen] { return visibleChild(screen, QStringLiteral("winBackDialog")); });
        QTest::qWait(200);
        s.shot(QStringLiteral("feedback-win-back"));
        click(visibleButton(screen, QStringLiteral("Cancel")), QStringLiteral("Cancel"));
        QTest::qWait(200);
        back();
    }

    void analytics()
    {
        auto *screen = qobject_cast<AnalyticsScreen *>(openTile(QStringLiteral("Analytics"), QStringLiteral("analyticsScreen")));
        if (!screen)
            fail(QStringLiteral("no analytics screen"));
        waitUntil(QStringLiteral("the analytics pages"),
            [screen] { return screen->frame()->body() == AnalyticsFrame::Body::Pages; }, 60000);
        const QStringList names = {QStringLiteral("ratings"), QStringLiteral("trends"), QStringLiteral("comments"),
            QStringLiteral("sentiment")};
        QTabBar *tabs = screen->frame()->tabBar();
        // Names go to tabs by position, so their order must follow the tab bar's. Tabs are not
        // widgets of their own, hence the click on the bar at the tab's rectangle. The double
        // bound keeps names[i] and tabRect(i) in range if the counts differ; extra tabs get no
        // picture.
        for (int i = 0; i < names.size() && i < tabs->count(); ++i) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QTest::qWait(400);
            s.shot(QStringLiteral("analytics-") + names[i]);
        }
        back();
    }

    void qr()
    {
        QWidget *screen = openTile(QStringLiteral("QR Code Generator"), QStringLiteral("qrGeneratorScreen"));
        auto *combo = visibleChild<QComboBox>(screen, QStringLiteral("outletCombo"));
        // A missing combo is caught here too: the condition then never holds and the wait fails,
        // before combo is used below.
        waitUntil(QStringLiteral("the outlets"), [combo] { return combo && combo->count() > 0; });
        QTest::qWait(200);
        s.shot(QStringLiteral("qr-generator"));

        combo->setFocus();
        // On a closed QComboBox the Down key moves the selection on without a popup: from nothing
        // chosen (index -1) to the first outlet.
        QTest::keyClick(combo, Qt::Key_Down);
        type(screen, QStringLiteral("Table Number"), QStringLiteral("12"));
        click(visibleButton(screen, QStringLiteral("Generate QR")), QStringLiteral("Generate QR"));
        waitUntil(QStringLiteral("the QR card"), [screen] { return visibleChild(screen, QStringLiteral("qrCard")); });
        QTest::qWait(500);
        // The card is scrolled into view for the window's height when it is generated.
        s.shot(QStringLiteral("qr-card"),
            [screen] { click(visibleButton(screen, QStringLiteral("Generate QR")), QStringLiteral("Generate QR")); });

        click(visibleButton(screen, QStringLiteral("Upload GPay QR")), QStringLiteral("Upload GPay QR"));
        waitUntil(QStringLiteral("the payment QR sheet"), [screen] { return visibleChild(screen, QStringLiteral("gpaySourcePanel")); });
        QTest::qWait(300);
        s.shot(QStringLiteral("qr-gpay-sheet"));
        // Escape goes straight to the panel, so the sheet closes without an image being picked.
        QTest::keyClick(visibleChild(screen, QStringLiteral("gpaySourcePanel")), Qt::Key_Escape);
        QTest::qWait(200);
        back();
    }

    void loyalty()
    {
        QWidget *screen = openTile(QStringLiteral("Loyalty Program"), QStringLiteral("loyaltyManagerScreen"));
        waitUntil(QStringLiteral("the top customers"), [screen] { return visibleChild(screen, QStringLiteral("topCustomerCard")); });
        QTest::qWait(300);
        s.shot(QStringLiteral("loyalty"));
        back();
    }

    void redeem()
    {
        QWidget *screen = openTile(QStringLiteral("Redeem Points"), QStringLiteral("redeemPointsScreen"));
        s.shot(QStringLiteral("redeem"));
        type(screen, QStringLiteral("Customer Phone Number"), QStringLiteral("9876543210"));
        click(visibleChild(screen, QStringLiteral("searchButton")), QStringLiteral("Search"));
        waitUntil(QStringLiteral("the redemption options"),
            [screen] { return visibleChild(screen, QStringLiteral("redemptionOptionCard")); });
        QTest::qWait(200);
        s.shot(QStringLiteral("redeem-options"));

        QAbstractButton *redeemNow = nullptr;
        // The first enabled button is taken. If there is none, redeemNow stays null and click()
        // ends the walk with "Redeem Now" in the message, so the phone above must belong to a demo
        // member who can redeem something.
        for (QAbstractButton *button : screen->findChildren<QAbstractButton *>(QStringLiteral("redeemNowButton"))) {
            if (button->isVisible() && button->isEnabled()) {
                redeemNow = button;
                break;
            }
        }
        click(redeemNow, QStringLiteral("Redeem Now"));
        waitUntil(QStringLiteral("the table number dialog"), [screen] { return visibleButton(screen, QStringLiteral("Continue")); });
        QTest::qWait(200);
        s.shot(QStringLiteral("redeem-table-number"));
        type(screen, QStringLiteral("Table Number"), QStringLiteral("12"));
        click(visibleButton(screen, QStringLiteral("Continue")), QStringLiteral("Continue"));
        waitUntil(QStringLiteral("the one-time code dialog"), [screen] { return visibleButton(screen, QStringLiteral("Verify")); });
        // The code travels outside the console, through the backend's log, so the open dialog
        // alone does not prove that it can be read yet.
        waitUntil(QStringLiteral("the one-time code in the demo log"),
            [this] { return !lastOtp(m_demoLog, QStringLiteral("9876543210")).isEmpty(); });
        QTest::qWait(200);
        s.shot(QStringLiteral("redeem-otp"));
        type(screen, QStringLiteral("OTP"), lastOtp(m_demoLog, QStringLiteral("9876543210")));
        click(visibleButton(screen, QStringLiteral("Verify")), QStringLiteral("Verify"));
        waitUntil(QStringLiteral("the redemption code"), [screen] { return visibleButton(screen, QStringLiteral("Copy Code")); });
        QTest::qWait(200);
        s.shot(QStringLiteral("redeem-code"));
        click(visibleButton(screen, QStringLiteral("Cancel")), QStringLiteral("Cancel"));
        QTest::qWait(200);
        back();
    }

    void outreach()
    {
        QWidget *sms = openTile(QStringLiteral("Send SMS"), QStringLiteral("sendSmsScreen"));
        QTest::qWait(300);
        s.shot(QStringLiteral("send-sms"));
        click(visibleChild(sms, QStringLiteral("sendSmsButton")), QStringLiteral("Send"));
        QTest::qWait(200);
        s.shot(QStringLiteral("send-sms-validation"));
        back();

        QWidget *waiter = openTile(QStringLiteral("Create Waiter"), QStringLiteral("createWaiterScreen"));
        QTest::qWait(300);
        s.shot(QStringLiteral("create-waiter"));
        click(visibleChild(waiter, QStringLiteral("createWaiterButton")), QStringLiteral("Create Waiter"));
        QTest::qWait(200);
        s.shot(QStringLiteral("create-waiter-validation"));
        back();
    }

    // Loading (a backend that never answers), error (one that answers 404 to everything) and
    // empty (empty lists) states, reached through the same tiles.
    void states()
    {
        // Requests to these paths are held without an answer, which keeps the screens in their
        // loading state for as long as the pictures take.
        const std::vector<std::string> paths = {"/api/feedback", "/api/loyalty/admin/summary",
            "/api/loyalty/admin/top-customers", "/api/analytics/summary", "/api/restaurants/me", "/api/outlets"};
        {
            LoopbackBackend silent;
            for (const std::string &path : paths)
                silent.script("GET", path, {.noAnswer = true});
            s.useBackend(silent.baseUrlQ());
            stateOf(QStringLiteral("Feedback Listing"), QStringLiteral("feedbackListScreen"), QStringLiteral("feedback-loading"));
            stateOf(QStringLiteral("Analytics"), QStringLiteral("analyticsScreen"), QStringLiteral("analytics-loading"));
            stateOf(QStringLiteral("Loyalty Program"), QStringLiteral("loyaltyManagerScreen"), QStringLiteral("loyalty-loading"));
            stateOf(QStringLiteral("QR Code Generator"), QStringLiteral("qrGeneratorScreen"), QStringLiteral("qr-loading"));
            silent.release();
        }
        {
            LoopbackBackend failing;
            // The listed paths answer 503 with a JSON message, which puts the screens behind them
            // into their error states. The longer settle times below give the failures time to
            // come back.
            for (const char *path : {"/api/feedback", "/api/loyalty/admin/summary", "/api/loyalty/admin/top-customers",
                     "/api/restaurants/me", "/api/outlets", "/api/analytics/summary", "/api/analytics/trends",
                     "/api/analytics/keywords", "/api/analytics/top-tables", "/api/analytics/repeats",
                     "/api/analytics/repeat-trends/monthly", "/api/sentiment/distribution", "/api/sentiment/keywords"})
                failing.script("GET", path, {.status = 503, .body = R"({"message":"Service unavailable"})"});
            s.useBackend(failing.baseUrlQ());
            stateOf(QStringLiteral("Feedback Listing"), QStringLiteral("feedbackListScreen"), QStringLiteral("feedback-error"), 800);
            stateOf(QStringLiteral("Analytics"), QStringLiteral("analyticsScreen"), QStringLiteral("analytics-error"), 1500);
            stateOf(QStringLiteral("Loyalty Program"), QStringLiteral("loyaltyManagerScreen"), QStringLiteral("loyalty-error"), 800);
            stateOf(QStringLiteral("QR Code Generator"), QStringLiteral("qrGeneratorScreen"), QStringLiteral("qr-error"), 800);
            stateOf(QStringLiteral("Send SMS"), QStringLiteral("sendSmsScreen"), QStringLiteral("send-sms-error"), 800);
        }
        {
            LoopbackBackend empty;
            empty.script("GET", "/api/feedback", {.body = "[]"});
            empty.script("GET", "/api/loyalty/admin/summary", {.body = R"({"total_members":0,"total_redemptions":0,"engagement_rate":"0%"})"});
            empty.script("GET", "/api/loyalty/admin/top-customers", {.body = "[]"});
            empty.script("GET", "/api/redemption/options", {.body = "[]"});
            empty.script("GET", "/api/loyalty/customer-by-phone", {.body = R"({"points":0})"});
            s.useBackend(empty.baseUrlQ());
            stateOf(QStringLiteral("Feedback Listing"), QStringLiteral("feedbackListScreen"), QStringLiteral("feedback-empty"), 800);
            stateOf(QStringLiteral("Loyalty Program"), QStringLiteral("loyaltyManagerScreen"), QStringLiteral("loyalty-empty"), 800);
            // Not done with stateOf(), because this state only appears after a search. The guest
            // found has 0 points and the list of options is empty.
            QWidget *screen = openTile(QStringLiteral("Redeem Points"), QStringLiteral("redeemPointsScreen"));
            type(screen, QStringLiteral("Customer Phone Number"), QStringLiteral("9876543210"));
            click(visibleChild(screen, QStringLiteral("searchButton")), QStringLiteral("Search"));
            QTest::qWait(800);
            s.shot(QStringLiteral("redeem-empty"));
            back();
        }
        s.useBackend(m_demoUrl);
    }

    // Waits a fixed time instead of for a widget, since these states lack the content that the
    // other steps wait for. settleMs has to cover the replies and the redraw; the default of 300
    // serves the backend that never answers.
    void stateOf(const QString &tile, const QString &screenObjectName, const QString &name, int settleMs = 300)
    {
        openTile(tile, screenObjectName);
        QTest::qWait(settleMs);
        s.shot(name);
        back();
    }

    // The start-up: the busy page while the update check waits, then the update prompt.
    void startup()
    {
        {
            LoopbackBackend silent;
            silent.script("GET", "/version.json", {.noAnswer = true});
            s.useBackend(m_demoUrl, silent.baseUrlQ());
            s.openWindow();
            QTest::qWait(300);
            s.shot(QStringLiteral("startup-loading"));
            s.closeWindow();
            silent.release();
        }
        // Needs a demo backend started with --update-host; without it no newer build is offered
        // there and the wait below times out.
        s.useBackend(m_demoUrl, m_demoUrl + QStringLiteral("/updates"));
        s.openWindow();
        waitUntil(QStringLiteral("the update prompt"), [this] { return visibleChild(s.window(), QStringLiteral("updateCard")); });
        QTest::qWait(300);
        s.shot(QStringLiteral("update-prompt"));
        s.closeWindow();
    }

    Shooter &s;
    QString m_demoUrl;
    QString m_demoLog;
};

} // namespace

// Returns 0 after a complete walk, 1 when a step failed and 2 when an option is missing.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORNEX Dashboard"));
    QApplication::setApplicationVersion(QStringLiteral(VORNEX_PRODUCT_VERSION));
    // A fixed locale keeps dates and numbers that are formatted through the default QLocale the
    // same on each machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption apiUrl(QStringLiteral("api-url"), QStringLiteral("Demo backend address."), QStringLiteral("url"));
    const QCommandLineOption demoLog(QStringLiteral("demo-log"), QStringLiteral("The demo backend's log."), QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("folder"));
    parser.addOptions({apiUrl, demoLog, out});
    parser.process(app);
    if (!parser.isSet(apiUrl) || !parser.isSet(demoLog) || !parser.isSet(out)) {
        std::fprintf(stderr, "usage: vornex_screenshots --api-url <url> --demo-log <file> --out <folder>\n");
        return 2;
    }

    const QString outDir = parser.value(out);
    QDir().mkpath(outDir);
    QTemporaryDir envDir;
    // Declared after app and envDir, so a window left open by a failed walk is destroyed while
    // both still exist.
    Shooter shooter(outDir, envDir.path());
    try {
        Walk(shooter, parser.value(apiUrl), parser.value(demoLog)).run();
        shooter.contactSheet();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "screenshots: %s\n", e.what());
        // The pictures taken before the failure still get their sheet, which shows how far the
        // walk came.
        shooter.contactSheet();
        return 1;
    }
    std::printf("screenshots: %d pictures and contact-sheet.png in %s\n", shooter.count(), qPrintable(outDir));
    return 0;
}
