// The preview and the designer, driven offscreen: navigation, zoom, following
// the host's size, export through the file-name handler, and a designer edit
// that reaches the live preview and the saved file.

#include "reportcanvas.h"
#include "reportdesigner.h"
#include "reportexport.h"
#include "reportpreview.h"
#include "reporttestdata.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Renders fixtures/list.fr3 with the given number of generated employees bound to the data set
// "Karyawan". The tests rely on 100 rows filling 3 pages and 40 rows filling 2.
RenderedReport ListReport(int rows)
{
    ReportEngine engine;
    engine.LoadTemplate(QFINDTESTDATA("fixtures/list.fr3"));
    ReportTestData::SetUp(engine, ReportTestData::Employees(rows), "Karyawan");
    return engine.Render();
}

// What a command-line tool of the PDF tools prints for a file.
QString PdfTool(const char *tool, const QStringList &args)
{
    // Waits up to 20 seconds. On a timeout or a nonzero exit code, it returns "<tool> failed: "
    // followed by the tool's error output instead of its standard output, so a contains() check on
    // the result fails.
    QProcess p;
    p.start(QLatin1String(tool), args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed: ").arg(QLatin1String(tool)) + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Looks the action up by object name among all descendants of w, so tests drive the same actions
// the toolbar and menus use.
void Trigger(QWidget *w, const char *action)
{
    QAction *a = w->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

} // namespace

class tst_ReportGui : public QObject
{
    Q_OBJECT

private slots:
    void previewNavigatesAndZooms();
    void previewFollowsItsHost();
    void previewExportsThroughHandlers();
    void previewDialogIsModal();
    void designerEditReachesPreviewAndFile();
    void designerAddsAndDeletesObjects();
    void designerBuildsAReportByHand();
    void designerAsksBeforeClosingUnsaved_data();
    void designerAsksBeforeClosingUnsaved();
};

// Page numbers from CurrentPage start at 0, and the actions at the ends of the range are disabled.
void tst_ReportGui::previewNavigatesAndZooms()
{
    ReportPreview preview;
    preview.resize(800, 600);
    preview.show();
    preview.SetReport(ListReport(100)); // 3 pages
    QCOMPARE(preview.PageCount(), 3);
    QCOMPARE(preview.CurrentPage(), 0);
    QVERIFY(!preview.findChild<QAction *>("actPrior")->isEnabled());

    Trigger(&preview, "actNext");
    QCOMPARE(preview.CurrentPage(), 1);
    Trigger(&preview, "actLast");
    QCOMPARE(preview.CurrentPage(), 2);
    QVERIFY(!preview.findChild<QAction *>("actNext")->isEnabled());
    Trigger(&preview, "actPrior");
    QCOMPARE(preview.CurrentPage(), 1);
    Trigger(&preview, "actFirst");
    QCOMPARE(preview.CurrentPage(), 0);
    // The page spin box counts from 1, so the value 3 selects page index 2.
    preview.findChild<QSpinBox *>("spnPage")->setValue(3);
    QCOMPARE(preview.CurrentPage(), 2);

    // Fitting the whole page is limited by its height. Fitting the width alone therefore gives a
    // larger scale for a portrait page.
    preview.SetZoom(ReportPreview::Zoom::FitPage);
    const double fitPage = preview.Scale();
    preview.SetZoom(ReportPreview::Zoom::FitWidth);
    QVERIFY(preview.Scale() > fitPage); // an upright A4 page is narrower than tall
    preview.SetZoom(ReportPreview::Zoom::Percent, 100);
    const double hundred = preview.Scale();
    // This wheel step zooms in and switches the mode to Percent, even though the previous mode was
    // already Percent.
    preview.MouseWheel(120, false, true);
    QCOMPARE(preview.ZoomMode(), ReportPreview::Zoom::Percent);
    QVERIFY(preview.Scale() > hundred);
}

// The preview lives in a layout, so only the host's resize reaches it. The host's width goes from
// 500 to 1000, and the scale is expected to grow by more than 1.5.
void tst_ReportGui::previewFollowsItsHost()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *preview = new ReportPreview(&host);
    layout->addWidget(preview);
    host.resize(500, 400);
    host.show();
    preview->SetReport(ListReport(5));
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const double narrow = preview->Scale();
    host.resize(1000, 800);
    // Polls until the layout has passed the new size down to the preview, and only then reads the
    // scale.
    QTRY_COMPARE(preview->width(), host.contentsRect().width() - layout->contentsMargins().left()
                                       - layout->contentsMargins().right());
    QVERIFY(preview->Scale() > narrow * 1.5);
}

void tst_ReportGui::previewExportsThroughHandlers()
{
    QTemporaryDir dir;
    ReportPreview preview;
    preview.SetReport(ListReport(5));
    QString askedFilter;
    QString target = dir.filePath("daftar.csv");
    // The handler gets the file filter and returns the path to write to. Because target is
    // captured by reference, changing it below redirects the next export.
    preview.SetFileNameHandler([&](const QString &filter, const QString &) {
        askedFilter = filter;
        return target;
    });
    QStringList errors;
    preview.SetErrorHandler([&](const QString &text) { errors << text; });

    Trigger(&preview, "actExportcsv");
    QCOMPARE(askedFilter, QString("CSV (*.csv)"));
    QVERIFY(QFileInfo(target).size() > 0);
    QVERIFY(errors.isEmpty());

    // A failing export is told, not passed over.
    target = dir.filePath("no/folder/daftar.pdf");
    // The folder does not exist, so writing fails. The error handler is expected to receive
    // exactly one message naming the file.
    Trigger(&preview, "actExportpdf");
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).contains("daftar.pdf"));

    // A cancelled printer dialog prints nothing and reports nothing.
    int asked = 0;
    // Returning false stands for a cancelled dialog. The error count must stay at the one from the
    // failed PDF export.
    preview.SetPrintDialogHandler([&](QPrinter &) { ++asked; return false; });
    Trigger(&preview, "actPrint");
    QCOMPARE(asked, 1);
    QCOMPARE(errors.size(), 1);
}

