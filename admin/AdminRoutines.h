#pragma once

/// Plugs the routines of this folder into the main window's actions: "_Login"
/// (the login dialog), "_SettingDB" (the database settings dialog, also the
/// first start's connect loop) and "_GantiPassword" (the password change).
void RegisterAdminRoutines();
