// Classification, statement by statement. The first stage of an engine run: every new scan becomes a check-in or a
// check-out, judged from the employee's lines and from the employee's other
// scans of the same and of the previous day. Scans for which no line is found
// are consumed (proses 10).

#include "PresensiBertahap.h"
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

// The decision of one scan, step by step as the rules give it, with the
// program's two mends: a scan without a line waits (it is not consumed), and
// the first scan of a day on an overnight line closes the night before only
// near that night's end. Written here on its own so that the reference does
// not share the program's decision.
TKeputusanScan Putuskan(const TFaktaScan &F, bool TanpaPerbaikan)
{
    TKeputusanScan hasil;
    // Step 8: a check-out older than the day's last check-in is none.
    const int keluar = F.LastOut > 0 && F.LastOut < F.LastIn ? 0 : F.LastOut;
    const bool tanpaShift = F.Shift == 0;

    // Step 9.1: the day's check-in is open.
    if (F.LastIn > 0 && keluar == 0) {
        hasil.Pulang = true;
        hasil.TanpaBaris = tanpaShift;
        return hasil;
    }
    // Step 9.2: the day has a check-in and a check-out already.
    if (F.LastIn > 0) {
        if (F.LewatHari)
            hasil.PasangkanBesok = true;
        else
            hasil.TanpaBaris = tanpaShift;
        return hasil;
    }
    // Step 9.3: no check-in yet that day.
    if (tanpaShift) {
        hasil.TanpaBaris = true;
        return hasil;
    }
    if (F.LewatHari) {
        if (TanpaPerbaikan)
            hasil.Pulang = F.MasukKemarin != 0 && !F.AdaPulangHariIni;
        else
            hasil.Pulang = F.MalamKemarinDekat && !F.AdaPulangHariIni;
        return hasil;
    }
    if (F.MasukKemarin == 0 || F.AdaPulangKemarinSesudahnya)
        return hasil;
    const int lebih = F.MenitDariMasukKemarin - F.BatasMenit;
    if (lebih <= 0)
        hasil.Pulang = !F.AdaPulangDiAntara;
    else if (!F.AdaPulangHariIni && F.AdaShiftLewatHariHariIni)
        hasil.Pulang = lebih < 300;
    return hasil;
}

} // namespace

void TPresensiBertahap::CekMasukPulang()
{
    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = 0, pulang = 0 where proses = 0"));
    // Repeats merged into the scan before them (proses 1 without a flag) stay
    // merged; any other scan without a flag becomes new again.
    if (m_mode == pmTimed)
        KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 0 where masuk = 0 and pulang = 0")
                      + (m_tanpaPerbaikan ? QString() : QStringLiteral(" and proses <> 1")));
    scan_log_temp();

    // Scans for which no line exists stay new and unflagged; they are not
    // taken up again in this run. Employees whose new scans the snapshot does
    // not show even after a fresh copy (stored by another client meanwhile)
    // are left to the next run.
    QSet<int> dibiarkan;
    QSet<int> dilewati;
    auto daftarId = [](const QSet<int> &ids) {
        QStringList out;
        for (int id : ids)
            out << QString::number(id);
        return out.join(QLatin1Char(','));
    };
    for (;;) {
        Jeda(m_jedaMs);
        QString baru = QStringLiteral("proses = 0 and masuk = 0 and pulang = 0");
        if (!dibiarkan.isEmpty())
            baru += QStringLiteral(" and absen not in (%1)").arg(daftarId(dibiarkan));
        int x = 0;
        if (m_mode == pmTimed) {
            QString skip;
            if (!dilewati.isEmpty())
                skip = QStringLiteral(" and idkaryawan not in (%1)").arg(daftarId(dilewati));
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

        auto daftar = [&]() {
            QString sql = QStringLiteral("select absen, %1 as t, %2 as d from scan_log_temp "
                                         "where idkaryawan = %3 and proses = 0 and masuk = 0 and pulang = 0")
                              .arg(DT(QStringLiteral("tanggaljam")), D(QStringLiteral("tanggal")))
                              .arg(x);
            if (!dibiarkan.isEmpty())
                sql += QStringLiteral(" and absen not in (%1)").arg(daftarId(dibiarkan));
            return Rows(sql + QStringLiteral(" order by tanggal, jam, absen"));
        };
        auto scans = daftar();
        if (scans->IsEmpty()) {
            scan_log_temp();
            scans = daftar();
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
                // A scan a few minutes after another one of the employee is
                // the same scan repeated: it is merged into the first.
                if (!m_tanpaPerbaikan
                    && Int(QStringLiteral("select count(*) from scan_log_temp where idkaryawan = %1 and absen <> %2 "
                                       "and tanggaljam between %3 - interval %4 second and %3 "
                                       "and (tanggaljam < %3 or absen < %2)")
                            .arg(x)
                            .arg(a)
                            .arg(QuoteStr(t))
                            .arg(kDetikUlangan))
                    > 0) {
                    KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 1 where absen = %1").arg(a));
                    scan_log_temp();
                    continue;
                }
                const TFaktaScan f = FaktaScan(a, t, d, x);
                const TKeputusanScan k = Putuskan(f, m_tanpaPerbaikan);
                if (k.TanpaBaris && !m_tanpaPerbaikan) {
                    dibiarkan.insert(a);
                    continue;
                }
                // Before the mends a scan without a line was consumed (proses 10).
                KyDB->ExecSQL(QStringLiteral("update scan_log set %1 = 1%2 where absen = %3")
                                  .arg(k.Pulang ? QStringLiteral("pulang") : QStringLiteral("masuk"),
                                       k.TanpaBaris ? QStringLiteral(", proses = 10") : QString())
                                  .arg(a));

                if (k.PasangkanBesok) {
                    // The overnight shift's check-out is the first scan of the next day.
                    const int besok = Int(QStringLiteral("select ifnull(min(absen), 0) from scan_log where idkaryawan = %1 "
                                                         "and tanggal = date_add(%2, interval 1 day)")
                                              .arg(x)
                                              .arg(QuoteStr(d)));
                    if (besok > 0)
                        KyDB->ExecSQL(QStringLiteral("update scan_log set pulang = 1 where absen = %1").arg(besok));
                    scan_log_temp();
                    scans = daftar();
                    bacaLagi = true;
                    break;
                }
                scan_log_temp();
            }
        }
    }
}

