// The attendance engine's decision rules, without a database: whether a scan
// is a check-in or a check-out, which line an arrival counts for, and when an
// open line is closed at its scheduled end.

#include "PresensiAturan.h"

#include <QtTest>

Q_DECLARE_METATYPE(TFaktaScan)
Q_DECLARE_METATYPE(TKeputusanScan)

namespace {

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

TKeputusanScan hasil(bool pulang, bool habis = false, bool besok = false)
{
    TKeputusanScan k;
    k.Pulang = pulang;
    k.TanpaBaris = habis;
    k.PasangkanBesok = besok;
    return k;
}

} // namespace

class tst_EngineAturan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void putuskan_data()
    {
        QTest::addColumn<TFaktaScan>("fakta");
        QTest::addColumn<TKeputusanScan>("hasil");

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

        f = fakta(1, false, 780, 0, 0);
        QTest::newRow("day line, no check-in yesterday: check-in") << f << hasil(false);
        f.MasukKemarin = 7;
        f.AdaPulangKemarinSesudahnya = true;
        QTest::newRow("day line, yesterday closed: check-in") << f << hasil(false);
        f.AdaPulangKemarinSesudahnya = false;
        f.MenitDariMasukKemarin = 490;
        QTest::newRow("yesterday open within the shift length plus 300: check-out") << f << hasil(true);
        f.MenitDariMasukKemarin = 780;
        QTest::newRow("gap exactly the limit: still a check-out") << f << hasil(true);
        f.MenitDariMasukKemarin = 490;
        f.AdaPulangDiAntara = true;
        QTest::newRow("a check-out between: check-in") << f << hasil(false);
        f.AdaPulangDiAntara = false;
        f.MenitDariMasukKemarin = 781;
        QTest::newRow("beyond the limit, no overnight shift today: check-in") << f << hasil(false);
        f.AdaShiftLewatHariHariIni = true;
        QTest::newRow("beyond the limit with an overnight shift today: check-out") << f << hasil(true);
        f.MenitDariMasukKemarin = 780 + 300;
        QTest::newRow("overnight shift today, 300 minutes beyond the limit: check-in") << f << hasil(false);
        f.MenitDariMasukKemarin = 800;
        f.AdaPulangHariIni = true;
        QTest::newRow("beyond the limit, today has a check-out: check-in") << f << hasil(false);
    }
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
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hours");
        QTest::addColumn<bool>("closed");
        QTest::newRow("timed engine, 3 whole hours: stays open") << int(pmTimed) << 3 << false;
        QTest::newRow("timed engine, 4 whole hours: closed") << int(pmTimed) << 4 << true;
        QTest::newRow("review engine, 5 whole hours: stays open") << int(pmReview) << 5 << false;
        QTest::newRow("review engine, 6 whole hours: closed") << int(pmReview) << 6 << true;
    }
    void ambang()
    {
        QFETCH(int, mode);
        QFETCH(int, hours);
        QFETCH(bool, closed);
        QCOMPARE(PerluDitutup(hours, TPresensiMode(mode)), closed);
    }
};

QTEST_APPLESS_MAIN(tst_EngineAturan)
#include "tst_engine_aturan.moc"
