/*
 * Holds an import file's rows in a table view as one packed UTF-8 byte string per row, served
 * through a Qt table model, and turns the file's header row into column labels. Filling is a fixed
 * sequence: MulaiIsi opens a model reset, Tambah appends each file row, and SelesaiIsi trims empty
 * trailing rows and columns, builds the labels and closes the reset. Edited cells are kept in an
 * overlay keyed by stored row, and a visible-to-stored row map lets rows be removed without moving
 * the packed data.
 */
#include "AmbilPresensiGrid.h"

#include "sheetreader.h"

#include <QFileInfo>
#include <QAbstractTableModel>
#include <QHash>

#include <vector>

#include <stdexcept>

// --- the grid's rows ------------------------------------------------------------

class TTeksGrid::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Baris
    {
        QByteArray Sel; // the cells from column 1, UTF-8, each ended by '\0'
        int Nomor = 0;  // the text of column 0 unless set otherwise
    };

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The extra row is the label row 0; a grid with no columns shows no rows at all, labels
        // included.
        return parent.isValid() || m_kolom == 0 ? 0 : int(m_urut.size()) + 1;
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_kolom; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Teks(index.column(), index.row());
    }

    QString Teks(int Col, int Row) const
    {
        if (Row < 0 || Col < 0 || Row >= rowCount() || Col >= m_kolom)
            return {};
        if (Row == 0)
            return m_label.value(Col);
        // Grid row 1 maps to m_urut[0], so overlays and no-value marks keyed by stored row stay
        // with their row after deletions.
        const int i = m_urut[Row - 1];
        // Lookup order is overlay text first, then the row number for column 0, then the packed
        // cell.
        if (const auto lain = m_lain.constFind({i, Col}); lain != m_lain.constEnd())
            return *lain;
        if (Col == 0)
            return QString::number(m_baris[i].Nomor);
        return Sel(m_baris[i].Sel, Col - 1);
    }
    void SetTeks(int Col, int Row, const QString &Text)
    {
        if (Row < 0 || Col < 0 || Row >= rowCount() || Col >= m_kolom)
            return;
        if (Row == 0)
            m_label[Col] = Text;
        else
            m_lain.insert({m_urut[Row - 1], Col}, Text); // a few header cells: kept aside
        Q_EMIT dataChanged(index(Row, Col), index(Row, Col));
    }
    bool TanpaNilai(int Col, int Row) const
    {
        // Row 0 and rows outside the grid are never marked.
        return Row > 0 && Row < rowCount() && m_tanpaNilai.contains({m_urut[Row - 1], Col});
    }

    void Kosongkan()
    {
        beginResetModel();
        m_baris = {};
        m_urut = {};
        m_label.clear();
        m_lain.clear();
        m_tanpaNilai.clear();
        m_kolom = 0;
        m_terisi = 0;
        endResetModel();
    }
    void MulaiIsi()
    {
        // Kosongkan finishes its own reset; the second beginResetModel stays open until
        // SelesaiIsi, so every MulaiIsi must be followed by SelesaiIsi, even on failure.
        Kosongkan();
        beginResetModel();
    }
    void Tambah(const QStringList &Cells)
    {
        Baris b;
        // Numbered among all appended rows from 1, so a row keeps its number after others are
        // removed.
        b.Nomor = int(m_baris.size()) + 1;
        int dipakai = 0;
        for (int c = 0; c < Cells.size(); ++c) {
            const QString &sel = Cells.at(c);
            // A cell holding '\0' would split wrongly at the separators, so its text goes to the
            // overlay and an empty cell is packed in its place.
            if (sel.contains(QChar(0)))
                m_lain.insert({int(m_baris.size()), c + 1}, sel); // the separator itself: kept aside
            else
                b.Sel += sel.toUtf8();
            b.Sel += '\0';
            if (!sel.isEmpty())
                dipakai = c + 1;
        }
        // For cells ["a","","b",""], dipakai is 3 and the grid gets at least 4 columns, column 0
        // included; an all-empty row leaves m_terisi unchanged, so trailing empty rows are cut
        // later.
        if (dipakai > 0) {
            m_kolom = qMax(m_kolom, dipakai + 1);
            m_terisi = int(m_baris.size()) + 1;
        }
        b.Sel.squeeze();
        m_baris.push_back(std::move(b));
    }
    void SelesaiIsi(const QSet<QPair<int, int>> &Unvalued)
    {
        // File cell (4, 2) marks stored row 4, grid column 3, and raises the grid to at least 4
        // columns and 5 stored rows.
        for (const auto &[r, c] : Unvalued) {
            m_tanpaNilai.insert({r, c + 1});
            m_kolom = qMax(m_kolom, c + 2);
            m_terisi = qMax(m_terisi, r + 1);
        }
        // Drops the stored rows after the last one with text or a no-value mark.
        m_baris.resize(m_terisi);
        m_baris.shrink_to_fit();
        m_urut.resize(m_baris.size());
        for (size_t i = 0; i < m_urut.size(); ++i)
            m_urut[i] = int(i);
        if (m_kolom == 0 && !m_baris.empty())
            m_kolom = 1;
        m_label.clear();
        // Column 0 gets an empty label; the others get spreadsheet letters.
        for (int c = 0; c < m_kolom; ++c)
            m_label << (c == 0 ? QString() : SheetReader::ColumnLetters(c));
        endResetModel();
    }
    void HapusBarisJika(const std::function<bool(int)> &Hapus)
    {
        beginResetModel();
        std::vector<int> sisa;
        sisa.reserve(m_urut.size());
        // Hapus sees each data row's grid number as it was before this pass, so removals earlier
        // in the pass do not renumber later rows.
        for (size_t i = 0; i < m_urut.size(); ++i)
            if (!Hapus(int(i) + 1))
                sisa.push_back(m_urut[i]);
        m_urut = std::move(sisa);
        endResetModel();
    }
    void HapusBaris(int Row)
    {
        // The label row 0 cannot be removed.
        if (Row < 1 || Row >= rowCount())
            return;
        beginRemoveRows({}, Row, Row);
        m_urut.erase(m_urut.begin() + (Row - 1));
        endRemoveRows();
    }

