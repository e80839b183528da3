#pragma once

#include "PresensiData.h"

#include <QString>
#include <QVector>

/// The two engines that turn new scans into arrival and departure times: the
/// review engine of the attendance window works on the employee chosen there;
/// the timed engine of the device-download window works on every employee.
enum TPresensiMode { pmReview, pmTimed };

/// Seconds within which a second scan of an employee counts as the same scan
/// repeated (a finger put on the reader twice).
constexpr int kDetikUlangan = 300;

/// A line's own windows: its arrival lies from this many seconds before its
/// scheduled start until its end, its departure from its start until this
/// many seconds after its scheduled end.
constexpr int kDetikSebelumMulai = 2 * 3600;
constexpr int kDetikSesudahAkhir = 90 * 60;

/// What the classification knows about one new scan when it decides whether
/// the scan is a check-in or a check-out. Every value comes from the database
/// (the scan's own line, its day and the previous day); the decision itself
/// needs none.
struct TFaktaScan
{
    /// Shift of the line found for the scan, 0 when none.
    int Shift = 0;
    /// The line's shift ends on the next day.
    bool LewatHari = false;
    /// The shift's length in minutes plus 300 (300 for a line without a shift).
    int BatasMenit = 300;
    /// Highest check-in and check-out of the scan's day up to its time (0 = none).
    int LastIn = 0;
    int LastOut = 0;
    /// Highest check-in of the previous day, whatever its state (0 = none).
    int MasukKemarin = 0;
    /// The employee has a check-out on the scan's day.
    bool AdaPulangHariIni = false;
    /// The employee has a check-out on the previous day after MasukKemarin.
    bool AdaPulangKemarinSesudahnya = false;
    /// The employee has a line of the previous day that ends on the scan's
    /// day, and the scan lies nearer to that end than to the start of the
    /// line found for it: the scan can close that overnight line.
    bool MalamKemarinDekat = false;
    /// Whole minutes from the previous day's check-in to the scan.
    int MenitDariMasukKemarin = 0;
    /// The employee has a check-out between the previous day's check-in and
    /// this scan (both included).
    bool AdaPulangDiAntara = false;
    /// One of the employee's lines of the scan's day has a shift that ends on
    /// the next day.
    bool AdaShiftLewatHariHariIni = false;
};

/// The classification of one scan.
struct TKeputusanScan
{
    /// A check-out (pulang); otherwise a check-in (masuk).
    bool Pulang = false;
    /// No line was found for the scan: it stays new (no flag, proses 0) until
    /// a line exists for it.
    bool TanpaBaris = false;
    /// A check-in of an overnight shift on a day that already had its
    /// check-in and check-out: the employee's first scan of the next day
    /// becomes its check-out.
    bool PasangkanBesok = false;

    bool operator==(const TKeputusanScan &o) const = default;
};

/// Decides whether a new scan is a check-in or a check-out from the facts of
/// its day: a check-in of the same day still open makes it the check-out; a
/// day whose check-in was closed starts again with a check-in; the first scan
/// of a day may still close the previous day's shift (an overnight line of the
/// previous day that ended near the scan, or a day shift whose check-in lies
/// within the shift's length plus five hours).
TKeputusanScan PutuskanScan(const TFaktaScan &F);

/// The line an arrival is written to: the line found for it (Found), or the
/// next shift of the day (Next) when the employee arrived at most MaxMinutes
/// before that shift starts. Next 0 means there is no later shift that day.
int PilihShiftTujuan(int Found, int Next, int GapMinutes, int MaxMinutes);

/// Whole hours between a line's scheduled end and the present time from which
/// a line with an arrival and no departure is closed at its scheduled end:
/// 4 for the timed engine, 6 for the review engine.
int JamAmbangPenutupan(TPresensiMode Mode);
/// Whether a line whose scheduled end lies JamSesudahAkhir whole hours in the
/// past is closed at that end; negative: the end is still to come, and the
/// line stays open whatever the distance.
bool PerluDitutup(int JamSesudahAkhir, TPresensiMode Mode);

