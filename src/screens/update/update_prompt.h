#pragma once

#include "core/update_rules.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "screens/update/update_dialog.h"

// One offered update: the "Update Available" dialog over the window and the download task
// behind it (download, digest check, installer start). It belongs to the window, not to the
// screen that opened it, so it outlives a login that replaces that screen.
class UpdatePrompt : public QObject
{
    Q_OBJECT
public:
    // Opens the dialog over host's window; the download starts right after the dialog is shown.
    UpdatePrompt(UpdateRules::UpdatePlan plan, QWidget *host);

    UpdateDialog *dialog() const { return m_dialog; }

Q_SIGNALS:
    // The flow ended without starting an installer (failed download or verification); the
    // update is no longer in progress.
    void gaveUp();

private:
    QCoro::Task<> _download();
    void _onProgress(qint64 received, qint64 total);
    // Delete the file, close the dialog (mandatory or not), report, and give up.
    void _fail(const QString &errorText);

    UpdateRules::UpdatePlan m_plan;
    QPointer<QWidget> m_area;
    QPointer<UpdateDialog> m_dialog;
    bool m_downloadStarted = false;
};
