#pragma once

/// Plugs the routines of this folder into the main window's actions: "_Login"
/// (the login dialog), "_SettingDB" (the database settings dialog, also the
/// first start's connect loop), "_GantiPassword" (the password change),
/// "_User" (users), "_UserLevel" (user levels and their rights) and
/// "_Setting" (the program settings).
void RegisterAdminRoutines();
