/*
 * Implements the program's data module, which owns one shared connection. That connection starts
 * from built-in defaults and builtin.ini, and setting.ini sections (LoadDBSetting) or direct
 * values (SetConnection) can then replace them. Each statement helper resolves a null connection
 * argument to the shared connection through con, and GetData turns the first row into a value of
 * the requested type. afterConnect is the connection's after-connect callback: it sets session
 * options and reads the server's clock, which a one-second timer then advances locally.
 * HandleException and HandleDBError turn exceptions into user messages, and a lost link under a
 * data set leads to a reconnect and reopen.
 */
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyStoredProc.h"

#include "dataset.h"
#include "dateserial.h"
#include "dbconnection.h"
#include "dberror.h"
#include "inifile.h"
#include "sqlscriptsplitter.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Starts as null; the constructor does not assign it.
TKyDB *KyDB = nullptr;

namespace {
// Key names shared by builtin.ini and setting.ini sections, so reading and writing use the same
// spelling.
const QString kServer = QStringLiteral("server");
const QString kDatabaseName = QStringLiteral("databasename");
const QString kUserName = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kPort = QStringLiteral("port");
// Applied before any ini value is read, and used as the fallback when the port key is missing.
constexpr int kDefaultPort = 9393;
} // namespace

TKyDB::TKyDB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("KyDB"));
    // Local clock only until the first connect replaces it with the server's time.
    m_serverTime = QDateTime::currentDateTime();
    const QString exeDir = QCoreApplication::applicationDirPath();
    // Both branches end in '/', which SettingFile, BuiltinFile and SaveBuiltinPassword need
    // because they append the file name directly.
    m_appFolder = exeDir.isEmpty() ? QDir::currentPath() + QLatin1Char('/') : exeDir + QLatin1Char('/');
    m_configFolder = UserConfigFolder();

    // FDBCon must exist with its defaults before loadBuiltin, which passes the current values as
    // fallbacks; FQuery and FProc are then built on it.
    FDBCon = new DbConnection(this);
    FDBCon->setObjectName(QStringLiteral("FDBCon"));
    FDBCon->SetHostName(QStringLiteral("localhost"));
    FDBCon->SetPort(kDefaultPort);
    FDBCon->SetDatabase(QStringLiteral("kw_lumor_umum"));
    FDBCon->SetUser(QStringLiteral("root"));
    FDBCon->SetAfterConnect([this] { afterConnect(); });
    loadBuiltin();

    FQuery = new DataSet(FDBCon, this);
    FQuery->setObjectName(QStringLiteral("FQuery"));
    // Parameters in FQuery's SQL use '^', unlike the ':' prefix that bindAll adds.
    FQuery->SetParamChar(QLatin1Char('^'));
    // FProc gets no QObject parent, so the destructor deletes it itself.
    FProc = new TKyStoredProc(FDBCon);

    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("FTimer"));
    // Each timeout runs FTimerTimer, adding one second to m_serverTime.
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TKyDB::FTimerTimer);
    FTimer->start();
}

TKyDB::~TKyDB()
{
    delete FProc;
    FProc = nullptr;
    // FDBCon is a child of this object, so it still exists here to be disconnected.
    if (FDBCon && FDBCon->IsConnected())
        FDBCon->Disconnect();
}

void TKyDB::SetAppFolder(const QString &folder, const QString &ConfigFolder)
{
    // Adds a trailing '/' only when missing: "C:/app" becomes "C:/app/", and "C:/app/" stays as
    // is.
    const auto withSlash = [](const QString &f) { return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'); };
    m_appFolder = withSlash(folder);
    m_configFolder = ConfigFolder.isEmpty() ? m_appFolder : withSlash(ConfigFolder);
    // Re-read because BuiltinFile's search depends on both folders just changed.
    loadBuiltin();
}

QString TKyDB::SettingFile() const
{
    const QString beside = m_appFolder + m_settingName;
    // Returns the configuration path even when that file does not exist yet, so SaveDBSetting can
    // create it there.
    return QFileInfo::exists(beside) ? beside : m_configFolder + m_settingName;
}

QString TKyDB::BuiltinFile() const
{
    const QString name = QStringLiteral("builtin.ini");
    // The first regular file found wins, so a user's copy in the configuration folder overrides
    // the others.
    for (const QString &folder : {m_configFolder, m_appFolder, ShippedDataFolder(m_appFolder)})
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return QString();
}

void TKyDB::SaveBuiltinPassword(const QString &Password)
{
    // Writes always go to the configuration folder's copy, wherever the values in use came from.
    const QString target = m_configFolder + QStringLiteral("builtin.ini");
    const QString current = BuiltinFile();
    // The folder must exist before QFile::copy. BuiltinFile looks in the configuration folder
    // first, so the copy happens only when no target file exists yet.
    QDir().mkpath(m_configFolder);
    // The user's copy starts as the values in use, comments included.
    if (!current.isEmpty() && current != target)
        QFile::copy(current, target);
    IniFile ini(target);
    // Only the password key is written; the other keys stay as copied.
    ini.WriteString(QStringLiteral("database"), kPassword, Password);
    if (!ini.Save())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(target, ini.ErrorString()).toStdString());
}

