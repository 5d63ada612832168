// The in-window dialogs as a screen reader and a keyboard user meet them: each panel is one modal
// dialog named by its title; the focus moves into it, Tab and Shift+Tab go round its controls and
// never reach the page beneath, and the focus goes back to the control that opened it. (The
// dialog start and end events reach no one offscreen, where no screen-reader bridge is active.)
#include "screens/feedback/win_back_dialog.h"
#include "screens/qr/gpay_source_sheet.h"
#include "screens/redeem/otp_dialog.h"
#include "screens/redeem/redeem_points_screen.h"
#include "screens/redeem/redemption_code_dialog.h"
#include "screens/redeem/redemption_option_card.h"
#include "screens/redeem/table_number_dialog.h"
#include "screens/update/update_dialog.h"

#include "outreach_test_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

using namespace outreach;

namespace {

enum class Kind { WinBack, TableNumber, Otp, RedemptionCode, Update, GpaySheet };

const QString token = QStringLiteral("tok-a11y-5521");

void collectDialogs(QAccessibleInterface *node, QList<QAccessibleInterface *> &out, int depth = 0)
{
    if (!node || depth > 40)
        return;
    if (node->role() == QAccessible::Dialog)
        out.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectDialogs(node->child(i), out, depth + 1);
}

bool inside(const QWidget *panel, const QWidget *widget)
{
    return widget && (widget == panel || panel->isAncestorOf(widget));
}

QString describe(const QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + u'#' + widget->objectName()
                  : QStringLiteral("<nothing>");
}

// What Tab should reach in the panel: its shown, enabled controls that take focus by Tab.
QList<QWidget *> expectedStops(QWidget *panel)
{
    QList<QWidget *> stops;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() && w->isVisible())
            stops.append(w);
    }
    std::sort(stops.begin(), stops.end());
    return stops;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestModalAccessibility : public outreach::ScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dialogIsAnnouncedAndHoldsTheFocus_data();
    void dialogIsAnnouncedAndHoldsTheFocus();
    void focusReturnsThroughAChainOfDialogs();

private:
    bool activate();
    ModalLayer *openDialog(Kind kind, QWidget *screen, QWidget *pageBeneath);
    void pressTab(bool forward);
};

void TestModalAccessibility::init()
{
    startCase(token);
}

void TestModalAccessibility::cleanup()
{
    QVERIFY2(!endCase().contains(token), "token on the console");
}

// Focus is only real in the active window.
bool TestModalAccessibility::activate()
{
    QWidget *window = m_host->window.get();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

ModalLayer *TestModalAccessibility::openDialog(Kind kind, QWidget *screen, QWidget *pageBeneath)
{
    switch (kind) {
    case Kind::WinBack: {
        auto *dialog = new WinBackDialog(screen, Json{{"customer_name", "Asha"}, {"customer_phone", "9845012345"}});
        dialog->open({pageBeneath});
        return dialog;
    }
    case Kind::TableNumber: {
        auto *dialog = new TableNumberDialog(screen);
        dialog->open({pageBeneath});
        return dialog;
    }
    case Kind::Otp: {
        auto *dialog = new OtpDialog(screen);
        dialog->open({pageBeneath});
        return dialog;
    }
    case Kind::RedemptionCode: {
        auto *dialog = new RedemptionCodeDialog(screen, QStringLiteral("RDM-A11Y01"));
        dialog->open({pageBeneath});
        return dialog;
    }
    case Kind::Update: {
        // As the start-up prompt opens it: over the whole area, holding the keyboard.
        auto *dialog = new UpdateDialog(screen, true);
        dialog->open();
        return dialog;
    }
    case Kind::GpaySheet: {
        // As the QR screen opens it: nothing beneath is disabled.
        auto *sheet = new GpaySourceSheet(screen, true);
        sheet->open();
        return sheet;
    }
    }
    return nullptr;
}

// Through the window, as the window system delivers keys: to the focus widget or a grabber.
void TestModalAccessibility::pressTab(bool forward)
{
    QWindow *window = m_host->window->windowHandle();
    if (forward)
        QTest::keyClick(window, Qt::Key_Tab);
    else
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
}

void TestModalAccessibility::dialogIsAnnouncedAndHoldsTheFocus_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("win-back") << Kind::WinBack << QStringLiteral("Win Back Customer");
    QTest::newRow("table number") << Kind::TableNumber << QStringLiteral("Confirm Table Number");
    QTest::newRow("one-time code") << Kind::Otp << QStringLiteral("Verify Customer");
    QTest::newRow("redemption code") << Kind::RedemptionCode << QStringLiteral("Redemption Successful");
    QTest::newRow("update prompt") << Kind::Update << QStringLiteral("Update Available");
    QTest::newRow("payment QR source sheet") << Kind::GpaySheet << QStringLiteral("Upload GPay QR");
}

