#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TKyKunci;

/// The statements of the attendance file import, apart from its widgets: the
/// stored column mapping (setambilfile), and the import of a file's rows into
/// scan_log with the matching of employees by their code, the creation
/// of missing employees in department 2 and the regeneration of that
/// department's schedule. Every statement goes through KyDB and raises the
/// server's error; the caller holds the transaction and shows the messages.
///
/// The mapped file columns become the work tables' columns, named after their
/// headers, always backquoted (see NamaKolom); the mapped names must be among
/// the file's columns. Cell values are bound, never written into a statement.
namespace AmbilPresensiSimpan {

/// Logical fields of the mapping, in the stored order of setambilfile.
inline const QStringList kItemDatabase{QStringLiteral("NIK"), QStringLiteral("TANGGAL JAM"), QStringLiteral("NAMA")};
/// The department that receives employees created by the import.
constexpr int kDepartemenBaru = 2;
/// Rows per statement of the steps over the whole file (and numbers of the
/// de-duplicated scans per statement of the store).
constexpr int kBarisPerBagian = 100000;
/// Seconds the import waits for another writer of the database to finish.
constexpr int kDetikTungguKunci = 5;

/// The file header names mapped to NIK, TANGGAL JAM and NAMA for check-in
/// files (Masuk) and check-out files (Pulang).
struct TPengaturanKolom
{
    QString NikMasuk, TanggalMasuk, NamaMasuk;
    QString NikPulang, TanggalPulang, NamaPulang;
};

/// Reads the stored mapping.
TPengaturanKolom BacaPengaturan();

/// Stores the mapping: Masuk and Pulang hold the header names for NIK,
/// TANGGAL JAM and NAMA in that order. A name the import cannot use (see
/// NamaKolom) is refused before anything is stored.
void SimpanPengaturan(const QStringList &Masuk, const QStringList &Pulang);

/// Rebuilds the per-connection copies itemmasuk and itempulang of the mapping.
void BuatItemPengaturan();

enum class THasilImport {
    Tersimpan,          // scans stored
    ShiftKosong,        // department 2 has no shift: the caller rolls back
    PengaturanBerbeda,  // check-in and check-out mappings name different columns: nothing imported
};

/// What a stored import did with the file's rows; Baru and Diganti are read
/// back from scan_log after the store.
struct TJumlahImport
{
    int Baris = 0;   // data rows of the file
    int Baru = 0;    // scans stored that were not stored before
    int Diganti = 0; // scans that were stored already: replaced, to be processed again
    int Ganda = 0;   // rows set aside: the same employee, date and time as an earlier row of the file
};

/// The backquoted column name for a file header ("TANGGAL JAM" gives
/// `TANGGAL JAM`, a backquote written twice), or an error naming what is
/// wrong: no name (the mapping is not chosen yet), more than 50 characters,
/// a blank at its end, a control character or one outside the basic plane.
QString NamaKolom(const QString &Header);

/// The position of the file column named Nama among Kolom (the file's header
/// names), compared as the server compares column names: letter case and
/// surrounding blanks aside; -1 when there is none.
int KolomFile(const QStringList &Kolom, const QString &Nama);

/// Imports the file's rows (Baris, one value per column of Kolom) into
/// scan_log. Mulai is the first day of the first month the schedule
/// generation rewrites; it rewrites thirteen months from there. A file whose
/// date-time column holds a text that is no date and time is refused whole,
/// naming its rows by NomorBaris (the row numbers the user sees; 1, 2, ...
/// when empty). An employee is matched by its code as written or padded to
/// nine characters, and created (padded) only when neither exists.
THasilImport ImportPresensi(const QStringList &Kolom, const QList<QStringList> &Baris, const QDate &Mulai,
                            const QStringList &NomorBaris = {}, TJumlahImport *Jumlah = nullptr);

/// The data rows of a file without a copy: Jumlah rows, Sel(row, column)
/// the text of a cell, columns as in the header list.
struct TSumberBaris
{
    int Jumlah = 0;
    std::function<QString(int, int)> Sel;
    /// The number the user sees for a row (1, 2, ... when not set).
    std::function<QString(int)> Nomor;
    /// True for a cell (row, column) of a formula without a result (none when not set).
    std::function<bool(int, int)> TanpaNilai;

    QString NomorBaris(int Row) const { return Nomor ? Nomor(Row) : QString::number(Row + 1); }
};
/// Told what the import does: a step, and for the copy of the rows how many
/// of Total are done (Total 0 for a step without a count).
using TProgres = std::function<void(const QString &Langkah, int Selesai, int Total)>;

/// The same, reading the rows from Baris and telling its progress. Kunci,
/// when given, is the database's write lock (TKyKunci::NamaDatabase): taken
/// before the rows are matched with the stored scans, or the import is
/// refused naming its holder. The caller keeps it until its transaction
/// has ended.
THasilImport ImportPresensi(const QStringList &Kolom, const TSumberBaris &Baris, const QDate &Mulai,
                            TJumlahImport *Jumlah, const TProgres &Progres, TKyKunci *Kunci = nullptr);

/// Why the stored mapping cannot serve an import: every item (NIK, TANGGAL
/// JAM, NAMA) without a file column, for MASUK and for PULANG, and how date
/// and time must be given; empty when every item has its column.
QString PesanPengaturanKurang(const TPengaturanKolom &P);

/// The information shown after a stored import: how many scans were stored
/// and set aside, and where they are processed.
QString PesanTersimpan(const TJumlahImport &Jumlah);

/// The warning for ShiftKosong, naming the department whose shifts are
/// missing, the employees (NIK, name, and whether new from the file, without
/// a department, or of which department) that have no schedule line, and
/// the two ways out. Read it before the caller rolls back: the new employees
/// are among them.
QString PesanShiftKosong();

} // namespace AmbilPresensiSimpan
