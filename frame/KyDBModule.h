#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <exception>
#include <functional>

class DbConnection;
class DataSet;
class DataSetModel;
class TKyStoredProc;

/// Requested result types of GetData.
enum TFieldType {
    ftUnknown,
    ftString,
    ftBoolean,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
};

/// The program's data module: its one database connection, the settings file
/// that names it, and a copy of the server's clock that the whole program uses
/// as the current time. Every other part reaches the database through it.
///
/// The built-in connection values (host "localhost", port 9393, the built-in
/// database and account) stay in force until setting.ini or the settings dialog
/// replaces them; the built-in password is read from "builtin.ini" (BuiltinFile),
/// never kept in the code.
///
/// setting.ini lives in the user's configuration folder, so that an installed
/// program whose folder the user cannot write keeps its settings; a setting.ini
/// beside the executable (a portable copy) is used instead when one is there.
class TKyDB : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime ServerTime READ ServerTime WRITE SetServerTime)
    Q_PROPERTY(bool Connected READ Connected)
public:
    explicit TKyDB(QObject *parent = nullptr);
    ~TKyDB() override;

    DbConnection *FDBCon = nullptr;
    /// The shared editable query; its parameters are marked with '^'.
    DataSet *FQuery = nullptr;
    /// The stored-procedure object.
    TKyStoredProc *FProc = nullptr;
    QTimer *FTimer = nullptr;

    /// The user's configuration folder (with a trailing "/"), where setting.ini
    /// and a changed builtin.ini are written.
    QString ConfigFolder() const { return m_configFolder; }
    /// Points the program's folder elsewhere (tests, a portable copy) and
    /// reads the built-in values again. The configuration folder becomes
    /// ConfigFolder, or the same folder when that is empty.
    void SetAppFolder(const QString &folder, const QString &ConfigFolder = QString());
    /// The settings file in use: setting.ini beside the executable when there
    /// is one, else the one in the configuration folder (which may not exist yet).
    QString SettingFile() const;
    /// The built-in values in use: builtin.ini of the configuration folder
    /// (written when the user changes the built-in password), else the one
    /// beside the executable, else the installed one. Empty when there is none.
    QString BuiltinFile() const;
    /// Stores a new built-in password in the configuration folder's
    /// builtin.ini (owner-only), keeping the other built-in values. Throws
    /// with the file's error text when it cannot be written.
    void SaveBuiltinPassword(const QString &Password);

    // Connection, settings file and clock.
    bool LoadDBSetting(const QString &Section, DbConnection *Connection = nullptr);
    void SaveDBSetting(const QString &IniFile, const QString &Section, DbConnection *Connection = nullptr);
    bool ConnectDB(DbConnection *Connection = nullptr);
    bool SetConnection(const QString &Host, const QString &User, const QString &Password, const QString &Database,
                       int Port, DbConnection *Connection = nullptr);
    QDateTime GetServerTime(DbConnection *Connection = nullptr);

    QDateTime ServerTime() const { return m_serverTime; }
    void SetServerTime(const QDateTime &t) { m_serverTime = t; }
    bool Connected() const;

    // Statements.
    bool ExecSQL(const QString &SQL, DbConnection *Connection = nullptr);
    bool RunSQL(const QString &SQL, DbConnection *Connection = nullptr);
    /// ExecSQL with values bound to the statement's ":name" parameters (for
    /// typed texts, secrets and blobs, which never go into the text).
    bool ExecSQL(const QString &SQL, const QVariantMap &Params, DbConnection *Connection = nullptr);
    /// Runs a script statement by statement, split at Delimiter (DELIMITER
    /// lines change it). Stops at the first failing statement and raises its
    /// error; the statements before it stay done.
    bool ExecScript(const QString &Script, const QString &Delimiter, DbConnection *Connection = nullptr);
    /// Runs the first row of SQL: one column as a value of the requested type,
    /// several as a QVariantList, the type's default when there is no row.
    QVariant GetData(const QString &SQL, TFieldType FieldType, DbConnection *Connection = nullptr);
    /// GetData with values bound to the statement's ":name" parameters.
    QVariant GetData(const QString &SQL, const QVariantMap &Params, TFieldType FieldType,
                     DbConnection *Connection = nullptr);

    /// Adds the indexes the attendance engine reads by where the tables lack
    /// them or hold an older form of them (a restored older backup). A
    /// database that has them all costs one read.
    void EnsureAttendanceIndexes();

    /// Clears the way for a work table of this connection: drops the
    /// connection's temporary table of that name. A stored table of that name
    /// is never dropped (the creation script holds some, and a backup must
    /// find every table of the script).
    void DropWorkTable(const QString &Name, DbConnection *Connection = nullptr);
    /// The tables of the creation script the program only uses as work tables
    /// (lower case): a backup may lack them.
    static QStringList WorkTables();
    /// Creates the tables of the creation script that the database lacks, each
    /// with the script's own statement and the script's rows for it; tables
    /// that exist are not touched.
    void CreateMissingTables();
    /// Creates the routines of the routine script that the database lacks,
    /// each with the script's own statement; routines that exist are not
    /// touched.
    void CreateMissingRoutines();

    // Queries (KyDBQueries.cpp).
    /// A new query on the connection, owned by the caller, with its control
    /// notifications off; opened when SQL is not empty. Null without a connection.
    DataSet *GetQuery(const QString &SQL, DbConnection *Connection = nullptr);
    /// The same, for a query that is only read.
    DataSet *GetROQuery(const QString &SQL, DbConnection *Connection = nullptr);
    /// Re-queries a data set (opens a closed one), re-establishing a lost link
    /// first. Mode 0 keeps the current row, 1 the row with the same first-field
    /// value, 2 goes to the first row, 3 does nothing more. Database errors are
    /// shown through HandleDBError; other failures of the re-query are dropped.
    void RefreshData(DataSet *DataSet, int Mode);
    /// Sorts on the client: a new field in the current direction, the same
    /// field again in the other direction.
    void SortDataset(DataSet *DataSet, const QString &FieldName);
    /// SortDataset on the data set of a grid's model by the column's field.
    void SortByColumn(DataSetModel *Model, int Column);

    // Backup and restore with the server's command-line tools (KyBackup.cpp).
    /// Dumps the database with mysqldump into FileName, or, with Pack, into an
    /// archive FileName + ".kwb" holding the member "backupdatabase.sql".
    /// Returns true when done; a tool that fails raises its own error text.
    bool BackupDatabase(const QString &FileName, const QString &Host, const QString &User, const QString &Password,
                        const QString &Database, int Port, bool Pack);
    /// Replaces the database with a ".sql" dump or the dump of a ".kwb" archive.
    /// Any other extension returns false and runs nothing. The dump supplies
    /// rows only: it is loaded into a scratch database by an account that
    /// reaches nothing else, and the rows of its base tables that bear the
    /// system's table names are copied, column by column by name, into a fresh
    /// database made by this release's creation script; the schema's history
    /// (JalankanUpgrade, KyUpgrade.h) then brings the rows of an earlier
    /// release's backup up to date there. Only then are the live database's
    /// tables exchanged for the fresh ones; the routines come from the
    /// program's own script. Nothing the dump built (views, routines,
    /// triggers, other tables or columns) is used: Notes gets what was left
    /// out, what the backup lacked, and the program's users the file brings.
    /// The restore holds the database's writing lock (TKyKunci::NamaDatabase)
    /// from start to end: it waits a few seconds for a writer that holds it,
    /// then refuses naming the computer; a second restore of the same
    /// database refuses at once. Progress gets the share done (0..100) and
    /// cancels by returning false. Any failure raises a message saying so and
    /// leaves the live database unchanged.
    bool RestoreDatabase(const QString &FileName, const QString &Host, const QString &User, const QString &Password,
                         const QString &Database, int Port, QStringList *Notes = nullptr,
                         const std::function<bool(int)> &Progress = {});

    // Error translation.
    bool HandleDBError(QObject *Sender, const std::exception &E);
    void HandleException(QObject *Sender, const std::exception &E);

