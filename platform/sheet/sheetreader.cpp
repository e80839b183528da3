#include "sheetreader.h"

#include <QDate>
#include <QSet>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QTime>
#include <QtEndian>

#include <freexl.h>

#include <cmath>
#include <cstring>

namespace {
QString KindText(SheetError::Kind kind)
{
    switch (kind) {
    case SheetError::CannotOpen:
        return QStringLiteral("cannot be opened");
    case SheetError::CannotRead:
        return QStringLiteral("cannot be read");
    case SheetError::NotText:
        return QStringLiteral("is not a text file");
    case SheetError::NotSpreadsheet:
        return QStringLiteral("is not a spreadsheet");
    case SheetError::NoWorksheet:
        return QStringLiteral("has no readable worksheet");
    }
    return {};
}
} // namespace

SheetError::SheetError(Kind kind, const QString &fileName, const QString &detail)
    : std::runtime_error(QStringLiteral("%1 %2%3")
                             .arg(fileName, KindText(kind), detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
                             .toStdString()),
      m_kind(kind), m_fileName(fileName), m_detail(detail)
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

namespace {
/// The separator a text file of this name uses when its header row shows none.
QChar DefaultDelimiter(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? QLatin1Char(',')
                                                                                              : QLatin1Char('\t');
}
} // namespace

SheetGrid SheetReader::ReadFile(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls"))
        return ReadXls(fileName);
    QList<QStringList> rows;
    ReadRows(fileName, [&](const QStringList &row) { rows << row; });
    return UsedRange(rows);
}

QChar SheetReader::DelimiterOf(const QString &text, QChar fallback)
{
    // The first record that holds anything but blanks is the header row;
    // separators inside quotes are text.
    const QList<QChar> candidates{QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    QList<int> counts(candidates.size(), 0);
    bool inQuotes = false, started = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            started = true;
            continue;
        }
        if (inQuotes)
            continue;
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (started)
                break;
            continue;
        }
        if (const int i = int(candidates.indexOf(ch)); i >= 0)
            ++counts[i];
        if (!ch.isSpace() || ch == QLatin1Char('\t'))
            started = true;
    }
    // The separator the header uses most; the file kind's own wins a tie.
    QChar best = fallback;
    int most = candidates.contains(fallback) ? counts.at(candidates.indexOf(fallback)) : 0;
    for (int i = 0; i < candidates.size(); ++i)
        if (counts.at(i) > most) {
            most = counts.at(i);
            best = candidates.at(i);
        }
    return best;
}

namespace {
QString ReadText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(SheetError::CannotOpen, fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SheetError(SheetError::CannotRead, fileName, file.errorString());
    if (bytes.contains('\0'))
        throw SheetError(SheetError::NotText, fileName);

    QString text = SheetReader::DecodeText(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
} // namespace

SheetGrid SheetReader::ReadDelimited(const QString &fileName, QChar delimiter)
{
    return ParseDelimited(ReadText(fileName), delimiter);
}

QSet<QPair<int, int>> SheetReader::ReadRows(const QString &fileName, const RowSink &sink)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xls")) {
        // A worksheet of this format has at most 65,536 rows: read whole.
        const SheetGrid grid = ReadXls(fileName);
        for (const QStringList &row : grid.Rows)
            sink(row);
        return grid.Unvalued;
    }
    const QString text = ReadText(fileName);
    ParseDelimited(text, DelimiterOf(text, DefaultDelimiter(fileName)), sink);
    return {};
}

namespace {

/// Windows-1252 at 0x80 to 0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/// The length of the well-formed UTF-8 sequence at bytes[i], with its code
/// point; 0 when none starts there.
int Utf8Sequence(const QByteArray &bytes, qsizetype i, char32_t &code)
{
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes.at(k)) : 0u; };
    const uint b0 = at(i);
    int length = 0;
    uint low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const uint b = at(i + k);
        if (b < (k == 1 ? low : 0x80u) || b > (k == 1 ? high : 0xBFu))
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    return length;
}

} // namespace

QString SheetReader::DecodeText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes.at(i));
        if (b < 0x80) {
            text += QChar(b);
            ++i;
            continue;
        }
        char32_t code = 0;
        if (const int length = Utf8Sequence(bytes, i, code)) {
            text += QString::fromUcs4(&code, 1);
            i += length;
            continue;
        }
        text += b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        ++i;
    }
    return text;
}

SheetGrid SheetReader::ParseDelimited(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    ParseDelimited(text, delimiter, [&](const QStringList &row) { rows << row; });
    return UsedRange(rows);
}

