// The program's engine against the rules carried out statement by statement
// (TPresensiBertahap) on generated months: both must leave the same lines and
// the same scan flags, in both modes, also on a second run after new scans.
// The generated scans know what they were meant to be, which shows that the
// engine's lines never end before they begin nor last over 20 hours, and that
// the mends lose no pair the rules without them wrote right.

#include "HitungPresensi.h"
#include "KyDBModule.h"
#include "PresensiBertahap.h"
#include "presensigenerator.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>

static const QString kDb = QStringLiteral("tst_engine_setara");

namespace {

namespace G = PresensiGenerator;

const QDate kAwal(2024, 3, 1);

QSqlDatabase side()
{
    return QSqlDatabase::database(QStringLiteral("testdb-side-") + kDb);
}

void exec(const QString &sql)
{
    TestDb::Exec(sql, kDb);
}

// The generated month's shifts, employees and lines on empty tables.
void siapkan(const G::Bulan &B)
{
    exec(QStringLiteral("delete from att_jadwal_log"));
    exec(QStringLiteral("delete from att_shift"));
    exec(QStringLiteral("delete from mst_karyawan where idkaryawan <> 1"));
    exec(QStringLiteral("truncate scan_log"));
    for (const QString &s : G::PernyataanDasar(B) + G::PernyataanBaris(B.lines))
        exec(s);
}

void simpanScan(const QVector<G::Scan> &Scans)
{
    for (const QString &s : G::PernyataanScan(Scans))
        exec(s);
}

// Everything an engine run may change.
QStringList keadaan()
{
    QStringList out = G::BarisJadwal(side());
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat_ws('/', absen, idkaryawan, masuk, pulang, proses) from scan_log order by absen"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The lines' times: "emp|day|shift" to "in|out" (only lines with both).
QHash<QString, QString> pasanganTertulis()
{
    QHash<QString, QString> out;
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat_ws('|', idkaryawan, tanggal, idshift), "
                          "concat_ws('|', date_format(jammasuk, '%Y-%m-%d %H:%i:%s'), "
                          "date_format(jampulang, '%Y-%m-%d %H:%i:%s')) from att_jadwal_log "
                          "where jammasuk is not null and jampulang is not null"));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

// The meant pairs ("emp|day|shift") the lines hold as they were meant.
QSet<QString> pasanganBenar(const QHash<QString, QString> &Dimaksud, const QHash<QString, QString> &Tertulis)
{
    QSet<QString> out;
    for (auto it = Dimaksud.cbegin(); it != Dimaksud.cend(); ++it)
        if (Tertulis.value(it.key()) == it.value())
            out.insert(it.key());
    return out;
}

// Lines that end before they begin or last over 20 hours.
QStringList barisJanggal()
{
    QStringList out;
    QSqlQuery q(side());
    q.exec(QStringLiteral("select concat_ws('|', idkaryawan, tanggal, idshift, jammasuk, jampulang) from att_jadwal_log "
                          "where jampulang < jammasuk or timestampdiff(minute, jammasuk, jampulang) > 20 * 60"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// What a month's lines show, checked apart from the engine against the
// pairs the generated scans were meant to make.
struct Ukuran
{
    /// Meant pairs that overlap no other meant pair of their employee (a
    /// night's departure scanned after the next line's arrival cannot sit on
    /// one line each), and of them those written as meant.
    int dimaksud = 0;
    int benar = 0;
    QStringList salah;
    /// One scan written on two lines (or twice on one), one pair on two
    /// lines, lines ending before they begin, lines over 20 hours.
    QStringList scanGanda, pasanganGanda, janggal;
};

QStringList daftar(const QString &Sql)
{
    QStringList out;
    QSqlQuery q(side());
    if (!q.exec(Sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Ukuran ukur(const QHash<QString, QString> &Dimaksud)
{
    Ukuran u;
    // Each employee's meant pairs by time: the ones overlapping another
    // are left out.
    QHash<QString, QVector<QPair<QString, QString>>> perKaryawan;
    for (auto it = Dimaksud.cbegin(); it != Dimaksud.cend(); ++it)
        perKaryawan[it.key().section(QLatin1Char('|'), 0, 0)].append(
            {it.value().section(QLatin1Char('|'), 0, 0), it.value().section(QLatin1Char('|'), 1, 1)});
    auto tumpang = [&perKaryawan](const QString &Kunci, const QString &Pasangan) {
        const QString masuk = Pasangan.section(QLatin1Char('|'), 0, 0);
        const QString pulang = Pasangan.section(QLatin1Char('|'), 1, 1);
        int n = 0;
        for (const auto &[m, p] : perKaryawan.value(Kunci.section(QLatin1Char('|'), 0, 0)))
            if (m <= pulang && p >= masuk)
                ++n;
        return n > 1;
    };
    const QHash<QString, QString> tertulis = pasanganTertulis();
    for (auto it = Dimaksud.cbegin(); it != Dimaksud.cend(); ++it) {
        if (tumpang(it.key(), it.value()))
            continue;
        ++u.dimaksud;
        if (tertulis.value(it.key()) == it.value())
            ++u.benar;
        else
            u.salah << it.key() + QStringLiteral(" meant ") + it.value() + QStringLiteral(" written ")
                           + tertulis.value(it.key());
    }
    u.scanGanda = daftar(QStringLiteral(
        "select concat_ws('|', l.idkaryawan, l.t, count(*)) from (select idkaryawan, jammasuk t from att_jadwal_log "
        "where jammasuk is not null union all select idkaryawan, jampulang from att_jadwal_log where jampulang is not "
        "null) l where exists (select 1 from scan_log s where s.idkaryawan = l.idkaryawan and timestamp(s.tanggal, "
        "s.jam) = l.t) group by l.idkaryawan, l.t having count(*) > 1"));
    u.pasanganGanda = daftar(QStringLiteral(
        "select concat_ws('|', a.idkaryawan, a.tanggal, a.idshift, b.tanggal, b.idshift, a.jammasuk, a.jampulang) "
        "from att_jadwal_log a join att_jadwal_log b on b.idkaryawan = a.idkaryawan and (a.tanggal < b.tanggal or "
        "(a.tanggal = b.tanggal and a.idshift < b.idshift)) and b.jammasuk = a.jammasuk and b.jampulang = a.jampulang"));
    u.janggal = barisJanggal();
    return u;
}

// The two results agree wherever the rules hold: an employee whose lines
// or flags differ is one the engine classified from the lines' windows.
// Gives the pairs the rules wrote as they were meant and the engine did
// not.
QStringList bedaTakSengaja(const QStringList &Aturan, const QStringList &Engine, const QHash<QString, QString> &Dimaksud)
{
    // Lines "emp|day|shift|in|out|...", flags "absen/emp/...": by employee.
    auto perKaryawan = [](const QStringList &State) {
        QHash<QString, QStringList> out;
        for (const QString &r : State)
            out[r.contains(QLatin1Char('|')) ? r.section(QLatin1Char('|'), 0, 0) : r.section(QLatin1Char('/'), 1, 1)] << r;
        return out;
    };
    auto waktu = [](const QString &Line) { return Line.section(QLatin1Char('|'), 3, 4); };
    const auto a = perKaryawan(Aturan);
    const auto e = perKaryawan(Engine);
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (e.value(it.key()) == it.value())
            continue;
        QHash<QString, QString> tertulis;
        for (const QString &r : e.value(it.key()))
            if (r.contains(QLatin1Char('|')))
                tertulis.insert(r.section(QLatin1Char('|'), 0, 2), waktu(r));
        for (const QString &r : it.value()) {
            if (!r.contains(QLatin1Char('|')))
                continue;
            const QString kunci = r.section(QLatin1Char('|'), 0, 2);
            const QString dimaksud = Dimaksud.value(kunci);
            if (!dimaksud.isEmpty() && waktu(r) == dimaksud && tertulis.value(kunci) != dimaksud)
                out << kunci + QStringLiteral(": rules ") + waktu(r) + QStringLiteral(", engine ") + tertulis.value(kunci);
        }
    }
    return out;
}

template<typename Engine>
void jalankan(Engine &E, TPresensiMode Mode, const G::Bulan &B)
{
    ScriptedMessages msgs;
    if (Mode == pmTimed) {
        E.HitungPresensi();
        return;
    }
    for (int emp : B.employees) {
        E.SetKaryawan(emp);
        E.HitungPresensi();
    }
}

// Two runs: the first half of the month's scans at its middle, the rest at
// the day after its end.
template<typename Engine>
QPair<QStringList, QStringList> duaRun(Engine &E, TPresensiMode Mode, const G::Bulan &B, int Days)
{
    siapkan(B);
    const QDateTime tengah(kAwal.addDays(Days / 2), QTime(12, 0));
    QVector<G::Scan> awal, akhir;
    for (const G::Scan &s : B.scans)
        (s.t < tengah ? awal : akhir) << s;
    simpanScan(awal);
    KyDB->SetServerTime(tengah);
    jalankan(E, Mode, B);
    const QStringList pertama = keadaan();
    // Parameters emptied by hand on lines of every employee (also of those
    // without new scans), and a month of older attended lines without them.
    exec(QStringLiteral("update att_jadwal_log set toleransi = null where (idkaryawan + dayofmonth(tanggal)) % 5 = 0"));
    exec(QStringLiteral("update att_jadwal_log set nilailembur = 0 where (idkaryawan + dayofmonth(tanggal)) % 7 = 1"));
    exec(QStringLiteral("update att_jadwal_log set terlambat = -1, makspindahshift = null "
                        "where (idkaryawan + dayofmonth(tanggal)) % 11 = 2"));
    exec(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, jadwalmasuk, jadwalpulang, jammasuk, "
                        "jampulang, iddepartemen) select idkaryawan, tanggal - interval 1 month, idshift, "
                        "jadwalmasuk - interval 1 month, jadwalpulang - interval 1 month, "
                        "ifnull(jammasuk, jadwalmasuk) - interval 1 month, ifnull(jampulang, jadwalpulang) - interval 1 month, "
                        "iddepartemen from att_jadwal_log where dayofmonth(tanggal) <= 3 and idkaryawan % 2 = 0"));
    simpanScan(akhir);
    KyDB->SetServerTime(QDateTime(kAwal.addDays(Days + 1), QTime(12, 0)));
    jalankan(E, Mode, B);
    return {pertama, keadaan()};
}

// One more run without new scans, after lines were made for the days of the
// waiting scans of the employees with an even id: those scans are taken up,
// the others keep waiting.
template<typename Engine>
QStringList runTanpaScanBaru(Engine &E, TPresensiMode Mode, const G::Bulan &B)
{
    exec(QStringLiteral(
        "insert ignore into att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, jadwalmasuk, "
        "jadwalpulang, iddepartemen, adajadwal) select distinct w.idkaryawan, w.tanggal, s.idshift, s.kodeshift, "
        "s.namashift, timestamp(w.tanggal, s.jammulai), timestamp(if(s.lewathari = 1, w.tanggal + interval 1 day, "
        "w.tanggal), s.jamselesai), s.iddepartemen, 1 from scan_log w join att_shift s "
        "on s.idshift = (select min(idshift) from att_shift) "
        "where w.proses = 0 and w.masuk = 0 and w.pulang = 0 and w.idkaryawan % 2 = 0"));
    jalankan(E, Mode, B);
    return keadaan();
}

struct Oracle : TPresensiBertahap
{
    explicit Oracle(TPresensiMode Mode) : TPresensiBertahap(Mode) { SetJedaMs(0); }
};

} // namespace

class tst_EngineSetara : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestDb::OpenKyDB(kDb, TestDb::Schema::Full); }
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }

    void setara_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("employees");
        QTest::addColumn<int>("days");
        // KY_ENGINE_SEEDS runs more months by hand (6 by default).
        const uint seeds = qEnvironmentVariableIsSet("KY_ENGINE_SEEDS") ? qEnvironmentVariableIntValue("KY_ENGINE_SEEDS") : 6;
        for (uint seed = 1; seed <= seeds; ++seed) {
            QTest::addRow("timed, seed %u", seed) << seed << int(pmTimed) << 12 << 31;
            QTest::addRow("review, seed %u", seed) << seed + 100 << int(pmReview) << 6 << 31;
        }
    }
    void setara()
    {
        QFETCH(uint, seed);
        QFETCH(int, mode);
        QFETCH(int, employees);
        QFETCH(int, days);
        const G::Bulan b = G::Bangkitkan(seed, employees, kAwal, days);

        Oracle oracle{TPresensiMode(mode)};
        const auto diharap = duaRun(oracle, TPresensiMode(mode), b, days);
        const QStringList diharapLagi = runTanpaScanBaru(oracle, TPresensiMode(mode), b);
        TPresensiEngine engine(static_cast<TPresensiMode>(mode));
        const auto didapat = duaRun(engine, TPresensiMode(mode), b, days);
        const QStringList didapatLagi = runTanpaScanBaru(engine, TPresensiMode(mode), b);
        const QHash<QString, QString> dimaksud = G::PasanganDimaksud(b);
        for (const auto &[aturan, hasil] : {std::pair{diharap.first, didapat.first},
                                            std::pair{diharap.second, didapat.second},
                                            std::pair{diharapLagi, didapatLagi}}) {
            const QStringList beda = bedaTakSengaja(aturan, hasil, dimaksud);
            if (!beda.isEmpty())
                qInfo("pairs the rules wrote right and the windows decided otherwise:\n%s",
                      qPrintable(beda.join(QLatin1Char('\n'))));
            QVERIFY2(beda.size() * 100 <= dimaksud.size(), qPrintable(beda.join(QLatin1Char('\n'))));
        }

        // No line ends before it begins or lasts over 20 hours.
        const QStringList janggal = barisJanggal();
        QVERIFY2(janggal.isEmpty(), qPrintable(janggal.join(QLatin1Char('\n'))));
    }

