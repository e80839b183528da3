// The attendance engine's decision rules, without a database: whether a scan
// is a check-in or a check-out, which line an arrival counts for, and when an
// open line is closed at its scheduled end.

#include "PresensiAturan.h"

#include <QtTest>
#include <QTime>

// Registers both structs with Qt's metatype system so that QTest::addColumn and QFETCH below can
// carry them through the test table's QVariant cells.
Q_DECLARE_METATYPE(TFaktaScan)
Q_DECLARE_METATYPE(TKeputusanScan)

namespace {

// Builds scan facts from the five fields that every row of putuskan_data sets. Every other field
// keeps the value a default-constructed TFaktaScan gives it, and rows that need those fields set
// them afterwards on a copy.
TFaktaScan fakta(int shift, bool lewat, int batas, int lastIn, int lastOut)
{
    TFaktaScan f;
    f.Shift = shift;
    f.LewatHari = lewat;
    f.BatasMenit = batas;
    f.LastIn = lastIn;
    f.LastOut = lastOut;
    return f;
}

// Builds the expected decision: habis fills TanpaBaris and besok fills PasangkanBesok, both false
// unless given, so hasil(true) reads as a plain check-out.
TKeputusanScan hasil(bool pulang, bool habis = false, bool besok = false)
{
    TKeputusanScan k;
    k.Pulang = pulang;
    k.TanpaBaris = habis;
    k.PasangkanBesok = besok;
    return k;
}


// "hh:mm[:ss]" on day 0, "+hh:mm" on day 1, "+2 hh:mm" on day 2; "-" none.
Presensi::Detik waktu(const QString &t)
{
    // The "-" of a row's text and an empty token both become kTanpaWaktu, the same no-time value
    // the engine compares against.
    if (t == QLatin1String("-") || t.isEmpty())
        return Presensi::kTanpaWaktu;
    int hari = 0;
    QString jam = t;
    // A leading '+' means day 1; when a space follows, the number before it sets the day, so "+2
    // 12:00" gives hari 2 and jam "12:00".
    if (jam.startsWith(QLatin1Char('+'))) {
        hari = 1;
        jam = jam.mid(1);
        if (jam.contains(QLatin1Char(' '))) {
            hari = jam.section(QLatin1Char(' '), 0, 0).toInt();
            jam = jam.section(QLatin1Char(' '), 1);
        }
    }
    // The format follows the colon count, so "07:57:10" keeps its seconds while "07:57" is read as
    // whole minutes.
    const QTime w = QTime::fromString(jam, jam.count(QLatin1Char(':')) == 2 ? QStringLiteral("HH:mm:ss")
                                                                             : QStringLiteral("HH:mm"));
    // Day 0 is counted as day 100, the same value baris gives b.hari and teks subtracts; "+03:18"
    // gives 101 * 86400 + 11880 = 8738280 seconds.
    return Presensi::Detik(100 + hari) * 86400 + w.msecsSinceStartOfDay() / 1000;
}

// Keeps the order of the list, so the indexes expected in pilihMasuk_data and pilihPulang_data are
// positions in the list as written.
QVector<Presensi::Detik> daftarWaktu(const QStringList &T)
{
    QVector<Presensi::Detik> out;
    for (const QString &t : T)
        out << waktu(t);
    return out;
}

QString teks(Presensi::Detik T)
{
    if (T == Presensi::kTanpaWaktu)
        return QStringLiteral("-");
    const Presensi::Detik s = T - Presensi::Detik(100) * 86400;
    // Any day after day 0 gets a single '+' without its count, and seconds are always printed: 101
    // * 86400 + 54000 prints as "+15:00:00".
    return (s >= 86400 ? QStringLiteral("+") : QString()) + QTime(0, 0).addSecs(int(s % 86400)).toString(QStringLiteral("HH:mm:ss"));
}

// "hh:mm-hh:mm [arrival departure]": a line of day 0 (its end on day 1 when
// it is not after its start) with the times it holds.
Presensi::Baris baris(const QString &Uraian)
{
    // Tokens are split on single spaces, so the schedule token comes first and the optional
    // arrival and departure follow it.
    const QStringList p = Uraian.split(QLatin1Char(' '));
    Presensi::Baris b;
    b.hari = 100;
    b.jadwalmasuk = waktu(p.at(0).section(QLatin1Char('-'), 0, 0));
    b.jadwalpulang = waktu(p.at(0).section(QLatin1Char('-'), 1, 1));
    // An end that is not after its start lies on the next day: "22:00-06:00" ends at 06:00 of day
    // 1, and "07:00-07:00" spans 24 hours.
    if (b.jadwalpulang <= b.jadwalmasuk)
        b.jadwalpulang += 86400;
    // Times are read only when both tokens are present, and "-" stands for a missing one. For
    // "22:00-06:00 21:55 03:18", 03:18 lies more than 12 hours before 22:00 and moves to day 1.
    if (p.size() > 2) {
        b.jammasuk = waktu(p.at(1));
        b.jampulang = waktu(p.at(2));
        // A departure after midnight of a night line.
        if (b.jampulang != Presensi::kTanpaWaktu && b.jampulang < b.jadwalmasuk - 12 * 3600)
            b.jampulang += 86400;
    }
    return b;
}

} // namespace

