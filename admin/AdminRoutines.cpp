#include "AdminRoutines.h"

#include "LoginUnit.h"
#include "SettingDBUnit.h"
#include "ShowRoutines.h"

void RegisterAdminRoutines()
{
    ShowRoutines::Set(QStringLiteral("_Login"), TampilLogin);
    ShowRoutines::Set(QStringLiteral("_SettingDB"), TampilSettingDB);
    ShowRoutines::Set(QStringLiteral("_GantiPassword"), TampilGantiPassword);
}