void SheetReader::ParseDelimited(const QString &text, QChar delimiter, const RowSink &sink)
{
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
            sink(row);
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
        sink(row);
    }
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

// --- what the library folds away --------------------------------------------------------
//
// The spreadsheet library reads an error cell (#REF!, #N/A, ...) as the
// number 1 and a date cell holding 0 or a negative number as 1 January 1900:
// both look like good values. The first worksheet's cell records are read
// here once more, from the file's own structure, for exactly those cells.

using CellKey = QPair<quint32, quint32>; // row, column

// Stands for a formula without a result while the used range is measured.
const QString kUnvaluedMark = QStringLiteral("\x01=");

/// What the records of a worksheet say about cells the library misreads:
/// the error texts of error cells and the raw values of number cells.
struct RawCells
{
    QHash<CellKey, QString> Errors;
    QHash<CellKey, double> Numbers;
    QSet<CellKey> Unvalued; // formulas saved without a result
    QSet<CellKey> Formulas; // every formula cell: the library gives none of their results
};

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

double RkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

/// One stream of a compound document (the container of .xls files), by name;
/// empty when the document or the stream cannot be read. InMini tells
/// whether it is a small stream kept in the root's mini stream.
QByteArray CompoundStream(const QByteArray &doc, const QString &name, bool *inMini = nullptr)
{
    if (inMini)
        *inMini = false;
    const auto u16 = [&](qsizetype at) { return at + 2 <= doc.size() ? qFromLittleEndian<quint16>(doc.constData() + at) : 0; };
    const auto u32 = [&](qsizetype at) {
        return at + 4 <= doc.size() ? qFromLittleEndian<quint32>(doc.constData() + at) : 0xFFFFFFFFu;
    };
    if (doc.size() < 512 || !doc.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return {};
    const int shift = u16(0x1E), miniShift = u16(0x20);
    if (shift < 7 || shift > 16 || miniShift > shift)
        return {};
    const qsizetype sector = qsizetype(1) << shift;
    const auto offset = [&](quint32 s) { return qsizetype(s + 1) * sector; };
    constexpr quint32 kEnd = 0xFFFFFFFEu;
    const qsizetype maxSectors = doc.size() / sector + 1;

    // The allocation table: its sectors are listed in the header, then in a chain of list sectors.
    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors << u32(0x4C + 4 * i);
    for (quint32 s = u32(0x44), n = 0; s < kEnd && n < quint32(maxSectors); ++n) {
        for (qsizetype i = 0; i < sector / 4 - 1; ++i)
            fatSectors << u32(offset(s) + 4 * i);
        s = u32(offset(s) + sector - 4);
    }
    QList<quint32> fat;
    for (const quint32 s : fatSectors)
        if (s < kEnd - 2 && offset(s) + sector <= doc.size())
            for (qsizetype i = 0; i < sector / 4; ++i)
                fat << u32(offset(s) + 4 * i);
    const auto chain = [&](quint32 s, const QList<quint32> &table, qsizetype unit, const QByteArray &from,
                           qsizetype base) {
        QByteArray out;
        for (qsizetype n = 0; s < kEnd && s < quint32(table.size()) && n < table.size(); ++n) {
            const qsizetype at = base + qsizetype(s) * unit;
            if (at < 0 || at + unit > from.size())
                return QByteArray();
            out += from.mid(at, unit);
            s = table.at(s);
        }
        return out;
    };
    const QByteArray directory = chain(u32(0x30), fat, sector, doc, sector);
    QByteArray root;
    for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
        const char *entry = directory.constData() + e;
        const int nameBytes = qMin<int>(qFromLittleEndian<quint16>(entry + 0x40), 64);
        const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry),
                                                     qMax(0, nameBytes / 2 - 1));
        const quint8 type = quint8(entry[0x42]);
        const quint32 start = qFromLittleEndian<quint32>(entry + 0x74);
        const quint32 size = qFromLittleEndian<quint32>(entry + 0x78);
        if (type == 5) {
            root = chain(start, fat, sector, doc, sector);
            continue;
        }
        if (type != 2 || entryName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (size >= u32(0x38))
            return chain(start, fat, sector, doc, sector).left(size);
        // A small stream lives in the root's mini stream, with its own table.
        if (inMini)
            *inMini = true;
        const QByteArray miniTable = chain(u32(0x3C), fat, sector, doc, sector);
        QList<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniTable.size(); i += 4)
            miniFat << qFromLittleEndian<quint32>(miniTable.constData() + i);
        return chain(start, miniFat, qsizetype(1) << miniShift, root, 0).left(size);
    }
    return {};
}

