#include "HitungGaji.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "datafield.h"
#include "dataset.h"

#include <QStringList>
#include <memory>

namespace {

// Column list shared by every statement that writes a line of an employee.
const QString kKolomBaris = QStringLiteral(
    "REPLACE INTO shiftmasukkaryawan (idkaryawan, nikkaryawan, namakaryawan, idjabatan, jabatan, kelompok, "
    "idstatuskaryawan, iditemgaji, namaitemgaji, nominalshift, jumlahshift, minshift, nilailembur, masakerja, "
    "nomorurut, jenis, wajib) ");

// The employee's columns taken from mst_karyawan k and mst_jabatan j.
const QString kDataKaryawan = QStringLiteral(
    "k.idkaryawan, k.nik, k.nama, COALESCE(k.idjabatan, 0), j.nama, j.kelompok, COALESCE(k.idstatuskaryawan, 0), ");

// The employee's columns copied from another line b of shiftmasukkaryawan.
const QString kDataBaris = QStringLiteral(
    "b.idkaryawan, b.nikkaryawan, b.namakaryawan, b.idjabatan, b.jabatan, b.kelompok, b.idstatuskaryawan, ");

// The rate row of employee k: status, education and a position list holding
// the employee's position; with several such rows the oldest one applies.
const QString kTarif = QStringLiteral(
    " LEFT JOIN hitungpershift h ON h.idhitung = (SELECT MIN(h2.idhitung) FROM hitungpershift h2 "
    "WHERE h2.idstatuskaryawan = k.idstatuskaryawan AND h2.idpendidikan = k.idpddkn "
    "AND FIND_IN_SET(k.idjabatan, h2.idjabatan) > 0) ");

// Whole months of service at the end of the period, so that a past period
// run again pays only the allowances that were due then.
QString masaKerja(const QString &Selesai)
{
    return QStringLiteral("COALESCE(TIMESTAMPDIFF(MONTH, k.tglmasuk, %1), 0)").arg(Selesai);
}

// The base line b of every employee: the "Gaji Pokok" line, else "Shift Masuk".
const QString kBarisDasar = QStringLiteral(
    " (SELECT s.* FROM shiftmasukkaryawan s WHERE s.namaitemgaji = 'Gaji Pokok' OR (s.namaitemgaji = 'Shift Masuk' "
    "AND NOT EXISTS (SELECT 1 FROM shiftmasukkaryawan g WHERE g.idkaryawan = s.idkaryawan "
    "AND g.namaitemgaji = 'Gaji Pokok'))) b ");

QString itemPenerimaan(int IdItem)
{
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM py_itemgaji_detail d WHERE d.idjabatan = k.idjabatan "
                          "AND d.iditemgaji = %1 AND d.jenis = 'penerimaan') ")
        .arg(IdItem);
}

const QString kStatusPendidikan =
    QStringLiteral(" WHERE k.idstatuskaryawan IS NOT NULL AND k.idpddkn IS NOT NULL ");

} // namespace

THitungGaji::THitungGaji(const QDate &Mulai, const QDate &Selesai, bool Berikutnya, const QString &ItemGaji,
                         const QString &Tunjangan, const QString &Potongan)
    : m_d1(QuoteDate(QStringLiteral("yyyy-mm-dd"), Mulai))
    , m_d2(QuoteDate(QStringLiteral("yyyy-mm-dd"), Selesai))
    , m_berikutnya(Berikutnya)
    , m_itemGaji(ItemGaji)
    , m_tunjangan(Tunjangan)
    , m_potongan(Potongan)
{
}

QString THitungGaji::DaftarNama(const QStringList &Names)
{
    return QuoteStr(Names.join(QLatin1Char(','))).replace(QLatin1String(","), QLatin1String("','"));
}

