/*
 * Loads the analytics reports when first shown, spreads them over four tab pages and turns the
 * same result into a PDF or a print job. _retryAll starts a load, _load stores its result and
 * _build picks the busy, failed or tab view from m_loading and m_analyticsData. m_reporting admits
 * one report at a time across export and print. Both collect an AnalyticsReportData on the
 * window's thread, paint it on a worker, then check that the screen still exists before touching
 * its members. The destructor raises the shared stop flag for a worker still painting.
 */
#include "screens/analytics/analytics_screen.h"

#include "core/analytics_reports.h"
#include "core/export_files.h"
#include "core/failure_text.h"
#include "core/report_layout.h"
#include "screens/analytics/analytics_frame.h"
#include "screens/analytics/analytics_report_painter.h"
#include "screens/analytics/comments_page.h"
#include "screens/analytics/error_placeholder.h"
#include "screens/analytics/ratings_page.h"
#include "screens/analytics/sentiment_page.h"
#include "screens/analytics/trends_page.h"
#include "services/analytics_fetch.h"
#include "ui/app_bar.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_output.h"
#include "ui/printing.h"

#include <QDateTime>
#include <QPointer>
#include <QDialog>
#include <QPagedPaintDevice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Runs on a worker thread. QtConcurrent::run keeps its own copies of the arguments, so the data
// and the flag stay valid even when the screen is destroyed meanwhile.
AnalyticsReportPainter::Outcome saveReport(
    const AnalyticsReportData &data, const QString &path, const std::shared_ptr<std::atomic_bool> &stop)
{
    return AnalyticsReportPainter::writePdf(data, path, stop.get());
}

// The pages onto the printer; an error text, empty when printed or stopped.
QString printReport(const AnalyticsReportData &data, const std::shared_ptr<QPagedPaintDevice> &printer,
    const QPageLayout &layout, const std::shared_ptr<std::atomic_bool> &stop)
{
    const auto output = PageOutput::printer(printer.get(), layout);
    // Zero pages means either a refusal by the device or a stop. Both cancel the job, but only the
    // refusal gets an error text. The flag is raised only by the screen's destructor, so after a
    // stop there is no screen left to report to.
    if (AnalyticsReportPainter(data).paint(*output, stop.get()) == 0) {
        output->cancel();
        return stop->load() ? QString() : QStringLiteral("Could not draw the report");
    }
    return output->finish() ? QString() : output->errorText();
}

} // namespace

