#include "dbconnection.h"
#include "dberror.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace {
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
        ThrowSqlError(err);
    }
    try {
        Exec(QStringLiteral("SET NAMES utf8mb4"));
        Exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    } catch (...) {
        db.close();
        throw;
    }
    Q_EMIT Connected();
    if (m_afterConnect)
        m_afterConnect();
}

void DbConnection::Disconnect()
{
    QSqlDatabase db = Db();
    if (db.isOpen()) {
        db.close();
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
    NoteStatement(sql);
}

void DbConnection::NoteStatement(const QString &sql)
{
    if (!sql.contains(QLatin1String("temporary"), Qt::CaseInsensitive))
        return;
    static const QRegularExpression create(
        QStringLiteral("\\bcreate\\s+temporary\\s+table\\s+(?:if\\s+not\\s+exists\\s+)?[`\"]?([\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    bool added = false;
    for (auto it = create.globalMatch(sql); it.hasNext();) {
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
    m_temporaryNames = QRegularExpression(QStringLiteral("(?<![\\w$])(?:%1)(?![\\w$])").arg(names.join(QLatin1Char('|'))),
                                          QRegularExpression::CaseInsensitiveOption);
}

bool DbConnection::NamesTemporaryTable(const QString &sql) const
{
    return !m_temporaryTables.isEmpty() && m_temporaryNames.match(sql).hasMatch();
}
