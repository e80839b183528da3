/*
 * Holds one process-wide employee-pick routine; Set replaces it, and the getter returns a copy,
 * which stays empty until something is set.
 */
#include "PilihKaryawan.h"

namespace {
TPilihKaryawanRoutine &routine()
{
    static TPilihKaryawanRoutine r;
    return r;
}
} // namespace

void SetPilihKaryawanRoutine(TPilihKaryawanRoutine Routine)
{
    routine() = std::move(Routine);
}

TPilihKaryawanRoutine PilihKaryawanRoutine()
{
    return routine();
}