TFaktaScan TPresensiBertahap::FaktaScan(int Absen, const QString &T, const QString &D, int X)
{
    TFaktaScan f;
    const QString qt = QuoteStr(T);
    const QString qd = QuoteStr(D);
    const QString emp = QStringLiteral("idkaryawan = %1").arg(X);
    // The shift's length: the server's distance between its two times of day,
    // so a shift across midnight (22:00 to 06:00) counts 960 minutes.
    const QString lineSelect = QStringLiteral(
        "select a.idshift, ifnull(s.lewathari, 0), ifnull(HOUR(TIMEDIFF(s.jamselesai, s.jammulai))*60 "
        "+ MINUTE(TIMEDIFF(s.jamselesai, s.jammulai)), 0), ifnull(date_format(a.jadwalmasuk, '%Y-%m-%d %H:%i:%s'), '') "
        "from att_jadwal_log a left join att_shift s on s.idshift = a.idshift where a.%1 and %2 "
        "order by a.tanggal, a.idshift limit 1");
    QString mulaiBaris;
    auto takeLine = [&f, &mulaiBaris](const QStringList &r) {
        const bool ada = r.size() == 4;
        f.Shift = ada ? r.at(0).toInt() : 0;
        f.LewatHari = ada && r.at(1).toInt() == 1;
        f.BatasMenit = (ada ? r.at(2).toInt() : 0) + 300;
        mulaiBaris = ada ? r.at(3) : QString();
    };

    // The line found for the scan: the next line to start (in the table's
    // key order); after a check-out of the same day, the line holding the
    // scan, or the one of that day that started last before it.
    takeLine(Row(lineSelect.arg(emp, QStringLiteral("a.jadwalmasuk >= %1").arg(qt))));
    if (Int(QStringLiteral("select count(*) from scan_log where %1 and tanggal = %2 and pulang = 1 and absen < %3")
                .arg(emp, qd)
                .arg(Absen))
        > 0) {
        takeLine(Row(lineSelect.arg(emp, QStringLiteral("%1 between a.jadwalmasuk and a.jadwalpulang").arg(qt))));
        // Past the end of every line: the day's line that started last, so
        // that a departure after a break is still taken as one.
        if (f.Shift == 0 && !m_tanpaPerbaikan)
            takeLine(Row(lineSelect.arg(emp, QStringLiteral("a.tanggal = %1 and a.jadwalmasuk <= %2").arg(qd, qt))
                             .replace(QStringLiteral("order by a.tanggal, a.idshift"),
                                      QStringLiteral("order by a.jadwalmasuk desc, a.idshift"))));
    }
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
    if (f.LewatHari) {
        f.MalamKemarinDekat =
            !mulaiBaris.isEmpty()
            && Int(QStringLiteral("select count(*) from att_jadwal_log where %1 and tanggal = %2 "
                                  "and date(jadwalpulang) = %3 "
                                  "and timestampdiff(second, jadwalpulang, %4) < timestampdiff(second, %4, %5)")
                       .arg(emp, kemarin, qd, qt, QuoteStr(mulaiBaris)))
                   > 0;
        return f;
    }
    if (f.MasukKemarin == 0)
        return f;
    f.AdaPulangKemarinSesudahnya = Int(QStringLiteral("select count(*) from scan_log where %1 and pulang = 1 "
                                                      "and tanggal = %2 and absen > %3")
                                           .arg(emp, kemarin)
                                           .arg(f.MasukKemarin)) > 0;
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
