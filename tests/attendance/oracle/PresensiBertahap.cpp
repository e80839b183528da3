// The statement-by-statement rules' driver: the order of a run, the arrival
// phase and the work tables.

#include "PresensiBertahap.h"
#include "PresensiLangkah.h"
#include "PresensiQuery.h"

#include "datafield.h"


using namespace PresensiQuery;

TPresensiBertahap::TPresensiBertahap(TPresensiMode Mode, QObject *parent)
    : QObject(parent), m_mode(Mode)
{
}

void TPresensiBertahap::HitungPresensi()
{
    // Lines without a shift (days off, placeholders) do not survive a run.
    PresensiLangkah::HapusBarisTanpaShift();
    if (m_mode == pmTimed)
        PresensiLangkah::SebutTanpaJadwal(PresensiLangkah::KaryawanTanpaJadwalBaru(m_disebut));
    CekMasukPulang();
    FaseKepulangan();
    FaseKedatangan();
    PresensiLangkah::TutupBarisTerbuka(m_mode);
    PerbaikiParameter();
}

// The repair as one read of the whole table: the lines with both times and a
// parameter missing or not positive, grouped by employee, shift and
// department; each group's first month gets the parameters of its shift.
void TPresensiBertahap::PerbaikiParameter()
{
    const QString kosong = QStringLiteral(
        "(hitungminlembur is null or hitungminlembur <= 0 or makspindahshift is null or makspindahshift <= 0 "
        "or toleransi is null or toleransi <= 0 or nilailembur is null or nilailembur <= 0 "
        "or terlambat is null or terlambat <= 0)");
    QString where = QStringLiteral("jammasuk is not null and jampulang is not null and ") + kosong;
    if (m_mode == pmReview)
        where = QStringLiteral("idkaryawan = %1 and ").arg(m_karyawan) + where;
    auto groups = Rows(QStringLiteral("select idkaryawan, idshift, iddepartemen, month(min(tanggal)) as bulan, "
                                      "year(min(tanggal)) as tahun from att_jadwal_log where %1 "
                                      "group by idkaryawan, idshift, iddepartemen")
                           .arg(where));
    for (groups->First(); !groups->Eof(); groups->Next()) {
        DataField *dept = groups->FieldByName(QStringLiteral("iddepartemen"));
        const Parameter p = MuatParameter(QStringLiteral("iddepartemen = %1 and idshift = %2")
                                              .arg(dept->IsNull() ? QStringLiteral("null") : Num(dept->AsInteger()))
                                              .arg(groups->FieldByName(QStringLiteral("idshift"))->AsInteger()));
        KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set %1 WHERE idkaryawan = %2 and month(tanggal) = %3 "
                                     "AND year(tanggal) = %4 and jammasuk is not null and jampulang is not null "
                                     "and idshift = %5 and ")
                          .arg(SetParameter(p))
                          .arg(groups->FieldByName(QStringLiteral("idkaryawan"))->AsInteger())
                          .arg(groups->FieldByName(QStringLiteral("bulan"))->AsInteger())
                          .arg(groups->FieldByName(QStringLiteral("tahun"))->AsInteger())
                          .arg(groups->FieldByName(QStringLiteral("idshift"))->AsInteger())
                      + kosong);
    }
}

