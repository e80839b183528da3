#pragma once

#include "BaseForm.h"

#include <QVariant>

class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;

/// "Input Tunjangan & Potongan Tambahan": the extra pay lines of one employee
/// (an extra pay item, an extra allowance and an extra deduction, each with an
/// amount), stored in transtunjanganpotongan for the payroll run to add to the
/// employee's pay. Only items that are not built in are offered, and no pay
/// item that is already among the employee's lines of the last payroll run.
/// "Simpan" writes one row per group that has a choice (the same item again
/// replaces its amount) and closes the window.
class TfrmTunjanganPotongan : public TfrmBase
{
    Q_OBJECT
public:
    static constexpr int IdMenu = 15;
    explicit TfrmTunjanganPotongan(QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryItemGaji = nullptr;
    DataSet *qryTunjangan = nullptr;
    DataSet *qryPotongan = nullptr;
    QComboBox *cbbItemGaji = nullptr;
    QComboBox *cbbTunjangan = nullptr;
    QComboBox *cbbPotongan = nullptr;
    QLineEdit *edtNilaiItemGaji = nullptr;
    QLineEdit *edtNilaiTunjangan = nullptr;
    QLineEdit *edtNilaiPotongan = nullptr;
    QPushButton *btnSimpan = nullptr;

    /// The employee the lines are for.
    QVariant FIdKaryawan;

    /// Builds and opens the three lists for the employee and shows the given
    /// choices (a null id leaves its list without a choice).
    void OpenData(const QVariant &IdKaryawan, const QVariant &IdTunjangan, const QVariant &IdPotongan,
                  const QVariant &IdItemGaji);
    void btnSimpanClick();

private:
    static void FillCombo(QComboBox *Combo, DataSet *Data, const QVariant &Key);
    void SimpanBaris(QComboBox *Combo, QLineEdit *Nilai, int Kolom);
};

/// Opens the dialog modally for an employee (menu id 15, open right); the
/// three ids preselect an allowance, a deduction and a pay item. Returns true
/// when the user stored with "Simpan".
bool TampilTunjanganPotongan(const QVariant &IdKaryawan, const QVariant &IdTunjangan = QVariant(),
                             const QVariant &IdPotongan = QVariant(), const QVariant &IdItemGaji = QVariant());
