#pragma once

#include "DialogUnit.h"

class DataSet;
class DataSetModel;
class QCheckBox;
class QSpinBox;
class QTableView;

/// The pay period as stored in mst_periodegaji: the day of the month a period
/// starts on, the day it ends on, and 1 when it ends in the following month.
struct TPeriodeSetting
{
    int Mulai = 1;
    int Selesai = 1;
    int Berikutnya = 0;
    bool operator==(const TPeriodeSetting &) const = default;
};

/// The period the dialog stores for the days entered: both days kept within
/// 1..31, and the next-month flag decided by the days alone (a start on or
/// after the end day means the period runs into the next month).
TPeriodeSetting HitungPeriodeGaji(int Mulai, int Selesai);

/// The pay-period dialog: start day, end day and "Bulan Berikutnya". Shows
/// the stored row (or 1, 1 and the box ticked when there is none); OK
/// replaces the stored row with the period HitungPeriodeGaji makes of the two
/// days, whatever the user did with the check box. Enter on the end day is OK.
class TfrmPeriodeGaji : public TfrmDialog
{
    Q_OBJECT
public:
    static constexpr int IdMenu = 24;
    explicit TfrmPeriodeGaji(QWidget *parent = nullptr, QObject *owner = qApp);

    QSpinBox *edtMulai = nullptr;
    QSpinBox *edtSelesai = nullptr;
    QCheckBox *chkBerikutnya = nullptr;
    /// The next-month flag the dialog keeps (0 or 1).
    int FBerikutnya = 0;

    /// Reads the stored period into the controls.
    void LoadPeriode();
    void btnOKClick();

protected:
    void FormCreate() override;
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;
};

/// The base-salary dialog: every employee with NIK, name and base salary in a
/// grid whose salary cells are edited in place; a salary typed is written to
/// mst_karyawan when its cell is left (Enter goes on to the next employee's
/// salary; OK keeps a salary still being typed).
class TfrmGajiPokok : public TfrmDialog
{
    Q_OBJECT
public:
    static constexpr int IdMenu = 24;
    explicit TfrmGajiPokok(QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryKaryawan = nullptr;
    DataSetModel *dsKaryawan = nullptr;
    QTableView *dbgKaryawan = nullptr;

    /// Opens the employee query on its first row.
    void OpenData();
    void btnOKClick();

protected:
    void FormCreate() override;
    bool FormKeyPress(QWidget *Target, QKeyEvent *Key) override;
};

/// Show routines (menu id 24): the open-right check, then the modal dialog.
/// They return true when the dialog closed with OK.
bool TampilPeriodeGaji();
bool TampilGajiPokok();