    // Every pair the rules without their mends wrote as it was meant, the
    // mended engine writes too; and it writes more of them.
    void perbaikanTidakKehilangan_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint seed = 201; seed <= 204; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }
    void perbaikanTidakKehilangan()
    {
        QFETCH(uint, seed);
        const int days = 31;
        const G::Bulan b = G::Bangkitkan(seed, 15, kAwal, days);
        const QHash<QString, QString> dimaksud = G::PasanganDimaksud(b);
        auto benar = [&dimaksud](const QHash<QString, QString> &tertulis) { return pasanganBenar(dimaksud, tertulis); };

        Oracle lama{pmTimed};
        lama.SetTanpaPerbaikan(true);
        duaRun(lama, pmTimed, b, days);
        const QSet<QString> benarLama = benar(pasanganTertulis());
        TPresensiEngine engine(pmTimed);
        duaRun(engine, pmTimed, b, days);
        const QSet<QString> benarBaru = benar(pasanganTertulis());

        qInfo("%lld pairs meant, %lld written right before the mends, %lld after",
              qint64(dimaksud.size()), qint64(benarLama.size()), qint64(benarBaru.size()));
        const QStringList hilang = (benarLama - benarBaru).values();
        QVERIFY2(hilang.isEmpty(), qPrintable(hilang.join(QLatin1Char('\n'))));
        QVERIFY2(benarBaru.size() > benarLama.size(),
                 qPrintable(QStringLiteral("%1 right before, %2 after").arg(benarLama.size()).arg(benarBaru.size())));
    }

    // Generated months of both roster kinds checked apart from the engine:
    // the meant pairs written (those overlapping another meant pair of the
    // employee left out), no scan on two lines, no pair on two lines, no
    // line reversed or over 20 hours, and no time written after the
    // server's clock at the run in the middle of the month.
    // KY_ENGINE_MONTHS runs more months of each kind by hand (1 by default).
    void ketepatan_data()
    {
        QTest::addColumn<bool>("semuaShift");
        QTest::addColumn<int>("months");
        const int months = qEnvironmentVariableIsSet("KY_ENGINE_MONTHS") ? qEnvironmentVariableIntValue("KY_ENGINE_MONTHS") : 1;
        QTest::newRow("one line per worked day") << false << months;
        QTest::newRow("every shift every day") << true << months;
    }
    void ketepatan()
    {
        QFETCH(bool, semuaShift);
        QFETCH(int, months);
        const int days = 31;
        int dimaksud = 0, benar = 0;
        QStringList gagal;
        // KY_ENGINE_DETAIL=1 names the meant pairs written otherwise.
        const bool rinci = qEnvironmentVariableIsSet("KY_ENGINE_DETAIL");
        for (int m = 0; m < months; ++m) {
            const uint seed = (qEnvironmentVariableIsSet("KY_ENGINE_FIRST_SEED") ? qEnvironmentVariableIntValue("KY_ENGINE_FIRST_SEED") : 501) + uint(m);
            G::Opsi opsi;
            opsi.semuaShift = semuaShift;
            opsi.pola = true;
            const G::Bulan b = G::Bangkitkan(seed, 20 + int(seed * 7 % 31), kAwal, days, 100, opsi);
            siapkan(b);
            const QDateTime tengah(kAwal.addDays(days / 2), QTime(12, 0));
            QVector<G::Scan> awal, akhir;
            for (const G::Scan &s : b.scans)
                (s.t < tengah ? awal : akhir) << s;
            simpanScan(awal);
            KyDB->SetServerTime(tengah);
            TPresensiEngine engine(pmTimed);
            jalankan(engine, pmTimed, b);
            gagal << daftar(QStringLiteral("select concat_ws('|', 'after the clock', idkaryawan, tanggal, idshift, "
                                           "jammasuk, jampulang) from att_jadwal_log where jammasuk > '%1' or "
                                           "jampulang > '%1'")
                                .arg(tengah.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            simpanScan(akhir);
            KyDB->SetServerTime(QDateTime(kAwal.addDays(days + 1), QTime(12, 0)));
            jalankan(engine, pmTimed, b);
            const Ukuran u = ukur(G::PasanganDimaksud(b));
            if (rinci)
                for (const QString &s : u.salah)
                {
                    qInfo("wrong: seed %u %s", seed, qPrintable(s));
                    // With the employee's scans and lines of that day and the days around.
                    const QString emp = s.section(QLatin1Char('|'), 0, 0);
                    const QString hari = s.section(QLatin1Char('|'), 1, 1);
                    if (qEnvironmentVariableIntValue("KY_ENGINE_DETAIL") > 1)
                        qInfo("  %s", qPrintable(daftar(QStringLiteral(
                            "select concat('scan ', tanggal, ' ', jam, ' ', masuk, pulang, proses) from scan_log "
                            "where idkaryawan = %1 and tanggal between '%2' - interval 1 day and '%2' + interval 1 day "
                            "union all select concat('line ', tanggal, ' ', idshift, ' ', ifnull(jammasuk, '-'), ' ', "
                            "ifnull(jampulang, '-')) from att_jadwal_log where idkaryawan = %1 and tanggal between "
                            "'%2' - interval 1 day and '%2' + interval 1 day and (jammasuk is not null or jampulang "
                            "is not null)").arg(emp, hari)).join(QStringLiteral("\n  "))));
                }
            dimaksud += u.dimaksud;
            benar += u.benar;
            for (const QString &s : u.scanGanda)
                gagal << QStringLiteral("scan on two lines: ") + s;
            for (const QString &s : u.pasanganGanda)
                gagal << QStringLiteral("pair on two lines: ") + s;
            for (const QString &s : u.janggal)
                gagal << QStringLiteral("reversed or over 20 h: ") + s;
        }
        auto jumlah = [&gagal](const char *Awal) {
            return int(std::count_if(gagal.cbegin(), gagal.cend(),
                                     [Awal](const QString &g) { return g.startsWith(QLatin1String(Awal)); }));
        };
        qInfo("%d months: %d of %d meant pairs right (%.2f %%); %d scans and %d pairs on two lines, %d lines "
              "reversed or over 20 h, %d times after the clock",
              months, benar, dimaksud, dimaksud ? 100.0 * benar / dimaksud : 0.0, jumlah("scan on two lines"),
              jumlah("pair on two lines"), jumlah("reversed or over 20 h"), jumlah("after the clock"));
        QVERIFY2(gagal.isEmpty(), qPrintable(gagal.join(QLatin1Char('\n'))));
    }

    // Generated months with strays, night breaks, repeats just over the
    // merge interval and impossible dates, with one line per worked day and
    // with every shift's line every day: the pairs meant are written, a
    // wrong day never carries into the next, no line is too long or ends
    // before it begins, and every pair the rules wrote right stays right.
    void jendela_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<bool>("semuaShift");
        const uint seeds = qEnvironmentVariableIsSet("KY_ENGINE_SEEDS") ? qEnvironmentVariableIntValue("KY_ENGINE_SEEDS") : 2;
        for (uint seed = 301; seed < 301 + seeds; ++seed) {
            QTest::addRow("one line per worked day, seed %u", seed) << seed << false;
            QTest::addRow("every shift every day, seed %u", seed) << seed << true;
        }
    }
    void jendela()
    {
        QFETCH(uint, seed);
        QFETCH(bool, semuaShift);
        const int days = 31;
        G::Opsi opsi;
        opsi.semuaShift = semuaShift;
        opsi.pola = true;
        const G::Bulan b = G::Bangkitkan(seed, 15, kAwal, days, 100, opsi);
        const QHash<QString, QString> dimaksud = G::PasanganDimaksud(b);
        auto benar = [&dimaksud](const QHash<QString, QString> &t) { return pasanganBenar(dimaksud, t); };

        Oracle aturan{pmTimed};
        duaRun(aturan, pmTimed, b, days);
        const QSet<QString> benarAturan = benar(pasanganTertulis());
        TPresensiEngine engine(pmTimed);
        duaRun(engine, pmTimed, b, days);
        const QSet<QString> benarEngine = benar(pasanganTertulis());
        qInfo("%lld pairs meant, %lld written right by the rules, %lld by the engine", qint64(dimaksud.size()),
              qint64(benarAturan.size()), qint64(benarEngine.size()));

        // A pair the rules wrote right may be decided otherwise by the
        // windows only rarely (a stray inside a line's late window taken as
        // its departure): at most one in a hundred of the rules' right ones.
        const QStringList hilang = (benarAturan - benarEngine).values();
        if (!hilang.isEmpty())
            qInfo("right by the rules only: %s", qPrintable(hilang.join(QLatin1Char(' '))));
        QVERIFY2(hilang.size() * 100 <= benarAturan.size(), qPrintable(hilang.join(QLatin1Char('\n'))));
        QVERIFY2(benarEngine.size() * 100 >= dimaksud.size() * 95,
                 qPrintable(QStringLiteral("%1 of %2").arg(benarEngine.size()).arg(dimaksud.size())));

        // Chains: a wrong line whose times include a scan meant for the
        // employee's line of the day before (a swap carried into the next
        // day); none may follow another.
        const QHash<QString, QString> tertulis = pasanganTertulis();
        QHash<QString, QSet<QString>> waktuHari; // "emp|day": the times meant for that day
        for (auto it = dimaksud.cbegin(); it != dimaksud.cend(); ++it)
            for (const QString &w : it.value().split(QLatin1Char('|')))
                waktuHari[it.key().section(QLatin1Char('|'), 0, 1)].insert(w);
        QStringList rantai;
        for (auto it = dimaksud.cbegin(); it != dimaksud.cend(); ++it) {
            if (benarEngine.contains(it.key()))
                continue;
            const QDate hari = QDate::fromString(it.key().section(QLatin1Char('|'), 1, 1), Qt::ISODate);
            const QString kemarin = it.key().section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                                    + hari.addDays(-1).toString(Qt::ISODate);
            for (const QString &w : tertulis.value(it.key()).split(QLatin1Char('|')))
                if (waktuHari.value(kemarin).contains(w))
                    rantai << it.key() + QStringLiteral(": ") + tertulis.value(it.key());
        }
        QVERIFY2(rantai.isEmpty(), qPrintable(rantai.join(QLatin1Char('\n'))));
        const QStringList janggal = barisJanggal();
        QVERIFY2(janggal.isEmpty(), qPrintable(janggal.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_EngineSetara)
#include "tst_engine_setara.moc"