void TestModalAccessibility::dialogIsAnnouncedAndHoldsTheFocus()
{
    QFETCH(Kind, kind);
    QFETCH(QString, title);

    // A page with the opener in a part that the dialog disables, and a field before it that stays
    // enabled: a Tab that escaped the dialog, or focus left to the window when it closes, would
    // land there first.
    auto *screen = m_host->push(new QWidget);
    auto *layout = new QVBoxLayout(screen);
    auto *bystander = new QLineEdit(screen);
    bystander->setObjectName(QStringLiteral("bystanderEdit"));
    auto *pageBeneath = new QWidget(screen);
    auto *opener = new QPushButton(QStringLiteral("Open"), pageBeneath);
    (new QVBoxLayout(pageBeneath))->addWidget(opener);
    layout->addWidget(bystander);
    layout->addWidget(pageBeneath);
    testsupport::TestHost::settle();
    QVERIFY(activate());
    opener->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), opener);

    QPointer<ModalLayer> layer = openDialog(kind, screen, pageBeneath);
    QVERIFY(layer && layer->isVisible());

    // One dialog in the window's accessibility tree: the panel, modal, named by the title.
    QList<QAccessibleInterface *> dialogs;
    collectDialogs(QAccessible::queryAccessibleInterface(m_host->window.get()), dialogs);
    QCOMPARE(dialogs.size(), 1);
    QAccessibleInterface *panelNode = dialogs.first();
    QCOMPARE(panelNode->text(QAccessible::Name), title);
    QVERIFY(panelNode->state().modal);
    auto *panel = qobject_cast<QWidget *>(panelNode->object());
    QVERIFY(panel && layer->isAncestorOf(panel) && panel->isVisible());

    QTRY_VERIFY2(inside(panel, QApplication::focusWidget()), qPrintable(describe(QApplication::focusWidget())));

    // Tab goes round the panel's controls and comes back to where it started.
    QWidget *start = QApplication::focusWidget();
    QList<QWidget *> cycle{start};
    for (int step = 0; step < 20; ++step) {
        pressTab(true);
        QWidget *now = QApplication::focusWidget();
        QVERIFY2(inside(panel, now), qPrintable(u"Tab left the dialog for "_qs + describe(now)));
        if (now == start)
            break;
        cycle.append(now);
    }
    QCOMPARE(QApplication::focusWidget(), start);
    QList<QWidget *> visited = cycle;
    std::sort(visited.begin(), visited.end());
    const QList<QWidget *> stops = expectedStops(panel);
    // A panel without controls holds the focus itself.
    QCOMPARE(visited, stops.isEmpty() ? QList<QWidget *>{panel} : stops);

    // Shift+Tab goes the same way back.
    for (qsizetype k = 1; k <= cycle.size(); ++k) {
        pressTab(false);
        QCOMPARE(QApplication::focusWidget(), cycle[(cycle.size() - k) % cycle.size()]);
    }

    QTest::keyClick(m_host->window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!layer);
    QTRY_COMPARE(QApplication::focusWidget(), opener);
}

// On a real screen, one dialog hands over to the next ("Continue" closes the table dialog, the
// code dialog opens once the code is sent); closing the last gives the focus back to the button
// that started it all, which the screen had disabled meanwhile.
void TestModalAccessibility::focusReturnsThroughAChainOfDialogs()
{
    const QString phone = QStringLiteral("9845012345");
    m_backend->script("GET", "/api/loyalty/customer-by-phone",
        answer(Json{{"phone", phone.toStdString()}, {"points", 120}}));
    m_backend->script("GET", "/api/redemption/options",
        answer(Json::array({Json{{"id", 1}, {"title", "Free Masala Chai"}, {"points_required", 100}}})));
    m_backend->script("POST", "/api/redemption/redeem/send-otp", answer(Json{{"message", "OTP sent"}}, 200, 200));
    auto *screen = m_host->push(new RedeemPointsScreen);
    QVERIFY(activate());
    QVERIFY(type(testsupport::lineEditByName(screen, QStringLiteral("Customer Phone Number")), phone));
    QVERIFY(click(testsupport::buttonByText(screen, QStringLiteral("Search"))));
    QTRY_VERIFY(screen->findChild<RedemptionOptionCard *>() && !screen->isSearching());
    QPushButton *redeemNow = screen->findChild<RedemptionOptionCard *>()->redeemButton();
    QVERIFY(click(redeemNow));

    auto *tableDialog = screen->findChild<TableNumberDialog *>();
    QVERIFY(tableDialog && tableDialog->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), testsupport::lineEditByName(tableDialog, QStringLiteral("Table Number")));
    QVERIFY(!redeemNow->isEnabled());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("T4"));
    QTest::keyClick(m_host->window->windowHandle(), Qt::Key_Return);

    QPointer<OtpDialog> otpDialog;
    QTRY_VERIFY((otpDialog = screen->findChild<OtpDialog *>()) && otpDialog->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), testsupport::lineEditByName(otpDialog, QStringLiteral("OTP")));
    QTest::keyClick(m_host->window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!otpDialog);
    QTRY_COMPARE(QApplication::focusWidget(), redeemNow);
    QVERIFY(redeemNow->isEnabled());
}

QTEST_MAIN(TestModalAccessibility)
#include "tst_modal_accessibility.moc"
