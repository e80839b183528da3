#include "AmbilPresensiSimpan.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyKunci.h"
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
// The text columns of the work tables: the character set of mst_karyawan, so
// that the code is compared with the employees' key as it is.
const QString kTeks = QStringLiteral("varchar(100) CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci");

/// Runs Langkah over the numbers [Awal, Akhir) in parts of kBarisPerBagian,
/// with the part's first number and the first number after it, and reports
/// the progress between parts, so that the window is painted meanwhile.
void PerBagian(qint64 Awal, qint64 Akhir, const QString &Teks, const TProgres &Progres,
               const std::function<void(const QString &Dari, const QString &Sampai)> &Langkah)
{
    const qint64 total = qMax<qint64>(0, Akhir - Awal);
    for (qint64 mulai = Awal; mulai < Akhir; mulai += kBarisPerBagian) {
        Langkah(QString::number(mulai), QString::number(mulai + kBarisPerBagian));
        if (Progres)
            Progres(Teks, int(qMin(total, mulai - Awal + kBarisPerBagian)), int(total));
    }
}

void PerBagian(int Jumlah, const QString &Teks, const TProgres &Progres,
               const std::function<void(const QString &Dari, const QString &Sampai)> &Langkah)
{
    PerBagian(0, Jumlah, Teks, Progres, Langkah);
}

