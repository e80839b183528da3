#pragma once

#include "DataDtlForm.h"

class DBEdit;
class DBLookupComboBox;
class QLabel;
class TPilihJabatan;

/// The per-shift pay and overtime rates ("Hitungan Per Shift"): for a pair of
/// employment status and education level, the pay per attended shift and the
/// overtime rate, valid for a set of positions ticked in the selector under
/// "PENERIMA". The list is a temporary work copy of hitungpershift with the
/// status and education names; a stored row is copied into hitungpershift
/// (keeping its id when it had one), with the ticked positions as a list of
/// ids joined by ",", and the work copy is filled again.
///
/// A store without a ticked position, or with more positions than the list
/// column holds, is refused before anything is written, so an edited rate is
/// never lost.
class TfrmHitunganPerShift : public TfrmDataDtl
{
    Q_OBJECT
public:
    static constexpr int IdMenu = 23;
    explicit TfrmHitunganPerShift(QWidget *parent = nullptr, QObject *owner = qApp);

    DataSet *qryStatusKaryawan = nullptr;
    DataSet *qryPendidikan = nullptr;
    DataSet *qryPilihJabatan = nullptr;
    DataSetModel *dsPilihJabatan = nullptr;
    DBLookupComboBox *cbxStatusKaryawan = nullptr;
    DBLookupComboBox *cbxPendidikan = nullptr;
    DBEdit *edtPerShift = nullptr;
    DBEdit *edtLembur = nullptr;
    ListGrid *dbgPilihJabatan = nullptr;
    TPilihJabatan *grbPenerima = nullptr;

    /// 1 while the selector follows the list's current row.
    int FReload = 1;
    /// The position list of the current row, or the one being stored.
    QString FJabatan;

    /// Fills the work table from hitungpershift (status, then education name).
    void IsiDaftar();
    /// Rebuilds the selector with the positions of the current row ticked.
    void IsiPilihJabatan();
    /// Ticks or unticks a position of the selector (only while editing).
    void TogglePilih(int Row);
    void OpenData() override;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void qryDaftarAfterPost() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;

private:
    void HapusRate();

    // The row being stored, read before the list is refreshed.
    QVariant FIdHitung;
    QVariant FIdStatus;
    QVariant FIdPendidikan;
    QString FPerShift;
    QString FLembur;
};

bool TampilHitunganPerShift();
