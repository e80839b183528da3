#include "DaftarGaji.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "UangGaji.h"
#include "datafield.h"
#include "dataset.h"

#include <QVariantList>
#include <algorithm>
#include <memory>

namespace {

QDate hariDalamBulan(int Tahun, int Bulan, int Hari)
{
    const int akhir = QDate(Tahun, Bulan, 1).daysInMonth();
    return QDate(Tahun, Bulan, std::clamp(Hari, 1, akhir));
}

// The month and year that name the period, as the server writes them, from
// the date bound to :periode (periodeParam).
const QString kPeriodeTeks = QStringLiteral("DATE_FORMAT(:periode, '%M %Y')");

QVariantMap periodeParam(const TPeriodeGaji &P)
{
    return {{QStringLiteral("periode"), P.Berikutnya ? P.Selesai : P.Mulai}};
}

const QString kKolomDaftar = QStringLiteral(
    "INSERT INTO daftargajikaryawan (periodegaji, kunci, statusdibayarkan, tanggalpembayaran, idslip, idkaryawan, "
    "nikkaryawan, namakaryawan, jabatan, iditemgaji, namaitemgaji, nominalshift, jumlahshift, nomorurut, jenis, "
    "wajib, idjabatan) ");

} // namespace

TPeriodeGaji PeriodeGaji(const QDate &Referensi, bool AdaSetting, int Mulai, int Selesai, bool Berikutnya)
{
    const int tahun = Referensi.year();
    const int bulan = Referensi.month();
    TPeriodeGaji p;
    if (!AdaSetting) {
        p.Mulai = QDate(tahun, bulan, 1);
        p.Selesai = QDate(tahun, bulan, p.Mulai.daysInMonth());
        return p;
    }
    p.Berikutnya = Berikutnya;
    p.Mulai = hariDalamBulan(tahun, bulan, Mulai);
    const QDate akhir = Berikutnya ? QDate(tahun, bulan, 1).addMonths(1) : QDate(tahun, bulan, 1);
    p.Selesai = hariDalamBulan(akhir.year(), akhir.month(), Selesai);
    return p;
}

TPeriodeGaji BacaPeriodeGaji(const QDate &Referensi)
{
    const QVariantList row =
        KyDB->GetData(QStringLiteral("select mulai, selesai, berikutnya from mst_periodegaji"), ftString).toList();
    if (row.size() < 3)
        return PeriodeGaji(Referensi, false, 1, 1, false);
    return PeriodeGaji(Referensi, true, row.at(0).toInt(), row.at(1).toInt(), row.at(2).toInt() == 1);
}

