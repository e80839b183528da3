#pragma once

#include "PresensiAturan.h"
#include "PresensiData.h"

#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <functional>

class QLabel;

/// The engine's log ("ky.engine"): one line per phase of a run, off unless
/// switched on (QT_LOGGING_RULES="ky.engine.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPresensi)

/// The attendance engine: turns new scans of scan_log into the actual arrival
/// and departure times of the schedule lines in att_jadwal_log, and copies the
/// five parameters of the line's shift into the line. One run classifies the
/// new scans as check-ins and check-outs, pairs every check-out with its
/// check-in and its line, writes the remaining check-ins as arrivals, closes
/// lines left without a departure at their scheduled end, and fills missing
/// shift parameters.
///
/// A run reads what it needs once (the new scans, the recent scans and lines
/// of the employees concerned, the shifts), applies the rules in memory
/// employee by employee, and writes the changed flags and lines in batches,
/// all in one transaction: a failure leaves the database as it was. It uses
/// no table shared with other clients for its work.
///
/// The review window holds one in review mode for the employee chosen in its
/// list; the device-download window holds one in timed mode for every
/// employee.
class TPresensiEngine : public QObject
{
    Q_OBJECT
public:
    explicit TPresensiEngine(TPresensiMode Mode, QObject *parent = nullptr);

    TPresensiMode Mode() const { return m_mode; }
    /// The review engine's employee (the window's selected idkaryawan).
    int Karyawan() const { return m_karyawan; }
    void SetKaryawan(int IdKaryawan) { m_karyawan = IdKaryawan; }

    /// Called after each employee with the number done and the number of
    /// employees of the run, so that the window can show "n dari N" and keep
    /// painting.
    std::function<void(int Selesai, int Jumlah)> OnProgress;

    /// One run of the engine. False when it did not run: a run already going
    /// on, or (timed engine) the database's lock held by another computer
    /// (a restore, a download) for longer than kDetikTungguKunci; Tertunda()
    /// then says why. The review engine raises the message instead.
    bool HitungPresensi();
    /// Why the last run of the timed engine was put off (empty when it ran).
    QString Tertunda() const { return m_tertunda; }
    /// Seconds a run waits for the database's lock.
    static constexpr int kDetikTungguKunci = 5;

private:
    void Muat();
    /// An employee's new scans: the day and time of the first, and a mark
    /// of the set (number, sum and exclusive or of the row numbers).
    struct Menunggu
    {
        int hari = 0;
        Presensi::Detik waktu = 0;
        std::array<qint64, 3> tanda{};
    };
    /// Of the timed engine's employees with new scans, those a run would
    /// leave unchanged.
    QSet<int> TetapMenunggu(const QHash<int, Menunggu> &Baru);
    /// After a run: remembers the employees it read whose new scans it left.
    void IngatMenunggu();
    void MuatBaris(Presensi::Pegawai &K, int DariHari, int SampaiHari);
    /// Reads the employee's last check-in and check-out stored before the
    /// scans of the run, once, when a check-out needs them.
    void MuatScanSebelumnya(Presensi::Pegawai &K);
    void Klasifikasi(Presensi::Pegawai &K);
    TFaktaScan FaktaScan(const Presensi::Pegawai &K, const Presensi::Scan &S);
    void FaseKepulangan(Presensi::Pegawai &K);
    void CekKaryawanPulang(Presensi::Pegawai &K, Presensi::Detik Tc, Presensi::Detik Tp);
    void FaseKedatangan(Presensi::Pegawai &K);
    /// Whether the rules' result for the employee contradicts the schedule:
    /// an arrival far from its line's start, a departure before it, a line
    /// with a departure and no arrival, a line over 20 hours or ending
    /// before it begins, a scan left waiting inside a line's window.
    bool BertentanganJadwal(const Presensi::Pegawai &K) const;
    /// Classifies the employee's new scans from the lines' own windows.
    void KlasifikasiJendela(Presensi::Pegawai &K);
    /// Every line the rules wrote in keeping with its schedule, and nearer to
    /// it than the windows' result, keeps the rules' times (Aturan: the
    /// employee after the rules).
    void PertahankanAturan(Presensi::Pegawai &K, const Presensi::Pegawai &Aturan);
    void Simpan();

    const Presensi::Shift *ShiftById(int IdShift) const;
    Presensi::Parameter MuatParameter(int IdShift) const;
    Presensi::Parameter MuatParameter(int IdDepartemen, int IdShift) const;
    /// Makes sure the employee's lines of Hari are loaded (and of the day before).
    void PastikanBaris(Presensi::Pegawai &K, int Hari);

    TPresensiMode m_mode;
    QString m_tertunda;
    /// The server's time when the run began: lines ending later are not over.
    Presensi::Detik m_sekarang = 0;
    int m_karyawan = 0;
    /// Employees without lines already named to the user.
    QSet<int> m_disebut;
    /// Days without any line already named to the user.
    QSet<QString> m_tanggalDisebut;
    /// Days off with waiting scans already named ("id|dd-MM-yyyy").
    QSet<QString> m_liburDisebut;
    /// Employees with new scans found with a line (not looked up again).
    QSet<int> m_berjadwal;
    /// The employees the last run left waiting, with their new scans then.
    QHash<int, Menunggu> m_tetap;

    // One run's data.
    QVector<Presensi::Pegawai> m_karyawanList;
    QHash<int, Presensi::Shift> m_shift;
};

/// A progress callback for a window: Label shows "n dari N", and the window
/// repaints and its timers run between employees (user input waits until the
/// run is over, so that a run is never started inside another).
std::function<void(int Selesai, int Jumlah)> KemajuanPadaLabel(QLabel *Label);
