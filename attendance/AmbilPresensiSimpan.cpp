#include "AmbilPresensiSimpan.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyStoredProc.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <QRegularExpression>
#include <QVariantMap>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace AmbilPresensiSimpan {

namespace {

// The date-time pattern of the files' TANGGAL JAM column, as the server reads it.
const QString kPolaTanggal = QStringLiteral("'%d/%m/%Y %H:%i:%s'");
// Employees a warning names at most; more are shown as "...".
constexpr int kKaryawanDisebut = 20;
// The longest column name the server takes; setambilfile holds 50 characters.
constexpr int kPanjangNamaKolom = 50;

void Exec(const QString &Sql)
{
    KyDB->ExecSQL(Sql);
}

QString Num(int N)
{
    return QString::number(N);
}

QString Kode(const QString &Kolom)
{
    return QStringLiteral("LPAD(a.%1, 9, '0')").arg(Kolom);
}

QString Waktu(const QString &Kolom)
{
    return QStringLiteral("STR_TO_DATE(a.%1, %2)").arg(Kolom, kPolaTanggal);
}

[[noreturn]] void Gagal(const QString &Text)
{
    throw std::runtime_error(Text.toStdString());
}

// Rows per insert statement when the file's rows are copied to the work table.
constexpr int kBarisPerPernyataan = 2000;
// Rows per statement of the steps over the whole file.
constexpr int kBarisPerLangkah = 100000;
// The text columns of the work tables: the character set of mst_karyawan, so
// that the code is compared with the employees' key as it is.
const QString kTeks = QStringLiteral("varchar(100) CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci");

/// Runs Langkah over rows [0, Jumlah) in parts of kBarisPerLangkah, with the
/// part's first row and the first row after it as numbers, and reports the
/// progress between parts, so that the window is painted meanwhile.
void PerBagian(int Jumlah, const QString &Teks, const TProgres &Progres,
               const std::function<void(const QString &Dari, const QString &Sampai)> &Langkah)
{
    for (int mulai = 0; mulai < Jumlah; mulai += kBarisPerLangkah) {
        Langkah(Num(mulai), Num(mulai + kBarisPerLangkah));
        if (Progres)
            Progres(Teks, qMin(Jumlah, mulai + kBarisPerLangkah), Jumlah);
    }
}

/// Copies the file's rows into fileabsensitxt1: the mapped cells (Sumber
/// gives the file column of each work column) and the row's index in `baris`.
/// Values are written as literals escaped by the database driver.
void IsiFileAbsensi(const QStringList &Kolom, const QList<int> &Sumber, const TSumberBaris &Baris,
                    const TProgres &Progres)
{
    const QString awal = QStringLiteral("INSERT INTO fileabsensitxt1 (baris, %1) VALUES ").arg(Kolom.join(QStringLiteral(", ")));
    if (Baris.Jumlah == 0) {
        // A file without data rows: the statement has no row and the server refuses it.
        Exec(awal);
        return;
    }
    const QSqlDriver *driver = KyDB->FDBCon->Db().driver();
    QSqlField sel(QString(), QMetaType(QMetaType::QString));
    QString sql;
    for (int mulai = 0; mulai < Baris.Jumlah; mulai += kBarisPerPernyataan) {
        const int akhir = qMin(Baris.Jumlah, mulai + kBarisPerPernyataan);
        sql = awal;
        for (int r = mulai; r < akhir; ++r) {
            if (r > mulai)
                sql += QLatin1Char(',');
            sql += QLatin1Char('(') + QString::number(r);
            for (const int c : Sumber) {
                // An empty cell is NULL, as a bound empty text always was.
                const QString teks = Baris.Sel(r, c);
                sel.setValue(teks.isEmpty() ? QVariant() : QVariant(teks));
                sql += QLatin1Char(',') + driver->formatValue(sel);
            }
            sql += QLatin1Char(')');
        }
        Exec(sql);
        if (Progres)
            Progres(QStringLiteral("Menyalin baris file"), akhir, Baris.Jumlah);
    }
}

/// Fills fileabsensitxt2 from fileabsensitxt1: each row with its date and
/// time, its employee and the number of a scan already stored for that
/// employee at the same date and time (0 when none). An employee's code
/// matches as the file writes it ("1002") or padded to nine characters
/// ("000001002"); when both exist the code as written wins.
void Cocokkan(const QStringList &Kolom, const QString &N, const QString &T, int Jumlah, const TProgres &Progres)
{
    QStringList pilih;
    for (const QString &k : Kolom)
        pilih << QStringLiteral("a.") + k;
    // (The file's column names are inserted in one pass with the part's
    // rows, so that a "%" in a name is never taken for a placeholder.)
    PerBagian(Jumlah, QStringLiteral("Mencocokkan karyawan dan scan"), Progres, [&](const QString &Dari, const QString &Sampai) {
        Exec(QStringLiteral("INSERT INTO fileabsensitxt2 (%1, baris, waktu, idkaryawan, noabsen) "
                            "SELECT %2, a.baris, a.waktu, IFNULL(b1.idkaryawan, b2.idkaryawan), IFNULL(c.absen, 0) "
                            "FROM (SELECT x.*, STR_TO_DATE(x.%3, %4) AS waktu FROM fileabsensitxt1 x "
                            "WHERE x.baris >= %6 AND x.baris < %7) a "
                            "LEFT JOIN `mst_karyawan` b1 ON b1.nik = a.%5 "
                            "LEFT JOIN `mst_karyawan` b2 ON b2.nik = LPAD(a.%5, 9, '0') "
                            "LEFT JOIN `scan_log` c ON c.idkaryawan = IFNULL(b1.idkaryawan, b2.idkaryawan) "
                            "AND c.tanggal = DATE(a.waktu) AND c.jam = TIME(a.waktu)")
                 .arg(Kolom.join(QStringLiteral(", ")), pilih.join(QStringLiteral(", ")), T, kPolaTanggal, N, Dari,
                      Sampai));
    });
}

/// The labels of the rows whose date-time text the server cannot read with
/// the files' pattern as a real date: such rows would be stored as scans on
/// 0000-00-00. Date arithmetic gives NULL for no date, a zero date and an
/// impossible one ("31/02/2024"), which STR_TO_DATE alone lets through.
QStringList TanggalSalah(const QString &T, const TSumberBaris &Baris)
{
    QStringList salah;
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(
        QStringLiteral("SELECT baris FROM fileabsensitxt1 WHERE STR_TO_DATE(%1, %2) + INTERVAL 0 SECOND IS NULL "
                       "ORDER BY baris LIMIT 21")
            .arg(T, kPolaTanggal)));
    if (!q)
        Gagal(QStringLiteral("Tidak ada koneksi ke database"));
    for (q->First(); !q->Eof(); q->Next()) {
        salah << Baris.NomorBaris(q->Field(0)->AsInteger());
    }
    return salah;
}

