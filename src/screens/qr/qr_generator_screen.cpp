/*
 * Runs the screen on which a user picks an outlet, enters a table, generates its QR card and saves
 * or shares it, and also sends a payment QR image or UPI text for that outlet. The first show
 * starts two independent requests, for the restaurant's name and slug and for the outlets. Network
 * and export work runs in coroutines that check after a wait whether the screen is still there
 * before they use its members. Handlers change the members and then call _refresh, which derives
 * the enabled and visible state of the widgets from them. Export needs a generated payload, and
 * generation needs a selected outlet.
 */
#include "screens/qr/qr_generator_screen.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/errors.h"
#include "core/export_files.h"
#include "core/http.h"
#include "core/qr_export_rules.h"
#include "core/qr_files.h"
#include "core/qr_multipart.h"
#include "core/qr_payload.h"
#include "core/worker_thread.h"
#include "screens/qr/qr_card.h"
#include "screens/qr/qr_card_export.h"
#include "screens/qr/qr_requests.h"
#include "screens/qr/qr_share.h"
#include "screens/qr/qr_sheet_dialog.h"
#include "ui/busy_indicator.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_layout.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

const QString imageFilter = QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)");

// Turns a caught exception into the wording for the message bar: a Failure supplies its own text,
// and any other exception gets one fixed sentence.
QString failureText(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&error))
        return failure->displayText();
    // Library messages may quote the bytes they choked on; they stay off the screen.
    return QStringLiteral("Exception: Unexpected error");
}

// JSON text to a value; every reader failure is a FormatException without the text read.
Json parseJson(const QString &text)
{
    try {
        return JsonText::parse(text);
    } catch (const Failure &) {
        // Passed on unchanged, so that its own display text still reaches failureText.
        throw;
    } catch (const std::exception &) {
        throw FormatException(QStringLiteral("Invalid JSON"));
    }
}

// Logs whether a token was found, not the token itself.
QString tokenLine(const std::optional<QString> &token)
{
    return QStringLiteral("🔐 Token read from secure storage: ")
        + (token ? QStringLiteral("YES") : QStringLiteral("NO"));
}

QPushButton *actionButton(QWidget *parent, const QString &text, const QString &icon, const QString &objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    // The icon is stored by name rather than set here, because it depends on the palette;
    // _paintIcons reads the name back. The generate and print buttons pass an empty name and are
    // left out of that function's list.
    button->setProperty("iconName", icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    return button;
}

} // namespace

