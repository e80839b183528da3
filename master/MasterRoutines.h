#pragma once

/// Plugs the show routines of the master-data windows into the main window's
/// actions: "_Departement", "_Jabatan", "_Karyawan", "_Cuti" and
/// "_HariLiburNasional". The program hands PilihDataKaryawan to the users
/// window at start-up.
void RegisterMasterRoutines();
