#pragma once

#include "DataRoutines.h"

#include <functional>

/// The employee pick that windows outside the employees' own library use
/// (users, attendance review, scan list, schedules, reports): (search text,
/// status index, further condition of the list starting with " AND"). The
/// employees' window unit lives in the master library, which the program
/// plugs in at start-up; while none is plugged in, nothing is picked.
using TPilihKaryawanRoutine = std::function<TPilihan(const QString &Cari, int Status, const QString &Kondisi)>;
void SetPilihKaryawanRoutine(TPilihKaryawanRoutine Routine);
TPilihKaryawanRoutine PilihKaryawanRoutine();