// Each X_data slot fills a QtTest table, and the slot of the same name without the suffix runs
// once per row, fetching the columns by name and comparing one rule function's answer. Every rule
// is called directly on values built by the helpers above.
class tst_EngineAturan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void putuskan_data()
    {
        QTest::addColumn<TFaktaScan>("fakta");
        QTest::addColumn<TKeputusanScan>("hasil");

        // The fakta arguments are Shift, LewatHari, BatasMenit, LastIn and LastOut. In these rows
        // a day counts as closed only when LastOut is later than LastIn, and each row with Shift 0
        // expects TanpaBaris.
        QTest::newRow("open check-in of the day: check-out") << fakta(1, false, 780, 10, 0) << hasil(true);
        QTest::newRow("open check-in, no line found: left new")
            << fakta(0, false, 300, 10, 0) << hasil(true, true);
        QTest::newRow("check-out older than the last check-in does not count")
            << fakta(1, false, 780, 12, 11) << hasil(true);
        QTest::newRow("day already closed: check-in again") << fakta(1, false, 780, 10, 11) << hasil(false);
        QTest::newRow("day closed, no line found: left new")
            << fakta(0, false, 300, 10, 11) << hasil(false, true);
        QTest::newRow("day closed, overnight line: next day's first scan pairs")
            << fakta(2, true, 1260, 10, 11) << hasil(false, false, true);
        QTest::newRow("first scan, no line found: left new")
            << fakta(0, false, 300, 0, 0) << hasil(false, true);

        // From here one TFaktaScan is changed step by step, so each row inherits every flag set by
        // the rows above unless a line clears it; moving a row changes what it tests.
        TFaktaScan f = fakta(2, true, 1260, 0, 0);
        QTest::newRow("overnight line, no check-in yesterday: check-in") << f << hasil(false);
        f.MalamKemarinDekat = true;
        QTest::newRow("yesterday's night not scanned at its start, scan near its end: check-out") << f << hasil(true);
        f.MalamKemarinDekat = false;
        f.MasukKemarin = 7;
        QTest::newRow("overnight line, scan far from yesterday's night: check-in") << f << hasil(false);
        f.MalamKemarinDekat = true;
        QTest::newRow("night shift crosses midnight: closes yesterday's check-in") << f << hasil(true);
        f.AdaPulangKemarinSesudahnya = true;
        QTest::newRow("yesterday's night closed by a repeated scan: still the check-out") << f << hasil(true);
        f.AdaPulangHariIni = true;
        QTest::newRow("overnight line, today already has a check-out: check-in") << f << hasil(false);
        f.AdaPulangHariIni = false;
        f.MalamKemarinDekat = false;
        QTest::newRow("night shift after a closed day shift: check-in") << f << hasil(false);

        // A fresh day line with a limit of 780 minutes, which is the 480-minute shift plus 300, as
        // the row names have it.
        f = fakta(1, false, 780, 0, 0);
        QTest::newRow("day line, no check-in yesterday: check-in") << f << hasil(false);
        f.MasukKemarin = 7;
        f.AdaPulangKemarinSesudahnya = true;
        QTest::newRow("day line, yesterday closed: check-in") << f << hasil(false);
        f.AdaPulangKemarinSesudahnya = false;
        f.MenitDariMasukKemarin = 490;
        QTest::newRow("yesterday open within the shift length plus 300: check-out") << f << hasil(true);
        // A gap of 780 equals the limit and still gives a check-out, while 781 below gives a
        // check-in, so the limit is inclusive.
        f.MenitDariMasukKemarin = 780;
        QTest::newRow("gap exactly the limit: still a check-out") << f << hasil(true);
        f.MenitDariMasukKemarin = 490;
        f.AdaPulangDiAntara = true;
        QTest::newRow("a check-out between: check-in") << f << hasil(false);
        f.AdaPulangDiAntara = false;
        f.MenitDariMasukKemarin = 781;
        QTest::newRow("beyond the limit, no overnight shift today: check-in") << f << hasil(false);
        // With an overnight shift today the same 781-minute gap becomes a check-out; the next row
        // shows that 780 + 300 = 1080 minutes is already too far.
        f.AdaShiftLewatHariHariIni = true;
        QTest::newRow("beyond the limit with an overnight shift today: check-out") << f << hasil(true);
        f.MenitDariMasukKemarin = 780 + 300;
        QTest::newRow("overnight shift today, 300 minutes beyond the limit: check-in") << f << hasil(false);
        f.MenitDariMasukKemarin = 800;
        f.AdaPulangHariIni = true;
        QTest::newRow("beyond the limit, today has a check-out: check-in") << f << hasil(false);
    }
    // Each field is compared on its own so that a failing row names the decision that differs.
    void putuskan()
    {
        QFETCH(TFaktaScan, fakta);
        QFETCH(TKeputusanScan, hasil);
        const TKeputusanScan k = PutuskanScan(fakta);
        QCOMPARE(k.Pulang, hasil.Pulang);
        QCOMPARE(k.TanpaBaris, hasil.TanpaBaris);
        QCOMPARE(k.PasangkanBesok, hasil.PasangkanBesok);
    }

    void tujuan_data()
    {
        // found is the line already found (0 for none), next is the next shift (0 for none), gap
        // is the minutes to it and maks is the shift-change window. A gap equal to maks still
        // moves to the next shift.
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("maks");
        QTest::addColumn<int>("target");
        QTest::newRow("no later shift: the line found") << 3 << 0 << 0 << 30 << 3;
        QTest::newRow("within the shift-change window: next shift") << 3 << 4 << 10 << 15 << 4;
        QTest::newRow("exactly the window: next shift") << 3 << 4 << 15 << 15 << 4;
        QTest::newRow("beyond the window: the line found") << 3 << 4 << 10 << 5 << 3;
        QTest::newRow("nothing found, next shift close: next shift") << 0 << 4 << 10 << 15 << 4;
    }
    void tujuan()
    {
        QFETCH(int, found);
        QFETCH(int, next);
        QFETCH(int, gap);
        QFETCH(int, maks);
        QFETCH(int, target);
        QCOMPARE(PilihShiftTujuan(found, next, gap, maks), target);
    }

    void ambang_data()
    {
        // hours counts whole hours past the line's end and is negative while the end is still
        // ahead. The rows put the closing threshold at 4 hours for the timed engine and 6 for the
        // review engine.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hours");
        QTest::addColumn<bool>("closed");
        QTest::newRow("timed engine, 3 whole hours: stays open") << int(pmTimed) << 3 << false;
        QTest::newRow("timed engine, 4 whole hours: closed") << int(pmTimed) << 4 << true;
        QTest::newRow("review engine, 5 whole hours: stays open") << int(pmReview) << 5 << false;
        QTest::newRow("review engine, 6 whole hours: closed") << int(pmReview) << 6 << true;
        QTest::newRow("timed engine, the end 4 hours ahead: stays open") << int(pmTimed) << -4 << false;
        QTest::newRow("review engine, the end 10 hours ahead: stays open") << int(pmReview) << -10 << false;
    }
    void ambang()
    {
        QFETCH(int, mode);
        QFETCH(int, hours);
        QFETCH(bool, closed);
        // The mode travels through the table as an int and is cast back to TPresensiMode for the
        // call.
        QCOMPARE(PerluDitutup(hours, TPresensiMode(mode)), closed);
    }

    // The windows classification's decisions, each on its own.

    void pulangAwal_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<bool>("early");
        QTest::newRow("55 minutes after the arrival") << "17:30-21:30" << "17:18:30" << "18:13:32" << true;
        // 07:52:00 to 07:57:10 is 310 seconds and counts as an early departure, while 240 seconds
        // in the next row is a repeat, so the repeat interval lies between the two.
        QTest::newRow("just over the repeat interval") << "07:00-15:00" << "07:52:00" << "07:57:10" << true;
        QTest::newRow("within the repeat interval: a repeat") << "07:00-15:00" << "07:52:00" << "07:56:00" << false;
        QTest::newRow("before the line's start") << "07:00-15:00" << "06:40" << "06:55" << false;
        // 11:30 is past 11:00, the middle of 07:00-15:00, so it is a plain departure rather than
        // an early one.
        QTest::newRow("in the second half: a departure, not an early one") << "07:00-15:00" << "06:55" << "11:30"
                                                                           << false;
        QTest::newRow("no arrival") << "07:00-15:00" << "-" << "09:00" << false;
    }
    void pulangAwal()
    {
        QFETCH(QString, line);
        QFETCH(QString, arrival);
        QFETCH(QString, scan);
        QFETCH(bool, early);
        // The line is built without times and the arrival is passed on its own; "-" passes
        // kTanpaWaktu.
        QCOMPARE(Presensi::PulangAwal(baris(line), waktu(arrival), waktu(scan)), early);
    }

    void pilihMasuk_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<int>("arrival");
        // arrival is the index of the chosen scan in scans, or -1 for none.
        QTest::newRow("first scan before the start") << "07:00-15:00" << QStringList{"06:50", "15:05"} << 0;
        QTest::newRow("first scan late, in the first half") << "07:00-15:00" << QStringList{"08:10", "15:05"} << 0;
        QTest::newRow("first scan in the second half: none") << "07:00-15:00" << QStringList{"11:30", "15:05"} << -1;
        // The line already holds an arrival of 06:40 and no departure, and a scan at 06:50 is
        // later, so it is not chosen. In the next row the 06:55 arrival gives way to 06:50.
        QTest::newRow("the line keeps an earlier arrival") << "07:00-15:00 06:40 -" << QStringList{"06:50", "15:05"}
                                                           << -1;
        QTest::newRow("an earlier scan than the line's arrival") << "07:00-15:00 06:55 -"
                                                                 << QStringList{"06:50", "15:05"} << 0;
    }
    void pilihMasuk()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, scans);
        QFETCH(int, arrival);
        const QVector<Presensi::Detik> t = daftarWaktu(scans);
        // The whole list is passed as an inclusive index range from 0 to size - 1.
        QCOMPARE(Presensi::PilihMasuk(baris(line), t, 0, int(t.size()) - 1), arrival);
    }

    void pilihPulang_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("departure");
        QTest::addColumn<bool>("wait");
        // now decides whether an early departure may still wait; "+12:00" is noon of day 1, after
        // every window of a day line here.
        const QString besok = QStringLiteral("+12:00");
        QTest::newRow("the last scan after the end") << "07:00-15:00" << QStringList{"06:50", "15:05"} << besok << 1
                                                     << false;
        QTest::newRow("a departure scanned again: the first") << "07:00-15:00" << QStringList{"06:50", "15:05", "15:07"}
                                                              << besok << 1 << false;
        QTest::newRow("a break, the departure missing: the last scan in the second half")
            << "07:00-15:00" << QStringList{"06:50", "11:00", "11:40"} << besok << 2 << false;
        QTest::newRow("an early departure once the line's windows are over")
            << "07:00-15:00" << QStringList{"06:50", "09:00"} << besok << 1 << false;
        QTest::newRow("an early departure while the line goes on: waits")
            << "07:00-15:00" << QStringList{"06:50", "09:00"} << "12:00" << -1 << true;
        // 16:00 is after the 15:00 end but still within the departure window, so 09:00 is not
        // taken yet.
        QTest::newRow("an early departure within the departure window: waits")
            << "07:00-15:00" << QStringList{"06:50", "09:00"} << "16:00" << -1 << true;
        QTest::newRow("the arrival scanned again: no departure") << "07:00-15:00" << QStringList{"06:50", "06:53"}
                                                                  << besok << -1 << false;
        // now is noon of day 2, after the night's end on day 1; "+03:18" lies on day 1 and is
        // expected as index 1.
        QTest::newRow("a night's early departure after midnight")
            << "22:00-06:00" << QStringList{"21:55", "+03:18"} << "+2 12:00" << 1 << false;
    }
    void pilihPulang()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, scans);
        QFETCH(QString, now);
        QFETCH(int, departure);
        QFETCH(bool, wait);
        const QVector<Presensi::Detik> t = daftarWaktu(scans);
        // Indeks is the departure's index or -1, and Tunggu tells whether the choice is held back
        // for later scans.
        const Presensi::TPilihPulang p =
            Presensi::PilihPulang(baris(line), t, 0, int(t.size()) - 1, 0, waktu(now));
        QCOMPARE(p.Indeks, departure);
        QCOMPARE(p.Tunggu, wait);
    }

    // Split day: two scans between two lines are the first line's departure
    // and the second's arrival, or one arrival scanned twice.
    void pecahHari_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("c");
        QTest::addColumn<bool>("split");
        // 12:19 and 12:38 are 19 minutes apart and count as a departure and an arrival; 12:40 and
        // 12:47 in the next row, 7 minutes apart, are one arrival.
        QTest::newRow("departure and arrival") << "08:00-12:00" << "13:00-17:00" << "12:19" << "12:38" << true;
        QTest::newRow("seven minutes apart: an arrival scanned twice")
            << "08:00-12:00" << "13:00-17:00" << "12:40" << "12:47" << false;
        QTest::newRow("the second after the afternoon's start") << "08:00-12:00" << "13:00-17:00" << "12:19" << "13:05"
                                                                << false;
        QTest::newRow("the first before the morning's middle") << "08:00-12:00" << "13:00-17:00" << "09:30" << "12:38"
                                                               << false;
        // The second line starts before the first, so the lines overlap and no split is made.
        QTest::newRow("overlapping lines") << "07:00-15:00" << "06:00-14:00" << "13:00" << "13:40" << false;
    }
    void pecahHari()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, a);
        QFETCH(QString, c);
        QFETCH(bool, split);
        QCOMPARE(Presensi::PulangLaluMasuk(baris(first), baris(second), waktu(a), waktu(c)), split);
    }

    // A scan within the repeat interval after another is merged into it,
    // but for a split day's departure and arrival.
    void bukanUlangan_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<bool>("apart");
        QTest::newRow("split day: the morning's departure, the afternoon's arrival")
            << QStringList{"08:00-12:00", "13:00-17:00"} << "12:29:00" << "12:32:00" << true;
        QTest::newRow("a departure scanned again after the next line's start")
            << QStringList{"07:00-15:00", "15:00-23:00"} << "15:05" << "15:07" << false;
        QTest::newRow("one line: a repeat") << QStringList{"07:00-15:00"} << "06:50" << "06:52" << false;
        QTest::newRow("an arrival scanned again on a split day")
            << QStringList{"08:00-12:00", "13:00-17:00"} << "07:50" << "07:52" << false;
    }
    void bukanUlangan()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, before);
        QFETCH(QString, scan);
        QFETCH(bool, apart);
        QVector<Presensi::Baris> b;
        for (const QString &l : lines)
            b << baris(l);
        QCOMPARE(Presensi::BukanUlangan(b, waktu(before), waktu(scan)), apart);
    }

    // One scan on one line: the line it fits best keeps it.
    void satuScan_data()
    {
        // Each line string may carry its times, and expected gives each line as arrival..departure
        // in the order the lines are listed.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a departure at the end is not the next line's arrival")
            << QStringList{"07:00-15:00 07:00:00 15:00:00", "15:00-23:00 15:00:00 -"}
            << QStringList{"07:00:00", "15:00:00"} << QStringList{"07:00:00..15:00:00", "-..-"};
        QTest::newRow("one pair on overlapping lines: the nearer line")
            << QStringList{"08:00-16:00 06:25:37 14:19:30", "06:00-14:00 06:25:37 14:19:30"}
            << QStringList{"06:25:37", "14:19:30"} << QStringList{"-..-", "06:25:37..14:19:30"};
        QTest::newRow("a late departure is no arrival of the next line")
            << QStringList{"07:00-15:00 06:52:00 16:07:00", "15:00-23:00 16:07:00 -"}
            << QStringList{"06:52:00", "16:07:00"} << QStringList{"06:52:00..16:07:00", "-..-"};
        // Only 07:00:00 is a scan, so the 15:00:00 written on both lines is not one, and both
        // lines keep their times as given.
        QTest::newRow("a scheduled end written for a line is no scan")
            << QStringList{"07:00-15:00 07:00:00 15:00:00", "15:00-23:00 15:00:00 -"} << QStringList{"07:00:00"}
            << QStringList{"07:00:00..15:00:00", "15:00:00..-"};
    }
    void satuScan()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, scans);
        QFETCH(QStringList, expected);
        QVector<Presensi::Baris> b;
        for (const QString &l : lines)
            b << baris(l);
        // The lines are changed in place, and got is read from b afterwards.
        Presensi::SatuScanSatuBaris(b, daftarWaktu(scans));
        QStringList got;
        // std::as_const keeps the range-for from detaching the QVector.
        for (const Presensi::Baris &l : std::as_const(b))
            got << teks(l.jammasuk) + QStringLiteral("..") + teks(l.jampulang);
        QCOMPARE(got, expected);
    }

    // A shift worked off the roster: two scans of a day the line's windows
    // do not hold as a pair.
    void luarJadwal_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("c");
        QTest::addColumn<bool>("pair");
        // 16:56:08 to 21:37:16 is about 4 hours 41 minutes, while the 34 minutes and 17.5 hours in
        // the rows below give no pair.
        QTest::newRow("an evening worked on a day line") << "08:00-17:00" << "16:56:08" << "21:37:16" << true;
        QTest::newRow("the line's own arrival and departure") << "08:00-17:00" << "07:50" << "17:05" << false;
        QTest::newRow("half an hour apart: no pair") << "08:00-17:00" << "16:56" << "17:30" << false;
        QTest::newRow("over sixteen hours apart: no pair") << "08:00-17:00" << "01:00" << "18:30" << false;
    }
    void luarJadwal()
    {
        QFETCH(QString, line);
        QFETCH(QString, a);
        QFETCH(QString, c);
        QFETCH(bool, pair);
        QCOMPARE(Presensi::PasanganLuarJadwal(baris(line), waktu(a), waktu(c)), pair);
    }
};

// QTEST_APPLESS_MAIN creates no application object, because every rule runs on plain values.
QTEST_APPLESS_MAIN(tst_EngineAturan)
#include "tst_engine_aturan.moc"
