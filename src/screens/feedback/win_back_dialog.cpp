/*
 * Runs a dialog in two steps: points are saved first, and after that the message can be edited and
 * sent. m_saving, m_pointsSaved and m_sending hold the progress, and each change to them is
 * followed by refresh(), which turns them into enabled controls. Both steps are coroutines around
 * the same service call, the first without a message text. After the wait they ask stillOpen()
 * before touching the dialog, which may have been closed or destroyed in the meantime.
 */
#include "screens/feedback/win_back_dialog.h"

#include "core/errors.h"
#include "core/failure_text.h"
#include "core/feedback_format.h"
#include "screens/feedback/feedback_labels.h"
#include "services/api_service.h"
#include "ui/busy_indicator.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

using FeedbackLabels::plainLabel;
using FeedbackLabels::setPlainText;

// Takes the entry by value, so the requests do not depend on the list it came from.
WinBackDialog::WinBackDialog(QWidget *screen, Json entry)
    : ModalOverlay(screen, tr("Win Back Customer"), QStringLiteral("winBackOverlay"), OutsideClick::Close)
    , m_entry(std::move(entry))
{
    using JsonText::member;
    using JsonText::textForm;
    // A click on the layer closes the dialog, so that is what the layer offers.
    setAccessibleName(tr("Close dialog"));
    setMaximumCardWidth(440);
    card()->setObjectName(QStringLiteral("winBackDialog"));
    titleLabel()->setObjectName(QStringLiteral("winBackTitle"));

    QWidget *body = card();
    auto *customer = plainLabel(body, QStringLiteral("customerLabel"), 14);
    setPlainText(customer, QStringLiteral("Customer: ") + textForm(member(m_entry, "customer_name")));
    customer->setWordWrap(true);
    auto *phone = plainLabel(body, QStringLiteral("phoneLabel"), 14);
    setPlainText(phone, QStringLiteral("Phone: ") + textForm(member(m_entry, "customer_phone")));
    phone->setWordWrap(true);

    m_points = new TextField(tr("Points to Add"), QStringLiteral("points"), body);
    m_points->setText(QStringLiteral("20"));
    m_points->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    m_save = new QPushButton(tr("Save Points"), body);
    m_save->setObjectName(QStringLiteral("savePointsButton"));
    m_save->setAccessibleName(m_save->text());
    m_save->setProperty("role", QStringLiteral("primary"));
    // Fixed while the caption is still there: refresh() blanks the text during a save, and the
    // button would shrink around the busy indicator.
    m_save->setMinimumWidth(m_save->sizeHint().width());
    m_saveBusy = new BusyIndicator(m_save, 20, 2.5);
    m_saveBusy->setObjectName(QStringLiteral("savePointsBusyIndicator"));
    m_saveBusy->hide();

    auto *messageCaption = new QLabel(tr("Message"), body);
    messageCaption->setProperty("role", QStringLiteral("fieldLabel"));
    m_message = new QPlainTextEdit(body);
    m_message->setObjectName(QStringLiteral("messageEdit"));
    m_message->setAccessibleName(tr("Message"));
    m_message->setTabChangesFocus(true);
    // Three text lines, the document margin above and below, and 20 more pixels: a line spacing of
    // 17 and a margin of 4 give 51 + 8 + 20 = 79.
    const int threeLines
        = m_message->fontMetrics().lineSpacing() * 3 + 2 * int(std::ceil(m_message->document()->documentMargin())) + 20;
    m_message->setFixedHeight(threeLines);

    m_cancel = addAction(tr("Cancel"), QStringLiteral("cancelButton"), false);
    m_send = addAction(tr("Send"), QStringLiteral("sendButton"), true);

    QVBoxLayout *layout = contentLayout();
    layout->setSpacing(10);
    layout->addWidget(customer);
    layout->addWidget(phone);
    layout->addWidget(m_points);
    layout->addWidget(m_save, 0, Qt::AlignLeft);
    layout->addSpacing(4);
    layout->addWidget(messageCaption);
    layout->addWidget(m_message);
    setFocusTarget(m_points->edit());

    // The task is dropped on purpose: a QCoro coroutine runs on without it, and this one catches
    // std::exception itself.
    connect(m_save, &QPushButton::clicked, this, [this] { (void)_savePoints(); });
    connect(m_send, &QPushButton::clicked, this, [this] { (void)_send(); });
    connect(m_cancel, &QPushButton::clicked, this, &WinBackDialog::closeDialog);
    refresh();
}

