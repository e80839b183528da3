#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QThread;
class QTcpServer;
class QTcpSocket;

/// A fingerprint terminal in memory that speaks the protocol of PROTOCOL.md on
/// a TCP port: users, finger templates and attendance records, which tests and
/// a developer fill and read back. It serves from a thread of its own, so a
/// client that blocks on its answers may run in the caller's thread.
///
/// For the failure paths it can stay silent (accept a connection and never
/// answer), stop answering from a given request on, answer a request with an
/// error, or drop the link half-way through the attendance records. Every
/// request line it receives is kept in order ("CONNECT" marks a new link).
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
        QString Text;
    };

    FingerDeviceSimulator();
    ~FingerDeviceSimulator();
    FingerDeviceSimulator(const FingerDeviceSimulator &) = delete;
    FingerDeviceSimulator &operator=(const FingerDeviceSimulator &) = delete;

    /// Listens on Address:Port (0: any free port) and returns the port. Raises
    /// std::runtime_error when the port cannot be taken.
    quint16 Start(quint16 Port = 0, const QHostAddress &Address = QHostAddress::LocalHost);
    void Stop();
    quint16 Port() const { return m_port; }

    // The terminal's data.
    void AddUser(const User &user);
    void AddLog(const LogRecord &record);
    void SetTemplate(const QString &EnrollNumber, int FingerIndex, const Template &tmpl);
    QList<User> Users() const;
    QList<LogRecord> Logs() const;
    /// Templates by (enrolment number, finger index).
    QMap<QPair<QString, int>, Template> Templates() const;
    /// False while a client has locked the terminal (ENABLE 0).
    bool Enabled() const;

    /// The request lines received so far, in order.
    QStringList Requests() const;
    void ClearRequests();

    // Failure modes.
    /// Accepts links but never sends anything, not even the greeting.
    void SetSilent(bool silent);
    /// Stops answering once a request starting with Command arrives.
    void SetStallOn(const QString &command);
    /// Answers requests starting with Command with ERR and Text.
    void SetFailOn(const QString &command, const QString &text);
    /// Closes the link after sending Count records of the next LOGS answer
    /// (-1: never).
    void SetDropAfterLogs(int count);

private:
    void onNewConnection();
    void handle(QTcpSocket *socket, const QByteArray &line);
    /// The reply to one request; Close asks for the link to end after it.
    QByteArray answer(const QList<QByteArray> &request, bool &Close);

    mutable QMutex m_mutex;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;  // lives in m_thread
    QTcpServer *m_server = nullptr; // lives in m_thread
    quint16 m_port = 0;

    QList<User> m_users;
    QList<LogRecord> m_logs;
    QMap<QPair<QString, int>, Template> m_templates;
    bool m_enabled = true;
    QStringList m_requests;
    bool m_silent = false;
    QString m_stallOn;
    QString m_failOn;
    QString m_failText;
    int m_dropAfterLogs = -1;
    bool m_stalled = false;
};
