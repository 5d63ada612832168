/*
 * Collects a phone number, a table and an outlet, and asks the backend to send a feedback SMS. The
 * first show starts loading the outlet list; a click on the button starts the sending, and the two
 * coroutines run independently of each other. m_sending is the state they leave to the button:
 * _sendSms() changes it and calls refresh(), which turns it into the button's look. After each
 * wait the screen is checked for being still mounted before its members are used.
 */
#include "screens/sms/send_sms_card.h"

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
#include <QStyle>

SendSmsScreen::SendSmsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sendSmsScreen"));
    // Matches the dynamic "busy" property that refresh() sets, so the rule needs the re-polish
    // done there.
    setStyleSheet(QStringLiteral("QPushButton[busy=\"true\"]:disabled { background: palette(highlight); }"));
    const FormPage page = buildFormPage(this, tr("Send Feedback SMS"));

    m_phone = new TextField(tr("Phone Number"), QStringLiteral("phone"), page.card);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_table = new TextField(tr("Table Number"), QStringLiteral("tableNumber"), page.card);

    m_outlet = new OutletPicker(tr("Select Outlet"), page.card);

    m_send = new QPushButton(tr("Send SMS"), page.card);
    m_send->setObjectName(QStringLiteral("sendSmsButton"));
    m_send->setAccessibleName(tr("Send SMS"));
    m_send->setProperty("role", QStringLiteral("primary"));
    m_send->setMinimumHeight(42);
    m_sendBusy = new BusyIndicator(m_send, 20, 2.5);
    m_sendBusy->setObjectName(QStringLiteral("sendBusyIndicator"));
    // The busy button is filled with the highlight colour, so the indicator gets white as its own
    // Highlight to stand out.
    QPalette white = m_sendBusy->palette();
    white.setColor(QPalette::Highlight, Qt::white);
    m_sendBusy->setPalette(white);
    m_sendBusy->hide();

    page.cardLayout->addWidget(m_phone);
    page.cardLayout->addWidget(m_table);
    page.cardLayout->addSpacing(2);
    page.cardLayout->addWidget(m_outlet);
    page.cardLayout->addSpacing(10);
    page.cardLayout->addWidget(m_send);

    connect(m_send, &QPushButton::clicked, this, [this] { (void)_sendSms(); });
    refresh();
}

void SendSmsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the screen is shown anew; the flag limits loading to the
    // first.
    if (!m_started) {
        m_started = true;
        (void)_fetchOutlets();
    }
}

QCoro::Task<> SendSmsScreen::_fetchOutlets()
{
    QPointer<QWidget> self(this);
    // Must be a named local: it then lasts until the coroutine ends, on each way out, where a
    // temporary would be gone at once.
    const BusyIndicator::Showing loading(m_outlet->busyIndicator());
    try {
        const Json list = co_await ApiService::getOutlets();
        if (!isMounted(self))
            co_return;
        m_outlet->setOutlets(OutreachRules::smsOutlets(list));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        MessageBar::show(this, tr("Failed to load outlets: ") + displayTextOf(error));
    }
}

QCoro::Task<> SendSmsScreen::_sendSms()
{
    if (m_sending)
        co_return;
    const QString phone = m_phone->text().trimmed();
    const QString table = m_table->text().trimmed();
    const std::optional<qint64> outletId = m_outlet->selectedId();
    // The outlet test also guards the *outletId below. Returning here precedes m_sending, so
    // nothing needs to be reset.
    if (!OutreachRules::smsPhoneAccepted(phone) || table.isEmpty() || !outletId) {
        MessageBar::show(this, tr("Fill all fields"));
        co_return;
    }
    m_sending = true;
    refresh();
    QPointer<QWidget> self(this);
    try {
        co_await ApiService::sendFeedbackSms(*outletId, phone, table);
        if (!isMounted(self))
            co_return;
        // Cleared only on success; after an error the entries stay for another try. The outlet is
        // left selected in both cases.
        m_phone->setText(QString());
        m_table->setText(QString());
        MessageBar::show(this, tr("SMS sent ✅"));
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        MessageBar::show(this, tr("Error: ") + displayTextOf(error));
    }
    // Reached after success and after a caught error alike. The unmounted paths return earlier
    // because the members may no longer exist.
    m_sending = false;
    refresh();
}

void SendSmsScreen::refresh()
{
    m_send->setEnabled(!m_sending);
    m_send->setText(m_sending ? QString() : tr("Send SMS"));
    // Style sheet rules on a property are not re-evaluated when it changes, hence the unpolish and
    // polish. On the first call the unset property reads false, equal to m_sending, and this is
    // skipped.
    if (m_send->property("busy").toBool() != m_sending) {
        m_send->setProperty("busy", m_sending);
        m_send->style()->unpolish(m_send);
        m_send->style()->polish(m_send);
    }
    // Centred by hand on each refresh, since the button's final size is not known at construction:
    // a 200 by 42 button with a 20 by 20 indicator gives 90 and 11.
    m_sendBusy->move((m_send->width() - m_sendBusy->width()) / 2, (m_send->height() - m_sendBusy->height()) / 2);
    m_sendBusy->setVisible(m_sending);
}

std::optional<qint64> SendSmsScreen::selectedOutletId() const
{
    return m_outlet->selectedId();
}

const QList<OutreachRules::OutletChoice> &SendSmsScreen::outlets() const
{
    return m_outlet->outlets();
}
