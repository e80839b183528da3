#pragma once

#include "simwire.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QThread;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QTimer;

/// A fingerprint terminal in memory that speaks the terminals' binary
/// protocol on one port number over TCP and UDP: users, finger templates and
/// attendance records, which tests and developers fill and read back. It
/// serves from a thread of its own, so a client that blocks on its answers
/// may run in the caller's thread.
///
/// Faults can be switched on: TCP refused (older firmware, UDP only), the
/// connect declined, a communication key required, replies late, data
/// packets with a wrong checksum, the link dropped after some data packets or at a
/// given command, clears declined, silence, UDP replies lost; datagrams lost
/// at random, reordered or sent twice, prepare packets lost, the record count
/// missing or wrong, chunks answered at once with their data; a link slower
/// by a round trip (every answer later by that much, none holding up
/// another); scans taken while a client reads, and a lock that is
/// acknowledged but does not stop the scanner. Several clients may talk to it
/// at once: like the firmware, it has one lock flag for them all, and a link
/// that ends frees the keypad. It checks the
/// session id of every command after the connect (a wrong one is answered
/// "unauthorised"). Every command it receives is
/// logged by name in order, so tests can prove what was and was not sent.
class FingerDeviceSimulator
{
public:
    struct LogRecord
    {
        QString EnrollNumber;
        QDateTime When;
        int VerifyMode = 1;
        int InOutMode = 0;
        int WorkCode = 0;
    };
    struct User
    {
        QString EnrollNumber;
        QString Name;
        int Privilege = 0;
        bool Enabled = true;
    };
    struct Template
    {
        int Flag = 1;
        QByteArray Data; // binary, as the terminal holds it
    };

    FingerDeviceSimulator();
    ~FingerDeviceSimulator();
    FingerDeviceSimulator(const FingerDeviceSimulator &) = delete;
    FingerDeviceSimulator &operator=(const FingerDeviceSimulator &) = delete;

    /// Listens on Address:Port over TCP and UDP (0: a port free for both)
    /// and returns the port. Raises std::runtime_error when it cannot.
    quint16 Start(quint16 Port = 0, const QHostAddress &Address = QHostAddress::LocalHost);
    void Stop();
    quint16 Port() const { return m_port; }

    // The terminal's data.
    void AddUser(const User &user);
    void AddLog(const LogRecord &record);
    /// Count records of Employees employees (ids 1 to Employees, in turn), one
    /// minute apart from Start: a large log made quickly.
    void AddLogs(int Count, int Employees, const QDateTime &Start);
    void SetTemplate(const QString &EnrollNumber, int FingerIndex, const Template &tmpl);
    QList<User> Users() const;
    QList<LogRecord> Logs() const;
    int LogCount() const;
    /// Templates by (enrolment number, finger index).
    QMap<QPair<QString, int>, Template> Templates() const;
    /// False while a client has locked the terminal.
    bool Enabled() const;

    /// The commands received so far, by name ("CONNECT", "CLEAR_ATTLOG",
    /// "DATA_WRRQ attendance", ...), in order.
    QStringList Commands() const;
    void ClearCommands();

    /// The record layouts the terminal answers in: attendance records of 40,
    /// 16 or 8 bytes and users of 72 or 28 bytes (like older firmware).
    /// Raises std::invalid_argument for any other size.
    void SetRecordLayout(int AttendanceSize, int UserSize);

