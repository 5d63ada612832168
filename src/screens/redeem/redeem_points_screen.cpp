/*
 * Runs the redemption as a chain of coroutines and dialogs: a search loads points and affordable
 * options, an option card opens the table dialog, its answer sends the one-time code, and a
 * verified code leads to the redemption code. The search state lives in the members and rebuild()
 * turns it into widgets, so each change of that state is followed by a rebuild() call. The option
 * id and table are not members: they are handed from step to step through lambdas and parameters.
 * A coroutine checks that the screen still exists after each await before it touches a member.
 */
#include "screens/redeem/redeem_points_screen.h"

#include "core/console.h"
#include "core/failure_text.h"
#include "core/loyalty_rules.h"
#include "screens/redeem/otp_dialog.h"
#include "screens/redeem/points_card.h"
#include "screens/redeem/redemption_code_dialog.h"
#include "screens/redeem/redemption_option_card.h"
#include "screens/redeem/table_number_dialog.h"
#include "services/api_service.h"
#include "ui/app_bar.h"
#include "ui/busy_indicator.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *centredText(QWidget *parent, const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont f = label->font();
    f.setPixelSize(15);
    label->setFont(f);
    return label;
}

} // namespace

RedeemPointsScreen::RedeemPointsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("redeemPointsScreen"));
    // The busy search button keeps its colour, so that its white ring shows.
    setStyleSheet(QStringLiteral("QPushButton[busy=\"true\"]:disabled { background: palette(highlight); }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(tr("Redeem Points"), this);
    layout->addWidget(m_appBar);

    // The form keeps a readable width on a wide window.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 0);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("redeemBody"));
    m_body->setMaximumWidth(640);
    row->addWidget(m_body, 1);
    layout->addLayout(row, 1);

    m_phone = new TextField(tr("Customer Phone Number"), QStringLiteral("customerPhone"), m_body);
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    m_search = new QPushButton(tr("Search"), m_body);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setAccessibleName(m_search->text());
    m_search->setProperty("role", QStringLiteral("primary"));
    m_search->setMinimumHeight(40);
    // The ring is a child of the button and is drawn over it; rebuild() clears the button's text
    // while the ring is visible.
    m_searchBusy = new BusyIndicator(m_search, 20, 2.5);
    m_searchBusy->setObjectName(QStringLiteral("searchBusyIndicator"));
    // Only the ring's own palette changes; the rest of the screen keeps its highlight colour.
    QPalette white = m_searchBusy->palette();
    white.setColor(QPalette::Highlight, Qt::white);
    m_searchBusy->setPalette(white);
    m_searchBusy->hide();

    m_pointsCard = new PointsCard(m_body);

    m_area = new QStackedWidget(m_body);
    m_area->setObjectName(QStringLiteral("optionArea"));
    m_prompt
        = centredText(m_area, tr("Search customer to see redemption options"), QStringLiteral("searchPromptLabel"));
    m_empty = centredText(m_area, tr("No redemption options available"), QStringLiteral("noOptionsLabel"));
    m_optionScroll = new QScrollArea(m_area);
    m_optionScroll->setObjectName(QStringLiteral("optionScroll"));
    // The inner list follows the width of the viewport, so long option titles wrap instead of
    // scrolling sideways.
    m_optionScroll->setWidgetResizable(true);
    m_optionScroll->setFrameShape(QFrame::NoFrame);
    auto *optionList = new QWidget(m_optionScroll);
    optionList->setObjectName(QStringLiteral("optionList"));
    m_optionLayout = new QVBoxLayout(optionList);
    m_optionLayout->setContentsMargins(0, 4, 0, 16);
    m_optionLayout->setSpacing(10);
    m_optionScroll->setWidget(optionList);
    m_area->addWidget(m_prompt);
    m_area->addWidget(m_empty);
    m_area->addWidget(m_optionScroll);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    bodyLayout->addWidget(m_phone);
    bodyLayout->addWidget(m_search);
    bodyLayout->addSpacing(2);
    bodyLayout->addWidget(m_pointsCard);
    bodyLayout->addWidget(m_area, 1);

    // The task is discarded on purpose: a QCoro task starts running when called and carries on
    // without an owner.
    connect(m_search, &QPushButton::clicked, this, [this] { (void)searchCustomer(); });
    // Disabling the button does not stop Return in the phone field, so this path checks the flag
    // itself.
    connect(m_phone->edit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_searching)
            (void)searchCustomer();
    });
    // With nothing loaded yet, this first call shows the prompt and hides the points card.
    rebuild();
}

