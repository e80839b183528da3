#pragma once

#include "BaseForm.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;

/// The payment of a pay period for chosen employees of one position, or its
/// cancellation (mode 0 pays, mode 1 cancels). The list shows one row per
/// employee's line group of the position from the payroll run's list, unpaid
/// rows in mode 0 and paid rows in mode 1, with the box "Dibayarkan"; "Simpan"
/// pays the ticked rows (mode 0) or cancels the unticked rows (mode 1) in one
/// transaction, then searches again so the handled employees leave the list.
/// "Tgl Pembayaran" only shows the date: every payment of a save takes the
/// date of "Tgl Dibayarkan".
class TfrmBayarBatalBayar : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBayarBatalBayar(QWidget *parent = nullptr);

    QComboBox *cbJabatan = nullptr;
    QPushButton *btncari = nullptr;
    QDateEdit *dtpTglBayar = nullptr;
    QTableWidget *dbgDaftar = nullptr;
    QPushButton *btnSimpan = nullptr;
    QPushButton *btnTutup = nullptr;

    int FMode = 0;
    QDate FMulai;
    QDate FSelesai;

    /// Mode, period and position; the payment date becomes the day after the period.
    void Siapkan(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai);
    void btncariClick();
    void btnSimpanClick();
    void btnTutupClick();

protected:
    void FormCreate() override;
};

/// Opens the payment window modally for the payroll window (menu id 15); a
/// user without the open right gets the refusal and nothing opens.
void TampilBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai);
/// The same window, prepared and searched but not shown (for callers that show it).
TfrmBayarBatalBayar *BuatBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai);
