/*
 * Binds TampilAmbilDataFinger, which opens or reuses the download window, to the name
 * "_AmbilScanFinger".
 */
#include "AmbilScanRoutines.h"

#include "AmbilScanUnit.h"
#include "ShowRoutines.h"

void RegisterDeviceRoutines()
{
    ShowRoutines::SetVoid(QStringLiteral("_AmbilScanFinger"), TampilAmbilDataFinger);
}