// Reads both URLs once, builds the form with the card area hidden below it, and connects the
// signals last. The card has to exist before the table field is connected and before _refresh
// runs, since both write to it. No request is sent from here.
QRGeneratorScreen::QRGeneratorScreen(QWidget *parent)
    : QWidget(parent)
    , m_backendUrl(Env::value(QStringLiteral("API_URL")))
    , m_frontendUrl(Env::value(QStringLiteral("FRONTEND_URL")))
    , m_requestTimeout(Backend::requestTimeout)
{
    setObjectName(QStringLiteral("qrGeneratorScreen"));
    const FormPage page = buildFormPage(this, tr("QR Code Generator"), 540);
    m_scroll = page.scroll;
    QFrame *form = page.card;
    QVBoxLayout *layout = page.cardLayout;

    auto *outletLabel = new QLabel(tr("Select Outlet"), form);
    outletLabel->setProperty("role", QStringLiteral("fieldLabel"));
    m_outletCombo = new QComboBox(form);
    m_outletCombo->setObjectName(QStringLiteral("outletCombo"));
    m_outletCombo->setAccessibleName(tr("Select Outlet"));
    m_outletCombo->setPlaceholderText(tr("Select Outlet"));
    m_outletCombo->setMinimumHeight(38);
    outletLabel->setBuddy(m_outletCombo);
    m_outletError = new QLabel(form);
    m_outletError->setObjectName(QStringLiteral("outletError"));
    m_outletError->setProperty("role", QStringLiteral("fieldError"));
    m_outletError->hide();
    auto *outletBox = new QVBoxLayout;
    outletBox->setSpacing(4);
    m_outletsBusy = BusyIndicator::besideCaption(outletLabel, outletBox, tr("Loading outlets"));
    m_outletsBusy->setObjectName(QStringLiteral("outletsBusyIndicator"));
    outletBox->addWidget(m_outletCombo);
    outletBox->addWidget(m_outletError);
    layout->addLayout(outletBox);

    m_tableField = new TextField(tr("Table Number"), QStringLiteral("table"), form);
    m_tableField->setValidator([](const QString &text) { return text.isEmpty() ? tr("Required") : QString(); });
    layout->addWidget(m_tableField);

    m_uploadButton
        = actionButton(form, tr("Upload GPay QR"), QStringLiteral("qr_code"), QStringLiteral("uploadGpayButton"));
    m_uploadBusy = new BusyIndicator(form, 20, 2);
    m_uploadBusy->setObjectName(QStringLiteral("uploadBusyIndicator"));
    m_uploadBusy->setAccessibleName(tr("Uploading"));
    m_uploadBusy->hide();
    auto *uploadRow = new QHBoxLayout;
    uploadRow->setSpacing(12);
    uploadRow->addWidget(m_uploadButton);
    uploadRow->addWidget(m_uploadBusy);
    uploadRow->addStretch(1);
    layout->addLayout(uploadRow);

    m_upiField = new TextField(tr("Enter UPI ID or upi:// link (fallback)"), QStringLiteral("upi"), form);
    m_upiField->edit()->setPlaceholderText(QStringLiteral("name@bank  OR  upi://pay?pa=name@bank&cu=INR"));
    layout->addWidget(m_upiField);

    m_saveUpiButton = actionButton(form, tr("Save UPI"), QStringLiteral("save"), QStringLiteral("saveUpiButton"));
    layout->addWidget(m_saveUpiButton, 0, Qt::AlignLeft);

    m_generateButton = actionButton(form, tr("Generate QR"), QString(), QStringLiteral("generateButton"));
    m_generateButton->setProperty("role", QStringLiteral("primary"));
    m_printSheetButton
        = actionButton(form, tr("Print Sheet…"), QString(), QStringLiteral("printSheetButton"));
    auto *generateRow = new QHBoxLayout;
    generateRow->setSpacing(12);
    generateRow->addWidget(m_generateButton, 1);
    generateRow->addWidget(m_printSheetButton);
    layout->addSpacing(6);
    layout->addLayout(generateRow);

    m_cardArea = new QWidget(form);
    m_cardArea->setObjectName(QStringLiteral("qrCardArea"));
    auto *cardColumn = new QVBoxLayout(m_cardArea);
    cardColumn->setContentsMargins(0, 12, 0, 0);
    cardColumn->setSpacing(12);
    // Created without a parent; the shadow's layout takes it over on the next line.
    m_card = new QrCard;
    auto *shadow = new QrCardShadow(m_card, m_cardArea);
    cardColumn->addWidget(shadow, 0, Qt::AlignHCenter);
    m_downloadButton
        = actionButton(m_cardArea, tr("Download"), QStringLiteral("download"), QStringLiteral("downloadButton"));
    m_shareButton = actionButton(m_cardArea, tr("Share"), QStringLiteral("share"), QStringLiteral("shareButton"));
    auto *exportRow = new QHBoxLayout;
    exportRow->setSpacing(16);
    exportRow->addStretch(1);
    exportRow->addWidget(m_downloadButton);
    exportRow->addWidget(m_shareButton);
    exportRow->addStretch(1);
    cardColumn->addLayout(exportRow);
    // Hidden until a payload exists; _refresh shows it after the first generation.
    m_cardArea->hide();
    layout->addWidget(m_cardArea);

    // The arrow gets a plain box of its own; the shared field style only draws the frame.
    m_outletCombo->setStyleSheet(QStringLiteral("QComboBox::drop-down { border: none; width: 28px; }"));
    _paintIcons();

    // activated fires on the user's own choice and not when code sets the index, so rebuilding the
    // list in _applyOutlets cannot change the selected outlet.
    connect(m_outletCombo, &QComboBox::activated, this, &QRGeneratorScreen::_onOutletActivated);
    connect(m_tableField->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_tableText = text;
        // The label follows the field at once; the code changes only at the next generation.
        m_card->setTableText(text);
    });
    connect(m_generateButton, &QPushButton::clicked, this, &QRGeneratorScreen::_generateQR);
    connect(m_printSheetButton, &QPushButton::clicked, this, &QRGeneratorScreen::_openSheetDialog);
    // A QCoro task starts running at the call and carries on when its handle is dropped, so the
    // result can be discarded here. The coroutine reports its own failures, as nobody awaits it.
    connect(m_downloadButton, &QPushButton::clicked, this, [this] { (void)_downloadSingleQR(); });
    connect(m_shareButton, &QPushButton::clicked, this, [this] { (void)_shareSingleQR(); });
    connect(m_uploadButton, &QPushButton::clicked, this, &QRGeneratorScreen::_addGpayQr);
    connect(m_saveUpiButton, &QPushButton::clicked, this, [this] { (void)_saveManualUpi(); });
    _refresh();
}

void QRGeneratorScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after being hidden and brought back; the flag
    // keeps the requests to the first time.
    if (m_started)
        return;
    m_started = true;
    // From the event loop, once the screen is in its window (the message bar needs it).
    QTimer::singleShot(0, this, &QRGeneratorScreen::_start);
}

void QRGeneratorScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _paintIcons();
}

void QRGeneratorScreen::_paintIcons()
{
    // Icons are pictures in the text colour: repainted when the theme changes.
    for (QPushButton *button : {m_uploadButton, m_saveUpiButton, m_downloadButton, m_shareButton}) {
        const QString name = button->property("iconName").toString();
        button->setIcon(Icons::icon(name, palette().color(QPalette::ButtonText), 20));
    }
}

// Logs the settings and either names the missing ones or starts both loads. The early return
// matters: the loads dereference m_backendUrl without checking it. In that state _refresh also
// keeps the outlet-dependent buttons disabled.
void QRGeneratorScreen::_start()
{
    consoleLine(QStringLiteral("📌 Base URL: ") + m_backendUrl.value_or(QStringLiteral("null")));
    consoleLine(QStringLiteral("📌 Frontend URL: ") + m_frontendUrl.value_or(QStringLiteral("null")));
    if (!_configured()) {
        // With both settings absent the message reads "API_URL and FRONTEND_URL missing"; with one
        // absent it names just that one.
        QStringList missing;
        if (!m_backendUrl)
            missing << QStringLiteral("API_URL");
        if (!m_frontendUrl)
            missing << QStringLiteral("FRONTEND_URL");
        _say(tr("QR Code Generator unavailable: %1 missing in assets/.env").arg(missing.join(QStringLiteral(" and "))));
        return;
    }
    (void)_fetchRestaurantData();
    (void)_fetchOutlets();
}

void QRGeneratorScreen::_say(const QString &text)
{
    MessageBar::show(this, text);
}

