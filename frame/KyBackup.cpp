// Backup and restore of the database through the server's command-line tools.
//
// The tools get an argument list (no shell), their password through an
// option file readable by its owner only (never on a command line, where any
// user could read it), and their work files in a private temporary folder.
// Their exit codes are read: a failed dump or load is reported, never passed
// off as success.
//
// A backup file is outside input (it is mailed around): a restore never lets
// it reach more than a scratch database. The dump is loaded by the client in
// sandbox mode (no shell, no files) under a throw-away account whose only
// rights are on that scratch database, so a statement aimed at another
// database, at accounts, grants, global settings or files is refused by the
// server and fails the restore. The loaded tables are then checked against the
// creation script, table by table and column by column, after the schema
// upgrade has brought an older backup up to date. Only then are the live
// tables exchanged for the loaded ones in one atomic RENAME; the routines come
// from the program's own script, never from the file. Any failure leaves the
// live database as it was.

#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyScripts.h"

#include "dbconnection.h"
#include "dberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <tuple>
#include <unistd.h>

namespace {

const QString kDumpName = QStringLiteral("backupdatabase.sql");
const QString kFolderPrefix = QStringLiteral("kybackup-");
const QString kLockName = QStringLiteral("lock");

QString TempRoot()
{
    const QString temp = GetEnvVar(QStringLiteral("TEMP"));
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

[[noreturn]] void Fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

/// A private folder for one backup or restore: the client option file, a lock
/// that marks the folder as in use, and apart from them a folder for the dump.
class ToolSession
{
public:
    ToolSession(const QString &Host, const QString &User, const QString &Password, int Port)
        : m_dir(TempRoot() + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX")), m_host(Host), m_port(Port)
    {
        if (!m_dir.isValid())
            Fail(QStringLiteral("Folder sementara tidak dapat dibuat: %1").arg(m_dir.errorString()));
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(m_dir.path(), ownerOnly);
        // A program killed in the middle leaves this folder with a stale lock:
        // the next start removes it (RemoveLeftoverToolFolders).
        m_lock = std::make_unique<QLockFile>(m_dir.filePath(kLockName));
        m_lock->setStaleLockTime(0);
        m_lock->tryLock(0);
        if (!QDir(m_dir.path()).mkdir(QStringLiteral("dump")))
            Fail(QStringLiteral("Folder sementara tidak dapat dibuat: %1").arg(m_dir.path()));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("dump")), ownerOnly);
        m_options = AddOptions(QStringLiteral("client.cnf"), User, Password);
    }
    /// The folder for the dump: never the folder of the option file.
    QString DumpFile(const QString &name = kDumpName) const { return m_dir.filePath(QStringLiteral("dump/") + name); }

    /// Writes an owner-only option file for another account of the same server.
    QString AddOptions(const QString &name, const QString &User, const QString &Password) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            Fail(QStringLiteral("%1 tidak dapat dibuat: %2").arg(path, f.errorString()));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QByteArray text = "[client]\n";
        text += "host=" + quoted(ToolHost(m_host)) + "\n";
        text += "port=" + QByteArray::number(m_port) + "\n";
        text += "user=" + quoted(User) + "\n";
        text += "password=" + quoted(Password) + "\n";
        text += "protocol=TCP\n";
        f.write(text);
        return path;
    }