QString RedeemPointsScreen::phoneText() const
{
    return m_phone->text().trimmed();
}

void RedeemPointsScreen::_snack(const QString &message)
{
    MessageBar::show(this, message);
}

// Brings every state-dependent widget in line with the members. It can be called at any time,
// because it sets each part outright and builds the option list anew.
void RedeemPointsScreen::rebuild()
{
    m_search->setEnabled(!m_searching);
    m_search->setText(m_searching ? QString() : tr("Search"));
    m_search->setAccessibleName(tr("Search"));
    // Qt does not re-evaluate a style sheet when a dynamic property changes; unpolish and polish
    // make the busy rule take effect. The comparison skips that work when nothing changed.
    if (m_search->property("busy").toBool() != m_searching) {
        m_search->setProperty("busy", m_searching);
        m_search->style()->unpolish(m_search);
        m_search->style()->polish(m_search);
    }
    // No layout holds the ring, so it is centred by arithmetic: a 20-pixel ring in a 600 × 40
    // button goes to (290, 10).
    m_searchBusy->move(
        (m_search->width() - m_searchBusy->width()) / 2, (m_search->height() - m_searchBusy->height()) / 2);
    m_searchBusy->setVisible(m_searching);

    const bool showPoints = m_customerLoaded && m_points.has_value();
    if (showPoints)
        m_pointsCard->setPoints(*m_points);
    m_pointsCard->setVisible(showPoints);

    // takeAt() hands over the layout item but not its widget, so both are released separately. The
    // closing stretch is an item without a widget, hence the null check.
    while (QLayoutItem *item = m_optionLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_customerLoaded) {
        m_area->setCurrentWidget(m_prompt);
    } else if (m_options.empty()) {
        m_area->setCurrentWidget(m_empty);
    } else {
        for (const Json &option : m_options) {
            auto *card = new RedemptionOptionCard(option, m_optionScroll->widget());
            connect(card, &RedemptionOptionCard::redeemRequested, this, &RedeemPointsScreen::confirmTableAndSendOtp);
            m_optionLayout->addWidget(card);
        }
        // The stretch keeps a short list at the top of the area.
        m_optionLayout->addStretch(1);
        m_area->setCurrentWidget(m_optionScroll);
    }
}

void RedeemPointsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_searchBusy->move(
        (m_search->width() - m_searchBusy->width()) / 2, (m_search->height() - m_searchBusy->height()) / 2);
}

// Loads the points first and then the options, since both are needed to pick what the guest can
// afford. An empty phone number returns before anything is reset, so a customer already on screen
// stays there.
QCoro::Task<> RedeemPointsScreen::searchCustomer()
{
    const QString phone = phoneText();
    if (phone.isEmpty()) {
        _snack(tr("Enter customer phone number"));
        co_return;
    }
    // The old result is cleared before the first await, so one guest's points never stand beside
    // another's number during the search.
    m_searching = true;
    m_customerLoaded = false;
    m_points.reset();
    m_options = Json::array();
    rebuild();

    // The screen can be destroyed while an await is pending; this pointer then becomes null and
    // the coroutine ends without using its members.
    QPointer<QWidget> self(this);
    try {
        const Json answer = co_await ApiService::getCustomerPoints(phone);
        if (!isMounted(self))
            co_return;
        const qint64 points = LoyaltyRules::customerPoints(answer);
        const Json options = co_await ApiService::getRedemptionOptions();
        if (!isMounted(self))
            co_return;
        // Members are filled only after both requests have succeeded. If either fails, the cleared
        // state remains and the prompt is shown.
        m_options = LoyaltyRules::affordableOptions(options, points);
        m_points = points;
        m_customerLoaded = true;
        m_searching = false;
        rebuild();
    } catch (const std::exception &error) {
        if (!isMounted(self))
            co_return;
        m_searching = false;
        rebuild();
        consoleLine(QStringLiteral("❌ searchCustomer error: ") + displayTextOf(error));
        _snack(tr("Failed to fetch customer details"));
    }
}

// Holds the screen to one dialog: the previous one is closed before the new one is recorded and
// opened. The later steps find their dialog through m_dialog, so dialogs have to be opened here.
void RedeemPointsScreen::openDialog(ModalOverlay *dialog)
{
    if (m_dialog)
        m_dialog->closeDialog();
    m_dialog = dialog;
    dialog->open({m_appBar, m_body});
}

void RedeemPointsScreen::confirmTableAndSendOtp(qint64 redemptionOptionId)
{
    auto *dialog = new TableNumberDialog(this);
    connect(dialog, &TableNumberDialog::continuePressed, this,
        [this, redemptionOptionId] { _continueWithTable(redemptionOptionId); });
    openDialog(dialog);
}

