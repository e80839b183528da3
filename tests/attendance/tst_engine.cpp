// The attendance engine against the real server and the real creation script:
// classification of scans, departure matching, arrivals, open lines closed at
// their scheduled end, parameter repair, the timed engine's refusals, the
// review engine's scope, and runs that end and repeat without further change.

#include "HitungPresensi.h"
#include "PresensiBertahap.h"
#include "attendancefixture.h"
#include "KyDBModule.h"
#include "KyKunci.h"
#include "dbconnection.h"
#include "presensigenerator.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QSqlQuery>
#include <QtTest>
#include <stdexcept>

static const QString kDb = QStringLiteral("tst_engine");

namespace {

// Day 0 of every fixture; "+1" days are written as offsets.
const QDate kHari0(2024, 3, 4);

QString tgl(int offset)
{
    return kHari0.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

void exec(const QString &sql)
{
    TestDb::Exec(sql, kDb);
}

// Shifts of department 2 (ids fixed by the fixture):
// 1 day 07-15, 2 night 22-06, 3 morning 07-12, 4 afternoon 13-17 with a
// 15-minute shift-change window, 5 afternoon 13-17 with a 5-minute window.
void buatShift()
{
    exec(QStringLiteral(
        "insert into att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, "
        "toleransi, terlambat, hitungminlembur, nilailembur, makspindahshift) values "
        "(1, 'P', 'Pagi', 2, '07:00', '15:00', 0, 10, 500.25, 60, 15000.5, 30),"
        "(2, 'M', 'Malam', 2, '22:00', '06:00', 1, 20, 600, 45, 20000, 30),"
        "(3, 'A', 'Awal', 2, '07:00', '12:00', 0, 11, 100, 30, 1000, 30),"
        "(4, 'B', 'Siang', 2, '13:00', '17:00', 0, 12, 200, 30, 2000, 15),"
        "(5, 'C', 'Sore', 2, '13:00', '17:00', 0, 13, 300, 30, 3000, 5)"));
}

// "emp day shift": one schedule line, built from the shift as the schedule
// generation builds it (an overnight end on the next day).
void buatBaris(const QString &uraian)
{
    const QStringList p = uraian.split(QLatin1Char(' '));
    const QString d = tgl(p.at(1).toInt());
    exec(QStringLiteral(
             "insert into att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, jadwalmasuk, "
             "jadwalpulang, iddepartemen, adajadwal, idkehadiran) select %1, '%2', s.idshift, s.kodeshift, "
             "s.namashift, timestamp('%2', s.jammulai), timestamp(if(s.lewathari = 1, date_add('%2', interval 1 day), "
             "'%2'), s.jamselesai), 2, 1, 1 from att_shift s where s.idshift = %3")
             .arg(p.at(0), d, p.at(2)));
}

// "emp day hh:mm": one scan as a download stores it.
void buatScan(const QString &uraian)
{
    const QStringList p = uraian.split(QLatin1Char(' '));
    exec(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (%1, '%2', '%3')")
             .arg(p.at(0), tgl(p.at(1).toInt()), p.at(2)));
}

// The flags of every scan in storage order: "masuk/pulang/proses".
QStringList flags()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("testdb-side-") + kDb));
    q.exec(QStringLiteral("select masuk, pulang, proses from scan_log order by absen"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
    return out;
}

// One line as "jammasuk|jampulang|toleransi|nilailembur" with times as
// "dd hh:mm" and "-" for null.
QString baris(const QString &uraian)
{
    const QStringList p = uraian.split(QLatin1Char(' '));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("testdb-side-") + kDb));
    q.exec(QStringLiteral("select ifnull(date_format(jammasuk, '%d %H:%i'), '-'), ifnull(date_format(jampulang, "
                          "'%d %H:%i'), '-'), ifnull(toleransi, '-'), ifnull(nilailembur, '-') from att_jadwal_log "
                          "where idkaryawan = %1 and tanggal = '%2' and idshift = %3")
               .arg(p.at(0), tgl(p.at(1).toInt()), p.at(2)));
    if (!q.next())
        return QStringLiteral("no line");
    return QStringLiteral("%1|%2|%3|%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                            q.value(3).toString());
}

// Everything the engine may change, for comparing two runs.
QString keadaan()
{
    const QStringList out =
        PresensiGenerator::BarisJadwal(QSqlDatabase::database(QStringLiteral("testdb-side-") + kDb));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n') + flags().join(QLatin1Char(' '));
}

void jalankan(TPresensiMode mode, int karyawan = 0)
{
    TPresensiEngine engine(mode);
    engine.SetKaryawan(karyawan);
    engine.HitungPresensi();
}

} // namespace

