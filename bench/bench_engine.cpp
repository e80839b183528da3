// Times the attendance engine on generated months (the tests' generator):
// a month of 1,000 employees (about 60,000 scans) in timed mode, a second run
// with nothing new, the same with a shift keeping a parameter of 0 and with
// every shift's line on every day, a month of 50 employees; then the same month of 1,000
// employees again with a year of older, processed scans and lines in the
// tables, whose time must not grow with that history. Prints the figures and
// the peak memory of the process. The runs with history read a month out of
// a year of data: they depend on the server's cache holding it (started by
// tools/dbserver.sh, as the program's server is: 256 MB).
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_engine [riwayat | tahunan [employees]]
//
// "tahunan" runs only 36 monthly runs of 3,000 employees (an hour or so),
// each month's scans with one in a hundred on a day without lines and some
// of enrolments without an employee; each month's first run is set beside
// the month's I/O floor measured on the same server.

#include "largepages.h"
#include "HitungPresensi.h"
#include "KyTransaction.h"
#include "PresensiLangkah.h"
#include "PresensiQuery.h"
#include "KyDBModule.h"
#include "MessageService.h"
#include "dbconnection.h"
#include "presensigenerator.h"
#include "testkydb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

namespace {

namespace G = PresensiGenerator;

const QString kDatabase = QStringLiteral("bench_engine");
const QDate kBulan(2024, 3, 1);

long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

/// Message boxes print to stderr instead of waiting for a click.
class PrintedMessages : public IMessageService
{
public:
    bool Show(Kind, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return false;
    }
};

void Exec(const QStringList &Sql)
{
    for (const QString &s : Sql)
        KyDB->ExecSQL(s);
}

void Kosongkan()
{
    Exec({QStringLiteral("truncate att_jadwal_log"), QStringLiteral("delete from att_shift"),
          QStringLiteral("delete from mst_karyawan where idkaryawan <> 1"), QStringLiteral("truncate scan_log")});
}

// A year of months before kBulan, already processed: lines with their times
// and parameters, scans with their flags.
void Riwayat(int Employees)
{
    for (int m = 12; m >= 1; --m) {
        const QDate awal = kBulan.addMonths(-m);
        G::Bulan b = G::Bangkitkan(1000 + m, Employees, awal, awal.daysInMonth());
        Exec(G::PernyataanBaris(b.lines));
        QVector<G::Scan> scans;
        for (const G::Scan &s : b.scans)
            if (s.peran == G::Peran::Masuk || s.peran == G::Peran::Pulang || s.peran == G::Peran::Ulang)
                scans << s;
        Exec(G::PernyataanScan(scans, 1));
    }
    KyDB->ExecSQL(QStringLiteral("update att_jadwal_log set jammasuk = jadwalmasuk, jampulang = jadwalpulang, "
                                 "hitungminlembur = 60, makspindahshift = 30, toleransi = 10, nilailembur = 15000.5, "
                                 "terlambat = 500"));
    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = 1 where proses = 1 and jam < '12:00'"));
    KyDB->ExecSQL(QStringLiteral("update scan_log set pulang = 1 where proses = 1 and jam >= '12:00'"));
    // One line in twenty was not attended: no times, no parameters.
    KyDB->ExecSQL(QStringLiteral("update att_jadwal_log set jammasuk = null, jampulang = null, hitungminlembur = null, "
                                 "makspindahshift = null, toleransi = null, nilailembur = null, terlambat = null "
                                 "where (idkaryawan + to_days(tanggal)) % 20 = 0"));
}

// The server cleans up after the bulk writes of the setup in the background;
// the runs are timed once it is done (a server that refuses to wait is timed
// as it is).
void TungguBersih()
{
    try {
        KyDB->ExecSQL(QStringLiteral("set global innodb_max_purge_lag_wait = 0"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "not waiting for the server's clean-up: %s\n", e.what());
    }
}

double Jalankan(TPresensiEngine &E)
{
    QElapsedTimer t;
    t.start();
    E.HitungPresensi();
    return double(t.nsecsElapsed()) / 1e9;
}

void Laporan(const char *what, double s, const char *target)
{
    std::printf("  %-58s %7.2f s   (target %s)   peak %ld MB\n", what, s, target, PeakMb());
    std::fflush(stdout);
}

struct Jenis
{
    /// A shift keeps a parameter of 0 (no tolerance).
    bool nolParameter = false;
    /// Every shift's line on every day.
    bool semuaShift = false;
};

// One month of Employees employees, timed mode: the first run and a second
// one with nothing new.
void Bulan(int Employees, bool DenganRiwayat, const char *target, Jenis J = {})
{
    Kosongkan();
    G::Opsi opsi;
    opsi.semuaShift = J.semuaShift;
    G::Bulan b = G::Bangkitkan(42, Employees, kBulan, kBulan.daysInMonth(), 100, opsi);
    Exec(G::PernyataanDasar(b));
    if (!J.nolParameter)
        KyDB->ExecSQL(QStringLiteral("update att_shift set toleransi = 5 where toleransi = 0"));
    if (DenganRiwayat)
        Riwayat(Employees);
    Exec(G::PernyataanBaris(b.lines));
    Exec(G::PernyataanScan(b.scans));
    KyDB->ExecSQL(QStringLiteral("analyze table scan_log, att_jadwal_log"));
    TungguBersih();
    const int scans = KyDB->GetData(QStringLiteral("select count(*) from scan_log where proses = 0"), ftInteger).toInt();
    const int semua = KyDB->GetData(QStringLiteral("select count(*) from scan_log"), ftInteger).toInt();
    KyDB->SetServerTime(QDateTime(kBulan.addDays(kBulan.daysInMonth()), QTime(12, 0)));

    TPresensiEngine engine(pmTimed);
    const QString judul = QStringLiteral("%1 employees%4%5, %2 new scans of %3: first run")
                              .arg(Employees)
                              .arg(scans)
                              .arg(semua)
                              .arg(QLatin1String(J.nolParameter ? ", a 0 parameter" : ""),
                                   QLatin1String(J.semuaShift ? ", every shift's line" : ""));
    Laporan(qPrintable(judul), Jalankan(engine), target);
    Laporan("  second run, nothing new", Jalankan(engine), "<= 0.5 s");
}

// The least a month's first run must cost on this server: one read of the
// month's scans and lines, one multi-row write of the lines (their times and
// parameters) and one write of the scan flags, in a transaction that is
// rolled back, so that nothing the engine wrote changes. In seconds.
double LantaiIo(const QDate &Awal)
{
    const QString dari = Awal.addDays(-1).toString(Qt::ISODate);
    const QString sampai = Awal.addMonths(1).toString(Qt::ISODate);
    QElapsedTimer t;
    t.start();
    TKyTransaction transaksi;
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select absen, idkaryawan, tanggal, jam, masuk, pulang, proses from scan_log "
                          "where tanggal between '%1' and '%2'")
               .arg(dari, sampai));
    // Every value is taken, as the engine takes them.
    while (q.next())
        for (int i = 0; i < 7; ++i)
            q.value(i).toString();
    QStringList rows;
    q.exec(QStringLiteral("select idkaryawan, cast(tanggal as char), idshift, cast(jadwalmasuk as char), "
                          "cast(jadwalpulang as char) from att_jadwal_log where tanggal >= '%1' and tanggal < '%2'")
               .arg(Awal.toString(Qt::ISODate), sampai));
    while (q.next())
        rows << QStringLiteral("(%1, '%2', %3, '%4', '%5', 60, 30, 10, 15000.5, 500)")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString())
                    .arg(q.value(2).toInt())
                    .arg(q.value(3).toString(), q.value(4).toString());
    for (qsizetype i = 0; i < rows.size(); i += 1000)
        KyDB->ExecSQL(QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, jammasuk, jampulang, "
                                     "hitungminlembur, makspindahshift, toleransi, nilailembur, terlambat) values %1 "
                                     "on duplicate key update jammasuk = values(jammasuk), jampulang = values(jampulang), "
                                     "hitungminlembur = values(hitungminlembur), makspindahshift = values(makspindahshift), "
                                     "toleransi = values(toleransi), nilailembur = values(nilailembur), "
                                     "terlambat = values(terlambat)")
                          .arg(rows.mid(i, 1000).join(QLatin1Char(','))));
    KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = pulang, pulang = masuk, proses = 10 - proses "
                                 "where tanggal between '%1' and '%2'")
                      .arg(dari, sampai));
    const double s = double(t.nsecsElapsed()) / 1e9;
    transaksi.Rollback();
    return s;
}

