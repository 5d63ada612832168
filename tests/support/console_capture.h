#pragma once

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects every console line (qDebug/qInfo/qWarning/...) while alive; lines still reach the
// previous handler so that test logs stay complete.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&ConsoleCapture::handler);
        s_previous = m_previous;
    }
    ~ConsoleCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    QString all() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace testsupport
