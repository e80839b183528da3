// Times a download of a large attendance log from the terminal simulator over
// TCP (and over UDP with 5 % of the datagrams lost both ways) into scan_log,
// the way the device-download window runs it: the records read in pieces,
// stored in batches inside one transaction (only those not yet stored), then
// the terminal cleared. Prints, per size, the time from the connect to the
// cleared terminal, the scans stored and the process's peak memory (the
// simulator's copy of the log included).
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_download [records...]
//
// Targets over TCP: 100,000 records within 3 s; 1,000,000 within 30 s (and
// 300 MB); over UDP at 5 % loss: 30,000 records within 10 s. A size written
// "udp:N" runs over UDP at that loss. Each figure is printed with its target;
// a size over its target, or a download that is not exact, makes the exit
// status 1.

#include "largepages.h"
#include "AmbilScanDownload.h"
#include "KyDBModule.h"
#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"
#include "scriptedmessages.h"
#include "testkydb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}
} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QApplication app(argc, argv);
    QStringList sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLatin1(argv[i]);
    if (sizes.isEmpty())
        sizes = {QStringLiteral("100000"), QStringLiteral("1000000"), QStringLiteral("udp:30000")};
    const QString db = QStringLiteral("bench_download");
    TestDb::OpenKyDB(db, TestDb::Schema::Tables);
    ScriptedMessages messages;
    int status = 0;
    for (const QString &size : sizes) {
        const bool udp = size.startsWith(QLatin1String("udp:"));
        const int n = size.section(QLatin1Char(':'), -1).toInt();
        KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
        FingerDeviceSimulator sim;
        const quint16 port = sim.Start();
        sim.AddLogs(n, 500, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        if (udp)
            sim.SetTcpEnabled(false);
        // The connect exchange is one datagram each way, not asked again:
        // the loss starts once the link is up (the download keeps a link the
        // host already opened).
        const auto lossAfterConnect = [&](NetFingerDevice &d) {
            d.DeviceConnect(QStringLiteral("127.0.0.1"), port);
            sim.SetUdpLoss(udp ? 5 : 0, 12345);
        };
        // The terminal's part alone: the whole log read and decoded.
        QElapsedTimer r;
        r.start();
        {
            NetFingerDevice reader;
            lossAfterConnect(reader);
            reader.DeviceReadLogs(1);
            QString enroll;
            int v, io, y, m, d, h, mi, se, w, count = 0;
            while (reader.DeviceNextLog(1, enroll, v, io, y, m, d, h, mi, se, w))
                ++count;
            std::printf("%9d records read from the terminal in %.2f s\n", count, r.elapsed() / 1000.0);
        }
        sim.SetUdpLoss(0);
        NetFingerDevice dev;
        QElapsedTimer t;
        t.start();
        lossAfterConnect(dev);
        bool connected = dev.IsConnected();
        const TUnduhScan hasil = AmbilScanDariAlat(dev, connected, QStringLiteral("127.0.0.1"), QString::number(port),
                                                   1, TAmbilScanHost{});
        const double seconds = t.elapsed() / 1000.0;
        const int stored = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scan_log"), ftInteger).toInt();
        // Exact: every scan of the log once, none missing (the log's ids and
        // minutes are known), and the terminal cleared.
        const int distinct =
            KyDB->GetData(QStringLiteral("SELECT COUNT(DISTINCT idkaryawan, tanggal, jam) FROM scan_log"), ftInteger)
                .toInt();
        const double target = udp ? 10.0 * n / 30000 : n <= 100000 ? 3.0 * n / 100000 : 30.0 * n / 1000000;
        const bool ok = hasil.Hasil == THasilAmbilScan::Selesai && stored == n && distinct == n && sim.LogCount() == 0;
        std::printf("%9d records%s: %6.2f s (target %.1f s), %d stored, terminal %s, peak memory %ld MB%s\n", n,
                    udp ? " over UDP, 5 % lost" : " over TCP", seconds, target, stored,
                    sim.LogCount() == 0 ? "cleared" : "NOT cleared", PeakMb(),
                    !ok ? "  FAILED" : seconds > target ? "  OVER TARGET" : "");
        for (const QString &m : messages.Texts())
            std::printf("  message: %s\n", qPrintable(m));
        if (!ok || seconds > target)
            status = 1;
    }
    TestDb::CloseKyDB(db);
    return status;
}