void THitungGaji::Hitung()
{
    ResumeLembur();
    buatTabel();
    gajiPokok();
    shiftMasuk();
    shiftLibur();
    int n = tunjangan(3);
    n = tambahan(QStringLiteral("SELECT idtunjangan, namatunjangan FROM mst_tunjangan WHERE namatunjangan NOT IN (")
                     + m_tunjangan + QStringLiteral(") ORDER BY idtunjangan"),
                 QStringLiteral("idtunjangan"), QStringLiteral("namatunjangan"), QStringLiteral("b_tunjangan"), n);
    overShift(n);
    // "Over Shift" took number n, overtime takes the next one.
    lembur(n + 1);
    tambahan(QStringLiteral("SELECT iditemgaji, nama FROM py_itemgaji WHERE nama NOT IN (") + m_itemGaji
                 + QStringLiteral(") ORDER BY iditemgaji"),
             QStringLiteral("iditemgaji"), QStringLiteral("nama"), QStringLiteral("a_penerimaan"), n + 2);
    const int akhir = KyDB->GetData(QStringLiteral("SELECT COALESCE(MAX(nomorurut), 0) FROM shiftmasukkaryawan"),
                                    ftInteger)
                          .toInt();
    potongan(akhir + 1);
    slipGaji();
}

void THitungGaji::buatTabel()
{
    KyDB->DropWorkTable(QStringLiteral("slipgajikaryawan"));
    KyDB->ExecSQL(QStringLiteral(
        "CREATE TEMPORARY TABLE slipgajikaryawan (periodegaji varchar(100), idkaryawan int NOT NULL DEFAULT 0, "
        "nikkaryawan varchar(200), namakaryawan varchar(200), jabatan varchar(200), "
        "iditemgaji int NOT NULL DEFAULT 0, namaitemgaji varchar(200), "
        "nominalshift decimal(19,4) NOT NULL DEFAULT 0, jumlahshift decimal(19,4) NOT NULL DEFAULT 0, "
        "wajib int(1) NOT NULL DEFAULT 1, jenis varchar(30) NOT NULL DEFAULT 'a_penerimaan', "
        "nomorurut int NOT NULL DEFAULT 0, idjabatan int NOT NULL DEFAULT 0) DEFAULT CHARSET=utf8"));
    KyDB->DropWorkTable(QStringLiteral("shiftmasukkaryawan"));
    // A temporary table of the connection: a run on another client cannot
    // change the lines this client pays.
    KyDB->ExecSQL(QStringLiteral(
        "CREATE TEMPORARY TABLE shiftmasukkaryawan (idkaryawan int NOT NULL DEFAULT 0, nikkaryawan varchar(200), "
        "namakaryawan varchar(200), idjabatan int NOT NULL DEFAULT 0, jabatan varchar(200), kelompok varchar(200), "
        "idstatuskaryawan int NOT NULL DEFAULT 0, iditemgaji int NOT NULL DEFAULT 0, "
        "namaitemgaji varchar(200) NOT NULL DEFAULT '', nominalshift decimal(19,4) NOT NULL DEFAULT 0, "
        "jumlahshift decimal(19,4) NOT NULL DEFAULT 0, minshift int NOT NULL DEFAULT 0, "
        "nilailembur decimal(19,4) NOT NULL DEFAULT 0, masakerja int NOT NULL DEFAULT 0, "
        "jenis varchar(30) NOT NULL DEFAULT 'a_penerimaan', wajib int(1) NOT NULL DEFAULT 1, "
        "nomorurut int NOT NULL DEFAULT 0, PRIMARY KEY (idkaryawan, namaitemgaji)) ENGINE=InnoDB DEFAULT CHARSET=utf8"));
}

void THitungGaji::hapusTanpaItem()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM shiftmasukkaryawan WHERE iditemgaji IS NULL OR iditemgaji = 0"));
}

// Attended lines of employee k in the period: lines with an arrival.
static QString hadir(const QString &d1, const QString &d2, const QString &syarat = QString())
{
    return QStringLiteral("(SELECT COUNT(*) FROM att_jadwal_log a WHERE a.idkaryawan = k.idkaryawan "
                          "AND a.tanggal BETWEEN %1 AND %2 AND a.jammasuk IS NOT NULL%3)")
        .arg(d1, d2, syarat);
}