class tst_Engine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(kDb, TestDb::Schema::Full);
        exec(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values "
                            "(5, '005', 'Budi', 2, 2), (6, '006', 'Sari', 2, 2)"));
    }
    void init()
    {
        AttendanceFixture::KosongkanPresensi(kDb);
        buatShift();
        KyDB->SetServerTime(QDateTime(kHari0.addDays(10), QTime(12, 0)));
    }
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }

    // The flags each new scan receives: check-in, check-out, repeat merged
    // (processed without a flag), or left new without a line.
    void klasifikasi_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("expected");

        const QStringList pagi{QStringLiteral("5 0 1"), QStringLiteral("5 1 1")};
        QTest::newRow("day shift: arrival then departure")
            << pagi << QStringList{"5 0 07:02", "5 0 15:05"} << QStringList{"1/0/1", "0/1/1"};
        QTest::newRow("three scans: in, out, in again")
            << pagi << QStringList{"5 0 07:00", "5 0 12:00", "5 0 12:35"} << QStringList{"1/0/1", "0/1/1", "1/0/1"};
        QTest::newRow("after a break, the scan past the line's end: check-out")
            << pagi << QStringList{"5 0 07:00", "5 0 12:00", "5 0 12:35", "5 0 15:14"}
            << QStringList{"1/0/1", "0/1/1", "1/0/1", "0/1/1"};
        QTest::newRow("night shift crosses midnight: check-out next morning")
            << QStringList{"5 0 2", "5 1 2"} << QStringList{"5 0 21:55", "5 1 06:05"} << QStringList{"1/0/1", "0/1/1"};
        QTest::newRow("night check-out judged by the next day shift's length")
            << QStringList{"5 0 2", "5 1 1", "5 2 1"} << QStringList{"5 0 21:55", "5 1 06:05"}
            << QStringList{"1/0/1", "0/1/1"};
        QTest::newRow("yesterday closed: the morning scan is a check-in")
            << QStringList{"5 0 1", "5 1 1", "5 2 1"} << QStringList{"5 0 07:00", "5 0 15:00", "5 1 06:50"}
            << QStringList{"1/0/1", "0/1/1", "1/0/1"};
        QTest::newRow("day shift, then a night shift: the evening arrival is a check-in")
            << QStringList{"5 0 1", "5 1 2", "5 2 2"} << QStringList{"5 0 06:58", "5 0 15:03", "5 1 21:50", "5 2 06:02"}
            << QStringList{"1/0/1", "0/1/1", "1/0/1", "0/1/1"};
        QTest::newRow("no line that day or later: left new")
            << QStringList{"5 0 1"} << QStringList{"5 3 07:00"} << QStringList{"0/0/0"};
        QTest::newRow("a scan two minutes after another: merged into it")
            << pagi << QStringList{"5 0 06:58", "5 0 07:00", "5 0 15:03"} << QStringList{"1/0/1", "0/0/1", "0/1/1"};
    }
    void klasifikasi()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, expected);
        for (const QString &l : lines)
            buatBaris(l);
        for (const QString &s : scans)
            buatScan(s);
        jalankan(pmReview, 5);
        QCOMPARE(flags(), expected);
    }


    // A whole run: the times and parameters each line receives.
    void proses_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("expected");

        const QStringList pagi{QStringLiteral("5 0 1"), QStringLiteral("5 1 1")};
        const QStringList dua{QStringLiteral("5 0 3"), QStringLiteral("5 0 4"), QStringLiteral("5 1 3")};
        QTest::newRow("early arrival, late departure: times and parameters")
            << pagi << QStringList{"5 0 06:55", "5 0 15:05"} << QStringList{"5 0 1"}
            << QStringList{"04 06:55|04 15:05|10|15000.5000"};
        QTest::newRow("late arrival: parameters from the repair step")
            << pagi << QStringList{"5 0 07:10", "5 0 15:05"} << QStringList{"5 0 1"}
            << QStringList{"04 07:10|04 15:05|10|15000.5000"};
        QTest::newRow("early departure") << pagi << QStringList{"5 0 06:55", "5 0 12:00"} << QStringList{"5 0 1"}
                                         << QStringList{"04 06:55|04 12:00|10|15000.5000"};
        QTest::newRow("night shift crosses midnight: written on the check-in's day")
            << QStringList{"5 0 2", "5 1 2", "5 2 2"} << QStringList{"5 0 21:55", "5 1 06:05"}
            << QStringList{"5 0 2", "5 1 2"} << QStringList{"04 21:55|05 06:05|20|20000.0000", "-|-|-|-"};
        // The departure lies in the second line's window, far past the first
        // line's end: each line takes the scan of its own window.
        QTest::newRow("two lines, check-in inside the first, check-out at the second's end")
            << dua << QStringList{"5 0 07:05", "5 0 17:02"} << QStringList{"5 0 3", "5 0 4"}
            << QStringList{"04 07:05|-|11|1000.0000", "-|04 17:02|12|2000.0000"};
        QTest::newRow("two lines, arrival within the next shift's window: the next line")
            << dua << QStringList{"5 0 12:45", "5 0 17:02"} << QStringList{"5 0 3", "5 0 4"}
            << QStringList{"-|-|-|-", "04 12:45|04 17:02|12|2000.0000"};
        QTest::newRow("lone arrival after the start: the started line")
            << pagi << QStringList{"5 0 07:05"} << QStringList{"5 0 1"} << QStringList{"04 07:05|-|10|15000.5000"};
        // Seven hours after the start and one before the end, the run at that
        // time: the line is not over, the scan waits for the run after its end.
        QTest::newRow("lone scan near the end of the started line: waits until the line is over")
            << pagi << QStringList{"5 0 14:00"} << QStringList{"5 0 1"} << QStringList{"-|-|-|-"};
        QTest::newRow("arrival before the first start: the first line")
            << pagi << QStringList{"5 0 06:30"} << QStringList{"5 0 1"} << QStringList{"04 06:30|-|10|15000.5000"};
        QTest::newRow("arrival 10 minutes before a shift with a 15-minute window: that shift")
            << dua << QStringList{"5 0 12:50"} << QStringList{"5 0 3", "5 0 4"}
            << QStringList{"-|-|-|-", "04 12:50|-|12|2000.0000"};
        QTest::newRow("arrival 10 minutes before a shift with a 5-minute window, after the started line's end")
            << QStringList{"5 0 3", "5 0 5", "5 1 3"} << QStringList{"5 0 12:50"} << QStringList{"5 0 3", "5 0 5"}
            << QStringList{"-|-|-|-", "04 12:50|-|13|3000.0000"};
        // Nearly six hours after the started line's start: the arrival of the
        // line starting ten minutes later.
        QTest::newRow("arrival 10 minutes before a shift with a 5-minute window, inside the started line")
            << QStringList{"5 0 1", "5 0 5", "5 1 1"} << QStringList{"5 0 12:50"} << QStringList{"5 0 1", "5 0 5"}
            << QStringList{"-|-|-|-", "04 12:50|-|13|3000.0000"};
    }
    void proses()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, expected);
        for (const QString &l : lines)
            buatBaris(l);
        for (const QString &s : scans)
            buatScan(s);
        // 14:00 on day 0: every line of the day without a departure stays open.
        KyDB->SetServerTime(QDateTime(kHari0, QTime(14, 0)));
        ScriptedMessages msgs;
        jalankan(pmTimed);
        QCOMPARE(msgs.Texts(), QStringList());
        QStringList got;
        for (const QString &c : checked)
            got << baris(c);
        QCOMPARE(got, expected);
        // Every scan was used (written or matched), but for one waiting for
        // the end of its line: then no line holds anything yet.
        const bool menunggu = std::all_of(expected.cbegin(), expected.cend(),
                                          [](const QString &e) { return e == QLatin1String("-|-|-|-"); });
        for (const QString &f : flags())
            QCOMPARE(f.section(QLatin1Char('/'), 2), QLatin1String(menunggu ? "0" : "1"));
    }

    // A line with an arrival and no departure is closed at its scheduled end
    // once that end lies 4 (timed) or 6 (review) whole hours in the past; a
    // line whose end is still to come stays open, so that no departure lies
    // after the clock. Both the engine and the rules statement by statement.
    void penutupan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QString open = QStringLiteral("04 07:00|-|10|15000.5000");
        const QString closed = QStringLiteral("04 07:00|04 15:00|10|15000.5000");
        const QDateTime hari0(kHari0, QTime());
        QTest::newRow("timed, 3 h 59 min before the end: open") << int(pmTimed) << hari0.addSecs(11 * 3600 + 60) << open;
        QTest::newRow("timed, 4 h before the end: open") << int(pmTimed) << hari0.addSecs(11 * 3600) << open;
        QTest::newRow("timed, 6 h 16 min before the end: open") << int(pmTimed) << hari0.addSecs(8 * 3600 + 44 * 60)
                                                                << open;
        QTest::newRow("review, 6 h before the end: open") << int(pmReview) << hari0.addSecs(9 * 3600) << open;
        QTest::newRow("timed, 3 h 59 min after the end: open") << int(pmTimed) << hari0.addSecs(18 * 3600 + 59 * 60)
                                                               << open;
        QTest::newRow("timed, 4 h after the end: closed") << int(pmTimed) << hari0.addSecs(19 * 3600) << closed;
        QTest::newRow("review, 5 h 59 min after the end: open") << int(pmReview) << hari0.addSecs(20 * 3600 + 59 * 60)
                                                                << open;
        QTest::newRow("review, 6 h after the end: closed") << int(pmReview) << hari0.addSecs(21 * 3600) << closed;
        QTest::newRow("timed, a day after the end: closed") << int(pmTimed) << hari0.addDays(1).addSecs(15 * 3600)
                                                            << closed;
    }
    void penutupan()
    {
        QFETCH(int, mode);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        buatBaris(QStringLiteral("5 0 1"));
        KyDB->SetServerTime(now);
        for (bool bertahap : {false, true}) {
            exec(QStringLiteral("update att_jadwal_log set jammasuk = '%1 07:00', jampulang = null, toleransi = 10, "
                                "hitungminlembur = 60, makspindahshift = 30, nilailembur = 15000.5, terlambat = 500.25")
                     .arg(tgl(0)));
            if (bertahap) {
                TPresensiBertahap oracle{TPresensiMode(mode)};
                oracle.SetJedaMs(0);
                oracle.SetKaryawan(5);
                oracle.HitungPresensi();
            } else {
                jalankan(TPresensiMode(mode), 5);
            }
            QCOMPARE(baris(QStringLiteral("5 0 1")), expected);
        }
    }

    // A restore or a download on another computer holds the database's
    // lock: the timed engine puts its run off without a message box (its
    // window shows why, and the next cycle runs), a review run is refused
    // with the message; neither writes anything until the lock is free.
    void kunciDatabase_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("timed") << int(pmTimed);
        QTest::newRow("review") << int(pmReview);
    }
    void kunciDatabase()
    {
        QFETCH(int, mode);
        buatBaris(QStringLiteral("5 0 1"));
        buatBaris(QStringLiteral("5 1 1"));
        buatScan(QStringLiteral("5 0 06:55"));
        buatScan(QStringLiteral("5 0 15:05"));
        DbConnection lain; // the other computer
        TestDb::Configure(lain, kDb);
        lain.Connect();
        const QString sebelum = keadaan();
        {
            TKyKunci restore(TKyKunci::NamaDatabase(kDb), &lain);
            QVERIFY(restore.Ambil(0));
            ScriptedMessages msgs;
            TPresensiEngine engine{TPresensiMode(mode)};
            engine.SetKaryawan(5);
            QString pesan;
            if (mode == pmTimed) {
                QVERIFY(!engine.HitungPresensi());
                pesan = engine.Tertunda();
            } else {
                try {
                    engine.HitungPresensi();
                    QFAIL("the review engine ran while another computer held the database");
                } catch (const std::runtime_error &e) {
                    pesan = QString::fromUtf8(e.what());
                }
            }
            QVERIFY2(pesan.startsWith(QLatin1String("Database sedang dipakai oleh ")), qPrintable(pesan));
            QVERIFY2(pesan.contains(QLatin1String("(restore atau pengambilan scan)")), qPrintable(pesan));
            QCOMPARE(msgs.Count(), 0);
            QCOMPARE(keadaan(), sebelum);
        }
        ScriptedMessages msgs;
        TPresensiEngine engine{TPresensiMode(mode)};
        engine.SetKaryawan(5);
        QVERIFY(engine.HitungPresensi());
        QCOMPARE(engine.Tertunda(), QString());
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 06:55|04 15:05|10|15000.5000"));
        lain.Disconnect();
    }

    // Scans that no line can take stay new while the rest of the run goes on:
    // those of employees without lines (named once by the timed engine) and
    // those of days without lines, until the lines exist. Those of an
    // enrolment without an employee (0, a test finger) are named and set
    // aside.
    void tanpaJadwal()
    {
        buatBaris(QStringLiteral("5 0 1"));
        buatBaris(QStringLiteral("5 1 1"));
        exec(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, iddepartemen) values "
                            "(6, '%1', 0, 2)")
                 .arg(tgl(0)));
        for (const char *sc : {"5 0 07:00", "0 0 07:05", "6 0 07:10", "5 0 15:00", "5 7 07:00"})
            buatScan(QString::fromLatin1(sc));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(16, 0)));
        TPresensiEngine engine(pmTimed);
            {
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Texts(), (QStringList{QStringLiteral("Terdapat Karyawan Yang Belum Terjadwalkan\r\n"
                                                               "ID Karyawan : 0, 6"),
                                                QStringLiteral("Terdapat Tanggal Absensi Yang Belum Terjadwalkan\r\n"
                                                               "Tanggal : 11-03-2024")}));
        }
        QCOMPARE(flags(), (QStringList{"1/0/1", "2/0/10", "0/0/0", "0/1/1", "0/0/0"}));
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 07:00|04 15:00|10|15000.5000"));
        {
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Count(), 0);
        }
        // The day's line is made later: its scan is taken up then.
        buatBaris(QStringLiteral("5 7 1"));
        buatBaris(QStringLiteral("5 8 1"));
        KyDB->SetServerTime(QDateTime(kHari0.addDays(7), QTime(12, 0)));
        ScriptedMessages msgs;
        engine.HitungPresensi();
        QCOMPARE(flags().last(), QStringLiteral("1/0/1"));
        QCOMPARE(baris(QStringLiteral("5 7 1")), QStringLiteral("11 07:00|-|10|15000.5000"));
    }
    // Scans of an enrolment without an employee are named once and set
    // aside, so that no later run reads them; when the employee is made
    // (by hand, from a terminal, by a restore) they are classified as new
    // with the scans that come after.
    void enrolmenTanpaKaryawan()
    {
        exec(QStringLiteral("delete from mst_karyawan where idkaryawan = 7"));
        buatScan(QStringLiteral("7 0 07:02"));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(16, 0)));
        {
            TPresensiEngine engine(pmTimed);
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Texts(), QStringList{QStringLiteral("Terdapat Karyawan Yang Belum Terjadwalkan\r\n"
                                                              "ID Karyawan : 7")});
            QCOMPARE(flags(), QStringList{"2/0/10"});
        }
        {
            // Another start of the program: nothing to name, nothing read.
            TPresensiEngine engine(pmTimed);
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Count(), 0);
            QCOMPARE(flags(), QStringList{"2/0/10"});
        }
        exec(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values "
                            "(7, '007', 'Tono', 2, 2)"));
        buatBaris(QStringLiteral("7 0 1"));
        buatScan(QStringLiteral("7 0 15:04"));
        TPresensiEngine engine(pmTimed);
        ScriptedMessages msgs;
        engine.HitungPresensi();
        QCOMPARE(msgs.Count(), 0);
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1"}));
        QCOMPARE(baris(QStringLiteral("7 0 1")), QStringLiteral("04 07:02|04 15:04|10|15000.5000"));
        exec(QStringLiteral("delete from mst_karyawan where idkaryawan = 7"));
    }

    void karyawanTanpaJadwalDiTinjau()
    {
        buatBaris(QStringLiteral("5 0 1"));
        buatScan(QStringLiteral("6 0 07:00"));
        ScriptedMessages msgs;
        jalankan(pmReview, 6);
        QCOMPARE(msgs.Count(), 0);
        QCOMPARE(flags(), QStringList{"0/0/0"});
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("-|-|-|-"));
    }

    // The engine's list of scans belongs to its own connection: rows another
    // client keeps in the shared table are left alone.
    void daftarPribadi()
    {
        exec(QStringLiteral("insert into presensi_temp (idkaryawan, masuk, absen) values (99, 1, 1)"));
        buatBaris(QStringLiteral("5 0 1"));
        buatScan(QStringLiteral("5 0 07:00"));
        buatScan(QStringLiteral("5 0 15:00"));
        jalankan(pmTimed);
        QCOMPARE(TestDb::Exec(QStringLiteral("select count(*) from presensi_temp where idkaryawan = 99"), kDb).toInt(), 1);
        exec(QStringLiteral("delete from presensi_temp"));
    }

    // Times the rules got wrong: a double scan at a night arrival turned the
    // following nights around, a break pair replaced the arrival or left the
    // line ending before it began. Scans given after "|" come in a second run.
    void perbaikan_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("expected");

        const QStringList malam{"5 0 2", "5 1 2", "5 2 2", "5 3 2"};
        const QStringList malamScan{"5 0 21:55", "5 0 21:57", "5 1 06:05", "5 1 21:52",
                                    "5 2 06:03", "5 2 21:58", "5 3 06:01"};
        const QStringList malamHasil{"04 21:55|05 06:05|20|20000.0000", "05 21:52|06 06:03|20|20000.0000",
                                     "06 21:58|07 06:01|20|20000.0000"};
        for (int mode : {int(pmTimed), int(pmReview)}) {
            const char *nama = mode == pmTimed ? "timed" : "review";
            QTest::addRow("%s: a double scan at a night arrival", nama)
                << mode << malam << malamScan << QStringList{"5 0 2", "5 1 2", "5 2 2"} << malamHasil;
            QTest::addRow("%s: night arrival after a closed day shift", nama)
                << mode << QStringList{"5 0 1", "5 1 2", "5 2 2"}
                << QStringList{"5 0 06:58", "5 0 15:03", "5 1 21:50", "5 2 06:02"} << QStringList{"5 0 1", "5 1 2"}
                << QStringList{"04 06:58|04 15:03|10|15000.5000", "05 21:50|06 06:02|20|20000.0000"};
            QTest::addRow("%s: night without its morning scan", nama)
                << mode << malam << QStringList{"5 0 21:55", "5 1 21:52", "5 2 06:03"} << QStringList{"5 0 2", "5 1 2"}
                << QStringList{"04 21:55|05 06:00|20|20000.0000", "05 21:52|06 06:03|20|20000.0000"};
        }
        const QStringList pagi{"5 0 1", "5 1 1"};
        QTest::newRow("break pair inside the line") << int(pmTimed) << pagi
                                                    << QStringList{"5 0 06:48", "5 0 11:00", "5 0 11:59", "5 0 15:14"}
                                                    << QStringList{"5 0 1"}
                                                    << QStringList{"04 06:48|04 15:14|10|15000.5000"};
        QTest::newRow("break return read before the departure")
            << int(pmTimed) << pagi << QStringList{"5 0 06:48", "5 0 11:00", "5 0 11:59", "|", "5 0 15:14"}
            << QStringList{"5 0 1"} << QStringList{"04 06:48|04 15:14|10|15000.5000"};
        QTest::newRow("break without its return scan") << int(pmTimed) << pagi
                                                       << QStringList{"5 0 06:48", "5 0 11:00", "5 0 15:14"}
                                                       << QStringList{"5 0 1"}
                                                       << QStringList{"04 06:48|04 15:14|10|15000.5000"};
        QTest::newRow("arrival not scanned: the scan after the line's end is its departure")
            << int(pmTimed) << pagi << QStringList{"5 0 15:14"} << QStringList{"5 0 1"}
            << QStringList{"-|04 15:14|10|15000.5000"};
        QTest::newRow("repeated scans at both ends") << int(pmTimed) << pagi
                                                     << QStringList{"5 0 06:58", "5 0 07:01", "5 0 15:03", "5 0 15:04"}
                                                     << QStringList{"5 0 1"}
                                                     << QStringList{"04 06:58|04 15:03|10|15000.5000"};
    }
    void perbaikan()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, expected);
        for (const QString &l : lines)
            buatBaris(l);
        // Before the second part of the scans, a run at 11:30 of day 0.
        KyDB->SetServerTime(QDateTime(kHari0, QTime(11, 30)));
        for (const QString &sc : scans) {
            if (sc == QLatin1String("|"))
                jalankan(TPresensiMode(mode), 5);
            else
                buatScan(sc);
        }
        KyDB->SetServerTime(QDateTime(kHari0.addDays(3), QTime(12, 0)));
        ScriptedMessages msgs;
        jalankan(TPresensiMode(mode), 5);
        QStringList got;
        for (const QString &c : checked)
            got << baris(c);
        QCOMPARE(got, expected);
    }

    // The review engine classifies only the chosen employee; the others' new
    // scans lose their earlier flags and wait. Lines without a shift go, and
    // attended lines with missing parameters are repaired.
    void lingkupTinjau()
    {
        for (const char *l : {"5 0 1", "5 1 1", "6 0 1", "6 1 1"})
            buatBaris(QString::fromLatin1(l));
        exec(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, iddepartemen) values "
                            "(5, '%1', 0, 2)")
                 .arg(tgl(2)));
        exec(QStringLiteral("update att_jadwal_log set jammasuk = '%1 07:00', jampulang = '%1 15:00', toleransi = 0 "
                            "where idkaryawan = 5 and tanggal = '%1'")
                 .arg(tgl(1)));
        buatScan(QStringLiteral("5 0 07:00"));
        buatScan(QStringLiteral("5 0 15:00"));
        buatScan(QStringLiteral("6 0 07:00"));
        exec(QStringLiteral("update scan_log set masuk = 1 where idkaryawan = 6"));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(12, 0)));
        jalankan(pmReview, 5);
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1", "0/0/0"}));
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 07:00|04 15:00|10|15000.5000"));
        QCOMPARE(baris(QStringLiteral("5 1 1")), QStringLiteral("05 07:00|05 15:00|10|15000.5000"));
        QCOMPARE(baris(QStringLiteral("6 0 1")), QStringLiteral("-|-|-|-"));
        QCOMPARE(TestDb::Exec(QStringLiteral("select count(*) from att_jadwal_log where idshift = 0"), kDb).toInt(), 0);
    }

    // Scans left waiting for a line are taken up by a later run without new
    // scans of that employee once something lets them find one: a repeat of
    // a waiting scan is merged into it, a line made for their day takes them.
    void menunggu_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("linesLater");
        QTest::addColumn<QStringList>("scansLater");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a repeat of a waiting scan")
            << QStringList{"5 0 1"} << QStringList{"5 3 07:00"} << QStringList{} << QStringList{"5 3 07:02"}
            << QStringList{"0/0/0", "0/0/1"};
        QTest::newRow("a line made for the day of the waiting scans")
            << QStringList{"5 0 1"} << QStringList{"5 3 06:55", "5 3 15:05"} << QStringList{"5 3 1", "5 4 1"} << QStringList{}
            << QStringList{"1/0/1", "0/1/1"};
        QTest::newRow("a line made for a day before the waiting scan: still waiting")
            << QStringList{"5 0 1"} << QStringList{"5 3 07:00"} << QStringList{"5 2 1"} << QStringList{}
            << QStringList{"0/0/0"};
    }
    void menunggu()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, linesLater);
        QFETCH(QStringList, scansLater);
        QFETCH(QStringList, expected);
        for (const QString &l : lines)
            buatBaris(l);
        for (const QString &sc : scans)
            buatScan(sc);
        TPresensiEngine engine(pmTimed);
        ScriptedMessages msgs;
        engine.HitungPresensi();
        QCOMPARE(flags().last(), QStringLiteral("0/0/0"));
        for (const QString &l : linesLater)
            buatBaris(l);
        for (const QString &sc : scansLater)
            buatScan(sc);
        engine.HitungPresensi();
        QCOMPARE(flags(), expected);
    }

    // The timed engine repairs every attended line whose parameters were
    // emptied by hand, also of an employee without new scans in a run with
    // none at all: a parameter missing or not positive, in any of the five.
    void perbaikanParameter_data()
    {
        QTest::addColumn<QString>("ubah");
        QTest::addColumn<QString>("expected");
        const QString diperbaiki = QStringLiteral("04 07:00|04 15:00|10|15000.5000");
        QTest::newRow("hitungminlembur missing") << "hitungminlembur = null" << diperbaiki;
        QTest::newRow("makspindahshift 0") << "makspindahshift = 0" << diperbaiki;
        QTest::newRow("toleransi negative") << "toleransi = -5" << diperbaiki;
        QTest::newRow("nilailembur 0") << "nilailembur = 0" << diperbaiki;
        QTest::newRow("terlambat missing") << "terlambat = null" << diperbaiki;
        QTest::newRow("all five there: left") << "terlambat = 1" << QStringLiteral("04 07:00|04 15:00|77|15000.5000");
        QTest::newRow("no departure: left") << "jampulang = null, terlambat = null"
                                            << QStringLiteral("04 07:00|-|77|15000.5000");
        QTest::newRow("no arrival: left") << "jammasuk = null, terlambat = null"
                                          << QStringLiteral("-|04 15:00|77|15000.5000");
    }
    void perbaikanParameter()
    {
        QFETCH(QString, ubah);
        QFETCH(QString, expected);
        buatBaris(QStringLiteral("6 0 1"));
        exec(QStringLiteral("update att_jadwal_log set jammasuk = '%1 07:00', jampulang = '%1 15:00', "
                            "hitungminlembur = 60, makspindahshift = 30, toleransi = 77, nilailembur = 15000.5, "
                            "terlambat = 500.25")
                 .arg(tgl(0)));
        exec(QStringLiteral("update att_jadwal_log set ") + ubah);
        // 12:00 on day 0: a line without its departure stays open.
        KyDB->SetServerTime(QDateTime(kHari0, QTime(12, 0)));
        jalankan(pmTimed);
        QCOMPARE(baris(QStringLiteral("6 0 1")), expected);
    }

    // A shift without a tolerance (0) gives its lines a 0 that the repair
    // would write again: such lines are complete, so a run with nothing new
    // sends no repair, and a later month's line that does miss a parameter
    // is repaired although an earlier month holds that shift's 0.
    void parameterNol()
    {
        exec(QStringLiteral("update att_shift set toleransi = 0 where idshift = 1"));
        buatBaris(QStringLiteral("6 -30 1"));
        buatBaris(QStringLiteral("6 0 1"));
        exec(QStringLiteral("update att_jadwal_log set jammasuk = jadwalmasuk, jampulang = jadwalpulang, "
                            "hitungminlembur = 60, makspindahshift = 30, toleransi = 0, nilailembur = 15000.5, "
                            "terlambat = 500.25"));
        exec(QStringLiteral("update att_jadwal_log set terlambat = null where tanggal = '%1'").arg(tgl(0)));
        const QString terlambat = QStringLiteral("select group_concat(ifnull(terlambat, '-') order by tanggal) "
                                                 "from att_jadwal_log");
        auto perubahan = [] {
            return KyDB->GetData(QStringLiteral("select variable_value from information_schema.session_status "
                                                "where variable_name = 'COM_UPDATE'"),
                                 ftInteger)
                .toInt();
        };
        jalankan(pmTimed);
        QCOMPARE(TestDb::Exec(terlambat, kDb).toString(), QStringLiteral("500.2500,500.2500"));
        const int sebelum = perubahan();
        jalankan(pmTimed);
        // The run's two resets of new scans' flags and its closing of open
        // lines, nothing more.
        QCOMPARE(perubahan() - sebelum, 3);
    }

    // Each run repairs the first month of an employee's lines of one shift
    // that need it, from its first day to its last (a day 0 included, as the
    // server keeps such a date); the later months wait for later runs.
    void perbaikanBulanPertama()
    {
        buatBaris(QStringLiteral("6 -4 1"));
        buatBaris(QStringLiteral("6 0 1"));
        exec(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, jadwalmasuk, jadwalpulang, "
                            "iddepartemen) values (6, '2024-02-00', 1, '2024-02-01 07:00', '2024-02-01 15:00', 2), "
                            "(6, '2024-01-31', 1, '2024-01-31 07:00', '2024-01-31 15:00', 2)"));
        exec(QStringLiteral("update att_jadwal_log set jammasuk = jadwalmasuk, jampulang = jadwalpulang"));
        exec(QStringLiteral("update att_jadwal_log set hitungminlembur = 60, makspindahshift = 30, toleransi = 77, "
                            "nilailembur = 15000.5, terlambat = 500.25 where tanggal = '2024-01-31'"));
        const QString toleransi = QStringLiteral("select group_concat(concat(tanggal, '=', ifnull(toleransi, '-')) "
                                                 "order by tanggal) from att_jadwal_log");
        jalankan(pmTimed);
        QCOMPARE(TestDb::Exec(toleransi, kDb).toString(),
                 QStringLiteral("2024-01-31=77,2024-02-00=10,2024-02-29=10,2024-03-04=-"));
        jalankan(pmTimed);
        QCOMPARE(TestDb::Exec(toleransi, kDb).toString(),
                 QStringLiteral("2024-01-31=77,2024-02-00=10,2024-02-29=10,2024-03-04=10"));
    }

    // Tables restored from an older backup lack the indexes the run reads
    // by, or hold an older form of one: the run adds them and does its work.
    void indeksDariCadanganLama()
    {
        const QString indeks = QStringLiteral(
            "select group_concat(concat(index_name, ':', column_name) order by index_name, seq_in_index) from "
            "information_schema.statistics where table_schema = database() and table_name in ('scan_log', "
            "'att_jadwal_log') and index_name in ('scan_log_proses', 'scan_log_cek', 'att_jadwal_log_tanggal', "
            "'att_jadwal_log_jampulang', 'att_jadwal_log_parameter')");
        const QString lengkap = TestDb::Exec(indeks, kDb).toString();
        exec(QStringLiteral("alter table scan_log drop index scan_log_proses, drop index scan_log_cek"));
        exec(QStringLiteral("alter table att_jadwal_log drop index att_jadwal_log_parameter, drop index "
                            "att_jadwal_log_tanggal, drop index att_jadwal_log_jampulang, "
                            "add index att_jadwal_log_jampulang (jampulang)"));
        buatBaris(QStringLiteral("5 0 1"));
        buatBaris(QStringLiteral("5 1 1"));
        buatScan(QStringLiteral("5 0 07:00"));
        buatScan(QStringLiteral("5 0 15:00"));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(16, 0)));
        jalankan(pmTimed);
        QCOMPARE(TestDb::Exec(indeks, kDb).toString(), lengkap);
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 07:00|04 15:00|10|15000.5000"));
    }

    // A second run over the same data changes nothing more; a posted line
    // still receives the times of a scan matched to it.
    void duaKali()
    {
        for (const char *l : {"5 0 1", "5 1 2", "5 2 2", "5 3 1", "6 0 1", "6 1 1", "6 4 1"})
            buatBaris(QString::fromLatin1(l));
        exec(QStringLiteral("update att_jadwal_log set posted = 1"));
        for (const char *s : {"5 0 06:58", "5 0 15:03", "5 1 21:50", "5 2 06:02", "5 4 09:00", "6 0 07:20"})
            buatScan(QString::fromLatin1(s));
        KyDB->SetServerTime(QDateTime(kHari0.addDays(1), QTime(1, 0)));
        TPresensiEngine engine(pmTimed);
            QStringList progress;
        engine.OnProgress = [&progress](int n, int jumlah) { progress << QStringLiteral("%1/%2").arg(n).arg(jumlah); };
        ScriptedMessages msgs;
        engine.HitungPresensi();
        // The window is told after every employee.
        QCOMPARE(progress, (QStringList{"1/2", "2/2"}));
        // Employee 5's 09:00 on day 4 waits on a day off (employee 6 has a line that day).
        QCOMPARE(msgs.Texts(), QStringList{QStringLiteral("Terdapat Tanggal Absensi Yang Belum Terjadwalkan\r\n"
                                                          "ID Karyawan : 5, Tanggal : 08-03-2024")});
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 06:58|04 15:03|10|15000.5000"));
        QCOMPARE(baris(QStringLiteral("5 1 2")), QStringLiteral("05 21:50|06 06:02|20|20000.0000"));
        QCOMPARE(baris(QStringLiteral("6 0 1")), QStringLiteral("04 07:20|04 15:00|10|15000.5000"));
        const QString first = keadaan();
        jalankan(pmTimed);
        QCOMPARE(keadaan(), first);
    }

    // A run started while another one runs (a timer firing between two
    // employees) does nothing: the first one finishes alone.
    void runDalamRun()
    {
        for (const char *l : {"5 0 1", "5 1 1", "6 0 1", "6 1 1"})
            buatBaris(QString::fromLatin1(l));
        for (const char *sc : {"5 0 07:00", "5 0 15:00", "6 0 07:05", "6 0 15:05"})
            buatScan(QString::fromLatin1(sc));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(16, 0)));
        TPresensiEngine engine(pmTimed);
        TPresensiEngine lain(pmReview);
        lain.SetKaryawan(6);
        bool lainBekerja = false;
        lain.OnProgress = [&lainBekerja](int, int) { lainBekerja = true; };
        engine.OnProgress = [&lain](int, int) { lain.HitungPresensi(); };
        engine.HitungPresensi();
        QVERIFY(!lainBekerja);
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1", "1/0/1", "0/1/1"}));
        QCOMPARE(baris(QStringLiteral("6 0 1")), QStringLiteral("04 07:05|04 15:05|10|15000.5000"));
    }

    // A check-out whose check-in cannot be paired (the first scan ever
    // stored, number 1) is marked processed and the run still ends.
    void pulangTanpaMasuk()
    {
        exec(QStringLiteral("truncate scan_log"));
        buatBaris(QStringLiteral("5 0 1"));
        buatBaris(QStringLiteral("5 1 1"));
        buatScan(QStringLiteral("5 0 07:00"));
        buatScan(QStringLiteral("5 0 15:00"));
        KyDB->SetServerTime(QDateTime(kHari0, QTime(12, 0)));
        jalankan(pmTimed);
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1"}));
        QCOMPARE(baris(QStringLiteral("5 0 1")), QStringLiteral("04 07:00|-|10|15000.5000"));
    }
};

QTEST_MAIN(tst_Engine)
#include "tst_engine.moc"
