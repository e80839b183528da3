#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

/// The employee statuses ("Tetap", "Kontrak", ...). Opened only as a pick
/// list, under the employees' menu id. Deleting a status deletes its leave
/// types with it (the server's cascade); one that employees hold is kept.
class TfrmStatusKaryawan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmStatusKaryawan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNama = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_status_karyawan")};
    bool FWasEditing = false;
};

/// Picks a status; the result holds `idstatuskaryawan` and `nama`.
TPilihan PilihStatusKaryawan(const QString &Cari);
