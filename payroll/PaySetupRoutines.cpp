#include "PaySetupRoutines.h"

#include "HitunganPerShiftUnit.h"
#include "PeriodeGajiUnit.h"
#include "ShowRoutines.h"

void RegisterPaySetupRoutines()
{
    ShowRoutines::Set(QStringLiteral("_hitunganpershift"), TampilHitunganPerShift);
    ShowRoutines::Set(QStringLiteral("_PeriodeGaji"), TampilPeriodeGaji);
    ShowRoutines::Set(QStringLiteral("_GajiPokok"), TampilGajiPokok);
}
