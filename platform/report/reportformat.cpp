#include "reportformat.h"

#include <QTime>
#include <algorithm>
#include <cmath>

ReportNames ReportNames::English()
{
    ReportNames n;
    n.LongMonths = {"January", "February", "March", "April", "May", "June", "July",
                    "August", "September", "October", "November", "December"};
    n.ShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    n.LongDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    n.ShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return n;
}

ReportFormatter::ReportFormatter()
    : m_names(ReportNames::English()), m_thousands(','), m_decimal('.'),
      m_dateFormat("dd/mm/yyyy")
{
}

void ReportFormatter::SetSeparators(QChar thousands, QChar decimal)
{
    m_thousands = thousands;
    m_decimal = decimal;
}

namespace {

// Splits a pattern on ';' outside quoted literals.
QStringList SplitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

QString Unquote(const QString &s)
{
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsMaskChar(QChar c)
{
    return c == '#' || c == '0' || c == ',' || c == '.';
}

QString NamePart(const QStringList &names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

} // namespace

bool ReportFormatter::IsNumberPattern(const QString &pattern)
{
    const QString plain = Unquote(pattern);
    return plain.contains('#') || plain.contains('0');
}

QString ReportFormatter::FormatNumber(double value, const QString &pattern) const
{
    const QStringList sections = SplitSections(pattern);
    QString section = sections.first();
    QString sign;
    bool negative = value < 0;
    double magnitude = std::fabs(value);

    // The mask (digits, grouping, point) sits between literal text.
    auto findMask = [](const QString &sec, int *begin, int *end) {
        *begin = -1;
        *end = -1;
        QChar quote;
        for (int i = 0; i < sec.size(); ++i) {
            const QChar c = sec.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (*begin >= 0 && *end < i)
                break; // the mask is one run of mask characters
            if (c == '\'' || c == '"') {
                quote = c;
                continue;
            }
            if (c == '#' || c == '0') {
                if (*begin < 0)
                    *begin = i;
                *end = i + 1;
            } else if ((c == ',' || c == '.') && *begin >= 0) {
                *end = i + 1;
            } else if (c == '.' && *begin < 0 && i + 1 < sec.size() && IsMaskChar(sec.at(i + 1))) {
                *begin = i;
                *end = i + 1;
            }
        }
    };

    auto digitsAfterPoint = [&](const QString &sec) {
        int b, e;
        findMask(sec, &b, &e);
        if (b < 0)
            return 0;
        const QString mask = sec.mid(b, e - b);
        const int point = mask.indexOf('.');
        return point < 0 ? 0 : int(mask.size() - point - 1 - mask.mid(point + 1).count(','));
    };

    // A value that rounds to zero in the positive section counts as zero.
    const int decimals = digitsAfterPoint(section);
    const QString rounded = QString::number(magnitude, 'f', decimals);
    const bool roundsToZero = std::all_of(rounded.begin(), rounded.end(),
                                          [](QChar c) { return c == '0' || c == '.'; });
    if (roundsToZero && sections.size() > 2) {
        section = sections.at(2);
        negative = false;
    } else if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
    } else if (negative && !roundsToZero) {
        sign = "-";
    }

    int begin, end;
    findMask(section, &begin, &end);
    if (begin < 0)
        return Unquote(section);
    const QString prefix = Unquote(section.left(begin));
    const QString suffix = Unquote(section.mid(end));
    const QString mask = section.mid(begin, end - begin);
    const int point = mask.indexOf('.');
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1).remove(',');
    const bool grouping = intMask.contains(',');
    const int minInt = int(intMask.count('0'));
    const int maxFrac = int(fracMask.size());
    const int minFrac = int(fracMask.count('0'));

    QString digits = QString::number(magnitude, 'f', maxFrac);
    QString intPart = digits, fracPart;
    const int dot = digits.indexOf('.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        fracPart = digits.mid(dot + 1);
    }
    while (fracPart.size() > minFrac && fracPart.endsWith('0'))
        fracPart.chop(1);
    if (intPart == "0" && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend('0');
    if (grouping) {
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, m_thousands);
    }
    QString out = sign + prefix + intPart;
    if (!fracPart.isEmpty())
        out += m_decimal + fracPart;
    return out + suffix;
}

