#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QtTest>

class DbConnection;

/// The private server that test.sh starts, and a database per test file on it.
namespace TestDb {

struct Server
{
    QString host;
    int port = 0;
    QString user;
    QString password;
};

/// The server test.sh exported. Fails the test run (never skips) when the
/// environment does not name one.
Server Settings();
bool Available();

/// A connection to the test server, optionally on a database.
void Configure(DbConnection &conn, const QString &database = QString());

/// Drops and creates a database named after the test (e.g. "tst_kydb").
void Recreate(const QString &database);
void Drop(const QString &database);

/// Runs a statement on a plain side connection (not the program's), failing the
/// test with the server's text when it fails. Returns the first column of the
/// first row, if any.
QVariant Exec(const QString &sql, const QString &database = QString());

} // namespace TestDb

/// Runs SQL on the given QSqlDatabase and fails the test with the server's text.
#define KY_SQL(db, stmt)                                                                     \
    do {                                                                                     \
        QSqlQuery ky_q_(db);                                                                 \
        QVERIFY2(ky_q_.exec(stmt), qPrintable(ky_q_.lastError().text() + QLatin1String(": ") + (stmt))); \
    } while (0)