/// The windows classification: every line judged by its own windows (the
/// rules' constants and decisions, each a pure function of the line and the
/// scans' times).
namespace Presensi {

/// The cost of a missing arrival or departure: a line with both scans within
/// its windows always fits better than one with a single scan.
constexpr Detik kTanpaPasangan = 4 * 3600;
/// A scan more than this after the line's arrival is no repeat of it but a
/// departure, however early: the repeat interval.
constexpr Detik kDetikPulangAwal = kDetikUlangan;
/// An arrival scanned again (a finger that did not read at once) lies within
/// ten minutes of the first scan.
constexpr Detik kDetikMasukLagi = 10 * 60;

inline Detik Tengah(const Baris &B)
{
    return B.jadwalmasuk + (B.jadwalpulang - B.jadwalmasuk) / 2;
}

/// From two hours before the line's start to an hour and a half after its end.
bool DalamJendela(const Baris &B, Detik T);
/// The arrival window: from two hours before the start to the line's middle.
bool DalamJendelaMasuk(const Baris &B, Detik T);
/// The departure window: from the line's middle to an hour and a half after its end.
bool DalamJendelaPulang(const Baris &B, Detik T);

/// How far T lies from the line's start as its arrival, and from its end as
/// its departure. Arriving late or leaving early fits worse than arriving
/// early or staying on: a scan just before a start is an arrival, one just
/// after an end a departure.
Detik JarakMasuk(const Baris &B, Detik T);
Detik JarakPulang(const Baris &B, Detik T);
/// The cost of T as the line's departure: its distance, below that of a
/// missing departure however early it is (a departure paid short fits
/// better than a line paid whole without one).
Detik BiayaPulang(const Baris &B, Detik T);

/// How well T fits the line as its departure (Pulang) or its arrival: the
/// measure by which one scan that two lines could hold goes to one of them
/// (a departure after the end at half its distance: staying on is common).
Detik BiayaPakai(const Baris &B, Detik T, bool Pulang);

/// The one place that says what an early departure is: a scan in the line's
/// first half, after its start and more than the repeat interval after its
/// arrival Masuk (none: no early departure).
bool PulangAwal(const Baris &B, Detik Masuk, Detik T);

/// A line whose end is still to come at Sekarang has no departure to miss:
/// a scan T before that end is a break or an early departure that a later
/// run tells apart.
bool SebelumAkhir(const Baris &B, Detik T, Detik Sekarang);

/// Choose arrival: of the scans T[I..K] that one line takes (in time order),
/// the index of its arrival, or -1: the first of them when it lies in the
/// line's first half and before the arrival the line already has.
int PilihMasuk(const Baris &B, const QVector<Detik> &T, int I, int K);

/// Choose departure: of the scans T[I..K] a line takes with its arrival at
/// index Masuk (-1: none from these), the index of its departure (-1: none),
/// or Tunggu when the scans after the arrival must wait for a later run (the
/// line not over yet, or an early departure before the line's departure
/// window has passed). The last scan, or the first of a repeat at the end.
struct TPilihPulang
{
    int Indeks = -1;
    bool Tunggu = false;
    bool operator==(const TPilihPulang &o) const = default;
};
TPilihPulang PilihPulang(const Baris &B, const QVector<Detik> &T, int I, int K, int Masuk, Detik Sekarang);

/// The cost of the scans T[I..K] as one line's block: arrival and departure
/// as chosen above, the scans between being repeats and breaks (strays when
/// the line has no arrival).
Detik BiayaBlok(const Baris &B, const QVector<Detik> &T, int I, int K, Detik Sekarang);

/// Split day: whether the scans A < C, the first after line X and the second
/// before line Y (X ends no later than Y starts), are X's departure and Y's
/// arrival rather than one arrival scanned twice: further apart than that,
/// A in X's departure window and C in Y's early arrival window (before its
/// start).
bool PulangLaluMasuk(const Baris &X, const Baris &Y, Detik A, Detik C);

/// Whether a scan T within the repeat interval after the scan Sebelum is
/// kept apart from it rather than merged: Sebelum lies in one line's
/// departure window and T in the arrival window of a line starting at or
/// after that line's end, before its start (the morning's departure and the
/// afternoon's arrival of a split day).
bool BukanUlangan(const QVector<Baris> &Lines, Detik Sebelum, Detik T);

/// A shift worked off the roster: whether the scans A < C of a day are a
/// plausible pair (an hour to sixteen hours apart) that the line's windows
/// do not hold as its arrival and departure.
bool PasanganLuarJadwal(const Baris &B, Detik A, Detik C);

/// One scan on one line: of the times in Scans that two or more lines hold
/// (as arrival or departure), one line keeps it: a line on which it makes a
/// pair with another scan before one it gives a single time, then the line
/// it fits best (BiayaPakai; the earlier line on a tie); the others lose it.
/// Gives the indexes of the lines changed.
QVector<int> SatuScanSatuBaris(QVector<Baris> &Lines, const QVector<Detik> &Scans);

} // namespace Presensi