/// A compound document (version 3, 512-byte sectors) that holds Stream
/// under Name in ordinary sectors, padded with zeros to the 4096 bytes from
/// which a stream no longer goes into the mini stream: the layout of every
/// workbook of 4 KB and more.
QByteArray LargeCompoundDocument(const QString &name, QByteArray stream)
{
    constexpr quint32 kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu, kFatSector = 0xFFFFFFFDu;
    stream.append(QByteArray(qMax<qsizetype>(4096 - stream.size(), -stream.size() & 511), '\0'));
    const quint32 sectors = quint32(stream.size() / 512);
    // Sector 0: the allocation table; 1: the directory; 2 onwards: the stream.
    QList<quint32> fat{kFatSector, kEnd};
    for (quint32 i = 0; i < sectors; ++i)
        fat << (i + 1 < sectors ? 3 + i : kEnd);
    const qsizetype fatSectors = (fat.size() + 127) / 128;
    if (fatSectors > 1)
        return {}; // more than 63 KB: never a small stream
    while (fat.size() < 128)
        fat << kFree;

    QByteArray doc;
    const auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); doc.append(b, 2); };
    const auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); doc.append(b, 4); };
    doc.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    doc.append(QByteArray(16, '\0'));
    for (const quint16 v : {0x3E, 3, 0xFFFE, 9, 6})
        put16(v);
    doc.append(QByteArray(6, '\0'));
    // Directory sectors (0 in version 3), allocation sectors, first directory
    // sector, transaction, mini cutoff, mini table (none), its size, the
    // extended allocation list (none) and its size.
    for (const quint32 v : {0u, 1u, 1u, 0u, 4096u, kEnd, 0u, kEnd, 0u})
        put32(v);
    put32(0);
    for (int i = 1; i < 109; ++i)
        put32(kFree);
    for (const quint32 v : fat)
        put32(v);
    const auto entry = [&](const QString &entryName, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray raw(64, '\0');
        const qsizetype units = qMin<qsizetype>(entryName.size(), 31);
        std::memcpy(raw.data(), entryName.utf16(), size_t(units) * 2);
        doc.append(raw);
        put16(entryName.isEmpty() ? 0 : quint16((units + 1) * 2));
        doc.append(char(type));
        doc.append(char(1)); // black
        put32(kFree);        // left, right: none
        put32(kFree);
        put32(child);
        doc.append(QByteArray(16 + 4 + 16, '\0')); // class, state, times
        put32(start);
        put32(size);
        put32(0);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(name, 2, kFree, 2, quint32(stream.size()));
    entry(QString(), 0, kFree, kEnd, 0);
    entry(QString(), 0, kFree, kEnd, 0);
    doc.append(stream);
    return doc;
}

