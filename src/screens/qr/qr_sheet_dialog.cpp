/*
 * Turns a typed list of tables into a sheet of QR cards, written to a PDF or sent to a printer.
 * Both routes check the list first and meet in start(), which builds the cards and starts a
 * zero-interval timer; step() then paints one card per timeout until finish() completes the
 * output. A non-null m_output is what marks a sheet as being made, and refresh() derives the
 * enabled and visible widgets from it, so it has to be called after each change of that state.
 * Cancelling, a painting error, closing and destruction all go through stop().
 */
#include "screens/qr/qr_sheet_dialog.h"

#include "core/export_files.h"
#include "core/failure_text.h"
#include "core/qr_export_rules.h"
#include "core/qr_payload.h"
#include "screens/qr/qr_sheet_painter.h"
#include "ui/message_bar.h"
#include "ui/page_output.h"
#include "ui/printing.h"
#include "ui/text_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <vector>

QrSheetDialog::QrSheetDialog(QWidget *screen, Source source)
    : ModalOverlay(screen, tr("Print Sheet"), QStringLiteral("qrSheetOverlay"))
    , m_source(std::move(source))
{
    setMaximumCardWidth(460);
    card()->setObjectName(QStringLiteral("qrSheetDialog"));
    titleLabel()->setObjectName(QStringLiteral("qrSheetTitle"));
    QWidget *body = card();

    auto *intro = new QLabel(tr("One card for every table, four to an A4 page."), body);
    intro->setObjectName(QStringLiteral("qrSheetIntro"));
    intro->setWordWrap(true);

    m_tables = new TextField(tr("Tables"), QStringLiteral("tables"), body);
    m_tables->edit()->setPlaceholderText(QStringLiteral("1-20, Patio 1, Patio 2, 30-32"));
    // The validator ignores the text it is handed and parses the field again through parsed(), so
    // the error shown and the tables later used come from the same rules.
    m_tables->setValidator([this](const QString &) { return parsed().error; });

    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("tableCountLabel"));
    m_count->setProperty("role", QStringLiteral("fieldLabel"));

    m_progressRow = new QWidget(body);
    m_progressRow->setObjectName(QStringLiteral("sheetProgressRow"));
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(QStringLiteral("sheetProgressLabel"));
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setObjectName(QStringLiteral("sheetProgressBar"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_cancelSheet = new QPushButton(tr("Cancel"), m_progressRow);
    m_cancelSheet->setObjectName(QStringLiteral("cancelSheetButton"));
    m_cancelSheet->setAccessibleName(m_cancelSheet->text());
    m_cancelSheet->setProperty("role", QStringLiteral("text"));
    m_cancelSheet->setCursor(Qt::PointingHandCursor);
    auto *progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(6);
    progressColumn->addWidget(m_progressLabel);
    progressColumn->addWidget(m_progress);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 4, 0, 0);
    progressLayout->setSpacing(12);
    progressLayout->addLayout(progressColumn, 1);
    progressLayout->addWidget(m_cancelSheet, 0, Qt::AlignBottom);
    m_progressRow->hide();

    m_close = addAction(tr("Close"), QStringLiteral("closeSheetButton"), false);
    m_print = addAction(tr("Print…"), QStringLiteral("printSheetButton"), false);
    m_save = addAction(tr("Save PDF"), QStringLiteral("saveSheetPdfButton"), true);

    QVBoxLayout *layout = contentLayout();
    layout->setSpacing(8);
    layout->addWidget(intro);
    layout->addWidget(m_tables);
    layout->addWidget(m_count);
    layout->addWidget(m_progressRow);
    setFocusTarget(m_tables->edit());

    // An interval of 0 fires once per pass of the event loop, which lets clicks on "Cancel" and
    // repaints in between two cards.
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &QrSheetDialog::step);
    connect(m_tables->edit(), &QLineEdit::textChanged, this, &QrSheetDialog::onTablesEdited);
    connect(m_tables->edit(), &QLineEdit::returnPressed, this, &QrSheetDialog::savePdf);
    connect(m_save, &QPushButton::clicked, this, &QrSheetDialog::savePdf);
    connect(m_print, &QPushButton::clicked, this, &QrSheetDialog::print);
    connect(m_cancelSheet, &QPushButton::clicked, this, &QrSheetDialog::cancelSheet);
    connect(m_close, &QPushButton::clicked, this, &QrSheetDialog::closeDialog);
    // Closing the dialog (Escape, or the screen going away) while a sheet is made drops it.
    connect(this, &ModalLayer::closed, this, &QrSheetDialog::stop);
    // The count comes first because refresh() ends by placing the panel, which has to fit the
    // label just shown or hidden. onTablesEdited() keeps the same order.
    updateCount();
    refresh();
}

