// Times a download of a large attendance log from the terminal simulator
// into scan_log, the way the device-download window runs it (its own thread
// and connection, the terminal's and the database's locks, the records read
// in pieces, stored in batches inside one transaction, the terminal counted
// again and cleared). Prints, per size, the time from the connect to the
// cleared terminal, the scans stored and the process's peak memory (the
// simulator's copy of the log included), and beside it the terminal's part
// alone (the log read and decoded by the program's client).
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_download [sizes...]
//
// Sizes: "N" over TCP; "udp:N" over UDP with 5 % of the datagrams lost both
// ways; "rtt20:N" over UDP on a link with a 20 ms round trip. Targets over
// TCP: 100,000 records within 3 s, 1,000,000 within 30 s (and 300 MB); over
// UDP at 5 % loss: 30,000 within 10 s; at a 20 ms round trip: at most three
// times a bare reader that keeps 16 requests in flight on the same link
// (timed here too). A size over its target, or a download that is not exact,
// makes the exit status 1.

#include "largepages.h"
#include "AmbilScanDownload.h"
#include "KyDBModule.h"
#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"
#include "scriptedmessages.h"
#include "terminalcodec.h"
#include "testkydb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/resource.h>

namespace {
long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

/// A bare reader of the attendance list over UDP: connect, ask the list's
/// size, then pieces of 1,024 bytes with 16 requests in flight, each placed
/// by its reply number; no checks beyond that. Returns the bytes read, or
/// -1 when the terminal did not answer.
qint64 BareUdpRead(quint16 port)
{
    using namespace TerminalCodec;
    QUdpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(1000))
        return -1;
    quint16 session = 0, reply = 0;
    const auto ask = [&](quint16 cmd, const QByteArray &data) -> std::optional<Packet> {
        const quint16 rn = reply++;
        for (int t = 0; t < 10; ++t) {
            s.write(BuildPayload(cmd, session, rn, data));
            QDeadlineTimer due(500);
            while (!due.hasExpired()) {
                if (!s.hasPendingDatagrams() && !s.waitForReadyRead(int(due.remainingTime())))
                    break;
                while (s.hasPendingDatagrams()) {
                    const std::optional<Packet> p = ParsePayload(s.receiveDatagram().data());
                    if (p && p->Reply == rn)
                        return p;
                }
            }
        }
        return std::nullopt;
    };
    const std::optional<Packet> c = ask(CmdConnect, {});
    if (!c)
        return -1;
    session = c->Session;
    const std::optional<Packet> first = ask(CmdDataWrrq, ReadRequestAttendance());
    if (!first || first->Command != AckOk || first->Data.size() < 5)
        return -1;
    const quint32 total = Get32(first->Data.constData() + 1);
    QByteArray out(qsizetype(total), '\0');
    QHash<quint16, quint32> flying; // reply number -> offset
    QHash<quint32, QElapsedTimer> sent;
    quint32 next = 0, done = 0;
    const auto send = [&](quint32 at) {
        QByteArray d;
        Put32(d, at);
        Put32(d, std::min<quint32>(1024, total - at));
        flying.insert(reply, at);
        sent[at].start();
        s.write(BuildPayload(CmdDataRdy, session, reply++, d));
    };
    while (done < total) {
        while (flying.size() < 16 && next < total) {
            send(next);
            next += 1024;
        }
        if (!s.hasPendingDatagrams())
            s.waitForReadyRead(50);
        while (s.hasPendingDatagrams()) {
            const std::optional<Packet> p = ParsePayload(s.receiveDatagram().data());
            if (!p || p->Command != CmdData || !flying.contains(p->Reply))
                continue;
            const quint32 at = flying.take(p->Reply);
            std::memcpy(out.data() + at, p->Data.constData(), size_t(p->Data.size()));
            done += quint32(p->Data.size());
            sent.remove(at);
        }
        // A piece unanswered for 200 ms is asked again.
        for (auto it = flying.begin(); it != flying.end(); ++it) {
            if (sent.value(it.value()).elapsed() > 200) {
                const quint32 at = it.value();
                flying.erase(it);
                send(at);
                break;
            }
        }
    }
    ask(CmdFreeData, {});
    s.write(BuildPayload(CmdExit, session, reply++));
    return qint64(done);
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
        // The links first: the server's clean-up after a million rows
        // slows the stores that follow it for a while.
        sizes = {QStringLiteral("rtt20:30000"), QStringLiteral("udp:30000"), QStringLiteral("100000"),
                 QStringLiteral("1000000")};
    const QString db = QStringLiteral("bench_download");
    TestDb::OpenKyDB(db, TestDb::Schema::Tables);
    ScriptedMessages messages;
    int status = 0;
    for (const QString &size : sizes) {
        const QString kind = size.contains(QLatin1Char(':')) ? size.section(QLatin1Char(':'), 0, 0) : QString();
        const bool udp = !kind.isEmpty();
        const bool far = kind == QLatin1String("rtt20");
        const int n = size.section(QLatin1Char(':'), -1).toInt();
        KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
        FingerDeviceSimulator sim;
        const quint16 port = sim.Start();
        sim.AddLogs(n, 500, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        if (udp)
            sim.SetTcpEnabled(false);
        sim.SetUdpLoss(kind == QLatin1String("udp") ? 5 : 0, 12345);
        sim.SetLatency(far ? 20 : 0);
        // The terminal's part alone: the whole log read and decoded.
        QElapsedTimer r;
        r.start();
        {
            NetFingerDevice reader;
            reader.DeviceConnect(QStringLiteral("127.0.0.1"), port);
            reader.DeviceReadLogs(1);
            QString enroll;
            int v, io, y, m, d, h, mi, se, w, count = 0;
            while (reader.DeviceNextLog(1, enroll, v, io, y, m, d, h, mi, se, w))
                ++count;
            std::printf("%9d records read by the client in %.2f s\n", count, r.elapsed() / 1000.0);
        }
        double bare = 0;
        if (far) {
            QElapsedTimer b;
            b.start();
            const qint64 bytes = BareUdpRead(port);
            bare = b.elapsed() / 1000.0;
            std::printf("%9lld bytes read by a bare reader, 16 requests in flight, in %.2f s\n", bytes, bare);
        }
        NetFingerDevice dev;
        bool connected = false;
        QElapsedTimer t;
        t.start();
        const TUnduhScan hasil = AmbilScanDariAlat(dev, connected, QStringLiteral("127.0.0.1"), QString::number(port),
                                                   1, TAmbilScanHost{});
        const double seconds = t.elapsed() / 1000.0;
        const int stored = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scan_log"), ftInteger).toInt();
        // Exact: every scan of the log once, none missing (the log's ids and
        // minutes are known), and the terminal cleared.
        const int distinct =
            KyDB->GetData(QStringLiteral("SELECT COUNT(DISTINCT idkaryawan, tanggal, jam) FROM scan_log"), ftInteger)
                .toInt();
        const double target = far           ? 3 * bare
                              : udp         ? 10.0 * n / 30000
                              : n <= 100000 ? 3.0 * n / 100000
                                            : 30.0 * n / 1000000;
        const bool ok = hasil.Hasil == THasilAmbilScan::Selesai && stored == n && distinct == n && sim.LogCount() == 0;
        const char *how = far ? " over UDP, 20 ms round trip" : udp ? " over UDP, 5 % lost" : " over TCP";
        std::printf("%9d records%s: %6.2f s (target %.2f s), %d stored, terminal %s, peak memory %ld MB%s\n", n, how,
                    seconds, target, stored, sim.LogCount() == 0 ? "cleared" : "NOT cleared", PeakMb(),
                    !ok ? "  FAILED" : seconds > target ? "  OVER TARGET" : "");
        for (const QString &m : messages.Texts())
            std::printf("  message: %s\n", qPrintable(m));
        if (!ok || seconds > target)
            status = 1;
    }
    TestDb::CloseKyDB(db);
    return status;
}
