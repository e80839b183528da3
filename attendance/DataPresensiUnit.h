#pragma once

#include "AttendanceControls.h"
#include "DataDtlOptForm.h"
#include "DataRoutines.h"
#include "PilihKaryawan.h"
#include "dataset.h"

#include <QDateTime>
#include <functional>

class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBTimeEdit;
class QComboBox;
class QTimeEdit;
class TPresensiEngine;


/// The departure of a hand-edited line: on the line's day, or on the next day
/// when its time of day lies before the arrival's (a shift across midnight).
QDateTime JamPulangManual(const QDate &Tanggal, const QTime &Masuk, const QTime &Pulang);
/// Whether a line is drawn red: an arrival without departure, or an arrival
/// equal to its departure.
bool BarisMerah(const QVariant &JamMasuk, const QVariant &JamPulang);

/// The month's attendance review: for one department and date range, the
/// schedule-and-attendance lines (att_jadwal_log) of the employee chosen in
/// the employee list. From here the user runs the attendance engine over the
/// chosen employee's new scans, matches the department's month and posts it
/// (sp_matchpresensi, in one transaction), posts or unposts single lines,
/// clears the times of a range so that the engine rebuilds them, and corrects
/// lines by hand (a corrected line is "manual" and stays out of the
/// matching). Deleting a line does not remove it: it clears its times and
/// remark and marks it posted. What acts on the department waits until the
/// user has chosen one; a new line needs a shift, and it replaces the day's
/// scheduled lines in one transaction with its own write.
class TfrmDataPresensi : public TfrmDataDtlOpt
{
    Q_OBJECT
public:
    explicit TfrmDataPresensi(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 12;

    DataSet *qryDepartemen = nullptr;
    DataSet *qryKaryawan = nullptr;
    DataSet *qryDaftarDtl = nullptr;
    DataSet *qryKehadiran = nullptr;
    DataSetModel *dsKaryawan = nullptr;
    DataSetModel *dsDaftarDtl = nullptr;
    TDepartemenCombo *cbbdepartemen = nullptr;
    ListGrid *dbgKaryawan = nullptr;
    ListGrid *dbgDetail = nullptr;
    QLabel *lblNama = nullptr;
    DBDateEdit *dtpTanggal = nullptr;
    DBEdit *edtKodeShift = nullptr;
    DBEdit *edtNamaShift = nullptr;
    QToolButton *btnCariShift = nullptr;
    DBTimeEdit *dtpJadwalMasuk = nullptr;
    DBTimeEdit *dtpJadwalPulang = nullptr;
    // The actual times are edited as times of day; saving puts them on the
    // line's date (qryDaftarBeforePost).
    QTimeEdit *dtpJamMasuk = nullptr;
    QTimeEdit *dtpJamPulang = nullptr;
    DBLookupComboBox *cbbKehadiran = nullptr;
    QToolButton *btnCariKehadiran = nullptr;
    DBEdit *edtKeterangan = nullptr;
    QLabel *lbl4 = nullptr;
    TPresensiEngine *Engine = nullptr;

    TKyAction *actAmbilScan = nullptr;      // "_ambilScan"
    TKyAction *actMatchData = nullptr;      // "_matchData"
    TKyAction *actPosting = nullptr;        // "_Posting"
    TKyAction *actUlangPresensi = nullptr;  // "_UlangPresensi"
    TKyAction *actProsesPresensi = nullptr; // "_ProsesPresensi"

    void OpenData() override;
    /// The chosen department's key (null when none).
    QVariant Departemen() const;
    /// The employee selected in the employee list (0 when the list is empty).
    int Karyawan() const;
    void PilihDepartemen(const QVariant &IdDepartemen);

    void actFilterExecute();
    void actProsesPresensiExecute();
    void actmatchDataExecute();
    void actPostingExecute();
    void actUlangPresensiExecute();
    void actambilScanExecute();
    void actInsertExecute() override;
    void actEditExecute() override;
    void btnCariShiftClick();
    void btnCariKehadiranClick();
    void cbbdepartemenChange();
    void dbgKaryawanCellClick();

protected:
    void FormCreate() override;
    void UpdateActions() override;
    void dsDaftarDataChange(DataField *Field) override;
    void dsDaftarStateChange() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void qryDaftarAfterDelete() override;
    void qryDaftarPostError(const EDatabaseError &E) override;

private:
    /// Enables what acts on a department (matching, reset, processing,
    /// posting) only while one is chosen.
    void AturAksiDepartemen();
    /// The edit right on the window's menu, which whatever changes the lines
    /// requires; without it a warning and false.
    static bool BolehUbah();

    /// Shows the current line's actual times in the two time pickers.
    void TampilJam();

    QString m_sqlDaftar;
    TTransaksiBaris m_tulis;
    DataSetState m_lastState = DataSetState::Inactive;
};

bool TampilDataPresensi();
