#pragma once

#include "support/test_host.h"

#include <QObject>
#include <QStringList>

namespace testsupport {

// Notes every text the host's message bar shows while the log lives, in order, also a message
// that the next one replaces at once.
class MessageLog
{
public:
    explicit MessageLog(const TestHost &host)
    {
        m_connection = QObject::connect(
            host.messageBar, &MessageBar::messageShown, [this](const QString &text) { m_seen << text; });
    }
    ~MessageLog() { QObject::disconnect(m_connection); }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    const QStringList &seen() const { return m_seen; }

private:
    QMetaObject::Connection m_connection;
    QStringList m_seen;
};

} // namespace testsupport
