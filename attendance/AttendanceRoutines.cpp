/*
 * Registers the four attendance set-up windows' show routines with ShowRoutines under the main
 * window's action names.
 */
#include "AttendanceRoutines.h"

#include "DataDeviceUnit.h"
#include "KehadiranUnit.h"
#include "PengaturanPresensiUnit.h"
#include "ShiftUnit.h"
#include "ShowRoutines.h"

void RegisterAttendanceRoutines()
{
    ShowRoutines::Set(QStringLiteral("_Shift"), TampilShift);
    ShowRoutines::Set(QStringLiteral("_Kehadiran"), TampilKehadiran);
    ShowRoutines::Set(QStringLiteral("_PengaturanPresensi"), TampilPengaturanPresensi);
    ShowRoutines::Set(QStringLiteral("_DataDevice"), TampilDataDevice);
}
