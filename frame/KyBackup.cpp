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
// creation script, table by table and column by column: a table exactly as
// the script makes it moves into a fresh database made by the script, the
// rows of any other are copied into it, and the schema's history
// (KyUpgrade.h) brings an older backup up to date there. Only then are the
// live tables exchanged for the fresh ones in one atomic RENAME; the routines
// come from the program's own script, never from the file. The database's
// writing lock is held throughout, so that no download, import or engine run
// writes into tables about to be replaced. Any failure leaves the live
// database as it was.

#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyKunci.h"
#include "KyScripts.h"
#include "KyUpgrade.h"

#include "dbconnection.h"
#include "dberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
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
#include <QThread>

#include <functional>
#include <memory>
#include <tuple>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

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

/// A tool started by a backup or restore inherits no descriptor of the
/// program beyond its standard three (the database connections, the lock
/// files), and is killed when the program ends, however it ends: a killed
/// program leaves no client running on its behalf.
void PrepareChild(QProcess &p)
{
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            const long last = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
            for (int fd = 3; fd < last; ++fd) {
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags >= 0)
                    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
            }
        }
    });
}

/// The most a cause is shown with: one line of a message box.
constexpr qsizetype kCauseLength = 200;

/// The cause of a failure in one line: the server's error number and text
/// (never the statement that failed, which may be a megabyte of rows), a
/// full disk or table said as such.
QString OneLineCause(int code, QString text)
{
    text = text.simplified();
    if (text.size() > kCauseLength)
        text = text.left(kCauseLength) + QStringLiteral("...");
    // 1114: a table that cannot grow (the disk, or the size a table may
    // have); 1021: the server's disk; errno 28: no space left on a device.
    static const QRegularExpression noSpace(QStringLiteral("errno:? 28\\b|errcode:? 28\\b|no space left"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (code == 1114 || code == 1021 || noSpace.match(text).hasMatch())
        return QStringLiteral("Ruang penyimpanan server penuh (disk atau batas ukuran tabel): ") + text;
    return code > 0 ? QStringLiteral("%1 (kode %2)").arg(text).arg(code) : text;
}

/// A client tool's error output in one line: its last "ERROR <number> ..."
/// line, which names the cause (the lines before it may be anything).
QString ToolCause(const QString &output)
{
    static const QRegularExpression error(QStringLiteral("^ERROR (\\d+)(?: \\([0-9A-Z]+\\))?(?: at line \\d+)?: (.*)$"));
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QRegularExpressionMatch m = error.match(it->trimmed());
        if (m.hasMatch())
            return OneLineCause(m.captured(1).toInt(), m.captured(2));
    }
    return OneLineCause(0, lines.isEmpty() ? QString() : lines.last());
}

/// Fails with the cause the tool gives unless it ended well.
void CheckEnded(QProcess &p, const QString &tool)
{
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return;
    QString err = ToolCause(QString::fromLocal8Bit(p.readAllStandardError()));
    if (err.isEmpty())
        err = QStringLiteral("kode keluar %1").arg(p.exitCode());
    Fail(tool + QStringLiteral(": ") + err);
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
    /// The session's own option file.
    QString Options() const { return m_options; }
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
        PrepareChild(p);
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
        CheckEnded(p, tool);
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
const QString kFreshPrefix = QStringLiteral("kyrestore_ref_");
const QString kRestorePrefix = QStringLiteral("kyrestore_");
// A holding database whose tables could not be put back holds the only copy
// of the previous data: this table marks it, and no clean-up drops it.
const QString kKeptMark = QStringLiteral("kyrestore_disimpan");
// Seconds the exchange waits for other clients' locks on the live tables.
constexpr int kExchangeLockWait = 5;
// Seconds a restore waits for a writer of the database (a download, an
// import, an engine run, on any computer) to end its writing step.
constexpr int kWriterWait = 10;
// The lock a restore holds for its target database: a second restore of it
// says so at once.
const QString kRestoreLockPrefix = QStringLiteral("ky.restore.");
// Bounds on the whole load of a dump: the scratch database may grow to
// kGrowthFactor times the dump's size plus kGrowthSlack, and the load may
// last kLoadSeconds plus kLoadSecondsPerMb per megabyte of dump. A dump of
// this system stays far below both; a dump that makes rows of its own
// (INSERT ... SELECT), or waits, does not.
constexpr qint64 kGrowthFactor = 5;
constexpr qint64 kGrowthSlack = 256LL * 1024 * 1024;
constexpr qint64 kLoadSeconds = 20;
constexpr qint64 kLoadSecondsPerMb = 2;

/// The rights of the account that loads a dump: what a dump of this system
/// needs inside its own database, nothing outside it.
const QString kLoaderRights = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, CREATE TEMPORARY TABLES, LOCK TABLES, "
    "CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE, TRIGGER, REFERENCES");
/// The rights of the same account once the dump is loaded, on the fresh
/// database the rows are copied into and brought up to date in (its rights
/// on the scratch database are then reading only).
/// (The schema upgrade makes the program's routines there; they go with the
/// fresh database, the live one gets its own after the exchange.)
const QString kCopyRights = QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, "
                                           "CREATE TEMPORARY TABLES, LOCK TABLES, REFERENCES, CREATE ROUTINE");