private:
    // Skips Col separators, then reads up to the next one: for "x\0y\0" and Col 1, mulai is 2,
    // akhir is 3, and the result is "y"; a column past the stored cells gives empty text.
    static QString Sel(const QByteArray &Baris, int Col)
    {
        qsizetype mulai = 0;
        for (int c = 0; c < Col; ++c) {
            mulai = Baris.indexOf('\0', mulai);
            if (mulai < 0)
                return {};
            ++mulai;
        }
        const qsizetype akhir = Baris.indexOf('\0', mulai);
        if (akhir < 0)
            return {};
        return QString::fromUtf8(Baris.constData() + mulai, akhir - mulai);
    }

    std::vector<Baris> m_baris;
    std::vector<int> m_urut; // the stored rows in the order the grid shows them
    QStringList m_label;
    QHash<QPair<int, int>, QString> m_lain; // (stored row, column)
    QSet<QPair<int, int>> m_tanpaNilai;     // (stored row, column)
    int m_kolom = 0;
    int m_terisi = 0; // stored rows up to the last one with a text
};

TTeksGrid::TTeksGrid(QWidget *parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setWordWrap(false); // a date and its time on one line
}

TTeksGrid::~TTeksGrid() = default;

int TTeksGrid::rowCount() const
{
    return m_model->rowCount();
}

int TTeksGrid::columnCount() const
{
    return m_model->columnCount();
}

QString TTeksGrid::Teks(int Col, int Row) const
{
    return m_model->Teks(Col, Row);
}

void TTeksGrid::SetTeks(int Col, int Row, const QString &Text)
{
    m_model->SetTeks(Col, Row, Text);
}

bool TTeksGrid::TanpaNilai(int Col, int Row) const
{
    return m_model->TanpaNilai(Col, Row);
}