// Loads the restaurant's name, shown on the card, and its slug, used in payloads and file names. A
// status other than 200 is thrown as an exception, so it ends in the same handler as a network or
// parsing error.
QCoro::Task<> QRGeneratorScreen::_fetchRestaurantData()
{
    // Lives in the coroutine frame, not in the screen, so it can still be asked after a wait
    // during which the screen was destroyed. Members may be touched after a co_await only once
    // this check has passed.
    QPointer<QWidget> self(this);
    consoleLine(QStringLiteral("🏪 _fetchRestaurantData called"));
    try {
        const std::optional<QString> token = co_await QrRequests::readToken();
        if (!isMounted(self))
            co_return;
        consoleLine(tokenLine(token));
        const Http::Response response = co_await Http::send(
            QrRequests::get(*m_backendUrl, QStringLiteral("/api/restaurants/me"), token, m_requestTimeout));
        if (!isMounted(self))
            co_return;
        consoleLine(QStringLiteral("⬅️ /api/restaurants/me status: ") + QString::number(response.status));
        if (response.status != 200) {
            consoleLine(QStringLiteral("⬅️ /api/restaurants/me body: ") + QString::fromUtf8(response.body));
            throw ApiException(QStringLiteral("Failed to load restaurant info: ") + QString::number(response.status));
        }
        const QString body = response.text();
        consoleLine(QStringLiteral("⬅️ /api/restaurants/me body: ") + body);
        const Json data = parseJson(body);
        consoleLine(QStringLiteral("📥 /api/restaurants/me response: ") + JsonText::textForm(data));
        consoleLine(QStringLiteral("🧩 Outlets decoded type: ") + JsonText::kindName(data));
        consoleLine(QStringLiteral("🧩 Outlets decoded value: ") + JsonText::textForm(data));
        const QrPayload::RestaurantProfile profile = QrPayload::readRestaurantProfile(data);
        // Assigned after the whole answer has been read, so a failure on the way leaves the
        // earlier name and slug in place.
        m_restaurantName = profile.name;
        m_restaurantSlug = profile.slug;
        _refresh();
    } catch (const std::exception &error) {
        if (isMounted(self))
            _say(QStringLiteral("Error fetching restaurant info: ") + failureText(error));
    }
}

// Loads the outlet list, at the start and again after an upload or a saved UPI. It handles its own
// errors, so a coroutine that awaits it continues even when the reload failed.
QCoro::Task<> QRGeneratorScreen::_fetchOutlets()
{
    QPointer<QWidget> self(this);
    consoleLine(QStringLiteral("🏬 _fetchOutlets called"));
    // A local of the coroutine frame, so it is destroyed on every way out, including the early
    // returns and the error path.
    const BusyIndicator::Showing loading(m_outletsBusy);
    try {
        const std::optional<QString> token = co_await QrRequests::readToken();
        if (!isMounted(self))
            co_return;
        consoleLine(tokenLine(token));
        consoleLine(QStringLiteral("🚀 Fetching outlets..."));
        const Http::Response response = co_await Http::send(
            QrRequests::get(*m_backendUrl, QStringLiteral("/api/outlets"), token, m_requestTimeout));
        if (!isMounted(self))
            co_return;
        consoleLine(QStringLiteral("⬅️ /api/outlets status: ") + QString::number(response.status));
        if (response.status != 200) {
            consoleLine(QStringLiteral("⬅️ /api/outlets raw body: ") + QString::fromUtf8(response.body));
            throw ApiException(QStringLiteral("Failed to load outlets"));
        }
        const QString body = response.text();
        consoleLine(QStringLiteral("⬅️ /api/outlets raw body: ") + body);
        // Parsing and reading finish before anything is applied: a malformed answer throws first,
        // and the current list stays as it was.
        _applyOutlets(QrPayload::readOutletRecords(parseJson(body)));
        consoleLine(QStringLiteral("✅ _outlets length: ") + QString::number(m_outlets.size()));
    } catch (const std::exception &error) {
        if (isMounted(self))
            _say(QStringLiteral("Error fetching outlets: ") + failureText(error));
    }
}

