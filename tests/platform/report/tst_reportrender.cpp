// Template files, layout of pages, groups and aggregates, style files and the
// neutral text form of a list report compared with a checked-in expected text.

#include "reportengine.h"
#include "reporttestdata.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty string when the file cannot be opened, so a missing expected file shows up as a
// failed comparison.
QString ReadText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Fails the running test if the file cannot be opened for writing.
void WriteText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text.toUtf8());
}

// Texts of one page in reading order.
QStringList PageTexts(const RenderedReport &r, int page)
{
    // Neutral text marks each page with a "=== page N ===" line, counted from 1. Lines are
    // collected only between the requested page's marker and the next marker. The first 8
    // characters of each line are dropped, and the rest is compared with item texts.
    QStringList out;
    const QStringList lines = r.NeutralText().split('\n');
    bool inPage = false;
    for (const QString &line : lines) {
        if (line.startsWith("=== page ")) {
            inPage = line == QStringLiteral("=== page %1 ===").arg(page + 1);
            continue;
        }
        if (inPage && !line.isEmpty())
            out << line.mid(8);
    }
    return out;
}

// A list on a small custom page: 100 mm high, margins 10, page header 10,
// column header 5, page footer 5: 60 mm for rows of 10 mm, so 6 rows per page.
const char *kPagedList = R"(<report>
  <page size="custom" width="120" height="100" left="10" top="10" right="10" bottom="10"/>
  <band type="pageheader" height="10"><text left="0" top="0" width="100" height="5">[Judul]</text></band>
  <band type="columnheader" height="5"><text left="0" top="0" width="50" height="5">Nama</text></band>
  <band type="masterdata" dataset="Karyawan" height="10">
    <text left="0" top="0" width="50" height="10">[Karyawan.nama]</text>
  </band>
  <band type="pagefooter" height="5">
    <text left="0" top="0" width="50" height="5">Hal [Page]/[TotalPages] sub [SUM(Karyawan.gaji)]</text>
  </band>
</report>)";

// The outer group breaks on the department and the inner group on "aktif". The conditions are
// written once with brackets and once without. COUNT() in the department header counts the rows of
// its whole group, so the count is already known before those rows are printed.
const char *kGroups = R"(<report>
  <page size="A4" left="10" top="10" right="10" bottom="10"/>
  <band type="groupheader" name="Dept" condition="[Karyawan.namadepartemen]" height="6">
    <text left="0" top="0" width="100" height="6">Dept [Karyawan.namadepartemen] ([COUNT()] orang)</text>
  </band>
  <band type="groupheader" name="Status" condition="Karyawan.aktif" height="6">
    <text left="5" top="0" width="100" height="6">Status [Karyawan.aktif]</text>
  </band>
  <band type="masterdata" dataset="Karyawan" height="5">
    <text left="10" top="0" width="60" height="5">[Line]. [Karyawan.nama]</text>
  </band>
  <band type="groupfooter" group="Status" height="5">
    <text left="5" top="0" width="100" height="5" format="#,##0">Sub [Karyawan.aktif]: [SUM(Karyawan.gaji)]</text>
  </band>
  <band type="groupfooter" group="Dept" height="5">
    <text left="0" top="0" width="100" height="5" format="#,##0">Total [Karyawan.namadepartemen]: [SUM(Karyawan.gaji)]</text>
  </band>
  <band type="summary" height="5">
    <text left="0" top="0" width="100" height="5" format="#,##0">Grand [SUM(Karyawan.gaji)] / [COUNT(Karyawan)]</text>
  </band>
</report>)";

} // namespace

class tst_ReportRender : public QObject
{
    Q_OBJECT

private slots:
    void templateRoundTrip();
    void malformedTemplates_data();
    void malformedTemplates();
    void goldenListReport();
    void pageBreaksKeepBandsWholeAndRepeatHeaders();
    void groupsWithSums();
    void groupStartsNewPageAndRepeatsHeader();
    void stretchedTextGrowsTheBand();
    void detailBandFilteredByMaster();
    void styleFileWinsAndIsNotSaved();
    void missingFilesAreNoError();
    void unknownNamesAreReported();
    void variablesWithoutRegardToCase();
};

