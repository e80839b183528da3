#pragma once

#include "PenerimaJabatan.h"

class DBEdit;
class QCheckBox;
class QPushButton;

/// The deductions ("Potongan", menu 19): each deduction's name, its default
/// percentage of the base salary or its default amount per pay period (one of
/// the two, the other kept at 0 by the two check boxes), the positions it
/// applies to and each employee's values (rows of kind "potongan"). The
/// employees' values of the current row live in the work table
/// detailpotongankaryawan. The two social-security deductions are written
/// back on every opening.
class TfrmPotongan : public TfrmPenerimaJabatan
{
    Q_OBJECT
public:
    explicit TfrmPotongan(QWidget *parent = nullptr, QObject *owner = qApp);

    DBEdit *edtNamaPotongan = nullptr;
    QCheckBox *chkPersen = nullptr;
    DBEdit *edtPersen = nullptr;
    QCheckBox *chkRupiah = nullptr;
    DBEdit *edtRupiah = nullptr;
    QPushButton *btnDetail = nullptr;

    void OpenData() override;
    /// Rebuilds the work table of the employees' values of the current row.
    void IsiDetailPotongan();
    /// The check boxes after a click: exactly one is checked, and the value
    /// of the unchecked one is 0.
    void chkPersenClick();
    void chkRupiahClick();
    /// "Detail Potongan Karyawan": the values of the selector's position.
    void btnDetailClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void dsDaftarDataChange(DataField *Field) override;
    void SetelahPilihJabatan() override { IsiDetailPotongan(); }
    void SimpanPenerima(const QVariant &Id) override;
    void AturPilihJabatan() override;
    QString NamaCaption() const override { return QStringLiteral("Nama Potongan"); }

private:
    void Nolkan(const char *Field);
};

/// The deduction window, one instance in the main window.
bool TampilPotongan();
