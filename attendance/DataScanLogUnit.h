#pragma once

#include "DataRoutines.h"
#include "DataTransForm.h"

#include <memory>

class IFingerDevice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

/// The scan list: for a date range, the arrival and departure times recorded
/// in the schedule-and-attendance lines, one row per recorded time, for all
/// or one department and all or one employee. Every filter run rebuilds the
/// connection's work table datascankaryawan from the lines. The window also
/// offers the device download ("Ambil Scan") for the chosen device; the new
/// scans show here only once the attendance engine has written them into
/// the lines.
class TfrmDataScanLog : public TfrmDataTrans
{
    Q_OBJECT
public:
    explicit TfrmDataScanLog(QWidget *parent = nullptr, QObject *owner = qApp);
    ~TfrmDataScanLog() override;

    /// Opens with the menu id of "Data Presensi"; the window's actions follow
    /// the rights of "Data Scan" (IdMenuAksi).
    static constexpr int IdMenu = 12;
    static constexpr int IdMenuAksi = 11;

    QLineEdit *edtOptDepartemen = nullptr;
    QCheckBox *chkOptAllDepartemen = nullptr;
    QToolButton *btnOptCariDepartemen = nullptr;
    QLineEdit *edtOptKaryawan = nullptr;
    QCheckBox *chkOptAllKaryawan = nullptr;
    QToolButton *btnOptCariKaryawan = nullptr;
    DataSet *qryDevice = nullptr;
    QComboBox *cbxDevice = nullptr;
    QToolButton *btnAmbilScan = nullptr;
    TKyAction *actAmbilScan = nullptr; // "_AmbilScan"
    QToolButton *btnScanDitolak = nullptr;
    QLabel *lblHasilUnduh = nullptr;   // what the last download read, stored and set aside
    TKyAction *actScanDitolak = nullptr; // "_ScanDitolak"
    std::unique_ptr<IFingerDevice> sdkFP;
    bool FTerkoneksi = false;

    void OpenData() override;
    /// The keys held by the two lookup edits (null when none is chosen).
    QVariant KeyDepartemen() const;
    QVariant KeyKaryawan() const;
    void SetDepartemen(const QVariant &Key, const QString &Nama);
    void SetKaryawan(const QVariant &Key, const QString &Nama);

    void actFilterExecute();
    void actAmbilScanExecute();
    /// Shows the records the downloads set aside, modally.
    void actScanDitolakExecute();
    void btnOptCariDepartemenClick();
    void btnOptCariKaryawanClick();
    void chkOptAllDepartemenClick();
    void chkOptAllKaryawanClick();

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;

private:
    QString m_sqlAwal;
};

/// The records of the terminals that the downloads set aside (no positive
/// employee number or an impossible date), newest first, with their text as
/// read: a read-only list shown modally from the scan list.
class TfrmScanDitolak : public TfrmData
{
    Q_OBJECT
public:
    explicit TfrmScanDitolak(QWidget *parent = nullptr, QObject *owner = nullptr);

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
};

bool TampilDataScanLog();
