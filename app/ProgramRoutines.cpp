#include "ProgramRoutines.h"

#include "AdminRoutines.h"
#include "AmbilScanRoutines.h"
#include "AttendanceControls.h"
#include "AttendanceRoutines.h"
#include "DataKaryawanUnit.h"
#include "DepartemenUnit.h"
#include "ImportRoutines.h"
#include "JadwalRoutines.h"
#include "MasterRoutines.h"
#include "PilihKaryawan.h"
#include "PayItemRoutines.h"
#include "PayRunRoutines.h"
#include "PaySetupRoutines.h"
#include "PayTaxRoutines.h"
#include "ReviewRoutines.h"
#include "StartUp.h"
#include "TransferKaryawan.h"

void RegisterProgramRoutines()
{
    RegisterShowRoutines();
    RegisterAdminRoutines();
    RegisterMasterRoutines();
    RegisterAttendanceRoutines();
    RegisterDeviceRoutines();
    RegisterImportRoutines();
    RegisterJadwalRoutines();
    RegisterReviewRoutines();
    RegisterPayItemRoutines();
    RegisterPaySetupRoutines();
    RegisterPayRunRoutines();
    RegisterPayTaxRoutines();

    // The users, attendance and schedule windows pick employees from the employee list.
    SetPilihKaryawanRoutine(PilihDataKaryawan);
    // The attendance windows pick departments from the master list.
    SetPilihDepartemenRoutine(PilihDepartemen);

    // The employee window's device buttons run the transfer of the attendance side.
    const auto host = [](TfrmDataKaryawan *f, QPushButton *button) {
        return TTransferHost{f, button, f->chkSemua, f->cbxDevice, f->cbxStatus, f->qryDaftar,
                             [f] { f->cbxStatusChange(); }};
    };
    SetTransferKaryawan({[host](TfrmDataKaryawan *f) { AmbilDariAlat(host(f, f->btnAmbil)); },
                         [host](TfrmDataKaryawan *f) { KirimKeAlat(host(f, f->btnKirim)); },
                         ResetTransfer});
}