/// Regenerates department 2's schedule lines for the thirteen months from
/// Mulai. False when the department has no shift.
bool ProsesJadwalDepartemen(const QDate &Mulai)
{
    const QString d = Num(kDepartemenBaru);
    if (KyDB->GetData(QStringLiteral("select if(idshift is null,0, idshift) from att_shift where iddepartemen = %1").arg(d),
                      ftInteger)
            .toInt() == 0)
        return false;

    const QDate akhir = Mulai.addMonths(12);
    std::unique_ptr<DataSet> shift(KyDB->GetROQuery(
        QStringLiteral("select if(idshift is null, 0,idshift) as idshift, jammulai,jamselesai, lewathari "
                       "from att_shift where iddepartemen = %1 order by idshift")
            .arg(d)));
    if (!shift)
        Gagal(QStringLiteral("Tidak ada koneksi ke database"));

    for (QDate bulan = Mulai; bulan <= akhir; bulan = bulan.addMonths(1)) {
        const QString dalamBulan = QStringLiteral("month(tanggal) = %1 and year(tanggal) = %2")
                                       .arg(Num(bulan.month()), Num(bulan.year()));
        Exec(QStringLiteral("delete from att_jadwal_log where iddepartemen = %1 and %2").arg(d, dalamBulan));
        Exec(QStringLiteral("UPDATE `scan_log` SET proses = 0 WHERE %1 AND idkaryawan IN "
                            "(SELECT idkaryawan FROM `mst_karyawan` WHERE iddept = %2 AND statusaktif = 'aktif')")
                 .arg(dalamBulan, d));
        KyDB->FProc->SetStoredProcName(QStringLiteral("sp_prosesjadwal_dep"));
        KyDB->FProc->SetParam(QStringLiteral("_blntahun"), bulan);
        KyDB->FProc->SetParam(QStringLiteral("_iddepartemen"), kDepartemenBaru);
        KyDB->FProc->ExecProc();
        for (shift->First(); !shift->Eof(); shift->Next()) {
            const QString jamMulai = FormatTimeOnly(QStringLiteral("hh:nn:ss"),
                                                    QDateTime(bulan, shift->FieldByName(QStringLiteral("jammulai"))->AsVariant().toTime()));
            const QString jamSelesai = FormatTimeOnly(
                QStringLiteral("hh:nn:ss"), QDateTime(bulan, shift->FieldByName(QStringLiteral("jamselesai"))->AsVariant().toTime()));
            Exec(QStringLiteral("update att_jadwal_log set jadwalmasuk = TIMESTAMP(DATE(tanggal), '%1'), "
                                "jadwalpulang = TIMESTAMP(DATE(tanggal), '%2') "
                                "where iddepartemen = %3 and idshift = %4 and %5")
                     .arg(jamMulai, jamSelesai, d, Num(shift->FieldByName(QStringLiteral("idshift"))->AsInteger()),
                          dalamBulan));
        }
    }
    Exec(QStringLiteral("delete from att_jadwal_log where idkaryawan = 1"));
    // Next-day shifts end on the day after their start.
    for (shift->First(); !shift->Eof(); shift->Next()) {
        if (shift->FieldByName(QStringLiteral("lewathari"))->AsInteger() != 1)
            continue;
        Exec(QStringLiteral("update att_jadwal_log set jadwalpulang = TIMESTAMP(DATE(jadwalmasuk) + INTERVAL 1 DAY, "
                            "TIME(jadwalpulang)) where iddepartemen = %1 and idshift = %2 "
                            "and tanggal >= %3 and tanggal < %4")
                 .arg(d, Num(shift->FieldByName(QStringLiteral("idshift"))->AsInteger()),
                      QuoteDate(QStringLiteral("yyyy-mm-dd"), Mulai),
                      QuoteDate(QStringLiteral("yyyy-mm-dd"), Mulai.addMonths(13))));
    }
    return true;
}

} // namespace