namespace DaftarGaji {

// The list belongs to the connection (a temporary table): every client runs
// and pays its own period. Created when missing, also after a reconnect.
const QString kBuatTabel = QStringLiteral(
    "create temporary table if not exists daftargajikaryawan (periodegaji varchar(100), tanggalgaji varchar(100), "
    "kunci varchar(200), statusdibayarkan int not null default 0, tanggalpembayaran date, "
    "idslip int not null default 0, idkaryawan int not null default 0, nikkaryawan varchar(200), "
    "namakaryawan varchar(200), jabatan varchar(200), iditemgaji int not null default 0, namaitemgaji varchar(200), "
    "nominalshift decimal(19,4) not null default 0, jumlahshift decimal(19,4) not null default 0, "
    "jenis varchar(30) not null default 'a_penerimaan', wajib int(1) not null default 1, "
    "nomorurut int not null default 0, idjabatan int not null default 0, key (kunci), key (idkaryawan)) "
    "DEFAULT CHARSET=utf8");

void BuatTabel()
{
    KyDB->DropWorkTable(QStringLiteral("daftargajikaryawan"));
    KyDB->ExecSQL(kBuatTabel);
}

void Isi(const TPeriodeGaji &Periode)
{
    KyDB->ExecSQL(kBuatTabel);
    KyDB->ExecSQL(QStringLiteral("truncate daftargajikaryawan"));
    // Paid slips of exactly this period, with the position the slip was paid
    // for, so that cancelling finds the slip after a transfer.
    QVariantMap dibayar = periodeParam(Periode);
    dibayar.insert(QStringLiteral("mulai"), Periode.Mulai);
    dibayar.insert(QStringLiteral("selesai"), Periode.Selesai);
    KyDB->ExecSQL(kKolomDaftar + QStringLiteral(
        "SELECT %1, CONCAT(s.idslip, '-', s.idkaryawan), 1, s.tanggalpembayaran, s.idslip, k.idkaryawan, k.nik, "
        "k.nama, j.nama, d.iditemgaji, CASE d.jenis WHEN 'penerimaan' THEN i.nama "
        "WHEN 'tunjangan' THEN t.namatunjangan ELSE p.namapotongan END, COALESCE(d.nominal, 0), "
        "COALESCE(j.minshift, 0), d.idxitem, d.jenis, d.wajib, s.idjabatan "
        "FROM py_slipgaji s JOIN py_slipgaji_detail d ON d.idslip = s.idslip "
        "JOIN mst_karyawan k ON k.idkaryawan = s.idkaryawan LEFT JOIN mst_jabatan j ON j.idjabatan = s.idjabatan "
        "LEFT JOIN py_itemgaji i ON i.iditemgaji = d.iditemgaji "
        "LEFT JOIN mst_tunjangan t ON t.idtunjangan = d.iditemgaji "
        "LEFT JOIN mst_potongan p ON p.idpotongan = d.iditemgaji "
        "WHERE s.tanggaldari = :mulai AND s.tanggalsampai = :selesai AND s.statusdibayarkan = 'sudah dibayarkan' "
        "ORDER BY s.idkaryawan, d.idxitem")
                                     .arg(kPeriodeTeks),
                  dibayar);
    KyDB->DropWorkTable(QStringLiteral("daftargajidibayarkan"));
    KyDB->ExecSQL(QStringLiteral("create temporary table daftargajidibayarkan (idkaryawan int not null primary key)"));
    KyDB->ExecSQL(kKolomDaftar + QStringLiteral(
        "SELECT periodegaji, CONCAT('x-', idkaryawan), 0, NULL, 0, idkaryawan, nikkaryawan, namakaryawan, jabatan, "
        "iditemgaji, namaitemgaji, nominalshift, jumlahshift, nomorurut, jenis, wajib, idjabatan "
        "FROM slipgajikaryawan ORDER BY idkaryawan, nomorurut"));
    KyDB->ExecSQL(QStringLiteral("insert into daftargajidibayarkan (idkaryawan) "
                                 "select distinct idkaryawan from daftargajikaryawan where statusdibayarkan = 1"));
    // An employee paid for the period shows only the lines of the slip.
    KyDB->ExecSQL(QStringLiteral("delete g from daftargajikaryawan g join daftargajidibayarkan b "
                                 "on b.idkaryawan = g.idkaryawan where g.statusdibayarkan = 0"));
}

void TerapkanTransTunjanganPotongan(int IdKaryawan, const TPeriodeGaji &Periode)
{
    const QString id = QString::number(IdKaryawan);
    const QString kunci = QuoteStr(QStringLiteral("x-") + id);
    KyDB->ExecSQL(QStringLiteral(
        "delete from daftargajikaryawan where kunci = %1 and ("
        "(jenis = 'a_penerimaan' and iditemgaji in (select iditemgaji from transtunjanganpotongan "
        "where idkaryawan = %2 and iditemgaji <> 0)) or "
        "(jenis = 'b_tunjangan' and iditemgaji in (select idtunjangan from transtunjanganpotongan "
        "where idkaryawan = %2 and idtunjangan <> 0)) or "
        "(jenis = 'potongan' and iditemgaji in (select idpotongan from transtunjanganpotongan "
        "where idkaryawan = %2 and idpotongan <> 0)))")
                      .arg(kunci, id));
    int n = KyDB->GetData(QStringLiteral("select coalesce(max(nomorurut), 0) + 1 from daftargajikaryawan "
                                         "where kunci = %1 and jenis in ('a_penerimaan', 'b_tunjangan')")
                              .arg(kunci),
                          ftInteger)
                .toInt();
    // The employee's data and position come from the employee by id, as the
    // run wrote them on the employee's computed lines; with the position the
    // extra lines are paid together with the position's lines.
    struct Jenis
    {
        const char *kolom;
        const char *tabel;
        const char *idTabel;
        const char *nama;
        const char *jenis;
    };
    const Jenis semua[] = {{"iditemgaji", "py_itemgaji", "iditemgaji", "nama", "a_penerimaan"},
                           {"idtunjangan", "mst_tunjangan", "idtunjangan", "namatunjangan", "b_tunjangan"},
                           {"idpotongan", "mst_potongan", "idpotongan", "namapotongan", "potongan"}};
    for (const Jenis &j : semua) {
        const QVariant ids = KyDB->GetData(
            QStringLiteral("select group_concat(%1 order by %1) from transtunjanganpotongan "
                           "where idkaryawan = %2 and %1 <> 0")
                .arg(QLatin1String(j.kolom), id),
            ftString);
        if (ids.toString().isEmpty())
            continue;
        for (const QString &item : ids.toString().split(QLatin1Char(','))) {
            KyDB->ExecSQL(kKolomDaftar + QStringLiteral(
                "SELECT %6, %7, 0, NULL, 0, k.idkaryawan, k.nik, k.nama, jb.nama, x.%1, m.%3, "
                "COALESCE(x.nilai, 0), 0, %4, '%5', 0, COALESCE(k.idjabatan, 0) "
                "FROM transtunjanganpotongan x JOIN %2 m ON m.%1 = x.%1 "
                "JOIN mst_karyawan k ON k.idkaryawan = x.idkaryawan "
                "LEFT JOIN mst_jabatan jb ON jb.idjabatan = k.idjabatan "
                "WHERE x.idkaryawan = %8 AND x.%1 = %9")
                                             .arg(QLatin1String(j.kolom), QLatin1String(j.tabel),
                                                  QLatin1String(j.nama), QString::number(n), QLatin1String(j.jenis),
                                                  kPeriodeTeks, kunci, id, QString::number(item.toInt())),
                          periodeParam(Periode));
            ++n;
        }
    }
}

void HapusBarisTambahan(int IdKaryawan, int IdItem, const QString &Jenis)
{
    const QString id = QString::number(IdKaryawan);
    const QString item = QString::number(IdItem);
    QString kolom;
    if (Jenis == QLatin1String("a_penerimaan"))
        kolom = QStringLiteral("iditemgaji");
    else if (Jenis == QLatin1String("b_tunjangan"))
        kolom = QStringLiteral("idtunjangan");
    else if (Jenis == QLatin1String("potongan"))
        kolom = QStringLiteral("idpotongan");
    else
        return;
    // Only an extra line of an unpaid employee can be removed; a computed
    // line must not take its computation line with it.
    const QString baris = QStringLiteral("from daftargajikaryawan where kunci = %1 and iditemgaji = %2 "
                                         "and jenis = %3 and wajib = 0")
                              .arg(QuoteStr(QStringLiteral("x-") + id), item, QuoteStr(Jenis));
    if (KyDB->GetData(QStringLiteral("select count(*) ") + baris, ftInteger).toInt() == 0)
        return;
    KyDB->ExecSQL(QStringLiteral("delete ") + baris);
    KyDB->ExecSQL(QStringLiteral("delete from transtunjanganpotongan where idkaryawan = %1 and %2 = %3")
                      .arg(id, kolom, item));
    KyDB->ExecSQL(QStringLiteral("delete from shiftmasukkaryawan where idkaryawan = %1 and iditemgaji = %2 "
                                 "and jenis = %3")
                      .arg(id, item, QuoteStr(Jenis)));
}

QString SQLDaftar(const QString &FilterKaryawan, const QString &FilterJabatan, const QString &FilterStatus)
{
    // Explicit aggregates: every line of a key carries the same employee and
    // payment state, and the position of a computed line. The shown columns
    // come first, in the order the list shows them.
    return QStringLiteral(
               "SELECT MAX(nikkaryawan) AS nikkaryawan, MAX(namakaryawan) AS namakaryawan, MAX(jabatan) AS jabatan, "
               "sum(if(jenis = 'potongan', -1 * nominalshift, nominalshift)) AS takehomepay, "
               "MAX(statusdibayarkan) AS statusdibayarkan, MAX(tanggalpembayaran) AS tanggalpembayaran, "
               "kunci, MAX(periodegaji) AS periodegaji, MAX(idslip) AS idslip, MAX(idkaryawan) AS idkaryawan, "
               "MAX(idjabatan) AS idjabatan "
               "FROM daftargajikaryawan where true ")
        + FilterKaryawan + FilterJabatan + FilterStatus
        + QStringLiteral(" group by kunci ORDER BY jabatan, namakaryawan ");
}

void AturKolom(DataSet &Data)
{
    const QList<QPair<const char *, const char *>> labels = {{"nikkaryawan", "NIK"},
                                                             {"namakaryawan", "Nama"},
                                                             {"jabatan", "Jabatan"},
                                                             {"takehomepay", "Take Home Pay"},
                                                             {"statusdibayarkan", "Dibayarkan"},
                                                             {"tanggalpembayaran", "Tgl Pembayaran"}};
    for (DataField *f : Data.Fields())
        f->SetVisible(false);
    for (const auto &l : labels) {
        DataField *f = Data.FieldByName(QLatin1String(l.first));
        f->SetDisplayLabel(QLatin1String(l.second));
        f->SetVisible(true);
    }
    TampilUang(Data.FieldByName(QStringLiteral("takehomepay")));
    Data.FieldByName(QStringLiteral("statusdibayarkan"))
        ->SetDisplayTextFunc([](const DataField &, const QVariant &) { return QString(); });
}

QString SQLDetail()
{
    return QStringLiteral(
        "SELECT periodegaji, kunci, statusdibayarkan, idslip, idkaryawan, nikkaryawan, namakaryawan, jabatan, "
        "iditemgaji, namaitemgaji, if(jenis = 'potongan', -1 * nominalshift, nominalshift) AS nominalshift, "
        "jumlahshift, nomorurut, jenis, wajib FROM daftargajikaryawan WHERE kunci = ~kunci ORDER BY nomorurut");
}

QString KaryawanTertinggal()
{
    // What the computation needs before an employee gets a base line (and
    // with it allowances and deductions): a position, education and status,
    // the position ticked for "Gaji Pokok" or "Shift Masuk" in the pay items,
    // and a base salary or a per-shift rate above 0.
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(QStringLiteral(
        "SELECT k.nik, k.nama, j.nama AS jabatan, j.idjabatan IS NULL AS tanpajabatan, "
        "k.idpddkn IS NULL AS tanpapendidikan, k.idstatuskaryawan IS NULL AS tanpastatus, "
        "EXISTS (SELECT 1 FROM py_itemgaji_detail d WHERE d.idjabatan = k.idjabatan AND d.iditemgaji = 1 "
        "AND d.jenis = 'penerimaan') AS itempokok, "
        "EXISTS (SELECT 1 FROM py_itemgaji_detail d WHERE d.idjabatan = k.idjabatan AND d.iditemgaji = 2 "
        "AND d.jenis = 'penerimaan') AS itemshift, "
        "COALESCE(k.gajipokok, 0) > 0 AS adagaji, "
        "EXISTS (SELECT 1 FROM hitungpershift h WHERE h.idstatuskaryawan = k.idstatuskaryawan "
        "AND h.idpendidikan = k.idpddkn AND FIND_IN_SET(k.idjabatan, h.idjabatan) > 0 AND h.pershift > 0) AS adatarif "
        "FROM mst_karyawan k LEFT JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
        "WHERE k.statusaktif = 'aktif' AND k.idkaryawan <> 1 "
        "AND NOT EXISTS (SELECT 1 FROM daftargajikaryawan g WHERE g.idkaryawan = k.idkaryawan) "
        "ORDER BY k.nama, k.nik")));
    constexpr int kTampil = 15;
    QStringList baris;
    int jumlah = 0;
    for (q->First(); !q->Eof(); q->Next(), ++jumlah) {
        if (jumlah >= kTampil)
            continue;
        auto ya = [&](const char *kolom) { return q->FieldByName(QLatin1String(kolom))->AsInteger() != 0; };
        QStringList kosong;
        if (ya("tanpajabatan"))
            kosong << QStringLiteral("Jabatan");
        if (ya("tanpapendidikan"))
            kosong << QStringLiteral("Pendidikan");
        if (ya("tanpastatus"))
            kosong << QStringLiteral("Status Karyawan");
        QStringList kurang;
        if (!kosong.isEmpty())
            kurang << kosong.join(QStringLiteral(", ")) + QStringLiteral(" belum diisi");
        const bool pokok = ya("itempokok");
        const bool shift = ya("itemshift");
        if (!ya("tanpajabatan") && !pokok && !shift)
            kurang << QStringLiteral("jabatan \"%1\" belum dicentang pada Item Gaji \"Gaji Pokok\" atau "
                                     "\"Shift Masuk\"")
                          .arg(q->FieldByName(QStringLiteral("jabatan"))->AsString());
        const bool dibayarPokok = pokok && ya("adagaji");
        const bool dibayarShift = shift && ya("adatarif");
        if (pokok && !dibayarPokok && !dibayarShift)
            kurang << QStringLiteral("Gaji Pokok masih 0");
        if (shift && !dibayarShift && !dibayarPokok)
            kurang << QStringLiteral("tarif Hitungan Per Shift belum ada untuk status, pendidikan dan jabatannya");
        if (kurang.isEmpty())
            kurang << QStringLiteral("tidak ada item gaji yang bernilai");
        const QString nik = q->FieldByName(QStringLiteral("nik"))->AsString();
        baris << QStringLiteral("- %1%2: %3")
                     .arg(nik.isEmpty() ? QString() : nik + QLatin1Char(' '),
                          q->FieldByName(QStringLiteral("nama"))->AsString(), kurang.join(QStringLiteral("; ")));
    }
    if (jumlah == 0)
        return QString();
    if (jumlah > kTampil)
        baris << QStringLiteral("... dan %1 karyawan lainnya").arg(jumlah - kTampil);
    return QStringLiteral("%1 karyawan aktif tidak masuk daftar gaji karena datanya belum lengkap:\n\n%2")
        .arg(jumlah)
        .arg(baris.join(QLatin1Char('\n')));
}

} // namespace DaftarGaji