void THitungGaji::gajiPokok()
{
    // The count of the base-salary line is the number of attended lines, the
    // same count as on "Shift Masuk": it feeds the per-shift allowances and
    // "Over Shift" of an employee paid a base salary.
    KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataKaryawan + QStringLiteral("i.iditemgaji, i.nama, ")
                  + QStringLiteral("k.gajipokok, ") + hadir(m_d1, m_d2)
                  + QStringLiteral(", COALESCE(j.harikerjastandar, 0), COALESCE(h.lembur, 0), ") + masaKerja(m_d2)
                  + QStringLiteral(", 1, 'a_penerimaan', 1 FROM mst_karyawan k "
                                   "JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
                                   "JOIN py_itemgaji i ON i.iditemgaji = 1")
                  + kTarif + kStatusPendidikan + itemPenerimaan(1));
    hapusTanpaItem();
}

void THitungGaji::shiftMasuk()
{
    // Only positions named in some rate row's position list get the line.
    KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataKaryawan + QStringLiteral("i.iditemgaji, i.nama, ")
                  + QStringLiteral("COALESCE(h.pershift, 0), ") + hadir(m_d1, m_d2)
                  + QStringLiteral(", COALESCE(j.harikerjastandar, 0), COALESCE(h.lembur, 0), ") + masaKerja(m_d2)
                  + QStringLiteral(", 1, 'a_penerimaan', 1 FROM mst_karyawan k "
                                   "JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
                                   "JOIN py_itemgaji i ON i.iditemgaji = 2")
                  + kTarif + kStatusPendidikan + itemPenerimaan(2)
                  + QStringLiteral(" AND EXISTS (SELECT 1 FROM hitungpershift p "
                                   "WHERE FIND_IN_SET(k.idjabatan, p.idjabatan) > 0)"));
    hapusTanpaItem();
}

void THitungGaji::shiftLibur()
{
    // Half a shift's rate for every attended shift on a national holiday, so
    // that an employee who worked no holiday gets no line.
    const QString libur = hadir(m_d1, m_d2,
                                QStringLiteral(" AND a.tanggal IN (SELECT l.tanggal FROM mst_liburnasional l "
                                               "WHERE l.tanggal IS NOT NULL)"));
    KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataKaryawan + QStringLiteral("i.iditemgaji, i.nama, ")
                  + QStringLiteral("COALESCE(h.pershift, 0) * ") + libur + QStringLiteral(" / 2, ") + libur
                  + QStringLiteral(", j.minshift, COALESCE(h.lembur, 0), ") + masaKerja(m_d2)
                  + QStringLiteral(", 2, 'a_penerimaan', 1 FROM mst_karyawan k "
                                   "JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
                                   "JOIN py_itemgaji i ON i.iditemgaji = 3")
                  + kTarif + kStatusPendidikan + itemPenerimaan(3));
    hapusTanpaItem();
}