// Checks what the fixture contains, then that every attribute set below survives writing to XML
// and reading it back.
void tst_ReportRender::templateRoundTrip()
{
    const QString fixture = QFINDTESTDATA("fixtures/list.fr3");
    const ReportTemplate a = ReportTemplate::LoadFile(fixture);
    QCOMPARE(a.Bands.size(), 5);
    QCOMPARE(a.Bands.at(2).Kind, ReportBandKind::MasterData);
    QCOMPARE(a.Bands.at(2).Objects.at(4).Format, QString("#,##0"));
    QCOMPARE(a.Bands.at(2).Objects.at(4).Own.HAlign.value_or(""), QString("right"));

    // Every attribute survives writing and reading again.
    ReportTemplate b = ReportTemplate::FromXml(kGroups);
    // With the fourth value true, PaperSize comes back as 210 by 120, with width and height
    // swapped.
    b.Page = ReportPageSetup{"custom", 120, 210, true, 5, 6, 7, 8};
    b.Bands[0].NewPage = true;
    b.Bands[0].Repeat = true;
    ReportObject pic;
    pic.Kind = ReportObjectKind::Picture;
    pic.Rect = QRectF(1.5, 2, 20, 10.25);
    pic.Field = "Company.Logo";
    pic.Own.Frame = "left,bottom";
    pic.Own.FrameColor = QColor("#336699");
    b.Bands[0].Objects << pic;
    ReportObject box;
    box.Kind = ReportObjectKind::CheckBox;
    box.Text = "[Karyawan.aktif]";
    box.Rect = QRectF(0, 0, 4, 4);
    b.Bands[2].Objects << box;
    // Leading spaces, text that looks like an entity, markup and a line break must all come back
    // exactly, so they are escaped on writing.
    b.Bands[2].Objects[0].Text = "  two spaces &amp; <markup>\nsecond line";
    b.Bands[2].Objects[0].WordWrap = false;
    b.Bands[2].Objects[0].Stretch = true;
    const QByteArray xml = b.ToXml();
    const ReportTemplate c = ReportTemplate::FromXml(xml);
    // Writing the parsed copy gives the same bytes again, so ToXml output is stable across round
    // trips.
    QCOMPARE(c.ToXml(), xml);
    QCOMPARE(c.Page.PaperSize(), QSizeF(210, 120));
    QCOMPARE(c.Bands.at(2).Objects.at(0).Text, b.Bands.at(2).Objects.at(0).Text);
    QCOMPARE(c.Bands.at(2).Objects.at(1).Kind, ReportObjectKind::CheckBox);
    QCOMPARE(c.Bands.at(0).Objects.last().Rect, QRectF(1.5, 2, 20, 10.25));
    QVERIFY(c.Bands.at(0).Repeat && c.Bands.at(0).NewPage);

    QTemporaryDir dir;
    const QString file = dir.filePath("copy.fr3");
    c.SaveFile(file);
    QCOMPARE(ReportTemplate::LoadFile(file).ToXml(), xml);
}

// Each malformed input must raise ReportError with a message that contains both the file name
// given to FromXml and the listed fragment.
void tst_ReportRender::malformedTemplates_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("not XML") << QByteArray("<report><band") << "line";
    QTest::newRow("wrong root") << QByteArray("<styles/>") << "<report>";
    QTest::newRow("unknown band") << QByteArray("<report><band type=\"footer\"/></report>") << "footer";
    QTest::newRow("bad number") << QByteArray("<report><band type=\"title\" height=\"x\"/></report>") << "height";
    QTest::newRow("unknown paper") << QByteArray("<report><page size=\"B9\"/></report>") << "B9";
}

void tst_ReportRender::malformedTemplates()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        ReportTemplate::FromXml(xml, "bad.fr3");
        QFAIL("no error raised");
    } catch (const ReportError &e) {
        QVERIFY2(e.Message().contains("bad.fr3") && e.Message().contains(message), qPrintable(e.Message()));
    }
}

// Only the long month names are set; the other three lists are empty.
void tst_ReportRender::goldenListReport()
{
    ReportEngine engine;
    QVERIFY(engine.LoadTemplate(QFINDTESTDATA("fixtures/list.fr3")));
    ReportTestData::SetUp(engine, ReportTestData::Employees(5), "Karyawan");
    engine.Formatter().SetNames(ReportNames{
        {"Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus", "September",
         "Oktober", "November", "Desember"}, {}, {}, {}});
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Warnings, QStringList());
    const QString expectedFile = QFINDTESTDATA("fixtures/list.expected.txt");
    // With KY_WRITE_GOLDEN set, the current output is written over list.expected.txt in the
    // fixtures folder before the comparison. That makes the comparison pass, so it is for
    // refreshing the expected text on purpose.
    if (qEnvironmentVariableIsSet("KY_WRITE_GOLDEN"))
        WriteText(QFileInfo(QFINDTESTDATA("fixtures/list.fr3")).absolutePath() + "/list.expected.txt", r.NeutralText());
    QCOMPARE(r.NeutralText(), ReadText(expectedFile));
}

