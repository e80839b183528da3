#pragma once

#include <QDate>
#include <QString>
#include <QTime>

/// The schedule statements that the schedule window and the overview run,
/// kept apart from their widgets: the per-connection work list of employees
/// (daftarkaryawandepartement), the month-by-month generation of a
/// department's schedule lines, the clean-up before a line list is shown, and
/// the overview's month grid statement. Every statement goes through KyDB and
/// raises the server's error; nothing here asks the user anything.
namespace JadwalProses {

/// The work list's table name.
inline const QString kDaftar = QStringLiteral("daftarkaryawandepartement");

/// Drops any table of that name and creates the temporary work list again (empty).
void BuatDaftarKaryawan();
/// Rebuilds the work list from the active employees of the department
/// (empty when IdDepartemen is 0 or less).
void IsiDaftarKaryawan(int IdDepartemen);
/// Puts one employee into the work list under the department, when active.
void TambahDaftarKaryawan(int IdKaryawan, int IdDepartemen);
/// Takes the employee out of the department at once and out of the work list.
void HapusDaftarKaryawan(int IdKaryawan);

/// Builds the department's schedule for every month from Dari's month to
/// Sampai's month: moves the work list's employees into the department,
/// deletes the department's lines of each month (posted ones too), sets the
/// work list's scans of the month back to unprocessed, lets
/// sp_prosesjadwal_dep make the lines, writes the shifts' times on them, moves
/// the ends of next-day shifts to the next day, and deletes every line of the
/// built-in employee 1. Fails before any change when IdDepartemen is not
/// above 0; otherwise stops at the first failing statement.
void ProsesJadwal(int IdDepartemen, const QDate &Dari, const QDate &Sampai);

/// Deletes the employee's lines dated F..L without arrival and departure
/// whose shift is not one of the department's (day-off lines included).
void HapusTanpaShiftDepartemen(int IdKaryawan, int IdDepartemen, const QDate &F, const QDate &L);

/// The line's scheduled start and end for a shift: Tanggal with the start's
/// hour and minute, and Tanggal (the next day for a next-day shift) with the
/// end's hour and minute.
QDateTime JadwalMasuk(const QDate &Tanggal, const QTime &Mulai);
QDateTime JadwalPulang(const QDate &Tanggal, const QTime &Selesai, bool LewatHari);

/// The overview's month grid statement for the department and the month of
/// Bulan: NIK, Nama, one column per day ("1".."31") with the day's shift
/// codes, then ID, iddepartemen, namadepartemen, tglakhir and bulan.
QString SQLJadwalKaryawan(int IdDepartemen, const QDate &Bulan);

} // namespace JadwalProses
