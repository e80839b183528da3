#pragma once

#include "DataDtlForm.h"

#include <QGroupBox>

#include <functional>

class DataSetModel;
class ListGrid;

/// The position selector "PENERIMA" of the payroll set-up windows: every
/// position of mst_jabatan (`idjabatan`, `nama`, `pilih`) in name order, in a
/// grid with a check box "Pilih" each. The ticks are this selector's own: they
/// live in the window until its store writes them, so two windows open at
/// once never see each other's ticks. A click on a row calls OnKlik with the
/// row and the clicked column's field; the window decides whether the tick
/// flips. The grid is disabled until the window enables it.
class TPilihJabatan : public QGroupBox
{
    Q_OBJECT
public:
    explicit TPilihJabatan(QWidget *parent);

    DataSet *Data = nullptr;
    DataSetModel *Model = nullptr;
    ListGrid *Grid = nullptr;
    std::function<void(int Row, const QString &FieldName)> OnKlik;

    /// Lists every position again, with the positions Ids ticked.
    void Isi(const QList<int> &Ids);
    /// Lists every position, ticked where py_itemgaji_detail holds a row of
    /// item Id and kind Jenis (none for an invalid Id).
    void IsiTersimpan(const QVariant &Id, const QString &Jenis);
    /// Flips the tick of a row, keeping the cursor on it.
    void Balik(int Row);
    /// The ticked positions, in the grid's (name) order.
    QList<int> Terpilih() const;

private:
    void Tampilkan(int Mode);
    QList<int> FTerpilih;
};

/// The list window of a payroll item that applies to a set of positions: pay
/// items, allowances and deductions. It keeps the position selector (every
/// position under "PENERIMA" with a check box each, ticked in the window
/// itself), rebuilt from the stored rows of py_itemgaji_detail of the
/// current row and kind whenever the list changes while the reload flag is 1,
/// and clickable only while the row is added or edited. Built-in rows (their
/// names in FBawaan, an SQL list of quoted names) cannot be deleted and keep
/// their names. A descendant names its kind, id field, name control and
/// caption, and writes its position rows in SimpanPenerima once the row is
/// stored.
class TfrmPenerimaJabatan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmPenerimaJabatan(const QString &Jenis, const QString &IdField, const QString &NamaField,
                                 QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryPilihJabatan = nullptr;
    DataSetModel *dsPilihJabatan = nullptr;
    ListGrid *dbgPilihJabatan = nullptr;
    TPilihJabatan *grbPenerima = nullptr;
    /// The name box of the row: read-only on built-in rows.
    QWidget *FNamaControl = nullptr;
    QString FBawaan;
    int FReload = 1;

    /// Whether the current row's name is one of the built-in names.
    bool IsBawaan();
    /// A click on a selector row: flips its "pilih" while the row is edited.
    void dbgPilihJabatanClick(int Row, const QString &FieldName);
    /// The current row's stored id, or an invalid value for a new row.
    QVariant IdSekarang() const;
    /// The selector's current position when it is ticked; otherwise "Jabatan
    /// Belum Dipilih" is shown and the value is invalid.
    QVariant JabatanDipilih() const;
    /// Whether the detail button may rebuild the employee values from the
    /// stored rows: only for a stored row and while no detail window is open.
    bool BangunUlangNilai() const;

    void actEditExecute() override;
    void UpdateActions() override;

protected:
    void FormCreate() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;
    void qryDaftarBeforePost() override;
    void qryDaftarAfterPost() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    /// Lists every position in the selector, ticked where the stored rows of
    /// Id say so.
    void BuatPilihJabatan(const QVariant &Id);
    /// Runs after every rebuild of the selector (the per-employee windows
    /// rebuild their work tables here).
    virtual void SetelahPilihJabatan() {}
    /// Writes the position rows of the stored row Id for the positions ticked
    /// in the selector.
    virtual void SimpanPenerima(const QVariant &Id) = 0;
    /// Enables the selector (and what goes with it) while the row is edited.
    virtual void AturPilihJabatan();
    /// The caption RequireField names for an empty name.
    virtual QString NamaCaption() const = 0;

    const QString FJenis;
    const QString FIdField;
    const QString FNamaField;

private:
    bool FWasEditing = false;
};