// Keeps every record in m_outlets but offers only the selectable ones, so positions in the two
// lists can differ. If the second of three records is refused, the third sits at index 1 of the
// drop-down. That is why each item carries its outlet id, and why code must look outlets up by id,
// not by index.
void QRGeneratorScreen::_applyOutlets(std::vector<Json> outlets)
{
    m_outlets = std::move(outlets);
    // Emptying and refilling the box would announce index changes for states that do not last.
    const QSignalBlocker block(m_outletCombo);
    m_outletCombo->clear();
    for (std::size_t i = 0; i < m_outlets.size(); ++i) {
        const Json &record = m_outlets[i];
        if (!QrPayload::isSelectableOutlet(record)) {
            consoleLine(QStringLiteral("⚠️ Outlet #%1 left out of the drop-down: \"id\" must be an integer and "
                                       "\"name\" a text")
                            .arg(i + 1));
            continue;
        }
        // The dereference relies on isSelectableOutlet having refused records without an integer
        // id. The id is stored as a qint64, the same type the findData call below searches for.
        const qint64 id = *JsonText::asInteger(record["id"]);
        m_outletCombo->addItem(JsonText::toQString(record["name"]), QVariant::fromValue(id));
    }
    // The selection survives a reload; an outlet that has gone shows no item.
    m_outletCombo->setCurrentIndex(
        m_selectedOutletId ? m_outletCombo->findData(QVariant::fromValue(*m_selectedOutletId)) : -1);
    _refresh();
}

void QRGeneratorScreen::_onOutletActivated(int index)
{
    if (index < 0)
        return;
    // The item data is the outlet id put there by _applyOutlets. Choosing an outlet also clears
    // the error that _generateQR may have left, both the visible text and its accessible copy.
    m_selectedOutletId = m_outletCombo->itemData(index).toLongLong();
    m_outletError->hide();
    m_outletCombo->setAccessibleDescription(QString());
    _refresh();
}

// The one place that turns state into enabled and visible widgets. Call it after changing the
// selected outlet, the upload count, the restaurant name or the payload; calling it again without
// a change does no harm.
void QRGeneratorScreen::_refresh()
{
    const bool selected = _configured() && m_selectedOutletId.has_value();
    m_uploadButton->setEnabled(selected);
    m_saveUpiButton->setEnabled(selected);
    m_generateButton->setEnabled(selected);
    m_printSheetButton->setEnabled(selected);
    // A count rather than a flag: with two uploads running, the first to finish lowers it to 1 and
    // the indicator stays until the second is done.
    m_uploadBusy->setVisible(m_uploads > 0);
    m_card->setRestaurantName(m_restaurantName);
    m_cardArea->setVisible(m_payload.has_value());
}

// Checks the input, encodes the payload and only then replaces what the card shows. The export
// functions work from the m_payload and the card set here.
void QRGeneratorScreen::_generateQR()
{
    const bool outletValid = m_selectedOutletId.has_value();
    if (!outletValid) {
        m_outletError->setText(tr("Select an outlet"));
        m_outletError->show();
        // The error is attached to the box as well, so that assistive tools announce it with the
        // field it concerns.
        m_outletCombo->setAccessibleDescription(m_outletError->text());
    } else {
        m_outletError->hide();
        m_outletCombo->setAccessibleDescription(QString());
    }
    // Validated before the common return, so a missing outlet and a missing table are both marked
    // on one click.
    const bool tableValid = m_tableField->validate();
    if (!outletValid || !tableValid || !_configured())
        return;

    const QString payload = QrPayload::tablePayload(*m_frontendUrl, m_restaurantSlug, *m_selectedOutletId, m_tableText);
    QrMatrix matrix;
    // Encoded into a local first: when the text is too long, the previous payload and card remain
    // untouched and can still be exported.
    try {
        matrix = QrMatrix::encode(payload);
    } catch (const std::length_error &) {
        _say(tr("Table number too long for a QR code"));
        return;
    }
    // Has to be set before _buildQRCard, whose _refresh shows the card area only when a payload is
    // present.
    m_payload = payload;
    m_card->setMatrix(std::move(matrix), payload);
    _buildQRCard();
    consoleLine(QStringLiteral("🧾 QR DATA: ") + payload);
    // The card appears below the form: brought into view once the page has been laid out again.
    QTimer::singleShot(0, this, &QRGeneratorScreen::_revealCard);
}

