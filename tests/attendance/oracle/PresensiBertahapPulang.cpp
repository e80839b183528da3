// Departure matching, statement by statement: a check-out and the check-in found for it are written
// into the schedule line they belong to. A shift change is resolved here (an
// arrival shortly before the next shift counts for that shift), and so is an
// overnight shift, whose line is found by the check-out's day and written on
// the check-in's day.

#include "PresensiBertahap.h"
#include "PresensiQuery.h"

#include "datafield.h"

using namespace PresensiQuery;

void TPresensiBertahap::CekKaryawanPulang()
{
    const int x = m_idKaryawan;
    const int p = m_pulang;
    const QString emp = QStringLiteral("idkaryawan = %1").arg(x);

    auto rows = Rows(QStringLiteral("select %1 as tc, %2 as tp, ifnull(masuk, 0) as masuk, "
                                    "ifnull(iddepartemen, 0) as iddepartemen from presensi_temp "
                                    "where %3 and pulang = %4 order by idkaryawan, tanggal, jam")
                         .arg(DT(QStringLiteral("jammasuk")), DT(QStringLiteral("jampulang")), emp)
                         .arg(p));
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString tc = rows->FieldByName(QStringLiteral("tc"))->AsString();
        const QString tp = rows->FieldByName(QStringLiteral("tp"))->AsString();
        const int c = rows->FieldByName(QStringLiteral("masuk"))->AsInteger();
        m_idDepartemen = rows->FieldByName(QStringLiteral("iddepartemen"))->AsInteger();
        const QString dept = QStringLiteral("iddepartemen = %1").arg(m_idDepartemen);

        // A check-out without a check-in is marked processed and written nowhere.
        if (!tc.isEmpty()) {
            const QString qtc = QuoteStr(tc);
            const QString qtp = QuoteStr(tp);
            const QString tglMasuk = QuoteStr(tc.left(10));
            // A line keeps its first arrival and its last departure, so a
            // break taken inside the line's hours changes neither.
            auto tulis = [&](int target, const QString &extra) {
                if (target == 0)
                    return;
                if (m_tanpaPerbaikan) {
                    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set jammasuk = %1, jampulang = %2%3 "
                                                 "WHERE %4 and idshift = %5 AND tanggal = %6")
                                      .arg(qtc, qtp, extra, emp)
                                      .arg(target)
                                      .arg(tglMasuk));
                    return;
                }
                KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log set jammasuk = if(jammasuk is null or %1 < jammasuk, "
                                             "%1, jammasuk), jampulang = if(%2, %3, jampulang)%4 "
                                             "WHERE %5 and idshift = %6 AND tanggal = %7")
                                  .arg(qtc, PulangTerakhir(qtp), qtp, extra, emp)
                                  .arg(target)
                                  .arg(tglMasuk));
            };
            auto tutupBaris = [&]() {
                KyDB->ExecSQL(QStringLiteral("UPDATE presensi_temp set jammasuk = %1, masuk = %2 WHERE %3 and pulang = %4")
                                  .arg(qtc)
                                  .arg(c)
                                  .arg(emp)
                                  .arg(p));
            };

            // Lines of the check-in's day that start at or after the check-in.
            auto kandidat = Rows(QStringLiteral("select idshift, %1 as jadwalpulang, %2 as tanggal from att_jadwal_log "
                                                "where %3 and date(jadwalmasuk) = date(%4) and jadwalmasuk >= %4 "
                                                "order by tanggal, idshift")
                                     .arg(DT(QStringLiteral("jadwalpulang")), D(QStringLiteral("tanggal")), emp, qtc));
            if (kandidat->IsEmpty()) {
                // The employee arrived after every start of that day.
                const QString m = Text(QStringLiteral("SELECT if(MIN(jadwalpulang) is null, 0, %1) FROM `att_jadwal_log` "
                                                      "WHERE jadwalpulang >= %2 and %3 and tanggal = date(%2)")
                                           .arg(DT(QStringLiteral("min(jadwalpulang)")), qtc, emp));
                if (m != QLatin1String("0") && !m.isEmpty()) {
                    // The check-in lies inside a line of that day, after its start.
                    tulis(Int(QStringLiteral("select idshift from att_jadwal_log where %1 and jadwalpulang = %2 "
                                             "order by tanggal, idshift limit 1")
                                  .arg(emp, QuoteStr(m))),
                          QString());
                } else {
                    // Every line of that day had ended before the check-in.
                    tulis(Int(QStringLiteral("select ifnull(max(idshift), 0) from att_jadwal_log where %1 "
                                             "and date(jadwalpulang) = date(%2)")
                                  .arg(emp, qtp)),
                          QString());
                    KyDB->ExecSQL(QStringLiteral("UPDATE presensi_temp set jammasuk = %1 WHERE %2 and pulang = %3")
                                      .arg(qtc, emp)
                                      .arg(p));
                }
                // The parameters of such a line are filled by the run's repair step.
            } else {
                for (kandidat->First(); !kandidat->Eof(); kandidat->Next()) {
                    const QString lPulang = kandidat->FieldByName(QStringLiteral("jadwalpulang"))->AsString();
                    const QString lTanggal = kandidat->FieldByName(QStringLiteral("tanggal"))->AsString();
                    int s = 0;
                    const int inside = Int(QStringLiteral("select count(*) from att_jadwal_log where %1 and "
                                                          "date(tanggal) = date(%2) and %2 between jadwalmasuk and jadwalpulang")
                                               .arg(emp, qtc));
                    if (inside >= 1) {
                        // The check-in lies inside a line of that day.
                        s = Int(QStringLiteral("select idshift from att_jadwal_log where %1 and date(tanggal) = date(%2) "
                                               "and %2 between jadwalmasuk and jadwalpulang order by tanggal, idshift limit 1")
                                    .arg(emp, qtc));
                        const Parameter param = MuatParameter(QStringLiteral("%1 and idshift = %2").arg(dept).arg(s));
                        const int gap = Int(QStringLiteral("select HOUR(TIMEDIFF(%1, %2))*60 + MINUTE(TIMEDIFF(%1, %2))")
                                                .arg(QuoteStr(lPulang), qtc));
                        if (gap <= param.makspindahshift) {
                            // Close to the line's end: the department's next shift by time of day.
                            const int t2 = Int(QStringLiteral("select idshift from att_shift where %1 and time(jammulai) > "
                                                              "time(%2) order by time(jammulai), idshift limit 1")
                                                   .arg(dept, QuoteStr(tc.mid(11))));
                            if (t2 != 0)
                                s = t2;
                            tulis(s, QStringLiteral(", ") + SetParameter(param));
                            tutupBaris();
                        }
                    } else {
                        // The check-in lies before the lines of that day: the line is
                        // the last one that ended on the check-out's day before it,
                        // or the one holding the check-out.
                        const QString m = Text(QStringLiteral("select %1 from att_jadwal_log where %2 and "
                                                              "date(jadwalpulang) = date(%3) and jadwalpulang <= %3")
                                                   .arg(DT(QStringLiteral("max(jadwalpulang)")), emp, qtp));
                        if (!m.isEmpty())
                            s = Int(QStringLiteral("select ifnull(max(idshift), 0) from att_jadwal_log where %1 "
                                                   "and jadwalpulang = %2")
                                        .arg(emp, QuoteStr(m)));
                        else
                            s = Int(QStringLiteral("select ifnull(max(idshift), 0) from att_jadwal_log where %1 "
                                                   "and date(jadwalpulang) = date(%2) and  %2 >= jadwalmasuk  and %2  <= jadwalpulang")
                                        .arg(emp, qtp));
                    }

                    // Main write: the line found, or the next shift when the
                    // employee arrived within its shift-change window.
                    const Parameter param = MuatParameter(QStringLiteral("%1 and idshift = %2").arg(dept).arg(s));
                    if (m_mode == pmTimed)
                        IsiShiftTemp(QStringLiteral("SELECT idshift, jadwalmasuk, jadwalpulang FROM att_jadwal_log a "
                                                    "WHERE %1 and date(jadwalmasuk) = date(%2) ORDER BY jadwalmasuk, idshift")
                                         .arg(emp, qtc));
                    else
                        IsiShiftTemp(QStringLiteral(
                                         "select s.idshift, concat(%1, ' ', s.jammulai), "
                                         "concat(if(s.lewathari = 1, date_add(%1, interval 1 day), %1), ' ', s.jamselesai) "
                                         "from mst_karyawan k left join mst_jabatan j on j.idjabatan = k.idjabatan "
                                         "left join att_shift s on s.iddepartemen = j.iddepartemen "
                                         "where k.idkaryawan = %2 order by s.jammulai, s.idshift")
                                         .arg(QuoteStr(lTanggal))
                                         .arg(x));
                    const auto [n, gapN] = ShiftBerikut(tc);
                    tulis(ShiftTujuanBertahap(s, n, gapN, param.makspindahshift), QStringLiteral(", ") + SetParameter(param));
                    tutupBaris();
                }
            }
        }

        KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 1 where absen = %1").arg(c));
        KyDB->ExecSQL(QStringLiteral("update scan_log set proses = 1 where absen = %1").arg(p));
        scan_log_temp();
    }
}
