/*
 * Binds six action keys to the routines that open the administration dialogs, so the main window
 * opens each dialog through ShowRoutines by its key.
 */
#include "AdminRoutines.h"

#include "LoginUnit.h"
#include "SettingDBUnit.h"
#include "SettingProgramUnit.h"
#include "ShowRoutines.h"
#include "UserLevelUnit.h"
#include "UserUnit.h"

void RegisterAdminRoutines()
{
    ShowRoutines::Set(QStringLiteral("_Login"), TampilLogin);
    ShowRoutines::Set(QStringLiteral("_SettingDB"), TampilSettingDB);
    ShowRoutines::Set(QStringLiteral("_GantiPassword"), TampilGantiPassword);
    ShowRoutines::Set(QStringLiteral("_User"), TampilDataUser);
    ShowRoutines::Set(QStringLiteral("_UserLevel"), TampilDataUserLevel);
    ShowRoutines::Set(QStringLiteral("_Setting"), TampilSettingProgram);
}
