#include "AmbilPresensiGrid.h"

#include "sheetreader.h"

#include <QFileInfo>
#include <QTableWidget>

#include <stdexcept>

namespace AmbilPresensiGrid {

QString Cell(const QTableWidget *Grid, int Col, int Row)
{
    if (Row < 0 || Col < 0 || Row >= Grid->rowCount() || Col >= Grid->columnCount())
        return {};
    const QTableWidgetItem *item = Grid->item(Row, Col);
    return item ? item->text() : QString();
}

void SetCell(QTableWidget *Grid, int Col, int Row, const QString &Text)
{
    if (Row < 0 || Col < 0 || Row >= Grid->rowCount() || Col >= Grid->columnCount())
        return;
    if (QTableWidgetItem *item = Grid->item(Row, Col))
        item->setText(Text);
    else
        Grid->setItem(Row, Col, new QTableWidgetItem(Text));
}

QString GiveRowHeader(int N)
{
    return SheetReader::ColumnLetters(N);
}

QString PesanFile(const SheetError &E)
{
    QString pesan;
    switch (E.ErrorKind()) {
    case SheetError::CannotOpen:
        pesan = QStringLiteral("File %1 tidak dapat dibuka");
        break;
    case SheetError::CannotRead:
        pesan = QStringLiteral("File %1 tidak dapat dibaca");
        break;
    case SheetError::NotText:
        pesan = QStringLiteral("File %1 bukan file teks");
        break;
    case SheetError::NotSpreadsheet:
        pesan = QStringLiteral("File %1 bukan file Excel yang dapat dibaca");
        break;
    case SheetError::NoWorksheet:
        pesan = QStringLiteral("File %1 tidak berisi lembar kerja yang dapat dibaca");
        break;
    }
    return pesan.arg(E.FileName());
}

void LoadFromXLFile(const QString &FileName, int Sheet, QString &SheetName, QTableWidget *Grid)
{
    if (Sheet != 1)
        throw std::invalid_argument("Only the first sheet of an import file is read");
    SheetGrid sheet;
    try {
        sheet = SheetReader::ReadFile(FileName);
    } catch (const SheetError &e) {
        throw std::runtime_error(PesanFile(e).toStdString());
    }
    SheetName = QFileInfo(FileName).completeBaseName();
    const int rows = sheet.RowCount();
    const int cols = sheet.ColumnCount();
    Grid->clearContents();
    Grid->setRowCount(rows + 1);
    Grid->setColumnCount(cols + 1);
    for (int r = 1; r <= rows; ++r) {
        SetCell(Grid, 0, r, QString::number(r));
        for (int c = 1; c <= cols; ++c) {
            SetCell(Grid, c, 0, GiveRowHeader(c));
            SetCell(Grid, c, r, sheet.Cell(r - 1, c - 1));
        }
    }
    for (const auto &[r, c] : std::as_const(sheet.Unvalued))
        if (QTableWidgetItem *item = Grid->item(r + 1, c + 1))
            item->setData(kTanpaNilai, true);
}

bool TanpaNilai(const QTableWidget *Grid, int Col, int Row)
{
    const QTableWidgetItem *item = Row < 0 || Col < 0 ? nullptr : Grid->item(Row, Col);
    return item && item->data(kTanpaNilai).toBool();
}

void DeleteGridRow(QTableWidget *Grid, int Row)
{
    if (Row >= 0 && Row < Grid->rowCount())
        Grid->removeRow(Row);
}

void BuildHeader(QTableWidget *Grid, bool Sample)
{
    const int cols = Grid->columnCount();
    int c = 0;
    int k = 0;
    while (c < cols) {
        const QString header = Cell(Grid, c, 1);
        if (!header.isEmpty()) {
            SetCell(Grid, c, 0, header);
            ++c;
            ++k;
            continue;
        }
        int next = c + 1;
        while (next < cols && Cell(Grid, next, 1).isEmpty())
            ++next;
        if (next >= cols)
            break;
        SetCell(Grid, k, 0, Cell(Grid, next, 1));
        SetCell(Grid, next, 1, QString());
        if (Sample)
            SetCell(Grid, k + 1, 0, QString());
        ++k;
    }
    DeleteGridRow(Grid, 1);
}

QStringList HeaderNames(const QTableWidget *Grid)
{
    QStringList names;
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const QString label = Cell(Grid, c, 0);
        if (label.size() > 1)
            names << label;
    }
    return names;
}

} // namespace AmbilPresensiGrid
