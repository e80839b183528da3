#pragma once

#include "BaseForm.h"

#include <QPointer>

class DataSet;
class DataSetModel;
class ListGrid;
class QPushButton;

/// The per-employee values of one position for one allowance or deduction,
/// over the owner window's work table (same connection): the grid lists the
/// employees of the position and its value columns are edited in place (typed
/// into the cell; a row is written to the work table when the cursor leaves
/// it), and "Simpan" replaces the stored rows of that position, item and kind
/// with the work table's rows (NULL values as 0), closes and says for how many
/// employees it stored values (for an item not stored yet: that the values
/// are kept until the item is stored). It keeps the
/// position, item id and kind it was opened with, as text.
class TfrmDetailKaryawan : public TfrmBase
{
    Q_OBJECT
public:
    /// Kolom: the value columns, shown under Caption; those in KolomUang are
    /// rupiah amounts (shown as money).
    TfrmDetailKaryawan(const QString &Tabel, const QStringList &Kolom, const QStringList &Caption,
                       const QStringList &KolomUang, QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryDetail = nullptr;
    DataSetModel *dsDetail = nullptr;
    ListGrid *dbgDetail = nullptr;
    QPushButton *btnSimpan = nullptr;
    QString FIdJabatan;
    QString FIdItem;
    QString FJenis;

    /// Keeps the three values and lists the position's work-table rows.
    void Buka(const QString &IdJabatan, const QString &IdItem, const QString &Jenis);
    void btnSimpanClick();

protected:
    /// Why the rows cannot be stored as they are; empty when they can.
    virtual QString Periksa() const { return QString(); }
    void FormClose(QCloseEvent *Event) override;

private:
    /// Writes the cell being typed and the row being edited to the work table.
    void Tampung();

private:
    const QString FTabel;
    const QStringList FKolom;
};

/// A number as typed into a value cell, as exact decimal text: "45000",
/// "45.000" and "1.500.000" (dots between groups of three digits), "2,5" and
/// "1.250,75" (decimal comma) and "2.5" (decimal point) are all understood;
/// spaces are dropped; an empty text stays empty (no value). Anything else
/// comes back unchanged, for the field to refuse.
QString AngkaKetikan(const QString &Text);

/// The refusal of a deduction percentage above 100.
extern const QString MsgPersenLebih;
/// Whether a percentage (exact decimal text, "." as separator) is above 100.
bool PersenLebihDariSeratus(const QString &Angka);

/// "Detail Tunjangan Karyawan" over detailtunjangankaryawan.
class TfrmDetailTunjangan : public TfrmDetailKaryawan
{
    Q_OBJECT
public:
    explicit TfrmDetailTunjangan(QWidget *parent = nullptr, QObject *owner = qApp);
};

/// "Detail Potongan Karyawan" over detailpotongankaryawan.
class TfrmDetailPotongan : public TfrmDetailKaryawan
{
    Q_OBJECT
public:
    explicit TfrmDetailPotongan(QWidget *parent = nullptr, QObject *owner = qApp);

protected:
    /// Refuses an employee with both a percentage and an amount.
    QString Periksa() const override;
};

/// Whether a detail window of employee values is open; while it is, the
/// values typed into it live only in the owner window's work table.
bool DetailKaryawanTerbuka();

/// Shows the allowance amounts of a position (menu 18, open right); an open
/// window is shown again, listing the position asked for (a pending edit of
/// the position it showed is written to the work table first).
TfrmDetailTunjangan *TampilDetailTunjangan(const QVariant &IdJabatan, const QVariant &IdTunjangan,
                                           const QVariant &Jenis);
/// The same for the deduction values (menu 19).
TfrmDetailPotongan *TampilDetailPotongan(const QVariant &IdJabatan, const QVariant &IdPotongan, const QVariant &Jenis);