void tst_ReportRender::pageBreaksKeepBandsWholeAndRepeatHeaders()
{
    ReportEngine engine;
    engine.SetTemplate(ReportTemplate::FromXml(kPagedList));
    // 17 rows at 6 per page fill pages of 6, 6 and 5 rows, so there are 3 pages.
    ReportTestData::SetUp(engine, ReportTestData::Employees(17), "Karyawan");
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Warnings, QStringList());
    QCOMPARE(r.PageCount(), 3);

    QStringList names;
    for (int p = 0; p < r.PageCount(); ++p) {
        const QStringList texts = PageTexts(r, p);
        // Every page starts with the page header and then the column header, and ends with its own
        // footer carrying "Hal p/3".
        QCOMPARE(texts.first(), QString("Daftar Karyawan"));
        QCOMPARE(texts.at(1), QString("Nama"));
        QVERIFY(texts.last().startsWith(QStringLiteral("Hal %1/3").arg(p + 1)));
        for (const RenderedItem &it : r.Pages.at(p).Items) {
            // Data rows are the items whose text starts with "Karyawan". Collected across all
            // pages, they must appear exactly once each, in order.
            if (it.Text.startsWith("Karyawan")) {
                names << it.Text;
                // Rows end above the page footer (100 - 10 - 5 = 85 mm).
                QVERIFY2(it.Rect.bottom() <= 85.0001, qPrintable(it.Text));
            }
        }
    }
    QCOMPARE(names.size(), 17);
    for (int i = 0; i < 17; ++i)
        QCOMPARE(names.at(i), QStringLiteral("Karyawan %1").arg(i + 1));
    // Page footers sum the rows of their own page: rows 1-6, 7-12, 13-17.
    QCOMPARE(PageTexts(r, 0).last(), QString("Hal 1/3 sub 6015000"));
    // Salaries are 1,000,000 plus 1,000 for each earlier employee. Rows 1-6 give 6,000,000 +
    // 15,000 = 6,015,000, and rows 13-17 give 5,000,000 + (12+13+14+15+16) × 1,000 = 5,070,000.
    QCOMPARE(PageTexts(r, 2).last(), QString("Hal 3/3 sub 5070000"));
}

void tst_ReportRender::groupsWithSums()
{
    ReportEngine engine;
    engine.SetTemplate(ReportTemplate::FromXml(kGroups));
    // Six employees, the first four in Departemen A. Since "aktif" alternates 0 and 1, each
    // employee forms an inner group of its own, and [Line] starts at 1 again in each group.
    ReportTestData::SetUp(engine, ReportTestData::Employees(6, 4), "Karyawan");
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Warnings, QStringList());
    const QStringList expected = {
        "Dept Departemen A (4 orang)",
        "Status 0", "1. Karyawan 1", "Sub 0: 1.000.000",
        "Status 1", "1. Karyawan 2", "Sub 1: 1.001.000",
        "Status 0", "1. Karyawan 3", "Sub 0: 1.002.000",
        "Status 1", "1. Karyawan 4", "Sub 1: 1.003.000",
        "Total Departemen A: 4.006.000",
        "Dept Departemen B (2 orang)",
        "Status 0", "1. Karyawan 5", "Sub 0: 1.004.000",
        "Status 1", "1. Karyawan 6", "Sub 1: 1.005.000",
        "Total Departemen B: 2.009.000",
        "Grand 6.015.000 / 6",
    };
    // Totals: A is 1,000,000 + 1,001,000 + 1,002,000 + 1,003,000 = 4,006,000, and B is 1,004,000 +
    // 1,005,000 = 2,009,000. The grand total is their sum, 6,015,000.
    QCOMPARE(PageTexts(r, 0), expected);
}

