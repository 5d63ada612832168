#pragma once

#include "core/feedback_alerts.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>

// Looks at the feedback list in the background while a user is signed in, one check per
// period and one at a time. The first check of a session only learns which entries exist; later
// checks count the new ones and raise one alert for the unhappy guests among them. It keeps the
// identities of the entries seen, never the entries. A failed check writes one console line and
// waits for the next period.
class FeedbackWatch : public QObject
{
    Q_OBJECT
public:
    // period: time between the end of one check and the start of the next; zero never checks.
    explicit FeedbackWatch(std::chrono::milliseconds period, QObject *parent = nullptr);
    ~FeedbackWatch() override;

    // The watch the console runs, or nullptr; screens read the badge count from it.
    static FeedbackWatch *current();
    // FEEDBACK_ALERT_SECONDS of the environment map; zero when the checks are off.
    static std::chrono::milliseconds configuredPeriod();

    std::chrono::milliseconds period() const { return m_period; }
    // Signed in: starts watching, the first check at once. Signed out: stops and forgets.
    void setSignedIn(bool signedIn);
    bool isWatching() const { return m_watching; }
    bool isChecking() const { return m_checking; }

    // Entries that arrived since the feedback list was last opened.
    int newSinceListOpened() const { return m_newSinceListOpened; }
    void listOpened();
    // How many identities the watch holds.
    qsizetype identitiesKept() const { return m_seen.size(); }

Q_SIGNALS:
    void watchingChanged(bool watching);
    void unhappyGuests(const FeedbackAlerts::Alert &alert);
    void newSinceListOpenedChanged(int count);
    // The end of each check, whatever its outcome.
    void checkFinished(bool succeeded);

private:
    QCoro::Task<> check();
    void setNewCount(int count);

    std::chrono::milliseconds m_period;
    QTimer m_timer;
    bool m_watching = false;
    bool m_checking = false;
    bool m_learned = false;
    // Bumped as a session starts or ends, so that a check of an earlier session drops its answer.
    quint64 m_session = 0;
    QSet<FeedbackAlerts::Identity> m_seen;
    int m_newSinceListOpened = 0;
};
