/*
 * A simulated fingerprint terminal for tests: it listens on one port number for both TCP and UDP,
 * answers each request from in-memory users, attendance records and templates, and can be told to
 * misbehave. Start builds a worker thread and a context object that owns every socket and timer,
 * so all socket work runs on that thread. Incoming bytes go through onTcpConnection or onUdpReady
 * into handle, which decides the answers under m_mutex. The answers then pass through later, which
 * adds latency, and for UDP through sendUdp, which can lose, duplicate or reorder datagrams. The
 * public setters and readers run on the test's thread and share state with handle only under
 * m_mutex.
 */
#include "fingerdevicesimulator.h"

#include <QMutexLocker>
#include <QPointer>
#include <QTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <algorithm>
#include <stdexcept>

#include "terminalcodec.h" // command numbers and record sizes only

using namespace TerminalCodec;
using SimWire::PutU16;
using SimWire::PutU32;

/// What the terminal keeps per link.
struct FingerDeviceSimulator::Session
{
    // Given at CONNECT; while it is 0, handle refuses every command but CONNECT with an
    // unauthorised answer.
    quint16 Id = 0;
    // Set at CONNECT when no comm key is set, or by an AUTH that carries the right key.
    bool Authorised = false;
    // DATA_RDY reads chunks of it by offset; CONNECT and FREE_DATA empty it.
    QByteArray Out;     // the list of a large-data read until it is freed
    // Filled by DATA after PREPARE_DATA, summed by CHECKSUM_BUFFER and stored by TMP_WRITE when
    // its size matches.
    QByteArray In;      // a template being uploaded
    // Counted over the whole session and compared with m_dropAfterData to end the link
    // mid-transfer.
    int DataSent = 0;   // data packets sent on this link
    bool Dead = false;  // dropped: nothing more is answered
    // TCP framing only: UDP datagrams go to handle whole.
    SimWire::Unwrapper Stream;
};

namespace {
// Small lists come at once in one data packet; larger ones in pieces.
constexpr int kSmall = 1024;
} // namespace

FingerDeviceSimulator::FingerDeviceSimulator() = default;

// Stop does nothing when the simulator was never started, so destroying an unstarted simulator is
// harmless.
FingerDeviceSimulator::~FingerDeviceSimulator()
{
    Stop();
}

// Stop first, so a second Start replaces the running instance. The sockets are made inside a
// lambda on the new thread, with a blocking call, so they belong to that thread; the caller waits
// and reads the result afterwards. Returns the bound port, or throws runtime_error after tearing
// the thread down.
quint16 FingerDeviceSimulator::Start(quint16 Port, const QHostAddress &Address)
{
    Stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FingerDeviceSimulator"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    QString error;
    // Capturing by reference is fine here because the blocking connection returns only after the
    // lambda has finished.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            // The same number for TCP and UDP: try a few free TCP ports when
            // none is given until UDP takes the same one.
            for (int attempt = 0; attempt < 20; ++attempt) {
                m_server = new QTcpServer(m_context);
                m_udp = new QUdpSocket(m_context);
                // With Port 0 the system picks a free TCP port, but UDP may already be taken on
                // that number; both sockets are then dropped and a new pair is tried, up to 20
                // times.
                if (m_server->listen(Address, Port) && m_udp->bind(Address, m_server->serverPort())) {
                    m_port = m_server->serverPort();
                    break;
                }
                // The message names whichever of the two sockets failed.
                error = m_server->isListening() ? m_udp->errorString() : m_server->errorString();
                delete m_server;
                delete m_udp;
                m_server = nullptr;
                m_udp = nullptr;
                // A fixed port would fail the same way again, so only Port 0 retries.
                if (Port != 0)
                    break;
            }
            // No pair bound: the caller sees m_server null and throws.
            if (!m_server)
                return;
            QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] { onTcpConnection(); });
            QObject::connect(m_udp, &QUdpSocket::readyRead, m_context, [this] { onUdpReady(); });
        },
        Qt::BlockingQueuedConnection);
    if (!m_server) {
        Stop();
        throw std::runtime_error(
            QStringLiteral("terminal simulator cannot listen on port %1: %2").arg(Port).arg(error).toStdString());
    }
    return m_port;
}

// The deletion runs on the simulator thread because the sockets belong to it; only after that is
// the thread stopped and joined, so the context and thread objects are deleted while nothing runs
// on them. m_port is reset to 0.
void FingerDeviceSimulator::Stop()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Cuts each socket's handlers first, so its disconnected handler, which removes
            // entries from m_tcpSessions, cannot run while that map is being deleted.
            for (QTcpSocket *s : m_tcpSessions.keys())
                s->disconnect(m_context);
            qDeleteAll(m_tcpSessions);
            m_tcpSessions.clear();
            qDeleteAll(m_udpSessions);
            m_udpSessions.clear();
            // The list is copied because deleting a child changes the live list of children.
            const QList<QObject *> children = m_context->children();
            qDeleteAll(children);
            m_server = nullptr;
            m_udp = nullptr;
            m_scanner = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
    m_context = nullptr;
    m_thread = nullptr;
    m_port = 0;
}

