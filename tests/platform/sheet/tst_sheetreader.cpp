// Reading import files into grids of cell texts: the delimited parser over a
// table of cases, whole files of each kind from a temporary folder, and the
// failures that must come back as SheetError rather than a crash.

#include "sheetreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Rows = QList<QStringList>;
// Registers the grid type with the meta-type system so QTest::addColumn and QFETCH can carry whole
// expected grids as test data.
Q_DECLARE_METATYPE(Rows)
using Cells = QSet<QPair<int, int>>;
// Cell positions as (row, column) pairs with the header as row 0, as the formula cases show:
// column 1 of rows 2 and 3 is where TANGGAL comes out empty.
Q_DECLARE_METATYPE(Cells)

class tst_SheetReader : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Writes a fixture into the temporary folder and returns its path; truncating lets a name be
    // written again, and a failed open or a short write ends the whole run through qFatal rather
    // than letting a test read a partial file.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Each row gives the text, a one-character delimiter string and the rows the parser returns.
    void ParseDelimited_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<Rows>("expected");

        QTest::newRow("tab separated with header")
            << QStringLiteral("NIK\tNAMA\n123\tBudi\n") << QStringLiteral("\t")
            << Rows{{"NIK", "NAMA"}, {"123", "Budi"}};
        QTest::newRow("windows line ends and no final line end")
            << QStringLiteral("a,b\r\n1,2") << QStringLiteral(",")
            << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("quoted comma, doubled quote and line break")
            << QStringLiteral("a,b\n\"x,y\",\"say \"\"hi\"\"\nthere\"\n") << QStringLiteral(",")
            << Rows{{"a", "b"}, {"x,y", "say \"hi\"\nthere"}};
        QTest::newRow("short rows are padded to the widest used column")
            << QStringLiteral("a,b,c\n1\n") << QStringLiteral(",")
            << Rows{{"a", "b", "c"}, {"1", "", ""}};
        // Four columns with the last two empty in every row trim to two, and the all-empty row and
        // the blank line after it drop.
        QTest::newRow("trailing empty rows and columns are outside the used range")
            << QStringLiteral("a,b,,\n1,2,,\n,,,\n\n") << QStringLiteral(",")
            << Rows{{"a", "b"}, {"1", "2"}};
        // An empty row between filled ones is kept as one empty cell, so row positions still match
        // the text's lines.
        QTest::newRow("empty row inside the range stays")
            << QStringLiteral("a\n\nb\n") << QStringLiteral(",")
            << Rows{{"a"}, {""}, {"b"}};
        QTest::newRow("gap in the header keeps the column")
            << QStringLiteral("NIK,,TANGGAL\n1,x,2\n") << QStringLiteral(",")
            << Rows{{"NIK", "", "TANGGAL"}, {"1", "x", "2"}};
        // With no closing quote, the line break and everything after it belong to the quoted cell.
        QTest::newRow("unterminated quote takes the rest of the text")
            << QStringLiteral("a,\"b\nc") << QStringLiteral(",")
            << Rows{{"a", "b\nc"}};
        QTest::newRow("empty text gives no rows")
            << QString() << QStringLiteral(",") << Rows{};
        // Only the given delimiter splits; the comma stays in the first cell's text.
        QTest::newRow("comma is data in a tab file")
            << QStringLiteral("a,b\tc\n") << QStringLiteral("\t")
            << Rows{{"a,b", "c"}};
    }

    void ParseDelimited()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(Rows, expected);
        // delimiter.at(0) takes the single character from the data column; RowCount is checked as
        // well so it agrees with the Rows list.
        const SheetGrid grid = SheetReader::ParseDelimited(text, delimiter.at(0));
        QCOMPARE(grid.Rows, expected);
        QCOMPARE(grid.RowCount(), int(expected.size()));
    }

    // Column numbers are 1-based and the expected letters follow a bijective base 26: 27 is
    // 1*26+1, giving AA; 52 is 1*26+26, giving AZ; 703 is 1*676+1*26+1, the first three-letter
    // name AAA.
    void ColumnLetters_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single letter") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("AZ") << 52 << "AZ";
        QTest::newRow("BA") << 53 << "BA";
        QTest::newRow("last double") << 702 << "ZZ";
        QTest::newRow("first triple") << 703 << "AAA";
        // Zero has no column name and gives an empty string.
        QTest::newRow("zero") << 0 << "";
    }

    void ColumnLetters()
    {
        QFETCH(int, n);
        QFETCH(QString, letters);
        QCOMPARE(SheetReader::ColumnLetters(n), letters);
    }

    // File cases: the extension sets the default separator (tab for .txt, comma for .csv, in any
    // letter case), the header row can override it, and lines that are not valid UTF-8 are read as
    // Windows text while valid lines in the same file stay UTF-8, as the mixed case shows.
    void ReadFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("expected");

        QTest::newRow("text file is tab separated")
            << "scan.txt" << QByteArray("NIK\tTANGGAL JAM\n7\t05/03/2024 07:02:00\n")
            << Rows{{"NIK", "TANGGAL JAM"}, {"7", "05/03/2024 07:02:00"}};
        QTest::newRow("upper-case CSV extension is comma separated")
            << "scan.CSV" << QByteArray("NIK,NAMA\r\n7,\"Siti, A\"\r\n")
            << Rows{{"NIK", "NAMA"}, {"7", "Siti, A"}};
        // The byte order mark is dropped, so the header cell is exactly NAMA.
        QTest::newRow("UTF-8 with byte order mark")
            << "bom.csv" << QByteArray("\xEF\xBB\xBFNAMA\nJos\xC3\xA9\n")
            << Rows{{"NAMA"}, {QString::fromUtf8("Jos\xC3\xA9")}};
        QTest::newRow("Windows text when not valid UTF-8")
            << "latin.csv" << QByteArray("NAMA\nJos\xE9 \x93Ucok\x94 \x80\n")
            << Rows{{"NAMA"}, {QString::fromUtf8("Jos\xC3\xA9 \xE2\x80\x9CUcok\xE2\x80\x9D \xE2\x82\xAC")}};
        QTest::newRow("one stray byte spoils no valid UTF-8 text")
            << "mixed.csv" << QByteArray("NAMA\nJos\xC3\xA9 Ram\xC3\xADrez\nAndr\xE9s\n")
            << Rows{{"NAMA"}, {QString::fromUtf8("Jos\xC3\xA9 Ram\xC3\xADrez")}, {QString::fromUtf8("Andr\xC3\xA9s")}};
        // Truncated and overlong sequences are not accepted as UTF-8, so each of their bytes
        // becomes one Windows character, as the two- and three-character expected texts show.
        QTest::newRow("cut or overlong UTF-8 sequences are Windows bytes")
            << "cut.csv" << QByteArray("A\n\xC3\n\xC0\xAF\n\xED\xA0\x80\n")
            << Rows{{"A"}, {QString::fromUtf8("\xC3\x83")}, {QString::fromUtf8("\xC3\x80\xC2\xAF")},
                    {QString::fromUtf8("\xC3\xAD\xC2\xA0\xE2\x82\xAC")}};
        // An empty file gives no rows rather than an error.
        QTest::newRow("empty file") << "empty.txt" << QByteArray() << Rows{};
        // Split on the separator the header row uses, as a spreadsheet saves
        // CSV under its locale: semicolons where the decimal mark is a comma.
        QTest::newRow("semicolon CSV with decimal commas and quoted separators")
            << "indonesia.csv"
            << QByteArray("NIK;Tanggal;Jam;Nilai\r\n1001;05/03/2024;07:02:00;1,5\r\n"
                          "\"1002\";\"06/03/2024\";\"16:00\";\"a;b, \"\"c\"\"\"\r\n")
            << Rows{{"NIK", "Tanggal", "Jam", "Nilai"}, {"1001", "05/03/2024", "07:02:00", "1,5"},
                    {"1002", "06/03/2024", "16:00", "a;b, \"c\""}};
        // The semicolon still wins although the quoted header names hold commas: commas inside
        // quotes do not count when the separator is chosen.
        QTest::newRow("semicolon header whose quoted names hold commas")
            << "kutip.csv" << QByteArray("\"NIK, kode\";\"TANGGAL, JAM\";NAMA\n7;05/03/2024 07:02:00;Siti, A\n")
            << Rows{{"NIK, kode", "TANGGAL, JAM", "NAMA"}, {"7", "05/03/2024 07:02:00", "Siti, A"}};
        QTest::newRow("tab separated file named csv")
            << "tab.csv" << QByteArray("NIK\tTANGGAL JAM\n7\t05/03/2024 07:02:00\n")
            << Rows{{"NIK", "TANGGAL JAM"}, {"7", "05/03/2024 07:02:00"}};
        // Leading blank lines are not taken as the header; the first line with text decides on
        // commas, and the blank ones stay as rows padded to two columns.
        QTest::newRow("comma separated file named txt, after blank lines")
            << "koma.txt" << QByteArray("\r\n  \nNIK,NAMA\n7,\"Siti; A\"\n")
            << Rows{{"", ""}, {"  ", ""}, {"NIK", "NAMA"}, {"7", "Siti; A"}};
        // A tab-separated header stays tab-separated even with a comma inside one name.
        QTest::newRow("a comma inside a tab file's header is text")
            << "nama.txt" << QByteArray("NIK\tNama, Lengkap\tJAM\n7\tSiti\t07:00\n")
            << Rows{{"NIK", "Nama, Lengkap", "JAM"}, {"7", "Siti", "07:00"}};
        // A one-column header gives no separator to go by, so .csv keeps commas: 7;8 stays one
        // cell and 9,10 splits, widening every row to two.
        QTest::newRow("a header of one column keeps the file kind's separator")
            << "satu.csv" << QByteArray("NIK\n7;8\n9,10\n") << Rows{{"NIK", ""}, {"7;8", ""}, {"9", "10"}};
    }

    void ReadFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, expected);
        // Fails the row cleanly if the temporary folder could not be created, before WriteFile
        // would hit qFatal.
        QVERIFY(dir.isValid());
        const SheetGrid grid = SheetReader::ReadFile(WriteFile(name, bytes));
        QCOMPARE(grid.Rows, expected);
    }

    // Each case must throw SheetError; create false leaves the path unwritten, so the file does
    // not exist.
    void ReadFileFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("create");

        QTest::newRow("missing text file") << "missing.txt" << QByteArray() << false;
        QTest::newRow("missing xls file") << "missing.xls" << QByteArray() << false;
        // A .xls name with tab-separated text inside is expected to fail, so the content is not
        // read as text.
        QTest::newRow("text file named xls") << "fake.xls" << QByteArray("NIK\tNAMA\n1\tA\n") << true;
        QTest::newRow("truncated compound file named xls")
            << "cut.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10) << true;
        // The explicit length keeps the NUL byte and the c after it; the file is expected to fail
        // rather than parse.
        QTest::newRow("binary data named csv") << "binary.csv" << QByteArray("a,b\0c", 5) << true;
        QTest::newRow("empty file named xls") << "empty.xls" << QByteArray() << true;
    }

    void ReadFileFails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, create);
        // Reaching QFAIL means ReadFile returned normally; the error has to carry the path both in
        // its message and as FileName.
        const QString path = create ? WriteFile(name, bytes) : dir.filePath(name);
        try {
            SheetReader::ReadFile(path);
            QFAIL("a bad file was read without an error");
        } catch (const SheetError &e) {
            QVERIFY2(e.Message().contains(path), qPrintable(e.Message()));
            QCOMPARE(e.FileName(), path);
        }
    }

    // Real .xls files (BIFF8, written by tools/make-xls-fixtures.py): cells
    // come out as the texts a spreadsheet shows; only the first sheet is read.
    void ReadXlsFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Rows>("expected");
        QTest::addColumn<Cells>("formulas"); // cells marked as formulas without a value
        // The expected texts show dates as dd/MM/yyyy, leading zeros kept on a number stored as
        // text, and whole numbers without a decimal part.
        QTest::newRow("dates, times, date-times, numbers and numbers as text")
            << "jenis-sel.xls"
            << Rows{{"NIK", "TANGGAL_JAM", "TANGGAL", "JAM", "NAMA", "NILAI"},
                    {"000123", "05/03/2024 07:02:00", "05/03/2024", "07:02:30", QString::fromUtf8("Jos\xC3\xA9 Ram\xC3\xADrez"), "42"},
                    {"1002", "31/12/2024 23:59:59", "29/02/2024", "00:00:00", "Siti", "12.5"}}
            << Cells{};
        QTest::newRow("a row with its second column empty")
            << "scan.xls"
            << Rows{{"NIK", "TANGGAL", "NAMA"},
                    {"123", "05/03/2024 07:02:00", "Budi"},
                    {"456", "", "Tanpa Waktu"},
                    {"1002", "06/03/2024 16:30:15", "Ani"}}
            << Cells{};
        // Error cells come out as their codes, and dates of day 0 and before as the bare numbers 0
        // and -5 rather than dates.
        QTest::newRow("error cells and dates of day 0 and before")
            << "sel-salah.xls"
            << Rows{{"NIK", "TANGGAL", "NAMA"},
                    {"123", "05/03/2024 07:02:00", "Baik"},
                    {"#REF!", "05/03/2024 07:03:00", "Sel Salah"},
                    {"124", "0", "Nol"},
                    {"125", "-5", "Minus"},
                    {"126", "05/03/2024", "Tanpa Jam"},
                    {"127", "05/03/2024 07:02:00 lembur", "Ekor"},
                    {"128", "01/01/0001 07:00:00", "Tahun Satu"},
                    {"129", "31/12/9999 07:00:00", "Tahun Jauh"},
                    {"130", "#NUM!", "Tanggal Salah"}}
            << Cells{};
        // A workbook under 4 KB lies in the document's mini stream, behind
        // the document's property streams.
        QTest::newRow("a workbook of a few kilobytes in the mini stream")
            << "scan-kecil.xls" << Rows{{"NIK", "TANGGAL", "NAMA"}, {"123", "05/03/2024 07:02:00", "Budi"}} << Cells{};
        // Only formulas saved with no result are listed; their cells read as empty text.
        QTest::newRow("formulas saved without their result")
            << "rumus-tanpa-nilai.xls"
            << Rows{{"NIK", "TANGGAL", "NAMA"}, {"123", "05/03/2024 07:02:00", "Budi"}, {"456", "", "Siti"}, {"789", "", "Ani"}}
            << Cells{{2, 1}, {3, 1}};
        // The library reads a formula's saved result as an empty cell.
        QTest::newRow("formulas saved with their results")
            << "rumus-dengan-nilai.xls"
            << Rows{{"NIK", "TANGGAL", "TGL", "JAM", "NAMA"},
                    {"123", "", "05/03/2024", "07:02:00", "Budi"},
                    {"456", "", "05/03/2024", "08:00:00", "Siti"}}
            << Cells{{1, 1}, {2, 1}};
    }

    void ReadXlsFixtures()
    {
        QFETCH(QString, file);
        QFETCH(Rows, expected);
        QFETCH(Cells, formulas);
        // KY_FIXTURES names the fixture folder; when it is unset the path starts at /sheet/ and
        // the existence check fails with the path as its message.
        const QString path = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/") + file;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const SheetGrid grid = SheetReader::ReadFile(path);
        QCOMPARE(grid.Rows, expected);
        // The set must match exactly, so both a missed formula cell and a wrongly marked plain
        // empty cell fail.
        QCOMPARE(grid.Unvalued, formulas);
    }

    // Formulas saved without their result, the last one alone in the last
    // row but for its neighbours: empty texts, marked, and inside the range.
    void XlsFormulaWithoutResult()
    {
        // Reads the same fixture as the rumus-tanpa-nilai data row and checks only which cells are
        // marked.
        const SheetGrid grid =
            SheetReader::ReadFile(qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/rumus-tanpa-nilai.xls"));
        QCOMPARE(grid.Unvalued, (QSet<QPair<int, int>>{{2, 1}, {3, 1}}));
    }

    void Cell()
    {
        // Cell takes (row, column) from 0; row 1, column 1 is the second line's second value, 2.
        const SheetGrid grid = SheetReader::ParseDelimited(QStringLiteral("a,b\n1,2\n"), QLatin1Char(','));
        QCOMPARE(grid.Cell(1, 1), QStringLiteral("2"));
        // Positions past the last row or below zero give a null QString rather than an error.
        QCOMPARE(grid.Cell(2, 0), QString());
        QCOMPARE(grid.Cell(0, -1), QString());
    }
};

// The reader needs no widgets, so the GUILESS form with a core application is enough.
QTEST_GUILESS_MAIN(tst_SheetReader)
#include "tst_sheetreader.moc"