// A finished request acts only on a dialog that is still open on a shown screen.
bool WinBackDialog::stillOpen(const QPointer<QWidget> &self)
{
    // The cast relies on callers passing a WinBackDialog. The QPointer turns null when the dialog
    // is destroyed, so the null test has to come first.
    const auto *dialog = static_cast<const WinBackDialog *>(self.data());
    return dialog && !dialog->isClosed() && isMounted(self);
}

QCoro::Task<> WinBackDialog::_savePoints()
{
    if (m_saving || m_pointsSaved)
        co_return;
    m_saving = true;
    refresh();
    // Read once before the wait, so the message filled in below names the amount that was in the
    // request.
    const qint64 points = FeedbackFormat::parseIntegerOrZero(m_points->text());
    QPointer<QWidget> self(this);
    try {
        // Inside the try, so that an exception from reading the phone number is reported just like
        // a failed request.
        const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
        (void)co_await ApiService::winBackCustomer(QString(), phone, points);
        if (!stillOpen(self))
            co_return;
        m_saving = false;
        m_pointsSaved = true;
        m_message->setPlainText(FeedbackFormat::winBackMessage(points));
        refresh();
        MessageBar::show(this, tr("Points saved to DB"), 2000);
    } catch (const std::exception &error) {
        if (!stillOpen(self))
            co_return;
        // m_pointsSaved stays false after a failure, so the button is enabled again for another
        // attempt.
        m_saving = false;
        refresh();
        MessageBar::show(this, tr("Failed: ") + displayTextOf(error));
    }
}

QCoro::Task<> WinBackDialog::_send()
{
    // One send at a time: a double click must not send the message (and the points) twice.
    if (m_sending || !m_pointsSaved)
        co_return;
    m_sending = true;
    refresh();
    QPointer<QWidget> self(this);
    try {
        const QString pointsText = m_points->text();
        const auto points = FeedbackFormat::parseInteger(pointsText);
        // The exception goes to the handler below, which clears m_sending and shows the text.
        if (!points)
            throw FormatException(QStringLiteral("Points to Add is not an integer: \"%1\"").arg(pointsText));
        const QString phone = JsonText::requireText(JsonText::member(m_entry, "customer_phone"), "customer_phone");
        (void)co_await ApiService::winBackCustomer(m_message->toPlainText(), phone, *points);
        if (!stillOpen(self))
            co_return;
        MessageBar::show(this, tr("Message sent successfully"));
        // m_sending is left set, since the dialog is finished and no further send should start
        // from it.
        closeDialog();
    } catch (const std::exception &error) {
        if (!stillOpen(self))
            co_return;
        m_sending = false;
        refresh();
        MessageBar::show(this, tr("Error: ") + displayTextOf(error));
    }
}

// Derives the controls from the flags alone. At first the points field and Save are enabled,
// during a save the indicator replaces the caption, and after it the message and Send take over.
void WinBackDialog::refresh()
{
    m_points->edit()->setEnabled(!m_pointsSaved);
    m_save->setEnabled(!m_pointsSaved && !m_saving);
    m_save->setText(m_saving ? QString() : tr("Save Points"));
    m_saveBusy->move((m_save->width() - m_saveBusy->width()) / 2, (m_save->height() - m_saveBusy->height()) / 2);
    m_saveBusy->setVisible(m_saving);
    m_message->setEnabled(m_pointsSaved);
    m_send->setEnabled(m_pointsSaved && !m_sending);
}
