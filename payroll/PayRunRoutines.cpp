#include "PayRunRoutines.h"

#include "PenggajianProsesUnit.h"
#include "ShowRoutines.h"

void RegisterPayRunRoutines()
{
    ShowRoutines::Set(QStringLiteral("_GajiKaryawan"), TampilPenggajianProses);
}