/// The storage engines whose tables are read as plain rows. A table of any
/// other engine (one that reads files or another server) is never read.
const QStringList kRowEngines{QStringLiteral("innodb"), QStringLiteral("myisam"), QStringLiteral("aria"),
                              QStringLiteral("memory")};
/// Seconds one statement of a dump may run. A dump of this system consists
/// of table definitions and inserts of about a megabyte each, which take a
/// fraction of that; anything longer is no backup of this system.
constexpr int kStatementLimit = 10;
/// How much of a line is looked at for a DEFINER clause: the clause stands
/// at the start of the statements that carry one.
constexpr qsizetype kLineHead = 8192;
constexpr qint64 kChunk = 64 * 1024;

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
    /// Ends every connection of an account, with what it runs.
    void KillSessions(const QString &user)
    {
        for (const QString &id :
             Column(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?"), {user}))
            try {
                Exec(QStringLiteral("KILL CONNECTION %1").arg(id.toLongLong()));
            } catch (const EDatabaseError &) {
                // Ended meanwhile.
            }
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

/// What a loaded dump gives: the tables whose rows are taken (lower-case
/// names, with the scratch database's own spelling), and what of it is left
/// out, named for the user.
struct LoadedDump
{
    QHash<QString, QString> tables;
    QStringList leftOut;
    /// Tables and columns of the system the backup lacks (an earlier release's).
    QStringList lacking;
};

/// Sorts what the dump built in the scratch database: base tables of a plain
/// storage engine that bear a name of the fresh database's tables give rows;
/// every other table, view, routine, trigger and event is left out. Refuses a
/// dump that lacks a table of the system, apart from work tables and the
/// tables the schema upgrade adds to an older backup.
LoadedDump InspectLoaded(AdminLink &link, const QString &scratch, const QString &fresh)
{
    QSet<QString> known;
    for (const QString &t : link.Tables(fresh))
        known.insert(t.toLower());
    LoadedDump out;
    for (const QStringList &row :
         link.Rows(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE, LOWER(IFNULL(ENGINE, '')) FROM information_schema.TABLES "
                                  "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                   {scratch})) {
        const QString name = row.value(0), type = row.value(1), engine = row.value(2);
        if (type == QLatin1String("BASE TABLE") && known.contains(name.toLower()) && kRowEngines.contains(engine))
            out.tables.insert(name.toLower(), name);
        else if (type == QLatin1String("VIEW"))
            out.leftOut << QStringLiteral("view ") + name;
        else if (type == QLatin1String("BASE TABLE") && known.contains(name.toLower()))
            out.leftOut << QStringLiteral("tabel %1 (ENGINE=%2)").arg(name, engine);
        else
            out.leftOut << QStringLiteral("tabel ") + name;
    }
    // The program's own routines, which its backups hold, are made from its
    // script anyway: only others are named.
    const QStringList ownRoutines = DeclaredNames(mmoSQLCreateProcedure(), QStringLiteral("PROCEDURE|FUNCTION"));
    for (const QStringList &row : link.Rows(
             QStringLiteral("SELECT IF(ROUTINE_TYPE = 'FUNCTION', 'fungsi', 'prosedur'), ROUTINE_NAME FROM "
                            "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ? "
                            "UNION ALL SELECT 'trigger', TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                            "TRIGGER_SCHEMA = ? UNION ALL SELECT 'event', EVENT_NAME FROM information_schema.EVENTS "
                            "WHERE EVENT_SCHEMA = ?"),
             {scratch, scratch, scratch}))
        if (row.value(0) == QLatin1String("trigger") || row.value(0) == QLatin1String("event")
            || !ownRoutines.contains(row.value(1).toLower()))
            out.leftOut << row.join(QLatin1Char(' '));
    QStringList missing;
    for (const QString &t : DeclaredNames(mmoSQLCreateDatabase(), QStringLiteral("TABLE")))
        if (!out.tables.contains(t) && !TKyDB::WorkTables().contains(t) && !TabelDariUpgrade().contains(t))
            missing << t;
        else if (!out.tables.contains(t))
            out.lacking << QStringLiteral("tabel ") + t;
    if (!missing.isEmpty())
        Fail(QStringLiteral("File backup tidak lengkap: %1 dari tabel database tidak ada (%2)")
                 .arg(missing.size())
                 .arg(Shown(missing)));
    return out;
}

/// The loaded tables that are exactly as the creation script makes them:
/// the same definition (columns, types, defaults, keys, checks, foreign keys,
/// engine and options; the counter aside), no trigger, and every table their
/// foreign keys point to one of them too. Such a table holds nothing but rows
/// of the script's own table, converted to its columns' types by the server
/// as it loaded them: it is moved into the fresh database whole, instead of
/// having its rows copied and its indexes built a second time.
QSet<QString> TablesAsTheScript(AdminLink &link, const QString &scratch, const QString &fresh, const LoadedDump &Dump)
{
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    const auto definition = [&](const QString &db, const QString &table) {
        const QList<QStringList> rows =
            link.Rows(QStringLiteral("SHOW CREATE TABLE %1.%2").arg(QuoteIdent(db), QuoteIdent(table)));
        return rows.isEmpty() ? QString() : rows.first().value(1).remove(counter);
    };
    QSet<QString> triggered;
    for (const QString &t : link.Column(QStringLiteral("SELECT LOWER(EVENT_OBJECT_TABLE) FROM "
                                                       "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?"),
                                        {scratch}))
        triggered.insert(t);
    QSet<QString> same;
    for (auto it = Dump.tables.cbegin(); it != Dump.tables.cend(); ++it) {
        if (triggered.contains(it.key()))
            continue;
        const QString theirs = definition(scratch, it.value());
        if (!theirs.isEmpty() && theirs == definition(fresh, it.key()))
            same.insert(it.key());
    }
    const QList<QStringList> references = link.Rows(
        QStringLiteral("SELECT LOWER(TABLE_NAME), LOWER(REFERENCED_TABLE_NAME), UNIQUE_CONSTRAINT_SCHEMA FROM "
                       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ?"),
        {scratch});
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (const QStringList &r : references)
            if (same.contains(r.value(0)) && (r.value(2) != scratch || !same.contains(r.value(1)))) {
                same.remove(r.value(0));
                dropped = true;
            }
    }
    return same;
}

/// Brings the rows of the loaded tables into the fresh database: a table as
/// the script makes it is moved whole (TablesAsTheScript); the rows of any
/// other are copied column by column by name, on a connection of the
/// restore's own account: the server converts and checks every value as for
/// any insert (strict), and a column the backup lacks takes the default of
/// the creation script and is named in Dump.lacking. Columns of the backup
/// the system does not know are named in Dump.leftOut.
void CopyRows(AdminLink &link, DbConnection &copier, const QString &scratch, const QString &fresh, LoadedDump &Dump,
              const std::function<void(int)> &Step)
{
    // The tables as the script makes them move in one statement, before any
    // copy: no table of the fresh database ever refers to one left behind.
    const QSet<QString> moved = TablesAsTheScript(link, scratch, fresh, Dump);
    if (!moved.isEmpty()) {
        QStringList drop, rename;
        for (const QString &table : moved) {
            drop << QuoteIdent(fresh) + QLatin1Char('.') + QuoteIdent(table);
            rename << QStringLiteral("%1.%2 TO %3.%4")
                          .arg(QuoteIdent(scratch), QuoteIdent(Dump.tables.value(table)), QuoteIdent(fresh),
                               QuoteIdent(table));
        }
        link.Exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
        link.Exec(QStringLiteral("DROP TABLE ") + drop.join(QStringLiteral(", ")));
        link.Exec(QStringLiteral("RENAME TABLE ") + rename.join(QStringLiteral(", ")));
        link.Exec(QStringLiteral("SET SESSION foreign_key_checks = 1"));
        // The counters go on from the largest key the rows hold.
        for (const QString &table :
             link.Column(QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND "
                                        "EXTRA LIKE '%auto_increment%'"),
                         {fresh}))
            if (moved.contains(table.toLower()))
                link.Exec(QStringLiteral("ALTER TABLE %1.%2 AUTO_INCREMENT = 1").arg(QuoteIdent(fresh), QuoteIdent(table)));
    }
    const QString columnsSql = QStringLiteral(
        "SELECT LOWER(TABLE_NAME), COLUMN_NAME, IS_GENERATED FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? "
        "ORDER BY TABLE_NAME, ORDINAL_POSITION");
    QHash<QString, QStringList> target; // the fresh tables' columns that take values
    for (const QStringList &row : link.Rows(columnsSql, {fresh}))
        if (row.value(2) == QLatin1String("NEVER"))
            target[row.value(0)] << row.value(1);
    QHash<QString, QHash<QString, QString>> source; // lower-case name -> name, per table
    for (const QStringList &row : link.Rows(columnsSql, {scratch}))
        source[row.value(0)].insert(row.value(1).toLower(), row.value(1));

    // mysqldump writes a zero into an auto-increment column as a zero.
    copier.Exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO,NO_ENGINE_SUBSTITUTION'"));
    copier.Exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
    QStringList tables = Dump.tables.keys();
    tables.sort();
    int done = 0;
    for (const QString &table : tables) {
        if (moved.contains(table)) {
            if (Step)
                Step(++done * 100 / std::max<int>(tables.size(), 1));
            continue;
        }
        QHash<QString, QString> have = source.value(table);
        QStringList into, from;
        for (const QString &c : target.value(table)) {
            const QString theirs = have.take(c.toLower());
            if (theirs.isEmpty()) {
                Dump.lacking << QStringLiteral("kolom %1.%2").arg(table, c);
                continue;
            }
            into << QuoteIdent(c);
            from << QuoteIdent(theirs);
        }
        for (const QString &extra : std::as_const(have))
            Dump.leftOut << QStringLiteral("kolom %1.%2").arg(Dump.tables.value(table), extra);
        try {
            copier.Exec(QStringLiteral("DELETE FROM ") + QuoteIdent(table));
            if (!into.isEmpty())
                copier.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4.%5")
                                .arg(QuoteIdent(table), into.join(QLatin1Char(',')), from.join(QLatin1Char(',')),
                                     QuoteIdent(scratch), QuoteIdent(Dump.tables.value(table))));
        } catch (const EDatabaseError &e) {
            Fail(QStringLiteral("Data tabel %1 dari file backup tidak dapat dipakai: %2")
                     .arg(table, OneLineCause(e.ErrorCode(), e.Message())));
        }
        if (Step)
            Step(++done * 100 / std::max<int>(tables.size(), 1));
    }
    copier.Exec(QStringLiteral("SET SESSION foreign_key_checks = 1"));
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
        for (const QString &prefix : {kScratchPrefix, kHoldingPrefix, kFreshPrefix})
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
        // Only the restore itself marks a holding database; a scratch database
        // holds what a dump made, the mark too.
        if (db.startsWith(kHoldingPrefix)
            && !link.Column(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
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

/// Passes a dump through in pieces, dropping the DEFINER clauses of the
/// statements that create routines, triggers and views (the loading account
/// may name no other account; whatever is created in the scratch database
/// belongs to it). Rows pass as they are. At most kLineHead bytes of a line
/// are held, and only of a line that starts with "CREATE" or "/*!"; a line
/// longer than the server takes as one statement refuses the dump.
class DumpFilter
{
public:
    DumpFilter(qint64 MaxLine, QByteArray &Out) : m_max(MaxLine), m_out(Out) {}

    void Feed(const char *p, qint64 n)
    {
        const char *const end = p + n;
        while (p < end) {
            if (m_inHead) {
                const char *nl = static_cast<const char *>(std::memchr(p, '\n', end - p));
                qint64 take = (nl ? nl + 1 : end) - p;
                take = std::min<qint64>(take, kLineHead - m_head.size());
                m_head.append(p, take);
                p += take;
                grow(take);
                if (m_head.endsWith('\n')) {
                    flushHead();
                    m_lineLength = 0;
                    m_atStart = true;
                } else if (m_head.size() >= kLineHead) {
                    flushHead();
                }
                continue;
            }
            if (m_atStart) {
                const char *q = p;
                while (q < end && *q == '\n')
                    ++q;
                if (q > p) {
                    m_out.append(p, q - p);
                    p = q;
                    continue;
                }
                m_atStart = false;
                const char *r = p;
                while (r < end && (*r == ' ' || *r == '\t'))
                    ++r;
                if (r == end || *r == 'C' || *r == 'c' || *r == '/') {
                    m_inHead = true;
                    continue;
                }
            }
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', end - p));
            const char *stop = nl ? nl + 1 : end;
            grow(stop - p);
            m_out.append(p, stop - p);
            p = stop;
            if (nl) {
                m_lineLength = 0;
                m_atStart = true;
            }
        }
    }
    void Finish()
    {
        if (m_inHead)
            flushHead();
    }

private:
    void grow(qint64 n)
    {
        m_lineLength += n;
        if (m_lineLength > m_max)
            Fail(QStringLiteral("File backup berisi baris yang lebih panjang dari %1 MB, batas satu perintah di server")
                     .arg(m_max / (1024 * 1024)));
    }
    void flushHead()
    {
        static const QRegularExpression definer(
            QStringLiteral("DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s@]+)"
                           "(?:\\s*@\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s*]+))?"),
            QRegularExpression::CaseInsensitiveOption);
        const QByteArray head = m_head.trimmed().left(7).toUpper();
        if ((head.startsWith("CREATE ") || head.startsWith("/*!")) && m_head.contains("DEFINER")) {
            QString text = QString::fromUtf8(m_head);
            text.remove(definer);
            m_out.append(text.toUtf8());
        } else {
            m_out.append(m_head);
        }
        m_head.clear();
        m_inHead = false;
    }

    qint64 m_max;
    QByteArray &m_out;
    QByteArray m_head;
    qint64 m_lineLength = 0;
    bool m_atStart = true;
    bool m_inHead = false;
};

/// Where a dump's bytes come from: Read gives up to Max bytes, 0 at the end.
struct DumpInput
{
    std::function<qint64(char *, qint64)> Read;
    qint64 Size = 0;
};

/// Streams a dump through DumpFilter into the client, which runs it in the
/// scratch database under the loading account (--sandbox: no shell escapes,
/// no files read or written by the client; a statement aimed elsewhere is
/// refused by the server). The event loop keeps running; Tick is called
/// about twice a second with the share of the dump sent (0..100) and stops
/// the load by returning false. A statement of the loading account that runs
/// longer than kStatementLimit seconds ends the load.
void LoadDump(AdminLink &link, const QString &options, const QString &scratch,
              const QString &loader, DumpInput &in, qint64 maxLine, const std::function<bool(int)> &Tick)
{
    QProcess p;
    PrepareChild(p);
    p.setProgram(QStringLiteral("mysql"));
    p.setArguments({QStringLiteral("--defaults-extra-file=") + options, QStringLiteral("--sandbox"),
                    QStringLiteral("--local-infile=0"), QStringLiteral("--max-allowed-packet=%1").arg(maxLine),
                    QStringLiteral("--"), scratch});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1))
        Fail(QStringLiteral("mysql tidak dapat dijalankan: ") + p.errorString());
    QByteArray input(kChunk, Qt::Uninitialized), output;
    output.reserve(2 * kChunk);
    DumpFilter filter(maxLine, output);
    qint64 sent = 0;
    QElapsedTimer since, whole;
    since.start();
    whole.start();
    const qint64 mostBytes = kGrowthFactor * in.Size + kGrowthSlack;
    const qint64 mostSeconds = kLoadSeconds + kLoadSecondsPerMb * in.Size / (1024 * 1024);
    const auto checkBounds = [&] {
        if (whole.elapsed() / 1000 > mostSeconds)
            Fail(QStringLiteral("Pemuatan file backup berjalan terlalu lama (lebih dari %1 detik untuk file %2 MB)")
                     .arg(mostSeconds)
                     .arg(double(in.Size) / (1024 * 1024), 0, 'f', 1));
        // What the scratch database holds on disk or in memory now: the
        // files of its InnoDB tables as they grow, the other engines' tables.
        const qint64 held =
            link.Column(QStringLiteral("SELECT IFNULL((SELECT SUM(ALLOCATED_SIZE) FROM "
                                       "information_schema.INNODB_SYS_TABLESPACES WHERE NAME LIKE ?), 0) + "
                                       "IFNULL((SELECT SUM(DATA_LENGTH + INDEX_LENGTH) FROM information_schema.TABLES "
                                       "WHERE TABLE_SCHEMA = ? AND ENGINE <> 'InnoDB'), 0)"),
                        QVariantList{QString(QString(scratch).replace(QLatin1Char('_'), QLatin1String("\\_"))
                                                 + QStringLiteral("/%")),
                                     scratch})
                .value(0)
                .toLongLong();
        if (held > mostBytes)
            Fail(QStringLiteral("File backup membuat data jauh lebih besar dari ukurannya sendiri (lebih dari %1 MB "
                                "untuk file %2 MB)")
                     .arg(mostBytes / (1024 * 1024))
                     .arg(double(in.Size) / (1024 * 1024), 0, 'f', 1));
    };
    const auto tick = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (since.elapsed() < 500)
            return;
        since.restart();
        checkBounds();
        const int share = in.Size > 0 ? int(std::min<qint64>(100, sent * 100 / in.Size)) : 0;
        if (Tick && !Tick(share))
            Fail(QStringLiteral("Restore dibatalkan"));
        const QStringList slow = link.Column(
            QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ? AND COMMAND NOT IN "
                           "('Sleep', 'Killed') AND TIME >= ?"),
            {loader, kStatementLimit});
        if (!slow.isEmpty())
            Fail(QStringLiteral("File backup berisi perintah yang berjalan lebih dari %1 detik").arg(kStatementLimit));
    };
    try {
        for (bool end = false; !end && p.state() != QProcess::NotRunning;) {
            const qint64 got = in.Read(input.data(), kChunk);
            end = got == 0;
            if (end)
                filter.Finish();
            else
                filter.Feed(input.constData(), got);
            sent += got;
            if (!output.isEmpty()) {
                p.write(output);
                output.clear();
            }
            // The client reads at its own pace; no more than a few pieces wait.
            while (p.bytesToWrite() > 4 * kChunk && p.state() != QProcess::NotRunning) {
                p.waitForBytesWritten(50);
                tick();
            }
            tick();
        }
        p.closeWriteChannel();
        while (p.state() != QProcess::NotRunning) {
            p.waitForFinished(50);
            tick();
        }
    } catch (...) {
        p.kill();
        p.waitForFinished(-1);
        throw;
    }
    CheckEnded(p, QStringLiteral("mysql"));
    checkBounds();
}

/// Runs Body with the data module's connection pointed at Connection.
void WithDataModuleOn(DbConnection &Connection, const std::function<void()> &Body)
{
    const QScopedValueRollback<DbConnection *> own(KyDB->FDBCon, &Connection);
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
    // "--" ends the options: nothing after it is read as one.
    const QStringList options{QStringLiteral("--routines"), QStringLiteral("--quick"),
                              QStringLiteral("--single-transaction"), QStringLiteral("--skip-comments")};
    if (!Pack) {
        session.Run(QStringLiteral("mysqldump"),
                    options + QStringList{QStringLiteral("--result-file=") + FileName, QStringLiteral("--"), Database});
        return true;
    }
    // The dump is compressed into the archive as the tool writes it: the
    // two run side by side, and no dump file is written.
    QProcess p;
    PrepareChild(p);
    p.setProgram(QStringLiteral("mysqldump"));
    p.setArguments(QStringList{QStringLiteral("--defaults-extra-file=") + session.Options()} + options
                   + QStringList{QStringLiteral("--"), Database});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardOutput);
    p.start();
    if (!p.waitForStarted(-1))
        Fail(QStringLiteral("mysqldump tidak dapat dijalankan: ") + p.errorString());
    QElapsedTimer since;
    since.start();
    try {
        PackBackupStream(FileName + QStringLiteral(".kwb"), kDumpName, [&](char *data, qint64 max) -> qint64 {
            for (;;) {
                const qint64 got = p.read(data, max);
                if (got > 0)
                    return got;
                if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
                    break;
                p.waitForReadyRead(50);
                if (since.elapsed() > 100) {
                    // Windows and timers stay alive meanwhile.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    since.restart();
                }
            }
            // The archive is kept only for a dump that ended well.
            CheckEnded(p, QStringLiteral("mysqldump"));
            return 0;
        });
    } catch (...) {
        p.kill();
        p.waitForFinished(-1);
        throw;
    }
    return true; // the private folder with the option file goes with the session
}

