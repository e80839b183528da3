#pragma once

#include "AttendanceControls.h"
#include "DataDtlOptForm.h"
#include "PilihKaryawan.h"
#include "DataRoutines.h"
#include "dataset.h"

#include <QTime>

class DBCheckBox;
class DBDateEdit;
class DBEdit;
class ListGrid;
class QComboBox;
class QLabel;
class QTimeEdit;
class QToolButton;

/// A shift as a schedule line takes it.
struct TShiftJadwal
{
    int IdShift = 0;
    QString KodeShift;
    QString NamaShift;
    QTime JamMulai;
    QTime JamSelesai;
    bool LewatHari = false;
};

/// The schedule of one department: the option panel chooses the department
/// and the months, the work list (daftarkaryawandepartement) beside it holds
/// the employees to schedule, "Proses" builds the months' schedule lines of
/// the department, and the list shows and corrects the lines of the selected
/// employee one by one. A posted line is never changed or deleted here, and a
/// day holds either shift lines or one day-off line (shift 0, code 3).
class TfrmJadwal : public TfrmDataDtlOpt
{
    Q_OBJECT
public:
    explicit TfrmJadwal(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 12;
    /// The department OpenData chooses (the show routine's argument).
    int FIdDepartemenAwal = 0;

    DataSet *qryDepartemen = nullptr;
    DataSet *qryjadwal = nullptr;
    DataSet *qryShift = nullptr;
    DataSet *qrykehadiran = nullptr;
    TDepartemenCombo *cbbdepartemen = nullptr;
    ListGrid *DBGridEh1 = nullptr;
    QToolButton *btnTambahKaryawan = nullptr;
    QToolButton *btnHapusKaryawan = nullptr;
    QToolButton *btnProses = nullptr;
    TKyAction *actTambahKaryawan = nullptr; // "_TambahKaryawan"
    TKyAction *actHapusKaryawan = nullptr;  // "_HapusKaryawan"
    QLabel *lblKaryawan = nullptr;

    DBDateEdit *dtpTanggal = nullptr;
    DBCheckBox *chkadajadwal = nullptr;
    QComboBox *cbxShift = nullptr;
    QToolButton *btnCariShift = nullptr;
    // The scheduled times of a new line; the shift sets them, the user may
    // change them (on the line's date, the end on the next day when it lies
    // before the start).
    QTimeEdit *dtpJadwalMasuk = nullptr;
    QTimeEdit *dtpJadwalPulang = nullptr;
    QComboBox *cbxKehadiran = nullptr;
    QToolButton *btnCariKehadiran = nullptr;
    DBEdit *edtKeterangan = nullptr;

    /// Chooses the department (0: none) as the option panel's lookup does.
    void SetDepartemen(int IdDepartemen);
    int IdDepartemen() const;
    int IdKaryawan() const;

    void OpenData() override;
    void actInsertExecute() override;
    void actDeleteExecute() override;

    void dsDepartemenDataChange();
    void dtp1Change();
    void actTambahKaryawanExecute();
    void actHapusKaryawanExecute();
    void actFilterExecute();
    void DBGridEh1CellClick();
    void btnProsesClick();

    // The four ways of choosing a line's shift, and the codes.
    void dbgDetailColumns1UpdateData(int IdShift);
    void cbxShiftClick();
    void btnCariShiftClick();
    void dbgDetailColumns5UpdateData(bool AdaJadwal);
    void dbgDetailColumns7EditButtonDown();
    void dbgDetailColumns7UpdateData(int IdKehadiran);
    void cbxKehadiranClick();
    void btnCariKehadiranClick();
    void chkadajadwalClick();
    void dtpJadwalChange();
    /// An in-place change of the line grid, routed to its column's handler:
    /// "Kode" takes the department's shift of that code, "Ada Jadwal" and
    /// "Kehadiran|ID" go through their handlers; true leaves the write to the
    /// grid ("Keterangan").
    bool dbgDetailFieldEdited(DataField &Field, const QVariant &Value);

    /// The line takes the shift: its ids and names, the scheduled times on the
    /// line's date, the department, "scheduled" and code 1.
    void TerapkanShift(const TShiftJadwal &Shift);

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void dsDaftarStateChange() override;
    void qryDaftarBeforePost() override;
    void qryDaftarBeforeEdit();
    void qryDaftarBeforeDelete();
    void qryDaftarAfterDelete() override;
    void qryDaftarPostError(const EDatabaseError &E) override;

private:
    void IsiPilihan();
    TShiftJadwal ShiftDariDaftar() const;
    void JadikanLibur();
    QDate TanggalBaris() const;
    void TampilJam();
    /// Starts the line's write transaction and sends the scans of the line's
    /// day and the days around it back to the next run.
    void BukaUlangHariBaris();

    TTransaksiBaris m_tulis;
    /// The shift of the line being edited, as it was stored.
    int m_shiftLama = 0;
    /// Whether the line being edited was scheduled ("Ada Jadwal") as stored.
    bool m_adaJadwalLama = false;
};

bool TampilJadwal(int IdDepartemen);