// Takes every pending connection, since one signal may stand for several. Parenting to m_context
// lets Stop delete sockets that are still open.
void FingerDeviceSimulator::onTcpConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(m_context);
        bool refuse = false;
        {
            QMutexLocker lock(&m_mutex);
            // m_tcpEnabled is written by SetTcpEnabled on the test's thread, so it is read under
            // the mutex.
            refuse = !m_tcpEnabled;
        }
        if (refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *session = new Session;
        m_tcpSessions.insert(socket, session);
        QObject::connect(socket, &QTcpSocket::disconnected, m_context, [this, socket] {
            {
                QMutexLocker lock(&m_mutex);
                m_enabled = true; // a terminal frees its keypad when the link ends
            }
            // The session is removed and freed here; the socket itself is deleted once control
            // returns to the event loop.
            delete m_tcpSessions.take(socket);
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, m_context, [this, socket] {
            Session *s = m_tcpSessions.value(socket);
            if (!s)
                return;
            s->Stream.Feed(socket->readAll());
            // One read may hold several framed requests, or only part of one, so payloads are
            // taken until none is complete.
            for (;;) {
                bool bad = false;
                const std::optional<QByteArray> payload = s->Stream.Take(bad);
                // A broken frame ends the link at once.
                if (bad) {
                    socket->abort();
                    return;
                }
                // No complete payload yet: the rest waits for the next readyRead. A dropped
                // session stays silent.
                if (!payload || s->Dead)
                    return;
                bool close = false;
                const QList<QByteArray> replies = handle(*s, *payload, false, close);
                QByteArray out;
                for (const QByteArray &r : replies)
                    out.append(SimWire::Wrap(r));
                // The write may run after a delay, when the socket may already be gone; the
                // guarded pointer turns that case into a no-op.
                const QPointer<QTcpSocket> to(socket);
                if (!out.isEmpty())
                    later([to, out] {
                        if (to)
                            to->write(out);
                    });
                // The close is scheduled with the same delay after the write, so the answers leave
                // before the link ends; the requests still buffered are not handled.
                if (close) {
                    later([to] {
                        if (to) {
                            to->flush();
                            to->disconnectFromHost();
                        }
                    });
                    return;
                }
            }
        });
    }
}

// UDP sessions are keyed by the sender's address and port, and one is created by the first
// datagram of any kind from that peer.
void FingerDeviceSimulator::onUdpReady()
{
    while (m_udp && m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp->receiveDatagram();
        const QString peer = d.senderAddress().toString() + QLatin1Char(':') + QString::number(d.senderPort());
        Session *s = m_udpSessions.value(peer);
        if (!s) {
            s = new Session;
            m_udpSessions.insert(peer, s);
        }
        {
            QMutexLocker lock(&m_mutex);
            // The loss generator's state is shared with sendUdp and the setters, so it is used
            // under the mutex.
            if (lostOnTheWay())
                continue; // the command never arrived
        }
        bool close = false;
        const QList<QByteArray> replies = handle(*s, d.data(), true, close);
        if (!replies.isEmpty())
            later([this, replies, to = d.senderAddress(), port = d.senderPort()] {
                for (const QByteArray &r : replies)
                    sendUdp(r, to, port);
            });
        // EXIT removes the session and frees the keypad. A session dropped by fault injection
        // stays in the map, still marked dead, so later datagrams from that peer get no answer.
        if (close && !s->Dead) {
            delete m_udpSessions.take(peer);
            QMutexLocker lock(&m_mutex);
            m_enabled = true;
        }
    }
}

// The caller holds m_mutex. A percent of 100 or more loses every datagram; 0 or less loses none.
bool FingerDeviceSimulator::lostOnTheWay()
{
    if (m_lossPercent <= 0)
        return false;
    // A small generator of its own (xorshift), so that a seed gives the
    // same losses on every run.
    m_lossState ^= m_lossState << 13;
    m_lossState ^= m_lossState >> 17;
    m_lossState ^= m_lossState << 5;
    // Example: with Percent 25, a datagram is lost when the new state modulo 100 is 0 to 24.
    return int(m_lossState % 100) < m_lossPercent;
}

// With zero latency the output runs inside the current call, so the answers go out before the next
// request is handled. Otherwise a timer owned by m_context runs it, and Stop's deletion of the
// context cancels any pending one.
void FingerDeviceSimulator::later(std::function<void()> Out)
{
    int ms = 0;
    {
        QMutexLocker lock(&m_mutex);
        ms = m_latency;
    }
    if (ms <= 0) {
        Out();
        return;
    }
    // Timers of one interval fire in the order they were set: answers keep
    // their order, as on a link that is only slow.
    QTimer::singleShot(ms, Qt::PreciseTimer, m_context, std::move(Out));
}

