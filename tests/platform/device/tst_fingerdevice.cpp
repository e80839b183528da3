/*
 * Tests the terminal codec against hand-packed bytes: checksums, framing, time stamps, addresses,
 * record layouts and record-size choice. It also tests the NetFingerDevice client over TCP and UDP
 * against FingerDeviceSimulator, and against a ScriptedTerminal for answers the simulator does not
 * give. A wire test starts a simulator, fills it with users and logs, and sets its transport and
 * failure modes. It then connects a client made by client() and checks both what the client hands
 * back and the command names the simulator logged. Several tests set failure modes only after
 * DeviceConnect, so the connect succeeds and only the transfer is hit; failures are compared as
 * DeviceFailure kinds.
 */
#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"
#include "simwire.h"
#include "terminalcodec.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace TerminalCodec;

// A terminal that answers as a script says, over TCP, on a thread of its own:
// for announcements and timings the simulator never makes. Answer gets each
// request and returns the payloads to send; a reply number in Trickle starts
// packets of another request every 50 ms after the answer.
class ScriptedTerminal
{
public:
    using Answer = std::function<QList<QByteArray>(const SimWire::Request &)>;
    // Starts the thread, moves m_context onto it and builds the server there; the blocking call
    // returns only once the server listens, so Port() is valid as soon as the constructor ends.
    explicit ScriptedTerminal(Answer answer) : m_answer(std::move(answer))
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new QTcpServer(&m_context);
                // With the default port 0 the system picks a free port, which is read back into
                // m_port.
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
                // Each connection gets its own Unwrapper, which gathers bytes across reads and
                // hands out whole payloads; it is deleted when its socket is destroyed.
                QObject::connect(m_server, &QTcpServer::newConnection, &m_context, [this] {
                    QTcpSocket *socket = m_server->nextPendingConnection();
                    auto *stream = new SimWire::Unwrapper;
                    QObject::connect(socket, &QObject::destroyed, [stream] { delete stream; });
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, stream] {
                        stream->Feed(socket->readAll());
                        bool bad = false;
                        // Drains every complete payload of this read; the script's payloads are
                        // sent back framed, in the order the script returned them.
                        while (const std::optional<QByteArray> payload = stream->Take(bad)) {
                            const SimWire::Request req = *SimWire::Read(*payload);
                            for (const QByteArray &out : m_answer(req))
                                socket->write(SimWire::Wrap(out));
                            // With Trickle set, each data-ready request starts a timer that sends
                            // a one-byte data packet every 50 ms under reply number req.Reply + 7,
                            // so the client keeps receiving packets of no request it waits on. The
                            // timer is a child of the socket and ends with it.
                            if (req.Command == TerminalCodec::CmdDataRdy && Trickle) {
                                auto *timer = new QTimer(socket);
                                QObject::connect(timer, &QTimer::timeout, socket, [socket, req] {
                                    socket->write(SimWire::Wrap(
                                        SimWire::Payload(TerminalCodec::CmdData, 1, quint16(req.Reply + 7), "x")));
                                });
                                timer->start(50);
                            }
                        }
                    });
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~ScriptedTerminal()
    {
        // The server and its sockets live on the worker thread, so they are deleted there,
        // blocking until done, before the thread is stopped; each socket's destroyed signal then
        // frees its Unwrapper.
        QMetaObject::invokeMethod(
            &m_context, [this] { qDeleteAll(m_context.children()); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 Port() const { return m_port; }
    // Read on the worker thread whenever a data-ready request arrives, so it is set before a
    // client connects.
    bool Trickle = false;

private:
    Answer m_answer;
    QThread m_thread;
    // Parent of the server and the thread every connection lambda runs on.
    QObject m_context;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
};

// The packet codec against the published test vectors, and the network
// client against the terminal simulator over TCP and UDP: what travels, and
// how each fault of a terminal surfaces.
Q_DECLARE_METATYPE(DeviceFailure)

class tst_FingerDevice : public QObject
{
    Q_OBJECT
private:
    using Sim = FingerDeviceSimulator;

    // Formats each remaining log as "<enroll> yyyy-MM-dd HH:mm:ss", calling DeviceNextLog until it
    // returns false, so a read that failed or was stopped yields an empty list.
    static QStringList readAllLogs(NetFingerDevice &dev)
    {
        QStringList out;
        QString enroll;
        int verify, inout, y, m, d, h, n, s, work;
        while (dev.DeviceNextLog(1, enroll, verify, inout, y, m, d, h, n, s, work))
            out << QStringLiteral("%1 %2").arg(enroll, QDateTime(QDate(y, m, d), QTime(h, n, s))
                                                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return out;
    }
    /// A client with short timeouts, connected to the simulator (over UDP
    /// when the simulator refuses TCP).
    static std::unique_ptr<NetFingerDevice> client(int replyMs = 1000)
    {
        // The caller connects; tests shorten the reply wait (300, 500 ms) to reach timeouts
        // quickly or lengthen it (5000 ms) to ride out losses.
        auto dev = std::make_unique<NetFingerDevice>();
        dev->SetConnectTimeout(1000);
        dev->SetReplyTimeout(replyMs);
        return dev;
    }
    /// The two transports, as rows of a case table.
    static void transportRows()
    {
        // Shared by the _data slots of tests that run once per transport.
        QTest::addColumn<bool>("udp");
        QTest::newRow("TCP") << false;
        QTest::newRow("UDP (terminal refuses TCP)") << true;
    }
    static void udpOnly(Sim &sim, bool udp)
    {
        // With TCP refused the client falls back to UDP, which downloadInChunks confirms through
        // OverUdp.
        if (udp)
            sim.SetTcpEnabled(false);
    }

private Q_SLOTS:
    // Payloads whose checksum (bytes 2-3) was worked out by hand from the
    // public description: two published captures, and sums that carry a
    // second time after the first fold. Both the client's codec and the
    // simulator's own must agree with every one.
    void checksumVectors_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("checksum");
        QTest::newRow("published: option read, even length")
            << QByteArray::fromHex("0b005a17f38d03005a4b4661636556657273696f6e00") << 0x175a;
        QTest::newRow("published: reply, odd length padded") << QByteArray::fromHex("d007296af38d0a0009") << 0x6a29;
        // ffff + ffff + 0001 = 1ffff; fold: ffff + 1 = 10000; again: 0001.
        QTest::newRow("second carry: ffff ffff 0001") << QByteArray::fromHex("fffffeffffff0100") << 0xfffe;
        // 4 x ffff + 0002 = 3fffe; fold: fffe + 3 = 10001; again: 0002.
        QTest::newRow("second carry: packet of ff bytes and 02")
            << QByteArray::fromHex("fffffdffffffffffffff0200") << 0xfffd;
        // Odd length: the last byte 01 is a word 0001; 4 x ffff + 1 = 3fffd;
        // fold: fffd + 3 = 10000; again: 0001.
        QTest::newRow("second carry: odd length, ff bytes and 01")
            << QByteArray::fromHex("fffffeffffffffffffff01") << 0xfffe;
        // 503 words ffff and one 0001: 1f6fe0a; fold: fe0a + 1f6 = 10000; again: 0001.
        QTest::newRow("second carry: 1,000 ff bytes of data")
            << (QByteArray::fromHex("fffffeffffffffff") + QByteArray(1000, char(0xff)) + QByteArray::fromHex("0100"))
            << 0xfffe;
        // All words ffff: the ones' complement sum is ffff, its complement 0.
        QTest::newRow("packet of ff bytes only") << (QByteArray::fromHex("ffff0000") + QByteArray(200, char(0xff)))
                                                 << 0x0000;
    }
    // Both the client's codec and the simulator's must give the hand-worked sum. Parsing the
    // payload and building it again from its fields, on either side, must reproduce the same
    // bytes, and the simulator's reader must accept the checksum.
    void checksumVectors()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, checksum);
        QCOMPARE(int(Checksum(payload)), checksum);
        QCOMPARE(int(SimWire::Sum(payload)), checksum);
        bool ok = false;
        const std::optional<Packet> p = ParsePayload(payload, &ok);
        QVERIFY(p && ok);
        QCOMPARE(BuildPayload(p->Command, p->Session, p->Reply, p->Data), payload);
        QCOMPARE(SimWire::Payload(p->Command, p->Session, p->Reply, p->Data), payload);
        QVERIFY(SimWire::Read(payload)->SumOk);
    }

    void streamReaderSplitsPackets()
    {
        // Framed by the simulator, read by the client.
        const QByteArray a = SimWire::Payload(CmdConnect, 0, 0);
        const QByteArray b = SimWire::Payload(AckOk, 7, 1, QByteArray(300, 'x'));
        const QByteArray stream = SimWire::Wrap(a) + SimWire::Wrap(b);
        // The framing header is compared as fixed bytes, independent of either reader.
        QCOMPARE(stream.left(8), QByteArray::fromHex("5050827d08000000"));
        StreamReader r;
        // Five bytes are not yet a whole frame, so Next yields nothing and keeps them.
        r.Append(stream.left(5));
        QVERIFY(!r.Next());
        // The first 45 bytes complete the first frame but not the second, whose data alone is 300
        // bytes; Next gives the first payload, then waits again.
        r.Append(stream.mid(5, 40));
        QCOMPARE(r.Next().value_or(QByteArray()), a);
        QVERIFY(!r.Next());
        r.Append(stream.mid(45));
        QCOMPARE(r.Next().value_or(QByteArray()), b);
        StreamReader bad;
        // Bytes that do not start like a frame make Next throw instead of waiting for more.
        bad.Append(QByteArray("HTTP/1.1 200 OK\r\n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bad.Next());
    }

    void timeStamps_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<qint64>("stamp");
        QTest::newRow("start of 2000") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << qint64(0);
        // 31 days of 86400 s plus one second: 31 × 86400 + 1 = 2678401.
        QTest::newRow("months count 31 days") << QDateTime(QDate(2000, 2, 1), QTime(0, 0, 1)) << qint64(2678401);
        QTest::newRow("2024-01-31 07:05:18") << QDateTime(QDate(2024, 1, 31), QTime(7, 5, 18)) << qint64(773996718);
        QTest::newRow("last second of 2023") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                             << qint64(771379199);
        QTest::newRow("last second of 2099") << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))
                                             << qint64(0xbf92f7ff);
    }
    void timeStamps()
    {
        QFETCH(QDateTime, when);
        QFETCH(qint64, stamp);
        // Checked three ways: the client decodes the stamp, and the simulator both encodes the
        // date and decodes the stamp.
        const TimeFields f = DecodeTime(quint32(stamp));
        QCOMPARE(QDateTime(QDate(f.Year, f.Month, f.Day), QTime(f.Hour, f.Minute, f.Second)), when);
        QCOMPARE(qint64(SimWire::Stamp(when)), stamp);
        QCOMPARE(SimWire::FromStamp(quint32(stamp)), when);
    }

