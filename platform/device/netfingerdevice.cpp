#include "netfingerdevice.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <algorithm>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

using namespace TerminalCodec;

Q_LOGGING_CATEGORY(lcDevice, "ky.device", QtWarningMsg)

namespace {
/// The largest list a terminal may announce (a million records of the
/// largest layout are 40 MB).
constexpr quint32 kMaxListBytes = 256u * 1024 * 1024;
/// The largest single template.
constexpr quint32 kMaxTemplateBytes = 0xFFFF;
/// The data of one datagram of a list over UDP.
constexpr int kUdpPiece = 1024;

QByteArray le16(quint16 v)
{
    QByteArray b;
    Put16(b, v);
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b;
    Put32(b, v);
    return b;
}
} // namespace

NetFingerDevice::NetFingerDevice() = default;

bool NetFingerDevice::udpRefused() const
{
#ifdef Q_OS_UNIX
    // The system's "port unreachable" answer to a datagram is kept as an
    // error of the socket, which the socket layer above does not report.
    char byte = 0;
    const qintptr fd = m_udp ? m_udp->socketDescriptor() : -1;
    if (fd < 0)
        return false;
    return ::recv(int(fd), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == ECONNREFUSED;
#else
    return false;
#endif
}

NetFingerDevice::~NetFingerDevice()
{
    DeviceDisconnect();
}

bool NetFingerDevice::IsConnected() const
{
    if (m_tcp)
        return m_tcp->state() == QAbstractSocket::ConnectedState;
    return m_udp != nullptr;
}

void NetFingerDevice::resetReads()
{
    m_logs.clear();
    m_logSize = 0;
    m_logUserIds.clear();
    m_nextLog = 0;
    m_users.clear();
    m_usersLoaded = false;
    m_userSize = UserRecordSize;
    m_nextUser = 0;
    m_templates.clear();
    m_templatesLoaded = false;
}

void NetFingerDevice::closeLink()
{
    m_sessionOpen = false;
    if (m_tcp) {
        m_tcp->abort();
        m_tcp.reset();
    }
    if (m_udp) {
        m_udp->abort();
        m_udp.reset();
    }
    m_stream.Clear();
}

void NetFingerDevice::fail(const QString &what, DeviceFailure kind)
{
    qCDebug(lcDevice, "failed: %s", qUtf8Printable(what));
    // A read stopped by the caller leaves a working link (answers still on
    // their way are dropped by their reply numbers): the terminal can be
    // freed and left properly. Every other failure closes it.
    if (kind != DeviceFailure::Cancelled)
        closeLink();
    resetReads();
    throw EDeviceError(QStringLiteral("Fingerprint terminal %1: %2").arg(m_peer, what), kind);
}

bool NetFingerDevice::connectTcp(const QHostAddress &address, quint16 port, bool &refused)
{
    m_tcp = std::make_unique<QTcpSocket>();
    m_tcp->connectToHost(address, port);
    if (m_tcp->waitForConnected(m_connectTimeout)) {
        // Requests are small and each waits for its answer: send at once.
        m_tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    refused = m_tcp->error() == QAbstractSocket::ConnectionRefusedError;
    m_lastConnectError = m_tcp->errorString();
    m_lastFailure = refused ? DeviceFailure::Refused : DeviceFailure::NoAnswer;
    m_tcp->abort();
    m_tcp.reset();
    return false;
}

bool NetFingerDevice::connectUdp(const QHostAddress &address, quint16 port)
{
    m_udp = std::make_unique<QUdpSocket>();
    m_udp->connectToHost(address, port);
    if (!m_udp->waitForConnected(m_connectTimeout)) {
        m_lastConnectError = m_udp->errorString();
        m_udp.reset();
        return false;
    }
    return true;
}

bool NetFingerDevice::DeviceConnect(const QString &IPAddress, int Port)
{
    DeviceDisconnect();
    resetReads();
    m_peer = IPAddress.trimmed() + QLatin1Char(':') + QString::number(Port);
    m_answerMs = -1;
    m_lastFailure = DeviceFailure::None;
    m_lastConnectError.clear();
    const QHostAddress address = ParseAddress(IPAddress);
    if (address.isNull() || Port < 1 || Port > 65535) {
        m_lastFailure = DeviceFailure::BadAddress;
        m_lastConnectError = QStringLiteral("not an address and port");
        return false;
    }
    bool refused = false;
    if (!connectTcp(address, quint16(Port), refused)) {
        // Older firmware answers on UDP only.
        if (!refused || !connectUdp(address, quint16(Port)))
            return false;
    }
    try {
        handshake();
    } catch (const EDeviceError &e) {
        // TCP refused and silence on UDP is a terminal that did not answer
        // in time (busy, slow, a lost datagram): "nothing listens" is only
        // what the system says when UDP is refused as well.
        m_lastFailure = e.Kind();
        m_lastConnectError = QString::fromStdString(e.what());
        closeLink();
        return false;
    }
    return true;
}

void NetFingerDevice::handshake()
{
    m_session = 0;
    m_reply = 0;
    // Over UDP the connect or its answer may be lost like any datagram: it
    // is sent again, within the connect's time. An answer to an earlier try
    // that comes late opens a session the terminal ends by itself; its
    // packets carry reply number 0 and are dropped as late answers later.
    const int tries = m_udp ? attempts() : 1;
    std::optional<Packet> answer;
    for (int attempt = 1; !answer; ++attempt) {
        sendPacket(CmdConnect, {}, m_reply);
        answer = receiveWithin(std::max(1, m_connectTimeout / tries));
        if (!answer) {
            qCDebug(lcDevice, "connect unanswered, try %d of %d", attempt, tries);
            if (attempt >= tries)
                fail(QStringLiteral("no answer within %1 ms").arg(m_connectTimeout), DeviceFailure::NoAnswer);
        }
    }
    const Packet p = *answer;
    m_session = p.Session;
    ++m_reply;
    if (p.Command == AckUnauth) {
        // A terminal with the communication key 0 still asks for it; any
        // other key is one the program does not know.
        const Packet auth = request(CmdAuth, le32(0));
        if (auth.Command != AckOk)
            fail(QStringLiteral("the terminal wants a communication key"), DeviceFailure::CommKey);
    } else if (p.Command != AckOk) {
        fail(QStringLiteral("the terminal declined the connection (code %1)").arg(p.Command), DeviceFailure::Declined);
    }
    // Tells the terminal that a program (not its own menu) is talking.
    request(CmdOptionsWrq, QByteArrayLiteral("SDKBuild=1") + '\0');
    m_sessionOpen = true;
}

DeviceFailure NetFingerDevice::refusedKind() const
{
    // Refused on a link that worked: the terminal went away under it
    // (restarting), which "nothing listens there" would misname.
    return m_sessionOpen ? DeviceFailure::Restarted : DeviceFailure::Refused;
}

void NetFingerDevice::answerKind(const Packet &p, const char *what)
{
    if (p.Command == AckUnauth)
        fail(QStringLiteral("the terminal no longer knows the session"), DeviceFailure::Restarted);
    if (p.Command == AckError || p.Command == AckUnknown)
        fail(QStringLiteral("the terminal refused %1 (code %2)").arg(QLatin1String(what)).arg(p.Command),
             DeviceFailure::SizeRefused);
}

void NetFingerDevice::sendPacket(quint16 command, const QByteArray &data, quint16 reply)
{
    const QByteArray payload = BuildPayload(command, m_session, reply, data);
    qCDebug(lcDevice, "-> command %u, reply %u, %lld bytes", command, reply, qlonglong(data.size()));
    if (m_tcp) {
        m_tcp->write(Frame(payload));
        while (m_tcp->bytesToWrite() > 0) {
            if (!m_tcp->waitForBytesWritten(m_replyTimeout))
                fail(QStringLiteral("could not send: %1").arg(m_tcp->errorString()));
        }
    } else if (m_udp) {
        if (m_udp->write(payload) != payload.size())
            fail(QStringLiteral("could not send: %1").arg(m_udp->errorString()),
                 m_udp->error() == QAbstractSocket::ConnectionRefusedError ? refusedKind() : DeviceFailure::Broken);
    } else {
        fail(QStringLiteral("not connected"));
    }
}

NetFingerDevice::Packet NetFingerDevice::receive(int timeoutMs)
{
    const std::optional<Packet> p = receiveWithin(timeoutMs);
    if (!p)
        fail(QStringLiteral("no answer within %1 ms").arg(timeoutMs),
             m_reply == 0 ? DeviceFailure::NoAnswer : DeviceFailure::Broken);
    return *p;
}

std::optional<NetFingerDevice::Packet> NetFingerDevice::receiveWithin(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        std::optional<QByteArray> payload;
        if (m_tcp) {
            try {
                payload = m_stream.Next();
            } catch (const std::exception &e) {
                fail(QString::fromLatin1(e.what()), DeviceFailure::Damaged);
            }
            if (!payload) {
                if (m_tcp->bytesAvailable() > 0) {
                    m_stream.Append(m_tcp->readAll());
                    continue;
                }
                if (m_tcp->state() != QAbstractSocket::ConnectedState)
                    fail(QStringLiteral("the terminal closed the connection"));
                if (deadline.hasExpired())
                    return std::nullopt;
                if (!m_tcp->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                    && m_tcp->state() != QAbstractSocket::ConnectedState)
                    fail(QStringLiteral("the terminal closed the connection"));
                continue;
            }
        } else if (m_udp) {
            // (Asked before the socket layer looks, which would swallow it.)
            if (udpRefused() || m_udp->error() == QAbstractSocket::ConnectionRefusedError)
                fail(QStringLiteral("nothing answers on UDP"), refusedKind());
            if (!m_udp->hasPendingDatagrams()) {
                if (deadline.hasExpired())
                    return std::nullopt;
                if (m_udp->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                    && !m_udp->hasPendingDatagrams())
                    QThread::msleep(1); // readable without a datagram: do not spin
                continue;
            }
            payload = m_udp->receiveDatagram().data();
        } else {
            fail(QStringLiteral("not connected"));
        }
        bool sumOk = false;
        const std::optional<Packet> p = ParsePayload(*payload, &sumOk);
        if (!p)
            fail(QStringLiteral("a packet shorter than its header"), DeviceFailure::Damaged);
        qCDebug(lcDevice, "<- answer %u, reply %u, %lld bytes%s", p ? p->Command : 0, p ? p->Reply : 0,
                p ? qlonglong(p->Data.size()) : 0LL, sumOk ? "" : ", bad checksum");
        // A damaged packet ends the transfer at once: asking for it again
        // would trust a link that damages what it carries.
        if (!sumOk)
            fail(QStringLiteral("a damaged packet (checksum)"), DeviceFailure::Damaged);
        if (p->Command == CmdRegEvent) {
            // A realtime event: acknowledged and otherwise ignored.
            sendPacket(AckOk, {}, 0);
            continue;
        }
        return *p;
    }
}

int NetFingerDevice::attemptTimeout() const
{
    return m_udp ? std::min(m_replyTimeout, m_udpAttemptTimeout) : m_replyTimeout;
}

int NetFingerDevice::attempts() const
{
    return m_udp ? m_udpAttempts : 1;
}

NetFingerDevice::Packet NetFingerDevice::request(quint16 command, const QByteArray &data)
{
    // Over UDP a lost command or answer is asked for again, each time under
    // a new reply number; a late answer to an earlier try of this request
    // is its answer too (a terminal slower than one try's wait), one to an
    // earlier request is dropped. Over TCP nothing is lost, and silence is
    // a broken link.
    const quint16 first = m_reply;
    for (int attempt = 1;; ++attempt) {
        sendPacket(command, data, m_reply);
        QDeadlineTimer deadline(attemptTimeout());
        for (;;) {
            const std::optional<Packet> p = receiveBefore(deadline);
            if (!p)
                break;
            if (quint16(p->Reply - first) > quint16(m_reply - first))
                continue; // a late answer to an earlier request
            ++m_reply;
            // "Unauthorised" to a command of a session that was open: the
            // terminal has forgotten it, it restarted.
            if (p->Command == AckUnauth && command != CmdAuth && m_sessionOpen)
                fail(QStringLiteral("the terminal no longer knows the session"), DeviceFailure::Restarted);
            return *p;
        }
        qCDebug(lcDevice, "command %u unanswered, try %d of %d", command, attempt, attempts());
        if (attempt >= attempts())
            fail(QStringLiteral("no answer after %1 tries").arg(attempt),
                 m_reply == 0 ? DeviceFailure::NoAnswer : DeviceFailure::Broken);
        ++m_reply;
    }
}

bool NetFingerDevice::command(quint16 cmd, const QByteArray &data)
{
    if (!IsConnected())
        return false;
    return request(cmd, data).Command == AckOk;
}

std::optional<QByteArray> NetFingerDevice::receiveData(quint32 size, quint16 reply, const QDeadlineTimer &deadline)
{
    QByteArray out;
    out.reserve(qsizetype(size)); // the caller checked it against what it asked for
    for (;;) {
        const std::optional<Packet> next = receiveBefore(deadline);
        if (!next) {
            if (m_udp)
                return std::nullopt; // a datagram was lost: the caller asks again
            fail(QStringLiteral("no answer within %1 ms").arg(m_replyTimeout));
        }
        const Packet &p = *next;
        if (p.Reply != reply)
            continue;
        if (p.Command == CmdData) {
            if (quint32(out.size()) + quint32(p.Data.size()) > size)
                fail(QStringLiteral("more data than announced"));
            out.append(p.Data);
            continue;
        }
        if (p.Command == AckOk) {
            if (quint32(out.size()) != size && m_udp)
                return std::nullopt; // a datagram of the chunk was lost
            if (quint32(out.size()) != size)
                fail(QStringLiteral("%1 of %2 bytes arrived").arg(out.size()).arg(size));
            return out;
        }
        fail(QStringLiteral("unexpected packet %1 in a data transfer").arg(p.Command));
    }
}

void NetFingerDevice::readChunkTcp(quint32 offset, quint32 size, QByteArray &out)
{
    const quint16 rn = m_reply;
    sendPacket(CmdDataRdy, le32(offset) + le32(size), rn);
    const QDeadlineTimer deadline(m_replyTimeout);
    const Packet p = receiveReply(rn, deadline);
    ++m_reply;
    if (p.Command == CmdData) {
        // Some firmware answers a chunk at once with its data.
        if (quint32(p.Data.size()) != size)
            fail(QStringLiteral("a data chunk of %1 bytes where %2 were asked").arg(p.Data.size()).arg(size),
                 DeviceFailure::SizeRefused);
        out.append(p.Data);
        return;
    }
    answerKind(p, "a chunk");
    if (p.Command != CmdPrepareData || p.Data.size() < 4)
        fail(QStringLiteral("no data after the ready signal (code %1)").arg(p.Command), DeviceFailure::Damaged);
    const quint32 announced = Get32(p.Data.constData());
    if (announced == 0 || announced > size)
        fail(QStringLiteral("a data chunk of %1 bytes where %2 were asked").arg(announced).arg(size),
             DeviceFailure::SizeRefused);
    out.append(*receiveData(announced, rn, deadline));
}

NetFingerDevice::Packet NetFingerDevice::receiveReply(quint16 Reply, const QDeadlineTimer &Deadline)
{
    for (;;) {
        const std::optional<Packet> p = receiveBefore(Deadline);
        if (!p)
            fail(QStringLiteral("no answer within %1 ms").arg(m_replyTimeout));
        if (p->Reply == Reply)
            return *p;
    }
}

void NetFingerDevice::progress(quint32 done, quint32 total, const QDeadlineTimer &whole)
{
    if (m_onBytes && !m_onBytes(done, total))
        fail(QStringLiteral("the read was stopped"), DeviceFailure::Cancelled);
    if (whole.hasExpired())
        fail(QStringLiteral("the list was not read within %1 s").arg(m_readTimeout / 1000), DeviceFailure::TooLong);
}

void NetFingerDevice::readPiecesUdp(quint32 total, QByteArray &out, const QDeadlineTimer &whole)
{
    // A datagram carries no offset: a piece is one datagram of data, placed
    // by the reply number of the request that asked for it. Every try gets a
    // reply number of its own; an answer to any try of a piece still asked
    // for counts, one to a piece already placed (late, or sent twice) is
    // dropped. Several pieces are asked for at once: their number (the
    // window) grows by one per piece that came until the first loss, then by
    // one per window's worth, and halves at each loss.
    constexpr int kMaxTries = 16;
    constexpr double kMinWaitMs = 25;
    struct Piece
    {
        quint32 At = 0, Size = 0;
        int Tries = 0;
        QElapsedTimer Sent;    // since its latest try
        QDeadlineTimer TryDue; // when its latest try counts as lost
        QDeadlineTimer Due;    // when the piece is given up
        quint32 Smaller = 0;   // the largest part of an answer cut into datagrams
    };
    QList<QPair<quint32, quint32>> todo{{0, total}}; // ranges still to ask for
    QHash<quint16, int> byReply;                     // reply number -> piece
    QHash<int, Piece> flying;
    int nextId = 0;
    quint32 pieceSize = quint32(std::min(m_chunkSize, kUdpPiece));
    quint32 done = 0;
    double window = std::min(4, m_maxInFlight);
    bool lostOnce = false;

    const auto waitFor = [&](int tries) {
        // Until the terminal has shown its pace, the first try waits as long
        // as any command; then a few times its slowest recent answer, longer
        // with each try.
        const double base = m_answerMs < 0 ? attemptTimeout() : std::max(kMinWaitMs, 4 * m_answerMs);
        return qint64(std::min<double>(m_replyTimeout, base * (1 << std::min(tries - 1, 4))));
    };
    const auto send = [&](int id) {
        Piece &p = flying[id];
        ++p.Tries;
        if (p.Tries > kMaxTries)
            fail(QStringLiteral("a data piece lost %1 times").arg(kMaxTries));
        if (p.Tries > 1)
            qCDebug(lcDevice, "piece at %u (%u bytes) asked again, try %d", p.At, p.Size, p.Tries);
        const quint16 rn = m_reply++;
        byReply.insert(rn, id);
        p.Sent.start();
        p.TryDue = QDeadlineTimer(std::min(waitFor(p.Tries), std::max<qint64>(0, p.Due.remainingTime())));
        sendPacket(CmdDataRdy, le32(p.At) + le32(p.Size), rn);
    };
    const auto forget = [&](int id) {
        for (auto it = byReply.begin(); it != byReply.end();)
            it = it.value() == id ? byReply.erase(it) : std::next(it);
        flying.remove(id);
    };
    // The terminal sends less per datagram than asked: everything not yet
    // placed is asked again in pieces of its datagrams' size (whose order
    // within one answer would not be known).
    const auto smaller = [&](quint32 size) {
        qCDebug(lcDevice, "datagrams of %u bytes: pieces made smaller", size);
        pieceSize = size;
        for (const Piece &p : std::as_const(flying))
            todo.prepend({p.At, p.Size});
        flying.clear();
        byReply.clear();
    };

    while (done < total) {
        // One piece at a time until the terminal has shown its pace: a
        // terminal that answers slowly, one request after the other, would
        // otherwise get tries again before it has answered the first ones.
        const int room = m_answerMs < 0 ? 1 : int(window);
        while (flying.size() < room && !todo.isEmpty()) {
            auto &[at, left] = todo.first();
            Piece p;
            p.At = at;
            p.Size = std::min(pieceSize, left);
            p.Due = QDeadlineTimer(m_replyTimeout);
            at += p.Size;
            left -= p.Size;
            if (left == 0)
                todo.removeFirst();
            const int id = nextId++;
            flying.insert(id, p);
            send(id);
        }
        // Wait for the first try that is due.
        QDeadlineTimer due = QDeadlineTimer::Forever;
        for (const Piece &p : std::as_const(flying))
            if (p.TryDue < due)
                due = p.TryDue;
        if (whole < due)
            due = whole;
        // Short waits, so that a stop asked for is seen soon.
        const QDeadlineTimer soon(250);
        if (soon < due)
            due = soon;
        const std::optional<Packet> next = receiveBefore(due);
        if (!next) {
            progress(done, total, whole);
            // Every try past its wait is lost: asked again, the window halved.
            QList<int> late;
            for (auto it = flying.cbegin(); it != flying.cend(); ++it)
                if (it->TryDue.hasExpired())
                    late << it.key();
            for (int id : std::as_const(late)) {
                Piece &p = flying[id];
                if (p.Smaller > 0) {
                    smaller(p.Smaller);
                    break;
                }
                if (p.Due.hasExpired())
                    fail(QStringLiteral("a data piece not complete within %1 ms").arg(m_replyTimeout));
                send(id);
            }
            if (!late.isEmpty()) {
                window = std::max(1.0, window / 2);
                lostOnce = true;
            }
            continue;
        }
        const Packet &p = *next;
        const auto mine = byReply.constFind(p.Reply);
        if (mine == byReply.cend())
            continue; // an answer to a piece placed already, late or sent twice
        const int id = *mine;
        Piece &piece = flying[id];
        if (p.Command == CmdData) {
            if (quint32(p.Data.size()) < piece.Size && !p.Data.isEmpty()) {
                // The largest part of this answer tells the size (its last
                // part may be shorter and come first).
                piece.Smaller = std::max(piece.Smaller, quint32(p.Data.size()));
                continue;
            }
            if (quint32(p.Data.size()) != piece.Size)
                fail(QStringLiteral("a datagram of %1 bytes where one of %2 was asked")
                         .arg(p.Data.size())
                         .arg(piece.Size),
                     DeviceFailure::SizeRefused);
            std::memcpy(out.data() + piece.At, p.Data.constData(), piece.Size);
            done += piece.Size;
            // The slowest recent answer, forgotten slowly.
            m_answerMs = std::max(double(piece.Sent.elapsed()), m_answerMs * 0.9);
            forget(id);
            window = std::min<double>(m_maxInFlight, window + (lostOnce ? 1.0 / window : 1.0));
            progress(done, total, whole);
            continue;
        }
        if (p.Command == CmdPrepareData) {
            if (p.Data.size() < 4 || Get32(p.Data.constData()) != piece.Size)
                fail(QStringLiteral("a data chunk of %1 bytes where %2 were asked")
                         .arg(p.Data.size() < 4 ? 0 : Get32(p.Data.constData()))
                         .arg(piece.Size),
                     DeviceFailure::SizeRefused);
            continue;
        }
        if (p.Command == AckOk) {
            if (piece.Smaller > 0)
                smaller(piece.Smaller);
            continue; // the end of the answer: its data may still come, out of order
        }
        answerKind(p, "a piece");
        fail(QStringLiteral("no data after the ready signal (code %1)").arg(p.Command), DeviceFailure::Damaged);
    }
}

QByteArray NetFingerDevice::readLarge(const QByteArray &what)
{
    const QDeadlineTimer whole(m_readTimeout);
    const Packet first = request(CmdDataWrrq, what);
    if (first.Command == CmdData)
        return first.Data; // small enough to come at once
    answerKind(first, "the read");
    if (first.Command != AckOk || first.Data.size() < 5)
        fail(QStringLiteral("the terminal refused the read (code %1)").arg(first.Command), DeviceFailure::Damaged);
    const quint32 total = Get32(first.Data.constData() + 1);
    // Checked before anything is reserved: a million records of the largest
    // layout take 40 MB.
    if (total > kMaxListBytes)
        fail(QStringLiteral("the terminal announces a list of %1 bytes").arg(total), DeviceFailure::SizeRefused);
    qCDebug(lcDevice, "list of %u bytes announced", total);
    QByteArray out;
    progress(0, total, whole);
    if (m_udp) {
        out.resize(qsizetype(total));
        readPiecesUdp(total, out, whole);
    } else {
        out.reserve(qsizetype(total));
        while (quint32(out.size()) < total) {
            const quint32 at = quint32(out.size());
            readChunkTcp(at, std::min<quint32>(quint32(m_chunkSize), total - at), out);
            progress(quint32(out.size()), total, whole);
        }
    }
    request(CmdFreeData);
    return out;
}

bool NetFingerDevice::DeviceRegisterEvents(int, int EventMask)
{
    return command(CmdRegEvent, le32(quint32(EventMask)));
}

bool NetFingerDevice::DeviceEnable(int, bool Enabled)
{
    return command(Enabled ? CmdEnableDevice : CmdDisableDevice);
}

std::optional<quint32> NetFingerDevice::recordCount(int at)
{
    // Older firmware may not know the command: the list's size decides then.
    const Packet p = request(CmdGetFreeSizes);
    if (p.Command != AckOk || p.Data.size() < at + 4)
        return std::nullopt;
    return Get32(p.Data.constData() + at);
}

namespace {
/// The terminals' time stamp of a date-time (seconds in months of 31 days).
quint32 stampOf(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    if (d.year() < 2000)
        return 0;
    return quint32(((((d.year() - 2000) * 12 + d.month() - 1) * 31 + d.day() - 1) * 24 + t.hour()) * 60
                   + t.minute())
               * 60
           + quint32(t.second());
}

/// True when a record of the given layout can be a scan: a user named, a
/// real date-time from Earliest to Latest.
bool plausibleRecord(const char *entry, int size, quint32 earliest, quint32 latest)
{
    const AttendanceRecord r = DecodeAttendance(entry, size);
    if (r.Time == 0 || r.Time < earliest || r.Time > latest)
        return false;
    const TimeFields t = DecodeTime(r.Time);
    if (!QDate::isValid(t.Year, t.Month, t.Day))
        return false;
    if (size == AttendanceRecordSizeShort)
        return r.UserSn != 0;
    if (size == AttendanceRecordSizeExtended)
        return Get32(entry) != 0;
    // The id text: printable, ended by zeros only.
    const char *id = entry + 2;
    int n = 0;
    while (n < UserIdWidth && id[n] != '\0') {
        if (uchar(id[n]) < 0x20 || id[n] == 0x7f)
            return false;
        ++n;
    }
    if (n == 0)
        return false;
    for (int i = n; i < UserIdWidth; ++i)
        if (id[i] != '\0')
            return false;
    return true;
}
} // namespace

int NetFingerDevice::logLayout(const QByteArray &data, std::optional<quint32> count)
{
    static constexpr int kSizes[] = {AttendanceRecordSize, AttendanceRecordSizeExtended, AttendanceRecordSizeShort};
    const quint32 bytes = ListSize(data);
    if (data.size() < 4 || qsizetype(bytes) != data.size() - 4)
        fail(QStringLiteral("attendance list of %1 bytes says it holds %2").arg(data.size()).arg(bytes));
    if (bytes == 0)
        return AttendanceRecordSize;
    if (count && *count > 0)
        for (int size : kSizes)
            if (quint64(*count) * quint64(size) == bytes) {
                qCDebug(lcDevice, "attendance layout %d bytes from %u records", size, *count);
                return size;
            }
    // The count is missing or fits no layout: every layout that divides the
    // list is tried, and the one whose records are plausible for a clear
    // majority (more than half of them, in no other layout as well) is
    // taken. Scans from the twenty years before the limit: records read in
    // the wrong layout decode to times of the year 2000 or past the limit.
    // The few records of the layout taken that are not plausible (a clock
    // gone ahead, a zero time) are handed out as they are, for the caller
    // to keep apart and name.
    const QDateTime limit = m_latest.isValid() ? m_latest : QDateTime::currentDateTime().addDays(1);
    const quint32 latest = stampOf(limit);
    const quint32 earliest = std::max<quint32>(1, stampOf(limit.addYears(-20)));
    QList<int> majority;
    QStringList tried;
    for (int size : kSizes) {
        if (bytes % quint32(size) != 0)
            continue;
        qsizetype good = 0;
        for (qsizetype pos = 4; pos < data.size(); pos += size)
            good += plausibleRecord(data.constData() + pos, size, earliest, latest) ? 1 : 0;
        const qsizetype records = qsizetype(bytes / quint32(size));
        tried << QStringLiteral("%1 (%2 of %3 plausible)").arg(size).arg(good).arg(records);
        if (good * 2 > records)
            majority << size;
    }
    qCDebug(lcDevice, "attendance list of %u bytes, record count %s: layouts %s", bytes,
            count ? qPrintable(QString::number(*count)) : "not told", qPrintable(tried.join(QStringLiteral(", "))));
    if (majority.size() == 1)
        return majority.first();
    const QString told = count ? QStringLiteral("%1 records").arg(*count) : QStringLiteral("no record count");
    if (majority.isEmpty())
        fail(QStringLiteral("attendance list of %1 bytes (%2): no layout gives mostly plausible records")
                 .arg(bytes)
                 .arg(told),
             DeviceFailure::Layout);
    fail(QStringLiteral("attendance list of %1 bytes (%2): %3 layouts give mostly plausible records")
             .arg(bytes)
             .arg(told)
             .arg(majority.size()),
         DeviceFailure::Layout);
}

std::optional<int> NetFingerDevice::DeviceGetLogCount(int)
{
    if (!IsConnected())
        return std::nullopt;
    std::optional<quint32> count = recordCount(FreeSizesLogsAt);
    if (!count && m_logSize > 0) {
        // Firmware that does not tell its count: the size of the list it
        // would send, in the layout of the last read, without the list.
        const Packet first = request(CmdDataWrrq, ReadRequestAttendance());
        quint32 bytes = 0;
        if (first.Command == CmdData && first.Data.size() >= 4) {
            bytes = ListSize(first.Data);
        } else {
            answerKind(first, "the read");
            if (first.Command != AckOk || first.Data.size() < 5)
                fail(QStringLiteral("the terminal refused the read (code %1)").arg(first.Command),
                     DeviceFailure::Damaged);
            const quint32 total = Get32(first.Data.constData() + 1);
            bytes = total >= 4 ? total - 4 : 0;
            request(CmdFreeData);
        }
        count = bytes / quint32(m_logSize);
    }
    if (!count || *count > quint32(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(*count);
}

bool NetFingerDevice::DeviceReadLogs(int)
{
    m_logs.clear();
    m_nextLog = 0;
    if (!IsConnected())
        return false;
    const std::optional<quint32> count = recordCount(FreeSizesLogsAt);
    // Progress in records: by the record count where it fits the list,
    // else as many records of the largest layout.
    struct Reset
    {
        std::function<bool(quint32, quint32)> &f;
        ~Reset() { f = nullptr; }
    } reset{m_onBytes};
    if (m_progress)
        m_onBytes = [this, count](quint32 done, quint32 total) {
            const quint32 bytes = total >= 4 ? total - 4 : total;
            const quint32 each = count && *count > 0 && bytes % *count == 0 && bytes / *count > 0
                                     ? bytes / *count
                                     : quint32(AttendanceRecordSize);
            return m_progress(qint64(done) / each, qint64(bytes) / each);
        };
    QByteArray data = readLarge(ReadRequestAttendance());
    m_logSize = logLayout(data, count);
    data.remove(0, 4);
    m_logs = std::move(data);
    // The short layout names the user by sn only; the user list maps it.
    m_logUserIds.clear();
    if (m_logSize == AttendanceRecordSizeShort && !m_logs.isEmpty()) {
        if (!m_usersLoaded)
            loadUsers();
        for (const UserRecord &u : std::as_const(m_users))
            m_logUserIds.insert(u.Sn, u.UserId);
    }
    return !m_logs.isEmpty();
}

bool NetFingerDevice::DeviceNextLog(int, QString &EnrollNumber, int &VerifyMode, int &InOutMode, int &Year,
                                    int &Month, int &Day, int &Hour, int &Minute, int &Second, int &WorkCode)
{
    if (m_logSize == 0 || m_nextLog + m_logSize > m_logs.size())
        return false;
    const AttendanceRecord r = DecodeAttendance(m_logs.constData() + m_nextLog, m_logSize);
    m_nextLog += m_logSize;
    const TimeFields t = DecodeTime(r.Time);
    EnrollNumber = m_logSize == AttendanceRecordSizeShort ? m_logUserIds.value(r.UserSn, QString::number(r.UserSn))
                                                          : r.UserId;
    VerifyMode = r.VerifyType;
    InOutMode = r.VerifyState;
    Year = t.Year;
    Month = t.Month;
    Day = t.Day;
    Hour = t.Hour;
    Minute = t.Minute;
    Second = t.Second;
    WorkCode = int(r.WorkCode);
    return true;
}

std::optional<QDateTime> NetFingerDevice::DeviceGetTime(int)
{
    if (!IsConnected())
        return std::nullopt;
    const Packet p = request(CmdGetTime);
    if (p.Command != AckOk || p.Data.size() < 4)
        return std::nullopt;
    const TimeFields t = DecodeTime(Get32(p.Data.constData()));
    const QDateTime when(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second));
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

bool NetFingerDevice::DeviceClearLogs(int)
{
    return command(CmdClearAttLog);
}

bool NetFingerDevice::DeviceRefresh(int)
{
    return command(CmdRefreshData);
}

void NetFingerDevice::loadUsers()
{
    const std::optional<quint32> count = recordCount(FreeSizesUsersAt);
    const QByteArray data = readLarge(ReadRequestUsers());
    const quint32 size = ListSize(data);
    const int each = PickRecordSize(size, count, {UserRecordSize, UserRecordSizeShort});
    if (data.size() < 4 || qsizetype(size) != data.size() - 4 || each == 0)
        fail(QStringLiteral("user list of %1 bytes in an unknown layout").arg(data.size()));
    // An empty list tells no layout: the one seen before stays.
    if (size > 0)
        m_userSize = each;
    m_users.clear();
    for (quint32 pos = 4; pos < size + 4; pos += quint32(each))
        m_users.append(DecodeUser(data.constData() + pos, each));
    m_usersLoaded = true;
}

const UserRecord *NetFingerDevice::userById(const QString &id) const
{
    for (const UserRecord &u : m_users)
        if (u.UserId == id)
            return &u;
    return nullptr;
}

bool NetFingerDevice::DeviceReadUsers(int)
{
    m_nextUser = 0;
    if (!IsConnected())
        return false;
    loadUsers();
    return true;
}

bool NetFingerDevice::DeviceNextUser(int, QString &EnrollNumber, QString &Name, QString &Password, int &Privilege,
                                     bool &Enabled)
{
    if (m_nextUser >= m_users.size())
        return false;
    const UserRecord &u = m_users.at(m_nextUser++);
    EnrollNumber = u.UserId;
    Name = u.Name;
    // Keypad passwords stay on the terminal: the program never needs them.
    Password.clear();
    Privilege = u.Privilege;
    Enabled = u.Enabled;
    return true;
}

bool NetFingerDevice::DeviceReadTemplates(int)
{
    if (!IsConnected())
        return false;
    const QByteArray data = readLarge(ReadRequestTemplates());
    QList<TemplateRecord> list;
    if (!DecodeTemplates(data, list))
        fail(QStringLiteral("template list of %1 bytes in an unknown layout").arg(data.size()));
    m_templates.clear();
    for (const TemplateRecord &t : list)
        m_templates.insert({t.UserSn, t.Finger}, t);
    m_templatesLoaded = true;
    return true;
}

bool NetFingerDevice::DeviceGetTemplate(int, const QString &EnrollNumber, int FingerIndex, int &Flag,
                                        QString &Template, int &Length)
{
    if (!IsConnected() || FingerIndex < 0 || FingerIndex > 9)
        return false;
    if (!m_usersLoaded)
        loadUsers();
    const UserRecord *u = userById(EnrollNumber);
    if (!u)
        return false;
    TemplateRecord found;
    if (m_templatesLoaded) {
        const auto it = m_templates.constFind({u->Sn, FingerIndex});
        if (it == m_templates.cend())
            return false;
        found = *it;
    } else {
        // One finger of one user, asked for on its own.
        sendPacket(CmdUserTempRrq, le16(u->Sn) + char(FingerIndex), m_reply);
        const QDeadlineTimer deadline(m_replyTimeout);
        const Packet p = receiveReply(m_reply, deadline);
        if (p.Command == CmdData) {
            found.Template = p.Data;
        } else if (p.Command == CmdPrepareData && p.Data.size() >= 4) {
            const quint32 announced = Get32(p.Data.constData());
            if (announced > kMaxTemplateBytes)
                fail(QStringLiteral("the terminal announces a template of %1 bytes").arg(announced),
                     DeviceFailure::SizeRefused);
            const std::optional<QByteArray> data = receiveData(announced, m_reply, deadline);
            if (!data)
                fail(QStringLiteral("a template arrived in part"));
            found.Template = *data;
        } else {
            ++m_reply;
            return false;
        }
        ++m_reply;
        if (found.Template.isEmpty())
            return false;
    }
    Flag = found.Flag;
    Template = QString::fromLatin1(found.Template.toBase64());
    Length = int(found.Template.size());
    return true;
}

bool NetFingerDevice::DeviceClearData(int, int DataFlag)
{
    if (!IsConnected())
        return false;
    const bool ok = DataFlag == 1 ? command(CmdClearAttLog) : command(CmdClearData, QByteArray(1, char(DataFlag)));
    if (ok && (DataFlag == 2 || DataFlag == 5)) {
        m_templates.clear();
        m_templatesLoaded = true;
        if (DataFlag == 5) {
            m_users.clear();
            m_usersLoaded = true;
        }
    }
    return ok;
}

bool NetFingerDevice::DeviceSetUser(int, const QString &EnrollNumber, const QString &Name, const QString &Password,
                                    int Privilege, bool Enabled)
{
    if (!IsConnected() || EnrollNumber.isEmpty())
        return false;
    if (!m_usersLoaded)
        loadUsers();
    // An id the terminal's layout cannot hold as it is is refused, never cut.
    if (!UserIdFits(EnrollNumber, m_userSize))
        return false;
    UserRecord u;
    if (const UserRecord *old = userById(EnrollNumber)) {
        u = *old;
    } else {
        quint16 top = 0;
        for (const UserRecord &x : m_users)
            top = std::max(top, x.Sn);
        if (top == 0xFFFF)
            return false;
        u.Sn = quint16(top + 1);
        u.UserId = EnrollNumber;
    }
    u.Name = Name;
    u.Password = Password.toLatin1().left(8);
    u.Privilege = Privilege;
    u.Enabled = Enabled;
    if (!command(CmdUserWrq, EncodeUser(u, m_userSize)))
        return false;
    bool replaced = false;
    for (UserRecord &x : m_users)
        if (x.Sn == u.Sn) {
            x = u;
            replaced = true;
        }
    if (!replaced)
        m_users.append(u);
    return true;
}

bool NetFingerDevice::DeviceSetTemplate(int, const QString &EnrollNumber, int FingerIndex, int Flag,
                                        const QString &Template)
{
    if (!IsConnected() || FingerIndex < 0 || FingerIndex > 9)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(Template.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > 0xFFFF - 6)
        return false;
    const QByteArray bytes = decoded.decoded;
    if (!m_usersLoaded)
        loadUsers();
    const UserRecord *u = userById(EnrollNumber);
    if (!u)
        return false;
    // Flag 0 marks an invalid finger on the terminal: a template sent without
    // a flag of its own is a valid one.
    const int flag = Flag == 0 ? 1 : Flag;
    const quint16 sn = u->Sn;
    if (!command(CmdPrepareData, le16(quint16(bytes.size())) + le16(0)))
        return false;
    if (!command(CmdData, bytes)) {
        request(CmdFreeData);
        return false;
    }
    request(CmdChecksumBuffer);
    const bool ok = command(CmdTmpWrite, le16(sn) + char(FingerIndex) + char(flag) + le16(quint16(bytes.size())));
    request(CmdFreeData);
    if (ok) {
        TemplateRecord t;
        t.UserSn = sn;
        t.Finger = FingerIndex;
        t.Flag = flag;
        t.Template = bytes;
        m_templates.insert({sn, FingerIndex}, t);
    }
    return ok;
}

void NetFingerDevice::DeviceDisconnect()
{
    if (IsConnected()) {
        try {
            const QByteArray payload = BuildPayload(CmdExit, m_session, m_reply);
            if (m_tcp) {
                m_tcp->write(Frame(payload));
                m_tcp->waitForBytesWritten(300);
            } else {
                m_udp->write(payload);
            }
        } catch (...) {
        }
    }
    closeLink();
}
