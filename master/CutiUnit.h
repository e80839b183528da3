#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

class DBCheckBox;

/// The leave types: a name, a number of days, the employee status the leave
/// applies to and whether the days count per year ("Dalam 1 Tahun") or
/// without limit ("Tak Terbatas"). The period box always says the value it
/// stands for.
class TfrmCuti : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmCuti(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNamaCuti = nullptr;
    DBEdit *edtJumlahHari = nullptr;
    DBEdit *edtStatusKaryawan = nullptr;
    QToolButton *btnStatusKaryawan = nullptr;
    DBCheckBox *chkPeriode = nullptr;

    /// While a row is edited, a status picked from the full list becomes the
    /// leave type's.
    void btnStatusKaryawanClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;

private:
    TColumnDefaults FDefaults{QStringLiteral("mst_cuti")};
};

/// The leave types window under menu 20, one instance in the main window.
bool TampilCuti();
