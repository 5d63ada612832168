#include "screens/waiter/create_waiter_screen.h"

#include "core/console.h"
#include "core/failure_text.h"
#include "services/api_service.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_layout.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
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

    auto *outletCaption = new QLabel(tr("Outlet"), page.card);
    outletCaption->setProperty("role", QStringLiteral("fieldLabel"));
    m_outlet = new QComboBox(page.card);
    m_outlet->setObjectName(QStringLiteral("outletComboBox"));
    m_outlet->setAccessibleName(tr("Outlet"));
    m_outlet->setPlaceholderText(tr("Outlet"));
    m_outlet->setMinimumHeight(38);
    outletCaption->setBuddy(m_outlet);

    m_create = new QPushButton(tr("Create Waiter"), page.card);
    m_create->setObjectName(QStringLiteral("createWaiterButton"));
    m_create->setAccessibleName(m_create->text());
    m_create->setProperty("role", QStringLiteral("primary"));
    m_create->setMinimumHeight(42);

    page.cardLayout->addWidget(m_name);
    page.cardLayout->addWidget(m_email);
    page.cardLayout->addWidget(m_password);
    page.cardLayout->addSpacing(2);
    page.cardLayout->addWidget(outletCaption);
    page.cardLayout->addWidget(m_outlet);
    page.cardLayout->addSpacing(20);
    page.cardLayout->addWidget(m_create);

    connect(m_outlet, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < m_outlets.size())
            m_selectedOutletId = m_outlets[index].id;
        else
            m_selectedOutletId.reset();
    });
    connect(m_create, &QPushButton::clicked, this, [this] { (void)submit(); });
}

void CreateWaiterScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        (void)loadOutlets();
    }
}

QCoro::Task<> CreateWaiterScreen::loadOutlets()
{
    QPointer<QWidget> self(this);
    try {
        const Json list = co_await ApiService::getOutlets();
        if (!isMounted(self))
            co_return;
        consoleLine(QStringLiteral("🧪 Outlets response: ") + JsonText::textForm(list));
        // Outlets without an integer id or a text name cannot be offered.
        m_outlets = OutreachRules::waiterOutlets(list);
        m_outlet->clear();
        for (const auto &outlet : m_outlets)
            m_outlet->addItem(outlet.name);
        m_outlet->setCurrentIndex(-1);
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
    if (!m_selectedOutletId)
        co_return;
    QPointer<QWidget> self(this);
    try {
        co_await ApiService::createWaiter(email, name, *m_selectedOutletId, password);
        // A request that completes after the screen was left closes nothing.
        if (!isMounted(self))
            co_return;
        MessageBar::show(this, tr("Waiter created"));
        auto *nav = Navigator::of(this);
        if (nav && nav->top() == this)
            nav->pop();
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        const QString text = displayTextOf(error);
        consoleLine(maskSecret(QStringLiteral("❌ Failed to create waiter: ") + text, password));
        MessageBar::show(this, tr("Failed to create waiter: ") + text);
    }
}