// Scrolls the generated card into view. It runs from the event loop, so the area may have been
// hidden in the meantime, in which case there is nothing to scroll to.
void QRGeneratorScreen::_revealCard()
{
    if (!m_cardArea->isVisible())
        return;
    // The scroll area learns the new height of the page from posted layout requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Positions below are measured in the scrolled page's coordinates, which are the units of the
    // scroll bar.
    QWidget *page = m_scroll->widget();
    const int view = m_scroll->viewport()->height();
    // The whole card with its buttons when the window is tall enough; else the code and what lies
    // below it down to the buttons, or at least the code.
    if (m_cardArea->height() <= view) {
        m_scroll->ensureWidgetVisible(m_cardArea, 0, 0);
        return;
    }
    // The card creates one QrCodeView in its constructor, so the search finds it.
    auto *code = m_card->findChild<QrCodeView *>();
    const int codeTop = code->mapTo(page, QPoint(0, 0)).y();
    const int areaBottom = m_cardArea->mapTo(page, QPoint(0, m_cardArea->height())).y();
    // The smaller value wins. With a view of 600 and the area ending at 1400, the bottom fits at
    // 800: a code starting at 850 gives 800 and the buttons show, while one starting at 700 gives
    // 700, so the code's top is not cut off.
    m_scroll->verticalScrollBar()->setValue(std::min(codeTop, areaBottom - view));
}

// Nothing is constructed here: the card made in the constructor gets the current table text, and
// _refresh makes it visible.
void QRGeneratorScreen::_buildQRCard()
{
    m_card->setTableText(m_tableText);
    _refresh();
}

// Gives the card's image for download and sharing. The result is absent when nothing was
// generated, the card is not visible, the screen went away, the render came back null, or three
// renders in a row were overtaken by a new payload.
QCoro::Task<std::optional<QImage>> QRGeneratorScreen::_captureQRImage()
{
    QPointer<QRGeneratorScreen> self(this);
    // Drawn over a few turns of the event loop; a card generated anew meanwhile is drawn again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!m_payload || !m_card->isVisible())
            co_return std::nullopt;
        // A copy, because the member can change while the strips are being drawn. An image begun
        // for one payload may hold strips of the next, so it is accepted only if the payload is
        // the same afterwards.
        const std::optional<QString> payload = m_payload;
        QCoro::Task<QImage> rendering = QrCardExport::renderCardInSteps(m_card);
        QImage image = co_await rendering;
        if (!self)
            co_return std::nullopt;
        if (m_payload == payload)
            co_return image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image));
    }
    co_return std::nullopt;
}

// Captures the card, then encodes and writes it on a worker thread. An absent image ends the
// download without a message.
QCoro::Task<> QRGeneratorScreen::_downloadSingleQR()
{
    QPointer<QRGeneratorScreen> self(this);
    QCoro::Task<std::optional<QImage>> capturing = _captureQRImage();
    std::optional<QImage> image = co_await capturing;
    if (!self || !image)
        co_return;
    QString message;
    try {
        // The path is built before the worker starts, while the screen is known to exist. The job
        // owns the image and a copy of the path, so it reads no member from the other thread.
        const QString path = QrExport::joinPath(QrExport::currentPlatform(), ExportFiles::downloadsFolder(),
            QrExport::qrExportFileName(m_restaurantSlug, m_tableText));
        QCoro::Task<> writing = WorkerThread::run([image = std::move(*image), path] {
            QrFiles::writeReplacing(path, QrCardExport::encodePng(image));
        });
        co_await writing;
        message = QStringLiteral("Saved to: ") + path;
    } catch (const std::exception &error) {
        message = QStringLiteral("Download failed: ") + failureText(error);
    }
    // The file is written even if the screen closes during the wait; just the message is dropped.
    if (self)
        self->_say(message);
}

