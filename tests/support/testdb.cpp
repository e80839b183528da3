/*
 * Helpers for the test server named by the environment. Settings reads the server, and Configure
 * points the program's own connection at it. Exec runs statements through a side connection cached
 * per database name. Recreate and Drop use Exec to reset or remove a test database.
 */
#include "testdb.h"

#include "dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace TestDb {

Server Settings()
{
    Server s;
    s.host = qEnvironmentVariable("KY_TEST_DB_HOST");
    s.port = qEnvironmentVariableIntValue("KY_TEST_DB_PORT");
    s.user = qEnvironmentVariable("KY_TEST_DB_USER");
    s.password = qEnvironmentVariable("KY_TEST_DB_PASSWORD");
    // A missing host, or a port that is zero or not a number, aborts the whole run instead of
    // skipping it.
    if (s.host.isEmpty() || s.port == 0)
        qFatal("No test database server: run the tests through ./test.sh "
               "(KY_TEST_DB_HOST and KY_TEST_DB_PORT are not set)");
    return s;
}

bool Available()
{
    // Checks only the host, whereas Settings also needs a nonzero port.
    return !qEnvironmentVariable("KY_TEST_DB_HOST").isEmpty();
}

void Configure(DbConnection &conn, const QString &database)
{
    const Server s = Settings();
    conn.SetHostName(s.host);
    conn.SetPort(s.port);
    conn.SetUser(s.user);
    conn.SetPassword(s.password);
    conn.SetDatabase(database);
}

static QSqlDatabase side(const QString &database)
{
    // One connection per database, reused by name across calls, for example
    // "testdb-side-tst_kydb".
    const QString name = QStringLiteral("testdb-side-") + database;
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    // Only a connection that is not yet open is configured and opened, so later calls reuse the
    // live session.
    if (!db.isOpen()) {
        const Server s = Settings();
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(database);
        if (!db.open())
            qFatal("Cannot reach the test database server: %s", qPrintable(db.lastError().text()));
    }
    return db;
}

QVariant Exec(const QString &sql, const QString &database)
{
    QSqlQuery q(side(database));
    if (!q.exec(sql)) {
        // Marks the current test failed but does not leave it; the caller gets an invalid
        // QVariant.
        QTest::qFail(qPrintable(q.lastError().text() + QLatin1String(": ") + sql), __FILE__, __LINE__);
        return QVariant();
    }
    // A statement that is not a select, or a select with no rows, also gives an invalid QVariant.
    if (q.isSelect() && q.next())
        return q.value(0);
    return QVariant();
}

void Recreate(const QString &database)
{
    Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
    Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8").arg(database));
}

void Drop(const QString &database)
{
    // This database's side connection is closed and removed first; the DROP then runs on the side
    // connection with no database selected.
    const QString name = QStringLiteral("testdb-side-") + database;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
}

} // namespace TestDb