void tst_ReportRender::groupStartsNewPageAndRepeatsHeader()
{
    // Each department on its own page; its header comes back on every page.
    ReportTemplate t = ReportTemplate::FromXml(kGroups);
    // Removing index 1 drops the status header. That shifts the status footer from index 3 to
    // index 2, which is why the second removal also uses index 2.
    t.Bands.removeAt(1); // the inner group and its footer
    t.Bands.removeAt(2);
    t.Bands[0].NewPage = true;
    t.Bands[0].Repeat = true;
    // 60 mm minus margins of 10 and 10 leaves 40 mm. The header (6) plus 6 rows (30) is 36 mm, and
    // a seventh row would need 41.
    t.Page = ReportPageSetup{"custom", 120, 60, false, 10, 10, 10, 10}; // 40 mm: header and 6 rows
    ReportEngine engine;
    engine.SetTemplate(t);
    // 14 employees, 10 in Departemen A. A fills pages 1 and 2, with numbering continuing at 7 on
    // page 2, and NewPage puts B on page 3.
    ReportTestData::SetUp(engine, ReportTestData::Employees(14, 10), "Karyawan");
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Warnings, QStringList());
    QCOMPARE(r.PageCount(), 3);
    QCOMPARE(PageTexts(r, 0).first(), QString("Dept Departemen A (10 orang)"));
    QCOMPARE(PageTexts(r, 1).first(), QString("Dept Departemen A (10 orang)"));
    QCOMPARE(PageTexts(r, 1).at(1), QString("7. Karyawan 7"));
    QCOMPARE(PageTexts(r, 2).first(), QString("Dept Departemen B (4 orang)"));
    QCOMPARE(PageTexts(r, 2).at(1), QString("1. Karyawan 11"));
}

// The band has no data set attribute; SetMasterDataSource binds it to "Karyawan" below.
void tst_ReportRender::stretchedTextGrowsTheBand()
{
    ReportTemplate t = ReportTemplate::FromXml(R"(<report>
      <band type="masterdata" height="5">
        <text left="0" top="0" width="30" height="5" stretch="1" frame="all">[Karyawan.nama]</text>
        <text left="30" top="0" width="30" height="5" frame="all">[Karyawan.nik]</text>
      </band></report>)");
    auto data = std::make_shared<MemoryDataSource>("q", QStringList{"nama", "nik"});
    data->AppendRow({"Keterangan yang panjang sekali sehingga harus dipecah menjadi beberapa baris", "1"});
    data->AppendRow({"Pendek", "2"});
    ReportEngine engine;
    engine.SetTemplate(t);
    engine.SetMasterDataSource(data, "Karyawan");
    const RenderedReport r = engine.Render();
    const QList<RenderedItem> &items = r.Pages.at(0).Items;
    // Two rows of two objects each give 4 items, in row order.
    QCOMPARE(items.size(), 4);
    QVERIFY2(items.at(0).Rect.height() > 10, "long text did not grow");
    // The neighbour reaching the band's bottom grows too, and the next row starts below.
    QCOMPARE(items.at(1).Rect.height(), items.at(0).Rect.height());
    // The next row starts right at the stretched row's bottom, while the short row keeps the
    // band's 5 mm.
    QCOMPARE(items.at(2).Rect.top(), items.at(0).Rect.bottom());
    QCOMPARE(items.at(2).Rect.height(), 5.0);
}

void tst_ReportRender::detailBandFilteredByMaster()
{
    // link="idslip=id" shows, for each Slip row, only the Item rows whose idslip equals that
    // slip's id. The detail text can still read the master's fields.
    ReportTemplate t = ReportTemplate::FromXml(R"(<report>
      <band type="masterdata" dataset="Slip" height="5"><text left="0" top="0" width="50" height="5">[Slip.nama]</text></band>
      <band type="detaildata" dataset="Item" link="idslip=id" height="5">
        <text left="5" top="0" width="50" height="5">- [Item.item] [Slip.nama]</text></band>
      </report>)");
    auto slips = std::make_shared<MemoryDataSource>("s", QStringList{"id", "nama"},
                                                    QList<QVariantList>{{1, "Ani"}, {2, "Budi"}});
    auto items = std::make_shared<MemoryDataSource>(
        "i", QStringList{"idslip", "item"}, QList<QVariantList>{{2, "Gaji"}, {1, "Lembur"}, {2, "Uang Makan"}});
    ReportEngine engine;
    engine.SetTemplate(t);
    engine.SetMasterDataSource(slips, "Slip");
    engine.AddDataSource(items, "Item");
    const RenderedReport r = engine.Render();
    // Within one slip, the items keep the order of their source ("Gaji" before "Uang Makan"), not
    // the order of the link values.
    QCOMPARE(PageTexts(r, 0), (QStringList{"Ani", "- Lembur Ani", "Budi", "- Gaji Budi", "- Uang Makan Budi"}));
}

