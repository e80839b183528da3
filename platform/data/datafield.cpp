#include "datafield.h"

#include "dataset.h"
#include "dateserial.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

QString NonNullEmpty()
{
    return QStringLiteral("");
}

[[noreturn]] void ThrowConvert(const QVariant &value, const char *what)
{
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid %2 value")
                                    .arg(value.toString(), QLatin1String(what))
                                    .toStdString());
}

bool IsNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool IsDecimalText(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

// "08:00:00", "8:00", "08:00:00.5"; the day's range only.
QTime ParseTime(const QString &s)
{
    for (const char *f : {"HH:mm:ss", "H:mm:ss", "HH:mm:ss.zzz", "HH:mm", "H:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return QTime();
}

QDate ParseDate(const QString &s)
{
    for (const char *f : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return QDate();
}

QDateTime ParseDateTime(const QString &s)
{
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                          "yyyy-MM-ddTHH:mm:ss.zzz", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    const QDate d = ParseDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

bool IsZeroDateText(const QString &s)
{
    return s.startsWith(QLatin1String("0000-00-00"));
}

qsizetype DecimalEnd(QStringView s);

// A TIME beyond the day ("-01:30:00", "30:00:00") as a fraction of days.
double DurationSerial(const QString &s)
{
    const bool neg = s.startsWith(QLatin1Char('-'));
    const QStringList p = s.mid(neg ? 1 : 0).split(QLatin1Char(':'));
    double hours = 0;
    if (p.size() >= 2)
        hours = p[0].toDouble() + p[1].toDouble() / 60.0 + (p.size() > 2 ? p[2].toDouble() / 3600.0 : 0.0);
    return (neg ? -hours : hours) / 24.0;
}

// "1234.5000" -> "1234.5", "0.0000" -> "0".
QString TrimDecimal(const QString &s)
{
    const qsizetype end = DecimalEnd(s);
    if (end == s.size())
        return s;
    if (end == 0 || (end == 1 && s.at(0) == QLatin1Char('-')))
        return QStringLiteral("0");
    return s.left(end);
}

// "dd/MM/yyyy" and "HH:mm:ss" written digit by digit: grids and the search
// filter turn every date of a list into text, and a format parse per value
// costs more than the rest of the work.
void PutDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

QString DateText(const QDate &d)
{
    if (d.year() < 1 || d.year() > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    QString s(10, Qt::Uninitialized);
    QChar *p = s.data();
    PutDigits(p, d.day(), 2);
    p[2] = QLatin1Char('/');
    PutDigits(p + 3, d.month(), 2);
    p[5] = QLatin1Char('/');
    PutDigits(p + 6, d.year(), 4);
    return s;
}

qsizetype DecimalEnd(QStringView s)
{
    if (!s.contains(QLatin1Char('.')) || s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E')))
        return s.size();
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end > 0 && s.at(end - 1) == QLatin1Char('.'))
        --end;
    return end;
}

QString TimeText(const QTime &t)
{
    QString s(8, Qt::Uninitialized);
    QChar *p = s.data();
    PutDigits(p, t.hour(), 2);
    p[2] = QLatin1Char(':');
    PutDigits(p + 3, t.minute(), 2);
    p[5] = QLatin1Char(':');
    PutDigits(p + 6, t.second(), 2);
    return s;
}

} // namespace

DataField::DataField(DataSet *owner, const QString &name, FieldType type, int index)
    : m_owner(owner), m_name(name), m_type(type), m_index(index)
{
}

void DataField::SetDisplayLabel(const QString &label)
{
    m_label = label;
    if (m_owner)
        m_owner->FieldLayoutChanged();
}

void DataField::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_owner)
        m_owner->FieldLayoutChanged();
}

QVariant DataField::Value() const
{
    return m_owner ? m_owner->CurrentValue(m_index) : QVariant();
}

bool DataField::IsNull() const
{
    return !Value().isValid();
}

QVariant DataField::AsVariant() const
{
    return Value();
}

QString DataField::AsString() const
{
    return TextOf(m_type, Value());
}

qint64 DataField::AsLargeInt() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0;
    switch (m_type) {
    case FieldType::Integer:
        return v.toLongLong();
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Float:
        return std::llround(v.toDouble());
    case FieldType::Decimal: {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? std::llround(d) : 0;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        return static_cast<qint64>(std::trunc(AsFloat()));
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            ThrowConvert(v, "integer");
        return n;
    }
    }
}

int DataField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

double DataField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return 0.0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Boolean:
        return v.toBool() ? 1.0 : 0.0;
    case FieldType::Time:
        if (v.typeId() != QMetaType::QTime)
            return DurationSerial(v.toString());
        return DateSerial::FromDateTime(AsDateTime());
    case FieldType::Date:
    case FieldType::DateTime:
        return DateSerial::FromDateTime(AsDateTime());
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0.0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ThrowConvert(v, "floating point");
        return d;
    }
    }
}