int KolomFile(const QStringList &Kolom, const QString &Nama)
{
    for (int i = 0; i < Kolom.size(); ++i)
        if (Kolom.at(i).trimmed().compare(Nama.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString NamaKolom(const QString &Header)
{
    if (Header.isEmpty())
        Gagal(QStringLiteral("Pengaturan kolom belum lengkap: pilih kolom file untuk NIK, TANGGAL JAM dan NAMA pada "
                             "halaman \"Pengaturan Kolom\", lalu tekan Simpan."));
    // The server holds a column name of up to 64 characters of the basic
    // plane, without control characters and not ending in a blank; inside
    // backquotes anything else is a name, a backquote written twice.
    const bool kontrol = std::any_of(Header.cbegin(), Header.cend(),
                                     [](QChar c) { return c.unicode() < 0x20 || c.isSurrogate(); });
    if (Header.size() > kPanjangNamaKolom || kontrol || Header.back().isSpace())
        Gagal(QStringLiteral("Nama kolom file tidak dapat dipakai: \"%1\"\r\nNama kolom paling banyak %2 huruf, "
                             "tanpa spasi di akhir dan tanpa karakter khusus: ubah judul kolom itu di file.")
                  .arg(Header, QString::number(kPanjangNamaKolom)));
    return QLatin1Char('`') + QString(Header).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

TPengaturanKolom BacaPengaturan()
{
    TPengaturanKolom p;
    std::unique_ptr<DataSet> q(
        KyDB->GetROQuery(QStringLiteral("select kolom_masuk1, kolom_masuk2, kolom_pulang2 from setambilfile")));
    if (!q)
        Gagal(QStringLiteral("Tidak ada koneksi ke database"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString item = q->FieldByName(QStringLiteral("kolom_masuk1"))->AsString();
        const QString masuk = q->FieldByName(QStringLiteral("kolom_masuk2"))->AsString();
        const QString pulang = q->FieldByName(QStringLiteral("kolom_pulang2"))->AsString();
        if (item == kItemDatabase.at(0)) {
            p.NikMasuk = masuk;
            p.NikPulang = pulang;
        } else if (item == kItemDatabase.at(1)) {
            p.TanggalMasuk = masuk;
            p.TanggalPulang = pulang;
        } else if (item == kItemDatabase.at(2)) {
            p.NamaMasuk = masuk;
            p.NamaPulang = pulang;
        }
    }
    return p;
}

void SimpanPengaturan(const QStringList &Masuk, const QStringList &Pulang)
{
    // A name the import would refuse is refused now, not at the next import.
    // Blanks around a header are no part of its name (see KolomFile).
    QStringList masuk, pulang;
    for (const QString &nama : Masuk)
        NamaKolom(masuk.emplace_back(nama.trimmed()));
    for (const QString &nama : Pulang)
        NamaKolom(pulang.emplace_back(nama.trimmed()));
    for (int i = 0; i < kItemDatabase.size(); ++i)
        KyDB->ExecSQL(QStringLiteral("update setambilfile  set kolom_masuk2  = :kolom where kolom_masuk1 = \"%1\"")
                          .arg(kItemDatabase.at(i)),
                      QVariantMap{{QStringLiteral("kolom"), masuk.value(i)}});
    for (int i = 0; i < kItemDatabase.size(); ++i)
        KyDB->ExecSQL(QStringLiteral("update setambilfile  set kolom_pulang2  = :kolom where kolom_pulang1 = \"%1\"")
                          .arg(kItemDatabase.at(i)),
                      QVariantMap{{QStringLiteral("kolom"), pulang.value(i)}});
}

void BuatItemPengaturan()
{
    for (const auto &[tabel, asal] : {std::pair{QStringLiteral("itemmasuk"), QStringLiteral("masuk")},
                                      std::pair{QStringLiteral("itempulang"), QStringLiteral("pulang")}}) {
        Exec(QStringLiteral("drop temporary table if exists %1").arg(tabel));
        Exec(QStringLiteral("create temporary table %1 (kolom1 varchar(50), kolom2 varchar(50), "
                            "nomor int(11) not null auto_increment primary key)")
                 .arg(tabel));
        Exec(QStringLiteral("insert into ") + tabel + QStringLiteral(" (kolom1, kolom2) (select kolom_") + asal +
             QStringLiteral("1, kolom_") + asal + QStringLiteral("2 from setambilfile)"));
    }
}

QString PesanShiftKosong()
{
    const QString d = Num(kDepartemenBaru);
    QString departemen =
        KyDB->GetData(QStringLiteral("select namadepartemen from mst_departemen where iddepartemen = %1").arg(d), ftString)
            .toString()
            .trimmed();
    if (departemen.isEmpty())
        departemen = d;
    QStringList karyawan;
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(
        QStringLiteral("select nik, nama from mst_karyawan where idkaryawan > 1 and "
                       "idkaryawan not in (select idkaryawan from att_jadwal_log) order by nik limit %1")
            .arg(kKaryawanDisebut + 1)));
    if (q)
        for (q->First(); !q->Eof(); q->Next())
            karyawan << QStringLiteral("%1 - %2").arg(q->FieldByName(QStringLiteral("nik"))->AsString(),
                                                       q->FieldByName(QStringLiteral("nama"))->AsString());
    if (karyawan.size() > kKaryawanDisebut) {
        karyawan.resize(kKaryawanDisebut);
        karyawan << QStringLiteral("...");
    }
    return QStringLiteral("Shift Masih Kosong pada departemen %1: jadwal karyawan berikut tidak dapat dibuat:\r\n%2")
        .arg(departemen, karyawan.join(QStringLiteral("\r\n")));
}

QString PesanTersimpan(const TJumlahImport &Jumlah)
{
    QString pesan = QStringLiteral("Data Absensi Berhasil Disimpan\r\n\r\n%1 scan disimpan: %2 baru, %3 sudah ada dan "
                                   "akan diproses ulang.")
                        .arg(Jumlah.Baru + Jumlah.Diganti)
                        .arg(Jumlah.Baru)
                        .arg(Jumlah.Diganti);
    if (Jumlah.Ganda > 0)
        pesan += QStringLiteral("\r\n%1 baris disisihkan karena sama dengan baris lain di file (karyawan, tanggal dan "
                                "jam yang sama).")
                     .arg(Jumlah.Ganda);
    return pesan + QStringLiteral("\r\n\r\nScan ini belum tampil di Data Scan dan Data Presensi sampai diproses: "
                                  "otomatis oleh siklus di jendela \"Ambil Finger\", atau per karyawan dengan "
                                  "\"Proses Presensi\" di Data Presensi.");
}

THasilImport ImportPresensi(const QStringList &Header, const QList<QStringList> &Baris, const QDate &Mulai,
                            const QStringList &NomorBaris, TJumlahImport *Jumlah)
{
    TSumberBaris sumber{int(Baris.size()), [&](int r, int c) { return Baris.at(r).value(c); }, {}, {}};
    if (!NomorBaris.isEmpty())
        sumber.Nomor = [&](int r) { return r < NomorBaris.size() ? NomorBaris.at(r) : QString::number(r + 1); };
    return ImportPresensi(Header, sumber, Mulai, Jumlah, {});
}

THasilImport ImportPresensi(const QStringList &Header, const TSumberBaris &Baris, const QDate &Mulai,
                            TJumlahImport *Jumlah, const TProgres &Progres)
{
    const TPengaturanKolom p = BacaPengaturan();

    // The work tables hold the mapped columns only: a header of another
    // column, whatever it says, never reaches a statement.
    QStringList kolom;
    QList<int> sumber; // the file column of each work column
    const auto petakan = [&](const QString &nama) {
        const QString k = NamaKolom(nama);
        const int i = KolomFile(Header, nama);
        if (i < 0)
            Gagal(QStringLiteral("Kolom \"%1\" tidak ada di file. Pilih kolom file yang benar pada halaman "
                                 "\"Pengaturan Kolom\", lalu tekan Simpan.")
                      .arg(nama));
        for (int j = i + 1; j < Header.size(); ++j)
            if (KolomFile({Header.at(j)}, nama) == 0)
                Gagal(QStringLiteral("Kolom \"%1\" ada dua kali di file: beri setiap kolom judul sendiri.").arg(nama));
        const int ada = int(sumber.indexOf(i));
        if (ada >= 0)
            return kolom.at(ada);
        kolom << k;
        sumber << i;
        return k;
    };
    const QString N = petakan(p.NikMasuk);
    const QString T = petakan(p.TanggalMasuk);
    const QString M = petakan(p.NamaMasuk);

    // Work tables are temporary and dropped as temporary tables, and emptied
    // with DELETE, so that none of these statements ends the caller's transaction.
    QStringList definisi;
    for (const QString &k : kolom)
        definisi << k + QLatin1Char(' ') + kTeks;
    Exec(QStringLiteral("drop temporary table if exists fileabsensitxt1"));
    Exec(QStringLiteral("create temporary table if not exists fileabsensitxt1 (baris int(11) not null primary key, %1)")
             .arg(definisi.join(QStringLiteral(", "))));
    IsiFileAbsensi(kolom, sumber, Baris, Progres);

    // Rows whose date and time cannot be read are refused before anything is written.
    const QStringList salah = TanggalSalah(T, Baris);
    if (!salah.isEmpty()) {
        const QString daftar = salah.size() > 20 ? salah.mid(0, 20).join(QStringLiteral(", ")) + QStringLiteral(", ...")
                                                 : salah.join(QStringLiteral(", "));
        Gagal(QStringLiteral("Kolom %1 tidak berisi tanggal dan jam (tgl/bln/tahun jam:menit:detik) pada baris: %2\r\n"
                             "Tidak ada data yang disimpan.")
                  .arg(p.TanggalMasuk, daftar));
    }

    const auto langkah = [&](const QString &teks) {
        if (Progres)
            Progres(teks, 0, 0);
    };
    langkah(QStringLiteral("Mencocokkan karyawan dan scan"));
    Exec(QStringLiteral("drop temporary table if exists fileabsensitxt2"));
    Exec(QStringLiteral("create temporary table if not exists fileabsensitxt2 (%1, idkaryawan varchar(100), "
                        "noabsen int(11) not null default 0, baris int(11) not null, waktu datetime, "
                        "key (idkaryawan), key (baris))")
             .arg(definisi.join(QStringLiteral(", "))));
    Exec(QStringLiteral("drop temporary table if exists daftarkaryawandepartement"));
    Exec(QStringLiteral("create temporary table if not exists daftarkaryawandepartement (idkaryawan int(11),"
                        "nama varchar(200), iddepartemen int(11), nik varchar(100)) "));
    Cocokkan(kolom, N, T, Baris.Jumlah, Progres);

    if (p.NikMasuk != p.NikPulang || p.TanggalMasuk != p.TanggalPulang)
        return THasilImport::PengaturanBerbeda;

    const QString d = Num(kDepartemenBaru);
    Exec(QStringLiteral("INSERT INTO `mst_karyawan` (nik, nama, statusaktif, iddept) "
                        "SELECT %1, a.%2, 'aktif', %3 FROM fileabsensitxt2 a WHERE a.idkaryawan IS NULL GROUP BY a.%4")
             .arg(Kode(N), M, d, N));
    Exec(QStringLiteral("INSERT INTO daftarkaryawandepartement (idkaryawan, nama, iddepartemen, nik) "
                        "SELECT b.idkaryawan, a.%1, %2, %3 FROM fileabsensitxt2 a "
                        "JOIN `mst_karyawan` b ON b.nik = %3 WHERE a.idkaryawan IS NULL GROUP BY a.%4")
             .arg(M, d, Kode(N), N));

    const bool tanpaJadwal = KyDB->GetData(QStringLiteral("select idkaryawan from mst_karyawan where idkaryawan > 1 and "
                                                          "idkaryawan not in (select idkaryawan from att_jadwal_log) limit 1"),
                                           ftInteger)
                                 .toInt() > 0;
    if (tanpaJadwal) {
        langkah(QStringLiteral("Membuat jadwal karyawan baru"));
        if (!ProsesJadwalDepartemen(Mulai))
            return THasilImport::ShiftKosong;
    }

    // Every code now has an employee: the rows that had none take the new
    // one (a new employee has no scan yet, so their noabsen stays 0).
    Exec(QStringLiteral("UPDATE fileabsensitxt2 a JOIN `mst_karyawan` b ON b.nik = %1 SET a.idkaryawan = b.idkaryawan "
                        "WHERE a.idkaryawan IS NULL")
             .arg(Kode(N)));
    // Each scan of the file once, in the order of its first row, however
    // often the file holds it: a scan stored already with its number.
    Exec(QStringLiteral("drop temporary table if exists scanimpor"));
    Exec(QStringLiteral("create temporary table scanimpor (urut int(11) not null auto_increment primary key, "
                        "noabsen int(11) not null, idkaryawan int(11) not null, waktu datetime not null, "
                        "unique key (idkaryawan, waktu))"));
    PerBagian(Baris.Jumlah, QStringLiteral("Menyisihkan baris yang sama"), Progres, [](const QString &Dari, const QString &Sampai) {
        Exec(QStringLiteral("INSERT IGNORE INTO scanimpor (noabsen, idkaryawan, waktu) SELECT noabsen, idkaryawan, waktu "
                            "FROM fileabsensitxt2 WHERE baris >= %1 AND baris < %2 ORDER BY baris")
                 .arg(Dari, Sampai));
    });
    const int scan = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scanimpor"), ftInteger).toInt();
    if (Jumlah) {
        Jumlah->Baris = Baris.Jumlah;
        Jumlah->Diganti = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scanimpor WHERE noabsen > 0"), ftInteger).toInt();
        Jumlah->Baru = scan - Jumlah->Diganti;
        Jumlah->Ganda = Jumlah->Baris - scan;
    }
    // A scan stored already is replaced whole (back to its defaults, to be
    // processed again); a new one takes the next number.
    // (urut counts from 1.)
    PerBagian(scan, QStringLiteral("Menyimpan scan"), Progres, [](const QString &Dari, const QString &Sampai) {
        Exec(QStringLiteral("replace scan_log (absen, idkaryawan, tanggal,jam) "
                            "SELECT NULLIF(noabsen, 0), idkaryawan, DATE(waktu), TIME(waktu) FROM scanimpor "
                            "WHERE urut > %1 AND urut <= %2 ORDER BY urut")
                 .arg(Dari, Sampai));
    });
    return THasilImport::Tersimpan;
}

} // namespace AmbilPresensiSimpan
