/*
 * Sets up the global KyDB on a freshly recreated test database and tears it down again. Setup can
 * also load the creation script and then the emptying script.
 */
#include "testkydb.h"
#include "testdb.h"

#include "KyDBModule.h"
#include "KyScripts.h"
#include "dbconnection.h"

namespace TestDb {

void OpenKyDB(const QString &database, Schema schema)
{
    Recreate(database);
    KyDB = new TKyDB;
    // Stopped before connecting, so the module's timer does not run while tests drive it.
    KyDB->FTimer->stop();
    Configure(*KyDB->FDBCon, database);
    KyDB->ConnectDB();
    if (schema != Schema::None)
        KyDB->ExecScript(mmoSQLCreateDatabase(), QStringLiteral(";"));
    if (schema == Schema::Full)
        KyDB->ExecScript(mmoSQLKosongkan(), QStringLiteral(";"));
}

void CloseKyDB(const QString &database)
{
    delete KyDB;
    KyDB = nullptr;
    Drop(database);
}

} // namespace TestDb