    /// Runs a tool with an option file (the session's account unless given)
    /// first; the event loop keeps running. Throws the tool's own error text
    /// when it cannot start or fails.
    void Run(const QString &tool, const QStringList &args, const QString &stdinFile = QString(),
             const QString &options = QString()) const
    {
        QProcess p;
        p.setProgram(tool);
        p.setArguments(QStringList{QStringLiteral("--defaults-extra-file=") + (options.isEmpty() ? m_options : options)}
                       + args);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardOutputFile(QProcess::nullDevice());
        if (!stdinFile.isEmpty())
            p.setStandardInputFile(stdinFile);
        p.start();
        if (!p.waitForStarted(-1))
            Fail(tool + QStringLiteral(" tidak dapat dijalankan: ") + p.errorString());
        WaitForProcess(p);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            if (err.isEmpty())
                err = QStringLiteral("kode keluar %1").arg(p.exitCode());
            Fail(tool + QStringLiteral(": ") + err);
        }
    }

    /// "localhost" would make the tools take the system's socket and ignore
    /// the port; the side connections of a restore go the same way.
    static QString ToolHost(const QString &Host)
    {
        return Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : Host;
    }

private:
    static QByteArray quoted(const QString &v)
    {
        QByteArray b = v.toUtf8();
        b.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + b + '"';
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock; // released before the folder goes
    QString m_host;
    int m_port = 0;
    QString m_options;
};

QString QuoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

/// Names declared by "CREATE TABLE name (" or "CREATE PROCEDURE/FUNCTION name (" in a script.
QStringList DeclaredNames(const QString &script, const QString &kind)
{
    const QRegularExpression re(QStringLiteral("CREATE\\s+(?:DEFINER\\s*=\\s*\\S+\\s+)?(?:%1)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`?(\\w+)`?\\s*\\(")
                                    .arg(kind),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = re.globalMatch(script); it.hasNext();) {
        const QString n = it.next().captured(1).toLower();
        if (!names.contains(n))
            names << n;
    }
    return names;
}

// Work databases and the account of a restore carry its tag; the server lock
// of that name is held as long as the restore runs.
const QString kScratchPrefix = QStringLiteral("kyrestore_new_");
const QString kHoldingPrefix = QStringLiteral("kyrestore_old_");
const QString kReferencePrefix = QStringLiteral("kyrestore_ref_");
const QString kRestorePrefix = QStringLiteral("kyrestore_");
// A holding database whose tables could not be put back holds the only copy
// of the previous data: this table marks it, and no clean-up drops it.
const QString kKeptMark = QStringLiteral("kyrestore_disimpan");
// Seconds the exchange waits for other clients' locks on the live tables.
constexpr int kExchangeLockWait = 5;
// The tables the schema upgrade's own steps add: older releases' backups lack them.
const QStringList kLaterTables{QStringLiteral("prosesscan"), QStringLiteral("setambilfile"),
                               QStringLiteral("scan_log_tolak")};

/// The rights of the account that loads a dump: what a dump of this system
/// needs inside its own database, nothing outside it.
const QString kLoaderRights = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, CREATE TEMPORARY TABLES, LOCK TABLES, "
    "CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE, TRIGGER, REFERENCES");

/// A database name as GRANT reads it: "_" and "%" are patterns there.
QString GrantIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('_'), QLatin1String("\\_")).replace(QLatin1Char('%'), QLatin1String("\\%"));
    return QuoteIdent(n);
}

