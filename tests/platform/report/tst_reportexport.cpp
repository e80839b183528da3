// Each export writes a file its reader accepts; a long grouped report rendered
// to PDF reads back with every row, the group totals and every page number.

#include "reportengine.h"
#include "reportexport.h"
#include "reporttestdata.h"
#include "ziptestreader.h"

#include <QImageReader>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString PdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // On timeout or failure the error text is returned, so every later contains() check fails.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray Head(const QString &file, int n)
{
    QFile f(file);
    // An empty result on open failure makes the magic-byte comparisons fail.
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

QString ZipMember(const QString &zip, const QString &member)
{
    return QString::fromUtf8(ZipTestReader::Member(zip, member));
}

RenderedReport ListReport(int rows)
{
    ReportEngine engine;
    engine.LoadTemplate(QFINDTESTDATA("fixtures/list.fr3"));
    ReportTestData::SetUp(engine, ReportTestData::Employees(rows), "Karyawan");
    return engine.Render();
}

} // namespace

class tst_ReportExport : public QObject
{
    Q_OBJECT

private slots:
    void longGroupedReportToPdf();
    void exportsWriteReadableFiles_data();
    void exportsWriteReadableFiles();
    void exportToUnwritablePlaceFails_data();
    void exportToUnwritablePlaceFails();
    void printWithoutPrinterFails();

private:
    QTemporaryDir m_dir;
};

void tst_ReportExport::longGroupedReportToPdf()
{
    ReportTemplate t = ReportTemplate::LoadFile(QFINDTESTDATA("fixtures/list.fr3"));
    ReportTemplate groups = ReportTemplate::FromXml(R"(<report>
      <band type="groupheader" condition="Karyawan.namadepartemen" height="7">
        <text left="0" top="1" width="180" height="6" bold="1">[Karyawan."namadepartemen"]</text></band>
      <band type="groupfooter" height="7">
        <text left="35" top="1" width="115" height="6" bold="1">Total [Karyawan."namadepartemen"]</text>
        <text left="150" top="1" width="30" height="6" bold="1" align="right" format="#,##0">[SUM(Karyawan."gaji")]</text></band>
      </report>)");
    // Insert the header before the footer, because the first insert shifts later indexes; index 4
    // is counted after the header has been added.
    t.Bands.insert(2, groups.Bands.at(0));
    t.Bands.insert(4, groups.Bands.at(1));
    ReportEngine engine;
    engine.SetTemplate(t);
    const int rows = 300;
    // Departments of 120 rows give A and B full groups and C the last 60 of 300 rows, e.g. A = 120
    // × 1,000,000 + 1,000 × (0+…+119) = 127,140,000.
    ReportTestData::SetUp(engine, ReportTestData::Employees(rows, 120), "Karyawan");
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Warnings, QStringList());
    QVERIFY(r.PageCount() > 5);

    const QString pdf = m_dir.filePath("grouped.pdf");
    ReportExport::ToPdf(r, pdf);
    const QString text = PdfText(pdf);
    QVERIFY(text.contains("Daftar Karyawan"));
    QVERIFY(text.contains("PT Maju Jaya - Admin"));
    // The trailing space stops "Karyawan 1" from matching inside "Karyawan 10".
    for (int i = 1; i <= rows; ++i)
        QVERIFY2(text.contains(QStringLiteral("Karyawan %1 ").arg(i)), qPrintable(QString::number(i)));
    // Departments of 120, 120 and 60 rows: 1,000,000 x n + 1,000 x (sum of indexes).
    QVERIFY(text.contains("Total Departemen A") && text.contains("127.140.000"));
    QVERIFY(text.contains("Total Departemen B") && text.contains("141.540.000"));
    QVERIFY(text.contains("Total Departemen C") && text.contains("76.170.000"));
    // The grand total is the sum of the three department totals, printed with the '.' thousand
    // separator set in SetUp.
    QVERIFY(text.contains("344.850.000"));
    for (int p = 1; p <= r.PageCount(); ++p)
        QVERIFY(text.contains(QStringLiteral("Halaman %1 dari %2").arg(p).arg(r.PageCount())));
    // Nothing cut at page ends: every band lies above its page's footer.
    for (const RenderedPage &page : r.Pages)
        for (const RenderedItem &it : page.Items)
            if (it.Band != ReportBandKind::PageFooter)
                QVERIFY(it.Rect.bottom() <= 297 - 10 - 6 + 1e-6);
}