void tst_ReportGui::previewDialogIsModal()
{
    // 40 rows fill 2 pages. The dialog is only shown and then rejected, never exec'd, so the test
    // does not block.
    ReportPreviewDialog dialog(ListReport(40));
    QVERIFY(dialog.isModal());
    dialog.show();
    QCOMPARE(dialog.Preview()->PageCount(), 2);
    Trigger(dialog.Preview(), "actNext");
    QCOMPARE(dialog.Preview()->CurrentPage(), 1);
    dialog.reject();
}

void tst_ReportGui::designerEditReachesPreviewAndFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Daftar.fr3");
    // Works on a copy in a temporary folder, so saving does not touch the fixture.
    QVERIFY(QFile::copy(QFINDTESTDATA("fixtures/list.fr3"), file));
    // A style file named style.fs3 next to the template is picked up when the template is loaded.
    QFile style(dir.filePath("style.fs3"));
    QVERIFY(style.open(QIODevice::WriteOnly));
    style.write(R"(<styles><style name="Data" size="8"/></styles>)");
    style.close();

    ReportEngine engine;
    QVERIFY(engine.LoadTemplate(file));
    ReportTestData::SetUp(engine, ReportTestData::Employees(3), "Karyawan");
    ReportDesigner designer(engine);
    designer.show();
    // The designer starts with an already rendered preview of the three employees.
    QVERIFY(designer.Preview()->Report().NeutralText().contains("Karyawan 1"));

    // The first index is the band and the second is the object in it.
    designer.Select(2, 2); // the name column of the data band
    auto *text = designer.findChild<QPlainTextEdit *>("edtText");
    QCOMPARE(text->toPlainText(), QString("[Karyawan.\"nama\"]"));
    // Edits through the property widgets change the selected object and mark the designer as
    // modified.
    text->setPlainText("Nama: [UPPER(Karyawan.\"nama\")]");
    designer.findChild<QDoubleSpinBox *>("spnWidth")->setValue(80);
    QVERIFY(designer.IsModified());
    // The preview is re-rendered after the edit, so this waits for it. UPPER turns the generated
    // name "Karyawan 2" into "KARYAWAN 2".
    QTRY_VERIFY(designer.Preview()->Report().NeutralText().contains("Nama: KARYAWAN 2"));

    // Saving clears the modified flag and writes both the new text and the width of 80 into the
    // template file.
    designer.findChild<QPushButton *>("btnSave")->click();
    QVERIFY(!designer.IsModified());
    const ReportTemplate saved = ReportTemplate::LoadFile(file);
    QCOMPARE(saved.Bands.at(2).Objects.at(2).Text, QString("Nama: [UPPER(Karyawan.\"nama\")]"));
    QCOMPARE(saved.Bands.at(2).Objects.at(2).Rect.width(), 80.0);
    QCOMPARE(saved.Styles.size(), 3); // the style file's styles stay out
}

