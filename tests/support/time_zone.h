#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// Pins the process's local time zone to one of the zones the tests use, named by its IANA name
// ("UTC", "Asia/Kolkata", "America/New_York"); false for any other name. TZ gets the POSIX form,
// which glibc and the Microsoft C runtime both read (the runtime ignores IANA names).
inline bool useTimeZone(const QByteArray &ianaName)
{
    struct Zone
    {
        const char *iana;
        const char *posix;
    };
    // The runtime applies the United States' daylight-saving rules to any zone that names one.
    static constexpr Zone zones[] = {
        {"UTC", "UTC0"},
        {"Asia/Kolkata", "IST-5:30"},
        {"America/New_York", "EST5EDT"},
    };
    for (const Zone &zone : zones) {
        if (ianaName == zone.iana) {
            qputenv("TZ", zone.posix);
#ifdef Q_OS_WIN
            _tzset();
#else
            tzset();
#endif
            return true;
        }
    }
    return false;
}

} // namespace testsupport