// Defined here because the header only forward-declares PageOutput and QrSheetPainter, and their
// unique_ptr members need the complete types to delete them.
QrSheetDialog::~QrSheetDialog()
{
    stop();
}

QString QrSheetDialog::payloadFor(const QString &table) const
{
    return QrPayload::tablePayload(m_source.frontendUrl, m_source.slug, m_source.outletId, table);
}

// Parses the field's current text afresh on each call, with nothing cached. The callback lets the
// payload rules refuse a single table, judged with this outlet's URL, slug and id.
TableList::Parsed QrSheetDialog::parsed() const
{
    return TableList::parse(m_tables->text(), [this](const QString &table) {
        return QrPayload::tableTextRefusal(m_source.frontendUrl, m_source.slug, m_source.outletId, table);
    });
}

void QrSheetDialog::onTablesEdited()
{
    // Once a list has been refused, its message follows the edits; before that only the count does.
    if (m_showErrors)
        m_tables->validate();
    updateCount();
    refresh();
}

// Validates on an explicit save or print. From then on m_showErrors stays true, so later edits
// revalidate as the user types.
bool QrSheetDialog::validTables()
{
    m_showErrors = true;
    const bool valid = m_tables->validate();
    refresh();
    return valid;
}

void QrSheetDialog::savePdf()
{
    // Return in the table field leads here as well as the button, so the state is checked here and
    // not left to the disabled button.
    if (isMaking() || !validTables())
        return;
    const QStringList tables = parsed().tables;
    try {
        const QString path
            = ExportFiles::freePathIn(ExportFiles::downloadsFolder(), QrExport::qrSheetFileName(m_source.slug));
        auto output = PageOutput::pdf(path, QrSheetPainter::pageLayout(),
            tr("QR cards: %1").arg(m_source.restaurantName.isEmpty() ? m_source.slug : m_source.restaurantName));
        // An output that could not be opened is turned into an exception, so that it shares the
        // "Save failed" message below with everything else that throws here.
        if (!output->isActive())
            throw std::runtime_error(output->errorText().toStdString());
        m_path = path;
        start(std::move(output), Target::Pdf, tables);
    } catch (const std::exception &error) {
        say(QStringLiteral("Save failed: ") + displayTextOf(error));
    }
}

void QrSheetDialog::print()
{
    if (isMaking() || !validTables())
        return;
    const Printing::Parts *parts = Printing::parts();
    if (!parts) {
        say(QStringLiteral("Print failed: ") + Printing::unavailableText());
        return;
    }
    // 300 dpi: fine enough for the codes to print sharp, and far lighter than 1200 dpi where a card
    // goes through an image on its way to the printer.
    m_printer = parts->printer(QrSheetPainter::pageLayout(), QrExport::qrSheetFileName(m_source.slug), 300);
    // The whole sheet or nothing: page ranges would split the cards of one list.
    QDialog *dialog = parts->dialog(m_printer.get(), true, this);
    dialog->setObjectName(QStringLiteral("sheetPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        // stop() may have released the printer while the dialog was up, for example when this
        // overlay was closed.
        if (m_printer)
            printTo(m_printer.get());
    });
    dialog->open();
}

void QrSheetDialog::printTo(QPagedPaintDevice *printer)
{
    // The list may have been edited while the print dialog was up: checked again.
    if (isMaking() || isClosed() || !validTables())
        return;
    auto output = PageOutput::printer(printer, QrSheetPainter::pageLayout());
    if (!output->isActive()) {
        say(QStringLiteral("Print failed: ") + output->errorText());
        return;
    }
    m_path.clear();
    start(std::move(output), Target::Printer, parsed().tables);
}

