#pragma once

/// Plugs the schedule overview's show routine into the main window's action
/// "_JadwalKaryawan"; the schedule window itself opens only from the overview.
void RegisterJadwalRoutines();
