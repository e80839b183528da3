#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

class DBComboBox;

/// The positions: each belongs to one department, carries its staff group
/// ("Medis" or "Non Medis") and the two counts the payroll reads (the minimum
/// number of shifts in a pay period and the standard working days). Positions
/// have no menu of their own: they open under the employees' menu id.
class TfrmJabatan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmJabatan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNama = nullptr;
    DBEdit *edtLevel = nullptr;
    DBEdit *edtNamaDepartemen = nullptr;
    QToolButton *btnDepartemen = nullptr;
    DBComboBox *cbxKelompok = nullptr;
    DBEdit *edtMinShift = nullptr;
    DBEdit *edtHariKerjaStandar = nullptr;

    /// The department pick button: while a row is edited, a department picked
    /// from the list becomes the position's.
    void btnDepartemenClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_jabatan")};
    bool FWasEditing = false;
};

/// The positions window under menu 4, one instance in the main window.
bool TampilJabatan();
/// Picks a position; the result holds `idjabatan`, `nama`, `level`,
/// `iddepartemen`, `namadepartemen` and `minshift`.
TPilihan PilihJabatan(const QString &Cari);
