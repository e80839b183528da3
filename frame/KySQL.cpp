/*
 * Implements TKySQL: the setters fill table, columns, keys and rows, and GetSQL joins them into
 * one INSERT text, optionally with an ON DUPLICATE KEY UPDATE tail.
 */
#include "KySQL.h"
#include "KyFunctions.h"

void TKySQL::Clear()
{
    TableName.clear();
    FieldNames.clear();
    KeyFields.clear();
    ClearRows();
    QuoteValues = false;
    SQLMode = smInsert;
}

void TKySQL::SetFields(const QStringList &names)
{
    FieldNames = names;
}

void TKySQL::SetKeyFields(const QStringList &names)
{
    KeyFields = names;
}

int TKySQL::AddRow(const QStringList &values)
{
    // A row must carry at least one value; its count is not checked against FieldNames.
    Q_ASSERT(!values.isEmpty());
    Rows.append(values);
    return RowCount() - 1;
}

void TKySQL::DeleteRow(unsigned short index)
{
    Q_ASSERT(index < RowCount());
    Rows.removeAt(index);
}

void TKySQL::ClearRows()
{
    while (!Rows.isEmpty())
        Rows.removeLast();
}

QString TKySQL::GetSQL() const
{
    // Any missing part yields an empty text rather than a broken statement.
    if (TableName.trimmed().isEmpty() || FieldNames.isEmpty() || Rows.isEmpty())
        return QString();

    const QLatin1String breakLine("\r\n\t");
    QString values;
    for (const QStringList &row : Rows) {
        if (!values.isEmpty())
            values += QLatin1String(", \r\n\t");
        QString r;
        int len = 0;
        for (const QString &v : row) {
            if (!r.isEmpty())
                r += QLatin1String(", ");
            // len counts value characters since the last break; once past 50, the next value
            // starts on a new line.
            if (len > 50) {
                r += breakLine;
                len = 0;
            }
            // With QuoteValues set, null in any case stays bare so the column gets SQL NULL.
            if (QuoteValues && v.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                r += QuoteStr(v);
            else
                r += v;
            len += int(v.size());
        }
        if (!r.isEmpty())
            values += QLatin1Char('(') + r + QLatin1Char(')');
    }

    const QString columns = QLatin1Char('(') + FieldNames.join(QLatin1String(", ")) + QLatin1Char(')');

    QString update;
    // Key columns are left out of the update list; e.g. fields id, qty with key id give
    // qty=VALUES(qty) in smUpdate and qty=qty+VALUES(qty) in smUpdateAdd.
    if (SQLMode == smUpdate || SQLMode == smUpdateAdd) {
        int len = 0;
        for (const QString &n : FieldNames) {
            if (KeyFields.contains(n, Qt::CaseInsensitive))
                continue;
            if (!update.isEmpty())
                update += QLatin1String(", ");
            if (len > 50) {
                update += breakLine;
                len = 0;
            }
            const QString plain = n + QLatin1String("=VALUES(") + n + QLatin1Char(')');
            update += SQLMode == smUpdate ? plain : n + QLatin1Char('=') + n + QLatin1String("+VALUES(") + n + QLatin1Char(')');
            len += int(plain.size());
        }
        // If every column is a key, no ON DUPLICATE KEY UPDATE clause is added.
        if (!update.isEmpty())
            update = QLatin1String("\r\nON DUPLICATE KEY UPDATE \r\n\t") + update;
    }

    const QString head = SQLMode == smInsertIgnore ? QStringLiteral("INSERT IGNORE ") : QStringLiteral("INSERT ");
    return head + QLatin1String("INTO ") + TableName + QLatin1Char(' ') + breakLine + columns + QLatin1String("\r\n")
           + QLatin1String(" VALUES ") + breakLine + values + update;
}