void RedeemPointsScreen::_continueWithTable(qint64 redemptionOptionId)
{
    auto *dialog = qobject_cast<TableNumberDialog *>(m_dialog.data());
    // Deletion is deferred, so a closed dialog can still be reachable through m_dialog. An empty
    // table leaves the dialog open for another try.
    if (!dialog || dialog->isClosed())
        return;
    const QString table = dialog->tableText().trimmed();
    if (table.isEmpty()) {
        _snack(tr("Table number is required"));
        return;
    }
    dialog->closeDialog();
    consoleLine(QStringLiteral("[SEND OTP] phone=%1, redemptionOptionId=%2, table=%3")
                    .arg(phoneText(), QString::number(redemptionOptionId), table));
    (void)_sendOtp(redemptionOptionId, table);
}

// The table is taken by value: the coroutine outlives the caller's string once it suspends.
QCoro::Task<> RedeemPointsScreen::_sendOtp(qint64 redemptionOptionId, QString table)
{
    QPointer<QWidget> self(this);
    try {
        co_await ApiService::sendRedemptionOtp(phoneText(), redemptionOptionId, table);
        if (!isMounted(self))
            co_return;
        showOtpDialog(redemptionOptionId, table);
    } catch (const std::exception &) {
        if (!isMounted(self))
            co_return;
        _snack(tr("OTP could not be sent"));
    }
}

void RedeemPointsScreen::showOtpDialog(qint64 redemptionOptionId, QString table)
{
    auto *dialog = new OtpDialog(this);
    dialog->setVerifying(m_verifying);
    connect(dialog, &OtpDialog::verifyPressed, this,
        [this, redemptionOptionId, table] { (void)_verifyOtp(redemptionOptionId, table); });
    openDialog(dialog);
}

// Verifies the code, refreshes the guest's points and then shows the redemption code. The flag
// check drops a second press or Return while a request is running, so one code is not submitted
// twice in parallel.
QCoro::Task<> RedeemPointsScreen::_verifyOtp(qint64 redemptionOptionId, QString table)
{
    if (m_verifying)
        co_return;
    // A guarded pointer to this very dialog is kept, as it can be closed and deleted during the
    // request while m_dialog moves on to another.
    QPointer<OtpDialog> dialog = qobject_cast<OtpDialog *>(m_dialog.data());
    if (!dialog)
        co_return;
    m_verifying = true;
    dialog->setVerifying(true);
    // Both values are copied before the await, so edits made in the fields meanwhile do not alter
    // the request.
    const QString phone = phoneText();
    const QString code = dialog->codeText().trimmed();
    consoleLine(QStringLiteral("🟢 verifyOtp START"));
    // The one-time code itself never goes to the console.
    consoleLine(QStringLiteral("[VERIFY OTP] phone=%1, redemptionOptionId=%2, table=%3")
                    .arg(phone, QString::number(redemptionOptionId), table));

    QPointer<QWidget> self(this);
    try {
        const Json result = co_await ApiService::verifyRedemptionOtp(phone, code, redemptionOptionId, table);
        if (isMounted(self)) {
            // The code is read before the dialog closes; if reading it throws, the dialog is still
            // there for the catch path.
            const QString redemptionCode = LoyaltyRules::redemptionCode(result);
            if (dialog)
                dialog->closeDialog();
            // The search handles its own request errors, so a failed refresh does not withhold the
            // redemption code that was already granted.
            co_await searchCustomer();
            if (isMounted(self))
                _showRedemptionCodeDialog(redemptionCode);
        }
    } catch (const std::exception &error) {
        consoleLine(maskSecret(QStringLiteral("❌ OTP verify UI error: ") + displayTextOf(error), code));
        if (isMounted(self))
            _snack(tr("Redemption failed"));
    }
    // Runs after success and failure alike. After a failure the button is enabled again and the
    // guest can enter another code.
    if (self) {
        m_verifying = false;
        if (dialog)
            dialog->setVerifying(false);
    }
    consoleLine(QStringLiteral("🔵 verifyOtp END"));
}

// Copying leaves the dialog open, so the code stays readable after it reaches the clipboard.
void RedeemPointsScreen::_showRedemptionCodeDialog(const QString &code)
{
    auto *dialog = new RedemptionCodeDialog(this, code);
    connect(dialog, &RedemptionCodeDialog::copyPressed, this, [this, code] {
        QGuiApplication::clipboard()->setText(code);
        _snack(tr("Code copied to clipboard"));
    });
    openDialog(dialog);
}