/// The error cells and number cells of the first worksheet of a BIFF8
/// workbook stream.
RawCells FirstSheetCells(const QByteArray &book)
{
    RawCells cells;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(book.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(book.constData() + at); };
    // The globals: the first worksheet's BOUNDSHEET gives where its records start.
    qsizetype sheet = -1;
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = u16(at), length = u16(at + 2);
        if (at + 4 + length > book.size())
            break;
        if (type == 0x0085 && length >= 6 && quint8(book[at + 4 + 5]) == 0) {
            sheet = u32(at + 4);
            break;
        }
        if (type == 0x000A) // end of the globals
            break;
        at += 4 + length;
    }
    if (sheet < 0 || sheet >= book.size())
        return cells;
    bool first = true;
    for (qsizetype at = sheet; at + 4 <= book.size();) {
        const quint16 type = u16(at), length = u16(at + 2);
        const qsizetype d = at + 4;
        if (d + length > book.size())
            break;
        if (!first && type == 0x000A)
            break;
        first = false;
        if (type == 0x0205 && length >= 8 && book[d + 7]) { // BOOLERR holding an error
            cells.Errors.insert({u16(d), u16(d + 2)}, ErrorText(quint8(book[d + 6])));
        } else if (type == 0x0006 && length >= 14 && u16(d + 12) == 0xFFFF && book[d + 6] == 2) { // FORMULA, error result
            cells.Errors.insert({u16(d), u16(d + 2)}, ErrorText(quint8(book[d + 8])));
        } else if (type == 0x0006 && length >= 14 && u16(d + 12) == 0xFFFF && book[d + 6] == 3) { // FORMULA, no result
            cells.Unvalued.insert({u16(d), u16(d + 2)});
        } else if (type == 0x0006 && length >= 6) { // FORMULA with its result
            cells.Formulas.insert({u16(d), u16(d + 2)});
        } else if (type == 0x0203 && length >= 14) { // NUMBER
            double v;
            std::memcpy(&v, book.constData() + d + 6, sizeof v);
            cells.Numbers.insert({u16(d), u16(d + 2)}, qFromLittleEndian(v));
        } else if (type == 0x027E && length >= 10) { // RK
            cells.Numbers.insert({u16(d), u16(d + 2)}, RkValue(u32(d + 6)));
        } else if (type == 0x00BD && length >= 6) { // MULRK: first column, (format, value) each, last column
            const quint16 row = u16(d), col = u16(d + 2);
            for (qsizetype i = 0; 4 + i * 6 + 6 <= length - 2; ++i)
                cells.Numbers.insert({row, quint32(col + i)}, RkValue(u32(d + 4 + i * 6 + 2)));
        }
        at = d + length;
    }
    return cells;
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
        throw SheetError(SheetError::CannotOpen, fileName, QStringLiteral("no such file"));

    // The workbook stream, read here for the cells the library misreads.
    RawCells raw;
    QTemporaryFile large;
    QString readFrom = fileName;
    {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray doc = file.readAll();
            QString name = QStringLiteral("Workbook");
            bool inMini = false;
            QByteArray book = CompoundStream(doc, name, &inMini);
            if (book.isEmpty()) {
                name = QStringLiteral("Book"); // the older workbook format
                book = CompoundStream(doc, name, &inMini);
            }
            raw = FirstSheetCells(book);
            // A workbook under 4 KB lies in the mini stream; the library
            // reads a mini stream from its start whatever mini sector the
            // workbook starts at, so it finds no workbook behind the
            // document's property streams. It reads the same workbook from
            // a copy that holds it as every larger workbook is held.
            if (inMini && !book.isEmpty()) {
                const QByteArray copy = LargeCompoundDocument(name, book);
                if (copy.isEmpty() || !large.open() || large.write(copy) != copy.size() || !large.flush())
                    throw SheetError(SheetError::CannotRead, fileName, QStringLiteral("small workbook not copied"));
                readFrom = large.fileName();
            }
        }
    }

    XlsHandle xls;
    const QByteArray path = QFile::encodeName(readFrom);
    int rc = freexl_open(path.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        throw SheetError(SheetError::NotSpreadsheet, fileName, QStringLiteral("error %1").arg(rc));
    if (!xls.handle) // the library's answer to a workbook it did not find
        throw SheetError(SheetError::NotSpreadsheet, fileName, QStringLiteral("no workbook"));
    unsigned int sheets = 0;
    rc = freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK || sheets == 0)
        throw SheetError(SheetError::NoWorksheet, fileName);
    rc = freexl_select_active_worksheet(xls.handle, 0);
    if (rc != FREEXL_OK)
        throw SheetError(SheetError::NoWorksheet, fileName, QStringLiteral("error %1").arg(rc));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    rc = freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount);
    if (rc != FREEXL_OK)
        throw SheetError(SheetError::CannotRead, fileName, QStringLiteral("sheet size, error %1").arg(rc));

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
                throw SheetError(SheetError::CannotRead, fileName,
                                 QStringLiteral("cell %1%2, error %3").arg(ColumnLetters(c + 1)).arg(r + 1).arg(rc));
            const CellKey key{r, c};
            if (raw.Unvalued.contains(key)) {
                row << kUnvaluedMark; // the used range counts it; emptied below
            } else if (raw.Errors.contains(key)) {
                row << raw.Errors.value(key); // not the 1 the library makes of it
            } else if (value.type == FREEXL_CELL_NULL && raw.Formulas.contains(key)) {
                // The library reads a formula's saved result as an empty
                // cell: marked like a formula without a result.
                row << kUnvaluedMark;
            } else if ((value.type == FREEXL_CELL_DATE || value.type == FREEXL_CELL_DATETIME)
                       && raw.Numbers.value(key, 1) < 1) {
                // Day 0 and before are no date, whatever the library shows.
                row << NumberText(raw.Numbers.value(key));
            } else {
                row << XlsCellText(value);
            }
        }
        rows << row;
    }
    SheetGrid grid = UsedRange(rows);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.Rows[r][c] == kUnvaluedMark) {
                grid.Rows[r][c].clear();
                grid.Unvalued.insert({r, c});
            }
    return grid;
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