qint64 Hitung(const QString &Sql)
{
    return KyDB->GetData(Sql, ftLargeint).toLongLong();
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
    const QString kurang = PesanPengaturanKurang(
        {Masuk.value(0), Masuk.value(1), Masuk.value(2), Pulang.value(0), Pulang.value(1), Pulang.value(2)});
    if (!kurang.isEmpty())
        Gagal(kurang);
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

QString PesanPengaturanKurang(const TPengaturanKolom &P)
{
    const auto kurang = [](const QStringList &Nama) {
        QStringList item;
        for (int i = 0; i < kItemDatabase.size(); ++i)
            if (Nama.value(i).trimmed().isEmpty())
                item << kItemDatabase.at(i);
        return item;
    };
    QStringList baris;
    for (const auto &[sisi, item] : {std::pair{QStringLiteral("MASUK"), kurang({P.NikMasuk, P.TanggalMasuk, P.NamaMasuk})},
                                     std::pair{QStringLiteral("PULANG"), kurang({P.NikPulang, P.TanggalPulang, P.NamaPulang})}})
        if (!item.isEmpty())
            baris << QStringLiteral("- %1: %2").arg(sisi, item.join(QStringLiteral(", ")));
    if (baris.isEmpty())
        return {};
    return QStringLiteral("Pengaturan kolom belum lengkap. Kolom file belum dipilih untuk:\r\n%1\r\n\r\n"
                          "Pilih kolom file untuk setiap item, di MASUK dan di PULANG, pada halaman \"Pengaturan "
                          "Kolom\", lalu tekan Simpan.\r\n"
                          "Tanggal dan jam harus berada dalam satu kolom file, yang dipilih untuk \"TANGGAL JAM\", "
                          "berisi dd/mm/yyyy hh:nn:ss (misalnya 05/03/2024 07:02:00). File dengan tanggal dan jam "
                          "di dua kolom perlu digabung dahulu menjadi satu kolom di program lembar kerja.")
        .arg(baris.join(QStringLiteral("\r\n")));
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
    // Every employee without any schedule line, and where each comes from:
    // this file (just created, so in the department without a shift), an
    // employee without a department yet, or one of another department.
    QStringList karyawan;
    bool dariFile = false, tanpaDepartemen = false;
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(
        QStringLiteral("select k.nik, k.nama, IFNULL(k.iddept, 0) AS iddept, d.namadepartemen, "
                       "EXISTS (SELECT 1 FROM daftarkaryawandepartement n WHERE n.idkaryawan = k.idkaryawan) AS baru "
                       "from mst_karyawan k LEFT JOIN mst_departemen d ON d.iddepartemen = k.iddept "
                       "where k.idkaryawan > 1 and k.idkaryawan not in (select idkaryawan from att_jadwal_log) "
                       "order by baru, k.nik limit %1")
            .arg(kKaryawanDisebut + 1)));
    if (q)
        for (q->First(); !q->Eof(); q->Next()) {
            QString asal;
            if (q->FieldByName(QStringLiteral("baru"))->AsInteger() != 0) {
                asal = QStringLiteral("baru dari file ini");
                dariFile = true;
            } else if (q->FieldByName(QStringLiteral("iddept"))->AsInteger() == 0) {
                asal = QStringLiteral("belum punya departemen");
                tanpaDepartemen = true;
            } else {
                const QString nama = q->FieldByName(QStringLiteral("namadepartemen"))->AsString().trimmed();
                asal = QStringLiteral("departemen %1")
                           .arg(nama.isEmpty() ? q->FieldByName(QStringLiteral("iddept"))->AsString() : nama);
            }
            karyawan << QStringLiteral("%1 - %2 (%3)").arg(q->FieldByName(QStringLiteral("nik"))->AsString(),
                                                           q->FieldByName(QStringLiteral("nama"))->AsString(), asal);
        }
    if (karyawan.size() > kKaryawanDisebut) {
        karyawan.resize(kKaryawanDisebut);
        karyawan << QStringLiteral("...");
    }
    QString pesan =
        QStringLiteral("Shift Masih Kosong pada departemen %1. Tidak ada data yang disimpan.\r\n\r\n"
                       "Karyawan berikut belum punya jadwal sama sekali:\r\n%2\r\n\r\n"
                       "Selama masih ada karyawan tanpa jadwal, penyimpanan scan membuat jadwal di departemen "
                       "\"%1\" (karyawan baru dari file dimasukkan ke departemen itu), tetapi departemen \"%1\" "
                       "belum punya shift.\r\n\r\n"
                       "Pilih salah satu, lalu tekan Simpan lagi:\r\n"
                       "1. Beri karyawan di atas jadwal: \"Jadwal Karyawan\", \"Proses Jadwal\", pilih "
                       "departemennya, tambahkan karyawan itu dengan \"Tambah\" bila belum ada di daftar, lalu "
                       "\"Proses\".\r\n"
                       "2. Buat shift untuk departemen \"%1\" di \"Presensi - Shift\".")
            .arg(departemen, karyawan.join(QStringLiteral("\r\n")));
    if (dariFile)
        pesan += QStringLiteral("\r\n\r\nKaryawan baru dari file ini belum ada di Data Karyawan: untuk mereka "
                                "pakai cara 2, atau input mereka dahulu di Data Karyawan dengan NIK yang sama lalu "
                                "beri jadwal.");
    if (tanpaDepartemen)
        pesan += QStringLiteral("\r\n\r\nKaryawan yang baru diinput di Data Karyawan belum punya departemen sampai "
                                "login berikutnya mengisinya dari jabatannya: karena itu karyawan yang diinput hari "
                                "ini belum punya jadwal. Keluar lalu login lagi, lalu beri mereka jadwal (cara 1).");
    return pesan;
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

static void AmbilKunci(TKyKunci &Kunci)
{
    Kunci.AmbilAtauGagal(kDetikTungguKunci,
                         QStringLiteral("Data absensi belum dapat disimpan: database sedang dipakai oleh %1 (pemulihan "
                                        "database, atau pengambilan data dari mesin absensi atau dari file di komputer "
                                        "itu). Tunggu sampai selesai, lalu tekan Simpan lagi.\r\n"
                                        "Tidak ada data yang disimpan."));
}

THasilImport ImportPresensi(const QStringList &Header, const TSumberBaris &Baris, const QDate &Mulai,
                            TJumlahImport *Jumlah, const TProgres &Progres, TKyKunci *Kunci)
{
    const TPengaturanKolom p = BacaPengaturan();
    if (const QString kurang = PesanPengaturanKurang(p); !kurang.isEmpty())
        Gagal(kurang + QStringLiteral("\r\nTidak ada data yang disimpan."));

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
    // From the matching with the stored scans to the caller's commit, no
    // other writer of this database (a terminal download, another import,
    // a restore) works at the same time.
    if (Kunci) {
        langkah(QStringLiteral("Menunggu giliran menulis ke database"));
        AmbilKunci(*Kunci);
    }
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
    // urut has gaps: each insert of many rows reserves numbers ahead, and a
    // row set aside uses one up. The store walks the numbers that are there.
    const qint64 scan = Hitung(QStringLiteral("SELECT COUNT(*) FROM scanimpor"));
    const qint64 pertama = Hitung(QStringLiteral("SELECT IFNULL(MIN(urut), 0) FROM scanimpor"));
    const qint64 terakhir = Hitung(QStringLiteral("SELECT IFNULL(MAX(urut), 0) FROM scanimpor"));
    const qint64 diganti = Hitung(QStringLiteral("SELECT COUNT(*) FROM scanimpor WHERE noabsen > 0"));
    // New scans take numbers above every stored one: counted above it afterwards.
    const qint64 absenAkhir = Hitung(QStringLiteral("SELECT IFNULL(MAX(absen), 0) FROM `scan_log`"));
    // A scan stored already is replaced whole (back to its defaults, to be
    // processed again); a new one takes the next number.
    PerBagian(pertama, terakhir + 1, QStringLiteral("Menyimpan scan"), Progres, [](const QString &Dari, const QString &Sampai) {
        Exec(QStringLiteral("replace scan_log (absen, idkaryawan, tanggal,jam) "
                            "SELECT NULLIF(noabsen, 0), idkaryawan, DATE(waktu), TIME(waktu) FROM scanimpor "
                            "WHERE urut >= %1 AND urut < %2 ORDER BY urut")
                 .arg(Dari, Sampai));
    });
    // What the clerk is told is read back from scan_log: the new scans above
    // the old numbers, the replaced ones by their numbers.
    const qint64 baru =
        Hitung(QStringLiteral("SELECT COUNT(*) FROM `scan_log` WHERE absen > %1").arg(QString::number(absenAkhir)));
    // (From the few re-found scans to scan_log by its key, never the other way.)
    const qint64 tetap = Hitung(QStringLiteral("SELECT COUNT(*) FROM scanimpor i STRAIGHT_JOIN `scan_log` s "
                                               "ON s.absen = i.noabsen AND s.idkaryawan = i.idkaryawan "
                                               "AND s.tanggal = DATE(i.waktu) AND s.jam = TIME(i.waktu) "
                                               "WHERE i.noabsen > 0"));
    if (baru != scan - diganti || tetap != diganti)
        Gagal(QStringLiteral("Tidak semua scan tersimpan (%1 dari %2); tidak ada data yang disimpan. Coba simpan lagi.")
                  .arg(baru + tetap)
                  .arg(scan));
    if (Jumlah) {
        Jumlah->Baris = Baris.Jumlah;
        Jumlah->Baru = int(baru);
        Jumlah->Diganti = int(tetap);
        Jumlah->Ganda = Baris.Jumlah - int(scan);
    }
    return THasilImport::Tersimpan;
}

} // namespace AmbilPresensiSimpan
