#pragma once

#include "PresensiAturan.h"
#include "PresensiData.h"

#include <QPair>

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

/// The line an arrival counts for: the next shift of the day (Next) when the
/// employee came at most MaxMinutes before its start, else the line found
/// (Found); with no next shift (0), the line found. The reference's own
/// reading of the rules, not the engine's.
inline int ShiftTujuanBertahap(int Found, int Next, int GapMinutes, int MaxMinutes)
{
    const bool dalamJendelaPindah = Next != 0 && GapMinutes <= MaxMinutes;
    return dalamJendelaPindah ? Next : Found;
}

/// The attendance rules carried out statement by statement, one lookup on the
/// server for every question, as the engine used to run: the reference the
/// program's engine is compared with. One run classifies the new scans as
/// check-ins and check-outs (CekMasukPulang), pairs every check-out with its
/// check-in and its line (CekKaryawanPulang), writes the remaining check-ins
/// as arrivals, closes lines left without a departure at their scheduled end,
/// and fills missing shift parameters.
///
/// It works through the program's connection (KyDB) with the per-connection
/// work tables scan_log_temp, shifttemp and presensi_temp, and without a
/// transaction. SetTanpaPerbaikan(true) runs the rules as they stood before
/// their mends (an overnight line closing the previous day's check-in
/// whatever its times, no repeated scans, every write replacing the line's
/// times, no line for a scan past the day's lines after a check-out, scans
/// without a line consumed), so that a test can show what the mends keep.
class TPresensiBertahap : public QObject
{
    Q_OBJECT
public:
    explicit TPresensiBertahap(TPresensiMode Mode, QObject *parent = nullptr);

    TPresensiMode Mode() const { return m_mode; }
    /// The review engine's employee (the window's selected idkaryawan).
    int Karyawan() const { return m_karyawan; }
    void SetKaryawan(int IdKaryawan) { m_karyawan = IdKaryawan; }
    /// Pause before each employee of the classification, in milliseconds
    /// (5000 by default). Timers keep running during it; user input waits.
    int JedaMs() const { return m_jedaMs; }
    void SetJedaMs(int Ms) { m_jedaMs = Ms; }

    /// Called with the employee id whose check-outs are being matched (the
    /// window shows it in its label lbl4).
    std::function<void(int IdKaryawan)> OnProgress;

    bool TanpaPerbaikan() const { return m_tanpaPerbaikan; }
    void SetTanpaPerbaikan(bool On) { m_tanpaPerbaikan = On; }

    /// One run of the engine.
    void HitungPresensi();
    /// Rebuilds the per-connection snapshot scan_log_temp of all of scan_log.
    void scan_log_temp();
    /// Classifies the new scans as check-ins and check-outs.
    void CekMasukPulang();
    /// Matches the check-out selected by the run state with its check-in and
    /// writes both into the line they belong to.
    void CekKaryawanPulang();

private:
    using Parameter = Presensi::Parameter;

    // Driver steps (PresensiBertahap.cpp).
    void FaseKepulangan();
    void FaseKedatangan();
    void PerbaikiParameter();
    void IsiPresensiTemp(bool Kepulangan);
    void IsiShiftTemp(const QString &Select);
    /// The first shifttemp row starting after DateTimeText: its shift and the
    /// whole minutes from its start to that time; {0, 0} when none.
    QPair<int, int> ShiftBerikut(const QString &DateTimeText);
    Parameter MuatParameter(const QString &Where);
    static QString SetParameter(const Parameter &P);
    /// The condition under which a line's departure is replaced by T.
    static QString PulangTerakhir(const QString &T);

    // Classification (PresensiBertahapKlasifikasi.cpp).
    TFaktaScan FaktaScan(int Absen, const QString &T, const QString &D, int X);

    TPresensiMode m_mode;
    int m_karyawan = 0;
    int m_jedaMs = 5000;
    bool m_tanpaPerbaikan = false;
    /// Employees without lines already named to the user.
    QSet<int> m_disebut;

    // Run state.
    int m_idKaryawan = 0;
    int m_idDepartemen = 0;
    int m_pulang = 0;
};
