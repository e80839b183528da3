// The attendance engine on schedules as offices keep them (every shift of the
// department on the roster every day, nights, strays, breaks, repeats): the
// pair each line receives, and that no day's mistake reaches the next one.
// Also: impossible dates set aside with a message, and scans of days nobody
// has a line for named while the run goes on.

#include "HitungPresensi.h"
#include "PresensiLangkah.h"
#include "attendancefixture.h"
#include "KyDBModule.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QSqlQuery>
#include <QtTest>

static const QString kDb = QStringLiteral("tst_engine_jendela");

namespace {

// Days are days of March 2024.
QString tgl(int hari)
{
    return QDate(2024, 3, 1).addDays(hari - 1).toString(QStringLiteral("yyyy-MM-dd"));
}

void exec(const QString &sql)
{
    TestDb::Exec(sql, kDb);
}

QSqlDatabase side()
{
    return QSqlDatabase::database(QStringLiteral("testdb-side-") + kDb);
}

// Department 2's shifts, by code.
void buatShift()
{
    exec(QStringLiteral(
        "insert into att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, "
        "toleransi, terlambat, hitungminlembur, nilailembur, makspindahshift) values "
        "(1, 'P', 'Pagi', 2, '07:00', '15:00', 0, 10, 500, 60, 15000, 30),"
        "(2, 'M', 'Malam', 2, '21:00', '07:00', 1, 10, 500, 60, 15000, 30),"
        "(3, 'E', 'E', 2, '06:00', '14:00', 0, 10, 500, 60, 15000, 30),"
        "(4, 'F', 'F', 2, '08:00', '16:00', 0, 10, 500, 60, 15000, 30),"
        "(5, 'G', 'G', 2, '14:00', '22:00', 0, 10, 500, 60, 15000, 30),"
        "(6, 'H', 'H', 2, '22:00', '06:00', 1, 10, 500, 60, 15000, 30),"
        "(7, 'PD', 'PD', 2, '07:00', '19:00', 0, 10, 500, 60, 15000, 30),"
        "(8, 'ML', 'ML', 2, '19:00', '07:00', 1, 10, 500, 60, 15000, 30),"
        "(9, 'D', 'D', 2, '08:00', '17:00', 0, 10, 500, 60, 15000, 30),"
        "(10, 'S', 'S', 2, '13:00', '21:30', 0, 10, 500, 60, 15000, 30),"
        "(11, 'GP', 'GP', 2, '07:00', '15:00', 0, 10, 500, 60, 15000, 30),"
        "(12, 'GS', 'GS', 2, '15:00', '23:00', 0, 10, 500, 60, 15000, 30),"
        "(13, 'GM', 'GM', 2, '22:00', '06:00', 1, 15, 500, 60, 15000, 30),"
        "(14, 'GA', 'GA', 2, '08:00', '12:00', 0, 0, 500, 60, 15000, 30),"
        "(15, 'GB', 'GB', 2, '13:00', '17:00', 0, 5, 500, 60, 15000, 15),"
        "(16, 'L', 'L', 2, '07:00', '07:00', 1, 10, 500, 60, 15000, 30),"
        "(17, 'PS', 'PS', 2, '07:00', '12:00', 0, 10, 500, 60, 15000, 30),"
        "(18, 'SR', 'SR', 2, '17:30', '21:30', 0, 10, 500, 60, 15000, 30)"));
}

// "CODE,CODE from-to": the lines of those shifts for employee 5 on the days
// from..to, as the department's schedule generation makes them.
void buatBaris(const QString &uraian)
{
    const QStringList kode = uraian.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
    const QString hari = uraian.section(QLatin1Char(' '), 1, 1);
    for (int d = hari.section(QLatin1Char('-'), 0, 0).toInt(); d <= hari.section(QLatin1Char('-'), -1).toInt(); ++d)
        for (const QString &k : kode)
            exec(QStringLiteral(
                     "insert into att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, jadwalmasuk, "
                     "jadwalpulang, iddepartemen, adajadwal, idkehadiran) select 5, '%1', s.idshift, s.kodeshift, "
                     "s.namashift, timestamp('%1', s.jammulai), timestamp(if(s.lewathari = 1, date_add('%1', "
                     "interval 1 day), '%1'), s.jamselesai), 2, 1, 1 from att_shift s where s.kodeshift = '%2'")
                     .arg(tgl(d), k));
}

// "day hh:mm[:ss]": a scan of employee 5 as a download stores it.
void buatScan(const QString &uraian)
{
    exec(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (5, '%1', '%2')")
             .arg(tgl(uraian.section(QLatin1Char(' '), 0, 0).toInt()), uraian.section(QLatin1Char(' '), 1)));
}

// Every line holding a time: "day CODE dd hh:mm-dd hh:mm" ("-" for none).
QStringList tertulis()
{
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat(day(tanggal), ' ', kodeshift, ' ', ifnull(date_format(jammasuk, '%d %H:%i'), '-'), "
                          "'..', ifnull(date_format(jampulang, '%d %H:%i'), '-')) from att_jadwal_log "
                          "where jammasuk is not null or jampulang is not null order by tanggal, jadwalmasuk"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Scans written on two lines, or as both times of one: "hh:mm:ss xN".
QStringList scanGanda()
{
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat(time(l.t), ' x', count(*)) from (select jammasuk t from att_jadwal_log where "
                          "jammasuk is not null union all select jampulang from att_jadwal_log where jampulang is not "
                          "null) l where exists (select 1 from scan_log s where timestamp(s.tanggal, s.jam) = l.t) "
                          "group by l.t having count(*) > 1"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList flags()
{
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat_ws('/', masuk, pulang, proses) from scan_log order by absen"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void jalankan(TPresensiMode Mode, const QDateTime &Sekarang)
{
    KyDB->SetServerTime(Sekarang);
    TPresensiEngine engine(Mode);
    engine.SetKaryawan(5);
    engine.HitungPresensi();
}

} // namespace

class tst_EngineJendela : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(kDb, TestDb::Schema::Full);
        exec(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values "
                            "(5, '005', 'Budi', 2, 2)"));
    }
    void init()
    {
        AttendanceFixture::KosongkanPresensi(kDb);
        buatShift();
    }
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }

    // The lines written after one run (both engines), every other line empty.
    void pasangan_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("day and night line every day, the late arrival is no night's departure")
            << QStringList{"P,M 3-7"}
            << QStringList{"4 07:41", "4 15:10", "5 06:55", "5 15:05", "6 07:52", "6 16:07"}
            << QDateTime(QDate(2024, 3, 7), QTime(12, 0))
            << QStringList{"4 P 04 07:41..04 15:10", "5 P 05 06:55..05 15:05", "6 P 06 07:52..06 16:07"};
        QTest::newRow("four shifts every day, the morning arrival is no night's departure")
            << QStringList{"E,F,G,H 1-4"} << QStringList{"1 05:40", "1 14:22", "2 06:14", "2 14:07", "3 05:53", "3 14:00"}
            << QDateTime(QDate(2024, 3, 4), QTime(12, 0))
            << QStringList{"1 E 01 05:40..01 14:22", "2 E 02 06:14..02 14:07", "3 E 03 05:53..03 14:00"};
        QTest::newRow("twelve-hour day and night lines, the evening arrival goes to the night")
            << QStringList{"PD,ML 1-2"} << QStringList{"1 18:57", "2 07:28"} << QDateTime(QDate(2024, 3, 3), QTime(12, 0))
            << QStringList{"1 ML 01 18:57..02 07:28"};
        QTest::newRow("a missed departure does not swap the following days")
            << QStringList{"E,F,G,H 1-4"} << QStringList{"1 13:40", "2 13:56", "2 22:04", "3 13:56", "3 22:27"}
            << QDateTime(QDate(2024, 3, 4), QTime(12, 0))
            << QStringList{"1 G 01 13:40..01 22:00", "2 G 02 13:56..02 22:04", "3 G 03 13:56..03 22:27"};
        QTest::newRow("a stray before the shift and a break inside it")
            << QStringList{"P 5-7"} << QStringList{"6 03:52", "6 06:45", "6 11:00", "6 11:36", "6 15:00"}
            << QDateTime(QDate(2024, 3, 8), QTime(12, 0)) << QStringList{"6 P 06 06:45..06 15:00"};
        QTest::newRow("a stray after the shift's late window")
            << QStringList{"G 5-7"} << QStringList{"6 13:50", "6 23:17", "6 23:55"}
            << QDateTime(QDate(2024, 3, 8), QTime(12, 0)) << QStringList{"6 G 06 13:50..06 23:17"};
        QTest::newRow("a break after midnight on a night shift")
            << QStringList{"H 5-7"} << QStringList{"5 21:50", "6 03:00", "6 03:45", "6 06:02", "6 21:55", "7 06:08"}
            << QDateTime(QDate(2024, 3, 8), QTime(12, 0))
            << QStringList{"5 H 05 21:50..06 06:02", "6 H 06 21:55..07 06:08"};
        QTest::newRow("previous shift's arrival missing")
            << QStringList{"S 21-21", "D 22-23"} << QStringList{"21 21:43", "22 07:44", "22 17:29"}
            << QDateTime(QDate(2024, 3, 23), QTime(12, 0))
            << QStringList{"21 S -..21 21:43", "22 D 22 07:44..22 17:29"};
        QTest::newRow("a repeat just over the merge interval is no departure")
            << QStringList{"P 8-9"} << QStringList{"8 07:52:00", "8 07:57:10", "8 15:04"}
            << QDateTime(QDate(2024, 3, 9), QTime(12, 0)) << QStringList{"8 P 08 07:52..08 15:04"};
        // Past the repeat interval a second scan is no repeat: it is the
        // departure, however early, and the line is not paid whole.
        QTest::newRow("a second scan just over the repeat interval, nothing after: an early departure")
            << QStringList{"P 8-9"} << QStringList{"8 07:52:00", "8 07:57:10"}
            << QDateTime(QDate(2024, 3, 9), QTime(12, 0)) << QStringList{"8 P 08 07:52..08 07:57"};
        QTest::newRow("a departure 55 minutes after the arrival is a departure")
            << QStringList{"SR 4-5"} << QStringList{"4 17:18:30", "4 18:13:32"}
            << QDateTime(QDate(2024, 3, 6), QTime(12, 0)) << QStringList{"4 SR 04 17:18..04 18:13"};
        QTest::newRow("overlapping lines of a day, one pair: on one line only")
            << QStringList{"E,F 4-5"} << QStringList{"4 06:25:37", "4 14:19:30"}
            << QDateTime(QDate(2024, 3, 6), QTime(12, 0)) << QStringList{"4 E 04 06:25..04 14:19"};
        QTest::newRow("punches exactly at a line's start and end: no arrival for the next line")
            << QStringList{"GP,GS 4-5"} << QStringList{"4 07:00:00", "4 15:00:00"}
            << QDateTime(QDate(2024, 3, 6), QTime(12, 0)) << QStringList{"4 GP 04 07:00..04 15:00"};
        QTest::newRow("a late departure is not the next line's arrival")
            << QStringList{"GP,GS,GM 4-5"} << QStringList{"4 06:52", "4 16:07"}
            << QDateTime(QDate(2024, 3, 6), QTime(12, 0)) << QStringList{"4 GP 04 06:52..04 16:07"};
        QTest::newRow("a shift worked off the roster: the day's line takes the pair")
            << QStringList{"D 4-5"} << QStringList{"4 16:56:08", "4 21:37:16"}
            << QDateTime(QDate(2024, 3, 6), QTime(12, 0)) << QStringList{"4 D 04 16:56..04 21:37"};
        QTest::newRow("split day: the morning's departure and the afternoon's arrival seconds apart")
            << QStringList{"GA,GB 6-8"} << QStringList{"7 07:35:44", "7 12:36:00", "7 12:36:15", "7 17:34:27"}
            << QDateTime(QDate(2024, 3, 9), QTime(12, 0))
            << QStringList{"7 GA 07 07:35..07 12:36", "7 GB 07 12:36..07 17:34"};
        // The next day's lone departure sends the employee to the lines'
        // windows, where the night's early departure must not give way.
        QTest::newRow("a night's early departure before the next line's arrival, judged by the windows")
            << QStringList{"H 4-4", "E 5-6"} << QStringList{"4 21:55", "5 03:18", "5 05:44", "5 14:15", "6 14:20"}
            << QDateTime(QDate(2024, 3, 7), QTime(12, 0))
            << QStringList{"4 H 04 21:55..05 03:18", "5 E 05 05:44..05 14:15", "6 E -..06 14:20"};
        QTest::newRow("a night's early departure before the next line's arrival")
            << QStringList{"H 4-4", "E 5-6"} << QStringList{"4 21:55", "5 03:18", "5 05:44", "5 14:15"}
            << QDateTime(QDate(2024, 3, 7), QTime(12, 0))
            << QStringList{"4 H 04 21:55..05 03:18", "5 E 05 05:44..05 14:15"};
        QTest::newRow("night departure on a day without a line")
            << QStringList{"H 8-10"} << QStringList{"10 21:55", "11 06:04"} << QDateTime(QDate(2024, 3, 12), QTime(12, 0))
            << QStringList{"10 H 10 21:55..11 06:04"};
        QTest::newRow("an early departure in the first half of an afternoon line")
            << QStringList{"GB 4-4"} << QStringList{"4 12:53", "4 14:41"} << QDateTime(QDate(2024, 3, 5), QTime(12, 0))
            << QStringList{"4 GB 04 12:53..04 14:41"};
        QTest::newRow("an early departure in the first half of a morning line")
            << QStringList{"PS 4-4"} << QStringList{"4 06:48", "4 09:29"} << QDateTime(QDate(2024, 3, 5), QTime(12, 0))
            << QStringList{"4 PS 04 06:48..04 09:29"};
        QTest::newRow("a night line after a day off with scans is not left empty")
            << QStringList{"ML 9-9", "ML 11-12"}
            << QStringList{"9 18:50", "10 07:05", "10 18:26", "11 01:19", "11 18:41:18", "12 07:23:11"}
            << QDateTime(QDate(2024, 3, 12), QTime(12, 0))
            << QStringList{"9 ML 09 18:50..10 07:05", "11 ML 11 18:41..12 07:23"};
        QTest::newRow("an unworked 24-hour line does not take the worked one's departure")
            << QStringList{"GS,GM,L 8-9"} << QStringList{"8 06:52", "9 07:01:01"}
            << QDateTime(QDate(2024, 3, 10), QTime(12, 0)) << QStringList{"8 L 08 06:52..09 07:01"};
        QTest::newRow("a split day's morning arrival missed: the scan after its end leaves it")
            << QStringList{"GA,GB 4-4"} << QStringList{"4 12:19", "4 12:38", "4 17:24"}
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << QStringList{"4 GA -..04 12:19", "4 GB 04 12:38..04 17:24"};
        QTest::newRow("every shift every day, the morning arrival missed on a split day")
            << QStringList{"GP,GS,GM,GA,GB 3-5"}
            << QStringList{"3 07:46", "3 12:09", "3 12:52", "3 17:14", "4 12:05", "4 12:43", "4 16:55"}
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0))
            << QStringList{"3 GA 03 07:46..03 12:09", "3 GB 03 12:52..03 17:14", "4 GA -..04 12:05",
                           "4 GB 04 12:43..04 16:55"};
        QTest::newRow("an arrival scanned again minutes later stays the arrival")
            << QStringList{"GA,GB 4-4"} << QStringList{"4 12:40", "4 12:47", "4 17:05"}
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << QStringList{"4 GB 04 12:40..04 17:05"};
        QTest::newRow("every shift every day, an arrival scanned again after the merge interval")
            << QStringList{"GP,GS,GM,GA,GB 25-27"}
            << QStringList{"25 14:44:55", "25 19:02:33", "25 22:59:50", "26 14:46:23", "26 14:51:54", "26 23:36:47",
                           "27 14:38:37", "27 23:06:50"}
            << QDateTime(QDate(2024, 3, 29), QTime(12, 0))
            << QStringList{"25 GS 25 14:44..25 22:59", "26 GS 26 14:46..26 23:36", "27 GS 27 14:38..27 23:06"};
        QTest::newRow("a scan the morning after the last lines is no late departure of the night")
            << QStringList{"GM 29-30"} << QStringList{"30 21:57:21", "31 05:55:51", "31 07:08:02"}
            << QDateTime(QDate(2024, 3, 31), QTime(12, 0)) << QStringList{"30 GM 30 21:57..31 05:55"};
        QTest::newRow("every shift every day, a stray at night does not give the night line a departure")
            << QStringList{"GP,GS,GM,GA,GB 15-16"} << QStringList{"16 03:36:17", "16 06:45:51"}
            << QDateTime(QDate(2024, 3, 17), QTime(12, 0)) << QStringList{"16 GP 16 06:45..16 15:00"};
        QTest::newRow("every shift every day, the afternoon's departure missed on a split day")
            << QStringList{"GP,GS,GM,GA,GB 3-3"} << QStringList{"3 07:48:42", "3 12:35:52", "3 12:46:02"}
            << QDateTime(QDate(2024, 3, 4), QTime(12, 0))
            << QStringList{"3 GA 03 07:48..03 12:35", "3 GB 03 12:46..03 17:00"};
        QTest::newRow("every shift every day, a break and a departure just before the next line starts")
            << QStringList{"GP,GS,GM,GA,GB 3-3"} << QStringList{"3 06:50", "3 11:40", "3 12:20", "3 14:57"}
            << QDateTime(QDate(2024, 3, 4), QTime(12, 0)) << QStringList{"3 GP 03 06:50..03 14:57"};
        QTest::newRow("where the rules hold they decide: arrival, break, departure")
            << QStringList{"P 4-5"} << QStringList{"4 06:58", "4 12:00", "4 12:35", "4 15:14"}
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << QStringList{"4 P 04 06:58..04 15:14"};
    }
    void pasangan()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        for (const QString &l : lines)
            buatBaris(l);
        for (const QString &s : scans)
            buatScan(s);
        for (TPresensiMode mode : {pmTimed, pmReview}) {
            exec(QStringLiteral("update att_jadwal_log set jammasuk = null, jampulang = null"));
            exec(QStringLiteral("update scan_log set masuk = 0, pulang = 0, proses = 0"));
            ScriptedMessages msgs;
            jalankan(mode, now);
            QCOMPARE(tertulis(), expected);
            // No scan is written on two lines, nor as both times of one.
            QCOMPARE(scanGanda(), QStringList());
            // A second run with nothing new changes nothing.
            const QStringList f = flags();
            jalankan(mode, now);
            QCOMPARE(tertulis(), expected);
            QCOMPARE(flags(), f);
        }
    }

    // A roster fixed after the day's scans were processed: the day's line
    // replaced by another shift's, or made on a day off ("-" for none), as
    // the schedule window writes it. The next run pairs that day's scans
    // with the line as it is now, in both modes; the timed engine is the
    // same object before and after the change, as in the download window.
    void jadwalDiubah_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("morning line changed to an afternoon one")
            << QStringList{"P 4-6"} << QStringList{"4 06:55", "4 15:03", "5 14:52", "5 23:06", "6 06:58", "6 15:02"}
            << QStringList{"4 P 04 06:55..04 15:03", "5 P 05 14:52..05 23:06", "6 P 06 06:58..06 15:02"} << 5
            << QStringLiteral("GS")
            << QStringList{"4 P 04 06:55..04 15:03", "5 GS 05 14:52..05 23:06", "6 P 06 06:58..06 15:02"};
        QTest::newRow("day off given a line")
            << QStringList{"P 4-4", "P 6-6"}
            << QStringList{"4 06:55", "4 15:03", "5 06:50", "5 15:10", "6 06:58", "6 15:02"}
            << QStringList{"4 P 04 06:55..04 15:03", "6 P 06 06:58..06 15:02"} << 5 << QStringLiteral("P")
            << QStringList{"4 P 04 06:55..04 15:03", "5 P 05 06:50..05 15:10", "6 P 06 06:58..06 15:02"};
        QTest::newRow("line deleted: its scans wait, the days around keep theirs")
            << QStringList{"P 4-6"} << QStringList{"4 06:55", "4 15:03", "5 06:50", "5 15:10", "6 06:58", "6 15:02"}
            << QStringList{"4 P 04 06:55..04 15:03", "5 P 05 06:50..05 15:10", "6 P 06 06:58..06 15:02"} << 5
            << QStringLiteral("-") << QStringList{"4 P 04 06:55..04 15:03", "6 P 06 06:58..06 15:02"};
    }
    void jadwalDiubah()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, before);
        QFETCH(int, day);
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        const QDateTime now(QDate(2024, 3, 8), QTime(12, 0));
        for (TPresensiMode mode : {pmTimed, pmReview}) {
            AttendanceFixture::KosongkanPresensi(kDb);
            buatShift();
            for (const QString &l : lines)
                buatBaris(l);
            for (const QString &s : scans)
                buatScan(s);
            ScriptedMessages msgs;
            KyDB->SetServerTime(now);
            TPresensiEngine engine(mode);
            engine.SetKaryawan(5);
            engine.HitungPresensi();
            QCOMPARE(tertulis(), before);

            exec(QStringLiteral("delete from att_jadwal_log where idkaryawan = 5 and tanggal = '%1'").arg(tgl(day)));
            if (code != QLatin1String("-"))
                buatBaris(QStringLiteral("%1 %2-%2").arg(code).arg(day));
            PresensiLangkah::BukaUlangHari(5, QDate(2024, 3, 1).addDays(day - 1));
            engine.HitungPresensi();
            QCOMPARE(tertulis(), expected);
        }
    }

    // Two lines of a day with a break scan pair between them (12:29 leaves
    // the first line, 12:36 arrives at the second, 12:43 is the break's
    // other scan). The rules cut there and the employee's other days send
    // them to the windows, which cut after 12:36; the first line keeps the
    // rules' departure, and the scan it frees is the second line's first
    // scan, so its arrival.
    void jedaDuaBaris()
    {
        buatBaris(QStringLiteral("GA,GB 11-13"));
        for (const char *s : {"11 07:37:52", "11 12:01:30", "11 17:36:52", "11 17:39:13", "12 07:46:10", "12 12:14:51",
                              "12 12:47:48", "12 17:01:40", "13 07:35:24", "13 12:29:41", "13 12:36:24", "13 12:43:11",
                              "13 17:31:46"})
            buatScan(QString::fromLatin1(s));
        ScriptedMessages msgs;
        const QStringList diharap{"11 GA 11 07:37..11 12:01", "11 GB -..11 17:36",      "12 GA 12 07:46..12 12:14",
                                  "12 GB 12 12:47..12 17:01", "13 GA 13 07:35..13 12:29", "13 GB 13 12:36..13 17:31"};
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 14), QTime(12, 0)));
        QCOMPARE(tertulis(), diharap);
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 14), QTime(13, 0)));
        QCOMPARE(tertulis(), diharap);
    }

    // The timed engine: a scan after the last line, on a day whose lines are
    // not made yet, is no late departure of that line (a night with a break
    // after midnight): it waits for its line and then takes it.
    void menungguJadwalnya()
    {
        buatBaris(QStringLiteral("H 8-10"));
        for (const char *s : {"10 21:55", "11 03:10", "11 03:40", "11 06:04", "11 06:55"})
            buatScan(QString::fromLatin1(s));
        ScriptedMessages msgs;
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 11), QTime(12, 0)));
        QCOMPARE(tertulis(), QStringList{"10 H 10 21:55..11 06:04"});
        QCOMPARE(flags().last(), QStringLiteral("0/0/0"));
        buatBaris(QStringLiteral("P 11-11"));
        buatScan(QStringLiteral("11 15:03"));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 11), QTime(16, 0)));
        QCOMPARE(tertulis(), (QStringList{"10 H 10 21:55..11 06:04", "11 P 11 06:55..11 15:03"}));
    }

    // The download window keeps one engine from run to run, and that engine
    // does not look again at the scans it found waiting while they and the
    // lines after them stay as they were. Each step gives what a new engine
    // gives: a line made later for the day of a scan after a check-out of
    // that day (a night's departure), and a line made for the days of
    // waiting scans.
    void satuMesin()
    {
        QStringList langkah[2];
        for (int tetap = 0; tetap < 2; ++tetap) {
            AttendanceFixture::KosongkanPresensi(kDb);
            buatShift();
            ScriptedMessages msgs;
            TPresensiEngine mesin(pmTimed);
            auto jalan = [&](int hari, int jam) {
                KyDB->SetServerTime(QDateTime(QDate(2024, 3, hari), QTime(jam, 0)));
                if (tetap) {
                    mesin.HitungPresensi();
                } else {
                    TPresensiEngine baru(pmTimed);
                    baru.HitungPresensi();
                }
                langkah[tetap] << tertulis().join(QStringLiteral(", ")) + QStringLiteral(" | ")
                                      + flags().join(QLatin1Char(' '));
            };
            buatBaris(QStringLiteral("H 10"));
            for (const char *s : {"10 21:55", "11 06:04", "11 16:30", "13 07:01", "13 15:02"})
                buatScan(QString::fromLatin1(s));
            jalan(13, 18);
            jalan(13, 19);
            buatBaris(QStringLiteral("P 11"));
            jalan(13, 20);
            jalan(13, 21);
            buatBaris(QStringLiteral("P 13"));
            jalan(13, 22);
        }
        QCOMPARE(langkah[1], langkah[0]);
        QCOMPARE(langkah[1].first(), QStringLiteral("10 H 10 21:55..11 06:04 | 1/0/1 0/1/1 0/0/0 0/0/0 0/0/0"));
        QVERIFY2(langkah[1].at(2) != langkah[1].at(1), qPrintable(langkah[1].at(2)));
        // 16:30 lies at the end of the new line's late window (15:00 + 1.5 h):
        // its departure, the arrival missing.
        QCOMPARE(langkah[1].at(2),
                 QStringLiteral("10 H 10 21:55..11 06:04, 11 P -..11 16:30 | 1/0/1 0/1/1 0/1/1 0/0/0 0/0/0"));
        QVERIFY2(langkah[1].last().contains(QLatin1String("13 P 13 07:01..13 15:02")), qPrintable(langkah[1].last()));
    }

    // The download cycle runs the engine during the shifts: at noon a
    // morning line has its arrival and a break, no departure yet. That is no
    // early departure that would give the scans to a shorter line of the
    // roster; the evening's run takes the departure.
    void runDalamShift()
    {
        buatBaris(QStringLiteral("GP,GS,GM,GA,GB 14-16"));
        for (const char *s : {"14 06:50", "14 15:05", "15 06:54", "15 10:42", "15 11:15"})
            buatScan(QString::fromLatin1(s));
        ScriptedMessages msgs;
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        QCOMPARE(tertulis().first(), QStringLiteral("14 GP 14 06:50..14 15:05"));
        QVERIFY2(tertulis().at(1).startsWith(QLatin1String("15 GP 15 06:54..")), qPrintable(tertulis().join(", ")));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 15), QTime(13, 0)));
        buatScan(QStringLiteral("15 15:08"));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
        QCOMPARE(tertulis(), (QStringList{"14 GP 14 06:50..14 15:05", "15 GP 15 06:54..15 15:08"}));
    }

    // The download cycle runs during and after the shifts: a scan in the
    // first half of a line after its arrival waits until the line's
    // departure window is over; then, with no later scan, it is the early
    // departure, and with a later one (the departure) it was a stray.
    void pulangAwalBerjalan()
    {
        buatBaris(QStringLiteral("GA,GB 4-4"));
        for (const char *s : {"4 07:53", "4 09:56"})
            buatScan(QString::fromLatin1(s));
        ScriptedMessages msgs;
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 4), QTime(12, 0)));
        QCOMPARE(tertulis(), QStringList{"4 GA 04 07:53..-"});
        for (const char *s : {"4 12:34", "4 12:41", "4 14:41"})
            buatScan(QString::fromLatin1(s));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 4), QTime(17, 10)));
        QCOMPARE(tertulis(), (QStringList{"4 GA 04 07:53..04 12:34", "4 GB 04 12:41..-"}));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 4), QTime(18, 40)));
        QCOMPARE(tertulis(), (QStringList{"4 GA 04 07:53..04 12:34", "4 GB 04 12:41..04 14:41"}));
    }

    // Scans outside every window are consumed and left for the review; the
    // shift's scans are used.
    void liarDisisihkan()
    {
        buatBaris(QStringLiteral("P 5-7"));
        for (const char *s : {"6 03:52", "6 06:45", "6 11:00", "6 11:36", "6 15:00"})
            buatScan(QString::fromLatin1(s));
        ScriptedMessages msgs;
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 8), QTime(12, 0)));
        QCOMPARE(flags(), (QStringList{"1/0/10", "1/0/1", "0/0/1", "0/0/1", "0/1/1"}));
    }

    // A terminal whose clock was reset gives impossible dates: they are set
    // aside, named once with the employee and the date, and the real pairs
    // around them stay whole.
    void tanggalMustahil()
    {
        buatBaris(QStringLiteral("P 4-5"));
        exec(QStringLiteral("set session sql_mode = ''"));
        buatScan(QStringLiteral("4 06:55"));
        exec(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (5, '1970-01-01', '10:00:00')"));
        exec(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (5, '0000-00-00', '11:30:00')"));
        buatScan(QStringLiteral("4 15:05"));
        for (TPresensiMode mode : {pmTimed, pmReview}) {
            exec(QStringLiteral("update att_jadwal_log set jammasuk = null, jampulang = null"));
            exec(QStringLiteral("update scan_log set masuk = 0, pulang = 0, proses = 0"));
            {
                ScriptedMessages msgs;
                jalankan(mode, QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
                QCOMPARE(msgs.Texts(), QStringList{QStringLiteral(
                                           "Terdapat Tanggal Absensi Yang Tidak Mungkin, Data Tidak Diproses\r\n"
                                           "ID Karyawan : 5, Tanggal : 1970-01-01 10:00:00\r\n"
                                           "ID Karyawan : 5, Tanggal : 0000-00-00 11:30:00")});
            }
            QCOMPARE(tertulis(), QStringList{"4 P 04 06:55..04 15:05"});
            QCOMPARE(flags(), (QStringList{"1/0/1", "0/0/10", "0/0/10", "0/1/1"}));
            ScriptedMessages msgs;
            jalankan(mode, QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
            QCOMPARE(msgs.Count(), 0);
            QCOMPARE(flags(), (QStringList{"1/0/1", "0/0/10", "0/0/10", "0/1/1"}));
        }
    }

    // Scans waiting on a day the employee has no line for, while others
    // have lines that day (a day off), are named with the employee, once.
    void hariLibur()
    {
        buatBaris(QStringLiteral("P 4-4"));
        exec(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, jadwalmasuk, jadwalpulang, "
                            "iddepartemen) values (6, '%1', 1, '%1 07:00', '%1 15:00', 2)")
                 .arg(tgl(9)));
        for (const char *s : {"4 07:00", "4 15:00", "9 07:01", "10 06:58"})
            buatScan(QString::fromLatin1(s));
        TPresensiEngine engine(pmTimed);
        KyDB->SetServerTime(QDateTime(QDate(2024, 3, 11), QTime(12, 0)));
        {
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Texts(), QStringList{QStringLiteral("Terdapat Tanggal Absensi Yang Belum Terjadwalkan\r\n"
                                                              "Tanggal : 10-03-2024\r\n"
                                                              "ID Karyawan : 5, Tanggal : 09-03-2024")});
        }
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1", "0/0/0", "0/0/0"}));
        ScriptedMessages msgs;
        engine.HitungPresensi();
        QCOMPARE(msgs.Count(), 0);
    }

    // The engine's log is off unless switched on; on, a run writes a line
    // per phase with its counts.
    void catatan()
    {
        buatBaris(QStringLiteral("P 5-7"));
        for (const char *s : {"6 03:52", "6 06:45", "6 11:00", "6 11:36", "6 15:00"})
            buatScan(QString::fromLatin1(s));
        static QStringList baris;
        baris.clear();
        const QtMessageHandler lama = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &c, const QString &m) {
            if (qstrcmp(c.category, "ky.engine") == 0)
                baris << m;
        });
        auto pulihkan = qScopeGuard([lama] {
            qInstallMessageHandler(lama);
            QLoggingCategory::setFilterRules(QString());
        });
        ScriptedMessages msgs;
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 8), QTime(12, 0)));
        QCOMPARE(baris, QStringList());
        exec(QStringLiteral("update att_jadwal_log set jammasuk = null, jampulang = null"));
        exec(QStringLiteral("update scan_log set masuk = 0, pulang = 0, proses = 0"));
        QLoggingCategory::setFilterRules(QStringLiteral("ky.engine.debug=true"));
        jalankan(pmTimed, QDateTime(QDate(2024, 3, 8), QTime(12, 0)));
        QCOMPARE(baris.size(), 7);
        QVERIFY2(baris.at(0).startsWith(QLatin1String("run start: timed, server time 2024-03-08T12:00:00")),
                 qPrintable(baris.at(0)));
        QVERIFY2(baris.at(2).startsWith(QLatin1String("read: 1 employees, 5 scans, 3 lines, 18 shifts")),
                 qPrintable(baris.at(2)));
        QVERIFY2(baris.at(3).startsWith(QLatin1String("classified: 0 employees by the rules, 1 from the lines' windows (5)")),
                 qPrintable(baris.at(3)));
        QCOMPARE(baris.at(4), QStringLiteral("writing: 5 scan flags, 1 lines"));
        QVERIFY2(baris.last().contains(QLatin1String("committed")), qPrintable(baris.last()));
    }

    // Scans of days nobody has a line for are named with their days; the
    // rest of the run goes on and they wait for their lines.
    void tanggalBelumTerjadwal()
    {
        buatBaris(QStringLiteral("P 4-4"));
        for (const char *s : {"4 07:00", "4 15:00", "9 07:01", "10 06:58", "10 15:02"})
            buatScan(QString::fromLatin1(s));
        TPresensiEngine engine(pmTimed);
        KyDB->SetServerTime(QDateTime(QDate(2024, 3, 11), QTime(12, 0)));
        {
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Texts(), QStringList{QStringLiteral("Terdapat Tanggal Absensi Yang Belum Terjadwalkan\r\n"
                                                              "Tanggal : 09-03-2024, 10-03-2024")});
        }
        QCOMPARE(tertulis(), QStringList{"4 P 04 07:00..04 15:00"});
        QCOMPARE(flags(), (QStringList{"1/0/1", "0/1/1", "0/0/0", "0/0/0", "0/0/0"}));
        {
            // Named once per window.
            ScriptedMessages msgs;
            engine.HitungPresensi();
            QCOMPARE(msgs.Count(), 0);
        }
        buatBaris(QStringLiteral("P 10-10"));
        ScriptedMessages msgs;
        engine.HitungPresensi();
        QCOMPARE(tertulis(), (QStringList{"4 P 04 07:00..04 15:00", "10 P 10 06:58..10 15:02"}));
    }
};

QTEST_MAIN(tst_EngineJendela)
#include "tst_engine_jendela.moc"