QString ReportFormatter::FormatDateTime(const QDateTime &value, const QString &pattern) const
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    int i = 0;
    const int n = int(pattern.size());
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && pattern.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == '\'' || c == '"') {
            const int close = int(pattern.indexOf(c, i + 1));
            const int stop = close < 0 ? n : close;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int len = run(lc);
        if (lc == 'y') {
            out += len >= 3 ? QString::number(d.year()).rightJustified(4, '0')
                            : QString::number(d.year() % 100).rightJustified(2, '0');
        } else if (lc == 'm' && lastWasHour && len <= 2) {
            out += len == 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
        } else if (lc == 'm') {
            if (len >= 4)
                out += NamePart(m_names.LongMonths, d.month() - 1);
            else if (len == 3)
                out += NamePart(m_names.ShortMonths, d.month() - 1);
            else
                out += len == 2 ? QString::number(d.month()).rightJustified(2, '0') : QString::number(d.month());
        } else if (lc == 'd') {
            const int dow = d.dayOfWeek() % 7; // Sunday first
            if (len >= 4)
                out += NamePart(m_names.LongDays, dow);
            else if (len == 3)
                out += NamePart(m_names.ShortDays, dow);
            else
                out += len == 2 ? QString::number(d.day()).rightJustified(2, '0') : QString::number(d.day());
        } else if (lc == 'h') {
            out += len >= 2 ? QString::number(t.hour()).rightJustified(2, '0') : QString::number(t.hour());
        } else if (lc == 'n') {
            out += len >= 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
        } else if (lc == 's') {
            out += len >= 2 ? QString::number(t.second()).rightJustified(2, '0') : QString::number(t.second());
        } else if (lc == 'z') {
            out += QString::number(t.msec()).rightJustified(3, '0');
        } else {
            out += pattern.mid(i, len);
        }
        if (lc != ' ' && lc != ':' && lc != '/' && lc != '-' && lc != '.')
            lastWasHour = lc == 'h';
        i += len;
    }
    return out;
}

QString ReportFormatter::Format(const QVariant &value, const QString &pattern) const
{
    if (pattern.isEmpty() || !value.isValid() || value.isNull())
        return ToText(value);
    const int type = value.metaType().id();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime) {
        if (IsNumberPattern(pattern))
            return ToText(value);
        QDateTime dt;
        if (type == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (type == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), value.toTime());
        else
            dt = value.toDateTime();
        return FormatDateTime(dt, pattern);
    }
    double number = 0;
    if (!ToNumber(value, &number))
        return ToText(value);
    if (IsNumberPattern(pattern))
        return FormatNumber(number, pattern);
    return FormatDateTime(FromSerial(number), pattern);
}

QString ReportFormatter::ToText(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return FormatDateTime(QDateTime(value.toDate(), QTime(0, 0)), m_dateFormat);
    case QMetaType::QDateTime:
        return FormatDateTime(value.toDateTime(), m_dateFormat + " hh:nn:ss");
    case QMetaType::QTime:
        return value.toTime().toString("HH:mm:ss");
    case QMetaType::Bool:
        return value.toBool() ? "True" : "False";
    case QMetaType::Double:
    case QMetaType::Float: {
        QString s = QString::number(value.toDouble(), 'f', 6);
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
        if (s == "-0")
            s = "0";
        return s.replace('.', m_decimal);
    }
    default:
        return value.toString();
    }
}

bool ReportFormatter::ToNumber(const QVariant &value, double *out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        *out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            *out = d;
        return ok;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            *out = d;
        return ok;
    }
    }
}

QDateTime ReportFormatter::FromSerial(double days)
{
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

double ReportFormatter::ToSerial(const QDateTime &value)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    return double(days) + value.time().msecsSinceStartOfDay() / 86400000.0;
}
