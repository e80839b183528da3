/*
 * Runs a SQL statement with named parameters on a DbConnection and keeps its result rows in
 * memory, each value in its field's canonical form. Rows are read either straight from the text
 * the MySQL client stored or through QSqlQuery values. A view of row positions and a cursor sit on
 * top of the rows, and signals tell the attached controls about changes unless DisableControls
 * holds them back. Two kinds of background work exist: search texts built on the thread pool, and
 * a whole re-read on a connection of its own (RefreshAside). Each result is tied to m_changes when
 * it starts, and it is dropped if that counter has moved by the time the result is taken.
 */
#include "dataset.h"

#include "dbconnection.h"
#include "dberror.h"
#include "masterlink.h"
#include "sqlparams.h"
#include "updatesql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <charconv>
#include <mysql.h>
#include <memory>
#include <stdexcept>

// Column type numbers of the MySQL client protocol, as QSqlField::typeID() gives them.
namespace {
// The numbers are compared with QSqlField::typeID(). A kBit column becomes Boolean only when its
// length is 1.
enum MySqlType {
    kDecimal = 0, kTiny = 1, kShort = 2, kLong = 3, kFloat = 4, kDouble = 5, kTimestamp = 7, kLongLong = 8,
    kInt24 = 9, kDate = 10, kTime = 11, kDateTime = 12, kYear = 13, kNewDate = 14, kBit = 16, kNewDecimal = 246
};

// Maps the protocol type first. Drivers whose ids are not listed here fall through to the column's
// Qt meta type. Anything unmatched becomes String. For example, YEAR gives Integer, BIT(1) gives
// Boolean and BIT(8) gives Integer.
FieldType TypeOf(const QSqlField &f)
{
    switch (f.typeID()) {
    case kTiny: case kShort: case kLong: case kLongLong: case kInt24: case kYear:
        return FieldType::Integer;
    case kDecimal: case kNewDecimal:
        return FieldType::Decimal;
    case kFloat: case kDouble:
        return FieldType::Float;
    case kDate: case kNewDate:
        return FieldType::Date;
    case kTime:
        return FieldType::Time;
    case kTimestamp: case kDateTime:
        return FieldType::DateTime;
    case kBit:
        return f.length() == 1 ? FieldType::Boolean : FieldType::Integer;
    default:
        break;
    }
    // This second switch is the fallback for other drivers, or for protocol ids the first switch
    // does not list (text, blob).
    switch (f.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return FieldType::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// ReadRows uses this id to pass a driver value through unchanged when it already has the canonical
// type. Decimal maps to QString so that its exact digits are kept.
int CanonicalId(FieldType t)
{
    switch (t) {
    case FieldType::String: return QMetaType::QString;
    case FieldType::Integer: return QMetaType::LongLong;
    case FieldType::Decimal: return QMetaType::QString;
    case FieldType::Float: return QMetaType::Double;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Blob: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

bool IsCall(const QString &sql)
{
    // The test is for the five characters "call " ignoring case, after trimming. A call whose
    // keyword is followed by a tab or a newline instead of a space is not taken as a call.
    return sql.trimmed().left(5).compare(QLatin1String("call "), Qt::CaseInsensitive) == 0;
}
} // namespace

/// Search texts being made on another thread for the rows of one read.
struct RowTextJob
{
    quint64 changes = 0; // DataSet::m_changes when started: the texts are of those rows
    // The texts of all rows are joined end to end. The text of row i ends at ends[i] and starts at
    // ends[i-1], or at 0 for the first row.
    QString texts;
    std::vector<qsizetype> ends;
    // MakeTexts polls this flag only once every 1024 rows, so a cancelled job may run a little
    // longer.
    std::atomic<bool> cancel{false};
    QSemaphore done; // released once the texts are made (or given up)
};

DataSet::DataSet(DbConnection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{
}

DataSet::~DataSet()
{
    // The worker holds its own shared pointers to the job and the row copy, so only the cancel
    // flag is set here and there is no wait. The aside thread, by contrast, is waited for before
    // it is deleted.
    if (m_textJob)
        m_textJob->cancel = true;
    if (m_aside) {
        m_aside->wait();
        delete m_aside;
    }
    for (MasterLink *link : std::as_const(m_detailLinks))
        link->Detach();
    delete m_masterLink;
    qDeleteAll(m_fields);
}

// ---------------------------------------------------------------- statement and parameters

void DataSet::SetSQL(const QString &sql)
{
    // Setting the text closes an open data set first. Parameters are then parsed again, and a name
    // that is still present keeps its old value, compared case-insensitively. For example, old
    // ":ID" = 5 with a new text using ":id" and ":name" gives id = 5 and name = a null QVariant.
    if (Active())
        Close();
    m_sql = sql;
    const QStringList oldNames = m_paramNames;
    const QList<QVariant> oldValues = m_paramValues;
    m_paramNames.clear();
    m_paramValues.clear();
    for (const QString &name : SqlParams::Parse(sql, m_paramChar).names) {
        // A name that repeats in the text, in any letter case, is listed only once.
        if (HasParam(name))
            continue;
        m_paramNames << name;
        QVariant value;
        for (int i = 0; i < oldNames.size(); ++i)
            if (oldNames[i].compare(name, Qt::CaseInsensitive) == 0)
                value = oldValues[i];
        m_paramValues << value;
    }
}

void DataSet::SetParamChar(QChar marker)
{
    // The current text is parsed again under the new marker. Values carry over by name, as in
    // SetSQL.
    m_paramChar = marker;
    SetSQL(m_sql);
}

QStringList DataSet::ParamNames() const
{
    return m_paramNames;
}

bool DataSet::HasParam(const QString &name) const
{
    // Names match case-insensitively in HasParam, Param and SetParam. The last two throw
    // std::invalid_argument for an unknown name.
    return m_paramNames.contains(name, Qt::CaseInsensitive);
}

QVariant DataSet::Param(const QString &name) const
{
    for (int i = 0; i < m_paramNames.size(); ++i)
        if (m_paramNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return m_paramValues[i];
    throw std::invalid_argument(QStringLiteral("Parameter '%1' not found").arg(name).toStdString());
}

void DataSet::SetParam(const QString &name, const QVariant &value)
{
    for (int i = 0; i < m_paramNames.size(); ++i) {
        if (m_paramNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_paramValues[i] = value;
            return;
        }
    }
    throw std::invalid_argument(QStringLiteral("Parameter '%1' not found").arg(name).toStdString());
}

void DataSet::SetKeyFields(const QString &fields)
{
    // The list is split on ';' and each name is trimmed. For example, "id; code;" gives the names
    // "id" and "code".
    m_keyFields = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &f : m_keyFields)
        f = f.trimmed();
}

// ---------------------------------------------------------------- opening

void DataSet::Open()
{
    // Calling Open on an open data set does nothing. If Fetch throws, the state is not changed and
    // no callback runs.
    if (Active())
        return;
    Fetch();
    SetState(DataSetState::Browse);
    RebuildView();
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::Close()
{
    if (!Active())
        return;
    m_buffer.clear();
    m_old.clear();
    m_modified = false;
    ClearRows();
    // Bumping m_changes makes any running text job and any pending aside read stale, so their
    // results are thrown away.
    ++m_changes;
    SetState(DataSetState::Inactive);
    NotifyReset();
    if (AfterClose)
        AfterClose(*this);
}

void DataSet::Refresh()
{
    // A failed Fetch leaves the data set closed and sends a reset, so the controls never show rows
    // that no longer match the server.
    RequireActive("refresh");
    CheckBrowseMode();
    try {
        Fetch();
    } catch (...) {
        // The old rows no longer stand for the server's; the data set is left closed.
        ClearRows();
        SetState(DataSetState::Inactive);
        NotifyReset();
        throw;
    }
    RebuildView();
    if (AfterRefresh)
        AfterRefresh(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::ClearRows()
{
    // The old rows are freed on another thread: a large list takes a while.
    if (!m_rows.empty()) {
        // The vector is moved into a shared pointer that the pool task owns. Clearing m_rows
        // afterwards leaves the moved-from vector definitely empty.
        auto old = std::make_shared<std::vector<Row>>(std::move(m_rows));
        m_rows.clear();
        QThreadPool::globalInstance()->start([old] { old->clear(); });
    }
    m_view.clear();
    // With no rows there is no current row (m_cur = -1), and Bof and Eof are both true.
    m_cur = -1;
    m_bof = m_eof = true;
}

namespace {

// Runs the statement on a connection: prepared with its values bound (in the
// order of parsed.names), or, for a procedure call, with the values as
// literals the driver escapes. Returns whether it ran as text (not prepared):
// then the driver holds the rows as the server sent them. Throws
// EDatabaseError.
bool RunStatement(QSqlQuery &q, const QSqlDatabase &db, const SqlParams &parsed, const QList<QVariant> &values,
                  const QString &sql)
{
    // Forward-only reading avoids keeping scrollable state. HighPrecision makes the driver give
    // DECIMAL values as text, which the Decimal kind needs.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    bool prepared = false;
    // With no parameters the statement runs as plain text. prepared stays false, so the caller may
    // read the stored rows directly.
    if (parsed.names.isEmpty()) {
        ok = q.exec(parsed.text);
    } else if (IsCall(parsed.text)) {
        // A procedure call is never prepared (the driver would lose its rows).
        QString text = parsed.text;
        // Each '?' is replaced in order by the driver's literal for the value, or by NULL when the
        // value is invalid. pos moves past each inserted literal, so a '?' inside a string literal
        // is never replaced. For example, "call p(?, ?)" with 5 and a null value gives "call p(5,
        // NULL)".
        const QSqlDriver *driver = db.driver();
        qsizetype pos = 0;
        for (const QVariant &v : values) {
            QSqlField f(QString(), v.isValid() ? v.metaType() : QMetaType::fromType<QString>());
            f.setValue(v);
            const QString literal = v.isValid() ? driver->formatValue(f) : QStringLiteral("NULL");
            pos = text.indexOf(QLatin1Char('?'), pos);
            text.replace(pos, 1, literal);
            pos += literal.size();
        }
        ok = q.exec(text);
    } else {
        prepared = true;
        ok = q.prepare(parsed.text);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok)
        ThrowSqlError(q.lastError(), sql);
    // A statement that ran but returns no result set is reported as an error, because a data set
    // needs rows.
    if (!q.isSelect())
        throw EDatabaseError(0, QStringLiteral("The statement returns no rows"), sql);
    return !prepared;
}

// How a column's driver values become the data set's.
enum class Convert { Integer, Bits, Time, Other };

// The driver's integer as a qlonglong, for the integer types it gives;
// false for any other value.
bool DriverInteger(const QVariant &v, qlonglong &out)
{
    // The value is read from its storage according to its type id, without QVariant's conversion
    // machinery. ULongLong and other types give false, and the caller then uses ToCanonical.
    const void *p = v.constData();
    switch (v.typeId()) {
    case QMetaType::Int: out = *static_cast<const int *>(p); return true;
    case QMetaType::UInt: out = *static_cast<const uint *>(p); return true;
    case QMetaType::LongLong: out = *static_cast<const qlonglong *>(p); return true;
    case QMetaType::Short: out = *static_cast<const short *>(p); return true;
    case QMetaType::UShort: out = *static_cast<const ushort *>(p); return true;
    case QMetaType::Char: out = *static_cast<const char *>(p); return true;
    case QMetaType::SChar: out = *static_cast<const signed char *>(p); return true;
    case QMetaType::UChar: out = *static_cast<const uchar *>(p); return true;
    default: return false;
    }
}

// The result the MariaDB driver stored for a statement run as text (not
// prepared: the handle of a prepared one holds only its columns), or null for
// any other driver.
MYSQL_RES *StoredResult(const QSqlQuery &q, bool asText)
{
    // Only a statement run as text has its rows in a MYSQL_RES. The handle is used only when its
    // meta type is exactly MYSQL_RES*, so other drivers give null.
    const QSqlResult *r = asText ? q.result() : nullptr;
    if (!r)
        return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<MYSQL_RES *>())
        return nullptr;
    return *static_cast<MYSQL_RES *const *>(h.constData());
}

// Digits at p[0..n) as a number; -1 when any is not a digit.
int Digits(const char *p, int n)
{
    // For example, "0912" gives 912 and "12a4" gives -1. Callers pass at most four characters, so
    // the result stays small.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-MM-dd" as the server sends a DATE (an invalid date for "0000-00-00",
// as the driver gives it).
bool TextDate(const char *p, unsigned long n, QDate &out)
{
    // "0000-00-00" passes the checks and gives QDate(0, 0, 0), which is invalid. That is the
    // zero-date form the header describes. Other impossible values, such as month 13, also return
    // true with an invalid date.
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int y = Digits(p, 4), m = Digits(p + 5, 2), d = Digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return false;
    out = QDate(y, m, d);
    return true;
}

// "HH:mm:ss" within a day, as the server sends a TIME or the time of a
// DATETIME.
bool TextTime(const char *p, unsigned long n, QTime &out)
{
    // Unlike TextDate, this returns false for an impossible time such as 25:00:00. The caller then
    // falls back to the text rule, which keeps TIMEDIFF results as their text.
    if (n != 8 || p[2] != ':' || p[5] != ':')
        return false;
    const int h = Digits(p, 2), m = Digits(p + 3, 2), sec = Digits(p + 6, 2);
    if (h < 0 || m < 0 || sec < 0)
        return false;
    out = QTime(h, m, sec);
    return out.isValid();
}

// A TIME value of the driver: "HH:mm:ss" read as above, other forms
// (durations, fractions) as the field reads any text.
QVariant FastTime(const QString &s)
{
    // A non-ASCII character becomes '?', which makes Digits fail. That value then goes to
    // ToCanonical instead.
    if (s.size() == 8) {
        char text[8];
        for (int i = 0; i < 8; ++i)
            text[i] = s.at(i).unicode() < 128 ? char(s.at(i).unicode()) : '?';
        QTime t;
        if (TextTime(text, 8, t))
            return QVariant(t);
    }
    return DataField::ToCanonical(FieldType::Time, s);
}

// A DATETIME or TIMESTAMP text in another form, read as the driver reads it.
QVariant DriverDateTime(QString val)
{
    // An empty text gives an invalid QDateTime, not a null variant, which is the header's
    // zero-date form.
    if (val.isEmpty())
        return QVariant(QDateTime());
    // A TIMESTAMP may come as yyyyMMddhhmmss.
    if (val.size() == 14)
        val.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
    return QVariant(QDateTime::fromString(val, Qt::ISODate));
}

// Walks the rows the driver stored, turning each value's text straight into
// the field's canonical form: the values the driver would give, converted
// as below, without building a driver value per column first. Only for
// columns whose text the walk knows (false otherwise, before reading any row).
bool ReadStoredRows(MYSQL_RES *res, const QSqlRecord &rec, const std::vector<FieldType> &types,
                    std::vector<QList<QVariant>> &rows)
{
    // Every column is checked before any row is fetched. Once mysql_fetch_row has consumed rows,
    // q.next() can no longer read them, so returning false is only safe before that point. Boolean
    // columns and multi-byte BIT columns are not handled here.
    const int n = rec.count();
    if (int(mysql_num_fields(res)) != n)
        return false;
    for (int i = 0; i < n; ++i) {
        const int id = rec.field(i).typeID();
        switch (types[i]) {
        case FieldType::String:
        case FieldType::Decimal:
        case FieldType::Float:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
        case FieldType::Blob:
            break;
        case FieldType::Integer:
            if (id == kBit)
                return false;
            break;
        default:
            return false;
        }
    }
    // A stored result knows its row count, so the vector grows only once.
    rows.reserve(rows.size() + size_t(mysql_num_rows(res)));
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        const unsigned long *len = mysql_fetch_lengths(res);
        QList<QVariant> row(n);
        QVariant *out = row.data();
        for (int i = 0; i < n; ++i) {
            const char *p = r[i];
            // A SQL NULL comes as a null pointer, and its slot is left as an invalid QVariant.
            if (!p)
                continue;
            const unsigned long size = len[i];
            switch (types[i]) {
            case FieldType::String:
                // The text is decoded as UTF-8, the session's character set.
                out[i] = QString::fromUtf8(p, qsizetype(size));
                break;
            case FieldType::Blob:
                out[i] = QByteArray(p, qsizetype(size));
                break;
            case FieldType::Decimal:
                // Decimal text is kept exactly as the server sent it. Latin-1 is enough because it
                // holds only digits, a sign and a point.
                out[i] = QString::fromLatin1(p, qsizetype(size));
                break;
            // The text is parsed as signed first. Text that only fits as unsigned, such as a
            // BIGINT UNSIGNED above the qlonglong range, is kept as the qlonglong with the same
            // bits. Text that parses as neither goes to ToCanonical, which throws if it is not a
            // number.
            case FieldType::Integer: {
                qlonglong v = 0;
                const auto [end, ec] = std::from_chars(p, p + size, v);
                if (ec == std::errc() && end == p + size) {
                    out[i] = v;
                } else {
                    qulonglong u = 0;
                    const auto [uend, uec] = std::from_chars(p, p + size, u);
                    out[i] = uec == std::errc() && uend == p + size
                                 ? QVariant(qlonglong(u))
                                 : DataField::ToCanonical(FieldType::Integer, QString::fromLatin1(p, qsizetype(size)));
                }
                break;
            }
            // from_chars must consume the whole text. Otherwise the text goes to ToCanonical, the
            // same route as a driver value.
            case FieldType::Float: {
                double v = 0;
                const auto [end, ec] = std::from_chars(p, p + size, v);
                out[i] = ec == std::errc() && end == p + size
                             ? QVariant(v)
                             : DataField::ToCanonical(FieldType::Float, QString::fromLatin1(p, qsizetype(size)));
                break;
            }
            case FieldType::Date: {
                QDate d;
                out[i] = TextDate(p, size, d) ? QVariant(d)
                                              : QVariant(QDate::fromString(QString::fromLatin1(p, qsizetype(size)),
                                                                           Qt::ISODate));
                break;
            }
            case FieldType::Time: {
                QTime t;
                out[i] = TextTime(p, size, t) ? QVariant(t)
                                              : DataField::ToCanonical(FieldType::Time,
                                                                       QString::fromLatin1(p, qsizetype(size)));
                break;
            }
            // The fast form is exactly 19 characters, "yyyy-MM-dd HH:mm:ss". A zero date there
            // gives an invalid QDateTime. Longer texts, such as those with fractional seconds, go
            // through DriverDateTime.
            case FieldType::DateTime: {
                QDate d;
                QTime t;
                if (size == 19 && p[10] == ' ' && TextDate(p, 10, d) && TextTime(p + 11, 8, t))
                    out[i] = d.isValid() ? QVariant(QDateTime(d, t)) : QVariant(QDateTime());
                else
                    out[i] = DriverDateTime(QString::fromLatin1(p, qsizetype(size)));
                break;
            }
            default:
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    return true;
}

// Appends the rows of an executed statement (asText: as RunStatement
// returned), each value in its field's canonical form. Throws EDatabaseError
// when a row cannot be fetched.
void ReadRows(QSqlQuery &q, bool asText, std::vector<QList<QVariant>> &rows, const QString &sql)
{
    // The conversion is decided once per column, not once per value.
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<FieldType> types(n);
    std::vector<int> canon(n);
    std::vector<Convert> how(n);
    for (int i = 0; i < n; ++i) {
        types[i] = TypeOf(rec.field(i));
        canon[i] = CanonicalId(types[i]);
        // A multi-byte BIT column comes from the driver as bytes and is folded into an integer
        // below.
        if (rec.field(i).typeID() == kBit && types[i] == FieldType::Integer)
            how[i] = Convert::Bits;
        else if (types[i] == FieldType::Integer)
            how[i] = Convert::Integer;
        else if (types[i] == FieldType::Time)
            how[i] = Convert::Time;
        else
            how[i] = Convert::Other;
    }
    // The fast path is tried first. When it returns true, the rows are already appended and
    // q.next() must not run.
    if (MYSQL_RES *res = StoredResult(q, asText); res && ReadStoredRows(res, rec, types, rows))
        return;
    // A stored result knows its row count.
    if (const int size = q.size(); size > 0)
        rows.reserve(rows.size() + size_t(size));
    while (q.next()) {
        QList<QVariant> row(n);
        QVariant *out = row.data();
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (v.isNull())
                continue;
            // A value whose type is already canonical is moved in without conversion.
            if (v.typeId() == canon[i]) {
                out[i] = std::move(v);
                continue;
            }
            switch (how[i]) {
            case Convert::Integer: {
                qlonglong number = 0;
                out[i] = DriverInteger(v, number) ? QVariant(number) : DataField::ToCanonical(FieldType::Integer, v);
                break;
            }
            case Convert::Bits: {
                qlonglong bits = 0;
                // The bytes are read big-endian. For example, 0x01 0x02 gives 258.
                for (char c : v.toByteArray())
                    bits = (bits << 8) | static_cast<unsigned char>(c);
                out[i] = bits;
                break;
            }
            case Convert::Time:
                out[i] = FastTime(v.toString());
                break;
            case Convert::Other:
                out[i] = DataField::ToCanonical(types[i], v);
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    // A row the client could not fetch ends the loop like the last row would:
    // report it instead of opening with the rows read so far.
    if (q.lastError().isValid())
        ThrowSqlError(q.lastError(), sql);
}

} // namespace

void DataSet::Fetch()
{
    // The statement runs before BuildFields and ClearRows, so a failing statement leaves the
    // previous fields and rows in place. Values are bound once per name in parsed.names, so a name
    // that appears twice is bound twice.
    if (!m_connection)
        throw EDatabaseError(0, QStringLiteral("The data set has no connection"), m_sql);
    const SqlParams parsed = SqlParams::Parse(m_sql, m_paramChar);
    QList<QVariant> values;
    for (const QString &name : parsed.names)
        values << Param(name);
    QSqlQuery q(m_connection->Db());
    const bool asText = RunStatement(q, m_connection->Db(), parsed, values, m_sql);
    BuildFields(q.record());
    ClearRows();
    // m_generation and m_changes both move, and pending aside texts no longer apply to the new
    // rows.
    ++m_generation;
    ++m_changes;
    m_hasAsideTexts = false;
    ReadRows(q, asText, m_rows, m_sql);
}

void DataSet::BuildFields(const QSqlRecord &record)
{
    // When names and kinds are unchanged, everything is kept as it is, including the size, scale
    // and auto-increment flags from earlier.
    bool same = record.count() == m_fields.size();
    for (int i = 0; same && i < record.count(); ++i)
        same = m_fields[i]->Name() == record.fieldName(i) && m_fields[i]->Type() == TypeOf(record.field(i));
    if (same)
        return;
    // Fields that keep their name and kind keep their settings (labels, visibility, formats).
    QList<DataField *> old = m_fields;
    m_fields.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const FieldType type = TypeOf(f);
        DataField *field = nullptr;
        // An old field is reused when its name (compared case-sensitively) and its kind both
        // match. For example, going from columns a,b to columns b,c reuses b with its label and
        // format, creates c, and deletes a.
        for (int j = 0; j < old.size(); ++j) {
            if (old[j]->Name() == f.name() && old[j]->Type() == type) {
                field = old.takeAt(j);
                break;
            }
        }
        if (!field)
            field = new DataField(this, f.name(), type, i);
        field->m_index = i;
        // The server gives a text column's size in bytes of the session's
        // character set, utf8mb4 (DbConnection): four bytes per character.
        field->m_size = type == FieldType::String ? int(f.length() / 4) : int(f.length());
        field->m_scale = type == FieldType::Decimal ? f.precision() : 0;
        field->m_autoIncrement = f.isAutoValue();
        m_fields << field;
    }
    qDeleteAll(old);
    // The filter expression is bound to the field pointers again, because fields may have been
    // replaced or deleted.
    if (!m_filterExpr.IsEmpty())
        m_filterExpr.Bind(m_fields);
}

// ---------------------------------------------------------------- fields

DataField *DataSet::FindField(const QString &name) const
{
    // Names match case-insensitively, and the first match wins. FieldByName throws
    // std::invalid_argument where FindField returns null.
    for (DataField *f : m_fields)
        if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

DataField *DataSet::FieldByName(const QString &name) const
{
    DataField *f = FindField(name);
    if (!f)
        throw std::invalid_argument(
            QStringLiteral("%1: Field '%2' not found").arg(objectName(), name).toStdString());
    return f;
}

const QList<QVariant> *DataSet::CurrentRowValues() const
{
    // The rows are checked in priority order. A set m_filterRow indexes m_rows directly, bypassing
    // the view. Then the edit buffer is used during Edit or Insert. Then the view row under the
    // cursor is used, or null when there is none.
    if (m_filterRow >= 0)
        return &m_rows[m_filterRow];
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return &m_buffer;
    if (m_cur < 0)
        return nullptr;
    return &m_rows[m_view[m_cur]];
}

QVariant DataSet::CurrentValue(int field) const
{
    const Row *row = CurrentRowValues();
    return row ? row->at(field) : QVariant();
}

namespace {

void AppendRowText(const QList<DataField *> &fields, const QList<QVariant> &row, QString &out, QChar separator)
{
    // A separator follows every field, including blobs. This keeps each field's position in the
    // text fixed. For example, "ab", a blob and 7 with '|' give "ab||7|" when 7's text is "7".
    for (int i = 0; i < fields.size(); ++i) {
        // Pictures and other binary columns hold no text to search.
        if (fields[i]->Type() != FieldType::Blob)
            DataField::AppendTextOf(fields[i]->Type(), row.at(i), out);
        out += separator;
    }
}

} // namespace

QString DataSet::RecordText(QChar separator, bool upperCase) const
{
    QString out;
    const Row *row = CurrentRowValues();
    if (!row)
        return out;
    // Only ASCII letters are upper-cased, so a character such as 'é' stays as it is.
    out.reserve(256);
    AppendRowText(m_fields, *row, out, separator);
    if (upperCase)
        UpperCaseAscii(out);
    return out;
}

void DataSet::UpperCaseAscii(QString &text, qsizetype from)
{
    // Only ASCII a to z change, starting at from. The characters before that offset are left
    // untouched.
    for (QChar *c = text.data() + from, *end = text.data() + text.size(); c < end; ++c)
        if (c->unicode() >= u'a' && c->unicode() <= u'z')
            *c = QChar(c->unicode() - (u'a' - u'A'));
}

void DataSet::AppendStoredRowText(int storedRow, QString &out, QChar separator) const
{
    // at() throws for an index out of range. A deleted row is stored empty and adds nothing, not
    // even separators.
    const Row &row = m_rows.at(size_t(storedRow));
    if (!row.isEmpty())
        AppendRowText(m_fields, row, out, separator);
}

QVariant DataSet::ValueAt(int row, int field) const
{
    // row is a view position, not a stored index. An index outside either range gives an invalid
    // QVariant.
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    // The row being edited shows its edit buffer, so grids see values that are not yet posted.
    if (row == m_cur && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buffer.at(field);
    return m_rows[m_view[row]].at(field);
}

void DataSet::FieldLayoutChanged()
{
    NotifyReset();
}

// ---------------------------------------------------------------- cursor

void DataSet::RequireActive(const char *what) const
{
    if (!Active())
        throw std::logic_error(QStringLiteral("%1: cannot %2 a closed data set")
                                   .arg(objectName(), QLatin1String(what))
                                   .toStdString());
}

void DataSet::MoveTo(int pos, bool force)
{
    // Moving to the current position does nothing unless force is set. Otherwise the controls are
    // notified first, then AfterScroll runs.
    if (pos == m_cur && !force)
        return;
    m_cur = pos;
    NotifyScroll();
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::First()
{
    RequireActive("move in");
    CheckBrowseMode();
    // An empty view moves to -1. Bof is always true afterwards, and Eof only when there are no
    // rows.
    MoveTo(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void DataSet::Last()
{
    RequireActive("move in");
    CheckBrowseMode();
    MoveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::MoveBy(int distance)
{
    RequireActive("move in");
    CheckBrowseMode();
    const int n = int(m_view.size());
    if (n == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    // For example, with 5 rows, the cursor at 3 and a distance of 4, the target is 4, 1 row is
    // moved and Eof becomes true. A distance of 0 clears both Bof and Eof.
    const int target = qBound(0, m_cur + distance, n - 1);
    const int moved = target - m_cur;
    // Bof and Eof tell that a move ran into the first or last row.
    m_bof = distance < 0 && moved != distance;
    m_eof = distance > 0 && moved != distance;
    MoveTo(target);
    return moved;
}

void DataSet::SetRecNo(int recNo)
{
    RequireActive("move in");
    CheckBrowseMode();
    if (m_view.isEmpty())
        return;
    // The record number counts from 1 and is clamped. For example, 0 goes to the first row, and a
    // number past the end goes to the last row.
    MoveTo(qBound(1, recNo, int(m_view.size())) - 1);
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- notifications

void DataSet::SetState(DataSetState state)
{
    // StateChanged is emitted only when the state actually changes.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT StateChanged();
}

void DataSet::DisableControls()
{
    // Calls nest, and the controls are silenced until every DisableControls call has a matching
    // EnableControls.
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    // Notifications suppressed while disabled are not queued. Reaching zero therefore sends a full
    // reset, scroll and data change instead. An extra EnableControls call at zero is ignored.
    if (--m_disableCount == 0) {
        Q_EMIT Reset();
        Q_EMIT Scrolled(m_cur);
        Q_EMIT DataChanged(nullptr);
        NotifyDetails();
    }
}

void DataSet::NotifyScroll()
{
    if (m_disableCount)
        return;
    Q_EMIT Scrolled(m_cur);
    Q_EMIT DataChanged(nullptr);
    NotifyDetails();
}

void DataSet::NotifyReset()
{
    if (m_disableCount)
        return;
    Q_EMIT Reset();
    Q_EMIT Scrolled(m_cur);
    Q_EMIT DataChanged(nullptr);
    NotifyDetails();
}

void DataSet::NotifyRow(int row)
{
    // A negative row is not a view row, so nothing is emitted for it.
    if (m_disableCount || row < 0)
        return;
    Q_EMIT RowChanged(row);
}

// ---------------------------------------------------------------- reading aside

namespace {

// The search texts of rows, each as RecordText('|', true) makes it, one after
// another, and where each ends. A deleted (empty) row has an empty text.
// Stops early, leaving them unfinished, once cancel is set.
void MakeTexts(const std::vector<FieldType> &types, const std::vector<QList<QVariant>> &rows, QString &texts,
               std::vector<qsizetype> &ends, const std::atomic<bool> *cancel)
{
    // Builds the same text as RecordText('|', true), from a list of kinds rather than from
    // DataField objects, so it can run on a worker thread.
    const size_t n = types.size();
    ends.reserve(rows.size());
    size_t done = 0;
    for (const QList<QVariant> &row : rows) {
        const qsizetype from = texts.size();
        if (!row.isEmpty()) {
            for (size_t i = 0; i < n; ++i) {
                if (types[i] != FieldType::Blob)
                    DataField::AppendTextOf(types[i], row.at(qsizetype(i)), texts);
                texts += QLatin1Char('|');
            }
            DataSet::UpperCaseAscii(texts, from);
        }
        ends.push_back(texts.size());
        // Room for the rest, judged by the first rows.
        if (++done == 256 && rows.size() > done)
            texts.reserve(texts.size() / qsizetype(done) * qsizetype(rows.size()) * 9 / 8);
        // A cancelled run returns with fewer ends than rows. TakeRowTexts rejects it by that size
        // check.
        if (cancel && (done & 1023) == 0 && cancel->load(std::memory_order_relaxed))
            return;
    }
}

} // namespace

void DataSet::MakeRowTextsAside()
{
    // Nothing is started when closed, when aside texts are already waiting, or when a job for the
    // present rows is already running.
    if (!Active() || m_hasAsideTexts || (m_textJob && m_textJob->changes == m_changes))
        return;
    if (m_textJob)
        m_textJob->cancel = true;
    auto job = std::make_shared<RowTextJob>();
    job->changes = m_changes;
    m_textJob = job;
    // The worker reads its own copy of the rows: the copy shares their values
    // until this thread writes one (copy on write).
    auto rows = std::make_shared<const std::vector<Row>>(m_rows);
    std::vector<FieldType> types;
    types.reserve(size_t(m_fields.size()));
    for (const DataField *f : std::as_const(m_fields))
        types.push_back(f->Type());
    QThreadPool::globalInstance()->start([job, rows, types = std::move(types)] {
        MakeTexts(types, *rows, job->texts, job->ends, &job->cancel);
        job->done.release();
    });
}

bool DataSet::MakingRowTexts() const
{
    // The semaphore becomes available once the worker has released it, so this is true only while
    // the job for the present rows is still running.
    return m_textJob && m_textJob->changes == m_changes && !m_textJob->done.available();
}

/// What a read on a connection of its own brings back.
struct AsideRows
{
    QSqlRecord record;
    std::vector<QList<QVariant>> rows;
    QString texts;
    std::vector<qsizetype> ends;
    // There is one entry per row, holding 1 or 0 for whether the row's text contains the needle.
    // It stays empty when no needle was given.
    std::vector<char> matches;
    bool failed = false;
};

bool DataSet::RefreshAside(std::function<void(AsideResult)> Done, const QString &Needle)
{
    // The re-read is refused unless the data set is open and browsing, has a connection, is not
    // linked to a master or to details, and no other re-read is running. Returns true only when
    // the thread is started.
    if (!Active() || m_state != DataSetState::Browse || !m_connection || m_masterLink || !m_detailLinks.isEmpty()
        || m_aside)
        return false;
    const SqlParams parsed = SqlParams::Parse(m_sql, m_paramChar);
    // Only this connection sees its temporary tables.
    if (IsCall(parsed.text) || m_connection->NamesTemporaryTable(m_sql))
        return false;
    QList<QVariant> values;
    for (const QString &name : parsed.names)
        values << Param(name);
    // The text, parameter values, m_changes and connection settings are captured now, so the
    // thread reads nothing from this object while it runs.
    const QString sql = m_sql;
    const quint64 changes = m_changes;
    auto read = std::make_shared<AsideRows>();
    const QString host = m_connection->HostName();
    const int port = m_connection->Port();
    const QString user = m_connection->User();
    const QString password = m_connection->Password();
    const QString database = m_connection->Database();
    m_aside = QThread::create([=] {
        try {
            // The thread opens a connection of its own, and the query runs inside an inner scope.
            // Any exception is turned into failed, so nothing is thrown across the thread.
            DbConnection connection;
            connection.SetHostName(host);
            connection.SetPort(port);
            connection.SetUser(user);
            connection.SetPassword(password);
            connection.SetDatabase(database);
            connection.Connect();
            {
                QSqlQuery q(connection.Db());
                const bool asText = RunStatement(q, connection.Db(), parsed, values, sql);
                read->record = q.record();
                ReadRows(q, asText, read->rows, sql);
            }
            // The search texts, as the window would make them from these rows.
            const int n = read->record.count();
            std::vector<FieldType> types(n);
            for (int i = 0; i < n; ++i)
                types[i] = TypeOf(read->record.field(i));
            MakeTexts(types, read->rows, read->texts, read->ends, nullptr);
            // The needle is compared case-sensitively with upper-cased texts, so it finds nothing
            // if it holds lowercase ASCII letters.
            if (!Needle.trimmed().isEmpty()) {
                read->matches.reserve(read->ends.size());
                qsizetype begin = 0;
                for (const qsizetype end : read->ends) {
                    read->matches.push_back(
                        QStringView(read->texts).sliced(begin, end - begin).contains(Needle, Qt::CaseSensitive));
                    begin = end;
                }
            }
        } catch (...) {
            read->failed = true;
        }
    });
    QThread *thread = m_aside;
    // The context object is this, so the handler runs on this object's thread and is dropped if
    // the data set is destroyed first. The handler waits for the thread, deletes it, and only then
    // installs the rows.
    connect(thread, &QThread::finished, this, [this, thread, read, changes, sql, values, Done, Needle] {
        thread->wait();
        delete thread;
        m_aside = nullptr;
        m_asideNeedle = Needle;
        const AsideResult result = InstallAside(*read, changes, sql, values);
        if (Done)
            Done(result);
    });
    thread->start(QThread::LowPriority);
    return true;
}

DataSet::AsideResult DataSet::InstallAside(AsideRows &read, quint64 changes, const QString &sql,
                                           const QList<QVariant> &values)
{
    // Failed means the thread threw. Stale means the data set changed meanwhile: it was closed,
    // left Browse, was edited or refreshed (m_changes), or has a different text or different
    // parameter values.
    if (read.failed)
        return AsideResult::Failed;
    QList<QVariant> now;
    for (const QString &name : SqlParams::Parse(m_sql, m_paramChar).names)
        now << Param(name);
    if (!Active() || m_state != DataSetState::Browse || m_changes != changes || m_sql != sql || now != values)
        return AsideResult::Stale;
    // The install follows the same order as Fetch: fields, then clearing, then the new rows and
    // counters. The search texts read aside are kept for TakeRowTexts.
    BuildFields(read.record);
    ClearRows();
    m_rows = std::move(read.rows);
    ++m_generation;
    ++m_changes;
    m_asideTexts = std::move(read.texts);
    m_asideEnds = std::move(read.ends);
    m_asideMatches = std::move(read.matches);
    m_hasAsideTexts = true;
    RebuildView();
    if (AfterRefresh)
        AfterRefresh(*this);
    if (AfterScroll)
        AfterScroll(*this);
    return AsideResult::Installed;
}

bool DataSet::TakeRowTexts(QString &texts, std::vector<qsizetype> &ends, QString *Needle, std::vector<char> *Matches,
                           bool Wait)
{
    // A job made for earlier rows is cancelled and dropped.
    if (m_textJob && m_textJob->changes != m_changes) {
        m_textJob->cancel = true;
        m_textJob.reset();
    }
    if (m_textJob && (Wait || m_textJob->done.available())) {
        const std::shared_ptr<RowTextJob> job = std::move(m_textJob);
        // acquire blocks until the worker releases the semaphore. The job has already been moved
        // out, so an incomplete or cancelled result returns false and is not tried again.
        job->done.acquire();
        if (job->ends.size() != m_rows.size())
            return false;
        texts = std::move(job->texts);
        ends = std::move(job->ends);
        // Texts made here carry no needle or matches, so the caller's are cleared.
        if (Needle)
            Needle->clear();
        if (Matches)
            Matches->clear();
        return true;
    }
    // Aside texts are handed out only once, because they are moved out. They are refused when
    // their count no longer matches the rows.
    if (!m_hasAsideTexts || m_asideEnds.size() != m_rows.size())
        return false;
    texts = std::move(m_asideTexts);
    ends = std::move(m_asideEnds);
    if (Needle)
        *Needle = m_asideNeedle;
    if (Matches)
        *Matches = std::move(m_asideMatches);
    m_asideTexts.clear();
    m_asideEnds.clear();
    m_asideMatches.clear();
    m_hasAsideTexts = false;
    return true;
}