// Works like the download, but writes to the temporary folder and then hands the file and a text
// to the share sheet.
QCoro::Task<> QRGeneratorScreen::_shareSingleQR()
{
    QPointer<QRGeneratorScreen> self(this);
    QCoro::Task<std::optional<QImage>> capturing = _captureQRImage();
    std::optional<QImage> image = co_await capturing;
    if (!self || !image)
        co_return;
    const QString path = QDir::tempPath() + QLatin1Char('/') + QrExport::qrExportFileName(m_restaurantSlug, m_tableText);
    // Composed before the wait, so the text matches the table and restaurant as they were when the
    // image was ready, even if the field is edited while the file is written.
    const QString text = QrExport::qrShareText(m_tableText, m_restaurantName);
    QString notice;
    try {
        QCoro::Task<> writing = WorkerThread::run([image = std::move(*image), path] {
            QrFiles::writeReplacing(path, QrCardExport::encodePng(image));
        });
        co_await writing;
        // The share sheet may be a window of this screen's: only while the screen is there.
        if (!self)
            co_return;
        notice = qrShareSheet().share(path, text);
    } catch (const std::exception &error) {
        // Sharing has no message of its own; the user is told that it did not happen.
        notice = QStringLiteral("Share failed: ") + failureText(error);
    }
    // An empty notice from the share sheet means there is nothing to tell the user.
    if (self && !notice.isEmpty())
        self->_say(notice);
}

void QRGeneratorScreen::_openSheetDialog()
{
    // The button is disabled in these cases too, but the dereferences below depend on this check.
    if (!_configured() || !m_selectedOutletId)
        return;
    // The dialog is handed the values as they are at the click, with the outlet's name taken from
    // the drop-down.
    auto *dialog = new QrSheetDialog(this,
        {*m_frontendUrl, m_restaurantSlug, m_restaurantName, *m_selectedOutletId, m_outletCombo->currentText()});
    dialog->open();
}

// First step of the image upload: the sheet's choice leads to _pickImage, the chosen file to
// _readPickedImage, and its bytes to _uploadGpayQrToDb. Closing the sheet or the file dialog
// without a choice ends the chain.
void QRGeneratorScreen::_addGpayQr()
{
    // No camera capture in the desktop builds: the sheet offers the gallery only.
    auto *sheet = new GpaySourceSheet(this, false);
    connect(sheet, &GpaySourceSheet::chosen, this, &QRGeneratorScreen::_pickImage);
    sheet->open();
}