void tst_ReportGui::designerAddsAndDeletesObjects()
{
    QTemporaryDir dir;
    ReportEngine engine;
    // The template comes from XML in memory, and SetFileName gives Save a place to write.
    engine.SetTemplate(ReportTemplate::FromXml(R"(<report><band type="title" height="10"/></report>)"));
    engine.SetFileName(dir.filePath("Baru.fr3"));
    ReportDesigner designer(engine);
    // Object index -1 selects the band itself, so the added objects go into band 0.
    designer.Select(0, -1);
    // The text edit now edits the new text object, which is why setting its text names the object
    // "Judul baru".
    designer.findChild<QPushButton *>("btnAddText")->click();
    designer.findChild<QPlainTextEdit *>("edtText")->setPlainText("Judul baru");
    designer.findChild<QPushButton *>("btnAddLine")->click();
    QCOMPARE(engine.Template().Bands.at(0).Objects.size(), 2);
    // Band 0 appears as the tree's second top-level item, with one child for each of its two
    // objects.
    QCOMPARE(designer.findChild<QTreeWidget *>("treBands")->topLevelItem(1)->childCount(), 2);
    // Object 1 is the line added after the text. Deleting it leaves only the text to be saved.
    designer.Select(0, 1);
    designer.findChild<QPushButton *>("btnDelete")->click();
    QVERIFY(designer.Save());
    const ReportTemplate saved = ReportTemplate::LoadFile(dir.filePath("Baru.fr3"));
    QCOMPARE(saved.Bands.at(0).Objects.size(), 1);
    QCOMPARE(saved.Bands.at(0).Objects.at(0).Text, QString("Judul baru"));

    // A file that cannot be written is told through the handler.
    engine.SetFileName(dir.filePath("no/folder/Baru.fr3"));
    // Save reports the write failure through the handler and returns false.
    QStringList errors;
    designer.SetErrorHandler([&](const QString &t) { errors << t; });
    QVERIFY(!designer.Save());
    QCOMPARE(errors.size(), 1);
}