// Runs on the simulator thread from the scan timer. Each tick appends one record in the stored
// 40-byte layout for the scanning enroll number, with that user's sn or 0 when the user is
// unknown, then moves the stamp on one second. While DISABLEDEVICE holds the keypad, ticks add
// nothing unless SetIgnoreLock is on.
void FingerDeviceSimulator::scanTick()
{
    QMutexLocker lock(&m_mutex);
    if (!m_enabled && !m_ignoreLock)
        return;
    SimWire::Log r;
    r.Id = m_scanEnroll.toUtf8();
    const int i = userIndexById(m_scanEnroll);
    r.Sn = i >= 0 ? m_users.at(i).Sn : 0;
    r.Time = SimWire::Stamp(m_scanNext);
    m_logs.append(SimWire::PackLog(r, 40));
    m_scanNext = m_scanNext.addSecs(1);
    ++m_scansTaken;
}

// A negative latency counts as 0, so answers go out at once.
void FingerDeviceSimulator::SetLatency(int ms)
{
    setLocked(m_latency, std::max(0, ms));
}

// Throws before Start. The scan timer is made lazily on the simulator thread, because a timer is
// started from the thread that owns it. Example: EveryMs 100 gives about ten records a second,
// stamped one second apart from From; 0 or less stops scanning.
void FingerDeviceSimulator::SetScanning(int EveryMs, const QString &Enroll, const QDateTime &From)
{
    if (!m_context)
        throw std::logic_error("the simulator scans only once started");
    {
        QMutexLocker lock(&m_mutex);
        m_scanEnroll = Enroll;
        m_scanNext = From;
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, EveryMs] {
            if (!m_scanner) {
                m_scanner = new QTimer(m_context);
                m_scanner->setTimerType(Qt::PreciseTimer);
                QObject::connect(m_scanner, &QTimer::timeout, m_context, [this] { scanTick(); });
            }
            if (EveryMs > 0)
                m_scanner->start(EveryMs);
            else
                m_scanner->stop();
        },
        Qt::BlockingQueuedConnection);
}

// Counts only records added by scan ticks, not those added by AddLog or AddLogs.
int FingerDeviceSimulator::ScansTaken() const
{
    QMutexLocker lock(&m_mutex);
    return m_scansTaken;
}

void FingerDeviceSimulator::SetIgnoreLock(bool on)
{
    setLocked(m_ignoreLock, on);
}

// All the loss decisions are made under the mutex; the writes happen afterwards. Every datagram
// counts toward m_udpSent, lost ones included. Example with m_reorderEvery 3: datagrams 1 and 2 go
// out, 3 is held, and when 4 goes out, 3 follows it. A held datagram waits until another one is
// sent.
void FingerDeviceSimulator::sendUdp(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    QList<Held> out;
    {
        QMutexLocker lock(&m_mutex);
        ++m_udpSent;
        // This counter counts only PREPARE_DATA datagrams, so "every Nth" means the Nth prepare,
        // whatever else was sent.
        if (m_losePrepareEvery > 0 && SimWire::Read(datagram)->Command == CmdPrepareData
            && ++m_prepares % m_losePrepareEvery == 0)
            return;
        if ((m_loseEvery > 0 && m_udpSent % m_loseEvery == 0) || lostOnTheWay())
            return;
        const int copies = m_duplicateEvery > 0 && m_udpSent % m_duplicateEvery == 0 ? 2 : 1;
        if (m_reorderEvery > 0 && m_udpSent % m_reorderEvery == 0 && !m_held) {
            m_held = Held{datagram, to, port};
            return;
        }
        for (int i = 0; i < copies; ++i)
            out.append({datagram, to, port});
        if (m_held) {
            out.append(*m_held);
            m_held.reset();
        }
    }
    for (const Held &h : std::as_const(out))
        if (m_udp)
            m_udp->writeDatagram(h.Datagram, h.To, h.Port);
}