// The built-in server's values: builtin.ini shipped with the program, or the
// user's copy holding a changed password.
void TKyDB::loadBuiltin()
{
    const IniFile ini(BuiltinFile());
    // With no file, BuiltinFile is empty and the connection keeps its current values.
    if (!ini.Existed())
        return;
    const QString section = QStringLiteral("database");
    // Each key falls back to the connection's current value, so a file naming only the password
    // keeps the host, port, database and user already set.
    FDBCon->SetHostName(ini.ReadString(section, kServer, FDBCon->HostName()));
    FDBCon->SetPort(ini.ReadInteger(section, kPort, FDBCon->Port()));
    FDBCon->SetDatabase(ini.ReadString(section, kDatabaseName, FDBCon->Database()));
    FDBCon->SetUser(ini.ReadString(section, kUserName, FDBCon->User()));
    FDBCon->SetPassword(ini.ReadString(section, kPassword, FDBCon->Password()));
}

bool TKyDB::Connected() const
{
    return FDBCon && FDBCon->IsConnected();
}

bool TKyDB::LoadDBSetting(const QString &Section, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    // Set before the existence check, so a missing settings file still leaves the port at
    // kDefaultPort when false is returned.
    c->SetPort(kDefaultPort);
    const IniFile ini(SettingFile());
    if (!ini.Existed())
        return false;
    c->SetHostName(ini.ReadString(Section, kServer));
    c->SetUser(ini.ReadString(Section, kUserName));
    // The stored bytes pass through InvertBytes, as SaveDBSetting does before writing, so both
    // sides must keep using the same function.
    c->SetPassword(QString::fromUtf8(InvertBytes(ini.ReadBytes(Section, kPassword))));
    c->SetDatabase(ini.ReadString(Section, kDatabaseName));
    c->SetPort(ini.ReadInteger(Section, kPort, kDefaultPort));
    // Success means only that a database name was read; nothing connects here, and a section
    // without databasename returns false.
    return !c->Database().isEmpty();
}

void TKyDB::SaveDBSetting(const QString &FileName, const QString &Section, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return;
    // An empty FileName writes to SettingFile(), which is the file beside the executable when one
    // exists.
    IniFile ini(FileName.isEmpty() ? SettingFile() : FileName);
    // Creates the folder so the first save into a new configuration folder can succeed.
    QDir().mkpath(QFileInfo(ini.FileName()).absolutePath());
    ini.WriteString(Section, kServer, c->HostName());
    ini.WriteString(Section, kUserName, c->User());
    ini.WriteBytes(Section, kPassword, InvertBytes(c->Password().toUtf8()));
    ini.WriteString(Section, kDatabaseName, c->Database());
    ini.WriteInteger(Section, kPort, c->Port());
    if (!ini.Save())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(ini.FileName(), ini.ErrorString()).toStdString());
}

bool TKyDB::ConnectDB(DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    c->Connect();
    // The result comes from IsConnected after the attempt, not from Connect itself.
    return c->IsConnected();
}

bool TKyDB::SetConnection(const QString &Host, const QString &User, const QString &Password,
                          const QString &Database, int Port, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    // Closes any open session first, so the new values are used by the following Connect.
    c->Disconnect();
    c->SetHostName(Host);
    c->SetPort(Port);
    c->SetUser(User);
    c->SetPassword(Password);
    c->SetDatabase(Database);
    c->Connect();
    return c->IsConnected();
}

void TKyDB::afterConnect()
{
    FDBCon->Exec(QStringLiteral("set GLOBAL group_concat_max_len = 1024"));
    // Month and day names the server writes (DATE_FORMAT's %M, %W) are
    // Indonesian, as everywhere else in the program.
    FDBCon->Exec(QStringLiteral("set lc_time_names = 'id_ID'"));
    // Resynchronises ServerTime with the server whenever this callback runs.
    GetServerTime(FDBCon);
}