void tst_ReportExport::exportsWriteReadableFiles_data()
{
    QTest::addColumn<ReportExport::Kind>("kind");
    QTest::newRow("pdf") << ReportExport::Kind::Pdf;
    QTest::newRow("xlsx") << ReportExport::Kind::Xlsx;
    QTest::newRow("odt") << ReportExport::Kind::Odt;
    QTest::newRow("rtf") << ReportExport::Kind::Rtf;
    QTest::newRow("csv") << ReportExport::Kind::Csv;
    QTest::newRow("jpeg") << ReportExport::Kind::Jpeg;
}

void tst_ReportExport::exportsWriteReadableFiles()
{
    QFETCH(ReportExport::Kind, kind);
    const RenderedReport r = ListReport(60); // two pages
    QCOMPARE(r.PageCount(), 2);
    const QString file = m_dir.filePath("list." + ReportExport::Suffix(kind));
    // Write returns every file it produced, which can be more than one; each must be non-empty.
    const QStringList written = ReportExport::Write(kind, r, file);
    for (const QString &w : written)
        QVERIFY2(QFileInfo(w).size() > 0, qPrintable(w));

    switch (kind) {
    case ReportExport::Kind::Pdf: {
        QCOMPARE(Head(file, 5), QByteArray("%PDF-"));
        const QString text = PdfText(file);
        QVERIFY(text.contains("Karyawan 60") && text.contains("Halaman 2 dari 2"));
        break;
    }
    case ReportExport::Kind::Xlsx: {
        QCOMPARE(Head(file, 2), QByteArray("PK"));
        const QString strings = ZipMember(file, "xl/sharedStrings.xml");
        QVERIFY(strings.contains("Karyawan 60") && strings.contains("Daftar Karyawan"));
        // Amounts are numbers with their format, not texts.
        const QString sheet = ZipMember(file, "xl/worksheets/sheet1.xml");
        // Row 60 has i = 59, so its salary is 1,000,000 + 59 × 1,000 = 1,059,000, stored as a
        // plain number.
        QVERIFY(sheet.contains("<v>1059000</v>"));
        QVERIFY(ZipMember(file, "xl/styles.xml").contains("#,##0"));
        break;
    }
    case ReportExport::Kind::Odt: {
        QCOMPARE(Head(file, 2), QByteArray("PK"));
        const QString content = ZipMember(file, "content.xml");
        QXmlStreamReader xml(content);
        // Reading to the end is the only way to find malformed XML, which hasError then reports.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(content.contains("Karyawan 60") && content.contains("1.059.000"));
        break;
    }
    case ReportExport::Kind::Rtf: {
        // Only the first 1 MiB (1 << 20 bytes) is read, and Latin-1 maps each byte to one
        // character.
        const QString text = QString::fromLatin1(Head(file, 1 << 20));
        QVERIFY(text.startsWith("{\\rtf1"));
        QVERIFY(text.contains("Karyawan 60") && text.contains("\\page"));
        // Equal brace counts serve as a rough check that the RTF groups are balanced.
        QCOMPARE(text.count('{'), text.count('}'));
        break;
    }
    case ReportExport::Kind::Csv: {
        // SkipEmptyParts drops the empty piece after the final CRLF.
        const QStringList lines = QString::fromUtf8(Head(file, 1 << 20)).split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(lines.contains("No,NIK,Nama,Masuk,Gaji"));
        // Row 60 starts 59 days after 1 January 2020, which falls on the leap day; the amount uses
        // the '.' separator.
        QVERIFY(lines.contains("60,K0060,Karyawan 60,29 February 2020,1.059.000"));
        QCOMPARE(lines.count("No,NIK,Nama,Masuk,Gaji"), 2); // once per page
        break;
    }
    case ReportExport::Kind::Jpeg: {
        // One image per page; the second page gets a _2 suffix on the base name.
        QCOMPARE(written.size(), 2);
        QVERIFY(written.at(1).endsWith("list_2.jpg"));
        for (const QString &w : written) {
            QCOMPARE(Head(w, 2), QByteArray("\xFF\xD8"));
            QImageReader reader(w);
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(img.width(), 1241); // 210 mm at 150 dpi
        }
        break;
    }
    }
}

void tst_ReportExport::exportToUnwritablePlaceFails_data()
{
    // Reuses the same six export kinds.
    exportsWriteReadableFiles_data();
}

void tst_ReportExport::exportToUnwritablePlaceFails()
{
    QFETCH(ReportExport::Kind, kind);
    // The parent folders do not exist, and each kind is expected to throw ReportError.
    const QString file = m_dir.filePath("no/such/folder/out." + ReportExport::Suffix(kind));
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportExport::Write(kind, ListReport(3), file));
}

void tst_ReportExport::printWithoutPrinterFails()
{
    // Skips when a default printer exists, so the test never sends a real print job.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer; printing would really print");
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportExport::PrintToDefault(ListReport(3), "test"));
}

QTEST_MAIN(tst_ReportExport)
#include "tst_reportexport.moc"
