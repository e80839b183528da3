/*
 * Binds the action name "_AmbilDariFile" to TampilAmbilPresensiDariFile through ShowRoutines.
 */
#include "ImportRoutines.h"

#include "AmbilPresensiFileUnit.h"
#include "ShowRoutines.h"

void RegisterImportRoutines()
{
    ShowRoutines::SetVoid(QStringLiteral("_AmbilDariFile"), TampilAmbilPresensiDariFile);
}