QDateTime TKyDB::GetServerTime(DbConnection *Connection)
{
    // With ftDateTime, a NULL or unparsable value or no row gives DateSerial::Zero() rather than
    // an invalid value.
    m_serverTime = GetData(QStringLiteral("select current_timestamp"), ftDateTime, Connection).toDateTime();
    return m_serverTime;
}

void TKyDB::FTimerTimer()
{
    // ServerTime advances by ticks received; only GetServerTime brings it back in step with the
    // server.
    m_serverTime = AddSeconds(1, m_serverTime);
}

bool TKyDB::ExecSQL(const QString &SQL, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    // True only means a connection was found; any failure has to come from Exec itself.
    c->Exec(SQL);
    return true;
}

static void bindAll(QSqlQuery &q, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
}

bool TKyDB::ExecSQL(const QString &SQL, const QVariantMap &Params, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    QSqlQuery q(c->Db());
    // The query must be prepared before binding; a failure at either step is raised through
    // ThrowSqlError with the SQL text.
    if (!q.prepare(SQL))
        ThrowSqlError(q.lastError(), SQL);
    bindAll(q, Params);
    if (!q.exec())
        ThrowSqlError(q.lastError(), SQL);
    // Reached only after a successful execution.
    c->NoteStatement(SQL);
    return true;
}

bool TKyDB::ExecScript(const QString &Script, const QString &Delimiter, DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return false;
    const QList<SqlScriptStatement> statements = SqlScriptSplitter::Split(Script, Delimiter);
    // Statements run in order; an exception from one ends the loop, and the earlier ones stay
    // applied.
    for (const SqlScriptStatement &st : statements)
        c->Exec(st.Text);
    return true;
}

bool TKyDB::RunSQL(const QString &SQL, DbConnection *Connection)
{
    return ExecSQL(SQL, Connection);
}

// The value GetData returns when there is no row: typed zeros and empty values, or an invalid
// QVariant for types not listed.
static QVariant defaultOf(TFieldType t)
{
    switch (t) {
    case ftString:
        return QString();
    case ftBoolean:
        return false;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return 0;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 0.0;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return DateSerial::Zero();
    default:
        return QVariant();
    }
}

// For each listed type, NULL maps to the same value defaultOf gives.
static QVariant convert(const QVariant &v, TFieldType t)
{
    switch (t) {
    case ftString:
        return v.isNull() ? QString() : v.toString();
    case ftBoolean:
        if (v.isNull())
            return false;
        // Numeric text is true when nonzero ("0.0" is false, "2" is true); otherwise only "true"
        // in any letter case counts, so "yes" is false.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (ok)
                return d != 0.0;
            return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        return v.toBool();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        // All four integer types come back as int, cast from the 64-bit value.
        return v.isNull() ? 0 : static_cast<int>(v.toLongLong());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return v.isNull() ? 0.0 : v.toDouble();
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Checked in order: QDateTime as is, QDate at midnight, QTime on DateSerial::Zero()'s
        // date, a number as a serial, then ISO text; anything else gives Zero.
        if (v.isNull())
            return DateSerial::Zero();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QTime)
            return QDateTime(DateSerial::Zero().date(), v.toTime());
        bool ok = false;
        const double serial = v.toDouble(&ok);
        if (ok)
            return DateSerial::ToDateTime(serial);
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        return dt.isValid() ? dt : DateSerial::Zero();
    }
    default:
        return v;
    }
}

QVariant TKyDB::GetData(const QString &SQL, TFieldType FieldType, DbConnection *Connection)
{
    return GetData(SQL, QVariantMap(), FieldType, Connection);
}

QVariant TKyDB::GetData(const QString &SQL, const QVariantMap &Params, TFieldType FieldType,
                        DbConnection *Connection)
{
    DbConnection *c = con(Connection);
    if (!c)
        return QVariant();
    // Preloaded with the default, so a result without rows returns it unchanged.
    QVariant result = defaultOf(FieldType);
    QSqlQuery q(c->Db());
    // Only the first row is read, so no backward scrolling is needed.
    q.setForwardOnly(true);
    bool ok = false;
    // Empty Params skips prepare and runs the text as it stands.
    if (Params.isEmpty()) {
        ok = q.exec(SQL);
    } else {
        ok = q.prepare(SQL);
        if (ok) {
            bindAll(q, Params);
            ok = q.exec();
        }
    }
    if (!ok)
        ThrowSqlError(q.lastError(), SQL);
    if (q.next()) {
        // One column gives a scalar; more give a QVariantList with every column converted by the
        // same FieldType, so "select a, b" with ftInteger yields two ints. Later rows are ignored.
        const int n = q.record().count();
        if (n == 1) {
            result = convert(q.value(0), FieldType);
        } else {
            QVariantList list;
            list.reserve(n);
            for (int i = 0; i < n; ++i)
                list << convert(q.value(i), FieldType);
            result = list;
        }
    }
    return result;
}