// These names are recorded in m_commands and compared with the name given to SetDropOnCommand, so
// tests must use exactly these strings.
QString FingerDeviceSimulator::commandName(quint16 code, const QByteArray &data)
{
    switch (code) {
    case CmdConnect: return QStringLiteral("CONNECT");
    case CmdExit: return QStringLiteral("EXIT");
    case CmdEnableDevice: return QStringLiteral("ENABLEDEVICE");
    case CmdDisableDevice: return QStringLiteral("DISABLEDEVICE");
    case CmdRefreshData: return QStringLiteral("REFRESHDATA");
    case CmdAuth: return QStringLiteral("AUTH");
    case CmdPrepareData: return QStringLiteral("PREPARE_DATA");
    case CmdData: return QStringLiteral("DATA");
    case CmdFreeData: return QStringLiteral("FREE_DATA");
    case CmdDataRdy: return QStringLiteral("DATA_RDY");
    case CmdUserWrq: return QStringLiteral("USER_WRQ");
    case CmdUserTempRrq: return QStringLiteral("USERTEMP_RRQ");
    case CmdOptionsWrq: return QStringLiteral("OPTIONS_WRQ");
    case CmdClearData: return QStringLiteral("CLEAR_DATA");
    case CmdClearAttLog: return QStringLiteral("CLEAR_ATTLOG");
    case CmdTmpWrite: return QStringLiteral("TMP_WRITE");
    case CmdChecksumBuffer: return QStringLiteral("CHECKSUM_BUFFER");
    case CmdRegEvent: return QStringLiteral("REG_EVENT");
    case CmdGetFreeSizes: return QStringLiteral("GET_FREE_SIZES");
    case CmdAttLogRrq: return QStringLiteral("ATTLOG_RRQ");
    case CmdGetTime: return QStringLiteral("GET_TIME");
    case CmdDataWrrq:
        // The table asked for is the request's second byte.
        switch (data.size() >= 2 ? quint8(data[1]) : 0) {
        case 0x0d: return QStringLiteral("DATA_WRRQ attendance");
        case 0x09: return QStringLiteral("DATA_WRRQ users");
        case 0x07: return QStringLiteral("DATA_WRRQ templates");
        default: return QStringLiteral("DATA_WRRQ");
        }
    default: return QString::number(code);
    }
}

// Each answer carries this session's id and the request's reply number. When SetBadChecksum is on,
// byte 2 of each DATA payload is changed after it is built; other answers are left as they are.
QByteArray FingerDeviceSimulator::reply(const Session &s, quint16 code, quint16 replyNo, const QByteArray &data) const
{
    QByteArray p = SimWire::Payload(code, s.Id, replyNo, data);
    if (m_badChecksum && code == CmdData)
        p[2] = char(p[2] ^ 0x5a);
    return p;
}

// Linear search; returns the first match, or -1 when there is none.
int FingerDeviceSimulator::userIndexBySn(quint16 sn) const
{
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users.at(i).Sn == sn)
            return i;
    return -1;
}

// Compares the UTF-8 bytes of the id; returns -1 when there is none.
int FingerDeviceSimulator::userIndexById(const QString &id) const
{
    const QByteArray text = id.toUtf8();
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users.at(i).Id == text)
            return i;
    return -1;
}

// Builds a PREPARE_DATA packet with the total size and a zero word, then the DATA pieces, then OK.
// Over TCP the data goes in a single piece; over UDP it goes in pieces of m_udpPiece bytes.
// Example: 2500 bytes with 1024-byte pieces gives pieces of 1024, 1024 and 452, so five packets in
// all. Empty data gives a prepare and an OK only, and the minimum of 1 keeps the step from being
// 0.
QList<QByteArray> FingerDeviceSimulator::dataReplies(Session &s, quint16 replyNo, const QByteArray &data, bool udp,
                                                     bool &Close)
{
    QList<QByteArray> out;
    QByteArray prep;
    PutU32(prep, quint32(data.size()));
    PutU32(prep, 0);
    out << reply(s, CmdPrepareData, replyNo, prep);
    const int piece = udp ? m_udpPiece : int(std::max<qsizetype>(1, data.size()));
    for (qsizetype pos = 0; pos < data.size(); pos += piece) {
        // Once the session has sent m_dropAfterData DATA packets, the link is marked dead and
        // closed, and only what was built before that point goes out.
        if (m_dropAfterData >= 0 && s.DataSent >= m_dropAfterData) {
            s.Dead = true;
            Close = true;
            return out;
        }
        out << reply(s, CmdData, replyNo, data.mid(pos, piece));
        ++s.DataSent;
    }
    out << reply(s, AckOk, replyNo);
    return out;
}

