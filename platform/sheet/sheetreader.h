#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

/// A file could not be read as a sheet: missing, unreadable or malformed.
/// Carries what went wrong (Kind), the file and a technical detail, so that
/// the program can say it in its users' words; Message() is the technical text.
class SheetError : public std::runtime_error
{
public:
    enum Kind { CannotOpen, CannotRead, NotText, NotSpreadsheet, NoWorksheet };
    SheetError(Kind kind, const QString &fileName, const QString &detail = QString());
    QString Message() const;
    Kind ErrorKind() const { return m_kind; }
    QString FileName() const { return m_fileName; }
    QString Detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_fileName;
    QString m_detail;
};

/// The cell texts of a sheet's used range: rows from the first row to the
/// last row that holds a non-empty cell, each row padded to the same column
/// count (up to the last column that holds a non-empty cell anywhere).
struct SheetGrid
{
    QList<QStringList> Rows;
    /// Cells (row, column) of a formula whose value the reader cannot give:
    /// saved without its result (by programs that do not calculate), or with
    /// a result that the .xls library does not read. Empty in Rows, yet not
    /// empty cells.
    QSet<QPair<int, int>> Unvalued;
    int RowCount() const { return int(Rows.size()); }
    int ColumnCount() const { return Rows.isEmpty() ? 0 : int(Rows.first().size()); }
    /// The text of cell (row, column), both counted from 0; empty outside.
    QString Cell(int row, int column) const;
};

/// Reads import files into a grid of cell texts: delimited text (.txt, .csv;
/// quoted fields as in RFC 4180) and the old binary spreadsheet format (.xls,
/// first worksheet). Every failure throws SheetError; a bad file never
/// crashes the reader.
///
/// A text file is split on the separator its header row uses: comma,
/// semicolon (what a spreadsheet writes under a locale whose decimal mark
/// is the comma) or tab. A header without any of them is one column.
///
/// Text files are decoded by DecodeText. Cells of .xls files come out as the texts a spreadsheet shows by
/// default: whole numbers without decimals, dates as "dd/mm/yyyy", times as
/// "hh:mm:ss" and date-times as "dd/mm/yyyy hh:mm:ss".
class SheetReader
{
public:
    /// Chooses the format by the file's extension (case-insensitive):
    /// ".xls" binary spreadsheet, anything else delimited text split on
    /// DelimiterOf(text, ',' for ".csv", tab otherwise).
    static SheetGrid ReadFile(const QString &fileName);
    /// The separator of delimited text: of comma, semicolon and tab, the one
    /// the first non-blank record (the header row) holds most often outside
    /// quotes; Fallback when it holds none of them or ties with the most.
    static QChar DelimiterOf(const QString &text, QChar fallback);
    static SheetGrid ReadDelimited(const QString &fileName, QChar delimiter);
    static SheetGrid ReadXls(const QString &fileName);

    /// Decodes a text file's bytes: every well-formed UTF-8 sequence as UTF-8,
    /// every other byte as Windows-1252 (the code page of files written on
    /// Windows). A UTF-8 file thus reads as UTF-8, a Windows file as Windows
    /// text, and one stray byte does not spoil the valid text around it.
    static QString DecodeText(const QByteArray &bytes);

    /// Splits decoded text into rows of fields. Quoted fields may hold the
    /// delimiter, line breaks and doubled quotes.
    static SheetGrid ParseDelimited(const QString &text, QChar delimiter);

    /// Takes one row of cells at a time, as read: not padded, and blank rows
    /// (also those after the last used row) included.
    using RowSink = std::function<void(const QStringList &cells)>;
    /// The same split, handing each row to Sink instead of keeping them.
    static void ParseDelimited(const QString &text, QChar delimiter, const RowSink &sink);
    /// Reads a file as ReadFile does, handing each row to Sink, so that a
    /// large text file is never held as a grid of its own; returns the
    /// cells of formulas without a value (see SheetGrid::Unvalued).
    static QSet<QPair<int, int>> ReadRows(const QString &fileName, const RowSink &sink);

    /// Trims a grid to its used range and pads every row to the same width.
    static SheetGrid UsedRange(QList<QStringList> rows);

    /// The spreadsheet letters of column n (1 "A", 26 "Z", 27 "AA", 703 "AAA");
    /// empty for n < 1.
    static QString ColumnLetters(int n);
};