QDateTime DataField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return DateSerial::Zero();
    switch (m_type) {
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : DateSerial::Zero();
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? dt : DateSerial::Zero();
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime)
            return QDateTime(DateSerial::Zero().date(), v.toTime());
        return DateSerial::ToDateTime(DurationSerial(v.toString()));
    }
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Decimal:
        return DateSerial::ToDateTime(AsFloat());
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty() || IsZeroDateText(s))
            return DateSerial::Zero();
        const QDateTime dt = ParseDateTime(s);
        if (!dt.isValid())
            ThrowConvert(v, "date and time");
        return dt;
    }
    }
}

bool DataField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return false;
    switch (m_type) {
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Integer:
        return v.toLongLong() != 0;
    case FieldType::Float:
    case FieldType::Decimal:
        return AsFloat() != 0.0;
    default: {
        const QString s = v.toString().trimmed().toUpper();
        if (s.isEmpty())
            return false;
        if (s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y')))
            return true;
        if (s.startsWith(QLatin1Char('F')) || s.startsWith(QLatin1Char('N')))
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ThrowConvert(v, "Boolean");
        return d != 0.0;
    }
    }
}

QString DataField::AsDecimal() const
{
    const QVariant v = Value();
    if (!v.isValid())
        return QStringLiteral("0");
    switch (m_type) {
    case FieldType::Decimal:
        return v.toString();
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QStringLiteral("0");
        if (!IsDecimalText(s))
            ThrowConvert(v, "decimal");
        return s;
    }
    }
}

void DataField::SetValue(const QVariant &value)
{
    if (!m_owner)
        throw std::logic_error("The field belongs to no data set");
    m_owner->SetFieldValue(this, ToCanonical(m_type, value));
}

QString DataField::DisplayText(const QVariant &value) const
{
    if (m_displayText)
        return m_displayText(*this, value);
    return TextOf(m_type, value);
}

QString DataField::TextOf(FieldType type, const QVariant &v)
{
    if (!v.isValid())
        return QString();
    switch (type) {
    case FieldType::String:
        return v.toString();
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Decimal:
        return TrimDecimal(v.toString());
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? DateText(d) : QString();
    }
    case FieldType::Time:
        return v.typeId() == QMetaType::QTime ? TimeText(v.toTime()) : v.toString();
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QString();
        // A date-time at midnight shows as its date alone.
        if (dt.time() == QTime(0, 0))
            return DateText(dt.date());
        return DateText(dt.date()) + QLatin1Char(' ') + TimeText(dt.time());
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    }
    return v.toString();
}

void DataField::AppendTextOf(FieldType type, const QVariant &v, QString &out)
{
    if (!v.isValid())
        return;
    switch (type) {
    case FieldType::String:
        if (v.typeId() == QMetaType::QString)
            out += *static_cast<const QString *>(v.constData());
        else
            out += v.toString();
        return;
    case FieldType::Integer: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
        out += QLatin1StringView(buf, r.ptr - buf);
        return;
    }
    case FieldType::Decimal:
        if (v.typeId() == QMetaType::QString) {
            const QString &s = *static_cast<const QString *>(v.constData());
            const qsizetype end = DecimalEnd(s);
            if (end > 0 && !(end == 1 && s.at(0) == QLatin1Char('-'))) {
                out += QStringView(s).left(end);
                return;
            }
        }
        out += TextOf(type, v);
        return;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate) {
            const QDate d = *static_cast<const QDate *>(v.constData());
            if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
                const qsizetype at = out.size();
                out.resize(at + 10);
                QChar *p = out.data() + at;
                PutDigits(p, d.day(), 2);
                p[2] = QLatin1Char('/');
                PutDigits(p + 3, d.month(), 2);
                p[5] = QLatin1Char('/');
                PutDigits(p + 6, d.year(), 4);
            }
            return;
        }
        out += TextOf(type, v);
        return;
    case FieldType::Time:
        if (v.typeId() == QMetaType::QTime) {
            const QTime t = *static_cast<const QTime *>(v.constData());
            const qsizetype at = out.size();
            out.resize(at + 8);
            QChar *p = out.data() + at;
            PutDigits(p, t.hour(), 2);
            p[2] = QLatin1Char(':');
            PutDigits(p + 3, t.minute(), 2);
            p[5] = QLatin1Char(':');
            PutDigits(p + 6, t.second(), 2);
            return;
        }
        out += TextOf(type, v);
        return;
    default:
        out += TextOf(type, v);
        return;
    }
}

