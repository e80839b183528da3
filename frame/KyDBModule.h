#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <exception>

class DbConnection;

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
/// replaces them; the built-in password is read from "builtin.ini" beside the
/// executable, never kept in the code.
class TKyDB : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime ServerTime READ ServerTime WRITE SetServerTime)
    Q_PROPERTY(bool Connected READ Connected)
public:
    explicit TKyDB(QObject *parent = nullptr);
    ~TKyDB() override;

    DbConnection *FDBCon = nullptr;
    QTimer *FTimer = nullptr;

    /// The folder of the executable (with a trailing "/"), where setting.ini
    /// and builtin.ini live. Tests may point it elsewhere.
    QString AppFolder() const { return m_appFolder; }
    void SetAppFolder(const QString &folder);
    QString SettingFile() const { return m_appFolder + m_settingName; }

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
    /// Runs the first row of SQL: one column as a value of the requested type,
    /// several as a QVariantList, the type's default when there is no row.
    QVariant GetData(const QString &SQL, TFieldType FieldType, DbConnection *Connection = nullptr);

    // Error translation.
    bool HandleDBError(QObject *Sender, const std::exception &E);
    void HandleException(QObject *Sender, const std::exception &E);

public Q_SLOTS:
    /// One tick of the clock: ServerTime gains exactly one second.
    void FTimerTimer();

private:
    DbConnection *con(DbConnection *given) const { return given ? given : FDBCon; }
    void afterConnect();
    void loadBuiltin();

    QString m_appFolder;
    QString m_settingName = QStringLiteral("setting.ini");
    QDateTime m_serverTime;
};

/// The program's one data module.
extern TKyDB *KyDB;
