/*
 * Wraps one named Qt MySQL connection. The constructor registers it under a process-unique name,
 * and Connect() opens it with the stored values, runs the session set-up and then the
 * after-connect hook. The destructor closes and unregisters it. Exec() runs statements and passes
 * each successful one to NoteStatement(), which keeps this connection's temporary table names and
 * a pattern of them for NamesTemporaryTable(). WaitForServer() probes the server from a separate
 * thread under a name of its own, without touching this connection.
 */
#include "dbconnection.h"
#include "dberror.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Shared by connection names and probe names, so both stay unique across all instances and
// threads.
QAtomicInt s_counter;
}

DbConnection::DbConnection(QObject *parent)
    : QObject(parent), m_name(QStringLiteral("kyconn%1").arg(s_counter.fetchAndAddRelaxed(1) + 1))
{
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
}

DbConnection::~DbConnection()
{
    {
        // The handle lives in its own block so that it is gone before removeDatabase(), since Qt
        // expects no copy of the connection to outlive that call.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::Db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool DbConnection::IsConnected() const
{
    return Db().isOpen();
}

void DbConnection::Connect()
{
    QSqlDatabase db = Db();
    if (db.isOpen())
        return;
    const QString host = m_host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("127.0.0.1")
                             : m_host;
    db.setHostName(host);
    db.setPort(m_port);
    db.setUserName(m_user);
    db.setPassword(m_password);
    db.setDatabaseName(m_database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open()) {
        const QSqlError err = db.lastError();
        db.close();
        // The error is read first, then the connection is closed and the error thrown, so a failed
        // open leaves nothing open.
        ThrowSqlError(err);
    }
    try {
        Exec(QStringLiteral("SET NAMES utf8mb4"));
        Exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    } catch (...) {
        db.close();
        throw;
    }
    // Connected is emitted before the hook runs, so listeners hear of the opening even if the hook
    // then throws.
    Q_EMIT Connected();
    if (m_afterConnect)
        m_afterConnect();
}

bool DbConnection::WaitForServer(int Seconds, const std::function<void(int)> &Waiting) const
{
    // 0 waiting, 1 answered, 2 no answer (refused, timed out, lost).
    auto state = std::make_shared<std::atomic<int>>(0);
    const QString name = QStringLiteral("%1_probe%2").arg(m_name).arg(s_counter.fetchAndAddRelaxed(1) + 1);
    const QString host = m_host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("127.0.0.1")
                             : m_host;
    const int port = m_port;
    const QString user = m_user;
    const QString password = m_password;
    // Everything the thread needs is copied in; it never reads this object, which may be gone
    // before the thread ends.
    std::thread([state, name, host, port, user, password, Seconds] {
        bool answered = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(host);
            db.setPort(port);
            db.setUserName(user);
            db.setPassword(password);
            // Every wait of the client is bounded, the reads after the
            // handshake too (which the connect timeout does not cover).
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                                "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                     .arg(qMax(1, Seconds)));
            if (db.open()) {
                QSqlQuery q(db);
                answered = q.exec(QStringLiteral("select 1"));
                db.close();
            } else {
                // An error the server sent (1045 access denied, ...) is an
                // answer; the client's own ones (2002, 2003, 2013 ...) are not.
                const int code = db.lastError().nativeErrorCode().toInt();
                // For example 1045 counts as an answer, while 2003 does not.
                answered = code > 0 && code < 2000;
            }
        }
        QSqlDatabase::removeDatabase(name);
        state->store(answered ? 1 : 2);
    }).detach();

    QElapsedTimer clock;
    clock.start();
    // Events are dispatched here with processEvents rather than a nested
    // loop's exec, which returns at once once the application was told to quit.
    QTimer tick;
    // Wakes processEvents at least every 250 ms even when nothing else happens, so the elapsed
    // time and state are checked again.
    tick.start(250);
    int told = -1;
    while (state->load() == 0 && clock.elapsed() < qint64(Seconds) * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const int seconds = int(clock.elapsed() / 1000);
        // Waiting hears each whole second once, starting at 0: with Seconds = 3 it is told 0, 1, 2
        // unless the thread answers first.
        if (Waiting && seconds != told && state->load() == 0) {
            told = seconds;
            Waiting(seconds);
        }
    }
    // A timeout leaves state at 0, which counts as no answer.
    return state->load() == 1;
}

void DbConnection::Disconnect()
{
    QSqlDatabase db = Db();
    if (db.isOpen()) {
        db.close();
        // Disconnected only fires when a connection was actually open.
        Q_EMIT Disconnected();
    }
}

void DbConnection::Reconnect()
{
    Disconnect();
    Connect();
}

void DbConnection::Exec(const QString &sql)
{
    QSqlQuery q(Db());
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    // Noted only after the statement succeeded, so a failed create adds no name.
    NoteStatement(sql);
}

void DbConnection::NoteStatement(const QString &sql)
{
    // Cheap test first: the pattern runs only on statements that mention "temporary".
    if (!sql.contains(QLatin1String("temporary"), Qt::CaseInsensitive))
        return;
    static const QRegularExpression create(
        QStringLiteral("\\bcreate\\s+temporary\\s+table\\s+(?:if\\s+not\\s+exists\\s+)?[`\"]?([\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    bool added = false;
    for (auto it = create.globalMatch(sql); it.hasNext();) {
        // For example "CREATE TEMPORARY TABLE IF NOT EXISTS `Tmp_A` (...)" captures "Tmp_A", kept
        // as "tmp_a".
        const QString name = it.next().captured(1).toLower();
        if (!m_temporaryTables.contains(name)) {
            m_temporaryTables.insert(name);
            added = true;
        }
    }
    if (!added)
        return;
    QStringList names;
    for (const QString &name : std::as_const(m_temporaryTables))
        names << QRegularExpression::escape(name);
    // Rebuilt only when a new name arrived; the lookarounds make each name a whole word, so
    // "tmp_a" does not match inside "tmp_ab".
    m_temporaryNames = QRegularExpression(QStringLiteral("(?<![\\w$])(?:%1)(?![\\w$])").arg(names.join(QLatin1Char('|'))),
                                          QRegularExpression::CaseInsensitiveOption);
}

bool DbConnection::NamesTemporaryTable(const QString &sql) const
{
    // The set is checked first because the pattern is empty until a name is noted, and an empty
    // pattern matches any text.
    return !m_temporaryTables.isEmpty() && m_temporaryNames.match(sql).hasMatch();
}
