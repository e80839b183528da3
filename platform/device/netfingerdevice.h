#pragma once

#include "fingerdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QTcpSocket;

/// A fingerprint terminal reached over TCP with the line protocol of
/// PROTOCOL.md. Calls block the calling thread until the terminal answers,
/// never longer than the timeouts: ConnectTimeout for opening the link and
/// reading the greeting, ReplyTimeout for each line of an answer (a long
/// answer may take longer in total, as long as lines keep coming).
///
/// Attendance records and users are fetched whole by DeviceReadLogs and
/// DeviceReadUsers and then handed out one by one, so a link that breaks
/// half-way through is reported by the read itself, not as a short list.
/// Keypad passwords are never sent or received: DeviceNextUser gives an empty
/// password, and DeviceSetUser refuses a non-empty one.
class NetFingerDevice : public IFingerDevice
{
public:
    NetFingerDevice();
    ~NetFingerDevice() override;

    int ConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    int ReplyTimeout() const { return m_replyTimeout; }
    void SetReplyTimeout(int ms) { m_replyTimeout = ms; }

    bool IsConnected() const;
    /// Why the last DeviceConnect answered false (empty after a success).
    QString LastConnectError() const { return m_lastConnectError; }

    bool DeviceConnect(const QString &IPAddress, int Port) override;
    bool DeviceRegisterEvents(int MachineNumber, int EventMask) override;
    bool DeviceEnable(int MachineNumber, bool Enabled) override;
    bool DeviceReadLogs(int MachineNumber) override;
    bool DeviceNextLog(int MachineNumber, QString &EnrollNumber, int &VerifyMode, int &InOutMode, int &Year,
                       int &Month, int &Day, int &Hour, int &Minute, int &Second, int &WorkCode) override;
    bool DeviceClearLogs(int MachineNumber) override;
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
    struct LogRecord
    {
        QString EnrollNumber;
        int VerifyMode = 0, InOutMode = 0, Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0,
            WorkCode = 0;
    };
    struct UserRecord
    {
        QString EnrollNumber, Name;
        int Privilege = 0;
        bool Enabled = false;
    };

    /// Sends one request and returns the fields of its reply line: "OK ..."
    /// gives the fields after OK with Ok set, "NO" gives Ok false; "ERR" and
    /// anything else raise EDeviceError.
    QList<QByteArray> request(const QList<QByteArray> &fields, bool &Ok);
    /// A simple request whose answer is OK or NO.
    bool command(const QList<QByteArray> &fields);
    /// The count of a list reply, then that many lines, each checked to start
    /// with Tag, then END.
    QList<QList<QByteArray>> readList(const QList<QByteArray> &okFields, const QByteArray &tag);
    QByteArray readLine(int timeoutMs);
    [[noreturn]] void fail(const QString &what);
    void resetReads();

    std::unique_ptr<QTcpSocket> m_socket;
    int m_connectTimeout = 5000;
    int m_replyTimeout = 15000;
    QString m_peer;
    QString m_lastConnectError;
    QList<LogRecord> m_logs;
    qsizetype m_nextLog = 0;
    QList<UserRecord> m_users;
    qsizetype m_nextUser = 0;
};