void TTeksGrid::Kosongkan()
{
    m_model->Kosongkan();
}

void TTeksGrid::MulaiIsi()
{
    m_model->MulaiIsi();
}

void TTeksGrid::TambahBaris(const QStringList &Cells)
{
    m_model->Tambah(Cells);
}

void TTeksGrid::SelesaiIsi(const QSet<QPair<int, int>> &Unvalued)
{
    m_model->SelesaiIsi(Unvalued);
}

void TTeksGrid::HapusBaris(int Row)
{
    m_model->HapusBaris(Row);
}

void TTeksGrid::HapusBarisJika(const std::function<bool(int Row)> &Hapus)
{
    m_model->HapusBarisJika(Hapus);
}

namespace AmbilPresensiGrid {

QString Cell(const TTeksGrid *Grid, int Col, int Row)
{
    return Grid->Teks(Col, Row);
}

void SetCell(TTeksGrid *Grid, int Col, int Row, const QString &Text)
{
    Grid->SetTeks(Col, Row, Text);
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

void LoadFromXLFile(const QString &FileName, int Sheet, QString &SheetName, TTeksGrid *Grid,
                    const std::function<void(int)> &Dibaca)
{
    // Any sheet number other than 1 is refused before the grid is touched.
    if (Sheet != 1)
        throw std::invalid_argument("Only the first sheet of an import file is read");
    Grid->MulaiIsi();
    QSet<QPair<int, int>> tanpaNilai;
    try {
        int n = 0;
        tanpaNilai = SheetReader::ReadRows(FileName, [&](const QStringList &cells) {
            Grid->TambahBaris(cells);
            // n counts every row handed to the grid, so Dibaca hears 20000, 40000 and so on.
            if (Dibaca && ++n % 20000 == 0)
                Dibaca(n);
        });
    } catch (const SheetError &e) {
        // Closes the reset that MulaiIsi left open before emptying the grid, then reports the
        // reader's error as a user message.
        Grid->SelesaiIsi({});
        Grid->Kosongkan();
        throw std::runtime_error(PesanFile(e).toStdString());
    } catch (...) {
        Grid->SelesaiIsi({});
        Grid->Kosongkan();
        throw;
    }
    Grid->SelesaiIsi(tanpaNilai);
    // completeBaseName drops only the last suffix: "absen.lama.csv" gives "absen.lama".
    SheetName = QFileInfo(FileName).completeBaseName();
}

bool TanpaNilai(const TTeksGrid *Grid, int Col, int Row)
{
    return Grid->TanpaNilai(Col, Row);
}

void DeleteGridRow(TTeksGrid *Grid, int Row)
{
    Grid->HapusBaris(Row);
}

void BuildHeader(TTeksGrid *Grid, bool Sample)
{
    const int cols = Grid->columnCount();
    int c = 0;
    int k = 0;
    // A non-empty header is labelled at its own column; at an empty one, the next non-empty header
    // is moved into label slot k and blanked in row 1. The loop then rechecks the same c, which is
    // still empty, and finds the header after it. Example: row 1 reads "1" (column 0's row
    // number), "NIK", "", "Nama"; the labels become "1", "NIK", "Nama", "C".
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
        // No non-empty header remains to the right, so packing ends.
        if (next >= cols)
            break;
        SetCell(Grid, k, 0, Cell(Grid, next, 1));
        SetCell(Grid, next, 1, QString());
        if (Sample)
            SetCell(Grid, k + 1, 0, QString());
        ++k;
    }
    // Drops the header row; the data rows move up by one.
    DeleteGridRow(Grid, 1);
}

QStringList HeaderNames(const TTeksGrid *Grid)
{
    QStringList names;
    for (int c = 0; c < Grid->columnCount(); ++c) {
        const QString label = Cell(Grid, c, 0);
        // Drops single-character labels, such as column 0's row number "1" taken from the header
        // row or an unchanged letter like "C".
        if (label.size() > 1)
            names << label;
    }
    return names;
}

} // namespace AmbilPresensiGrid
