/*
 * Creates a waiter account from three texts and an outlet, then returns to the page before. The
 * outlet list is fetched on the first show and fills the picker, whose selection submit() needs
 * before it sends anything. Both coroutines hold a guarded pointer to the screen and test it after
 * the wait, since the user can leave meanwhile. Failures go to the console and to the message bar.
 */
#include "screens/waiter/create_waiter_screen.h"

#include "core/console.h"
#include "core/failure_text.h"
#include "services/api_service.h"
#include "ui/busy_indicator.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outlet_picker.h"
#include "ui/page_layout.h"
#include "ui/text_field.h"

#include <QPointer>
#include <QPushButton>

CreateWaiterScreen::CreateWaiterScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("createWaiterScreen"));
    const FormPage page = buildFormPage(this, tr("Create Waiter"));

    m_name = new TextField(tr("Name"), QStringLiteral("name"), page.card);
    m_email = new TextField(tr("Email"), QStringLiteral("email"), page.card);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password = new TextField(tr("Password"), QStringLiteral("password"), page.card);
    m_password->setMasked(true);

    m_outlet = new OutletPicker(tr("Outlet"), page.card);

    m_create = new QPushButton(tr("Create Waiter"), page.card);
    m_create->setObjectName(QStringLiteral("createWaiterButton"));
    m_create->setAccessibleName(m_create->text());
    m_create->setProperty("role", QStringLiteral("primary"));
    m_create->setMinimumHeight(42);

    page.cardLayout->addWidget(m_name);
    page.cardLayout->addWidget(m_email);
    page.cardLayout->addWidget(m_password);
    page.cardLayout->addSpacing(2);
    page.cardLayout->addWidget(m_outlet);
    page.cardLayout->addSpacing(20);
    page.cardLayout->addWidget(m_create);

    connect(m_create, &QPushButton::clicked, this, [this] { (void)submit(); });
}

void CreateWaiterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is set before the load starts, so showing the screen again during or after it sends
    // no second request from here.
    if (!m_started) {
        m_started = true;
        (void)loadOutlets();
    }
}

QCoro::Task<> CreateWaiterScreen::loadOutlets()
{
    QPointer<QWidget> self(this);
    // Tied to the coroutine's scope, so it ends with the load whether that succeeds, fails or
    // finds the screen gone.
    const BusyIndicator::Showing loading(m_outlet->busyIndicator());
    try {
        const Json list = co_await ApiService::getOutlets();
        if (!isMounted(self))
            co_return;
        // Logged before the filtering below, so an outlet missing from the picker can still be
        // looked up in the console.
        consoleLine(QStringLiteral("🧪 Outlets response: ") + JsonText::textForm(list));
        // Outlets without an integer id or a text name cannot be offered.
        m_outlet->setOutlets(OutreachRules::waiterOutlets(list));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        const QString text = displayTextOf(error);
        consoleLine(QStringLiteral("❌ Failed to load outlets: ") + text);
        MessageBar::show(this, tr("Failed to load outlets: ") + text);
    }
}

QCoro::Task<> CreateWaiterScreen::submit()
{
    // The texts go out exactly as typed; the backend judges them.
    const QString name = m_name->text();
    const QString email = m_email->text();
    const QString password = m_password->text();
    // Empty while no outlet is selected; the return that follows keeps *outletId valid in the
    // request.
    const std::optional<qint64> outletId = m_outlet->selectedId();
    if (!outletId)
        co_return;
    // Taken before the wait: afterwards "this" may dangle, and only this pointer can tell.
    QPointer<QWidget> self(this);
    try {
        co_await ApiService::createWaiter(email, name, *outletId, password);
        // A request that completes after the screen was left closes nothing.
        if (!isMounted(self))
            co_return;
        MessageBar::show(this, tr("Waiter created"));
        auto *nav = Navigator::of(this);
        // Navigator::of can give null, and another page may be on top by now; popping then would
        // close the wrong one.
        if (nav && nav->top() == this)
            nav->pop();
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        const QString text = displayTextOf(error);
        // The console line is masked as well as the message. Both use the password copied before
        // the request, because the field may have been edited since and would no longer match what
        // was sent.
        consoleLine(maskSecret(QStringLiteral("❌ Failed to create waiter: ") + text, password));
        // A refusal may echo what was sent: the password is never shown.
        MessageBar::show(this, maskSecret(tr("Failed to create waiter: ") + text, password));
    }
}

std::optional<qint64> CreateWaiterScreen::selectedOutletId() const
{
    return m_outlet->selectedId();
}

// Passed on without a copy, so a caller that needs the list beyond the screen's life must copy it.
const QList<OutreachRules::OutletChoice> &CreateWaiterScreen::outlets() const
{
    return m_outlet->outlets();
}
