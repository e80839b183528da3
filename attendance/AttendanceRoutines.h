#pragma once

/// Plugs the show routines of the attendance set-up windows into the main
/// window's actions: "_Shift" (shifts), "_Kehadiran" (attendance codes),
/// "_PengaturanPresensi" (the rules dialog) and "_DataDevice" (devices).
void RegisterAttendanceRoutines();
