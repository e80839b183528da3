#include "sheetreader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>

#include <freexl.h>

#include <cmath>

SheetError::SheetError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString SheetError::Message() const
{
    return QString::fromStdString(what());
}

QString SheetGrid::Cell(int row, int column) const
{
    if (row < 0 || row >= Rows.size() || column < 0 || column >= Rows.at(row).size())
        return {};
    return Rows.at(row).at(column);
}

SheetGrid SheetReader::ReadFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return ReadXls(fileName);
    if (suffix == QLatin1String("csv"))
        return ReadDelimited(fileName, QLatin1Char(','));
    return ReadDelimited(fileName, QLatin1Char('\t'));
}

SheetGrid SheetReader::ReadDelimited(const QString &fileName, QChar delimiter)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SheetError(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    if (bytes.contains('\0'))
        throw SheetError(QStringLiteral("%1 is not a text file").arg(fileName));

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return ParseDelimited(text, delimiter);
}

SheetGrid SheetReader::ParseDelimited(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false; // the field held a quote or text, so the row is not blank
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && field.isEmpty()) {
            inQuotes = true;
            fieldStarted = true;
        } else if (ch == delimiter) {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return UsedRange(rows);
}

SheetGrid SheetReader::UsedRange(QList<QStringList> rows)
{
    int lastRow = -1;
    int columns = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = int(row.size()) - 1; c >= 0; --c) {
            if (!row.at(c).isEmpty()) {
                lastRow = r;
                columns = qMax(columns, c + 1);
                break;
            }
        }
    }
    SheetGrid grid;
    rows.resize(lastRow + 1);
    for (QStringList &row : rows) {
        while (row.size() < columns)
            row << QString();
        row.resize(columns);
    }
    grid.Rows = rows;
    return grid;
}

namespace {

/// Closes a FreeXL handle on every path out of the reader.
struct XlsHandle
{
    const void *handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

QString NumberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString XlsCellText(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return NumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE: {
        const QString text = QString::fromUtf8(value.value.text_value);
        const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : text;
    }
    case FREEXL_CELL_DATETIME: {
        const QString text = QString::fromUtf8(value.value.text_value);
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : text;
    }
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(value.value.text_value);
    default:
        return {};
    }
}

} // namespace

SheetGrid SheetReader::ReadXls(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw SheetError(QStringLiteral("Cannot open %1: no such file").arg(fileName));
    XlsHandle xls;
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        throw SheetError(QStringLiteral("Cannot read %1 as a spreadsheet (error %2)").arg(fileName).arg(rc));
    unsigned int sheets = 0;
    rc = freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK || sheets == 0)
        throw SheetError(QStringLiteral("%1 holds no worksheet").arg(fileName));
    rc = freexl_select_active_worksheet(xls.handle, 0);
    if (rc != FREEXL_OK)
        throw SheetError(QStringLiteral("Cannot select the first worksheet of %1 (error %2)").arg(fileName).arg(rc));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    rc = freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount);
    if (rc != FREEXL_OK)
        throw SheetError(QStringLiteral("Cannot read the size of %1 (error %2)").arg(fileName).arg(rc));

    QList<QStringList> rows;
    rows.reserve(int(rowCount));
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList row;
        row.reserve(columnCount);
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(xls.handle, r, c, &value);
            if (rc == FREEXL_ILLEGAL_CELL_ROW_COL) {
                row << QString();
                continue;
            }
            if (rc != FREEXL_OK)
                throw SheetError(QStringLiteral("Cannot read cell %1%2 of %3 (error %4)")
                                     .arg(ColumnLetters(c + 1)).arg(r + 1).arg(fileName).arg(rc));
            row << XlsCellText(value);
        }
        rows << row;
    }
    return UsedRange(rows);
}

QString SheetReader::ColumnLetters(int n)
{
    QString letters;
    while (n > 0) {
        const int rest = (n - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        n = (n - 1) / 26;
    }
    return letters;
}
