#include "screens/update/update_prompt.h"

#include "core/console.h"
#include "core/failure_text.h"
#include "screens/update/update_dialog.h"
#include "services/update_service.h"
#include "ui/message_bar.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <utility>

namespace {

// The widget the dialog covers: the main window's central area, so the message bar stays in it.
QWidget *coveredArea(QWidget *host)
{
    QWidget *window = host->window();
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

} // namespace

UpdatePrompt::UpdatePrompt(UpdateRules::UpdatePlan plan, QWidget *host)
    : QObject(host->window())
    , m_plan(std::move(plan))
    , m_area(coveredArea(host))
{
    setObjectName(QStringLiteral("updatePrompt"));
    m_dialog = new UpdateDialog(m_area, !m_plan.mandatory);
    m_dialog->open();
    // Started once, right after the dialog is first shown; closing the dialog does not stop it.
    if (!m_downloadStarted) {
        m_downloadStarted = true;
        QTimer::singleShot(0, this, [this] { (void)_download(); });
    }
}

void UpdatePrompt::_onProgress(qint64 received, qint64 total)
{
    if (m_dialog)
        m_dialog->setProgress(UpdateRules::progressOf(received, total));
}

// No co_return inside the try blocks: GCC 12 can destroy a frame's locals twice on that path.
QCoro::Task<> UpdatePrompt::_download()
{
    QPointer<UpdatePrompt> self(this);
    QString error;
    QString path;
    bool verified = false;
    try {
        // A named callback: a temporary inside the co_await expression is not safe with GCC 12.
        const UpdateService::Progress onProgress = [self](qint64 received, qint64 total) {
            if (self)
                self->_onProgress(received, total);
        };
        path = co_await UpdateService::downloadWindowsExe(m_plan.installerUrl, onProgress);
        if (self) {
            consoleLine(QStringLiteral("Windows download finished: ") + path);
            verified = co_await UpdateService::verifyFile(path, m_plan.expectedDigest);
        }
    } catch (const std::exception &e) {
        error = displayTextOf(e);
    } catch (...) {
        error = QStringLiteral("unexpected error");
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        _fail(error);
        co_return;
    }
    if (!verified) {
        // The next start meets the update again; nothing to tell the user now.
        UpdateService::discardInstaller();
        if (m_dialog)
            m_dialog->closeDialog();
        Q_EMIT gaveUp();
        deleteLater();
        co_return;
    }
    // Dismissed: the user went on working, and the console is not ended under them.
    if (!m_plan.mandatory && (!m_dialog || m_dialog->isClosed())) {
        _offerInstall(path);
        co_return;
    }
    if (m_dialog)
        m_dialog->closeDialog();
    co_await _install(path);
}

void UpdatePrompt::_offerInstall(const QString &path)
{
    m_readyInstaller = path;
    consoleLine(QStringLiteral("Update ready, installed when the console closes: ") + path);
    // The console's end (its window closed, or a quit) starts the installer; nothing waits then.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &UpdatePrompt::_installOnQuit);
    if (auto *bar = MessageBar::of(m_area)) {
        bar->showMessage(
            tr("Update ready: it will be installed when you close the console"), tr("Install now"), this,
            [this] { (void)_installNow(); }, readyMessageMs);
    }
}

QCoro::Task<> UpdatePrompt::_installNow()
{
    // Taken, so that the console's end does not start it a second time.
    const QString path = std::exchange(m_readyInstaller, QString());
    if (!path.isEmpty())
        co_await _install(path);
}

QCoro::Task<> UpdatePrompt::_install(const QString &path)
{
    QPointer<UpdatePrompt> self(this);
    QString error;
    try {
        co_await UpdateService::installWindowsExe(path);
    } catch (const std::exception &e) {
        error = displayTextOf(e);
    } catch (...) {
        error = QStringLiteral("unexpected error");
    }
    if (self && !error.isEmpty())
        _fail(error);
}

void UpdatePrompt::_installOnQuit()
{
    const QString path = std::exchange(m_readyInstaller, QString());
    if (path.isEmpty())
        return;
    try {
        UpdateService::startWindowsExe(path);
    } catch (const std::exception &e) {
        consoleLine(QStringLiteral("Update failed: ") + displayTextOf(e));
    }
}

void UpdatePrompt::_fail(const QString &errorText)
{
    // Only this console's file: another one may be updating with its own.
    UpdateService::discardInstaller();
    if (m_dialog)
        m_dialog->closeDialog();
    Q_EMIT gaveUp();
    MessageBar::show(m_area, QStringLiteral("Update failed: ") + errorText);
    deleteLater();
}