void QrSheetDialog::start(std::unique_ptr<PageOutput> output, Target target, const QStringList &tables)
{
    // The cards are built before m_output is set, so if a payload throws, isMaking() stays false
    // and no timer runs. They are also a snapshot: painting never reads the text field again.
    std::vector<QrSheetPainter::Card> cards;
    cards.reserve(std::size_t(tables.size()));
    for (const QString &table : tables)
        cards.push_back({table, payloadFor(table)});
    m_painter = std::make_unique<QrSheetPainter>(m_source.restaurantName, m_source.outletName, std::move(cards));
    m_output = std::move(output);
    m_target = target;
    m_next = 0;
    m_progress->setRange(0, m_painter->cardCount());
    m_progress->setValue(0);
    // Escape and clicks beside the card would drop the sheet half made: "Cancel" does that.
    setDismissible(false);
    refresh();
    m_stepTimer.start();
}

void QrSheetDialog::step()
{
    if (!m_output || !m_painter)
        return;
    try {
        m_painter->paintCard(*m_output, m_next);
    } catch (const std::exception &error) {
        const QString prefix = m_target == Target::Pdf ? QStringLiteral("Save failed: ") : QStringLiteral("Print failed: ");
        // stop() comes before refresh(), which would otherwise still see m_output and leave the
        // fields disabled and the progress row visible.
        stop();
        refresh();
        say(prefix + displayTextOf(error));
        return;
    }
    ++m_next;
    m_progress->setValue(m_next);
    refresh();
    if (m_next >= m_painter->cardCount())
        finish();
}

void QrSheetDialog::finish()
{
    m_stepTimer.stop();
    // Moving the output out makes isMaking() false, so the refresh() below unlocks the dialog
    // whether or not the output was kept.
    std::unique_ptr<PageOutput> output = std::move(m_output);
    // Read now because the painter is released on the next line, while the printer message below
    // still needs the number.
    const int cards = m_painter->cardCount();
    m_painter.reset();
    const bool kept = output->finish();
    const QString error = output->errorText();
    // The output goes before the printer, since it was created on a raw pointer to it. stop()
    // releases them in the same order.
    output.reset();
    m_printer.reset();
    setDismissible(true);
    refresh();
    if (!kept) {
        say((m_target == Target::Pdf ? QStringLiteral("Save failed: ") : QStringLiteral("Print failed: ")) + error);
        return;
    }
    // The message is built before closing: closed runs stop(), which clears m_path.
    say(m_target == Target::Pdf ? QStringLiteral("Saved to: ") + m_path
                                : tr("Sent to the printer: %1").arg(TableList::countText(cards)));
    closeDialog();
}

void QrSheetDialog::cancelSheet()
{
    if (!isMaking())
        return;
    const Target target = m_target;
    stop();
    refresh();
    say(target == Target::Pdf ? tr("Sheet cancelled: no file saved") : tr("Printing cancelled"));
}

// Drops a sheet being made: no file under its name, no print job.
void QrSheetDialog::stop()
{
    m_stepTimer.stop();
    if (m_output)
        m_output->cancel();
    m_output.reset();
    m_painter.reset();
    m_printer.reset();
    m_path.clear();
    if (!isClosed())
        setDismissible(true);
}

void QrSheetDialog::refresh()
{
    const bool making = isMaking();
    m_tables->edit()->setEnabled(!making);
    m_save->setEnabled(!making);
    m_print->setEnabled(!making);
    m_close->setEnabled(!making);
    m_progressRow->setVisible(making);
    if (making && m_painter) {
        // m_next counts finished cards, so max() avoids "Card 0". With 20 tables the text reads
        // "Card 1 of 20" both at the start and after the first card, then "Card 2 of 20" after the
        // second.
        const QString text = tr("Card %1 of %2").arg(std::max(1, m_next)).arg(m_painter->cardCount());
        m_progressLabel->setText(text);
        m_progressLabel->setAccessibleName(text);
        m_progress->setAccessibleName(text);
    }
    // Showing or hiding the progress row changes the height the panel needs.
    placePanel();
}

void QrSheetDialog::updateCount()
{
    const TableList::Parsed list = parsed();
    const QString count = list.ok() ? TableList::countText(list.tables.size()) : QString();
    m_count->setText(count);
    m_count->setAccessibleName(count);
    m_count->setVisible(!count.isEmpty());
}

void QrSheetDialog::say(const QString &text)
{
    // Shown on the parent where there is one, so the message does not vanish with the dialog that
    // finish() closes right afterwards.
    MessageBar::show(parentWidget() ? parentWidget() : this, text);
}