/// A side connection with the tools' values, on no database, for the checks
/// and the exchange of a restore.
class AdminLink
{
public:
    AdminLink(const QString &Host, const QString &User, const QString &Password, int Port)
    {
        // The way the tools go, so that the server sees the same client host.
        m_con.SetHostName(ToolSession::ToolHost(Host));
        m_con.SetUser(User);
        m_con.SetPassword(Password);
        m_con.SetPort(Port);
        m_con.Connect();
    }
    DbConnection &Connection() { return m_con; }
    void Exec(const QString &sql) { m_con.Exec(sql); }
    /// Every row of a statement, each as its columns' texts.
    QList<QStringList> Rows(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_con.Db());
        if (!q.prepare(sql))
            ThrowSqlError(q.lastError(), sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec())
            ThrowSqlError(q.lastError(), sql);
        QList<QStringList> out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }
    QStringList Column(const QString &sql, const QVariantList &binds = {})
    {
        QStringList out;
        for (const QStringList &row : Rows(sql, binds))
            out << row.value(0);
        return out;
    }
    bool DatabaseExists(const QString &db)
    {
        return !Column(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {db})
                    .isEmpty();
    }
    QStringList Tables(const QString &db)
    {
        return Column(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                     "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"),
                      {db});
    }
    /// Each table (lower case) with its columns and their types, sorted.
    QHash<QString, QStringList> Columns(const QString &db)
    {
        QHash<QString, QStringList> out;
        for (const QStringList &row :
             Rows(QStringLiteral("SELECT LOWER(TABLE_NAME), CONCAT(LOWER(COLUMN_NAME), ' ', LOWER(COLUMN_TYPE)) "
                                 "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
                                 "ORDER BY LOWER(TABLE_NAME), LOWER(COLUMN_NAME)"),
                  {db}))
            out[row.value(0)] << row.value(1);
        return out;
    }
    /// Each routine as its type ("PROCEDURE" or "FUNCTION") and name.
    QList<QPair<QString, QString>> Routines(const QString &db)
    {
        QList<QPair<QString, QString>> out;
        for (const QStringList &row : Rows(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                                                          "WHERE ROUTINE_SCHEMA = ? ORDER BY ROUTINE_NAME"),
                                           {db}))
            out.append({row.value(0), row.value(1)});
        return out;
    }
    /// The routine's definition and the SQL mode it was created under.
    QPair<QString, QString> RoutineDefinition(const QString &db, const QString &type, const QString &name)
    {
        const QString sql = QStringLiteral("SHOW CREATE %1 %2.%3").arg(type, QuoteIdent(db), QuoteIdent(name));
        QSqlQuery q(m_con.Db());
        if (!q.exec(sql))
            ThrowSqlError(q.lastError(), sql);
        if (!q.next())
            Fail(QStringLiteral("Rutin %1 tidak terbaca").arg(name));
        return {q.value(2).toString(), q.value(1).toString()};
    }
    /// Creates routines in db from their definitions, under their own SQL modes.
    void CreateRoutines(const QString &db, const QList<QPair<QString, QString>> &definitions)
    {
        Exec(QStringLiteral("USE ") + QuoteIdent(db));
        for (const auto &[definition, mode] : definitions) {
            QSqlQuery q(m_con.Db());
            q.prepare(QStringLiteral("SET SESSION sql_mode = ?"));
            q.addBindValue(mode);
            if (!q.exec())
                ThrowSqlError(q.lastError());
            Exec(definition);
        }
    }
    /// Creates the program's own routines in db from its script.
    void CreateScriptRoutines(const QString &db)
    {
        Exec(QStringLiteral("USE ") + QuoteIdent(db));
        KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"), &m_con);
    }
    void DropRoutines(const QString &db)
    {
        for (const auto &[type, name] : Routines(db))
            Exec(QStringLiteral("DROP %1 IF EXISTS %2.%3").arg(type, QuoteIdent(db), QuoteIdent(name)));
    }
    QList<QPair<QString, QString>> Definitions(const QString &db)
    {
        QList<QPair<QString, QString>> out;
        for (const auto &[type, name] : Routines(db))
            out << RoutineDefinition(db, type, name);
        return out;
    }
    /// The host part under which the server sees this client.
    QString ClientHost()
    {
        return Column(QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', -1)")).value(0);
    }
    /// Takes the server lock of a name at once; false when someone holds it.
    bool TakeLock(const QString &name)
    {
        return Column(QStringLiteral("SELECT GET_LOCK(?, 0)"), {name}).value(0) == QLatin1String("1");
    }
    bool LockIsFree(const QString &name)
    {
        return Column(QStringLiteral("SELECT IS_FREE_LOCK(?)"), {name}).value(0) == QLatin1String("1");
    }

private:
    DbConnection m_con;
};