public Q_SLOTS:
    /// One tick of the clock: ServerTime gains exactly one second.
    void FTimerTimer();

private:
    DbConnection *con(DbConnection *given) const { return given ? given : FDBCon; }
    void afterConnect();
    void reconnectUnder(QObject *Sender);
    void loadBuiltin();

    QString m_appFolder;
    QString m_configFolder;
    QString m_settingName = QStringLiteral("setting.ini");
    QDateTime m_serverTime;
};

/// Refuses (with a message for the user) a database name that is not a plain
/// identifier: letters, digits, "_" and "$", at most 64. Such a name can
/// reach neither a tool as an option nor a statement as anything but a name.
void CheckDatabaseName(const QString &Name);

/// Removes the private work folders (with their option files) that a backup
/// or restore killed in the middle left in the temporary folder. Folders of a
/// backup still running, of other users and symlinks are left alone.
void RemoveLeftoverToolFolders();

/// Drops the work databases and loading accounts that restores killed in the
/// middle left on the server (those of a restore still running, on any
/// computer, stay). Failures are not reported: the leftovers only cost room.
void RemoveLeftoverRestores(const QString &Host, const QString &User, const QString &Password, int Port);

/// The program's one data module.
extern TKyDB *KyDB;

class ETextNotHeld;
/// The message for a typed text its column cannot hold, naming the field.
QString PesanTeksTidakMuat(const ETextNotHeld &E);