// Takes the mutex for the whole decision, so test setters see each request handled fully or not at
// all. The order of checks is fixed: parse, dead link, logging, silence, drop, delay, checksum,
// CONNECT, session check, AUTH, then authorisation.
QList<QByteArray> FingerDeviceSimulator::handle(Session &s, const QByteArray &payload, bool udp, bool &Close)
{
    const std::optional<SimWire::Request> req = SimWire::Read(payload);
    QMutexLocker lock(&m_mutex);
    if (!req || s.Dead)
        return {};
    const quint16 cmd = req->Command;
    const QByteArray &data = req->Data;
    const QString name = commandName(cmd, data);
    // Every readable command is logged, even while silent or about to be dropped.
    m_commands << name;
    if (m_silent)
        return {};
    // m_dropSeen counts across all links. Example: with Nth 2, the second "DATA_WRRQ users" kills
    // its link; later ones are answered normally.
    if (!m_dropOn.isEmpty() && name == m_dropOn && ++m_dropSeen == m_dropNth) {
        s.Dead = true;
        Close = true;
        return {};
    }
    if (m_delay > 0) {
        const int delay = m_delay;
        // The mutex is released while sleeping so the test's setters do not block. The simulator
        // thread itself still sleeps, so every link waits.
        lock.unlock();
        QThread::msleep(ulong(delay));
        lock.relock();
    }
    const quint16 rn = req->Reply;
    if (!req->SumOk)
        return {reply(s, AckError, rn)};

    if (cmd == CmdConnect) {
        // Session ids come from a running counter and are given even when the connect is then
        // declined.
        s.Id = m_nextSession++;
        s.Out.clear();
        s.In.clear();
        if (m_declineConnect)
            return {reply(s, AckError, rn)};
        if (m_commKey) {
            s.Authorised = false;
            return {reply(s, AckUnauth, rn)};
        }
        const QByteArray r = reply(s, AckOk, rn);
        s.Authorised = true;
        return {r};
    }
    // A command of another session (or of none) is not this link's.
    if (req->Session != s.Id || s.Id == 0)
        return {reply(s, AckUnauth, rn)};
    if (cmd == CmdAuth) {
        // AUTH succeeds only when a key is set and the request's first four bytes equal it. A
        // failed AUTH does not take back an earlier authorisation.
        const bool ok = m_commKey && data.size() >= 4 && SimWire::U32(data, 0) == *m_commKey;
        s.Authorised = s.Authorised || ok;
        return {reply(s, ok ? AckOk : AckUnauth, rn)};
    }
    if (!s.Authorised)
        return {reply(s, AckUnauth, rn)};

    switch (cmd) {
    case CmdExit:
        Close = true;
        return {reply(s, AckOk, rn)};
    case CmdEnableDevice:
        // m_enabled is the keypad state that scanTick checks.
        m_enabled = true;
        return {reply(s, AckOk, rn)};
    case CmdDisableDevice:
        if (m_declineDisable)
            return {reply(s, AckError, rn)};
        m_enabled = false;
        return {reply(s, AckOk, rn)};
    case CmdRefreshData:
    case CmdOptionsWrq:
    case CmdRegEvent:
        return {reply(s, AckOk, rn)};
    // Unknown when the counts are not told. Otherwise a block of zeros with the user count and log
    // count at their offsets. The log count is the stored records plus m_countOff: with 100
    // records and an offset of 3, the terminal tells 103.
    case CmdGetFreeSizes: {
        if (!m_countTold)
            return {reply(s, AckUnknown, rn)};
        QByteArray sizes(FreeSizesSize, '\0');
        QByteArray users, logs;
        PutU32(users, quint32(m_users.size()));
        PutU32(logs, quint32(m_logs.size() / 40 + m_countOff));
        sizes.replace(FreeSizesUsersAt, 4, users);
        sizes.replace(FreeSizesLogsAt, 4, logs);
        return {reply(s, AckOk, rn, sizes)};
    }
    case CmdGetTime: {
        QByteArray t;
        // Uses the clock set by SetClock when it is valid, else the host's current time.
        PutU32(t, SimWire::Stamp(m_clock.isValid() ? m_clock : QDateTime::currentDateTime()));
        return {reply(s, AckOk, rn, t)};
    }
    case CmdAttLogRrq:
        // The direct read of the log: always a data transfer.
        return dataReplies(s, rn, attendanceList(), udp, Close);
    case CmdDataWrrq: {
        // The table is the request's second byte; any other table is answered with an error.
        const int table = data.size() >= 2 ? quint8(data[1]) : 0;
        QByteArray entries;
        if (table == 0x0d)
            return listReply(s, rn, attendanceList(), Close);
        if (table == 0x09) {
            // Users are packed in the layout chosen by SetRecordLayout.
            for (const SimWire::User &u : std::as_const(m_users))
                entries.append(SimWire::PackUser(u, m_userSize));
        } else if (table == 0x07) {
            for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it)
                entries.append(SimWire::PackTemplate(it.key().first, it.key().second, it->Flag, it->Data));
        } else {
            return {reply(s, AckError, rn)};
        }
        return listReply(s, rn, SimWire::List(entries), Close);
    }
    case CmdDataRdy: {
        if (data.size() < 8)
            return {reply(s, AckError, rn)};
        // A size that runs past the end of Out gives a shorter piece, because mid stops at the
        // end. An offset beyond the list, or a size of 0, is refused.
        const quint32 offset = SimWire::U32(data, 0);
        const quint32 size = SimWire::U32(data, 4);
        if (qsizetype(offset) >= s.Out.size() || size == 0)
            return {reply(s, AckError, rn)};
        // When SetChunkAsData is on, the chunk comes back as one bare DATA packet, with no prepare
        // or OK around it.
        if (m_chunkAsData) {
            ++s.DataSent;
            return {reply(s, CmdData, rn, s.Out.mid(offset, size))};
        }
        return dataReplies(s, rn, s.Out.mid(offset, size), udp, Close);
    }
    case CmdFreeData:
        s.Out.clear();
        s.In.clear();
        return {reply(s, AckOk, rn)};
    case CmdUserTempRrq: {
        if (data.size() < 3)
            return {reply(s, AckError, rn)};
        // The key is the user sn from bytes 0 and 1 and the finger from byte 2.
        const auto it = m_templates.constFind({SimWire::U16(data, 0), int(quint8(data[2]))});
        if (it == m_templates.cend())
            return {reply(s, AckError, rn)};
        return dataReplies(s, rn, it->Data, udp, Close);
    }
    case CmdClearAttLog:
        if (m_declineClear)
            return {reply(s, AckError, rn)};
        m_logs.clear();
        return {reply(s, AckOk, rn)};
    case CmdClearData: {
        // Kind 1 clears the logs, kind 2 the templates, and kind 5 both users and templates. Empty
        // data reads as kind 0 and is refused.
        const int kind = data.isEmpty() ? 0 : uchar(data[0]);
        if (m_declineClear || (kind != 1 && kind != 2 && kind != 5))
            return {reply(s, AckError, rn)};
        if (kind == 1)
            m_logs.clear();
        if (kind == 2 || kind == 5)
            m_templates.clear();
        if (kind == 5)
            m_users.clear();
        return {reply(s, AckOk, rn)};
    }
    case CmdUserWrq: {
        // Either record size is accepted, whatever layout SetRecordLayout chose.
        if (data.size() != 72 && data.size() != 28)
            return {reply(s, AckError, rn)};
        const SimWire::User u = SimWire::UnpackUser(data);
        if (u.Id.isEmpty() || u.Id == "0")
            return {reply(s, AckError, rn)};
        // An existing user is replaced when the sn matches, else when the id matches; otherwise
        // the user is appended.
        int i = userIndexBySn(u.Sn);
        if (i < 0)
            i = userIndexById(QString::fromUtf8(u.Id));
        if (i >= 0)
            m_users[i] = u;
        else
            m_users.append(u);
        return {reply(s, AckOk, rn)};
    }
    case CmdPrepareData:
        // Template upload runs PREPARE_DATA, then DATA, then CHECKSUM_BUFFER, then TMP_WRITE, all
        // on the same session's In buffer.
        s.In.clear();
        return {reply(s, AckOk, rn)};
    case CmdData:
        s.In.append(data);
        return {reply(s, AckOk, rn)};
    case CmdChecksumBuffer: {
        // A plain sum of unsigned bytes, wrapping at 32 bits. Example: bytes 0x01 and 0xFF sum to
        // 256.
        quint32 sum = 0;
        for (char c : std::as_const(s.In))
            sum += uchar(c);
        QByteArray r;
        PutU32(r, sum);
        return {reply(s, AckOk, rn, r)};
    }
    case CmdTmpWrite: {
        if (data.size() < 6)
            return {reply(s, AckError, rn)};
        const quint16 sn = SimWire::U16(data, 0);
        const int finger = quint8(data[2]);
        const int flag = quint8(data[3]);
        const quint16 size = SimWire::U16(data, 4);
        // The user must exist, the finger must be at most 9, and the stated size must equal the
        // uploaded bytes. A template already stored for that sn and finger is replaced.
        if (userIndexBySn(sn) < 0 || finger > 9 || size != s.In.size())
            return {reply(s, AckError, rn)};
        m_templates.insert({sn, finger}, {flag, s.In});
        return {reply(s, AckOk, rn)};
    }
    default:
        return {reply(s, AckUnknown, rn)};
    }
}