/// One RENAME TABLE statement for every move (from database, to database,
/// the tables, which keep their names): the server runs it whole or not at all.
QString RenameStatement(const QList<std::tuple<QString, QString, QStringList>> &moves)
{
    QStringList parts;
    for (const auto &[from, to, tables] : moves)
        for (const QString &t : tables)
            parts << QuoteIdent(from) + QLatin1Char('.') + QuoteIdent(t) + QStringLiteral(" TO ") + QuoteIdent(to)
                         + QLatin1Char('.') + QuoteIdent(t);
    return QStringLiteral("RENAME TABLE ") + parts.join(QStringLiteral(", "));
}

QString Shown(const QStringList &names)
{
    return names.size() > 5 ? names.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(", ...")
                            : names.join(QStringLiteral(", "));
}

/// Checks that the loaded dump holds every table of the system, apart from
/// work tables and the tables the schema upgrade adds to an older backup.
void CheckLoaded(AdminLink &link, const QString &scratch)
{
    QSet<QString> tables;
    for (const QString &t : link.Tables(scratch))
        tables.insert(t.toLower());
    QStringList missing;
    for (const QString &t : DeclaredNames(mmoSQLCreateDatabase(), QStringLiteral("TABLE")))
        if (!tables.contains(t) && !TKyDB::WorkTables().contains(t) && !kLaterTables.contains(t))
            missing << t;
    if (!missing.isEmpty())
        Fail(QStringLiteral("File backup tidak lengkap: %1 dari tabel database tidak ada (%2)")
                 .arg(missing.size())
                 .arg(Shown(missing)));
}

/// Checks that every table of the system in the loaded dump has exactly the
/// columns, and column types, of the same table in the reference database.
void CheckColumns(AdminLink &link, const QString &scratch, const QString &reference)
{
    const QHash<QString, QStringList> want = link.Columns(reference);
    const QHash<QString, QStringList> have = link.Columns(scratch);
    QStringList differing;
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        if (have.value(it.key()) != it.value())
            differing << it.key();
    differing.sort();
    if (!differing.isEmpty())
        Fail(QStringLiteral("File backup tidak sesuai: kolom %1 tabel berbeda dengan struktur database (%2)")
                 .arg(differing.size())
                 .arg(Shown(differing)));
}

/// The message when other clients hold the live tables longer than the exchange waits.
QString InUseMessage(const QString &live)
{
    return QStringLiteral("Database %1 sedang digunakan oleh komputer lain. Tutup aplikasi di komputer lain, "
                          "lalu ulangi proses restore.")
        .arg(live);
}

/// Exchanges the live database's tables for the scratch database's and gives
/// it the program's own routines. On failure everything is put back as it was
/// and the error raised; should putting back fail too, KeepHolding is set: the
/// holding database then keeps the old tables and must not be dropped.
void Exchange(AdminLink &link, const QString &live, const QString &scratch, const QString &holding, bool &KeepHolding)
{
    // A live database that does not exist yet is created, and dropped again
    // should the exchange fail.
    const bool created = !link.DatabaseExists(live);
    if (created)
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(live));
    const auto dropCreated = [&] {
        if (created)
            link.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdent(live));
    };
    QStringList oldTables, newTables;
    QList<QPair<QString, QString>> oldRoutines;
    try {
        oldTables = link.Tables(live);
        newTables = link.Tables(scratch);
        oldRoutines = link.Definitions(live);
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(holding));
        // Another client's open transaction on a live table holds the RENAME:
        // it waits a few seconds, not the server's day-long default.
        link.Exec(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(kExchangeLockWait));
        try {
            link.Exec(RenameStatement({{live, holding, oldTables}, {scratch, live, newTables}}));
        } catch (const EDatabaseError &e) {
            if (e.ErrorCode() == 1205)
                Fail(InUseMessage(live));
            throw;
        }
    } catch (const std::exception &e) {
        // Nothing of the live database has moved yet.
        QString message = QString::fromUtf8(e.what());
        try {
            dropCreated();
        } catch (const std::exception &drop) {
            message += QStringLiteral("\r\n") + QString::fromUtf8(drop.what());
        }
        Fail(message);
    }
    try {
        link.DropRoutines(live);
        link.CreateScriptRoutines(live);
    } catch (const std::exception &e) {
        QString message = QString::fromUtf8(e.what());
        if (const auto *db = dynamic_cast<const EDatabaseError *>(&e); db && db->ErrorCode() == 1205)
            message = InUseMessage(live);
        try {
            link.DropRoutines(live);
            link.CreateRoutines(live, oldRoutines);
            link.Exec(RenameStatement({{live, scratch, newTables}, {holding, live, oldTables}}));
            dropCreated();
        } catch (const std::exception &back) {
            KeepHolding = true;
            try {
                link.Exec(QStringLiteral("CREATE TABLE %1.%2 (dibuat datetime)").arg(QuoteIdent(holding), kKeptMark));
            } catch (const std::exception &) {
                // The message below still names the database.
            }
            message += QStringLiteral("\r\nPengembalian gagal: %1\r\nTabel lama tersimpan di database %2")
                           .arg(QString::fromUtf8(back.what()), holding);
        }
        Fail(message);
    }
}

