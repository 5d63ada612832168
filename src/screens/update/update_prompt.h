#pragma once

#include "core/update_rules.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "screens/update/update_dialog.h"

// One offered update: the "Update Available" dialog over the window and the download task
// behind it (download, digest check, installer start). It belongs to the window, not to the
// screen that opened it, so it outlives a login that replaces that screen. When the user has
// dismissed an optional update's dialog, the verified installer waits for the console to close
// (or for "Install now" on the message that says it is ready) instead of ending the console
// under someone who is typing.
class UpdatePrompt : public QObject
{
    Q_OBJECT
public:
    // How long the message that the update is ready stays, with its "Install now".
    static constexpr int readyMessageMs = 10000;

    // Opens the dialog over host's window; the download starts right after the dialog is shown.
    UpdatePrompt(UpdateRules::UpdatePlan plan, QWidget *host);

    UpdateDialog *dialog() const { return m_dialog; }
    // The verified installer waiting for the console to close, or empty.
    QString readyInstaller() const { return m_readyInstaller; }

Q_SIGNALS:
    // The flow ended without starting an installer (failed download or verification); the
    // update is no longer in progress.
    void gaveUp();

private:
    QCoro::Task<> _download();
    void _onProgress(qint64 received, qint64 total);
    // The dialog was dismissed: says that the update is ready and holds the installer until the
    // console closes or the user asks for it.
    void _offerInstall(const QString &path);
    QCoro::Task<> _installNow();
    // Starts the verified installer; a failure shows in the prompt's error state.
    QCoro::Task<> _install(const QString &path);
    void _installOnQuit();
    // Delete the file, close the dialog (mandatory or not), report, and give up.
    void _fail(const QString &errorText);

    UpdateRules::UpdatePlan m_plan;
    QPointer<QWidget> m_area;
    QPointer<UpdateDialog> m_dialog;
    bool m_downloadStarted = false;
    QString m_readyInstaller;
};
