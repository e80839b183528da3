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
// "tahunan" runs only thirteen monthly runs of 3,000 employees, each month's
// scans with one in a hundred on a day without lines (several minutes).

#include "largepages.h"
#include "HitungPresensi.h"
#include "KyDBModule.h"
#include "MessageService.h"
#include "presensigenerator.h"
#include "testkydb.h"

#include <QApplication>
#include <QElapsedTimer>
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

// Thirteen monthly runs of Employees employees, each month's lines made
// before its scans come; one scan in a hundred lies on the day after the
// month, which has no line until the next month's schedule is made. Each
// month: the first run and one with nothing new.
void Tahunan(int Employees)
{
    Kosongkan();
    const QDate mulai = kBulan.addMonths(-12);
    std::printf("%d employees, 13 monthly runs, 1 %% of the scans on days without lines\n", Employees);
    for (int m = 0; m < 13; ++m) {
        const QDate awal = mulai.addMonths(m);
        G::Bulan b = G::Bangkitkan(700 + m, Employees, awal, awal.daysInMonth(), 100);
        if (m == 0) {
            Exec(G::PernyataanDasar(b));
            KyDB->ExecSQL(QStringLiteral("update att_shift set toleransi = 5 where toleransi = 0"));
        }
        for (qsizetype i = 0; i < b.scans.size(); i += 100)
            b.scans[i].t = QDateTime(awal.addMonths(1), b.scans.at(i).t.time());
        Exec(G::PernyataanBaris(b.lines));
        Exec(G::PernyataanScan(b.scans));
        KyDB->ExecSQL(QStringLiteral("analyze table scan_log, att_jadwal_log"));
        TungguBersih();
        KyDB->SetServerTime(QDateTime(awal.addMonths(1), QTime(3, 0)));
        TPresensiEngine engine(pmTimed);
        const QString judul = QStringLiteral("month %1 (%2): first run").arg(m + 1).arg(awal.toString(QStringLiteral("yyyy-MM")));
        Laporan(qPrintable(judul), Jalankan(engine), "<= 15 s");
        Laporan("  second run, nothing new", Jalankan(engine), "<= 1.5 s");
        std::printf("  scans still new after the month: %d\n",
                    KyDB->GetData(QStringLiteral("select count(*) from scan_log where proses = 0 and masuk = 0 "
                                                 "and pulang = 0"),
                                  ftInteger)
                        .toInt());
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

        // "tahunan": only the thirteen monthly runs of 3,000 employees.
        if (app.arguments().contains(QStringLiteral("tahunan"))) {
            // An employee count after it: a shorter run.
            const int i = int(app.arguments().indexOf(QStringLiteral("tahunan")));
            const int n = i + 1 < app.arguments().size() ? app.arguments().at(i + 1).toInt() : 0;
            Tahunan(n > 0 ? n : 3000);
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
