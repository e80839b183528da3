#include "ReviewRoutines.h"

#include "DataPresensiUnit.h"
#include "DataScanLogUnit.h"
#include "LapPresensiUnit.h"
#include "ShowRoutines.h"

void RegisterReviewRoutines()
{
    ShowRoutines::Set(QStringLiteral("_DataPresensi"), TampilDataPresensi);
    ShowRoutines::Set(QStringLiteral("_DataScan"), TampilDataScanLog);
    ShowRoutines::Set(QStringLiteral("_LaporanPresensi"), TampilLaporanPresensi);
}