// The schedule window gives one line of the month another shift after the
// month was processed: the line and the days around it open again.
void UbahSatuBaris(const QDate &Awal, int Karyawan)
{
    const QStringList baris = PresensiQuery::Row(
        QStringLiteral("select cast(tanggal as char), idshift, idkaryawan from att_jadwal_log where idkaryawan >= %1 "
                       "and tanggal = '%2' and idshift in (1, 2) order by idkaryawan limit 1")
            .arg(Karyawan)
            .arg(Awal.addDays(14).toString(Qt::ISODate)));
    if (baris.size() != 3)
        throw std::runtime_error("no line to change");
    const QDate hari = QDate::fromString(baris.at(0), Qt::ISODate);
    Karyawan = baris.at(2).toInt();
    TKyTransaction transaksi;
    // Both shifts end on their own day.
    KyDB->ExecSQL(QStringLiteral("update att_jadwal_log j join att_shift s on s.idshift = %1 set j.idshift = s.idshift, "
                                 "j.kodeshift = s.kodeshift, j.namashift = s.namashift, "
                                 "j.jadwalmasuk = timestamp(j.tanggal, s.jammulai), "
                                 "j.jadwalpulang = timestamp(j.tanggal, s.jamselesai), j.jammasuk = null, "
                                 "j.jampulang = null where j.idkaryawan = %2 and j.tanggal = '%3' and j.idshift = %4")
                      .arg(baris.at(1) == QLatin1String("1") ? 2 : 1)
                      .arg(Karyawan)
                      .arg(hari.toString(Qt::ISODate))
                      .arg(baris.at(1)));
    PresensiLangkah::BukaUlangHari(Karyawan, hari);
    transaksi.Commit();
}