// Only the id, name and permission are set. A known id keeps its sn. A new user gets the highest
// sn plus one: with sns 1 and 4 it gets 5, and after 65535 the sn wraps to 0.
void FingerDeviceSimulator::AddUser(const User &user)
{
    QMutexLocker lock(&m_mutex);
    SimWire::User u;
    u.Id = user.EnrollNumber.toUtf8();
    u.Name = user.Name.toUtf8();
    u.Permission = SimWire::PermissionOf(user.Privilege, user.Enabled);
    const int i = userIndexById(user.EnrollNumber);
    if (i >= 0) {
        u.Sn = m_users.at(i).Sn;
        m_users[i] = u;
        return;
    }
    quint16 top = 0;
    for (const SimWire::User &x : std::as_const(m_users))
        top = std::max(top, x.Sn);
    u.Sn = quint16(top + 1);
    m_users.append(u);
}

// The record is stored in the 40-byte layout, with the user's sn, or 0 when the id is unknown.
void FingerDeviceSimulator::AddLog(const LogRecord &record)
{
    QMutexLocker lock(&m_mutex);
    SimWire::Log r;
    r.Id = record.EnrollNumber.toUtf8();
    const int i = userIndexById(record.EnrollNumber);
    r.Sn = i >= 0 ? m_users.at(i).Sn : 0;
    r.Verify = quint8(record.VerifyMode);
    r.State = quint8(record.InOutMode);
    r.WorkCode = quint32(record.WorkCode);
    r.Time = SimWire::Stamp(record.When);
    m_logs.append(SimWire::PackLog(r, 40));
}

