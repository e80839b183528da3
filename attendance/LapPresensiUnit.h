#pragma once

#include "DataRoutines.h"
#include "TfrmLap.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

/// The statements of the attendance reports, apart from the window so that
/// their results can be checked on their own. Minutes between two times are
/// the whole minutes of their difference.
namespace LapPresensiSQL {
/// Lines of the range with lateness, early departure, overtime and fines
/// into the connection's DataPresensiTemp; a day with an attended line keeps
/// only its attended lines. Dept and Karyawan are null for "all".
void IsiDataPresensi(const QDate &Dari, const QDate &Sampai, const QVariant &Dept, const QVariant &Karyawan);
/// Fills empty or non-positive overtime thresholds of attended lines from
/// their shifts (all dates).
void PerbaikiMinLembur();
/// The per-line counts of the resume into DataResumeTempa.
void IsiResume(const QDate &Dari, const QDate &Sampai, const QVariant &Dept, const QVariant &Karyawan);
/// The resume, one row per employee.
QString SQLResume();
/// The fingerprint list of active employees.
QString SQLSidikJari(const QVariant &Dept, const QVariant &Karyawan, const QVariant &Device);
} // namespace LapPresensiSQL

/// The attendance reports: "Laporan Data Presensi" (every line of the range
/// with its lateness, early departure, overtime and penalties), "Laporan
/// Sidik Jari" (active employees with their enrolled fingerprints and device)
/// and "Resume Finger Print" (per employee: attended shifts by shift code,
/// punctual and late arrivals, overtime), each for all or one department,
/// employee and (fingerprints only) device.
class TfrmLaporanPresensi : public TfrmLap
{
    Q_OBJECT
public:
    explicit TfrmLaporanPresensi(QWidget *parent = nullptr, QObject *owner = qApp);

    /// "Laporan Presensi": opening the window and printing from it.
    static constexpr int IdMenuBuka = 13;
    enum TJenis { lpDataPresensi = 0, lpSidikJari = 1, lpResume = 2 };

    QAction *mniLapDataPresensi = nullptr;
    QAction *mniLapSidikJari = nullptr;
    QAction *mniLapResume = nullptr;
    QGroupBox *grpDepartemen = nullptr;
    QGroupBox *grpKaryawan = nullptr;
    QGroupBox *grpDevice = nullptr;
    QLineEdit *edtOptDepartemen = nullptr;
    QLineEdit *edtOptKaryawan = nullptr;
    QLineEdit *edtOptDevice = nullptr;
    QCheckBox *chkOptAllDepartemen = nullptr;
    QCheckBox *chkOptAllKaryawan = nullptr;
    QCheckBox *chkOptAllDevice = nullptr;
    QToolButton *btnOptCariDepartemen = nullptr;
    QToolButton *btnOptCariKaryawan = nullptr;
    QToolButton *btnOptCariDevice = nullptr;

    int Jenis() const { return FJenis; }
    void mniLapDataPresensiClick(QAction *Sender);
    void SetPilihan(QLineEdit *Edit, const QVariant &Key, const QString &Nama);
    static QVariant Kunci(const QLineEdit *Edit);

    void btnOptCariDepartemenClick();
    void btnOptCariKaryawanClick();
    void btnOptCariDeviceClick();
    void chkOptAllClick(QCheckBox *Box);
    void actPrepareDatasetExecute() override;

protected:
    void FormShow() override;

private:
    int FJenis = lpDataPresensi;
};

bool TampilLaporanPresensi();