AnalyticsScreen::AnalyticsScreen(QWidget *parent)
    : QWidget(parent)
    , m_frame(new AnalyticsFrame(this))
{
    setObjectName(QStringLiteral("analyticsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_frame, &AnalyticsFrame::retryRequested, this, &AnalyticsScreen::_retryAll);

    m_exportButton = m_frame->appBar()->addTextAction(QStringLiteral("Export PDF"), QStringLiteral("exportPdfButton"));
    m_printButton = m_frame->appBar()->addTextAction(QStringLiteral("Print…"), QStringLiteral("printButton"));
    connect(m_exportButton, &QToolButton::clicked, this, [this] { (void)_exportPdf(); });
    connect(m_printButton, &QToolButton::clicked, this, &AnalyticsScreen::_print);
    // Needs both buttons to exist. With no result yet, it leaves them disabled until a load
    // succeeds.
    _updateReportActions();
}

AnalyticsScreen::~AnalyticsScreen()
{
    // The worker is told to stop but not waited for; it holds its own reference to the flag.
    m_stopReport->store(true);
    // An open print dialog goes before the printer it points at.
    qDeleteAll(findChildren<QDialog *>(QStringLiteral("printDialog"), Qt::FindDirectChildrenOnly));
}

void AnalyticsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads. Switching away and back keeps the result already on the tabs.
    if (m_started)
        return;
    m_started = true;
    _retryAll();
}

void AnalyticsScreen::_retryAll()
{
    // Every "Retry" is hidden while a load runs; this guards a second start all the same.
    if (m_loading)
        return;
    // Set before _build, which reads it to choose the busy view. Dropping the old result means
    // that a failed retry ends in the failed view, not in old figures.
    m_loading = true;
    m_analyticsData.reset();
    _build();
    (void)_load(++m_generation);
}

QCoro::Task<> AnalyticsScreen::_load(quint64 generation)
{
    // The screen may be deleted while the fetch is awaited. The guard is therefore tested first
    // below, before the comparison that reads a member.
    QPointer<QWidget> self(this);
    std::optional<Json> result;
    try {
        result = co_await Analytics::fetchAnalytics();
    } catch (...) {
        // No API_URL or no environment: the bare "Retry".
    }
    // A load that has been overtaken leaves everything alone: if load 1 returns when m_generation
    // is 2, m_loading still belongs to load 2.
    if (!isMounted(self) || generation != m_generation)
        co_return;
    m_loading = false;
    // Still empty when the fetch threw, which _build shows as the failed view.
    m_analyticsData = std::move(result);
    _build();
}

void AnalyticsScreen::_build()
{
    // Comes before the early returns, so the buttons are right in all three views.
    _updateReportActions();
    if (m_loading) {
        m_frame->showLoading();
        return;
    }
    if (!m_analyticsData) {
        m_frame->showFailed();
        return;
    }
    const Json &data = *m_analyticsData;
    const auto at = [&data](const char *key) -> const Json & { return JsonText::member(data, key); };
    // The order must match the tab strip. Each builder returns either its page or a placeholder,
    // so one failed report does not take the other tabs with it.
    m_frame->showPages({
        _buildRatingsTab(at("summary")),
        _buildTrendsTab(at("trends")),
        _buildCommentsTab(at("keywords"), at("repeats"), at("repeatMonthly")),
        _buildSentimentPieTab(at("sentimentDist"), at("sentimentKeywords")),
    });
}

QWidget *AnalyticsScreen::_buildRatingsTab(const Json &summary)
{
    if (const auto object = Analytics::readSummary(summary))
        return new RatingsPage(*object);
    return _errorPlaceholder(QStringLiteral("Ratings"));
}

QWidget *AnalyticsScreen::_buildTrendsTab(const Json &trends)
{
    if (const auto weeks = Analytics::readTrends(trends))
        return new TrendsPage(*weeks);
    return _errorPlaceholder(QStringLiteral("Trends"));
}

QWidget *AnalyticsScreen::_buildCommentsTab(const Json &keywords, const Json &repeats, const Json &repeatMonthly)
{
    const auto words = Analytics::readKeywords(keywords);
    const auto customers = Analytics::readRepeats(repeats);
    const auto months = Analytics::readRepeatMonthly(repeatMonthly);
    // The page needs all three reports; a single one that cannot be read replaces the whole tab
    // with the placeholder.
    if (words && customers && months)
        return new CommentsPage(*words, *customers, *months);
    return _errorPlaceholder(QStringLiteral("Comments"));
}

QWidget *AnalyticsScreen::_buildSentimentPieTab(const Json &sentimentDist, const Json &sentimentKeywords)
{
    // Missing keywords read as none: the ring still shows.
    if (const auto sections = Analytics::readSentimentDist(sentimentDist))
        return new SentimentPage(*sections, Analytics::readSentimentKeywords(sentimentKeywords));
    return _errorPlaceholder(QStringLiteral("Sentiment"));
}

QWidget *AnalyticsScreen::_errorPlaceholder(const QString &name)
{
    auto *placeholder = new ErrorPlaceholder(name);
    // Retry on any one tab reloads every report, not just the one that failed.
    connect(placeholder, &ErrorPlaceholder::retryRequested, this, &AnalyticsScreen::_retryAll);
    return placeholder;
}

void AnalyticsScreen::_updateReportActions()
{
    // Only a finished load has something to report; one report at a time.
    const bool ready = !m_loading && m_analyticsData && !m_reporting;
    m_exportButton->setEnabled(ready);
    m_printButton->setEnabled(ready);
}

QCoro::Task<> AnalyticsScreen::_exportPdf()
{
    if (m_loading || !m_analyticsData || m_reporting)
        co_return;
    QPointer<QWidget> self(this);
    // Taken once, so that the date in the file name and the time in the report agree even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    QString path;
    // The path is settled before m_reporting is set, so a failure here can return with the buttons
    // still enabled.
    try {
        path = ExportFiles::freePathIn(
            ExportFiles::downloadsFolder(), ReportLayout::analyticsReportFileName(now.date()));
    } catch (const std::exception &error) {
        MessageBar::show(this, QStringLiteral("Export failed: ") + displayTextOf(error));
        co_return;
    }
    m_reporting = true;
    _updateReportActions();
    // The screen knows no restaurant profile: the report's title block goes without the name.
    const AnalyticsReportData data = AnalyticsReportData::fromResult(*m_analyticsData, QString(), now);
    const std::shared_ptr<std::atomic_bool> stop = m_stopReport;
    // Long lists take a while to lay out: the pages are painted off the window's thread. The
    // future is a named value: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<AnalyticsReportPainter::Outcome> saving = QtConcurrent::run(&saveReport, data, path, stop);
    const AnalyticsReportPainter::Outcome outcome = co_await saving;
    // Nothing of the screen may be used after the await until this check has passed.
    if (!isMounted(self))
        co_return;
    m_reporting = false;
    _updateReportActions();
    MessageBar::show(this,
        outcome.written ? QStringLiteral("Saved to: ") + path : QStringLiteral("Export failed: ") + outcome.error);
}

void AnalyticsScreen::_print()
{
    if (m_loading || !m_analyticsData || m_reporting)
        return;
    const Printing::Parts *parts = Printing::parts();
    if (!parts) {
        MessageBar::show(this, QStringLiteral("Print failed: ") + Printing::unavailableText());
        return;
    }
    // A dpi of 0 leaves the printer at its own resolution.
    std::shared_ptr<QPagedPaintDevice> printer
        = parts->printer(AnalyticsReportPainter::pageLayout(), QStringLiteral("Analytics report"), 0);
    // False keeps the dialog's page range, selection and current page options as they are.
    QDialog *dialog = parts->dialog(printer.get(), false, this);
    // The destructor finds open dialogs by this name, so the two strings must stay the same.
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog points at the printer: the connection keeps it alive while the dialog lives.
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
        if (result == QDialog::Accepted)
            (void)_printReport(printer);
    });
    // Returns at once; the choice arrives later through finished, and m_reporting stays false
    // until the printing itself starts.
    dialog->open();
}