// Adds Count records that cycle through ids 1 to Employees, one minute apart from Start; an
// Employees value of 0 or less counts as 1. Each record takes the sn of the user with that id,
// else the id number itself.
void FingerDeviceSimulator::AddLogs(int Count, int Employees, const QDateTime &Start)
{
    QMutexLocker lock(&m_mutex);
    m_logs.reserve(m_logs.size() + qsizetype(Count) * 40);
    // The sn of each employee the terminal knows, else the id itself.
    QList<quint16> sns;
    for (int id = 1; id <= std::max(1, Employees); ++id) {
        const int u = userIndexById(QString::number(id));
        sns.append(u >= 0 ? m_users.at(u).Sn : quint16(id));
    }
    // One minute apart: the stamp of each day's start, plus the seconds.
    QDate day = Start.date();
    quint32 dayStart = SimWire::Stamp(QDateTime(day, QTime(0, 0)));
    int second = Start.time().msecsSinceStartOfDay() / 1000;
    SimWire::Log r;
    r.Verify = 1;
    for (int i = 0; i < Count; ++i) {
        const int id = 1 + i % std::max(1, Employees);
        r.Id = QByteArray::number(id);
        r.Sn = sns.at(id - 1);
        r.Time = dayStart + quint32(second);
        m_logs.append(SimWire::PackLog(r, 40));
        second += 60;
        // Past midnight the stamp is rebuilt from the new date's start. Example: a record at
        // 23:59:30 is followed by one at 00:00:30 on the next day.
        if (second >= 86400) {
            second -= 86400;
            day = day.addDays(1);
            dayStart = SimWire::Stamp(QDateTime(day, QTime(0, 0)));
        }
    }
}

// Keyed by the user's sn. Throws when no user has that id.
void FingerDeviceSimulator::SetTemplate(const QString &EnrollNumber, int FingerIndex, const Template &tmpl)
{
    QMutexLocker lock(&m_mutex);
    const int i = userIndexById(EnrollNumber);
    if (i < 0)
        throw std::runtime_error("template for a user the simulator does not have");
    m_templates.insert({m_users.at(i).Sn, FingerIndex}, tmpl);
}

// A user is reported as enabled when bit 0 of its permission is clear.
QList<FingerDeviceSimulator::User> FingerDeviceSimulator::Users() const
{
    QMutexLocker lock(&m_mutex);
    QList<User> out;
    for (const SimWire::User &u : m_users)
        out.append({QString::fromUtf8(u.Id), QString::fromUtf8(u.Name), SimWire::LevelOf(u.Permission),
                    (u.Permission & 1) == 0});
    return out;
}

QList<FingerDeviceSimulator::LogRecord> FingerDeviceSimulator::Logs() const
{
    QMutexLocker lock(&m_mutex);
    QList<LogRecord> out;
    // Records are decoded from the stored 40-byte layout; the work code is reported as 0.
    for (qsizetype pos = 0; pos + 40 <= m_logs.size(); pos += 40) {
        const SimWire::Log r = SimWire::UnpackLog40(m_logs.constData() + pos);
        out.append({QString::fromUtf8(r.Id), SimWire::FromStamp(r.Time), r.Verify, r.State, 0});
    }
    return out;
}

int FingerDeviceSimulator::LogCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_logs.size() / 40);
}

// Keys are turned back from sn into user id; a template whose sn matches no user gets an empty id.
QMap<QPair<QString, int>, FingerDeviceSimulator::Template> FingerDeviceSimulator::Templates() const
{
    QMutexLocker lock(&m_mutex);
    QMap<QPair<QString, int>, Template> out;
    for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it) {
        const int i = userIndexBySn(it.key().first);
        out.insert({i >= 0 ? QString::fromUtf8(m_users.at(i).Id) : QString(), it.key().second}, *it);
    }
    return out;
}

// Records are always stored in 40 bytes. They are re-packed only when the wire layout set by
// SetRecordLayout is 16 or 8 bytes.
QByteArray FingerDeviceSimulator::attendanceList() const
{
    if (m_logSize == 40)
        return SimWire::List(m_logs);
    QByteArray entries;
    entries.reserve(m_logs.size() / 40 * m_logSize);
    for (qsizetype pos = 0; pos + 40 <= m_logs.size(); pos += 40)
        entries.append(SimWire::PackLog(SimWire::UnpackLog40(m_logs.constData() + pos), m_logSize));
    return SimWire::List(entries);
}

// A list of at most 1024 bytes comes back at once in one DATA packet, subject to the same drop
// rule as dataReplies. A larger one is kept in Out and answered OK with a status: a zero byte, the
// size twice, then a zero word. The client then fetches the list with DATA_RDY and frees it with
// FREE_DATA.
QList<QByteArray> FingerDeviceSimulator::listReply(Session &s, quint16 rn, const QByteArray &list, bool &Close)
{
    if (list.size() <= kSmall) {
        if (m_dropAfterData >= 0 && s.DataSent >= m_dropAfterData) {
            s.Dead = true;
            Close = true;
            return {};
        }
        ++s.DataSent;
        return {reply(s, CmdData, rn, list)};
    }
    s.Out = list;
    QByteArray stat(1, '\0');
    PutU32(stat, quint32(list.size()));
    PutU32(stat, quint32(list.size()));
    PutU32(stat, 0);
    return {reply(s, AckOk, rn, stat)};
}

