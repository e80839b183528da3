#pragma once

#include <QString>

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
/// Whether a line whose scheduled end lies Hours whole hours from now (either
/// side) is closed.
bool PerluDitutup(int Hours, TPresensiMode Mode);