int THitungGaji::tunjangan(int n)
{
    std::unique_ptr<DataSet> daftar(KyDB->GetROQuery(
        QStringLiteral("SELECT idtunjangan, namatunjangan FROM mst_tunjangan ORDER BY idtunjangan")));
    for (daftar->First(); !daftar->Eof(); daftar->Next(), ++n) {
        const QString id = QString::number(daftar->FieldByName(QStringLiteral("idtunjangan"))->AsInteger());
        const bool makanMalam = daftar->FieldByName(QStringLiteral("namatunjangan"))
                                    ->AsString()
                                    .compare(QLatin1String("Tunjangan makan(shift Malam)"), Qt::CaseInsensitive)
            == 0;
        QString nilai;
        QString syarat;
        if (makanMalam) {
            // The allowance's own amount, for employees who worked a shift
            // that crosses midnight in the period.
            nilai = QStringLiteral("t.nilai");
            syarat = QStringLiteral(" AND EXISTS (SELECT 1 FROM att_jadwal_log a JOIN att_shift sh "
                                    "ON sh.idshift = a.idshift WHERE a.idkaryawan = b.idkaryawan "
                                    "AND a.tanggal BETWEEN %1 AND %2 AND sh.lewathari = 1)")
                         .arg(m_d1, m_d2);
        } else {
            nilai = QStringLiteral("COALESCE((SELECT d.nilaitunjangan FROM py_itemgaji_detail d "
                                   "WHERE d.idjabatan = b.idjabatan AND d.iditemgaji = t.idtunjangan "
                                   "AND d.jenis = 'tunjangan' AND d.idkaryawan = b.idkaryawan), 0)");
        }
        KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataBaris
                      + QStringLiteral("t.idtunjangan, t.namatunjangan, IF(t.terima = 'bulanan', %1, %1 * b.jumlahshift), "
                                       "b.jumlahshift, b.minshift, 0, b.masakerja, %2, 'b_tunjangan', 1 FROM ")
                            .arg(nilai)
                            .arg(n)
                      + kBarisDasar + QStringLiteral("JOIN mst_tunjangan t ON t.idtunjangan = ") + id
                      + QStringLiteral(" WHERE b.masakerja >= t.minmasakerja") + syarat);
    }
    hapusTanpaItem();
    return n + 1;
}

int THitungGaji::tambahan(const QString &SQLDaftar, const QString &Kolom, const QString &Nama, const QString &Jenis,
                          int n)
{
    std::unique_ptr<DataSet> daftar(KyDB->GetROQuery(SQLDaftar));
    for (daftar->First(); !daftar->Eof(); daftar->Next(), ++n) {
        const QString id = QString::number(daftar->FieldByName(Kolom)->AsInteger());
        const QString tabelItem = Kolom == QLatin1String("idtunjangan")
            ? QStringLiteral("mst_tunjangan")
            : Kolom == QLatin1String("idpotongan") ? QStringLiteral("mst_potongan") : QStringLiteral("py_itemgaji");
        KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataKaryawan
                      + QStringLiteral("x.%1, m.%2, COALESCE(x.nilai, 0), 0, 0, 0, 0, %3, '%4', 0 "
                                       "FROM transtunjanganpotongan x JOIN mst_karyawan k ON k.idkaryawan = x.idkaryawan "
                                       "LEFT JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
                                       "JOIN %5 m ON m.%1 = x.%1 WHERE x.%1 = %6")
                            .arg(Kolom, Nama)
                            .arg(n)
                            .arg(Jenis, tabelItem, id));
    }
    return n;
}

void THitungGaji::overShift(int n)
{
    // From each base line beyond the standard; the "Shift Masuk" line is
    // written last so that it wins when both lines of an employee qualify.
    for (const char *dasar : {"Gaji Pokok", "Shift Masuk"}) {
        KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataBaris
                      + QStringLiteral("i.iditemgaji, i.nama, (b.jumlahshift - b.minshift) * b.nilailembur, "
                                       "b.jumlahshift - b.minshift, b.minshift, 0, b.masakerja, %1, 'a_penerimaan', 1 "
                                       "FROM shiftmasukkaryawan b JOIN py_itemgaji i ON i.iditemgaji = 4 "
                                       "WHERE b.namaitemgaji = '")
                            .arg(n)
                      + QLatin1String(dasar) + QStringLiteral("' AND b.jumlahshift - b.minshift > 0"));
    }
    hapusTanpaItem();
}

void THitungGaji::lembur(int n)
{
    KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataBaris
                  + QStringLiteral("i.iditemgaji, i.nama, b.nilailembur * r.jam, b.jumlahshift, b.minshift, 0, "
                                   "b.masakerja, %1, 'a_penerimaan', 1 FROM ")
                        .arg(n)
                  + kBarisDasar
                  + QStringLiteral("JOIN (SELECT idkaryawan, SUM(jamlembur) AS jam FROM DataResumeTempa "
                                   "GROUP BY idkaryawan) r ON r.idkaryawan = b.idkaryawan "
                                   "JOIN py_itemgaji i ON i.iditemgaji = 5"));
    hapusTanpaItem();
}