bool TKyDB::RestoreDatabase(const QString &FileName, const QString &Host, const QString &User,
                            const QString &Password, const QString &Database, int Port, QStringList *Notes,
                            const std::function<bool(int)> &Progress)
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
    const auto report = [&](int percent) { return !Progress || Progress(percent); };

    // The dump is read as a stream, from the file or the archive member.
    DumpInput input;
    std::unique_ptr<QFile> plain;
    std::unique_ptr<BackupMemberReader> member;
    try {
        if (ext == QLatin1String("kwb")) {
            member = std::make_unique<BackupMemberReader>(FileName, kDumpName);
            if (!member->Found())
                Fail(QStringLiteral("Arsip %1 tidak berisi backup database (%2)").arg(FileName, kDumpName));
            input.Size = member->Size();
            input.Read = [&member](char *d, qint64 n) { return member->Read(d, n); };
        } else {
            plain = std::make_unique<QFile>(FileName);
            if (!plain->open(QIODevice::ReadOnly))
                Fail(QStringLiteral("File %1 tidak dapat dibaca: %2").arg(FileName, plain->errorString()));
            input.Size = plain->size();
            input.Read = [&plain, FileName](char *d, qint64 n) {
                const qint64 got = plain->read(d, n);
                if (got < 0)
                    Fail(QStringLiteral("File %1 tidak dapat dibaca: %2").arg(FileName, plain->errorString()));
                return got;
            };
        }
        if (input.Size == 0)
            Fail(QStringLiteral("File backup %1 kosong").arg(FileName));
    } catch (const std::exception &e) {
        Fail(QStringLiteral("Restore gagal: ") + QString::fromUtf8(e.what()) + untouched);
    }

    ToolSession session(Host, User, Password, Port);
    AdminLink link(Host, User, Password, Port);
    // Both held by the restore's own connection until it ends.
    TKyKunci restoreLock(kRestoreLockPrefix + Database.toLower(), &link.Connection());
    TKyKunci writeLock(TKyKunci::NamaDatabase(Database), &link.Connection());
    const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(
        QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    const QString scratch = kScratchPrefix + tag;
    const QString holding = kHoldingPrefix + tag;
    const QString fresh = kFreshPrefix + tag;
    const QString loader = kRestorePrefix + tag;
    QString loaderAccount;
    bool keepHolding = false;
    const auto dropLoader = [&] {
        if (loaderAccount.isEmpty())
            return;
        try {
            link.KillSessions(loader);
            link.Exec(QStringLiteral("DROP USER IF EXISTS ") + loaderAccount);
            loaderAccount.clear();
        } catch (const std::exception &) {
            // Left for the clean-up of the next start.
        }
    };
    const auto dropWork = [&] {
        dropLoader();
        // The work databases refer to one another (a table moved from the
        // scratch database keeps its place among its neighbours' keys).
        try {
            link.Exec(QStringLiteral("SET SESSION foreign_key_checks = 0"));
        } catch (const std::exception &) {
            // The drops below say what is left.
        }
        for (const QString &db : {fresh, scratch, holding}) {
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
    QStringList notes;
    try {
        try {
            RemoveLeftoverRestores(link);
        } catch (const std::exception &) {
            // Not allowed to see or drop them: they stay, this restore goes on.
        }
        if (!link.TakeLock(loader))
            Fail(QStringLiteral("Restore lain sedang berjalan"));
        // One restore of a database at a time, on any computer.
        if (!restoreLock.Ambil(0))
            Fail(QStringLiteral("Restore lain untuk database %1 sedang berjalan (dari %2). Tunggu sampai selesai.")
                     .arg(Database, restoreLock.Pemegang()));
        // Nothing is written into the database while its restore runs: the
        // writers (downloads, imports, engine runs) take the same lock. One
        // that is writing now is waited for a while.
        QElapsedTimer waited;
        waited.start();
        while (!writeLock.Ambil(0)) {
            if (waited.elapsed() >= kWriterWait * 1000) {
                Fail(QStringLiteral("Database %1 sedang ditulis oleh %2 (unduh data, impor atau proses presensi). "
                                    "Ulangi restore setelah proses itu selesai.")
                         .arg(Database, writeLock.Pemegang()));
            }
            if (!report(0))
                Fail(QStringLiteral("Restore dibatalkan"));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(200);
        }
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(scratch));
        // The restore's own account reaches the scratch database and nothing
        // else; its password is random and it lives as long as the restore.
        QString secret;
        for (int i = 0; i < 32; ++i)
            secret += QLatin1Char("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"
                                      [QRandomGenerator::system()->bounded(56)]);
        loaderAccount = QuoteStr(loader) + QLatin1Char('@') + QuoteStr(link.ClientHost());
        link.Exec(QStringLiteral("CREATE USER ") + loaderAccount + QStringLiteral(" IDENTIFIED BY ") + QuoteStr(secret));
        link.Exec(QStringLiteral("GRANT %1 ON %2.* TO %3").arg(kLoaderRights, GrantIdent(scratch), loaderAccount));
        const QString options = session.AddOptions(QStringLiteral("loader.cnf"), loader, secret);
        // No line longer than one statement the server takes is held anywhere.
        const qint64 maxLine = link.Column(QStringLiteral("SELECT @@max_allowed_packet")).value(0).toLongLong();
        LoadDump(link, options, scratch, loader, input, maxLine,
                 [&](int share) { return report(share * 8 / 10); });
        member.reset();
        plain.reset();
        link.KillSessions(loader);

        // The fresh database: the creation script of this release.
        link.Exec(QStringLiteral("CREATE DATABASE ") + QuoteIdent(fresh));
        link.Exec(QStringLiteral("USE ") + QuoteIdent(fresh));
        ExecScript(mmoSQLCreateDatabase(), QStringLiteral(";"), &link.Connection());
        link.Exec(QStringLiteral("USE ") + QuoteIdent(scratch));
        LoadedDump loaded = InspectLoaded(link, scratch, fresh);

        // From here on the account reads the scratch database and writes the
        // fresh one only.
        link.Exec(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.* FROM %2").arg(GrantIdent(scratch), loaderAccount));
        link.Exec(QStringLiteral("GRANT SELECT ON %1.* TO %2").arg(GrantIdent(scratch), loaderAccount));
        link.Exec(QStringLiteral("GRANT %1 ON %2.* TO %3").arg(kCopyRights, GrantIdent(fresh), loaderAccount));
        {
            DbConnection copier;
            copier.SetHostName(link.Connection().HostName());
            copier.SetPort(link.Connection().Port());
            copier.SetUser(loader);
            copier.SetPassword(secret);
            copier.SetDatabase(fresh);
            copier.Connect();
            // Every column the steps of the schema's history add, so that the
            // backup's values of them are taken.
            WithDataModuleOn(copier, [] { JalankanUpgradeSkema(); });
            // An older backup's scans may repeat one another: the upgrade
            // merges them before the check becomes a unique key again.
            const auto scanCheckUnique = [&](const QString &schema, const QString &table) {
                return link.Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                                  "TABLE_SCHEMA = ? AND TABLE_NAME = ? AND INDEX_NAME = 'scan_log_cek' "
                                                  "AND NON_UNIQUE = 0"),
                                   {schema, table})
                           .value(0)
                           .toInt()
                       > 0;
            };
            const bool scansUnique = scanCheckUnique(scratch, loaded.tables.value(QStringLiteral("scan_log")));
            const QString scanKey = QStringLiteral("ALTER TABLE scan_log DROP INDEX scan_log_cek, ADD %1 scan_log_cek "
                                                   "(idkaryawan, tanggal, jam)");
            if (!scansUnique)
                copier.Exec(scanKey.arg(QStringLiteral("INDEX")));
            CopyRows(link, copier, scratch, fresh, loaded, [&](int share) {
                QCoreApplication::processEvents();
                if (!report(80 + share * 15 / 100))
                    Fail(QStringLiteral("Restore dibatalkan"));
            });
            // The schema's history, run on the fresh database only, over the
            // backup's rows and its record of the steps done: what the
            // backup's release had not done yet is done now.
            WithDataModuleOn(copier, [] { JalankanUpgrade(); });
            if (!scansUnique && !scanCheckUnique(fresh, QStringLiteral("scan_log")))
                copier.Exec(scanKey.arg(QStringLiteral("UNIQUE KEY")));
        }
        dropLoader();
        // Someone must be able to log in to the restored database and manage it.
        if (link.Column(QStringLiteral("SELECT COUNT(*) FROM %1.`user` WHERE idlevel = 1 AND aktif = 1")
                            .arg(QuoteIdent(fresh)))
                .value(0)
                .toInt()
            == 0)
            Fail(QStringLiteral("File backup tidak berisi pengguna Administrator (level 1) yang aktif: tidak ada yang "
                                "dapat login ke database hasil restore"));
        if (!loaded.lacking.isEmpty())
            notes << QStringLiteral("Tidak ada di file backup (diisi nilai bawaan): ")
                         + loaded.lacking.join(QStringLiteral(", "));
        if (!loaded.leftOut.isEmpty())
            notes << QStringLiteral("Tidak diambil dari file backup: ") + loaded.leftOut.join(QStringLiteral(", "));
        const QStringList users =
            link.Column(QStringLiteral("SELECT uname FROM %1.`user` ORDER BY iduser").arg(QuoteIdent(fresh)));
        notes << QStringLiteral("Pengguna program dari file backup (menggantikan pengguna yang ada): ")
                     + (users.isEmpty() ? QStringLiteral("-") : users.join(QStringLiteral(", ")));
        if (!report(95))
            Fail(QStringLiteral("Restore dibatalkan"));
        Exchange(link, Database, fresh, holding, keepHolding);
    } catch (const std::exception &e) {
        dropWork();
        Fail(QStringLiteral("Restore gagal: ") + QString::fromUtf8(e.what()) + (keepHolding ? QString() : untouched));
    }
    dropWork();
    report(100);
    if (Notes)
        *Notes = notes;
    return true;
}
