/*
 * Converts between date-times and serial day numbers counted from 30 December 1899: whole days
 * before the point, time of day as the fraction. An invalid date-time maps to 0, the instant
 * Zero() returns.
 */
#include "dateserial.h"

#include <cmath>

namespace DateSerial {

static const QDate kEpoch(1899, 12, 30);

QDateTime Zero()
{
    return QDateTime(kEpoch, QTime(0, 0));
}

double FromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const qint64 days = kEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero, as the serial format does.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime ToDateTime(double serial)
{
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    const QDate d = kEpoch.addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround(frac * 86400000.0);
    // A fraction close to 1 rounds to 86400000 ms, which no QTime holds, so the day's last
    // millisecond is kept instead.
    if (ms >= 86400000)
        ms = 86399999;
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

} // namespace DateSerial