// A template that does not exist yet, built with the designer as a user does:
// the three starting bands, a summary band and a picture added, the picture
// moved with the arrow keys and the mouse, one move undone, saved; the saved
// template, read again, prints both into a PDF.
void tst_ReportGui::designerBuildsAReportByHand()
{
    QTemporaryDir dir;
    // A plain 60 by 30 pixel image for the picture object to show.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QVERIFY(logo.save(dir.filePath("logo.png")));
    const QString file = dir.filePath("Baru.fr3");

    ReportEngine engine;
    // The file does not exist yet, so loading fails, but the engine still has a file name to save
    // to. The designer then starts from the three default bands shown below, with the master band
    // bound to the data set set up here.
    QVERIFY(!engine.LoadTemplate(file));
    engine.SetFileName(file);
    ReportTestData::SetUp(engine, ReportTestData::Employees(3), "Karyawan");
    ReportDesigner designer(engine);
    // Supplies the picture path in place of a file dialog. The object stores "logo.png" relative
    // to the template's folder, not the full path the handler returns.
    designer.SetPictureFileHandler([&] { return dir.filePath("logo.png"); });
    designer.resize(1100, 700);
    designer.show();
    QVERIFY(QTest::qWaitForWindowActive(&designer));

    const QList<ReportBand> &bands = engine.Template().Bands;
    QCOMPARE(bands.size(), 3);
    QCOMPARE(bands.at(0).Kind, ReportBandKind::PageHeader);
    QCOMPARE(bands.at(1).Kind, ReportBandKind::MasterData);
    QCOMPARE(bands.at(1).DataSet, QString("Karyawan"));
    QCOMPARE(bands.at(2).Kind, ReportBandKind::PageFooter);
    QVERIFY(!designer.IsModified());

    // A summary band goes before the page footer; a text typed into it.
    Trigger(&designer, "actBand_summary");
    // The summary band is inserted at index 2, ahead of the page footer.
    QCOMPARE(bands.size(), 4);
    QCOMPARE(bands.at(2).Kind, ReportBandKind::Summary);
    QTest::mouseClick(designer.findChild<QPushButton *>("btnAddText"), Qt::LeftButton);
    auto *text = designer.findChild<QPlainTextEdit *>("edtText");
    // Selecting everything first makes the typed text replace the new object's text. Every
    // keystroke reaches the template at once, so the check needs no wait.
    text->selectAll();
    QTest::keyClicks(text, "Jumlah: [COUNT(Karyawan.nik)]");
    QCOMPARE(bands.at(2).Objects.at(0).Text, QString("Jumlah: [COUNT(Karyawan.nik)]"));

    // The picture goes into the summary band too and is placed by hand.
    QTest::mouseClick(designer.findChild<QPushButton *>("btnAddPicture"), Qt::LeftButton);
    QCOMPARE(bands.at(2).Objects.size(), 2);
    auto picture = [&] { return bands.at(2).Objects.at(1); };
    QCOMPARE(picture().Kind, ReportObjectKind::Picture);
    QCOMPARE(picture().File, QString("logo.png"));
    ReportCanvas *canvas = designer.Canvas();
    canvas->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    // The rect ends at left 2, top 0, 30 by 15.5. The second undo below brings the height back to
    // 15, which shows that Shift+Down grew the height by 0.5 and did not move the picture.
    QCOMPARE(picture().Rect, QRectF(2, 0, 30, 15.5));
    // ObjectArea gives the object's rectangle in canvas pixels. Dragging by 10 and 2 times
    // ReportCanvas::Scale therefore moves the picture by 10 and 2 template units, from (2, 0) to
    // (12, 2).
    const QPoint grab = designer.Canvas()->ObjectArea(2, 1).center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(canvas, grab + QPoint(int(10 * ReportCanvas::Scale), int(2 * ReportCanvas::Scale)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, grab + QPoint(int(10 * ReportCanvas::Scale), int(2 * ReportCanvas::Scale)));
    QCOMPARE(picture().Rect.topLeft(), QPointF(12, 2));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier); // the undo button's shortcut presses it
    QTRY_COMPARE(picture().Rect.topLeft(), QPointF(2, 0));
    // Each undo step takes back one action. Ctrl+Z took back the drag and this click takes back
    // the resize, while the four arrow moves stay.
    QTest::mouseClick(designer.findChild<QPushButton *>("btnUndo"), Qt::LeftButton); // the resize
    QCOMPARE(picture().Rect, QRectF(2, 0, 30, 15));

    // Saves a screenshot into the temporary folder for a person to look at; nothing checks it.
    QVERIFY(designer.grab().save(QDir::temp().filePath("report-designer.png"))); // to look at
    // Ctrl+S saves from anywhere in the designer, as the Simpan button does.
    QVERIFY(designer.IsModified());
    // The key goes to the canvas, not to the save button. Pressing the button after that, with
    // nothing left to save, keeps the flag cleared.
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!designer.IsModified());
    QVERIFY(QFile::exists(file));
    QTest::mouseClick(designer.findChild<QPushButton *>("btnSave"), Qt::LeftButton);
    QVERIFY(!designer.IsModified());

    ReportEngine again;
    // A fresh engine reads the saved file, so the check covers what was written to disk and not
    // the designer's state in memory.
    QVERIFY(again.LoadTemplate(file));
    ReportTestData::SetUp(again, ReportTestData::Employees(3), "Karyawan");
    QCOMPARE(again.Template().Bands.size(), 4);
    const RenderedReport report = again.Render();
    QVERIFY2(report.Warnings.isEmpty(), qPrintable(report.Warnings.join('\n')));
    const QString pdf = dir.filePath("Baru.pdf");
    ReportExport::ToPdf(report, pdf);
    // COUNT(Karyawan.nik) over the three employees prints "Jumlah: 3" in the summary.
    QVERIFY(PdfTool("pdftotext", {"-layout", pdf, "-"}).contains("Jumlah: 3"));
    const QStringList images = PdfTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(images.size(), 3); // two header lines and the logo
}

void tst_ReportGui::designerAsksBeforeClosingUnsaved_data()
{
    // The answer the handler will give, stored as an int holding a QMessageBox button.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("cancel keeps it open") << int(QMessageBox::Cancel) << false << false;
}

void tst_ReportGui::designerAsksBeforeClosingUnsaved()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    QTemporaryDir dir;
    ReportEngine engine;
    engine.SetFileName(dir.filePath("Slip.fr3"));
    ReportDesigner designer(engine);
    QStringList questions;
    designer.SetAskSaveHandler([&](const QString &q) {
        questions << q;
        return QMessageBox::StandardButton(answer);
    });
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    QTest::mouseClick(designer.findChild<QPushButton *>("btnClose"), Qt::LeftButton);
    // Closing an unmodified designer closes it without asking; it is shown again afterwards for
    // the real check.
    QVERIFY(questions.isEmpty()); // nothing changed: no question
    designer.show();
    QTest::mouseClick(designer.findChild<QPushButton *>("btnAddLine"), Qt::LeftButton);
    // Adding a line marks the designer as modified. Escape then closes it, which goes through the
    // handler with a question naming the file. Save writes the file and closes, Discard closes
    // without writing, and Cancel keeps the window open.
    QTest::keyClick(&designer, Qt::Key_Escape);
    QCOMPARE(questions, QStringList{"Save the changes to Slip.fr3?"});
    QCOMPARE(designer.isVisible(), !closed);
    QCOMPARE(QFile::exists(dir.filePath("Slip.fr3")), written);
}

QTEST_MAIN(tst_ReportGui)
#include "tst_reportgui.moc"
