#include "services/feedback_watch.h"

#include "core/console.h"
#include "core/env_file.h"
#include "core/failure_text.h"
#include "core/worker_thread.h"
#include "services/api_service.h"
#include "services/auth_service.h"

#include <QPointer>

namespace {

FeedbackWatch *s_current = nullptr;

// Runs away from the window's thread: identities of ten thousand entries take a while.
FeedbackAlerts::Comparison compareList(Json list, QSet<FeedbackAlerts::Identity> previous)
{
    return FeedbackAlerts::compare(list, previous);
}

} // namespace

FeedbackWatch::FeedbackWatch(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent)
    , m_period(period)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)check(); });
    s_current = this;
}

FeedbackWatch::~FeedbackWatch()
{
    if (s_current == this)
        s_current = nullptr;
}

FeedbackWatch *FeedbackWatch::current()
{
    return s_current;
}

std::chrono::milliseconds FeedbackWatch::configuredPeriod()
{
    return std::chrono::seconds(FeedbackAlerts::periodSeconds(Env::value(QStringLiteral("FEEDBACK_ALERT_SECONDS"))));
}

void FeedbackWatch::setSignedIn(bool signedIn)
{
    signedIn = signedIn && m_period.count() > 0;
    if (signedIn == m_watching)
        return;
    m_watching = signedIn;
    ++m_session;
    m_checking = false;
    m_learned = false;
    // A new session starts from nothing; the old one's identities are given back at once.
    m_seen = {};
    setNewCount(0);
    if (signedIn)
        m_timer.start(0);
    else
        m_timer.stop();
    Q_EMIT watchingChanged(m_watching);
}

void FeedbackWatch::listOpened()
{
    setNewCount(0);
}

void FeedbackWatch::setNewCount(int count)
{
    if (count == m_newSinceListOpened)
        return;
    m_newSinceListOpened = count;
    Q_EMIT newSinceListOpenedChanged(count);
}

QCoro::Task<> FeedbackWatch::check()
{
    if (!m_watching || m_checking)
        co_return;
    // The session ended in memory before the pages followed (a logout under way).
    if (!AuthService::token) {
        setSignedIn(false);
        co_return;
    }
    m_checking = true;
    const quint64 session = m_session;
    const QString token = *AuthService::token;
    QPointer<FeedbackWatch> self(this);
    bool succeeded = false;
    try {
        Json list = co_await ApiService::getFeedbackList();
        if (!self || self->m_session != session)
            co_return;
        // Named, not a temporary inside co_await: GCC 12 can destroy such a temporary twice.
        auto comparing = WorkerThread::run(
            [list = std::move(list), seen = m_seen]() mutable { return compareList(std::move(list), std::move(seen)); });
        FeedbackAlerts::Comparison found = co_await comparing;
        if (!self || self->m_session != session)
            co_return;
        m_seen = std::move(found.seen);
        if (m_learned) {
            if (found.newEntries > 0)
                setNewCount(m_newSinceListOpened + found.newEntries);
            if (const auto alert = FeedbackAlerts::alertFor(found.unhappy))
                Q_EMIT unhappyGuests(*alert);
        }
        m_learned = true;
        succeeded = true;
    } catch (const std::exception &error) {
        if (!self || self->m_session != session)
            co_return;
        consoleLine(maskSecret(QStringLiteral("⚠️ Feedback check failed: ") + displayTextOf(error), token));
    }
    // A slot of an alert may have signed out or deleted the watch.
    if (!self || self->m_session != session)
        co_return;
    m_checking = false;
    m_timer.start(m_period);
    Q_EMIT checkFinished(succeeded);
}
