#pragma once

#include "PresensiAturan.h"

#include <QDate>
#include <QSet>
#include <QString>

/// Steps of an engine run that work on the whole of att_jadwal_log with one
/// statement or a few, the same for every way of running the engine.
namespace PresensiLangkah {

/// The first date a scan can have.
inline constexpr const char *kTanggalMungkin = "2000-01-01";

/// Deletes every line without a shift (days off, placeholders).
void HapusBarisTanpaShift();

/// After a schedule line of the employee's day Tanggal was changed, made or
/// deleted: the lines of that day and the days on either side lose the
/// times a run wrote, and the employee's scans from the day before to two
/// days after (an overnight line's departure) become new again, strays
/// included, so that the next run, timed or review, classifies them against
/// the lines as they are now. Lines edited by hand (manual) or posted, and
/// the lines of the days beyond, keep their times and the scans they hold.
/// Runs in the caller's transaction.
void BukaUlangHari(int IdKaryawan, const QDate &Tanggal);

/// The ids of employees with new scans and no line at all (also enrolment 0,
/// a test finger). Berjadwal, where given, holds the employees already found
/// with a line: they are not looked up again, and those found now are added.
QList<int> KaryawanTanpaJadwal(QSet<int> *Berjadwal);
/// The new scans of the enrolments among Ids that have no employee (no row in
/// mst_karyawan; 0 is a terminal's test finger) are set aside (proses 10,
/// masuk 2), so that no run reads them again while their enrolment has none.
void SisihkanTanpaKaryawan(const QList<int> &Ids);
/// The scans set aside that way whose enrolment has an employee now (made
/// in the employee window, taken from a terminal, restored) become new
/// again (the review engine only its employee's). One look per employee
/// into the scans' employee-and-check-in index.
void BukaScanKaryawanBaru(TPresensiMode Mode, int Karyawan);

/// Of Ids, those not yet in Disebut; they are added to it.
QList<int> BelumDisebut(const QList<int> &Ids, QSet<int> &Disebut);
/// The employees with new scans and no line at all not yet in Disebut.
QList<int> KaryawanTanpaJadwalBaru(QSet<int> &Disebut);
/// The warning that names them.
void SebutTanpaJadwal(const QList<int> &Ids);

/// New scans dated before kTanggalMungkin (a terminal whose clock was reset:
/// 1970-01-01, 0000-00-00) are set aside as consumed, so that no run pairs
/// them; the review engine only its employee's. Gives "id|date time" of each.
QStringList SisihkanTanggalMustahil(TPresensiMode Mode, int Karyawan);
/// The warning that names them.
void SebutTanggalMustahil(const QStringList &Scans);

/// The days of new scans on which nobody has a line, as dd-MM-yyyy, that are
/// not yet in Disebut; they are added to it. Such scans keep waiting. Scans
/// of employees without any line (TanpaJadwal) are left out: those employees
/// are named.
QStringList TanggalTanpaJadwalBaru(QSet<QString> &Disebut, const QList<int> &TanpaJadwal);
/// After a run: the days of scans still waiting on which their employee has
/// no line while others have (a day off), as "id|dd-MM-yyyy", not yet in
/// Disebut; they are added to it. Employees without any line (TanpaJadwal)
/// and the days in NamedDays (nobody's) are left out.
QStringList HariLiburBaru(QSet<QString> &Disebut, const QList<int> &TanpaJadwal, const QSet<QString> &NamedDays);
/// The warning that names them: the days nobody has a line for, then each
/// employee's day off with scans.
void SebutTanggalTanpaJadwal(const QStringList &Days, const QStringList &DaysOff = {});

/// A line with an arrival and no departure gets its scheduled end once that
/// end lies the engine's number of whole hours in the past; a line whose end
/// is still to come stays open.
void TutupBarisTerbuka(TPresensiMode Mode);

/// Lines with both times whose shift parameters are missing or not positive
/// get them from their shift, one month of one employee and shift at a time
/// (the review engine only those of its employee). The timed engine finds
/// them through the parameters' indexes: the time does not grow with the
/// years of complete lines in the table.
void PerbaikiParameter(TPresensiMode Mode, int Karyawan);

} // namespace PresensiLangkah