void QRGeneratorScreen::_pickImage(GpaySourceSheet::Source source)
{
    if (source != GpaySourceSheet::Source::Gallery)
        return;
    auto *dialog = new QFileDialog(this, tr("Pick from Gallery"), QString(), imageFilter);
    dialog->setObjectName(QStringLiteral("gpayImageDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog is created anew for each pick; without this attribute every closed one would stay
    // alive as a child of the screen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &QRGeneratorScreen::_readPickedImage);
    // open() returns at once, and the result arrives through fileSelected.
    dialog->open();
}

void QRGeneratorScreen::_readPickedImage(const QString &path)
{
    if (path.isEmpty())
        return;
    QByteArray bytes;
    // A file that cannot be read is reported here and starts no upload, so the upload count is not
    // touched.
    try {
        bytes = QrFiles::readBounded(path, maxImageBytes);
    } catch (const std::exception &error) {
        _say(QStringLiteral("Error uploading GPay QR: ") + failureText(error));
        return;
    }
    (void)_uploadGpayQrToDb(std::move(bytes));
}

// Sends the image for the selected outlet and stores the value the server answers with in that
// outlet's record. The bytes are taken by value because the coroutine outlives the caller's
// variable at its first wait.
QCoro::Task<> QRGeneratorScreen::_uploadGpayQrToDb(QByteArray imageBytes)
{
    QPointer<QWidget> self(this);
    if (!m_selectedOutletId) {
        _say(QStringLiteral("Please select an outlet first"));
        co_return;
    }
    // The record updated is the one of the outlet the image was sent for, even if the selection
    // changes while the upload runs.
    const qint64 outletId = *m_selectedOutletId;
    // Paired with the decrement at the end. Errors are caught before that point, and the returns
    // in between are for a screen that is no longer mounted, so the count comes back down on
    // success and on failure alike.
    ++m_uploads;
    _refresh();
    try {
        const std::optional<QString> token = co_await QrRequests::readToken();
        if (!isMounted(self))
            co_return;
        // The boundary is made from the image bytes because a multipart boundary must not occur
        // inside the content it separates.
        const Http::Response response = co_await Http::send(QrRequests::gpayUpload(
            *m_backendUrl, outletId, token, imageBytes, QrMultipart::makeBoundary(imageBytes), m_requestTimeout));
        if (!isMounted(self))
            co_return;
        const QString body = QString::fromUtf8(response.body);
        // Any 2xx status counts as success here, unlike the two loads, which accept 200 alone.
        if (response.status < 200 || response.status > 299) {
            throw ApiException(QStringLiteral("Upload failed: %1 - %2").arg(QString::number(response.status), body));
        }
        const Json answer = parseJson(body);
        if (!answer.is_object())
            throw TypeException(QStringLiteral("upload answer is %1, expected Map").arg(JsonText::kindName(answer)));
        const Json value = JsonText::member(answer, "gpay_qr_value");
        // Puts the new value into the local record at once, before the reload below replaces the
        // whole list. A record without an integer id does not match, and the search stops at the
        // first that does.
        for (Json &record : m_outlets) {
            if (JsonText::asInteger(record["id"]) == outletId) {
                // Changed as a copy and then moved back, so an exception in between leaves the
                // stored record whole.
                Json updated = record;
                updated["gpay_qr_value"] = value;
                record = std::move(updated);
                break;
            }
        }
        _refresh();
        co_await _fetchOutlets();
        if (!isMounted(self))
            co_return;
        _say(QStringLiteral("GPay QR uploaded successfully ✅"));
    } catch (const std::exception &error) {
        if (isMounted(self))
            _say(QStringLiteral("Error uploading GPay QR: ") + failureText(error));
    }
    if (!isMounted(self))
        co_return;
    --m_uploads;
    _refresh();
}

// Sends the typed UPI text for the selected outlet. The result is true for a 2xx answer and false
// for missing input, any other status, an exception or an unmounted screen; the click handler
// ignores it.
QCoro::Task<bool> QRGeneratorScreen::_saveManualUpi()
{
    QPointer<QWidget> self(this);
    if (!m_selectedOutletId) {
        _say(QStringLiteral("Please select an outlet first"));
        co_return false;
    }
    // Surrounding blanks are dropped, so a field of spaces counts as empty. Beyond that the text
    // is sent as typed, with no check of its form.
    const QString upi = m_upiField->text().trimmed();
    if (upi.isEmpty()) {
        _say(QStringLiteral("Enter a UPI ID or upi:// link"));
        co_return false;
    }
    // Fixed before the first wait, so a change of selection in the meantime does not redirect the
    // save to another outlet.
    const qint64 outletId = *m_selectedOutletId;
    try {
        const std::optional<QString> token = co_await QrRequests::readToken();
        if (!isMounted(self))
            co_return false;
        const Http::Response response
            = co_await Http::send(QrRequests::upiSave(*m_backendUrl, outletId, token, upi, m_requestTimeout));
        if (!isMounted(self))
            co_return false;
        if (response.status >= 200 && response.status <= 299) {
            _say(QStringLiteral("UPI saved ✅"));
            // Nothing of the screen is used after this wait, which is why no mounted check follows
            // it.
            co_await _fetchOutlets();
            co_return true;
        }
        _say(QStringLiteral("Failed to save UPI: ") + QString::number(response.status));
    } catch (const std::exception &error) {
        if (isMounted(self))
            _say(QStringLiteral("Error saving UPI: ") + failureText(error));
    }
    // Reached after a refused status or an exception, each reported above while the screen is
    // there.
    co_return false;
}
