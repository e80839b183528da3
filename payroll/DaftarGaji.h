#pragma once

#include <QDate>
#include <QString>

class DataSet;

/// One pay period: its first and last day and whether it ends in the month
/// after the one it starts in.
struct TPeriodeGaji
{
    QDate Mulai;
    QDate Selesai;
    bool Berikutnya = false;
};

/// The pay period of a reference month from the period setting (start day,
/// end day, ends next month); without a setting the calendar month. A day
/// beyond the month's length gives the month's last day, a day below 1 the
/// first day.
TPeriodeGaji PeriodeGaji(const QDate &Referensi, bool AdaSetting, int Mulai, int Selesai, bool Berikutnya);
/// The same with the setting read from mst_periodegaji (its first row).
TPeriodeGaji BacaPeriodeGaji(const QDate &Referensi);

/// The pay list of the payroll window: the work table daftargajikaryawan, a
/// temporary table of the program's connection, one row per pay line of an employee. The lines of
/// an employee are grouped by their key `kunci`: "x-<idkaryawan>" for the
/// unpaid lines of the last run, "<idslip>-<idkaryawan>" for the lines read
/// back from a paid slip. Amounts are always positive; deductions are
/// subtracted where totals are formed.
namespace DaftarGaji {

/// Drops and creates daftargajikaryawan (empty).
void BuatTabel();
/// Fills the list after a computation (THitungGaji): the lines of the slips
/// already paid for the period, then the computed lines of every employee
/// not paid yet.
void Isi(const TPeriodeGaji &Periode);
/// Re-applies the extra lines (transtunjanganpotongan) of one unpaid
/// employee: removes the employee's list lines of extra items, allowances
/// and deductions and adds one line per extra row, numbered after the
/// employee's earnings and allowances.
void TerapkanTransTunjanganPotongan(int IdKaryawan, const TPeriodeGaji &Periode);
/// Removes an extra line (wajib 0) of an unpaid employee: the list line, its
/// transtunjanganpotongan row and its line of the last computation.
void HapusBarisTambahan(int IdKaryawan, int IdItem, const QString &Jenis);

/// The active employees the last run left out of the list (no line at all,
/// paid or unpaid), each with what the pay rules miss in their data, as a
/// message for the clerk; empty when nobody was left out. The built-in
/// administrator person (employee 1) is not counted.
QString KaryawanTertinggal();

/// The list query: one row per key with the take-home pay, restricted by the
/// filter fragments (each " and ..." or empty).
QString SQLDaftar(const QString &FilterKaryawan, const QString &FilterJabatan, const QString &FilterStatus);
/// Shows a list of pay rows as the payroll windows show it: the columns
/// "NIK", "Nama", "Jabatan", "Take Home Pay" (money), "Dibayarkan" (its check
/// box alone) and "Tgl Pembayaran"; every other field hidden.
void AturKolom(DataSet &Data);
/// The detail query: the lines of one key (the parameter ~kunci) by number,
/// deductions negative.
QString SQLDetail();

} // namespace DaftarGaji