struct Angka
{
    double pertama, kosong, ubah, lantai;
};

// Monthly runs of Employees employees, each month's lines made before its
// scans come; one scan in a hundred lies on the day after the month, which
// has no line until the next month's schedule is made; enrolments without an
// employee (a test finger as 0, five unknown ids) scan about 130 times a
// month. Each month: the first run, one with nothing new, one after a line
// of the month was given another shift, and the month's I/O floor.
void Tahunan(int Employees, int Months)
{
    Kosongkan();
    const QDate mulai = kBulan.addMonths(-Months + 1);
    std::printf("%d employees, %d monthly runs, 1 %% of the scans on days without lines, "
                "about 130 scans a month of enrolments without an employee\n",
                Employees, Months);
    QVector<Angka> semua;
    QRandomGenerator rng(77);
    const int tanpaKaryawan[] = {0, 99991, 99992, 99993, 99994, 99995};
    for (int m = 0; m < Months; ++m) {
        const QDate awal = mulai.addMonths(m);
        G::Bulan b = G::Bangkitkan(700 + m, Employees, awal, awal.daysInMonth(), 100);
        if (m == 0) {
            Exec(G::PernyataanDasar(b));
            KyDB->ExecSQL(QStringLiteral("update att_shift set toleransi = 5 where toleransi = 0"));
        }
        for (qsizetype i = 0; i < b.scans.size(); i += 100)
            b.scans[i].t = QDateTime(awal.addMonths(1), b.scans.at(i).t.time());
        for (int i = 0; i < 130; ++i)
            b.scans << G::Scan{tanpaKaryawan[rng.bounded(6)],
                               QDateTime(awal.addDays(rng.bounded(awal.daysInMonth())),
                                         QTime(0, 0).addSecs(rng.bounded(86400))),
                               G::Peran::Liar, {}, 0};
        Exec(G::PernyataanBaris(b.lines));
        Exec(G::PernyataanScan(b.scans));
        KyDB->ExecSQL(QStringLiteral("analyze table scan_log, att_jadwal_log"));
        TungguBersih();
        KyDB->SetServerTime(QDateTime(awal.addMonths(1), QTime(3, 0)));
        TPresensiEngine engine(pmTimed);
        Angka a{};
        a.pertama = Jalankan(engine);
        a.kosong = Jalankan(engine);
        UbahSatuBaris(awal, b.employees.at(b.employees.size() / 2));
        a.ubah = Jalankan(engine);
        TungguBersih();
        // The lower of two tries: the floor is what the server can do.
        a.lantai = LantaiIo(awal);
        TungguBersih();
        a.lantai = std::min(a.lantai, LantaiIo(awal));
        TungguBersih();
        semua << a;
        std::printf("  month %2d (%s): first run %6.2f s (%.2fx the I/O floor of %.2f s), nothing new %5.2f s, "
                    "a line changed %5.2f s, peak %ld MB\n",
                    m + 1, qPrintable(awal.toString(QStringLiteral("yyyy-MM"))), a.pertama, a.pertama / a.lantai,
                    a.lantai, a.kosong, a.ubah, PeakMb());
        std::fflush(stdout);
    }
    std::printf("targets: first run <= 15 s and <= 2.5x the floor, nothing new <= 1.5 s, a line changed <= 1 s\n");
    int gagal = 0;
    for (const Angka &a : std::as_const(semua))
        if (a.pertama > 15 || a.pertama > 2.5 * a.lantai || a.kosong > 1.5 || a.ubah > 1)
            ++gagal;
    std::printf("months over a target: %d of %d\n", gagal, int(semua.size()));
    if (Months >= 24) {
        std::printf("first and last year side by side (first run / floor / ratio / nothing new / a line changed):\n");
        for (int i = 0; i < 12; ++i) {
            const Angka &x = semua.at(i);
            const Angka &y = semua.at(Months - 12 + i);
            std::printf("  %s  %6.2f %6.2f %5.2fx %5.2f %5.2f   |   %s  %6.2f %6.2f %5.2fx %5.2f %5.2f\n",
                        qPrintable(mulai.addMonths(i).toString(QStringLiteral("yyyy-MM"))), x.pertama, x.lantai,
                        x.pertama / x.lantai, x.kosong, x.ubah,
                        qPrintable(mulai.addMonths(Months - 12 + i).toString(QStringLiteral("yyyy-MM"))), y.pertama,
                        y.lantai, y.pertama / y.lantai, y.kosong, y.ubah);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QApplication app(argc, argv);
    static PrintedMessages messages;
    SetMessageService(&messages);
    try {
        TestDb::OpenKyDB(kDatabase, TestDb::Schema::Full);
        // As the login makes them, before the data comes.
        KyDB->EnsureAttendanceIndexes();

        // "tahunan": only the monthly runs, 36 of 3,000 employees.
        if (app.arguments().contains(QStringLiteral("tahunan"))) {
            // An employee count and a month count after it: a shorter run.
            const int i = int(app.arguments().indexOf(QStringLiteral("tahunan")));
            const int n = i + 1 < app.arguments().size() ? app.arguments().at(i + 1).toInt() : 0;
            const int bulan = i + 2 < app.arguments().size() ? app.arguments().at(i + 2).toInt() : 0;
            Tahunan(n > 0 ? n : 3000, bulan > 0 ? bulan : 36);
            std::printf("peak memory %ld MB\n", PeakMb());
            TestDb::CloseKyDB(kDatabase);
            return 0;
        }
        // "riwayat" as the argument: only the runs with a year of history.
        const bool nurRiwayat = app.arguments().contains(QStringLiteral("riwayat"));
        if (!nurRiwayat) {
            std::printf("attendance engine, timed mode, one month\n");
            Bulan(1000, false, "<= 10 s");
            Bulan(1000, false, "<= 10 s", Jenis{true, false});
            Bulan(1000, false, "<= 10 s", Jenis{false, true});
            Bulan(50, false, "<= 1 s");
        }
        std::printf("the same with a year of older, processed scans and lines\n");
        Bulan(1000, true, "<= 10 s");
        Bulan(50, true, "<= 1 s");
        std::printf("peak memory %ld MB (target <= 300 MB)\n", PeakMb());
        TestDb::CloseKyDB(kDatabase);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_engine: %s\n", e.what());
        return 1;
    }
    return 0;
}