/// Drops what restores that ended without cleaning up left on the server:
/// work databases and loading accounts whose restore no longer holds its
/// lock. A holding database marked as the only copy of older data stays.
void RemoveLeftoverRestores(AdminLink &link)
{
    const auto tagOf = [](const QString &name) {
        for (const QString &prefix : {kScratchPrefix, kHoldingPrefix, kReferencePrefix})
            if (name.startsWith(prefix))
                return name.mid(prefix.size());
        return name.mid(kRestorePrefix.size());
    };
    const QStringList databases =
        link.Column(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE ?"),
                    {QStringLiteral("kyrestore\\_%")});
    for (const QString &db : databases) {
        if (!link.LockIsFree(kRestorePrefix + tagOf(db)))
            continue;
        if (!link.Column(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                        "AND TABLE_NAME = ?"),
                         {db, kKeptMark})
                 .isEmpty())
            continue;
        link.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdent(db));
    }
    const QList<QStringList> accounts = link.Rows(
        QStringLiteral("SELECT User, Host FROM mysql.user WHERE User LIKE ?"), {QStringLiteral("kyrestore\\_%")});
    for (const QStringList &a : accounts)
        if (link.LockIsFree(kRestorePrefix + tagOf(a.value(0))))
            link.Exec(QStringLiteral("DROP USER IF EXISTS %1@%2").arg(QuoteStr(a.value(0)), QuoteStr(a.value(1))));
}

/// Copies a dump, dropping the DEFINER clauses of the statements that create
/// routines, triggers and views: the loading account may name no other
/// account, and whatever is created in the scratch database belongs to it.
/// Rows are copied as they are.
void CopyDumpWithoutDefiners(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("File %1 tidak dapat dibaca").arg(from));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("%1 tidak dapat dibuat: %2").arg(to, out.errorString()));
    static const QRegularExpression definer(
        QStringLiteral("DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s@]+)"
                       "(?:\\s*@\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s*]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    QByteArray line;
    while (!in.atEnd()) {
        line = in.readLine();
        int i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const QByteArray head = line.mid(i, 7).toUpper();
        if ((head.startsWith("CREATE ") || head.startsWith("/*!")) && line.contains("DEFINER")) {
            QString text = QString::fromUtf8(line);
            text.remove(definer);
            line = text.toUtf8();
        }
        if (out.write(line) != line.size())
            Fail(QStringLiteral("%1 tidak dapat ditulis: %2").arg(to, out.errorString()));
    }
    if (in.error() != QFile::NoError)
        Fail(QStringLiteral("File %1 tidak dapat dibaca: %2").arg(from, in.errorString()));
}

/// Runs Body with the data module's connection pointed at a connection on db
/// (with the link's account), and puts the data module's own one back.
void WithDataModuleOn(AdminLink &link, const QString &db, const std::function<void()> &Body)
{
    DbConnection c;
    c.SetHostName(link.Connection().HostName());
    c.SetPort(link.Connection().Port());
    c.SetUser(link.Connection().User());
    c.SetPassword(link.Connection().Password());
    c.SetDatabase(db);
    c.Connect();
    const QScopedValueRollback<DbConnection *> own(KyDB->FDBCon, &c);
    Body();
}

} // namespace

