#include "JadwalRoutines.h"

#include "JadwalKaryawanUnit.h"
#include "ShowRoutines.h"

void RegisterJadwalRoutines()
{
    ShowRoutines::Set(QStringLiteral("_JadwalKaryawan"), TampilJadwalKaryawan);
}
