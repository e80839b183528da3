#include "MasterRoutines.h"

#include "CutiUnit.h"
#include "DataKaryawanUnit.h"
#include "DepartemenUnit.h"
#include "JabatanUnit.h"
#include "DaftarKecilUnit.h"
#include "ShowRoutines.h"

void RegisterMasterRoutines()
{
    ShowRoutines::Set(QStringLiteral("_Departement"), TampilDepartemen);
    ShowRoutines::Set(QStringLiteral("_Jabatan"), TampilJabatan);
    ShowRoutines::Set(QStringLiteral("_Karyawan"), TampilDataKaryawan);
    ShowRoutines::Set(QStringLiteral("_Cuti"), TampilCuti);
    ShowRoutines::Set(QStringLiteral("_HariLiburNasional"), TampilLiburNasional);
}