void THitungGaji::potongan(int n)
{
    std::unique_ptr<DataSet> daftar(
        KyDB->GetROQuery(QStringLiteral("SELECT idpotongan FROM mst_potongan ORDER BY idpotongan")));
    for (daftar->First(); !daftar->Eof(); daftar->Next(), ++n) {
        const QString id = QString::number(daftar->FieldByName(QStringLiteral("idpotongan"))->AsInteger());
        // The employee's percentage of the base salary when it is set, else
        // the employee's fixed amount.
        KyDB->ExecSQL(kKolomBaris + QStringLiteral("SELECT ") + kDataBaris
                      + QStringLiteral("p.idpotongan, p.namapotongan, "
                                       "IF(COALESCE(d.nilaipotonganpersen, 0) > 0, "
                                       "d.nilaipotonganpersen * b.nominalshift / 100, COALESCE(d.nilaipotonganrupiah, 0)), "
                                       "b.jumlahshift, b.minshift, 0, b.masakerja, %1, 'potongan', 1 "
                                       "FROM shiftmasukkaryawan b JOIN mst_potongan p ON p.idpotongan = %2 "
                                       "LEFT JOIN py_itemgaji_detail d ON d.idjabatan = b.idjabatan "
                                       "AND d.iditemgaji = p.idpotongan AND d.jenis = 'potongan' "
                                       "AND d.idkaryawan = b.idkaryawan WHERE b.namaitemgaji = 'Gaji Pokok'")
                            .arg(n)
                            .arg(id));
    }
    tambahan(QStringLiteral("SELECT idpotongan, namapotongan FROM mst_potongan WHERE namapotongan NOT IN (")
                 + m_potongan + QStringLiteral(") ORDER BY idpotongan"),
             QStringLiteral("idpotongan"), QStringLiteral("namapotongan"), QStringLiteral("potongan"), n);
}

void THitungGaji::slipGaji()
{
    // "Shift Masuk" pays the attended shifts up to the standard; the count
    // stays as counted. Lines without an amount (for "Shift Masuk": without a
    // rate) stay out of the pay list; a "Shift Masuk" line of no shift stays,
    // with the amount 0, so that the slip shows the shifts were counted.
    const QString periode = m_berikutnya ? m_d2 : m_d1;
    KyDB->ExecSQL(QStringLiteral(
                      "INSERT INTO slipgajikaryawan (periodegaji, idkaryawan, nikkaryawan, namakaryawan, jabatan, "
                      "iditemgaji, namaitemgaji, nominalshift, jumlahshift, wajib, jenis, nomorurut, idjabatan) "
                      "SELECT DATE_FORMAT(%1, '%M %Y'), idkaryawan, nikkaryawan, namakaryawan, jabatan, iditemgaji, "
                      "namaitemgaji, nominal, jumlahshift, wajib, jenis, nomorurut, idjabatan FROM "
                      "(SELECT s.*, IF(s.namaitemgaji = 'Shift Masuk', "
                      "IF(s.jumlahshift >= s.minshift, s.minshift, s.jumlahshift) * s.nominalshift, s.nominalshift) "
                      "AS nominal FROM shiftmasukkaryawan s WHERE s.nominalshift > 0) x")
                      .arg(periode));
}

