#pragma once

#include "fingerdevice.h"
#include "terminalcodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QUdpSocket;

/// A fingerprint terminal reached over the network with the terminals'
/// binary protocol: TCP first, UDP when the terminal refuses TCP (older
/// firmware). Calls block the calling thread until the terminal answers,
/// never longer than the timeouts: ConnectTimeout for opening the link and
/// the connect answer, ReplyTimeout for each answer after it (one deadline
/// per answer: packets of other requests do not extend it).
///
/// Over UDP a large list is asked for in pieces of one datagram each, so
/// that every datagram's place in the list is the offset its request named:
/// datagrams that come out of order, twice or late are placed right or
/// dropped, and a lost one costs one small request again. Several pieces are
/// asked for at once, so that a slow link does not cost a round trip per
/// piece: their number grows while the answers come and halves when one is
/// lost (the link's room, found as it goes). The wait before a piece is asked
/// again follows how fast the terminal has been answering. A damaged
/// datagram ends the read: a link that damages one may damage what the
/// checksum does not catch.
///
/// One overall time (ReadTimeout) bounds the read of a whole list, and a
/// progress callback (DeviceSetProgress) is told the records read and may
/// stop the read.
///
/// The command and answer of every exchange are logged under the category
/// "ky.device" (debug level, off by default): codes, reply numbers, sizes
/// and retries, never the data itself.
///
/// The attendance records, users and templates are read whole (in chunks
/// for a large list) by DeviceReadLogs, DeviceReadUsers and
/// DeviceReadTemplates and then handed out one by one, so a link that breaks
/// half-way through is reported by the read itself, never as a short list.
/// Templates travel as binary and are given to the caller as base64 text;
/// DeviceSetTemplate takes that text back.
class NetFingerDevice : public IFingerDevice
{
public:
    NetFingerDevice();
    ~NetFingerDevice() override;

    int ConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    int ReplyTimeout() const { return m_replyTimeout; }
    void SetReplyTimeout(int ms) { m_replyTimeout = ms; }
    /// Over UDP: how often a command or a chunk of a list is sent before the
    /// transfer is given up, and how long each try waits for its answer.
    void SetUdpRetries(int Attempts, int AttemptMs)
    {
        m_udpAttempts = std::max(1, Attempts);
        m_udpAttemptTimeout = AttemptMs;
    }
    /// The largest piece of a large list asked for at once (over UDP at
    /// most one datagram's data).
    void SetChunkSize(int bytes) { m_chunkSize = std::max(1, bytes); }
    /// The longest a whole list may take to read (ms).
    int ReadTimeout() const { return m_readTimeout; }
    void SetReadTimeout(int ms) { m_readTimeout = std::max(1, ms); }
    /// Over UDP: the most pieces asked for at once (1: one at a time).
    void SetMaxPiecesInFlight(int n) { m_maxInFlight = std::max(1, n); }
    void DeviceSetProgress(std::function<bool(qint64 Done, qint64 Total)> Progress) override
    {
        m_progress = std::move(Progress);
    }
    std::optional<int> DeviceGetLogCount(int MachineNumber) override;
    void DeviceSetLatestTime(const QDateTime &Latest) override { m_latest = Latest; }

    bool IsConnected() const;
    /// True when the link runs over UDP.
    bool OverUdp() const { return m_udp != nullptr; }
    DeviceFailure LastConnectFailure() const override { return m_lastFailure; }

    bool DeviceConnect(const QString &IPAddress, int Port) override;
    bool DeviceRegisterEvents(int MachineNumber, int EventMask) override;
    bool DeviceEnable(int MachineNumber, bool Enabled) override;
    bool DeviceReadLogs(int MachineNumber) override;
    bool DeviceNextLog(int MachineNumber, QString &EnrollNumber, int &VerifyMode, int &InOutMode, int &Year,
                       int &Month, int &Day, int &Hour, int &Minute, int &Second, int &WorkCode) override;
    bool DeviceClearLogs(int MachineNumber) override;
    std::optional<QDateTime> DeviceGetTime(int MachineNumber) override;
    bool DeviceRefresh(int MachineNumber) override;
    bool DeviceReadUsers(int MachineNumber) override;
    bool DeviceNextUser(int MachineNumber, QString &EnrollNumber, QString &Name, QString &Password, int &Privilege,
                        bool &Enabled) override;
    bool DeviceReadTemplates(int MachineNumber) override;
    bool DeviceGetTemplate(int MachineNumber, const QString &EnrollNumber, int FingerIndex, int &Flag,
                           QString &Template, int &Length) override;
    bool DeviceClearData(int MachineNumber, int DataFlag) override;
    bool DeviceSetUser(int MachineNumber, const QString &EnrollNumber, const QString &Name, const QString &Password,
                       int Privilege, bool Enabled) override;
    bool DeviceSetTemplate(int MachineNumber, const QString &EnrollNumber, int FingerIndex, int Flag,
                           const QString &Template) override;
    void DeviceDisconnect() override;

private:
    using Packet = TerminalCodec::Packet;