// A lost link under a data set: re-establish it and open the data set again,
// silently; when the server cannot be reached, say so. Under anything else
// (a window, a button) nothing is done.
void TKyDB::reconnectUnder(QObject *Sender)
{
    auto *ds = qobject_cast<DataSet *>(Sender);
    // Any sender that is not a DataSet with a connection is ignored.
    if (!ds || !ds->Connection())
        return;
    DbConnection *c = ds->Connection();
    try {
        // An EDatabaseError from Reconnect becomes a disconnect, so the IsConnected check below
        // decides; other exception types propagate.
        c->Reconnect();
    } catch (const EDatabaseError &) {
        c->Disconnect();
    }
    if (!c->IsConnected()) {
        WarningMsg(QStringLiteral("Database terputus, sedang mencoba koneksi ulang"));
        return;
    }
    try {
        // Close then Open re-queries. An error here goes to HandleDBError with a null Sender, so a
        // second lost link cannot call reconnectUnder again for this data set.
        ds->Close();
        ds->Open();
    } catch (const std::exception &e) {
        // Not a lost link any more: show it as any other failure of a control.
        HandleDBError(nullptr, e);
    }
}

bool TKyDB::HandleDBError(QObject *Sender, const std::exception &E)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&E);
    // False tells HandleException to show E.what() instead.
    if (!db)
        return false;
    const int code = db->ErrorCode();
    const QString message = db->Message();
    switch (code) {
    case 1451:
        WarningMsg(QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
        break;
    case 18:
    case 2002: // the MariaDB client's code for a refused TCP connection
    case 2003:
        WarningMsg(QStringLiteral("Tidak dapat terkonesi dengan database"));
        break;
    case 1048:
        WarningMsg(QStringLiteral("Data masih kosong\r\nPesan : ") + message);
        break;
    case 1062:
        WarningMsg(QStringLiteral("Terjadi duplikasi data\r\nPesan : ") + message);
        break;
    case 1317:
    case 2006:
    case 2013:
    case 2055:
    case 1927:
    case 4031:
        // The link came back during the failed post or delete, so the user is only warned;
        // otherwise reconnectUnder acts on a data set sender.
        if (db->Relinked()) {
            // A post or delete cut off by a lost link: the link stands again,
            // the edit is kept, and the user decides whether to save again.
            WarningMsg(QStringLiteral("Koneksi ke database sempat terputus dan sudah tersambung kembali.\r\n"
                                      "Data belum tentu tersimpan: periksa lalu simpan lagi."));
            break;
        }
        reconnectUnder(Sender);
        break;
    default:
        WarningMsg(QStringLiteral("Terjadi kesalahan \r\nPesan : ") + message + QStringLiteral("\r\n")
                   + QStringLiteral("Kode : ") + QString::number(code));
        break;
    }
    // True for every EDatabaseError, whichever branch ran.
    return true;
}

QString PesanTeksTidakMuat(const ETextNotHeld &E)
{
    // A character problem takes precedence over length; a MaxLength of zero or less gives the
    // message without a limit.
    if (E.TextReason() == ETextNotHeld::CharacterNotHeld)
        return QStringLiteral("Isian \"%1\" berisi karakter yang tidak dapat disimpan (misalnya emoji atau huruf di luar "
                              "abjad Latin): hapus karakter itu, lalu simpan lagi.\r\nData belum disimpan.")
            .arg(E.Label());
    if (E.MaxLength() > 0)
        return QStringLiteral("Isian \"%1\" terlalu panjang: paling banyak %2 huruf.\r\nData belum disimpan.")
            .arg(E.Label())
            .arg(E.MaxLength());
    return QStringLiteral("Isian \"%1\" terlalu panjang.\r\nData belum disimpan.").arg(E.Label());
}

void TKyDB::HandleException(QObject *Sender, const std::exception &E)
{
    // EAbort ends an action with no message at all.
    if (dynamic_cast<const EAbort *>(&E))
        return;
    // Checked before the database-error translation, so this exception gets its own field message.
    if (const auto *teks = dynamic_cast<const ETextNotHeld *>(&E)) {
        WarningMsg(PesanTeksTidakMuat(*teks));
        return;
    }
    if (!HandleDBError(Sender, E))
        WarningMsg(QString::fromStdString(E.what()));
}