void THitungGaji::ResumeLembur()
{
    // Lines of the period with an arrival and a departure but no threshold
    // take their shift's threshold (0 when the shift has none), for every
    // line of the same shift, department and date. Such lines are found
    // through the threshold's index first: usually there are none, and the
    // update then has nothing to change.
    const bool tanpaBatas =
        KyDB->GetData(QStringLiteral("SELECT EXISTS (SELECT 1 FROM att_jadwal_log WHERE (hitungminlembur IS NULL "
                                     "OR hitungminlembur <= 0) AND tanggal BETWEEN %1 AND %2 "
                                     "AND jammasuk IS NOT NULL AND jampulang IS NOT NULL)")
                          .arg(m_d1, m_d2),
                      ftInteger)
            .toInt()
        != 0;
    if (tanpaBatas)
        KyDB->ExecSQL(QStringLiteral(
            "UPDATE att_jadwal_log a JOIN (SELECT DISTINCT idshift, iddepartemen, tanggal FROM att_jadwal_log "
            "WHERE tanggal BETWEEN %1 AND %2 AND jammasuk IS NOT NULL AND jampulang IS NOT NULL "
            "AND COALESCE(hitungminlembur, 0) <= 0) q "
            "ON q.idshift = a.idshift AND q.iddepartemen = a.iddepartemen AND q.tanggal = a.tanggal "
            "LEFT JOIN att_shift s ON s.idshift = a.idshift AND s.iddepartemen = a.iddepartemen "
            "SET a.hitungminlembur = COALESCE(s.hitungminlembur, 0) WHERE a.tanggal BETWEEN %1 AND %2")
                          .arg(m_d1, m_d2));
    KyDB->DropWorkTable(QStringLiteral("DataResumeTempa"));
    KyDB->ExecSQL(QStringLiteral(
        "CREATE TEMPORARY TABLE DataResumeTempa (idkaryawan int, iddepartemen int, idshift int, tanggal datetime, "
        "kodeshift varchar(4), jumlahshiftpagi decimal(19,4) NOT NULL DEFAULT 0, "
        "jumlahshiftsiang decimal(19,4) NOT NULL DEFAULT 0, jumlahshiftsore decimal(19,4) NOT NULL DEFAULT 0, "
        "jumlahshiftmalam decimal(19,4) NOT NULL DEFAULT 0, tepatwaktu int NOT NULL DEFAULT 0, "
        "terlambat int NOT NULL DEFAULT 0, totalmenitjadwal int, totallembur decimal(19,4) NOT NULL DEFAULT 0, "
        "jumlahlembur int(1) NOT NULL DEFAULT 0, hitungminlembur int, tglmulai datetime, tglselesai datetime, "
        "jamlembur int NOT NULL DEFAULT 0)"));
    // The lines of the four shift codes in one pass, each with 1 in its
    // code's column; the minutes after the scheduled end are signed
    // (negative when the employee left early), seconds ignored. A line whose
    // minutes reach its threshold counts as overtime, in whole hours; a line
    // without a threshold does not.
    const QString menit = QStringLiteral("COALESCE(TIMESTAMPDIFF(MINUTE, jadwalpulang, jampulang), 0)");
    KyDB->ExecSQL(
        QStringLiteral(
            "INSERT INTO DataResumeTempa (idkaryawan, iddepartemen, idshift, tanggal, kodeshift, jumlahshiftpagi, "
            "jumlahshiftsiang, jumlahshiftsore, jumlahshiftmalam, tepatwaktu, terlambat, totalmenitjadwal, "
            "totallembur, hitungminlembur, tglmulai, tglselesai, jumlahlembur, jamlembur) "
            "SELECT idkaryawan, iddepartemen, idshift, tanggal, kodeshift, UPPER(kodeshift) = 'P', "
            "UPPER(kodeshift) = 'S', UPPER(kodeshift) = 'SR', UPPER(kodeshift) = 'M', "
            "IF(jammasuk <= jadwalmasuk + INTERVAL COALESCE(toleransi, 0) MINUTE, 1, 0), "
            "IF(jammasuk > jadwalmasuk + INTERVAL COALESCE(toleransi, 0) MINUTE, 1, 0), "
            "TIMESTAMPDIFF(MINUTE, jadwalmasuk, jadwalpulang), %3, hitungminlembur, %1, %2, "
            "IF(%3 >= hitungminlembur, 1, 0), IF(%3 >= hitungminlembur, %3 DIV 60, 0) "
            "FROM att_jadwal_log WHERE tanggal BETWEEN %1 AND %2 AND jammasuk IS NOT NULL "
            "AND jampulang IS NOT NULL AND UPPER(kodeshift) IN ('P', 'S', 'SR', 'M')")
            .arg(m_d1, m_d2, menit));
}
