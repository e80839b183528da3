#pragma once

#include <QDateTime>

/// Date-times that travel as numbers count days since 30 December 1899 (the
/// fraction is the time of day). A null date-time read as a value is that zero.
namespace DateSerial {

QDateTime Zero();
double FromDateTime(const QDateTime &dt);
QDateTime ToDateTime(double serial);

} // namespace DateSerial
