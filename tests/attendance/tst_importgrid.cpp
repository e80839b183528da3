// The text grids of the file import: reading a file into the grid's
// (column, row) layout and turning the file's header row into labels,
// including header rows with gaps.

#include "AmbilPresensiGrid.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace AmbilPresensiGrid;

class tst_ImportGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the bytes to a file in the temporary directory and returns its full path. A failed
    // open or a short write ends the whole run through qFatal, so no test ever reads a partial
    // fixture.
    QString Tulis(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return f.fileName();
    }

    // Reads one grid row through Cell, column by column. Column 0 and row 0 are included, so the
    // label column and the label row come back too.
    static QStringList Baris(const TTeksGrid &g, int row)
    {
        QStringList out;
        for (int c = 0; c < g.columnCount(); ++c)
            out << Cell(&g, c, row);
        return out;
    }

private Q_SLOTS:
    void loadPutsFileCellsAtColumnRow()
    {
        TTeksGrid g;
        QString sheet;
        // Two file rows of two fields give a 3x3 grid. Row 0 holds the column letters and column 0
        // holds the row numbers, which puts the file's "NIK" at column 1, row 1. The sheet name
        // expected is the file's base name, without its extension.
        LoadFromXLFile(Tulis(QStringLiteral("a.csv"), "NIK,NAMA\n7,Budi\n"), 1, sheet, &g);
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.columnCount(), 3);
        QCOMPARE(Baris(g, 0), (QStringList{"", "A", "B"}));
        QCOMPARE(Baris(g, 1), (QStringList{"1", "NIK", "NAMA"}));
        QCOMPARE(Baris(g, 2), (QStringList{"2", "7", "Budi"}));
        QCOMPARE(sheet, QStringLiteral("a"));
    }

    void loadBadFileThrows()
    {
        TTeksGrid g;
        QString sheet;
        // The file has an .xls name but no workbook content, and the load is expected to throw
        // std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 LoadFromXLFile(Tulis(QStringLiteral("bad.xls"), "not a workbook"), 1, sheet, &g));
    }

    // Each row gives the file's bytes and the sample flag passed to BuildHeader. It also gives the
    // label row and first data row expected afterwards, and the list HeaderNames should return.
    void buildHeader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("firstData");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("header without gaps labels each column")
            << QByteArray("NIK\tTANGGAL\tNAMA\n7\t05/03/2024 07:00:00\tBudi\n") << false
            << QStringList{"1", "NIK", "TANGGAL", "NAMA"} << QStringList{"2", "7", "05/03/2024 07:00:00", "Budi"}
            << QStringList{"NIK", "TANGGAL", "NAMA"};
        // The header "NIK", "", "TANGGAL", "NAMA" packs its three names into columns 1 to 3.
        // Column 4 keeps its letter "D", while the data row keeps "x" and "d" under their original
        // columns.
        QTest::newRow("gap packs later headers left, data stays in place")
            << QByteArray("NIK\t\tTANGGAL\tNAMA\n7\tx\td\tBudi\n") << false
            << QStringList{"1", "NIK", "TANGGAL", "NAMA", "D"} << QStringList{"2", "7", "x", "d", "Budi"}
            << QStringList{"NIK", "TANGGAL", "NAMA"};
        QTest::newRow("sample grid also clears the label after each packed one")
            << QByteArray("NIK\t\tTANGGAL\tNAMA\n7\tx\td\tBudi\n") << true
            << QStringList{"1", "NIK", "TANGGAL", "NAMA", ""} << QStringList{"2", "7", "x", "d", "Budi"}
            << QStringList{"NIK", "TANGGAL", "NAMA"};
        // A header-only file loads as two rows: the label row and the file's header.
        QTest::newRow("header only leaves the labels")
            << QByteArray("NIK\tNAMA\n") << false << QStringList{"1", "NIK", "NAMA"} << QStringList{} << QStringList{"NIK", "NAMA"};
    }

    void buildHeader()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, sample);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, firstData);
        QFETCH(QStringList, names);
        TTeksGrid g;
        QString sheet;
        LoadFromXLFile(Tulis(QStringLiteral("h.txt"), file), 1, sheet, &g);
        BuildHeader(&g, sample);
        QCOMPARE(Baris(g, 0), labels);
        // The expected rows show BuildHeader moving the file's header into row 0 and removing its
        // own row. A header-only file is therefore left with row 0 alone.
        if (firstData.isEmpty())
            QCOMPARE(g.rowCount(), 1);
        else
            QCOMPARE(Baris(g, 1), firstData);
        QCOMPARE(HeaderNames(&g), names);
    }
};

QTEST_MAIN(tst_ImportGrid)
#include "tst_importgrid.moc"