void TPresensiBertahap::scan_log_temp()
{
    KyDB->ExecSQL(QStringLiteral("drop table if exists scan_log_temp"));
    KyDB->ExecSQL(QStringLiteral("drop temporary table if exists scan_log_temp"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table scan_log_temp ("
        "absen int(11) not null auto_increment, idkaryawan int(9) not null, tanggal date not null, "
        "jam time not null, keterangan varchar(50) default null, masuk int(1) not null default '0', "
        "pulang int(1) not null default '0', proses int(1) not null default '0', tanggaljam datetime, "
        "primary key (absen, idkaryawan, tanggal, jam))"));
    KyDB->ExecSQL(QStringLiteral(
        "insert into scan_log_temp (absen, idkaryawan, tanggal, jam, keterangan, masuk, pulang, proses, tanggaljam) "
        "select absen, idkaryawan, tanggal, jam, keterangan, masuk, pulang, proses, concat(tanggal, ' ', jam) "
        "from scan_log"));
}

// One phase's list of scans: the check-outs (departure phase) or the check-ins
// (arrival phase) not yet processed, each with its full date and time.
void TPresensiBertahap::IsiPresensiTemp(bool Kepulangan)
{
    const QString kolom = Kepulangan ? QStringLiteral("pulang") : QStringLiteral("masuk");
    const QString jamKolom = Kepulangan ? QStringLiteral("jampulang") : QStringLiteral("jammasuk");
    // The list is private to this connection: two clients running the engine
    // at once never see each other's rows.
    KyDB->ExecSQL(QStringLiteral("drop temporary table if exists presensi_temp"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table presensi_temp (idkaryawan int(11), jammasuk datetime, jampulang datetime, "
        "idshift int(11), masuk int(11), pulang int(11), iddepartemen int(11), tanggal datetime, jam time, "
        "absen int(11) not null default 0)"));
    KyDB->ExecSQL(QStringLiteral(
                      "insert into presensi_temp (idkaryawan, %1, tanggal, iddepartemen, jam, absen) "
                      "select s.idkaryawan, s.absen, s.tanggal, k.iddept, s.jam, s.absen "
                      "from scan_log s left join mst_karyawan k on k.idkaryawan = s.idkaryawan "
                      "where s.%1 = 1 and s.proses = 0 order by s.idkaryawan, s.tanggal, s.absen")
                      .arg(kolom));
    KyDB->ExecSQL(QStringLiteral("update presensi_temp set tanggal = concat(date(tanggal), ' ', jam)"));
    KyDB->ExecSQL(QStringLiteral("update presensi_temp set %1 = tanggal").arg(jamKolom));
}

void TPresensiBertahap::IsiShiftTemp(const QString &Select)
{
    KyDB->ExecSQL(QStringLiteral("drop temporary table if exists shifttemp"));
    KyDB->ExecSQL(QStringLiteral("drop table if exists shifttemp"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table if not exists shifttemp (idshift int(11), jammulai datetime, jamselesai datetime)"));
    KyDB->ExecSQL(QStringLiteral("delete from shifttemp"));
    KyDB->ExecSQL(QStringLiteral("insert into shifttemp (%1)").arg(Select));
}

QPair<int, int> TPresensiBertahap::ShiftBerikut(const QString &DateTimeText)
{
    const QString t = QuoteStr(DateTimeText);
    const QStringList r = Row(QStringLiteral(
        "select ifnull(idshift, 0), HOUR(TIMEDIFF(jammulai, %1))*60 + MINUTE(TIMEDIFF(jammulai, %1)) "
        "from shifttemp where jammulai > %1 order by jammulai, idshift limit 1").arg(t));
    if (r.size() < 2)
        return {0, 0};
    return {r.at(0).toInt(), r.at(1).toInt()};
}

TPresensiBertahap::Parameter TPresensiBertahap::MuatParameter(const QString &Where)
{
    Parameter p;
    const QStringList r = Row(QStringLiteral(
        "select ifnull(hitungminlembur, 0), ifnull(makspindahshift, 0), ifnull(toleransi, 0), "
        "cast(ifnull(nilailembur, 0) as char), cast(ifnull(terlambat, 0) as char) from att_shift where %1 limit 1")
                                  .arg(Where));
    if (r.size() == 5) {
        p.hitungminlembur = r.at(0).toInt();
        p.makspindahshift = r.at(1).toInt();
        p.toleransi = r.at(2).toInt();
        p.nilailembur = r.at(3);
        p.terlambat = r.at(4);
    }
    return p;
}

QString TPresensiBertahap::PulangTerakhir(const QString &T)
{
    // A departure filled in from the scheduled end gives way to any real one.
    return QStringLiteral("(jampulang is null or jampulang = jadwalpulang or %1 > jampulang)").arg(T);
}

QString TPresensiBertahap::SetParameter(const Parameter &P)
{
    // The decimals travel as the server's own text: money never passes
    // through a double.
    return QStringLiteral("hitungminlembur = %1, makspindahshift = %2, toleransi = %3, nilailembur = %4, "
                          "terlambat = %5")
        .arg(P.hitungminlembur)
        .arg(P.makspindahshift)
        .arg(P.toleransi)
        .arg(QuoteStr(P.nilailembur), QuoteStr(P.terlambat));
}

// Pairs every check-out with the employee's last check-in before it and lets
// CekKaryawanPulang write the pair into its line, employee by employee.
void TPresensiBertahap::FaseKepulangan()
{
    IsiPresensiTemp(true);
    // Check-outs that stay open after their matching (no check-in found) are
    // done all the same: they are not taken up again in this phase.
    QSet<int> selesai;
    auto belumSelesai = [&selesai]() {
        if (selesai.isEmpty())
            return QString();
        QStringList ids;
        for (int p : selesai)
            ids << QString::number(p);
        return QStringLiteral(" and pulang not in (%1)").arg(ids.join(QLatin1Char(',')));
    };
    for (;;) {
        const QString open = QStringLiteral("masuk is null") + belumSelesai();
        if (Int(QStringLiteral("select count(*) from presensi_temp where ") + open) == 0)
            break;
        const int x = Int(QStringLiteral("select ifnull(min(idkaryawan), 0) from presensi_temp where ") + open);
        if (x < 1)
            break;
        auto rows = Rows(QStringLiteral("select pulang, ifnull(iddepartemen, 0) as iddepartemen from presensi_temp "
                                        "where idkaryawan = %1 and %2 order by idkaryawan, tanggal")
                             .arg(x)
                             .arg(open));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            m_idKaryawan = x;
            m_idDepartemen = rows->FieldByName(QStringLiteral("iddepartemen"))->AsInteger();
            m_pulang = rows->FieldByName(QStringLiteral("pulang"))->AsInteger();
            if (OnProgress)
                OnProgress(x);
            int c = Int(QStringLiteral("select ifnull(max(absen), 0) from scan_log where idkaryawan = %1 "
                                             "and absen < %2 and absen > masuk and masuk = 1")
                                  .arg(x)
                                  .arg(m_pulang));
            // A check-out after another one has no check-in of its own.
            if (c > 0 && !m_tanpaPerbaikan
                && Int(QStringLiteral("select count(*) from scan_log where idkaryawan = %1 and pulang = 1 "
                                      "and absen > %2 and absen < %3")
                           .arg(x)
                           .arg(c)
                           .arg(m_pulang))
                       > 0)
                c = 0;
            if (c > 0) {
                const QString tc = Text(QStringLiteral("select %1 from scan_log_temp where absen = %2")
                                            .arg(DT(QStringLiteral("tanggaljam")))
                                            .arg(c));
                KyDB->ExecSQL(QStringLiteral("update presensi_temp set jammasuk = %1, masuk = %2 where pulang = %3")
                                  .arg(tc.isEmpty() ? QStringLiteral("null") : QuoteStr(tc))
                                  .arg(c)
                                  .arg(m_pulang));
            }
            CekKaryawanPulang();
            selesai.insert(m_pulang);
        }
    }
}

// Writes every remaining check-in as the arrival of its line: the line that
// had started last on the scan's day (or the day's first line), unless the
// employee arrived within the shift-change window of the next shift.
void TPresensiBertahap::FaseKedatangan()
{
    IsiPresensiTemp(false);
    QSet<int> selesai;
    auto open = [&selesai]() {
        QString s = QStringLiteral("masuk is not null and pulang is null");
        if (!selesai.isEmpty()) {
            QStringList ids;
            for (int x : selesai)
                ids << QString::number(x);
            s += QStringLiteral(" and idkaryawan not in (%1)").arg(ids.join(QLatin1Char(',')));
        }
        return s;
    };
    for (;;) {
        if (Int(QStringLiteral("select count(*) from presensi_temp where ") + open()) == 0)
            break;
        const int x = Int(QStringLiteral("select ifnull(min(idkaryawan), 0) from presensi_temp where ") + open());
        if (x < 1)
            break;
        auto scans = Rows(QStringLiteral("select absen, %1 as t, %2 as d from scan_log_temp "
                                         "where idkaryawan = %3 and masuk = 1 and proses = 0 order by tanggal, absen")
                              .arg(DT(QStringLiteral("tanggaljam")), D(QStringLiteral("tanggal")))
                              .arg(x));
        for (scans->First(); !scans->Eof(); scans->Next()) {
            const int a = scans->FieldByName(QStringLiteral("absen"))->AsInteger();
            const QString t = scans->FieldByName(QStringLiteral("t"))->AsString();
            const QString d = scans->FieldByName(QStringLiteral("d"))->AsString();
            const QString qt = QuoteStr(t);
            const QString qd = QuoteStr(d);
            const QString emp = QStringLiteral("idkaryawan = %1").arg(x);

            // The line found for the arrival.
            int s = 0;
            const int inside = Int(QStringLiteral("select count(*) from att_jadwal_log where %1 and date(jadwalmasuk) = %2 "
                                                  "and %2 between jadwalmasuk and jadwalpulang")
                                       .arg(emp, qt));
            if (inside >= 1) {
                s = Int(QStringLiteral("select idshift from att_jadwal_log where %1 and date(jammasuk) = %2 "
                                       "and %2 between jadwalmasuk and jadwalpulang order by tanggal, idshift limit 1")
                            .arg(emp, qt));
            } else {
                QString start = Text(QStringLiteral("select %1 from att_jadwal_log where %2 and date(jadwalmasuk) = %3 "
                                                    "and jadwalmasuk <= %4 order by jadwalmasuk desc limit 1")
                                         .arg(DT(QStringLiteral("jadwalmasuk")), emp, qd, qt));
                if (start.isEmpty())
                    start = Text(QStringLiteral("select %1 from att_jadwal_log where %2 and date(jadwalmasuk) = %3 "
                                                "and jadwalmasuk >= %4 order by jadwalmasuk limit 1")
                                     .arg(DT(QStringLiteral("jadwalmasuk")), emp, qd, qt));
                if (!start.isEmpty())
                    s = Int(QStringLiteral("select idshift from att_jadwal_log where %1 and date(jadwalmasuk) = %2 "
                                           "and jadwalmasuk = %3 order by tanggal, idshift limit 1")
                                .arg(emp, qd, QuoteStr(start)));
            }

            // The next shift of the day, and the line the arrival counts for.
            IsiShiftTemp(QStringLiteral("SELECT idshift, jadwalmasuk, jadwalpulang FROM att_jadwal_log a WHERE %1 "
                                        "and date(jadwalmasuk) = %2 ORDER BY jadwalmasuk, idshift")
                             .arg(emp, qd));
            const auto [n, gap] = ShiftBerikut(t);
            Parameter nParam;
            if (n != 0)
                nParam = MuatParameter(QStringLiteral("idshift = %1").arg(n));
            int target = ShiftTujuanBertahap(s, n, gap, nParam.makspindahshift);
            // A scan after the end of the line found and before the day's
            // next line is that line's early arrival.
            if (!m_tanpaPerbaikan && target == s && s != 0 && n != 0
                && Int(QStringLiteral("select count(*) from att_jadwal_log where %1 and idshift = %2 and tanggal = %3 "
                                      "and jadwalpulang < %4")
                           .arg(emp)
                           .arg(s)
                           .arg(qd, qt))
                       > 0)
                target = n;
            const Parameter param = (n != 0 && target == n) ? nParam : MuatParameter(QStringLiteral("idshift = %1").arg(s));
            // A line keeps its first arrival; a later check-in on a line that
            // already has one, or one after the line's scheduled end, is its
            // departure when it is the latest.
            if (target != 0 && m_tanpaPerbaikan)
                KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set jammasuk = %1, %2 WHERE %3 and idshift = %4 "
                                             "AND tanggal = %5")
                                  .arg(qt, SetParameter(param), emp)
                                  .arg(target)
                                  .arg(qd));
            else if (target != 0)
                KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set jampulang = if(((jammasuk is not null and %1 > jammasuk) "
                                             "or (jammasuk is null and %1 > jadwalpulang)) and %2, %1, jampulang), "
                                             "jammasuk = if(jammasuk is null and %1 > jadwalpulang, jammasuk, "
                                             "if(jammasuk is null or %1 < jammasuk, %1, jammasuk)), %3 "
                                             "WHERE %4 and idshift = %5 AND tanggal = %6")
                                  .arg(qt, PulangTerakhir(qt), SetParameter(param), emp)
                                  .arg(target)
                                  .arg(qd));

            KyDB->ExecSQL(QStringLiteral("update presensi_temp set jampulang = jammasuk, pulang = masuk where masuk = %1")
                              .arg(a));
            KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 1 where absen = %1").arg(a));
            scan_log_temp();
        }
        // Rows the snapshot did not show (a scan stored meanwhile) wait for
        // the next run rather than keep this phase going.
        selesai.insert(x);
    }
}