// The count restarts, so the Nth datagram after this call is the first one lost.
void FingerDeviceSimulator::SetLoseUdpReplies(int EveryNth)
{
    QMutexLocker lock(&m_mutex);
    m_loseEvery = EveryNth;
    m_udpSent = 0;
}

void FingerDeviceSimulator::SetClock(const QDateTime &When)
{
    setLocked(m_clock, When);
}

bool FingerDeviceSimulator::Enabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

QStringList FingerDeviceSimulator::Commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void FingerDeviceSimulator::ClearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

// The flag makes onTcpConnection abort connections already pending. Closing the listener makes the
// system refuse new ones; links already open stay up.
void FingerDeviceSimulator::SetTcpEnabled(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_tcpEnabled = on;
    if (m_server && m_context) {
        // A closed listener makes the system refuse the connection outright.
        QTcpServer *server = m_server;
        const quint16 port = m_port;
        // Unlocked before the blocking call, because handlers on the simulator thread take this
        // mutex and would otherwise wait on this thread for ever.
        lock.unlock();
        QMetaObject::invokeMethod(
            m_context,
            [server, port, on] {
                if (on && !server->isListening())
                    server->listen(QHostAddress::LocalHost, port);
                else if (!on)
                    server->close();
            },
            Qt::BlockingQueuedConnection);
    }
}

void FingerDeviceSimulator::SetDeclineConnect(bool on)
{
    setLocked(m_declineConnect, on);
}

void FingerDeviceSimulator::SetCommKey(std::optional<quint32> Key)
{
    setLocked(m_commKey, Key);
}

void FingerDeviceSimulator::SetReplyDelay(int ms)
{
    setLocked(m_delay, ms);
}

void FingerDeviceSimulator::SetBadChecksum(bool on)
{
    setLocked(m_badChecksum, on);
}

void FingerDeviceSimulator::SetDropAfterData(int Count)
{
    setLocked(m_dropAfterData, Count);
}

void FingerDeviceSimulator::SetDropOnCommand(const QString &Name, int Nth)
{
    QMutexLocker lock(&m_mutex);
    // An Nth of 0 or less clears the name, which turns the drop off; the count of matching
    // commands starts again.
    m_dropOn = Nth > 0 ? Name : QString();
    m_dropNth = Nth;
    m_dropSeen = 0;
}

void FingerDeviceSimulator::SetRecordLayout(int AttendanceSize, int UserSize)
{
    // Checked before taking the lock; any other size throws invalid_argument.
    if ((AttendanceSize != 40 && AttendanceSize != 16 && AttendanceSize != 8) || (UserSize != 72 && UserSize != 28))
        throw std::invalid_argument("no such record layout");
    QMutexLocker lock(&m_mutex);
    m_logSize = AttendanceSize;
    m_userSize = UserSize;
}

void FingerDeviceSimulator::SetDeclineClear(bool on)
{
    setLocked(m_declineClear, on);
}

void FingerDeviceSimulator::SetSilent(bool on)
{
    setLocked(m_silent, on);
}

void FingerDeviceSimulator::SetUdpLoss(int Percent, quint32 Seed)
{
    QMutexLocker lock(&m_mutex);
    m_lossPercent = Percent;
    // A seed of 0 becomes 1, because a zero state stays zero through the xorshift steps and would
    // lose the same way every time.
    m_lossState = Seed == 0 ? 1 : Seed;
}

void FingerDeviceSimulator::SetUdpReorder(int EveryNth)
{
    setLocked(m_reorderEvery, EveryNth);
}

void FingerDeviceSimulator::SetUdpDuplicate(int EveryNth)
{
    setLocked(m_duplicateEvery, EveryNth);
}

void FingerDeviceSimulator::SetLosePrepare(int EveryNth)
{
    QMutexLocker lock(&m_mutex);
    m_losePrepareEvery = EveryNth;
    // The count of prepares restarts, so the Nth prepare after this call is the one lost.
    m_prepares = 0;
}

void FingerDeviceSimulator::SetLogCountTold(bool Told, int Off)
{
    QMutexLocker lock(&m_mutex);
    // When Told is false, GET_FREE_SIZES is answered as an unknown command. Off is added to the
    // log count it reports.
    m_countTold = Told;
    m_countOff = Off;
}

void FingerDeviceSimulator::SetChunkAsData(bool on)
{
    setLocked(m_chunkAsData, on);
}

void FingerDeviceSimulator::SetDeclineDisable(bool on)
{
    setLocked(m_declineDisable, on);
}

void FingerDeviceSimulator::SetUdpDatagramData(int Bytes)
{
    // At least one byte per datagram, so dataReplies always moves forward.
    setLocked(m_udpPiece, std::max(1, Bytes));
}