// The printer is taken by value so that the coroutine holds its own reference. The dialog deletes
// itself on closing, and the reference in its connection goes with it.
QCoro::Task<> AnalyticsScreen::_printReport(std::shared_ptr<QPagedPaintDevice> printer)
{
    // Checked again because the state may have changed since the dialog was opened.
    if (m_loading || !m_analyticsData || m_reporting)
        co_return;
    QPointer<QWidget> self(this);
    m_reporting = true;
    _updateReportActions();
    const AnalyticsReportData data
        = AnalyticsReportData::fromResult(*m_analyticsData, QString(), QDateTime::currentDateTime());
    const std::shared_ptr<std::atomic_bool> stop = m_stopReport;
    // Paper size and orientation as chosen in the dialog; the report keeps its own margins.
    const QPageLayout layout(printer->pageLayout().pageSize(), printer->pageLayout().orientation(), QMarginsF());
    // The worker gets its own reference to the printer too, so the device outlives the painting
    // even if the screen goes away.
    QFuture<QString> printing = QtConcurrent::run(&printReport, data, printer, layout, stop);
    const QString error = co_await printing;
    if (!isMounted(self))
        co_return;
    m_reporting = false;
    _updateReportActions();
    // An empty text counts as success, as printReport defines it.
    MessageBar::show(this,
        error.isEmpty() ? QStringLiteral("Report sent to the printer") : QStringLiteral("Print failed: ") + error);
}
