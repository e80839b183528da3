// Steps of an engine run that work on the whole schedule table.

#include "PresensiLangkah.h"
#include "PresensiQuery.h"

#include "datafield.h"

#include <stdexcept>

using namespace PresensiQuery;

namespace PresensiLangkah {

namespace {

// The shift parameters a line receives, in the order of the index
// att_jadwal_log_parameter (the five, then jampulang).
const char *const kParameter[] = {"hitungminlembur", "makspindahshift", "toleransi", "nilailembur", "terlambat"};

// Day 0 of a month as a date literal: it sorts before every date the server
// keeps in that month (a day 0 included) and after every date of the months
// before it.
QString HariNol(int Tahun, int Bulan)
{
    return QStringLiteral("'%1-%2-00'").arg(Tahun, 4, 10, QLatin1Char('0')).arg(Bulan, 2, 10, QLatin1Char('0'));
}

// The timed engine's lines to repair, as a select of their key and
// department. Every combination of the five parameters the table holds is
// read from the index att_jadwal_log_parameter one entry per combination;
// the lines of the combinations with a parameter missing or not positive
// are then read through the same index from their first departure on. Lines
// with all five complete, whatever their number, are never read.
QString BarisTanpaParameter(const QString &Waktu, const QString &SalahSatuKosong)
{
    // Each shift's five values as the repair writes them: a line of that
    // shift holding exactly these is complete, even where one of them is 0
    // (a shift without a tolerance), and is not repaired again every run.
    struct Lengkap
    {
        int idshift;
        int iddepartemen;
        double nilai[5];
    };
    QVector<Lengkap> lengkap;
    {
        QSqlQuery s = Baca(QStringLiteral(
            "select idshift, iddepartemen, ifnull(hitungminlembur, 0), ifnull(makspindahshift, 0), ifnull(toleransi, 0), "
            "cast(ifnull(nilailembur, 0) as char), cast(ifnull(terlambat, 0) as char) from att_shift "
            "where iddepartemen is not null"));
        while (s.next()) {
            Lengkap l{s.value(0).toInt(), s.value(1).toInt(), {}};
            for (int i = 0; i < 5; ++i)
                l.nilai[i] = s.value(2 + i).toString().toDouble();
            lengkap << l;
        }
    }
    QSqlQuery q = Baca(QStringLiteral(
        "select hitungminlembur, makspindahshift, toleransi, cast(nilailembur as char), cast(terlambat as char) "
        "from att_jadwal_log force index (att_jadwal_log_parameter) "
        "group by hitungminlembur, makspindahshift, toleransi, nilailembur, terlambat"));
    QStringList pilih;
    while (q.next()) {
        QStringList sama;
        bool kosong = false;
        double nilai[5] = {};
        bool adaNull = false;
        for (int i = 0; i < 5; ++i) {
            const QString kolom = QLatin1String(kParameter[i]);
            const QVariant v = q.value(i);
            if (v.isNull()) {
                kosong = true;
                adaNull = true;
                sama << kolom + QStringLiteral(" is null");
                continue;
            }
            // The server's own text of the number: an integer, or a decimal
            // with its point.
            bool ok = false;
            const QString teks = v.toString();
            nilai[i] = teks.toDouble(&ok);
            if (!ok)
                throw std::runtime_error(QString(QStringLiteral("Nilai parameter tidak dikenal: ") + teks).toStdString());
            kosong = kosong || nilai[i] <= 0;
            sama << kolom + QStringLiteral(" = ") + teks;
        }
        if (!kosong)
            continue;
        if (!adaNull)
            for (const Lengkap &l : std::as_const(lengkap))
                if (std::equal(std::begin(nilai), std::end(nilai), std::begin(l.nilai)))
                    sama << QStringLiteral("not (idshift = %1 and iddepartemen <=> %2)").arg(l.idshift).arg(l.iddepartemen);
        pilih << QLatin1Char('(') + sama.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }
    if (pilih.isEmpty())
        return QString();
    QStringList bagian;
    for (qsizetype i = 0; i < pilih.size(); i += 100)
        bagian << QStringLiteral("select idkaryawan, tanggal, idshift, iddepartemen from att_jadwal_log "
                                 "force index (att_jadwal_log_parameter) where (%1) and %2 and %3")
                      .arg(pilih.mid(i, 100).join(QStringLiteral(" or ")), Waktu, SalahSatuKosong);
    return bagian.join(QStringLiteral(" union all "));
}

} // namespace

void HapusBarisTanpaShift()
{
    KyDB->ExecSQL(QStringLiteral("delete from att_jadwal_log where idshift = 0"));
}

void BukaUlangHari(int IdKaryawan, const QDate &Tanggal)
{
    const QString tetap = QStringLiteral("(ifnull(j.manual, 0) <> 0 or ifnull(j.posted, 0) <> 0)");
    // The scans first, while every line still shows which scans it holds.
    // (A name is bound at one place of a statement only: each place has its
    // own.)
    KyDB->ExecSQL(QStringLiteral("update scan_log s set s.masuk = 0, s.pulang = 0, s.proses = 0 "
                                 "where s.idkaryawan = :k1 and s.tanggal between :dari and :sampai1 "
                                 "and (s.proses <> 0 or s.masuk <> 0 or s.pulang <> 0) "
                                 "and not exists (select 1 from att_jadwal_log j where j.idkaryawan = :k2 "
                                 "and j.tanggal between :dariTetap and :sampai2 and (j.tanggal < :dari2 "
                                 "or j.tanggal > :sampaiUlang or %1) "
                                 "and timestamp(s.tanggal, s.jam) in (j.jammasuk, j.jampulang))")
                      .arg(tetap),
                  {{QStringLiteral("k1"), IdKaryawan},
                   {QStringLiteral("dari"), Tanggal.addDays(-1)},
                   {QStringLiteral("sampai1"), Tanggal.addDays(2)},
                   {QStringLiteral("k2"), IdKaryawan},
                   {QStringLiteral("dariTetap"), Tanggal.addDays(-2)},
                   {QStringLiteral("sampai2"), Tanggal.addDays(2)},
                   {QStringLiteral("dari2"), Tanggal.addDays(-1)},
                   {QStringLiteral("sampaiUlang"), Tanggal.addDays(1)}});
    KyDB->ExecSQL(QStringLiteral("update att_jadwal_log j set j.jammasuk = null, j.jampulang = null "
                                 "where j.idkaryawan = :k and j.tanggal between :dari and :sampai and not %1 "
                                 "and (j.jammasuk is not null or j.jampulang is not null)")
                      .arg(tetap),
                  {{QStringLiteral("k"), IdKaryawan},
                   {QStringLiteral("dari"), Tanggal.addDays(-1)},
                   {QStringLiteral("sampai"), Tanggal.addDays(1)}});
}

QList<int> KaryawanTanpaJadwal(QSet<int> *Berjadwal)
{
    // The employees with a new scan, from the new scans' index alone (every
    // index of scan_log holds the employee: it is part of the table's key);
    // of those not known to have lines, the ones with a line, from the
    // lines' employee index. An employee once found with a line is not
    // looked up again by the same engine.
    QList<int> calon;
    {
        QSqlQuery q = Baca(QStringLiteral("select distinct idkaryawan from scan_log force index (scan_log_proses) "
                                          "where proses = 0 order by idkaryawan"));
        while (q.next()) {
            const int id = q.value(0).toInt();
            if (!(Berjadwal && Berjadwal->contains(id)))
                calon << id;
        }
    }
    // One entry of the index per employee (a "distinct" over a list of
    // employees reads every line they have, years of them).
    const QSet<int> ada = DitemukanPerId(calon, [](int Id) {
        return QStringLiteral("select idkaryawan from att_jadwal_log force index (att_jadwal_log_idkaryawan) "
                              "where idkaryawan = %1 limit 1")
            .arg(Id);
    });
    if (Berjadwal)
        Berjadwal->unite(ada);
    QList<int> tanpa;
    for (int id : std::as_const(calon))
        if (!ada.contains(id))
            tanpa << id;
    return tanpa;
}

// A scan set aside because its enrolment had no employee: no scan of an
// employee has this check-in flag, and the scans' employee-and-check-in index
// finds them per employee.
static const char *const kMasukTanpaKaryawan = "2";

void SisihkanTanpaKaryawan(const QList<int> &Ids)
{
    QSet<int> ada;
    for (const QString &bagian : DaftarBagian(Ids)) {
        QSqlQuery q = Baca(QStringLiteral("select idkaryawan from mst_karyawan where idkaryawan in (%1)").arg(bagian));
        while (q.next())
            ada.insert(q.value(0).toInt());
    }
    QList<int> tanpa;
    for (int id : Ids)
        if (!ada.contains(id))
            tanpa << id;
    for (const QString &bagian : DaftarBagian(tanpa))
        KyDB->ExecSQL(QStringLiteral("update scan_log force index (scan_log_proses) set proses = 10, masuk = %1 "
                                     "where proses = 0 and masuk = 0 and pulang = 0 and idkaryawan in (%2)")
                          .arg(QLatin1String(kMasukTanpaKaryawan), bagian));
}

void BukaScanKaryawanBaru(TPresensiMode Mode, int Karyawan)
{
    QList<int> ids;
    if (Mode == pmReview) {
        ids << Karyawan;
    } else {
        QSqlQuery q = Baca(QStringLiteral("select k.idkaryawan from mst_karyawan k where exists (select 1 from scan_log s "
                                          "force index (scan_log_masuk) where s.idkaryawan = k.idkaryawan "
                                          "and s.masuk = %1)")
                               .arg(QLatin1String(kMasukTanpaKaryawan)));
        while (q.next())
            ids << q.value(0).toInt();
    }
    for (const QString &bagian : DaftarBagian(ids))
        KyDB->ExecSQL(QStringLiteral("update scan_log force index (scan_log_masuk) set proses = 0, masuk = 0 "
                                     "where idkaryawan in (%1) and masuk = %2")
                          .arg(bagian, QLatin1String(kMasukTanpaKaryawan)));
}

QList<int> BelumDisebut(const QList<int> &Ids, QSet<int> &Disebut)
{
    QList<int> baru;
    for (int id : Ids)
        if (!Disebut.contains(id)) {
            Disebut.insert(id);
            baru << id;
        }
    return baru;
}

QList<int> KaryawanTanpaJadwalBaru(QSet<int> &Disebut)
{
    return BelumDisebut(KaryawanTanpaJadwal(nullptr), Disebut);
}

void SebutTanpaJadwal(const QList<int> &Ids)
{
    if (Ids.isEmpty())
        return;
    QStringList teks;
    for (int id : Ids)
        teks << QString::number(id);
    WarningMsg(QStringLiteral("Terdapat Karyawan Yang Belum Terjadwalkan\r\nID Karyawan : ")
               + teks.join(QStringLiteral(", ")));
}

QStringList SisihkanTanggalMustahil(TPresensiMode Mode, int Karyawan)
{
    QString where = QStringLiteral("proses = 0 and masuk = 0 and pulang = 0 and tanggal < '%1'")
                        .arg(QLatin1String(kTanggalMungkin));
    if (Mode == pmReview)
        where += QStringLiteral(" and idkaryawan = %1").arg(Karyawan);
    QStringList out;
    QSqlQuery q = Baca(QStringLiteral("select idkaryawan, cast(tanggal as char), cast(jam as char) from scan_log "
                                      "force index (scan_log_proses) where %1 order by absen")
                           .arg(where));
    while (q.next())
        out << QStringLiteral("%1|%2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
    if (!out.isEmpty())
        KyDB->ExecSQL(QStringLiteral("update scan_log force index (scan_log_proses) set proses = 10 where ") + where);
    return out;
}

void SebutTanggalMustahil(const QStringList &Scans)
{
    if (Scans.isEmpty())
        return;
    QStringList teks;
    for (const QString &s : Scans)
        teks << QStringLiteral("ID Karyawan : %1, Tanggal : %2").arg(s.section(QLatin1Char('|'), 0, 0),
                                                                    s.section(QLatin1Char('|'), 1));
    WarningMsg(QStringLiteral("Terdapat Tanggal Absensi Yang Tidak Mungkin, Data Tidak Diproses\r\n")
               + teks.join(QStringLiteral("\r\n")));
}

// The condition of the waiting scans of employees other than TanpaJadwal
// (those without any line) and 0.
static QString MenungguBerjadwal(const QList<int> &TanpaJadwal)
{
    QString menunggu = QStringLiteral("proses = 0 and masuk = 0 and pulang = 0 and idkaryawan <> 0");
    if (!TanpaJadwal.isEmpty())
        menunggu += QStringLiteral(" and idkaryawan not in (%1)").arg(Daftar(TanpaJadwal));
    return menunggu;
}

QStringList TanggalTanpaJadwalBaru(QSet<QString> &Disebut, const QList<int> &TanpaJadwal)
{
    // The days of the waiting scans of employees with lines, from the new
    // scans' index alone; of the days not named yet, those without a line,
    // one look into the lines' day index each.
    QString menunggu = MenungguBerjadwal(TanpaJadwal);
    QStringList sudah;
    for (const QString &d : Disebut)
        sudah << QStringLiteral("'%1'").arg(QDate::fromString(d, QStringLiteral("dd-MM-yyyy")).toString(Qt::ISODate));
    if (!sudah.isEmpty())
        menunggu += QStringLiteral(" and tanggal not in (%1)").arg(sudah.join(QLatin1Char(',')));
    QSqlQuery q = Baca(QStringLiteral(
        "select date_format(d.tanggal, '%d-%m-%Y') from (select distinct tanggal from scan_log "
        "force index (scan_log_proses) where %1) d where (select j.tanggal from att_jadwal_log j "
        "force index (att_jadwal_log_tanggal) where j.tanggal = d.tanggal limit 1) is null order by d.tanggal")
                           .arg(menunggu));
    QStringList baru;
    while (q.next()) {
        const QString d = q.value(0).toString();
        Disebut.insert(d);
        baru << d;
    }
    return baru;
}

QStringList HariLiburBaru(QSet<QString> &Disebut, const QList<int> &TanpaJadwal, const QSet<QString> &NamedDays)
{
    // The waiting scans' employees and days from the new scans' index; for
    // each, one look into the lines' key (the employee's day) and, when
    // empty, one into the lines' day index (somebody's day). Written as
    // lookups of one row: as "exists", the server reads the whole day index
    // once, every line of every year.
    const QString menunggu = MenungguBerjadwal(TanpaJadwal);
    QSqlQuery q = Baca(QStringLiteral(
        "select w.idkaryawan, date_format(w.tanggal, '%d-%m-%Y') from (select distinct idkaryawan, tanggal "
        "from scan_log force index (scan_log_proses) where %1) w where (select j.idshift from att_jadwal_log j "
        "force index (PRIMARY) where j.idkaryawan = w.idkaryawan and j.tanggal = w.tanggal limit 1) is null "
        "and (select j.tanggal from att_jadwal_log j force index (att_jadwal_log_tanggal) where j.tanggal = w.tanggal "
        "limit 1) is not null order by w.idkaryawan, w.tanggal")
                           .arg(menunggu));
    QStringList baru;
    while (q.next()) {
        const QString hari = q.value(1).toString();
        const QString kunci = q.value(0).toString() + QLatin1Char('|') + hari;
        if (NamedDays.contains(hari) || Disebut.contains(kunci))
            continue;
        Disebut.insert(kunci);
        baru << kunci;
    }
    return baru;
}

void SebutTanggalTanpaJadwal(const QStringList &Days, const QStringList &DaysOff)
{
    if (Days.isEmpty() && DaysOff.isEmpty())
        return;
    QStringList teks;
    if (!Days.isEmpty())
        teks << QStringLiteral("Tanggal : ") + Days.join(QStringLiteral(", "));
    for (const QString &d : DaysOff)
        teks << QStringLiteral("ID Karyawan : %1, Tanggal : %2").arg(d.section(QLatin1Char('|'), 0, 0),
                                                                    d.section(QLatin1Char('|'), 1));
    WarningMsg(QStringLiteral("Terdapat Tanggal Absensi Yang Belum Terjadwalkan\r\n") + teks.join(QStringLiteral("\r\n")));
}

void TutupBarisTerbuka(TPresensiMode Mode)
{
    // The run's time to the second, as the lines' times are kept.
    const QDateTime nu = KyDB->ServerTime();
    const QDateTime waktu(nu.date(), QTime(nu.time().hour(), nu.time().minute(), nu.time().second()));
    // Only an end that has passed: a line whose end is still to come stays
    // open, so that no departure is written that lies after the clock.
    KyDB->ExecSQL(QStringLiteral("update att_jadwal_log force index (att_jadwal_log_jampulang) "
                                 "set jampulang = jadwalpulang where jammasuk is not null "
                                 "and jampulang is null and jadwalpulang <= :waktu "
                                 "and HOUR(TIMEDIFF(jadwalpulang, :waktu)) >= %1")
                      .arg(JamAmbangPenutupan(Mode)),
                  {{QStringLiteral("waktu"), waktu}});
}

void PerbaikiParameter(TPresensiMode Mode, int Karyawan)
{
    const QString waktu = QStringLiteral("jammasuk is not null and jampulang is not null");
    QStringList kosong;
    for (const char *p : kParameter)
        kosong << QStringLiteral("%1 is null or %1 <= 0").arg(QLatin1String(p));
    const QString salahSatuKosong = QLatin1Char('(') + kosong.join(QStringLiteral(" or ")) + QLatin1Char(')');
    // The lines to repair: the review engine's employee's through the key,
    // the timed engine's through the parameters' index.
    QString lines;
    if (Mode == pmReview) {
        lines = QStringLiteral("select idkaryawan, tanggal, idshift, iddepartemen from att_jadwal_log "
                               "where idkaryawan = %1 and %2 and %3")
                    .arg(Karyawan)
                    .arg(waktu, salahSatuKosong);
    } else {
        lines = BarisTanpaParameter(waktu, salahSatuKosong);
        if (lines.isEmpty())
            return;
    }
    // One month of one employee and shift per group, in the order of the
    // groups (the server's order of a grouping).
    auto groups = Rows(QStringLiteral("select idkaryawan, idshift, iddepartemen, month(min(tanggal)) as bulan, "
                                      "year(min(tanggal)) as tahun from (%1) k group by idkaryawan, idshift, "
                                      "iddepartemen order by idkaryawan, idshift, iddepartemen")
                           .arg(lines));
    for (groups->First(); !groups->Eof(); groups->Next()) {
        DataField *dept = groups->FieldByName(QStringLiteral("iddepartemen"));
        const int shift = groups->FieldByName(QStringLiteral("idshift"))->AsInteger();
        const int bulan = groups->FieldByName(QStringLiteral("bulan"))->AsInteger();
        const int tahun = groups->FieldByName(QStringLiteral("tahun"))->AsInteger();
        const QStringList p = Row(QStringLiteral(
            "select ifnull(hitungminlembur, 0), ifnull(makspindahshift, 0), ifnull(toleransi, 0), "
            "cast(ifnull(nilailembur, 0) as char), cast(ifnull(terlambat, 0) as char) from att_shift "
            "where iddepartemen = %1 and idshift = %2 limit 1")
                                      .arg(dept->IsNull() ? QStringLiteral("null") : Num(dept->AsInteger()))
                                      .arg(shift));
        const bool ada = p.size() == 5;
        // The month is also given as a range of the key (days 0 included, as
        // the server keeps them), so that only that month's lines are read.
        KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set  hitungminlembur = %1, makspindahshift = %2, "
                                     "toleransi = %3, nilailembur = %4, terlambat = %5 WHERE idkaryawan = %6 "
                                     "and month(tanggal) = %7 AND year(tanggal) = %8 and jammasuk is not null "
                                     "and jampulang is not null and idshift = %9 and ")
                          .arg(ada ? p.at(0).toInt() : 0)
                          .arg(ada ? p.at(1).toInt() : 0)
                          .arg(ada ? p.at(2).toInt() : 0)
                          .arg(QuoteStr(ada ? p.at(3) : QStringLiteral("0")), QuoteStr(ada ? p.at(4) : QStringLiteral("0")))
                          .arg(groups->FieldByName(QStringLiteral("idkaryawan"))->AsInteger())
                          .arg(bulan)
                          .arg(tahun)
                          .arg(shift)
                      + salahSatuKosong
                      + QStringLiteral(" and tanggal >= %1 and tanggal < %2")
                            .arg(HariNol(tahun, bulan), bulan < 12 ? HariNol(tahun, bulan + 1) : HariNol(tahun + 1, 0)));
    }
}

} // namespace PresensiLangkah
