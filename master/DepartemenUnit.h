#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

class DBLookupComboBox;

/// The departments: a list of names with the fingerprint device each
/// department uses. Departments 1 "Administrasi" and 2 "Karyawan" are built in
/// and can be neither changed nor deleted here; a department that positions,
/// shifts or schedule lines refer to is kept by the server's foreign keys.
class TfrmDepartemen : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmDepartemen(QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryDevice = nullptr; // the devices the lookup offers
    DBEdit *edtNamaDepartemen = nullptr;
    DBLookupComboBox *cbxDevice = nullptr;

    void OpenData() override;
    void UpdateActions() override;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_departemen")};
};

/// The departments window under menu 5, one instance in the main window.
bool TampilDepartemen();
/// Picks a department; the result holds `idDepartemen` and `namadepartemen`.
TPilihan PilihDepartemen(const QString &Cari);