    bool connectTcp(const QHostAddress &address, quint16 port, bool &refused);
    bool connectUdp(const QHostAddress &address, quint16 port);
    /// The connect exchange on an open link (with the key step).
    void handshake();
    void sendPacket(quint16 command, const QByteArray &data, quint16 reply);
    /// The next packet of this session, realtime event packets answered and
    /// skipped; raises on timeout, a closed link or a bad checksum.
    Packet receive(int timeoutMs);
    /// The same, nullopt when nothing came in time (the link stays open).
    std::optional<Packet> receiveWithin(int timeoutMs);
    /// The same, until Deadline.
    std::optional<Packet> receiveBefore(const QDeadlineTimer &Deadline)
    {
        return receiveWithin(int(std::max<qint64>(0, Deadline.remainingTime())));
    }
    /// The packet with reply number Reply, others skipped; raises when none
    /// came before Deadline.
    Packet receiveReply(quint16 Reply, const QDeadlineTimer &Deadline);
    /// The wait for one try, and the number of tries, of a request.
    int attemptTimeout() const;
    int attempts() const;
    /// Sends a command and returns its reply (reply number checked).
    Packet request(quint16 command, const QByteArray &data = {});
    /// A command whose reply is OK (true) or an error (false).
    bool command(quint16 command, const QByteArray &data = {});
    /// A large-data read: the data itself, in chunks when the terminal says it
    /// is large.
    QByteArray readLarge(const QByteArray &what);
    /// After a prepare packet: the data packets up to Size bytes and the final
    /// OK; nullopt over UDP when a datagram of it did not come in time.
    std::optional<QByteArray> receiveData(quint32 size, quint16 reply, const QDeadlineTimer &deadline);
    /// One chunk of a large list over TCP, appended to Out.
    void readChunkTcp(quint32 offset, quint32 size, QByteArray &out);
    /// A large list of Total bytes over UDP, in pieces of one datagram,
    /// several in flight, into Out (sized already).
    void readPiecesUdp(quint32 total, QByteArray &out, const QDeadlineTimer &whole);
    /// Tells the progress callback Done of Total bytes; raises when it
    /// answers false, or when the read's overall time is over.
    void progress(quint32 done, quint32 total, const QDeadlineTimer &whole);
    /// The record size of the attendance list Data (size word first):
    /// from the terminal's record count where it fits exactly one layout,
    /// else the one layout under which most records are plausible. Raises
    /// when no layout or more than one has such a majority.
    int logLayout(const QByteArray &data, std::optional<quint32> count);
    /// A counter of the terminal's free-sizes reply (At its byte offset), or
    /// nullopt when the terminal does not answer it.
    std::optional<quint32> recordCount(int At);
    void loadUsers();
    const TerminalCodec::UserRecord *userById(const QString &id) const;
    /// The failure of a refused link: the terminal restarted when the
    /// session was open, else nothing listens there.
    DeviceFailure refusedKind() const;
    /// Raises for an answer that refuses: "unauthorised" (the terminal
    /// restarted) or an error (the size or request refused).
    void answerKind(const Packet &p, const char *what);
    [[noreturn]] void fail(const QString &what, DeviceFailure kind = DeviceFailure::Broken);
    void closeLink();
    /// True when the system was told that nothing takes datagrams there.
    bool udpRefused() const;
    void resetReads();

    std::unique_ptr<QTcpSocket> m_tcp;
    std::unique_ptr<QUdpSocket> m_udp;
    TerminalCodec::StreamReader m_stream;
    quint16 m_session = 0;
    quint16 m_reply = 0;
    bool m_sessionOpen = false; // the connect exchange is done
    int m_connectTimeout = 3000;
    int m_replyTimeout = 10000;
    int m_chunkSize = 0xFFC0;
    int m_udpAttempts = 4;
    int m_udpAttemptTimeout = 1500;
    int m_readTimeout = 15 * 60 * 1000;
    int m_maxInFlight = 64;
    std::function<bool(qint64, qint64)> m_progress;
    /// While the attendance list is read: bytes to records for the progress.
    std::function<bool(quint32, quint32)> m_onBytes;
    /// How long the terminal took for its slowest recent answer (ms, over
    /// UDP); the wait for a piece follows it. Negative: nothing seen yet.
    double m_answerMs = -1;
    QDateTime m_latest;
    QString m_peer;
    DeviceFailure m_lastFailure = DeviceFailure::None;
    QString m_lastConnectError;

    QByteArray m_logs; // the records' raw bytes, decoded one by one
    int m_logSize = 0; // their layout's record size
    QHash<quint16, QString> m_logUserIds; // user sn -> id, for the 8-byte layout
    qsizetype m_nextLog = 0;
    QList<TerminalCodec::UserRecord> m_users;
    int m_userSize = TerminalCodec::UserRecordSize; // the layout users are read and written in
    bool m_usersLoaded = false;
    qsizetype m_nextUser = 0;
    QMap<QPair<quint16, int>, TerminalCodec::TemplateRecord> m_templates;
    bool m_templatesLoaded = false;
};
