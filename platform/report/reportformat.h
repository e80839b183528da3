#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

/// Month and day names used by date formats ("mmmm", "mmm", "dddd", "ddd").
/// Days start with Sunday. The caller hands in the names of its own language;
/// the default is English.
struct ReportNames
{
    QStringList LongMonths;
    QStringList ShortMonths;
    QStringList LongDays;
    QStringList ShortDays;

    static ReportNames English();
};

/// Turns values into the texts a report shows. Number patterns use '#' and '0'
/// digits, ',' for grouping and '.' for the decimal point, literal text before
/// and after, and up to three sections "positive;negative;zero". Date patterns
/// use yyyy/yy, mmmm/mmm/mm/m (minutes right after an hour), dddd/ddd/dd/d,
/// hh/h, nn/n, ss/s and quoted literals. The separators written out are a
/// setting, so "#,##0.00" can give "1.234,50" or "1,234.50". Numbers that travel
/// as days since 30 December 1899 are shown as dates by a date pattern.
class ReportFormatter
{
public:
    ReportFormatter();

    void SetNames(const ReportNames &names) { m_names = names; }
    const ReportNames &Names() const { return m_names; }
    void SetSeparators(QChar thousands, QChar decimal);

    QString FormatNumber(double value, const QString &pattern) const;
    QString FormatDateTime(const QDateTime &value, const QString &pattern) const;
    /// Formats a value with a pattern chosen by the value's kind; an empty
    /// pattern gives the default text of the value.
    QString Format(const QVariant &value, const QString &pattern) const;
    QString ToText(const QVariant &value) const;

    static bool IsNumberPattern(const QString &pattern);
    /// Reads numbers, numeric texts (as a decimal column arrives) and booleans.
    static bool ToNumber(const QVariant &value, double *out);
    static QDateTime FromSerial(double days);
    static double ToSerial(const QDateTime &value);

private:
    ReportNames m_names;
    QChar m_thousands;
    QChar m_decimal;
    QString m_dateFormat;
};
