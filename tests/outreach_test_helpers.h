#pragma once

// Small helpers shared by the loyalty, redemption, SMS and waiter screen tests.

#include "core/env_file.h"
#include "core/json.h"
#include "services/auth_service.h"
#include "support/console_capture.h"
#include "support/loopback_backend.h"
#include "support/message_log.h"
#include "support/test_host.h"
#include "support/widget_finders.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace outreach {

inline testsupport::ScriptedResponse answer(const Json &value, int status = 200, int delayMs = 0)
{
    return {.status = status, .body = JsonText::encode(value).toStdString(), .delayMs = delayMs};
}

// A left click as the user makes it: only on a widget that is shown and enabled.
inline bool click(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
}

// A double click as the window system delivers it: press, release, double-click press, release.
inline void doubleClick(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Replaces a line edit's text by typing, as the user does.
inline bool type(QLineEdit *edit, const QString &text)
{
    if (!edit || !edit->isVisible() || !edit->isEnabled())
        return false;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    return edit->text() == text;
}

inline std::vector<testsupport::RecordedRequest> requestsTo(
    const testsupport::LoopbackBackend &backend, const std::string &path)
{
    std::vector<testsupport::RecordedRequest> found;
    for (auto &request : backend.requests()) {
        if (request.path == path)
            found.push_back(request);
    }
    return found;
}

using testsupport::MessageLog;

// What every screen case runs against: a loopback backend the environment points at, a signed-in
// token, a host window with a first page, and the console captured.
class ScreenTest : public QObject
{
protected:
    // Gives the first page, which a screen that closes goes back to.
    QWidget *startCase(const QString &token)
    {
        Theme::apply(ThemeMode::Light);
        m_console = std::make_unique<testsupport::ConsoleCapture>();
        m_backend = std::make_unique<testsupport::LoopbackBackend>();
        Env::setForTesting(Env::Entries{{QStringLiteral("API_URL"), m_backend->baseUrlQ()}});
        AuthService::token = token;
        m_host = std::make_unique<testsupport::TestHost>();
        return m_host->push(new QWidget);
    }

    // Gives all the console saw during the case, for the checks that nothing secret got there.
    QString endCase()
    {
        m_host.reset();
        m_backend.reset();
        AuthService::token.reset();
        const QString console = m_console->all();
        m_console.reset();
        return console;
    }

    std::unique_ptr<testsupport::LoopbackBackend> m_backend;
    std::unique_ptr<testsupport::TestHost> m_host;
    std::unique_ptr<testsupport::ConsoleCapture> m_console;
};

} // namespace outreach
