#pragma once

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

class SheetError;

/// A text grid of the file import window, addressed as (column, row): column
/// 0 holds row numbers, row 0 the column labels, and file cell (row r,
/// column c) lands in grid cell (c, r). Its data rows are kept as one UTF-8
/// text each, so that a file of a million lines fits in a few bytes more than
/// its own size; the view shows them as any table does.
class TTeksGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TTeksGrid(QWidget *parent = nullptr);
    ~TTeksGrid() override;

    int rowCount() const;
    int columnCount() const;
    QString Teks(int Col, int Row) const;
    void SetTeks(int Col, int Row, const QString &Text);
    /// True for a cell of a formula whose value the file does not give
    /// (see SheetGrid::Unvalued).
    bool TanpaNilai(int Col, int Row) const;

    /// Empties the grid: no rows, no columns.
    void Kosongkan();
    /// Starts a grid of one label row that rows are then added to.
    void MulaiIsi();
    /// Adds a data row (the file's cells from column 1) numbered by its position.
    void TambahBaris(const QStringList &Cells);
    /// Ends the filling: rows after the last one with a text are dropped, the
    /// columns are those up to the last one with a text, labelled "A", "B"...
    /// Unvalued are the file's cells (row, column from 0) of formulas without a value.
    void SelesaiIsi(const QSet<QPair<int, int>> &Unvalued);
    void HapusBaris(int Row);
    /// Removes every data row (from 1) for which Hapus is true, in one pass.
    void HapusBarisJika(const std::function<bool(int Row)> &Hapus);

private:
    class Model;
    Model *m_model;
};

/// The text grids of the file import window. A text grid is a TTeksGrid
/// addressed as (column, row): column 0 holds row numbers, row 0 the column
/// labels, and file cell (row r, column c) lands in grid cell (c, r).
/// These helpers read import files into such grids and turn the file's own
/// header row into the labels; none of them touches the database.
namespace AmbilPresensiGrid {

/// The text of grid cell (Col, Row); empty outside the grid or for no item.
QString Cell(const TTeksGrid *Grid, int Col, int Row);
void SetCell(TTeksGrid *Grid, int Col, int Row, const QString &Text);

/// The spreadsheet letters of column N: 1 to 26 "A" to "Z", then "AA", "AB"...
QString GiveRowHeader(int N);

/// Reads the first sheet of a .txt, .csv or .xls file into Grid: R + 1 rows
/// and C + 1 columns for a used range of R rows and C columns, row numbers in
/// column 0 and column letters in row 0. SheetName gets the file's name
/// (text files have one sheet named after the file). Only sheet 1 exists for
/// text files; a bad or missing file throws with the reader's message.
/// Dibaca, when given, is told every 20,000 rows how many were read.
void LoadFromXLFile(const QString &FileName, int Sheet, QString &SheetName, TTeksGrid *Grid,
                    const std::function<void(int)> &Dibaca = {});

/// True for a cell of a spreadsheet formula whose value the file does not
/// give (see SheetGrid::Unvalued): its text is empty, yet the cell is not.
bool TanpaNilai(const TTeksGrid *Grid, int Col, int Row);

/// The message users see for a file the sheet reader refused.
QString PesanFile(const SheetError &E);

/// Removes grid row Row; the rows below move up.
void DeleteGridRow(TTeksGrid *Grid, int Row);

/// Turns grid row 1 (the file's header row) into the labels of row 0 and
/// removes it. Non-empty header texts are packed to the left over empty
/// header cells while the data columns stay in place. Sample is true for the
/// sample grid of the column settings, which also clears the label after
/// each packed one.
void BuildHeader(TTeksGrid *Grid, bool Sample);

/// Every label of row 0 longer than one character, in column order: the
/// file's header names that a column mapping can name.
QStringList HeaderNames(const TTeksGrid *Grid);

} // namespace AmbilPresensiGrid