    void addressWithZeroPaddedGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("zero-padded groups are decimal") << "192.168.001.020" << "192.168.1.20";
        QTest::newRow("a leading zero is not octal") << "010.000.000.008" << "10.0.0.8";
        QTest::newRow("blanks of the input mask") << " 192.168.  1. 20 " << "192.168.1.20";
        QTest::newRow("group above 255") << "192.168.1.256" << "";
        QTest::newRow("three groups") << "192.168.1" << "";
        QTest::newRow("a sign") << "192.168.+1.2" << "";
        QTest::newRow("a name") << "terminal" << "";
    }
    void addressWithZeroPaddedGroups()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        const QHostAddress a = ParseAddress(text);
        // A null address, the result for text that is not four groups of 0-255, compares as an
        // empty string.
        QCOMPARE(a.isNull() ? QString() : a.toString(), address);
    }

    // Attendance records of each public layout, packed by hand: the fields
    // must come out at their offsets, and the simulator must send the same
    // bytes for the same record.
    void attendanceRecordsByHand_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("userSn");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("verify");
        QTest::addColumn<int>("state");
        // "<HB4sB": sn 0203, verify 01, time ae40222e at offset 3, state 00.
        // Read at offset 4 the time would be 2000-02-04 23:50:24.
        QTest::newRow("8 bytes: sn, verify, time, state")
            << 8 << QByteArray::fromHex("030201ae40222e00") << 0x0203 << QString()
            << QDateTime(QDate(2024, 1, 31), QTime(7, 5, 18)) << 1 << 0;
        QTest::newRow("8 bytes: check-out by card")
            << 8 << QByteArray::fromHex("0700049088482e01") << 7 << QString()
            << QDateTime(QDate(2024, 2, 29), QTime(7, 58, 8)) << 4 << 1;
        // "<I4sBB2sI": id 1234567890, time 2dfa4fff, verify 0f (face),
        // state 05, reserved, work code 7.
        QTest::newRow("16 bytes: id number, time, verify, state, work code")
            << 16 << QByteArray::fromHex("d2029649ff4ffa2d0f05000007000000") << 0 << "1234567890"
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << 15 << 5;
        // "<H24sB4sB8s": sn 0102, a 24-character id filling its field.
        QTest::newRow("40 bytes: id of 24 characters")
            << 40
            << QByteArray::fromHex("020131323334353637383930313233343536373839303132333404fff792bf030000000000000000")
            << 0x0102 << "123456789012345678901234" << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)) << 4 << 3;
        QTest::newRow("40 bytes: ten-digit id")
            << 40
            << QByteArray::fromHex("07003132333435363738393000000000000000000000000000000180f9482e000000000000000000")
            << 7 << "1234567890" << QDateTime(QDate(2024, 2, 29), QTime(16, 0)) << 1 << 0;
    }
    void attendanceRecordsByHand()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, raw);
        QFETCH(int, userSn);
        QFETCH(QString, userId);
        QFETCH(QDateTime, when);
        QFETCH(int, verify);
        QFETCH(int, state);
        QCOMPARE(raw.size(), size);
        // The size picks the layout; sn, id, time, verify type and state must match the values
        // packed by hand.
        const AttendanceRecord r = DecodeAttendance(raw.constData(), size);
        QCOMPARE(int(r.UserSn), userSn);
        QCOMPARE(r.UserId, userId);
        const TimeFields t = DecodeTime(r.Time);
        QCOMPARE(QDateTime(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second)), when);
        QCOMPARE(r.VerifyType, verify);
        QCOMPARE(r.VerifyState, state);

        // The simulator packs the same record and the two are compared as hex, so a mismatch shows
        // the differing bytes. Work code 7 is used only for the 16-byte rows, the layout here that
        // carries one.
        SimWire::Log l;
        l.Sn = quint16(userSn);
        l.Id = userId.toUtf8();
        l.Verify = quint8(verify);
        l.State = quint8(state);
        l.Time = SimWire::Stamp(when);
        l.WorkCode = size == 16 ? 7 : 0;
        QCOMPARE(SimWire::PackLog(l, size).toHex(), raw.toHex());
    }

    // "<HB8s24sIx7sx24s": sn 0201, permission 0e (super administrator), no
    // password, name, card 12345678, group "1", a 24-character id.
    void userRecordsByHand_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("sn");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("privilege");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("72 bytes, id of 24 characters")
            << 72
            << QByteArray::fromHex("01020e00000000000000004465776920416e67677261696e69000000000000000000004e61bc0000"
                                   "31000000000000004142434445464748494a4b4c4d4e4f505152535455565758")
            << 0x0201 << "ABCDEFGHIJKLMNOPQRSTUVWX" << "Dewi Anggraini" << 3 << true;
        // "<HB5s8sIxBhI": a name filling all eight bytes, id 19463.
        QTest::newRow("28 bytes, captured") << 28
                                            << QByteArray::fromHex("074c0100ffffff3a434841504152524f0000000000010000074c0000")
                                            << 0x4c07 << "19463" << "CHAPARRO" << 0 << false;
        // "Ångström" cut by the terminal after eight bytes, in the middle of
        // the second "ö" (c3 b6): the whole characters before it stay.
        QTest::newRow("28 bytes, name cut inside a character")
            << 28 << QByteArray::fromHex("0100000000000000c3856e67737472c3000000000001000007000000")
            << 1 << "7" << "Ångstr" << 0 << true;
    }
    void userRecordsByHand()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, raw);
        QFETCH(int, sn);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, privilege);
        QFETCH(bool, enabled);
        QCOMPARE(raw.size(), size);
        const UserRecord u = DecodeUser(raw.constData(), size);
        QCOMPARE(int(u.Sn), sn);
        QCOMPARE(u.UserId, id);
        QCOMPARE(u.Name, name);
        QCOMPARE(u.Privilege, privilege);
        QCOMPARE(u.Enabled, enabled);
        // What the client writes back, the simulator reads as the same user.
        UserRecord w = u;
        // The simulator's read-back is compared only for sn, id, name and permission, the last
        // turned back into a privilege level through LevelOf.
        w.Password.clear();
        const SimWire::User back = SimWire::UnpackUser(EncodeUser(w, size));
        QCOMPARE(int(back.Sn), sn);
        QCOMPARE(QString::fromUtf8(back.Id), id);
        QCOMPARE(QString::fromUtf8(back.Name), name);
        QCOMPARE(SimWire::LevelOf(back.Permission), privilege);
    }

    // An id the layout cannot carry is refused, never cut into another one.
    void userIdsNeverCut_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("ten digits, 72 bytes") << "1234567890" << 72 << true;
        QTest::newRow("24 characters, 72 bytes") << QString(24, QLatin1Char('9')) << 72 << true;
        QTest::newRow("25 characters, 72 bytes") << QString(25, QLatin1Char('9')) << 72 << false;
        QTest::newRow("ten digits, 28 bytes") << "1234567890" << 28 << true;
        QTest::newRow("above 32 bits, 28 bytes") << "4294967296" << 28 << false;
        QTest::newRow("leading zero, 28 bytes") << "0123" << 28 << false;
        QTest::newRow("empty") << "" << 72 << false;
    }
    void userIdsNeverCut()
    {
        QFETCH(QString, id);
        QFETCH(int, size);
        QFETCH(bool, fits);
        // UserIdFits must agree with EncodeUser. A fitting id survives encoding and decoding
        // unchanged, and any other makes EncodeUser throw instead of storing a shortened id. In
        // the 28-byte layout the id is a 32-bit number, so "4294967296" (2^32) overflows and
        // "0123" would come back as "123".
        QCOMPARE(UserIdFits(id, size), fits);
        UserRecord u;
        u.UserId = id;
        if (fits)
            QCOMPARE(DecodeUser(EncodeUser(u, size).constData(), size).UserId, id);
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EncodeUser(u, size));
    }

    void recordSizeFromCountOrTotal_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("count"); // -1: the terminal did not tell
        QTest::addColumn<int>("size");
        QTest::newRow("80 bytes of ten 8-byte records") << 80 << 10 << 8;
        QTest::newRow("80 bytes of five 16-byte records") << 80 << 5 << 16;
        QTest::newRow("80 bytes of two 40-byte records") << 80 << 2 << 40;
        QTest::newRow("no count: largest size that divides") << 80 << -1 << 40;
        QTest::newRow("no count: only 16 divides") << 48 << -1 << 16;
        QTest::newRow("stale count: size that divides") << 24 << 7 << 8;
        QTest::newRow("nothing divides") << 44 << 2 << 0;
    }
    void recordSizeFromCountOrTotal()
    {
        QFETCH(int, bytes);
        QFETCH(int, count);
        QFETCH(int, size);
        // -1 in the table means no count and becomes an empty optional.
        const std::optional<quint32> n = count < 0 ? std::nullopt : std::optional<quint32>(quint32(count));
        // With a count, bytes / count is taken when it is a candidate size: 80 / 5 = 16. Otherwise
        // the largest candidate dividing the total wins. For 48 bytes, 16 and 8 both divide,
        // giving 16. For 24 bytes with count 7, 24 / 7 is no size and only 8 divides. For 44
        // bytes, none of 8, 16 or 40 divides, giving 0.
        QCOMPARE(PickRecordSize(quint32(bytes), n,
                                {AttendanceRecordSize, AttendanceRecordSizeExtended, AttendanceRecordSizeShort}),
                 size);
    }

    // Each layout of firmware, downloaded from the simulator and read back to
    // the same employees, dates and times; users read back in both layouts.
    void recordLayoutsOverTheWire_data()
    {
        QTest::addColumn<int>("attendanceSize");
        QTest::addColumn<int>("userSize");
        QTest::addColumn<bool>("udp");
        QTest::newRow("40/72 bytes, TCP") << 40 << 72 << false;
        QTest::newRow("16/72 bytes, TCP") << 16 << 72 << false;
        QTest::newRow("8/72 bytes, TCP") << 8 << 72 << false;
        QTest::newRow("40/28 bytes, TCP") << 40 << 28 << false;
        QTest::newRow("8/28 bytes, TCP") << 8 << 28 << false;
        QTest::newRow("16/28 bytes, UDP") << 16 << 28 << true;
    }
    void recordLayoutsOverTheWire()
    {
        QFETCH(int, attendanceSize);
        QFETCH(int, userSize);
        QFETCH(bool, udp);
        Sim sim;
        const quint16 port = sim.Start();
        udpOnly(sim, udp);
        // Sets the byte size of the attendance and user records the simulator sends and reads.
        sim.SetRecordLayout(attendanceSize, userSize);
        // Sns 1, 2, 3 differ from the ids: the 8-byte layout must map them.
        sim.AddUser({QStringLiteral("305"), QStringLiteral("Ani"), 2, true});
        sim.AddUser({QStringLiteral("7"), QStringLiteral("Budi"), 0, false});
        sim.AddUser({QStringLiteral("12"), QStringLiteral("Cahya"), 0, true});
        sim.AddLog({QStringLiteral("7"), QDateTime(QDate(2024, 2, 29), QTime(7, 58, 9)), 1, 0, 0});
        sim.AddLog({QStringLiteral("305"), QDateTime(QDate(2024, 2, 29), QTime(17, 1, 0)), 1, 1, 0});
        sim.AddLog({QStringLiteral("12"), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), 1, 0, 0});
        // Enough records that the list comes in pieces; 205 of them make a
        // list whose size 40 divides too, so only the count tells the layout.
        sim.AddUser({QStringLiteral("1"), QStringLiteral("Dewi")});
        // 202 logs of id "1", one minute apart from 06:00, so the last is 06:00 + 201 min = 09:21;
        // with the three above, 205 logs in all.
        sim.AddLogs(202, 1, QDateTime(QDate(2024, 3, 1), QTime(6, 0)));

        auto dev = client();
        // The list of 4 + 205 × size bytes comes in ceil(total / 512) pieces: (4 + 8200 + 511) /
        // 512 = 17 for 40-byte records, (4 + 1640 + 511) / 512 = 4 for 8-byte ones, as the
        // DATA_RDY count checks.
        dev->SetChunkSize(512);
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev->DeviceReadLogs(1));
        const QStringList logs = readAllLogs(*dev);
        QCOMPARE(logs.size(), 205);
        QCOMPARE(logs.mid(0, 4), (QStringList{"7 2024-02-29 07:58:09", "305 2024-02-29 17:01:00",
                                              "12 2099-12-31 23:59:59", "1 2024-03-01 06:00:00"}));
        QCOMPARE(logs.last(), QStringLiteral("1 2024-03-01 09:21:00"));
        // The list travelled in the asked layout: its pieces of 512 bytes.
        QCOMPARE(sim.Commands().count(QStringLiteral("DATA_RDY")), (4 + 205 * attendanceSize + 511) / 512);

        QVERIFY(dev->DeviceReadUsers(1));
        QStringList users;
        QString id, name, pwd;
        int priv = 0;
        bool on = false;
        while (dev->DeviceNextUser(1, id, name, pwd, priv, on))
            users << QStringLiteral("%1 %2 %3 %4").arg(id, name).arg(priv).arg(on);
        // Each line is id, name, privilege and enabled as 1 or 0, in the order the users were
        // added.
        QCOMPARE(users, (QStringList{"305 Ani 2 1", "7 Budi 0 0", "12 Cahya 0 1", "1 Dewi 0 1"}));
        // A user written back goes in the layout the terminal answered in.
        QVERIFY(dev->DeviceSetUser(1, QStringLiteral("44"), QStringLiteral("Eka"), QString(), 0, true));
        QCOMPARE(sim.Users().last().EnrollNumber, QStringLiteral("44"));
        QCOMPARE(sim.Users().last().Name, QStringLiteral("Eka"));
    }

    void downloadInChunks_data() { transportRows(); }
    void downloadInChunks()
    {
        QFETCH(bool, udp);
        Sim sim;
        const quint16 port = sim.Start();
        udpOnly(sim, udp);
        sim.AddUser({QStringLiteral("7"), QStringLiteral("Ani")});
        // 500 logs with ids cycling 1 to 7, one minute apart from 07:00, then one more for id 7 at
        // the end.
        sim.AddLogs(500, 7, QDateTime(QDate(2024, 3, 1), QTime(7, 0)));
        sim.AddLog({QStringLiteral("7"), QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59))});
        auto dev = client();
        // The list is 4 + 501 × 40 = 20,044 bytes. Over TCP that is ceil(20044 / 4000) = 6 pieces,
        // and over UDP ceil(20044 / 1024) = 20, the counts checked below.
        dev->SetChunkSize(4000); // several pieces for a list of 20,044 bytes
        // A zero-padded address, read as decimal, still reaches 127.0.0.1.
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.001"), port));
        QCOMPARE(dev->OverUdp(), udp);
        dev->DeviceRegisterEvents(1, 65535);
        // The terminal is disabled for the download, and the simulator's state shows that the
        // command took effect.
        QVERIFY(dev->DeviceEnable(1, false));
        QVERIFY(!sim.Enabled());
        QVERIFY(dev->DeviceReadLogs(1));
        const QStringList logs = readAllLogs(*dev);
        QCOMPARE(logs.size(), 501);
        QCOMPARE(logs.first(), QStringLiteral("1 2024-03-01 07:00:00"));
        QCOMPARE(logs.last(), QStringLiteral("7 2024-03-02 23:59:59"));
        // Clear, refresh and enable go out in that order before leaving; the simulator's log count
        // then drops to 0.
        QVERIFY(dev->DeviceClearLogs(1));
        QVERIFY(dev->DeviceRefresh(1));
        QVERIFY(dev->DeviceEnable(1, true));
        dev->DeviceDisconnect();
        QCOMPARE(sim.LogCount(), 0);
        // QTRY_COMPARE polls until the simulator has logged EXIT, which can arrive after
        // DeviceDisconnect returns.
        QTRY_COMPARE(sim.Commands().value(sim.Commands().size() - 1), QStringLiteral("EXIT"));
        const QStringList cmds = sim.Commands();
        // The opening is fixed: the terminal is disabled and its free sizes read before the
        // attendance list is asked for.
        QCOMPARE(cmds.mid(0, 6), (QStringList{"CONNECT", "OPTIONS_WRQ", "REG_EVENT", "DISABLEDEVICE",
                                              "GET_FREE_SIZES", "DATA_WRRQ attendance"}));
        // Over UDP each piece is one datagram of 1,024 bytes, so that its
        // place in the list is the one its request named.
        QCOMPARE(cmds.count(QStringLiteral("DATA_RDY")), udp ? 20 : 6);
        QCOMPARE(cmds.mid(cmds.size() - 5),
                 (QStringList{"FREE_DATA", "CLEAR_ATTLOG", "REFRESHDATA", "ENABLEDEVICE", "EXIT"}));
    }

    void emptyTerminalHasNoRecords()
    {
        Sim sim;
        const quint16 port = sim.Start();
        auto dev = client();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        // An empty terminal makes DeviceReadLogs return false without throwing, and leaves no
        // records to hand out.
        QVERIFY(!dev->DeviceReadLogs(1));
        QVERIFY(readAllLogs(*dev).isEmpty());
    }

    void usersAndTemplatesMoveBetweenTerminals_data() { transportRows(); }
    void usersAndTemplatesMoveBetweenTerminals()
    {
        QFETCH(bool, udp);
        Sim from, to;
        const quint16 fromPort = from.Start();
        const quint16 toPort = to.Start();
        // Only the destination may be UDP; the source is always read over TCP.
        udpOnly(to, udp);
        QByteArray binary;
        // 7 and 256 share no factor, so the first 256 values of i × 7 mod 256 are distinct and
        // every byte value occurs.
        for (int i = 0; i < 700; ++i)
            binary.append(char(i * 7)); // every byte value, zeros included
        from.AddUser({QStringLiteral("1"), QStringLiteral("Ani"), 3, true});
        from.AddUser({QStringLiteral("22"), QStringLiteral("Budi"), 0, false});
        from.SetTemplate(QStringLiteral("1"), 0, {1, binary});
        from.SetTemplate(QStringLiteral("1"), 6, {3, binary.left(33)});
        to.AddUser({QStringLiteral("99"), QStringLiteral("Lama")});

        auto src = client();
        QVERIFY(src->DeviceConnect(QStringLiteral("127.0.0.1"), fromPort));
        QVERIFY(src->DeviceReadUsers(1));
        struct U { QString id, name; int priv; bool on; };
        QList<U> users;
        QString id, name, pwd;
        int priv = 0;
        bool on = false;
        while (src->DeviceNextUser(1, id, name, pwd, priv, on))
            users.append({id, name, priv, on});
        QCOMPARE(users.size(), 2);
        QVERIFY(src->DeviceReadTemplates(1));
        QMap<QPair<QString, int>, QString> texts;
        // Fingers 0 to 9 are probed for each user; only the two templates set on user 1 must be
        // found.
        for (const U &u : users)
            for (int f = 0; f <= 9; ++f) {
                int flag = 0, length = 0;
                QString text;
                if (src->DeviceGetTemplate(1, u.id, f, flag, text, length))
                    texts.insert({u.id, f}, text);
            }
        QCOMPARE(texts.size(), 2);
        // One finger asked for on its own, without the whole template list.
        auto single = client();
        QVERIFY(single->DeviceConnect(QStringLiteral("127.0.0.1"), fromPort));
        int flag = 0, length = 0;
        QString text;
        QVERIFY(single->DeviceGetTemplate(1, QStringLiteral("1"), 6, flag, text, length));
        QCOMPARE(text, texts.value({QStringLiteral("1"), 6}));
        QCOMPARE(length, 33);
        QVERIFY(!single->DeviceGetTemplate(1, QStringLiteral("1"), 1, flag, text, length));

        auto dst = client();
        QVERIFY(dst->DeviceConnect(QStringLiteral("127.0.0.1"), toPort));
        // The destination later holds just the two copied users, so this clear removed its user
        // 99.
        QVERIFY(dst->DeviceClearData(1, 5));
        for (const U &u : users)
            QVERIFY(dst->DeviceSetUser(1, u.id, u.name, QString(), u.priv, u.on));
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QVERIFY(dst->DeviceSetTemplate(1, it.key().first, it.key().second, 0, it.value()));
        // A template for an unknown user and a text that is not base64 are both refused with
        // false.
        QVERIFY(!dst->DeviceSetTemplate(1, QStringLiteral("404"), 0, 0, texts.first())); // unknown user
        QVERIFY(!dst->DeviceSetTemplate(1, QStringLiteral("1"), 1, 0, QStringLiteral("not base64!")));
        dst->DeviceDisconnect();

        // Order, privilege and enabled state survive the copy, and both templates arrive byte for
        // byte, zeros included.
        QCOMPARE(to.Users().size(), 2);
        QCOMPARE(to.Users().at(1).Name, QStringLiteral("Budi"));
        QCOMPARE(to.Users().at(0).Privilege, 3);
        QCOMPARE(to.Users().at(1).Enabled, false);
        const auto copied = to.Templates();
        QCOMPARE(copied.value({QStringLiteral("1"), 0}).Data, binary);
        QCOMPARE(copied.value({QStringLiteral("1"), 6}).Data, binary.left(33));
    }

    // The simulator as a terminal answers: a command of another session is
    // unauthorised, the direct log read (13) is a data transfer.
    void simulatorChecksSessionsAndAnswersDirectLogRead()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.AddLogs(100, 3, QDateTime(QDate(2024, 1, 2), QTime(8, 0)));
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s.waitForConnected(1000));
        StreamReader in;
        // Sends one framed request and gathers packets until the last one is neither a prepare nor
        // a data packet, that is the final answer, or until a second passes with nothing to read.
        auto exchange = [&](quint16 cmd, quint16 session, quint16 reply) {
            s.write(Frame(BuildPayload(cmd, session, reply)));
            QList<Packet> got;
            for (;;) {
                while (const std::optional<QByteArray> p = in.Next())
                    got << *ParsePayload(*p);
                if (!got.isEmpty() && got.last().Command != CmdPrepareData && got.last().Command != CmdData)
                    return got;
                if (!s.waitForReadyRead(1000))
                    return got;
                in.Append(s.readAll());
            }
        };
        const QList<Packet> hello = exchange(CmdConnect, 0, 0);
        QCOMPARE(hello.size(), 1);
        QCOMPARE(hello.first().Command, AckOk);
        // The session from the connect answer must be nonzero and is echoed in every later
        // request.
        const quint16 session = hello.first().Session;
        QVERIFY(session != 0);
        // One off the real session is refused and the terminal stays enabled; the same command
        // with the right session disables it.
        QCOMPARE(exchange(CmdDisableDevice, quint16(session + 1), 1).value(0).Command, AckUnauth);
        QVERIFY(sim.Enabled());
        QCOMPARE(exchange(CmdDisableDevice, session, 2).value(0).Command, AckOk);
        QVERIFY(!sim.Enabled());
        // The answer is a prepare packet, data packets and a closing AckOk; the data pieces joined
        // form one list.
        const QList<Packet> log = exchange(CmdAttLogRrq, session, 3);
        QVERIFY(log.size() >= 3);
        QCOMPARE(log.first().Command, CmdPrepareData);
        QCOMPARE(log.last().Command, AckOk);
        QByteArray data;
        for (const Packet &p : log)
            if (p.Command == CmdData)
                data += p.Data;
        // 100 records of 40 bytes, behind a 4-byte size field.
        QCOMPARE(ListSize(data), 100u * 40);
        // Record 99 starts at byte 4 + 99 × 40 = 3964; with ids cycling 1 to 3 its id is 1 + 99
        // mod 3 = 1, and its time is 08:00 + 99 min = 09:39.
        const AttendanceRecord last = DecodeAttendance(data.constData() + 4 + 99 * 40);
        QCOMPARE(last.UserId, QStringLiteral("1"));
        const TimeFields t = DecodeTime(last.Time);
        QCOMPARE(QTime(t.Hour, t.Minute, t.Second), QTime(9, 39));
    }

    // Large logs arrive whole and exact, every id and time, also through
    // the faults of a real network and of older firmware.
    void largeLogsExact_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QString>("fault");
        QTest::newRow("100,000 records, TCP") << 100000 << false << "";
        QTest::newRow("30,000 records, UDP") << 30000 << true << "";
        QTest::newRow("30,000 records, UDP, every 150th datagram lost") << 30000 << true << "lose150";
        QTest::newRow("30,000 records, UDP, 5 % of datagrams lost both ways") << 30000 << true << "loss5";
        QTest::newRow("30,000 records, UDP, every 7th datagram after the next") << 30000 << true << "reorder";
        QTest::newRow("30,000 records, UDP, every 5th datagram twice") << 30000 << true << "duplicate";
        QTest::newRow("30,000 records, UDP, every 3rd prepare packet lost") << 30000 << true << "prepare";
        QTest::newRow("30,000 records, UDP, 5 % lost, reordered and doubled") << 30000 << true << "all";
        QTest::newRow("100 records, UDP, every answer later than a try's wait") << 100 << true << "slow";
        QTest::newRow("30,000 records, UDP, 20 ms round trip, 5 % lost, reordered and doubled")
            << 30000 << true << "far";
        QTest::newRow("3,000 records, UDP, datagrams of 500 bytes, reordered") << 3000 << true << "small";
        QTest::newRow("3,000 records, TCP, chunks answered at once with data") << 3000 << false << "asdata";
        QTest::newRow("3,000 records, UDP, chunks answered at once with data") << 3000 << true << "asdata";
    }
    void largeLogsExact()
    {
        QFETCH(int, count);
        QFETCH(bool, udp);
        QFETCH(QString, fault);
        Sim sim;
        const quint16 port = sim.Start();
        udpOnly(sim, udp);
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 7));
        // Record i has id 1 + i mod 997 and time start + 60 × i seconds, which the loop below
        // checks.
        sim.AddLogs(count, 997, start);
        // A piece is given up only after 5 s: the faults, not a busy test
        // computer, are what these rows measure.
        auto dev = client(5000);
        // The "slow" row delays each answer by 300 ms, past the 200 passed here, so that each
        // answer comes after a try's wait.
        dev->SetUdpRetries(4, 200);
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        // Set after connecting so that only the download meets them; the loss pattern comes from a
        // fixed seed.
        sim.SetLoseUdpReplies(fault == "lose150" ? 150 : 0);
        sim.SetUdpLoss(fault == "loss5" || fault == "all" || fault == "far" ? 5 : 0, 20241215);
        sim.SetUdpReorder(fault == "reorder" || fault == "small" ? 7 : fault == "all" || fault == "far" ? 11 : 0);
        sim.SetLatency(fault == "far" ? 20 : 0);
        sim.SetUdpDatagramData(fault == "small" ? 500 : 1024);
        sim.SetUdpDuplicate(fault == "duplicate" ? 5 : fault == "all" || fault == "far" ? 13 : 0);
        sim.SetLosePrepare(fault == "prepare" ? 3 : 0);
        sim.SetChunkAsData(fault == "asdata");
        if (fault == "slow") {
            // Raised so that the 300 ms delay on each answer alone does not end the read.
            dev->SetReplyTimeout(3000);
            sim.SetReplyDelay(300);
        }
        try {
            // An exception becomes a failure carrying its message, so the row reports why the read
            // broke.
            QVERIFY(dev->DeviceReadLogs(1));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QString enroll;
        int verify, inout, y, m, d, h, n, s, work, i = 0;
        QDateTime expected = start;
        while (dev->DeviceNextLog(1, enroll, verify, inout, y, m, d, h, n, s, work)) {
            const QString want = QString::number(1 + i % 997);
            const QDateTime got(QDate(y, m, d), QTime(h, n, s));
            // Reports only the first wrong record, with its index and both the received and the
            // expected id and time.
            if (enroll != want || got != expected)
                QFAIL(qPrintable(QStringLiteral("record %1: %2 %3, expected %4 %5")
                                     .arg(i)
                                     .arg(enroll, got.toString(Qt::ISODate), want, expected.toString(Qt::ISODate))));
            expected = expected.addSecs(60);
            ++i;
        }
        // Also catches a list that ended early.
        QCOMPARE(i, count);
    }

    // The record layout comes from the terminal's record count; where the
    // count is missing or fits no layout, from the one layout whose records
    // can be scans for the most part. Otherwise nothing is read.
    void layoutNeverGuessed_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("countTold");
        QTest::addColumn<int>("countOff");
        QTest::addColumn<QString>("odd");        // records added after them, "time x count", or empty
        QTest::addColumn<QString>("lastRecord"); // empty: the read fails, nothing read
        // 50 records of 8 bytes are 400 bytes, which 40 and 16 divide too.
        QTest::newRow("8 bytes, 50 records, no count") << 8 << 50 << false << 0 << "" << "1 2024-03-01 06:49:00";
        QTest::newRow("8 bytes, 300 records, count one too many") << 8 << 300 << true << 1 << "" << "1 2024-03-01 10:59:00";
        QTest::newRow("8 bytes, 300 records, count one too few") << 8 << 300 << true << -1 << "" << "1 2024-03-01 10:59:00";
        QTest::newRow("16 bytes, 50 records, no count") << 16 << 50 << false << 0 << "" << "1 2024-03-01 06:49:00";
        QTest::newRow("40 bytes, 50 records, no count") << 40 << 50 << false << 0 << "" << "1 2024-03-01 06:49:00";
        QTest::newRow("40 bytes, 50 records, count told") << 40 << 50 << true << 0 << "" << "1 2024-03-01 06:49:00";
        // Every record decodes to a date after the limit under each layout.
        QTest::newRow("records after the limit, no count: nothing read") << 40 << 50 << false << 0 << "" << "";
        // Older firmware without a count, one odd record or a clock gone
        // ahead: the layout most records fit is read, the odd ones with it.
        QTest::newRow("8 bytes, no count, a clock three days ahead for 272 of 1,272")
            << 8 << 1000 << false << 0 << "2024-03-04T09:00:00 x 272" << "1 2024-03-04 09:04:31";
        QTest::newRow("40 bytes, no count, a clock three days ahead for 272 of 1,272")
            << 40 << 1000 << false << 0 << "2024-03-04T09:00:00 x 272" << "1 2024-03-04 09:04:31";
        QTest::newRow("16 bytes, no count, one record of the zero time")
            << 16 << 299 << false << 0 << "2000-01-01T00:00:00 x 1" << "1 2000-01-01 00:00:00";
        QTest::newRow("8 bytes, no count, one record of the zero time")
            << 8 << 299 << false << 0 << "2000-01-01T00:00:00 x 1" << "1 2000-01-01 00:00:00";
        QTest::newRow("40 bytes, no count, half the records odd: nothing read")
            << 40 << 100 << false << 0 << "2024-03-04T09:00:00 x 100" << "";
    }
    void layoutNeverGuessed()
    {
        QFETCH(int, layout);
        QFETCH(int, records);
        QFETCH(bool, countTold);
        QFETCH(int, countOff);
        QFETCH(QString, odd);
        QFETCH(QString, lastRecord);
        Sim sim;
        const quint16 port = sim.Start();
        sim.SetRecordLayout(layout, 72);
        // Whether the terminal reports its record count, and by how much the reported count is
        // off.
        sim.SetLogCountTold(countTold, countOff);
        sim.AddUser({QStringLiteral("1"), QStringLiteral("Ani")});
        sim.AddLogs(records, 1, QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
        // "odd" has the form "<ISO time> x <count>"; an empty string gives count 0 and adds
        // nothing.
        const int oddCount = odd.section(QStringLiteral(" x "), 1).toInt();
        // Odd records follow the regular ones, one second apart from the given time; for 272 of
        // them the last is 09:00:00 + 271 s = 09:04:31.
        for (int i = 0; i < oddCount; ++i)
            sim.AddLog({QStringLiteral("1"),
                        QDateTime::fromString(odd.section(QStringLiteral(" x "), 0, 0), Qt::ISODate).addSecs(i)});
        auto dev = client();
        // Rows whose read must fail get the limit 2024-02-01, so every record lies after it. The
        // others get 2024-03-02, which the odd 2024-03-04 records still pass, yet they are read
        // with the layout most records fit.
        dev->DeviceSetLatestTime(lastRecord.isEmpty() ? QDateTime(QDate(2024, 2, 1), QTime(0, 0))
                                                      : QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        if (lastRecord.isEmpty()) {
            // The read must throw a Layout error and leave nothing to hand out.
            try {
                dev->DeviceReadLogs(1);
                QFAIL("a layout that cannot be told was read");
            } catch (const EDeviceError &e) {
                QCOMPARE(e.Kind(), DeviceFailure::Layout);
            }
            QVERIFY(readAllLogs(*dev).isEmpty());
            return;
        }
        QVERIFY(dev->DeviceReadLogs(1));
        const QStringList logs = readAllLogs(*dev);
        // Every record is kept, odd ones included, in the order added.
        QCOMPARE(logs.size(), records + oddCount);
        QCOMPARE(logs.first(), QStringLiteral("1 2024-03-01 06:00:00"));
        QCOMPARE(logs.last(), lastRecord);
    }

    // A terminal slower than the connect wait, over UDP, did not answer: it
    // is there, so "nothing listens" would send the user the wrong way.
    void slowUdpConnectIsNoAnswer()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.SetTcpEnabled(false);
        sim.SetReplyDelay(600);
        auto dev = client();
        dev->SetConnectTimeout(300);
        // The 600 ms reply delay exceeds the 300 ms connect wait, so the terminal answers too late
        // and the failure is NoAnswer, not Refused.
        QVERIFY(!dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QCOMPARE(dev->LastConnectFailure(), DeviceFailure::NoAnswer);
    }

    // A lost connect over UDP is sent again: with 5 % of the datagrams lost
    // both ways from the first one on (seed 30 loses the very first, the
    // connect itself), the terminal is reached and its log read whole.
    void udpConnectThroughLoss()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.SetTcpEnabled(false);
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0, 7));
        sim.AddLogs(3000, 997, start);
        sim.SetUdpLoss(5, 30);
        auto dev = client();
        dev->SetUdpRetries(4, 200);
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev->DeviceReadLogs(1));
        QString enroll;
        int verify, inout, y, m, d, h, n, s, work, i = 0;
        while (dev->DeviceNextLog(1, enroll, verify, inout, y, m, d, h, n, s, work)) {
            QCOMPARE(enroll, QString::number(1 + i % 997));
            QCOMPARE(QDateTime(QDate(y, m, d), QTime(h, n, s)), start.addSecs(60 * i));
            ++i;
        }
        QCOMPARE(i, 3000);
    }

    // Ids as long as the layout carries travel whole; longer ones are
    // refused, never cut into another employee's id.
    void longIdsTravelWhole()
    {
        Sim sim;
        const quint16 port = sim.Start();
        const QString longId = QStringLiteral("123456789012345678901234");
        sim.AddUser({longId, QStringLiteral("Panjang")});
        sim.AddLog({QStringLiteral("1234567890"), QDateTime(QDate(2024, 5, 6), QTime(7, 0))});
        sim.AddLog({longId, QDateTime(QDate(2024, 5, 6), QTime(7, 1))});
        auto dev = client();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev->DeviceReadLogs(1));
        // Both a 10-digit and a 24-character id come back whole in the logs.
        QCOMPARE(readAllLogs(*dev),
                 (QStringList{"1234567890 2024-05-06 07:00:00", longId + QStringLiteral(" 2024-05-06 07:01:00")}));
        QVERIFY(dev->DeviceSetUser(1, QStringLiteral("9876543210"), QStringLiteral("Sepuluh"), QString(), 0, true));
        // The 25-character id is refused, so the simulator ends with only the long-id user and the
        // new 10-digit one.
        QVERIFY(!dev->DeviceSetUser(1, longId + QLatin1Char('5'), QStringLiteral("Terlalu"), QString(), 0, true));
        QStringList ids;
        for (const Sim::User &u : sim.Users())
            ids << u.EnrollNumber;
        QCOMPARE(ids, (QStringList{longId, "9876543210"}));
    }

    void terminalClockIsRead()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.SetClock(QDateTime(QDate(2031, 7, 8), QTime(9, 10, 11)));
        auto dev = client();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        // An empty optional would fail the comparison as well as a wrong time.
        QCOMPARE(dev->DeviceGetTime(1), std::optional<QDateTime>(QDateTime(QDate(2031, 7, 8), QTime(9, 10, 11))));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing listens") << "stopped" << int(DeviceFailure::Refused);
        QTest::newRow("never answers") << "silent" << int(DeviceFailure::NoAnswer);
        QTest::newRow("declines the connect") << "decline" << int(DeviceFailure::Declined);
        QTest::newRow("wants another key") << "key" << int(DeviceFailure::CommKey);
        QTest::newRow("no address") << "address" << int(DeviceFailure::BadAddress);
    }
    void connectFailures()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        Sim sim;
        quint16 port = sim.Start();
        // Stopped after starting, so the port is known but nothing listens there.
        if (fault == "stopped")
            sim.Stop();
        sim.SetSilent(fault == "silent");
        sim.SetDeclineConnect(fault == "decline");
        if (fault == "key")
            sim.SetCommKey(4711);
        auto dev = client();
        dev->SetConnectTimeout(400);
        QVERIFY(!dev->DeviceConnect(fault == "address" ? QStringLiteral("192.168.1") : QStringLiteral("127.0.0.1"),
                                    port));
        QCOMPARE(int(dev->LastConnectFailure()), kind);
        QVERIFY(!dev->IsConnected());
        // Without a connection, reading logs returns false instead of throwing.
        QVERIFY(!dev->DeviceReadLogs(1));
    }

    void keyZeroIsSentWhenAsked()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.SetCommKey(0);
        auto dev = client();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        // With key 0 set on the simulator, the client still sends AUTH directly after CONNECT.
        QCOMPARE(sim.Commands().mid(0, 2), (QStringList{"CONNECT", "AUTH"}));
    }

    // Sizes a terminal announces are checked before anything is reserved,
    // and packets of other requests do not stretch the wait for an answer.
    void announcementsAndTricklesRaise_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<DeviceFailure>("kind");
        QTest::newRow("a list of 4 GiB announced") << "list" << DeviceFailure::SizeRefused;
        QTest::newRow("a single template of 2 GiB announced") << "template" << DeviceFailure::SizeRefused;
        QTest::newRow("a chunk whose data never comes, other packets every 50 ms") << "trickle"
                                                                                   << DeviceFailure::Broken;
    }
    void announcementsAndTricklesRaise()
    {
        QFETCH(QString, fault);
        QFETCH(DeviceFailure, kind);
        using namespace SimWire;
        ScriptedTerminal terminal([&fault](const Request &r) -> QList<QByteArray> {
            // Acknowledges under session 1 with the request's own reply number, optionally
            // carrying data.
            const auto ok = [&r](const QByteArray &data = {}) { return Payload(AckOk, 1, r.Reply, data); };
            switch (r.Command) {
            case CmdGetFreeSizes: {
                // Free sizes with only the users field set to 1, all others 0.
                QByteArray sizes(FreeSizesSize, '\0');
                sizes[FreeSizesUsersAt] = 1;
                return {ok(sizes)};
            }
            case CmdDataWrrq:
                // A data request whose second byte is 0x09 gets a one-user list in the 72-byte
                // layout. Any other gets a size answer with two 32-bit sizes: 4096, or 0xFFFFFFF0
                // (just under 4 GiB) in the "list" row.
                if (r.Data.size() > 1 && r.Data.at(1) == 0x09) {
                    User u;
                    u.Sn = 1;
                    u.Id = "7";
                    return {Payload(CmdData, 1, r.Reply, List(PackUser(u, 72)))};
                } else {
                    QByteArray stat(1, '\0');
                    PutU32(stat, fault == "list" ? 0xFFFFFFF0u : 4096u);
                    PutU32(stat, fault == "list" ? 0xFFFFFFF0u : 4096u);
                    PutU32(stat, 0);
                    return {ok(stat)};
                }
            case CmdUserTempRrq: {
                QByteArray prep;
                // Announces 0x7FFFFFF0 bytes, just under 2 GiB, for any template request.
                PutU32(prep, 0x7FFFFFF0u);
                PutU32(prep, 0);
                return {Payload(CmdPrepareData, 1, r.Reply, prep)};
            }
            case CmdDataRdy: {
                QByteArray prep;
                // Announces as size the 32-bit value at offset 4 of the request, then sends no
                // data, so only trickle packets follow.
                PutU32(prep, U32(r.Data, 4));
                PutU32(prep, 0);
                return {Payload(CmdPrepareData, 1, r.Reply, prep)};
            }
            default:
                return {ok()};
            }
        });
        terminal.Trickle = fault == "trickle";
        // Replies wait 500 ms while trickle packets come every 50 ms; if each foreign packet
        // restarted the wait, the read would never end, so Broken is expected.
        auto dev = client(500);
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), terminal.Port()));
        try {
            if (fault == "template") {
                int flag = 0, length = 0;
                QString tmpl;
                dev->DeviceGetTemplate(1, QStringLiteral("7"), 0, flag, tmpl, length);
            } else {
                dev->DeviceReadLogs(1);
            }
            QFAIL("the transfer was taken");
        } catch (const EDeviceError &e) {
            QCOMPARE(e.Kind(), kind);
        }
        // Each of these failures also closes the link.
        QVERIFY(!dev->IsConnected());
    }

    // The read tells its progress in records of the terminal's count, and
    // stops when told to: nothing is handed out, and the terminal keeps
    // its records and is asked for no clear.
    void progressAndStop_data()
    {
        QTest::addColumn<bool>("udp");
        QTest::addColumn<bool>("stop");
        for (bool udp : {false, true}) {
            QTest::addRow("%s, read whole", udp ? "UDP" : "TCP") << udp << false;
            QTest::addRow("%s, stopped half-way", udp ? "UDP" : "TCP") << udp << true;
        }
    }
    void progressAndStop()
    {
        QFETCH(bool, udp);
        QFETCH(bool, stop);
        Sim sim;
        const quint16 port = sim.Start();
        udpOnly(sim, udp);
        sim.AddLogs(3000, 5, QDateTime(QDate(2024, 1, 1), QTime(6, 0)));
        auto dev = client();
        // 3000 records of 40 bytes plus the 4-byte size make 120,004 bytes, 16 pieces of 8000, so
        // progress is reported several times.
        dev->SetChunkSize(8000);
        QList<QPair<qint64, qint64>> seen;
        // Records each report; returning false asks the client to stop, which the stop rows do
        // once 1500 records are done.
        dev->DeviceSetProgress([&](qint64 done, qint64 total) {
            seen.append({done, total});
            return !(stop && done >= 1500);
        });
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QCOMPARE(dev->DeviceGetLogCount(1), std::optional<int>(3000));
        try {
            QVERIFY(dev->DeviceReadLogs(1));
            QVERIFY(!stop);
            QCOMPARE(readAllLogs(*dev).size(), 3000);
        } catch (const EDeviceError &e) {
            QVERIFY(stop);
            QCOMPARE(e.Kind(), DeviceFailure::Cancelled);
            // A stopped read hands out no records, not even those already received.
            QVERIFY(readAllLogs(*dev).isEmpty());
            // The link still works: the terminal is freed and left.
            QVERIFY(dev->DeviceEnable(1, true));
        }
        // Progress only grows, is always against the terminal's count of 3000, starts at 0, and
        // reaches 3000 only when read whole.
        QVERIFY(seen.size() > 2);
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY(seen.at(i).first >= seen.at(i - 1).first && seen.at(i).second == 3000);
        QCOMPARE(seen.first().first, 0);
        QVERIFY(stop ? seen.last().first < 3000 : seen.last().first == 3000);
        // Neither a finished nor a stopped read clears the terminal: all 3000 records remain and
        // no CLEAR_ATTLOG was sent.
        QCOMPARE(sim.LogCount(), 3000);
        QVERIFY(!sim.Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
    }

    void brokenTransfersRaise_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<DeviceFailure>("kind");
        for (bool udp : {false, true}) {
            const char *t = udp ? "UDP" : "TCP";
            QTest::addRow("link dropped after two data packets, %s", t) << "drop" << udp << DeviceFailure::Broken;
            QTest::addRow("damaged packets end the read, %s", t) << "checksum" << udp << DeviceFailure::Damaged;
            QTest::addRow("answers too late, %s", t) << "slow" << udp << DeviceFailure::Broken;
        }
        // Over TCP a restart cuts the link; over UDP the terminal no longer
        // knows the session, which is not "nothing listens there".
        QTest::addRow("terminal restarted, TCP") << "restart" << false << DeviceFailure::Broken;
        QTest::addRow("terminal restarted, UDP") << "restart" << true << DeviceFailure::Restarted;
        QTest::addRow("terminal gone off the port, UDP") << "gone" << true << DeviceFailure::Restarted;
    }
    void brokenTransfersRaise()
    {
        QFETCH(QString, fault);
        QFETCH(bool, udp);
        QFETCH(DeviceFailure, kind);
        Sim sim;
        const quint16 port = sim.Start();
        udpOnly(sim, udp);
        sim.AddLogs(3000, 5, QDateTime(QDate(2024, 1, 1), QTime(6, 0)));
        // Replies wait 300 ms, so the "slow" row's 600 ms delay ends the read.
        auto dev = client(300);
        dev->SetChunkSize(8000);
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        // -1 turns dropping off; 2 cuts the link after two data packets.
        sim.SetDropAfterData(fault == "drop" ? 2 : -1);
        sim.SetBadChecksum(fault == "checksum");
        sim.SetReplyDelay(fault == "slow" ? 600 : 0);
        if (fault == "restart" || fault == "gone") {
            sim.Stop();
            if (fault == "restart") {
                // Back on the same port with the same records but without the client's session.
                sim.Start(port); // the same records, no session
                udpOnly(sim, udp);
            }
        }
        try {
            dev->DeviceReadLogs(1);
            QFAIL("a broken transfer read as a list");
        } catch (const EDeviceError &e) {
            QCOMPARE(e.Kind(), kind);
        }
        // The simulator stays stopped for this row, so the checks against it are skipped.
        if (fault == "gone")
            return;
        QVERIFY(!dev->IsConnected());
        // False because the link is gone; the records stay and no clear was ever logged.
        QVERIFY(!dev->DeviceClearLogs(1)); // nothing reaches the terminal any more
        QCOMPARE(sim.LogCount(), 3000);
        QVERIFY(!sim.Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
    }
};

// Creates a QCoreApplication, which the sockets, timers and worker threads of these tests need.
QTEST_GUILESS_MAIN(tst_FingerDevice)
#include "tst_fingerdevice.moc"
