// The first stage of an engine run: every new scan becomes a check-in or a
// check-out, judged from the employee's lines and from the employee's other
// scans of the same and of the previous day. Scans for which no line is found
// are consumed (proses 10).

#include "HitungPresensi.h"
#include "PresensiQuery.h"

#include <QEventLoop>
#include <QTimer>

using namespace PresensiQuery;

namespace {

// The pause before each employee. Timers (the clock, the download cycle) keep
// running; user input waits until the run is over.
void Jeda(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void TPresensiEngine::CekMasukPulang()
{
    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = 0, pulang = 0 where proses = 0"));
    if (m_mode == pmTimed)
        KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 0 where masuk = 0 and pulang = 0"));
    scan_log_temp();

    // Employees whose new scans the snapshot does not show even after a fresh
    // copy (stored by another client meanwhile) are left to the next run.
    QSet<int> dilewati;
    for (;;) {
        Jeda(m_jedaMs);
        const QString baru = QStringLiteral("proses = 0 and masuk = 0 and pulang = 0");
        int x = 0;
        if (m_mode == pmTimed) {
            QString skip;
            if (!dilewati.isEmpty()) {
                QStringList ids;
                for (int id : dilewati)
                    ids << QString::number(id);
                skip = QStringLiteral(" and idkaryawan not in (%1)").arg(ids.join(QLatin1Char(',')));
            }
            x = Int(QStringLiteral("select idkaryawan from scan_log where %1 and idkaryawan <> 0%2 "
                                   "order by idkaryawan, tanggal, jam limit 1")
                        .arg(baru, skip));
        } else if (!dilewati.contains(m_karyawan)
                   && Int(QStringLiteral("select count(*) from scan_log where %1 and idkaryawan = %2")
                              .arg(baru)
                              .arg(m_karyawan)) > 0) {
            x = m_karyawan;
        }
        if (x == 0)
            return;

        const QString daftar = QStringLiteral("select absen, %1 as t, %2 as d from scan_log_temp "
                                              "where idkaryawan = %3 and %4 order by tanggal, jam, absen")
                                   .arg(DT(QStringLiteral("tanggaljam")), D(QStringLiteral("tanggal")))
                                   .arg(x)
                                   .arg(baru);
        auto scans = Rows(daftar);
        if (scans->IsEmpty()) {
            scan_log_temp();
            scans = Rows(daftar);
            if (scans->IsEmpty()) {
                dilewati.insert(x);
                continue;
            }
        }
        bool bacaLagi = true;
        while (bacaLagi) {
            bacaLagi = false;
            for (scans->First(); !scans->Eof(); scans->Next()) {
                const int a = scans->FieldByName(QStringLiteral("absen"))->AsInteger();
                const QString t = scans->FieldByName(QStringLiteral("t"))->AsString();
                const QString d = scans->FieldByName(QStringLiteral("d"))->AsString();
                const TFaktaScan f = FaktaScan(a, t, d, x);
                const TKeputusanScan k = PutuskanScan(f);
                if (k.Pulang) {
                    KyDB->ExecSQL(QStringLiteral("update scan_log set pulang = 1 where absen = %1").arg(a));
                    if (k.Habis)
                        KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 10 where absen = %1").arg(a));
                } else if (k.Habis) {
                    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = 1, proses = 10 where absen = %1").arg(a));
                } else {
                    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = 1 where absen = %1").arg(a));
                }

                if (k.PasangkanBesok) {
                    // The overnight shift's check-out is the first scan of the next day.
                    const int besok = Int(QStringLiteral("select ifnull(min(absen), 0) from scan_log where idkaryawan = %1 "
                                                         "and tanggal = date_add(%2, interval 1 day)")
                                              .arg(x)
                                              .arg(QuoteStr(d)));
                    if (besok > 0) {
                        KyDB->ExecSQL(QStringLiteral("update scan_log set pulang = 1 where absen = %1").arg(besok));
                        if (f.Shift == 0)
                            KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 10 where absen = %1").arg(besok));
                    }
                    scan_log_temp();
                    scans = Rows(daftar);
                    bacaLagi = true;
                    break;
                }
                scan_log_temp();
            }
        }
    }
}

TFaktaScan TPresensiEngine::FaktaScan(int Absen, const QString &T, const QString &D, int X)
{
    TFaktaScan f;
    const QString qt = QuoteStr(T);
    const QString qd = QuoteStr(D);
    const QString emp = QStringLiteral("idkaryawan = %1").arg(X);
    // The shift's length: the server's distance between its two times of day,
    // so a shift across midnight (22:00 to 06:00) counts 960 minutes.
    const QString lineSelect = QStringLiteral(
        "select a.idshift, ifnull(s.lewathari, 0), ifnull(HOUR(TIMEDIFF(s.jamselesai, s.jammulai))*60 "
        "+ MINUTE(TIMEDIFF(s.jamselesai, s.jammulai)), 0) "
        "from att_jadwal_log a left join att_shift s on s.idshift = a.idshift where a.%1 and %2 "
        "order by a.tanggal, a.idshift limit 1");
    auto takeLine = [&f](const QStringList &r) {
        f.Shift = r.size() == 3 ? r.at(0).toInt() : 0;
        f.LewatHari = r.size() == 3 && r.at(1).toInt() == 1;
        f.BatasMenit = (r.size() == 3 ? r.at(2).toInt() : 0) + 300;
    };

    // The line found for the scan: the next line to start (in the table's
    // key order); after a check-out of the same day, the line holding the scan.
    takeLine(Row(lineSelect.arg(emp, QStringLiteral("a.jadwalmasuk >= %1").arg(qt))));
    if (Int(QStringLiteral("select count(*) from scan_log where %1 and tanggal = %2 and pulang = 1 and absen < %3")
                .arg(emp, qd)
                .arg(Absen)) > 0)
        takeLine(Row(lineSelect.arg(emp, QStringLiteral("%1 between a.jadwalmasuk and a.jadwalpulang").arg(qt))));
    if (f.Shift == 0)
        f.Shift = Int(QStringLiteral("select idshift from att_jadwal_log where %1 and tanggal = %2 and jadwalmasuk > %3 "
                                     "order by idshift limit 1")
                          .arg(emp, qd, qt));

    // The day's history up to the scan.
    f.LastIn = Int(QStringLiteral("select ifnull(max(absen), 0) from scan_log_temp where %1 and tanggal = %2 "
                                  "and tanggaljam <= %3 and masuk = 1")
                       .arg(emp, qd, qt));
    f.LastOut = Int(QStringLiteral("select ifnull(max(absen), 0) from scan_log_temp where %1 and tanggal = %2 "
                                   "and tanggaljam <= %3 and pulang = 1")
                        .arg(emp, qd, qt));
    if (f.LastIn > 0 || f.Shift == 0)
        return f;

    // The first scan of its day: what the previous day left open.
    const QString kemarin = QStringLiteral("date_sub(%1, interval 1 day)").arg(qd);
    f.MasukKemarin = Int(QStringLiteral("select ifnull(max(absen), 0) from scan_log where %1 and masuk = 1 "
                                        "and date(tanggal) = %2")
                             .arg(emp, kemarin));
    f.AdaPulangHariIni = Int(QStringLiteral("select count(*) from scan_log where pulang = 1 and date(tanggal) = %1 and %2")
                                 .arg(qd, emp)) > 0;
    if (f.MasukKemarin == 0)
        return f;
    f.AdaPulangKemarinSesudahnya = Int(QStringLiteral("select count(*) from scan_log where %1 and pulang = 1 "
                                                      "and tanggal = %2 and absen > %3")
                                           .arg(emp, kemarin)
                                           .arg(f.MasukKemarin)) > 0;
    if (f.LewatHari)
        return f;
    f.MenitDariMasukKemarin = Int(QStringLiteral("select HOUR(TIMEDIFF(%1, tanggaljam))*60 + MINUTE(TIMEDIFF(%1, tanggaljam)) "
                                                 "from scan_log_temp where absen = %2")
                                      .arg(qt)
                                      .arg(f.MasukKemarin));
    f.AdaPulangDiAntara = Int(QStringLiteral("select count(*) from scan_log where %1 and pulang = 1 "
                                             "and absen between %2 and %3")
                                  .arg(emp)
                                  .arg(f.MasukKemarin)
                                  .arg(Absen)) > 0;
    f.AdaShiftLewatHariHariIni =
        Int(QStringLiteral("select count(*) from att_shift where lewathari = 1 and idshift in "
                           "(select idshift from att_jadwal_log where %1 and tanggal = %2)")
                .arg(emp, qd)) > 0;
    return f;
}
