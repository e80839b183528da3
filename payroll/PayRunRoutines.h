#pragma once

/// Plugs the payroll run's show routine into the main window's action
/// "_GajiKaryawan" ("Gaji Karyawan").
void RegisterPayRunRoutines();
