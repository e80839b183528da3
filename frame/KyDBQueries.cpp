// The data module's query factories, refresh and client-side sort.

#include "KyDBModule.h"

#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "dberror.h"
#include "KyScripts.h"
#include "sqlscriptsplitter.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

DataSet *TKyDB::GetQuery(const QString &SQL, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return nullptr;
    auto *q = new DataSet(c);
    // Code walks these rows itself: no control follows them.
    q->DisableControls();
    q->SetSQL(SQL);
    if (!SQL.isEmpty()) {
        try {
            q->Open();
        } catch (...) {
            delete q;
            throw;
        }
    }
    return q;
}

DataSet *TKyDB::GetROQuery(const QString &SQL, DbConnection *Connection)
{
    return GetQuery(SQL, Connection);
}

void TKyDB::RefreshData(DataSet *ds, int Mode)
{
    if (!ds)
        return;
    DataBookmark bookmark;
    QVariant firstValue;
    const bool wasOpen = ds->Active();
    if (wasOpen && !ds->IsEmpty()) {
        if (Mode == 0)
            bookmark = ds->GetBookmark();
        else if (Mode == 1 && ds->FieldCount() > 0)
            firstValue = ds->Field(0)->AsVariant();
    }

    try {
        DbConnection *c = ds->Connection();
        if (c && !c->IsConnected())
            c->Reconnect();
        if (ds->Active())
            ds->Refresh();
        else
            ds->Open();
    } catch (const std::exception &e) {
        // Database errors are shown (a lost link is re-established there);
        // anything else leaves the list as the failed step left it.
        HandleDBError(ds, e);
    }

    switch (Mode) {
    case 0:
        if (!bookmark.IsNull() && ds->Active() && ds->BookmarkValid(bookmark))
            ds->GotoBookmark(bookmark);
        break;
    case 1:
        if (firstValue.isValid() && ds->Active() && ds->FieldCount() > 0)
            ds->Locate(ds->Field(0)->Name(), firstValue);
        break;
    case 2:
        if (ds->Active())
            ds->First();
        break;
    default:
        break;
    }
}

void TKyDB::SortDataset(DataSet *ds, const QString &FieldName)
{
    if (!ds || FieldName.isEmpty())
        return;
    const bool same = ds->SortedField().compare(FieldName, Qt::CaseInsensitive) == 0;
    ds->SortBy(FieldName, same ? !ds->SortAscending() : ds->SortAscending());
}

void TKyDB::SortByColumn(DataSetModel *Model, int Column)
{
    if (!Model)
        return;
    if (DataField *f = Model->FieldAt(Column))
        SortDataset(Model->GetDataSet(), f->Name());
}

void TKyDB::EnsureAttendanceIndexes()
{
    // New scans (with their flags, so that the flagged or set-aside scans of
    // past months are passed over in the index, not read), recent days, an
    // employee's scans by time (also the duplicate
    // check of downloads), last check-in and check-out, lines by day (also
    // the payroll's period), lines still open, attended lines missing a
    // shift parameter.
    struct Index
    {
        const char *table, *name, *columns;
    };
    static const Index kIndexes[] = {
        {"scan_log", "scan_log_proses", "proses,masuk,pulang"},
        {"scan_log", "scan_log_cek", "idkaryawan,tanggal,jam"},
        {"scan_log", "scan_log_tanggal", "tanggal"},
        {"scan_log", "scan_log_masuk", "idkaryawan,masuk"},
        {"scan_log", "scan_log_pulang", "idkaryawan,pulang"},
        {"att_jadwal_log", "att_jadwal_log_tanggal", "tanggal"},
        {"att_jadwal_log", "att_jadwal_log_jampulang", "jampulang,jammasuk"},
        {"att_jadwal_log", "att_jadwal_log_parameter",
         "hitungminlembur,makspindahshift,toleransi,nilailembur,terlambat,jampulang"},
    };
    const QString sql = QStringLiteral(
        "select index_name, group_concat(column_name order by seq_in_index separator ',') "
        "from information_schema.statistics where table_schema = database() "
        "and table_name in ('scan_log', 'att_jadwal_log') group by table_name, index_name");
    QSqlQuery q(FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    QHash<QString, QString> have;
    while (q.next())
        have.insert(q.value(0).toString().toLower(), q.value(1).toString().toLower());
    for (const Index &i : kIndexes) {
        const QString name = QLatin1String(i.name);
        const QString columns = QLatin1String(i.columns);
        if (have.value(name) == columns)
            continue;
        ExecSQL(QStringLiteral("ALTER TABLE %1 %2ADD INDEX %3 (%4)")
                    .arg(QLatin1String(i.table),
                         have.contains(name) ? QStringLiteral("DROP INDEX %1, ").arg(name) : QString(), name,
                         columns));
    }
}

void TKyDB::DropWorkTable(const QString &Name, DbConnection *Connection)
{
    ExecSQL(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS `%1`").arg(Name), Connection);
}

QStringList TKyDB::WorkTables()
{
    return {QStringLiteral("presensi_temp"), QStringLiteral("shiftmasukkaryawan")};
}

namespace {

/// The first column of every row of a statement.
QSet<QString> FirstColumnSet(DbConnection *Connection, const QString &sql)
{
    QSet<QString> out;
    QSqlQuery q(Connection->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

} // namespace

void TKyDB::CreateMissingTables()
{
    const QSet<QString> have = FirstColumnSet(
        FDBCon, QStringLiteral("select lower(table_name) from information_schema.tables where table_schema = database()"));
    // The table a CREATE TABLE or INSERT INTO statement of the script names,
    // after the comments that lead it.
    static const QRegularExpression target(
        QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|#[^\\n]*(?:\\n|$)|/\\*(?!!).*?\\*/)*"
                       "(CREATE\\s+TABLE|INSERT\\s+INTO)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList statements;
    QSet<QString> created;
    for (const SqlScriptStatement &st : SqlScriptSplitter::Split(mmoSQLCreateDatabase(), QStringLiteral(";"))) {
        const QRegularExpressionMatch m = target.match(st.Text);
        if (!m.hasMatch())
            continue;
        const QString table = m.captured(2).toLower();
        const bool create = m.captured(1).startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
        if (create && !have.contains(table))
            created.insert(table);
        if (created.contains(table))
            statements << st.Text;
    }
    if (statements.isEmpty())
        return;
    // A table may refer to one the script creates later.
    ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    try {
        for (const QString &s : statements)
            ExecSQL(s);
    } catch (...) {
        ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
        throw;
    }
    ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
}

void TKyDB::CreateMissingRoutines()
{
    const QSet<QString> have = FirstColumnSet(
        FDBCon,
        QStringLiteral("select lower(routine_name) from information_schema.routines where routine_schema = database()"));
    // The routine a CREATE statement of the script makes, inside its
    // version comment or not.
    static const QRegularExpression routine(
        QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$))*(?:/\\*!\\d*\\s*)?CREATE\\s+(?:PROCEDURE|FUNCTION)\\s+`?(\\w+)`?"),
        QRegularExpression::CaseInsensitiveOption);
    for (const SqlScriptStatement &st : SqlScriptSplitter::Split(mmoSQLCreateProcedure(), QStringLiteral("$$"))) {
        const QRegularExpressionMatch m = routine.match(st.Text);
        if (m.hasMatch() && !have.contains(m.captured(1).toLower()))
            FDBCon->Exec(st.Text);
    }
}