QVariant DataField::ToCanonical(FieldType type, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int id = v.typeId();
    switch (type) {
    case FieldType::String: {
        QString s = v.toString();
        return s.isNull() ? NonNullEmpty() : s;
    }
    case FieldType::Integer: {
        if (id == QMetaType::LongLong)
            return v;
        if (id == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? 1 : 0));
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant(qlonglong(std::llround(v.toDouble())));
        if (IsNumberType(id))
            return QVariant(v.toLongLong());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            ThrowConvert(v, "integer");
        return QVariant(n);
    }
    case FieldType::Decimal: {
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant(QString::number(v.toDouble(), 'g', 15));
        if (id == QMetaType::Bool)
            return QVariant(QString::number(v.toBool() ? 1 : 0));
        if (IsNumberType(id))
            return QVariant(QString::number(v.toLongLong()));
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        if (!IsDecimalText(s))
            ThrowConvert(v, "decimal");
        return QVariant(s);
    }
    case FieldType::Float: {
        if (id == QMetaType::Double)
            return v;
        if (id == QMetaType::Bool || IsNumberType(id))
            return QVariant(v.toDouble());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ThrowConvert(v, "floating point");
        return QVariant(d);
    }
    case FieldType::Date: {
        if (id == QMetaType::QDate)
            return v;
        if (id == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        if (IsNumberType(id))
            return QVariant(DateSerial::ToDateTime(v.toDouble()).date());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        if (IsZeroDateText(s))
            return QVariant(QDate());
        const QDate d = ParseDate(s.left(10));
        if (!d.isValid())
            ThrowConvert(v, "date");
        return QVariant(d);
    }
    case FieldType::Time: {
        if (id == QMetaType::QTime)
            return v;
        if (id == QMetaType::QDateTime)
            return QVariant(v.toDateTime().time());
        if (IsNumberType(id))
            return QVariant(DateSerial::ToDateTime(v.toDouble()).time());
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        const QTime t = ParseTime(s);
        if (t.isValid())
            return QVariant(t);
        static const QRegularExpression duration(QStringLiteral("^-?\\d+:\\d\\d(:\\d\\d(\\.\\d+)?)?$"));
        if (!duration.match(s).hasMatch())
            ThrowConvert(v, "time");
        return QVariant(s);
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime)
            return v;
        if (id == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        if (IsNumberType(id))
            return QVariant(DateSerial::ToDateTime(v.toDouble()));
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        if (IsZeroDateText(s))
            return QVariant(QDateTime());
        const QDateTime dt = ParseDateTime(s);
        if (!dt.isValid())
            ThrowConvert(v, "date and time");
        return QVariant(dt);
    }
    case FieldType::Boolean: {
        if (id == QMetaType::Bool)
            return v;
        if (IsNumberType(id))
            return QVariant(v.toDouble() != 0.0);
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QByteArray raw = v.toByteArray();
            // A BIT(1) column arrives as one raw byte.
            if (raw.size() == 1 && (raw[0] == '\0' || raw[0] == '\1'))
                return QVariant(raw[0] == '\1');
        }
        const QString s = v.toString().trimmed().toUpper();
        if (s.isEmpty())
            return QVariant();
        if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("YES"))
            return QVariant(true);
        if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("N") || s == QLatin1String("NO"))
            return QVariant(false);
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            ThrowConvert(v, "Boolean");
        return QVariant(d != 0.0);
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray)
            return v;
        if (id == QMetaType::QString)
            return QVariant(v.toString().toUtf8());
        return QVariant(v.toByteArray());
    }
    return v;
}