void CheckDatabaseName(const QString &Name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    if (!identifier.match(Name).hasMatch())
        Fail(QStringLiteral("Nama database \"%1\" tidak sah: gunakan huruf, angka, _ atau $ (paling banyak 64)")
                 .arg(Name));
}

void RemoveLeftoverToolFolders()
{
    const QDir root(TempRoot());
    const QFileInfoList entries =
        root.entryInfoList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : entries) {
        // Only real folders of this user: a symlink or another user's folder in a
        // shared temporary folder is never touched.
        if (info.isSymLink() || info.ownerId() != uint(::getuid()))
            continue;
        const QString lockPath = info.filePath() + QLatin1Char('/') + kLockName;
        bool leftover = false;
        if (QFileInfo::exists(lockPath)) {
            // A live program holds its lock; the lock of a killed one is stale.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            leftover = lock.tryLock(0);
            if (leftover)
                lock.unlock();
        } else {
            leftover = info.lastModified().secsTo(QDateTime::currentDateTime()) > 600;
        }
        if (leftover)
            QDir(info.filePath()).removeRecursively();
    }
}

void RemoveLeftoverRestores(const QString &Host, const QString &User, const QString &Password, int Port)
{
    try {
        AdminLink link(Host, User, Password, Port);
        RemoveLeftoverRestores(link);
    } catch (const std::exception &) {
        // An account without the rights to see or drop them leaves them alone.
    }
}

