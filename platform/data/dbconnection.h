#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <functional>

/// One named connection to a MySQL/MariaDB server. Opening it runs the session
/// set-up the program relies on (UTF-8 on the wire, READ COMMITTED) and then the
/// owner's after-connect hook; a failure leaves the connection closed and throws
/// EDatabaseError with the server's error number.
///
/// The host name "localhost" is reached over TCP at 127.0.0.1: the client library
/// would otherwise take the system's socket and ignore the port. The client's own
/// automatic reconnect is never used, because it would drop the session settings;
/// Reconnect() closes, opens and sets the session up again.
class DbConnection : public QObject
{
    Q_OBJECT
public:
    explicit DbConnection(QObject *parent = nullptr);
    ~DbConnection() override;

    QString HostName() const { return m_host; }
    void SetHostName(const QString &host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    QString User() const { return m_user; }
    void SetUser(const QString &user) { m_user = user; }
    QString Password() const { return m_password; }
    void SetPassword(const QString &password) { m_password = password; }
    QString Database() const { return m_database; }
    void SetDatabase(const QString &database) { m_database = database; }

    /// Opens the connection with the current values; throws EDatabaseError.
    void Connect();
    void Disconnect();
    /// Close, open and session set-up again, for a link the server has dropped.
    void Reconnect();
    /// Whether the connection has been opened (Qt does not notice a lost link).
    bool IsConnected() const;

    /// Whether the server answers: a connection of its own with the current
    /// values is opened on another thread and runs one statement, while this
    /// thread goes on dispatching its events (a window stays painted) and
    /// Waiting is told each whole second waited.
    /// A server that refuses the values (a wrong password, no such database)
    /// answers too. False when it has not answered within Seconds; the
    /// other thread then ends by itself, each of its waits (connect,
    /// handshake, statement) being bounded by Seconds.
    bool WaitForServer(int Seconds, const std::function<void(int)> &Waiting = {}) const;

    /// The Qt connection, for queries. Valid while this object lives.
    QSqlDatabase Db() const;

    /// Runs once after every successful opening, after the session set-up.
    /// An exception it throws reaches the caller of Connect(); the link stays open.
    void SetAfterConnect(std::function<void()> hook) { m_afterConnect = std::move(hook); }

    /// Runs one statement without results; throws EDatabaseError.
    void Exec(const QString &sql);

    /// Notes the temporary table a statement run on this connection creates
    /// (Exec notes its own statements; code that runs statements on Db()
    /// itself calls this). Only this connection sees such a table.
    void NoteStatement(const QString &sql);
    /// Whether a statement names a temporary table created on this
    /// connection (as a whole word, without regard to case): it cannot be
    /// run on another connection.
    bool NamesTemporaryTable(const QString &sql) const;

Q_SIGNALS:
    void Connected();
    void Disconnected();

private:
    QString m_name;
    QString m_host = QStringLiteral("localhost");
    int m_port = 3306;
    QString m_user;
    QString m_password;
    QString m_database;
    std::function<void()> m_afterConnect;
    QSet<QString> m_temporaryTables; // lower case
    QRegularExpression m_temporaryNames;
};