    // Faults.
    /// TCP connections are refused (the terminal answers on UDP only).
    void SetTcpEnabled(bool on);
    /// The connect command is answered with an error.
    void SetDeclineConnect(bool on);
    /// The connect is answered "unauthorised" until the key step sends Key.
    void SetCommKey(std::optional<quint32> Key);
    /// Every reply waits this long first (the terminal busy: it answers
    /// nothing else meanwhile).
    void SetReplyDelay(int ms);
    /// The link's round trip: every answer leaves this much later, without
    /// holding up the answers to other requests already on their way.
    void SetLatency(int ms);
    /// Somebody scans a finger every EveryMs ms (0: nobody) while the
    /// terminal's scanner is free: employee Enroll, at From, From + 1 s, ...
    /// (each scan one second after the one before, so that none repeats).
    void SetScanning(int EveryMs, const QString &Enroll = QStringLiteral("1"),
                     const QDateTime &From = QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    /// The scans SetScanning has added so far.
    int ScansTaken() const;
    /// The lock of keypad and scanner is acknowledged but the scanner goes
    /// on taking scans (firmware that does not honour it).
    void SetIgnoreLock(bool on);
    /// Data packets carry a wrong checksum.
    void SetBadChecksum(bool on);
    /// The link ends after Count data packets were sent (-1: never).
    void SetDropAfterData(int Count);
    /// The link ends, unanswered, when the Nth command of that name arrives
    /// (counted over all links; 0: off).
    void SetDropOnCommand(const QString &Name, int Nth);
    /// Clears of records and data are answered with an error.
    void SetDeclineClear(bool on);
    /// The lock of keypad and scanner is answered with an error.
    void SetDeclineDisable(bool on);
    /// Nothing is ever answered.
    void SetSilent(bool on);
    /// Every Nth UDP datagram the terminal sends is lost on the way (0: none).
    void SetLoseUdpReplies(int EveryNth);
    /// Datagrams lost at random on the way, both ways: Percent of them,
    /// drawn from Seed (0: none).
    void SetUdpLoss(int Percent, quint32 Seed = 1);
    /// Every Nth datagram the terminal sends is held back and sent after the
    /// next one (0: never).
    void SetUdpReorder(int EveryNth);
    /// Every Nth datagram the terminal sends goes out twice (0: never).
    void SetUdpDuplicate(int EveryNth);
    /// The most data one datagram of a transfer over UDP carries (1,024
    /// bytes by default, as terminals send).
    void SetUdpDatagramData(int Bytes);
    /// Every Nth prepare packet of a data transfer over UDP is lost (0: none).
    void SetLosePrepare(int EveryNth);
    /// What the terminal answers for its number of attendance records: the
    /// true number plus Off, or (Told false) nothing, like firmware that
    /// does not know the question.
    void SetLogCountTold(bool Told, int Off = 0);
    /// A chunk asked for is answered at once with one data packet (no
    /// prepare packet, no closing acknowledgement).
    void SetChunkAsData(bool on);
    /// The terminal's own clock (answered to the time read); invalid: the
    /// computer's clock.
    void SetClock(const QDateTime &When);

private:
    struct Session;
    void onTcpConnection();
    void onUdpReady();
    /// Sends Out on its way after the link's round trip (at once without one).
    void later(std::function<void()> Out);
    /// One scan of SetScanning, when the scanner is free.
    void scanTick();
    /// Sends a datagram through the switched-on faults of the way.
    void sendUdp(const QByteArray &datagram, const QHostAddress &to, quint16 port);
    /// True when the next datagram is lost on the way (the lock held).
    bool lostOnTheWay();
    /// The replies to one request payload; Close asks for the link to end
    /// after them (or, with Drop, without sending anything more).
    QList<QByteArray> handle(Session &s, const QByteArray &payload, bool udp, bool &Close);
    QList<QByteArray> dataReplies(Session &s, quint16 reply, const QByteArray &data, bool udp, bool &Close);
    /// The answer to a read of a whole list: at once when small, else the
    /// size, kept for the reads of its chunks.
    QList<QByteArray> listReply(Session &s, quint16 reply, const QByteArray &list, bool &Close);
    QByteArray attendanceList() const;
    QByteArray reply(const Session &s, quint16 code, quint16 replyNo, const QByteArray &data = {}) const;
    static QString commandName(quint16 code, const QByteArray &data);
    int userIndexBySn(quint16 sn) const;
    int userIndexById(const QString &id) const;
    /// Sets a switch under the lock (the serving thread reads them).
    template<typename T>
    void setLocked(T &field, const T &value)
    {
        QMutexLocker lock(&m_mutex);
        field = value;
    }

    mutable QMutex m_mutex;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;   // lives in m_thread
    QTcpServer *m_server = nullptr; // lives in m_thread
    QUdpSocket *m_udp = nullptr;    // lives in m_thread
    quint16 m_port = 0;
    QHash<QTcpSocket *, Session *> m_tcpSessions;
    QHash<QString, Session *> m_udpSessions;
    quint16 m_nextSession = 0x4d21;

    QByteArray m_logs; // records in the 40-byte layout
    int m_logSize = 40; // the layout they are sent in
    int m_userSize = 72;
    QList<SimWire::User> m_users;
    QMap<QPair<quint16, int>, Template> m_templates; // by (user sn, finger)
    bool m_enabled = true;
    QStringList m_commands;

    bool m_tcpEnabled = true;
    bool m_declineConnect = false;
    std::optional<quint32> m_commKey;
    int m_delay = 0;
    bool m_badChecksum = false;
    int m_dropAfterData = -1;
    QString m_dropOn;
    int m_dropNth = 0;
    int m_dropSeen = 0;
    bool m_declineClear = false;
    bool m_declineDisable = false;
    bool m_silent = false;
    int m_loseEvery = 0;
    int m_udpSent = 0;
    int m_lossPercent = 0;
    quint32 m_lossState = 1; // the loss draws' generator
    int m_reorderEvery = 0;
    int m_udpPiece = 1024;
    int m_duplicateEvery = 0;
    int m_losePrepareEvery = 0;
    int m_prepares = 0;
    bool m_countTold = true;
    int m_countOff = 0;
    bool m_chunkAsData = false;
    struct Held
    {
        QByteArray Datagram;
        QHostAddress To;
        quint16 Port = 0;
    };
    std::optional<Held> m_held;
    QDateTime m_clock;
    int m_latency = 0;
    QTimer *m_scanner = nullptr; // lives in m_thread
    QString m_scanEnroll;
    QDateTime m_scanNext;
    int m_scansTaken = 0;
    bool m_ignoreLock = false;
};
