#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QTableWidget;
class SheetError;

/// The text grids of the file import window. A text grid is a QTableWidget
/// addressed as (column, row): column 0 holds row numbers, row 0 the column
/// labels, and file cell (row r, column c) lands in grid cell (c, r).
/// These helpers read import files into such grids and turn the file's own
/// header row into the labels; none of them touches the database.
namespace AmbilPresensiGrid {

/// The text of grid cell (Col, Row); empty outside the grid or for no item.
QString Cell(const QTableWidget *Grid, int Col, int Row);
void SetCell(QTableWidget *Grid, int Col, int Row, const QString &Text);

/// The spreadsheet letters of column N: 1 to 26 "A" to "Z", then "AA", "AB"...
QString GiveRowHeader(int N);

/// Reads the first sheet of a .txt, .csv or .xls file into Grid: R + 1 rows
/// and C + 1 columns for a used range of R rows and C columns, row numbers in
/// column 0 and column letters in row 0. SheetName gets the file's name
/// (text files have one sheet named after the file). Only sheet 1 exists for
/// text files; a bad or missing file throws with the reader's message.
void LoadFromXLFile(const QString &FileName, int Sheet, QString &SheetName, QTableWidget *Grid);

/// True for a cell of a spreadsheet formula that the file holds without its
/// result: its text is empty, yet the cell is not.
bool TanpaNilai(const QTableWidget *Grid, int Col, int Row);
/// The item data role that marks such a cell.
constexpr int kTanpaNilai = Qt::UserRole + 1;

/// The message users see for a file the sheet reader refused.
QString PesanFile(const SheetError &E);

/// Removes grid row Row; the rows below move up.
void DeleteGridRow(QTableWidget *Grid, int Row);

/// Turns grid row 1 (the file's header row) into the labels of row 0 and
/// removes it. Non-empty header texts are packed to the left over empty
/// header cells while the data columns stay in place. Sample is true for the
/// sample grid of the column settings, which also clears the label after
/// each packed one.
void BuildHeader(QTableWidget *Grid, bool Sample);

/// Every label of row 0 longer than one character, in column order: the
/// file's header names that a column mapping can name.
QStringList HeaderNames(const QTableWidget *Grid);

} // namespace AmbilPresensiGrid