void tst_ReportRender::styleFileWinsAndIsNotSaved()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Laporan.fr3");
    WriteText(file, R"(<report><styles><style name="Judul" size="10" bold="0"/></styles>
      <band type="title" height="10"><text left="0" top="0" width="50" height="10" style="Judul">X</text></band></report>)");
    ReportEngine engine;
    QVERIFY(engine.LoadTemplate(file));
    // With no style file, the template's own "Judul" style applies.
    QCOMPARE(engine.Render().Pages.at(0).Items.at(0).Style.FontSize.value(), 10.0);

    // The style file names "judul" in lower case. After reloading, it still replaces the
    // template's "Judul" for rendering.
    WriteText(dir.filePath("style.fs3"), R"(<styles><style name="judul" size="16" bold="1" color="#aa0000"/></styles>)");
    QVERIFY(engine.LoadTemplate(file));
    const RenderedItem it = engine.Render().Pages.at(0).Items.at(0);
    QCOMPARE(it.Style.FontSize.value(), 16.0);
    QCOMPARE(it.Style.Color.value(), QColor("#aa0000"));

    // Saving writes back only the template's own style, still at size 10, and leaves out the style
    // file's.
    engine.SaveTemplate();
    const ReportTemplate saved = ReportTemplate::LoadFile(file);
    QCOMPARE(saved.Styles.size(), 1);
    QCOMPARE(saved.Styles.at(0).FontSize.value(), 10.0);
}

void tst_ReportRender::missingFilesAreNoError()
{
    QTemporaryDir dir;
    ReportEngine engine;
    // A missing template makes LoadTemplate return false but raises no error. Rendering then gives
    // a single empty page of 210 by 297.
    QVERIFY(!engine.LoadTemplate(dir.filePath("TidakAda.fr3")));
    ReportTestData::SetUp(engine, ReportTestData::Employees(3), "Karyawan");
    const RenderedReport r = engine.Render();
    QCOMPARE(r.PageCount(), 1);
    QCOMPARE(r.Pages.at(0).Items.size(), 0);
    QCOMPARE(r.Pages.at(0).Size, QSizeF(210, 297));
}

void tst_ReportRender::unknownNamesAreReported()
{
    ReportEngine engine;
    engine.SetTemplate(ReportTemplate::FromXml(R"(<report><band type="title" height="10">
      <text left="0" top="0" width="50" height="5" style="Hilang">[Karyawan.tidakada] [TidakAda.nama] [Entah] [SUM(</text>
      </band></report>)"));
    ReportTestData::SetUp(engine, ReportTestData::Employees(1), "Karyawan");
    const RenderedReport r = engine.Render();
    // With "[SUM(" left open, the text does not parse. Only the missing "]" and the unknown style
    // are reported, and the unknown names inside are not.
    QCOMPARE(r.Warnings.size(), 2); // the unclosed bracket and the unknown style
    QVERIFY(r.Warnings.join('|').contains("\"]\" missing"));
    // Once the text parses, each of the three unknown names gets its own warning, plus the style,
    // for 4 in all.
    engine.Template().Bands[0].Objects[0].Text = "[Karyawan.tidakada] [TidakAda.nama] [Entah]";
    const QStringList w = engine.Render().Warnings;
    QCOMPARE(w.size(), 4);
    QVERIFY(w.join('|').contains("tidakada") && w.join('|').contains("TidakAda")
            && w.join('|').contains("Entah") && w.join('|').contains("Hilang"));
}

void tst_ReportRender::variablesWithoutRegardToCase()
{
    ReportEngine engine;
    engine.SetTemplate(ReportTemplate::FromXml(R"(<report><band type="title" height="10">
      <text left="0" top="0" width="80" height="5" format="dd/mm/yyyy">[namaperusahaan]|[TGL1]|[Judul]|[hitung]</text>
      </band></report>)"));
    // Variable names are matched without regard to case, so setting "judul" replaces the earlier
    // "Judul".
    engine.SetVariable("NamaPerusahaan", "PT Maju");
    engine.SetVariable("Judul", "Lama");
    engine.SetVariable("judul", "Baru"); // replaces, whatever the case
    // Names that are not variables are asked of this callback. The object's date format turns
    // 45352 into 01/03/2024, two days before the 45354 of 3 March, and leaves text values as they
    // are.
    engine.SetGetValue([](const QString &name) {
        if (name.compare("tgl1", Qt::CaseInsensitive) == 0)
            return QVariant(45352.0);
        if (name == "hitung")
            return QVariant("dari callback");
        return QVariant();
    });
    const RenderedReport r = engine.Render();
    QCOMPARE(r.Pages.at(0).Items.at(0).Text, QString("PT Maju|01/03/2024|Baru|dari callback"));
}

QTEST_MAIN(tst_ReportRender)
#include "tst_reportrender.moc"