bool TKyDB::BackupDatabase(const QString &FileName, const QString &Host, const QString &User,
                           const QString &Password, const QString &Database, int Port, bool Pack)
{
    CheckDatabaseName(Database);
    ToolSession session(Host, User, Password, Port);
    const QString dump = Pack ? session.DumpFile() : FileName;
    // "--" ends the options: nothing after it is read as one.
    session.Run(QStringLiteral("mysqldump"),
                {QStringLiteral("--routines"), QStringLiteral("--quick"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--skip-comments"), QStringLiteral("--result-file=") + dump, QStringLiteral("--"),
                 Database});
    if (Pack)
        PackBackupFiles({dump}, FileName + QStringLiteral(".kwb"));
    return true; // the private folder and the dump in it go with the session
}

bool TKyDB::RestoreDatabase(const QString &FileName, const QString &Host, const QString &User,
                            const QString &Password, const QString &Database, int Port,
                            const std::function<void()> &Upgrade)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext != QLatin1String("sql") && ext != QLatin1String("kwb"))
        return false;
    CheckDatabaseName(Database);
    // The server's own databases are never replaced by a backup of this system.
    for (const char *system : {"mysql", "information_schema", "performance_schema", "sys"})
        if (Database.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            Fail(QStringLiteral("Database %1 milik server tidak dapat diganti dengan file backup").arg(Database));
    const QString untouched = QStringLiteral("\r\nDatabase %1 tidak diubah.").arg(Database);

    ToolSession session(Host, User, Password, Port);
    const QString dump = session.DumpFile();
    try {
        QString source = FileName;
        if (ext == QLatin1String("kwb")) {
            source = session.DumpFile(QStringLiteral("arsip.sql"));
            if (!ExtractBackupMember(FileName, kDumpName, source))
                Fail(QStringLiteral("Arsip %1 tidak berisi backup database (%2)").arg(FileName, kDumpName));
        }
        CopyDumpWithoutDefiners(source, dump);
        if (source != FileName)
            QFile::remove(source);
        if (QFileInfo(dump).size() == 0)
            Fail(QStringLiteral("File backup %1 kosong").arg(FileName));
    } catch (const std::exception &e) {
        Fail(QStringLiteral("Restore gagal: ") + QString::fromUtf8(e.what()) + untouched);
    }

    AdminLink link(Host, User, Password, Port);
    const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(
        QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    const QString scratch = kScratchPrefix + tag;
    const QString holding = kHoldingPrefix + tag;
    const QString reference = kReferencePrefix + tag;
    const QString loader = kRestorePrefix + tag;
    QString loaderAccount;
    bool keepHolding = false;
    const auto dropLoader = [&] {
        if (loaderAccount.isEmpty())
            return;
        try {
            link.Exec(QStringLiteral("DROP USER IF EXISTS ") + loaderAccount);
            loaderAccount.clear();
        } catch (const std::exception &) {
            // Left for the clean-up of the next start.
        }
    };
    const auto dropWork = [&] {
        dropLoader();
        for (const QString &db : {scratch, holding, reference}) {
            if (keepHolding && db == holding)
                continue;
            try {
                link.Exec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdent(db));
            } catch (const std::exception &) {
                // Already failing or done: the next start removes what is left;
                // the live database is not affected.
            }
        }
    };
    try {
        try {
            RemoveLeftoverRestores(link);
        } catch (const std::exception &) {
            // Not allowed to see or drop them: they stay, this restore goes on.
        }
        if (!link.TakeLock(loader))
            Fail(QStringLiteral("Restore lain sedang berjalan"));
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(scratch));
        // The loading account reaches the scratch database and nothing else;
        // its password is random and it lives as long as the load.
        QString secret;
        for (int i = 0; i < 32; ++i)
            secret += QLatin1Char("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"
                                      [QRandomGenerator::system()->bounded(56)]);
        loaderAccount = QuoteStr(loader) + QLatin1Char('@') + QuoteStr(link.ClientHost());
        link.Exec(QStringLiteral("CREATE USER ") + loaderAccount + QStringLiteral(" IDENTIFIED BY ") + QuoteStr(secret));
        link.Exec(QStringLiteral("GRANT %1 ON %2.* TO %3").arg(kLoaderRights, GrantIdent(scratch), loaderAccount));
        const QString options = session.AddOptions(QStringLiteral("loader.cnf"), loader, secret);
        // --sandbox: no shell escapes, no files read or written by the client.
        // A statement aimed at another database is refused by the server.
        session.Run(QStringLiteral("mysql"),
                    {QStringLiteral("--sandbox"), QStringLiteral("--local-infile=0"), QStringLiteral("--"), scratch},
                    dump, options);
        dropLoader();
        CheckLoaded(link, scratch);
        // The reference: the creation script as this release runs it.
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(reference));
        link.Exec(QStringLiteral("USE ") + QuoteIdent(reference));
        ExecScript(mmoSQLCreateDatabase(), QStringLiteral(";"), &link.Connection());
        link.Exec(QStringLiteral("USE ") + QuoteIdent(scratch));
        // The schema upgrade brings both to this release; an older backup
        // gets the tables and columns it lacks.
        for (const QString &db : {scratch, reference})
            WithDataModuleOn(link, db, [&] {
                if (Upgrade)
                    Upgrade();
                CreateMissingTables();
            });
        CheckColumns(link, scratch, reference);
        Exchange(link, Database, scratch, holding, keepHolding);
    } catch (const std::exception &e) {
        dropWork();
        Fail(QStringLiteral("Restore gagal: ") + QString::fromUtf8(e.what()) + (keepHolding ? QString() : untouched));
    }
    dropWork();
    return true;
}
