/*
 * Tests the shared window routines with QtTest: the registry of open windows, disabled glyph
 * images, lookup edits that hold a key apart from their text, check-box cells in grids, hidden
 * grid columns, default and explicit display formats, and scripted file dialogs. Most checks are
 * data-driven: a slot named X_data adds rows, and QtTest runs X once per row, fetching the columns
 * by name. TWindowRegistry, the date names and the test database are shared state, so each test
 * restores or removes what it sets up before it ends. Only setDisplayFormatsOnServerColumns needs
 * a live database server.
 */
#include "KyComponents.h"
#include "KyFunctions.h"
#include "WindowRegistry.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "scripteddialogs.h"
#include "testdb.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// The shared window routines: open windows, glyphs, lookup edits, check-box
// cells, hidden columns and display formats.
class tst_KyComponents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in the order they are declared, and each X_data slot feeds the rows
    // of the X slot that follows it.
    void isFormOpen_data();
    void isFormOpen();
    void closeOtherFormsKeepsMainKeptAndUnowned();
    void disabledGlyphGrey_data();
    void disabledGlyphGrey();
    void disabledGlyphSizeAndMissingBitmap();
    void lookupEdit();
    void checkBoxCell_data();
    void checkBoxCell();
    void checkBoxDrawsNothingForUnequalLists();
    void hideGridColumns();
    void defaultFormats_data();
    void defaultFormats();
    void numberFormats_data();
    void numberFormats();
    void displayFormatOfValues();
    void setDisplayFormatsOnServerColumns();
    void scriptedFileDialogs();
};

// A window class of its own, so that class names can be told apart.
class TfrmProbe : public QDialog
{
    Q_OBJECT
};

// The rows show three rules: the class name must match with its exact case, the owner is compared
// only when sameOwner is true, and a class that was never registered is never open.
void tst_KyComponents::isFormOpen_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("askAppOwner");
    QTest::addColumn<bool>("sameOwner");
    QTest::addColumn<bool>("expected");
    QTest::newRow("exact class, same owner") << "TfrmProbe" << true << true << true;
    QTest::newRow("class differs only in case") << "tfrmprobe" << true << true << false;
    QTest::newRow("exact class, asked for another owner") << "TfrmProbe" << true << false << false;
    QTest::newRow("owner given is not the window's, same-owner off") << "TfrmProbe" << false << false << true;
    QTest::newRow("unknown class") << "TfrmOther" << true << true << false;
}

// The probe lives in its own block, so its destructor runs before the last check, which shows that
// the registry drops a window as soon as it is destroyed.
void tst_KyComponents::isFormOpen()
{
    QFETCH(QString, className);
    QFETCH(bool, askAppOwner);
    QFETCH(bool, sameOwner);
    QFETCH(bool, expected);
    // This is an owner that no window is registered under; it stands for a wrong owner when
    // askAppOwner is false.
    QObject other;
    {
        TfrmProbe probe;
        TWindowRegistry::Register(&probe, qApp);
        QCOMPARE(IsFormOpen(className, askAppOwner ? static_cast<QObject *>(qApp) : &other, sameOwner), expected);
    }
    // A destroyed window is no longer open.
    QCOMPARE(IsFormOpen(QStringLiteral("TfrmProbe"), qApp, true), false);
}

// This test sets up one window of each kind that CloseOtherForms has to tell apart: the main form,
// the window passed in as kept, a pick window with no owner, a loose shown window, and a window
// embedded in an MDI area.
void tst_KyComponents::closeOtherFormsKeepsMainKeptAndUnowned()
{
    auto *main = new QWidget;
    auto *area = new QMdiArea(main);
    TWindowRegistry::SetMainForm(main);
    TWindowRegistry::Register(main, qApp);

    QPointer<QDialog> loose = new TfrmProbe;
    QPointer<QDialog> kept = new TfrmProbe;
    QPointer<QDialog> pick = new TfrmProbe; // a pick window: no owner
    QPointer<QDialog> child = new TfrmProbe;
    for (QDialog *d : {loose.data(), kept.data(), child.data()})
        TWindowRegistry::Register(d, qApp);
    TWindowRegistry::Register(pick, nullptr);
    // addSubWindow wraps child in a QMdiSubWindow, and frame tracks that wrapper so the test can
    // show it is destroyed along with the child.
    QPointer<QMdiSubWindow> frame = area->addSubWindow(child);
    loose->show();

    // QPointer becomes null when its object is deleted, so the checks below can tell closed
    // windows from kept ones without touching freed memory.
    CloseOtherForms(kept);

    QVERIFY(loose.isNull());
    QVERIFY(child.isNull());
    QVERIFY(frame.isNull());
    QVERIFY(!kept.isNull());
    QVERIFY(!pick.isNull());
    // Three windows stay registered: the main form, the one passed in, and the pick window with no
    // owner.
    QCOMPARE(TWindowRegistry::Forms().size(), 3); // main, kept, pick
    delete kept;
    delete pick;
    delete main;
    // Once the remaining windows are deleted, the registry is empty, so nothing carries over into
    // later tests.
    QVERIFY(TWindowRegistry::Forms().isEmpty());
}

// Each expected grey is the integer mean of the three channels, with the remainder dropped:
// (255+0+0)/3 = 85, (1+1+0)/3 = 0, and (10+20+32)/3 = 62/3, which gives 20.
void tst_KyComponents::disabledGlyphGrey_data()
{
    QTest::addColumn<QColor>("source");
    QTest::addColumn<int>("grey");
    QTest::newRow("pure red") << QColor(255, 0, 0) << 85;
    QTest::newRow("white stays white") << QColor(255, 255, 255) << 255;
    QTest::newRow("black stays black") << QColor(0, 0, 0) << 0;
    QTest::newRow("sum 2 truncates to 0") << QColor(1, 1, 0) << 0;
    QTest::newRow("mixed 10 20 32") << QColor(10, 20, 32) << 20;
}

// MakeDisabledGlyph doubles the width. The left half keeps the source pixels and the right half
// holds their grey copy, so pixel (x, y) turns up again at (x + 4, y) in this 4-pixel-wide image.
void tst_KyComponents::disabledGlyphGrey()
{
    QFETCH(QColor, source);
    QFETCH(int, grey);
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(source);
    // The blue pixel has its own grey, 255/3 = 85, which shows that each pixel is converted alone
    // and not with one colour for the whole image.
    img.setPixelColor(0, 1, QColor(0, 0, 255)); // another pixel keeps its own grey
    MakeDisabledGlyph(&img);
    QCOMPARE(img.pixelColor(1, 0), source);
    QCOMPARE(img.pixelColor(4 + 1, 0), QColor(grey, grey, grey));
    QCOMPARE(img.pixelColor(4 + 3, 1), QColor(grey, grey, grey));
    QCOMPARE(img.pixelColor(4 + 0, 1), QColor(85, 85, 85));
}

// A 16x16 source becomes 32x16 in RGB888, since the grey copy sits beside the original. A null
// pointer or a null image is accepted without harm, and the null image stays null.
void tst_KyComponents::disabledGlyphSizeAndMissingBitmap()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    MakeDisabledGlyph(&img);
    QCOMPARE(img.size(), QSize(32, 16));
    QCOMPARE(img.format(), QImage::Format_RGB888);
    MakeDisabledGlyph(nullptr);
    QImage empty;
    MakeDisabledGlyph(&empty);
    QVERIFY(empty.isNull());
}

// The key is stored apart from the visible text: GetLookupValue returns it as the string "42", and
// an edit without a key gives an invalid value and the SQL text null.
void tst_KyComponents::lookupEdit()
{
    QLineEdit edit;
    QCOMPARE(GetLookupValue(&edit).isValid(), false);
    QCOMPARE(GetLookupSQLValue(&edit), QStringLiteral("null"));

    SetLookupValue(&edit, 42, QStringLiteral("Keuangan"));
    QCOMPARE(edit.text(), QStringLiteral("Keuangan"));
    QCOMPARE(GetLookupValue(&edit), QVariant(QStringLiteral("42")));
    QCOMPARE(GetLookupSQLValue(&edit), QStringLiteral("42"));

    // Typing over the text keeps the key: only picking or clearing changes it.
    edit.setText(QStringLiteral("Keu"));
    QCOMPARE(GetLookupSQLValue(&edit), QStringLiteral("42"));

    ClearLookupValue(&edit);
    QCOMPARE(edit.text(), QString());
    QCOMPARE(GetLookupSQLValue(&edit), QStringLiteral("null"));

    // A widget that is not a QLineEdit cannot hold a lookup key, so setting one has no effect and
    // its SQL value stays null.
    QWidget notAnEdit;
    SetLookupValue(&notAnEdit, 7, QStringLiteral("x"));
    QCOMPARE(GetLookupSQLValue(&notAnEdit), QStringLiteral("null"));
}

// names and checked are parallel lists. When their lengths differ, or the column is not listed,
// the result is cbcNone; otherwise the column name is matched without regard to case.
void tst_KyComponents::checkBoxCell_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("expected");
    const QStringList two{QStringLiteral("aktif"), QStringLiteral("lembur")};
    QTest::newRow("lists of different length") << two << QList<bool>{true} << "aktif" << false << int(cbcNone);
    QTest::newRow("column not listed") << two << QList<bool>{true, true} << "nama" << false << int(cbcNone);
    QTest::newRow("checked, name in other case") << two << QList<bool>{true, false} << "AKTIF" << false
                                                 << int(cbcChecked);
    QTest::newRow("second name unchecked") << two << QList<bool>{true, false} << "lembur" << false
                                           << int(cbcUnchecked);
    // A null field value is always shown greyed, even when its flag is true.
    QTest::newRow("null is greyed whatever the Boolean") << two << QList<bool>{true, true} << "aktif" << true
                                                         << int(cbcGreyed);
    // Both names match "a" once case is ignored, and the result is unchecked, so the first entry
    // in the list decides.
    QTest::newRow("first match wins") << QStringList{QStringLiteral("a"), QStringLiteral("A")}
                                      << QList<bool>{false, true} << "a" << false << int(cbcUnchecked);
}

void tst_KyComponents::checkBoxCell()
{
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, checked);
    QFETCH(QString, column);
    QFETCH(bool, isNull);
    QFETCH(int, expected);
    QCOMPARE(int(CheckBoxCellState(names, checked, column, isNull)), expected);
}

// DrawCheckBoxColumn reports whether it drew. The call with an empty flag list returns false, and
// the call with matching lists returns true and changes the canvas.
void tst_KyComponents::checkBoxDrawsNothingForUnequalLists()
{
    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    // QImage is implicitly shared, so painting on canvas detaches it and before keeps the
    // all-white pixels to compare against.
    const QImage before = canvas;
    QPainter p(&canvas);
    QStyleOptionViewItem opt;
    opt.rect = canvas.rect();
    QVERIFY(!DrawCheckBoxColumn(&p, opt, {QStringLiteral("aktif")}, {}, QStringLiteral("aktif"), false));
    QVERIFY(DrawCheckBoxColumn(&p, opt, {QStringLiteral("aktif")}, {true}, QStringLiteral("aktif"), false));
    p.end();
    QVERIFY(canvas != before);
}

// Column 2 has the field name kodedept in FieldNameRole, set apart from its header text kode.
// Column 1 starts hidden, so the test can show that every column is shown again before the listed
// ones are hidden.
void tst_KyComponents::hideGridColumns()
{
    QStandardItemModel model(2, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("nama"), QStringLiteral("kode"),
                                     QStringLiteral("alamat")});
    model.setHeaderData(2, Qt::Horizontal, QStringLiteral("kodedept"), FieldNameRole);
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(1, true);

    // Index 9 is past the four columns and is skipped without error.
    HideGridColumns(&grid, QList<int>{0, 3, 9});
    QCOMPARE(grid.isColumnHidden(0), true);
    QCOMPARE(grid.isColumnHidden(1), false); // every column is shown first
    QCOMPARE(grid.isColumnHidden(2), false);
    QCOMPARE(grid.isColumnHidden(3), true);

    // By field name: the role wins over the header text.
    HideGridColumns(&grid, QStringList{QStringLiteral("KODEDEPT"), QStringLiteral("nama")});
    QCOMPARE(grid.isColumnHidden(0), false);
    QCOMPARE(grid.isColumnHidden(1), true);
    QCOMPARE(grid.isColumnHidden(2), true);
}

// The dash stands for an unset format. Small integers, BCD, text and Boolean fields get no default
// at all, and dates and times get a display format but no edit format.
void tst_KyComponents::defaultFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("display"); // "-" : unchanged
    QTest::addColumn<QString>("edit");
    QTest::newRow("date") << int(ftDate) << "dd MMM yyyy" << "-";
    QTest::newRow("time") << int(ftTime) << "HH:nn" << "-";
    QTest::newRow("date and time") << int(ftDateTime) << "dd MMM yyyy HH:nn" << "-";
    QTest::newRow("32-bit integer") << int(ftInteger) << ",0" << "0";
    QTest::newRow("word") << int(ftWord) << ",0" << "0";
    QTest::newRow("64-bit integer") << int(ftLargeint) << ",0" << "0";
    QTest::newRow("float") << int(ftFloat) << ",0." << "0.####";
    QTest::newRow("currency") << int(ftCurrency) << ",0." << "0.####";
    QTest::newRow("small integer unchanged") << int(ftSmallint) << "-" << "-";
    QTest::newRow("BCD unchanged") << int(ftBCD) << "-" << "-";
    QTest::newRow("text unchanged") << int(ftString) << "-" << "-";
    QTest::newRow("Boolean unchanged") << int(ftBoolean) << "-" << "-";
}

// value_or turns an unset optional into the dash, so set and unset formats can be compared as
// strings.
void tst_KyComponents::defaultFormats()
{
    QFETCH(int, type);
    QFETCH(QString, display);
    QFETCH(QString, edit);
    const TDefaultFormats f = DefaultFormats(TFieldType(type));
    QCOMPARE(f.Display.value_or(QStringLiteral("-")), display);
    QCOMPARE(f.Edit.value_or(QStringLiteral("-")), edit);
}

// ",0" adds grouping and no decimals, ",0." also shows no decimals and rounds half away from zero,
// and "0.####" shows at most four optional decimals. The locale decides the separators: id_ID
// groups with dots and uses a comma for the decimal point.
void tst_KyComponents::numberFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands, C locale") << ",0" << QVariant(1234567.0) << "C" << "1,234,567";
    QTest::newRow("thousands, Indonesian locale") << ",0" << QVariant(1234567.0) << "id_ID" << "1.234.567";
    QTest::newRow("integer id gets separators") << ",0" << QVariant(qlonglong(12345)) << "id_ID" << "12.345";
    QTest::newRow("point without digits: no decimals, half up") << ",0." << QVariant(1234.5) << "C" << "1,235";
    QTest::newRow("negative half away from zero") << ",0." << QVariant(-1234.5) << "C" << "-1,235";
    QTest::newRow("optional decimals") << "0.####" << QVariant(2.5) << "id_ID" << "2,5";
    QTest::newRow("optional decimals rounded") << "0.####" << QVariant(0.123456) << "C" << "0.1235";
    QTest::newRow("whole number shows no point") << "0.####" << QVariant(3.0) << "C" << "3";
    // 2.675 is stored in binary as slightly less than 2.675, so it rounds down to 2.67 and not up.
    QTest::newRow("rounding sees the binary value") << "0.##" << QVariant(2.675) << "C" << "2.67";
    QTest::newRow("small negative rounds to plain zero") << ",0" << QVariant(-0.4) << "C" << "0";
    // Numeric text is formatted too: 12345678901234.5000 rounds half up to 12,345,678,901,235, and
    // 999999.5 carries into a new group.
    QTest::newRow("exact decimal text, money") << ",0." << QVariant(QStringLiteral("12345678901234.5000")) << "C"
                                               << "12,345,678,901,235";
    QTest::newRow("decimal text carries into a new digit") << ",0" << QVariant(QStringLiteral("999999.5")) << "C"
                                                           << "1,000,000";
    // Text that does not parse as a number is returned unchanged.
    QTest::newRow("text that is no number stays") << ",0" << QVariant(QStringLiteral("abc")) << "C" << "abc";
}

void tst_KyComponents::numberFormats()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatByDisplayFormat(format, value, QLocale(locale)), expected);
}

// SetIndonesianDateNames changes the month names for every caller, which is why MMM gives Agu, so
// the defaults are put back at the end. The nn token stands for minutes, and an invalid QVariant
// formats as an empty string.
void tst_KyComponents::displayFormatOfValues()
{
    SetIndonesianDateNames();
    const QDateTime t(QDate(2024, 8, 5), QTime(7, 9));
    QCOMPARE(FormatByDisplayFormat(QStringLiteral("dd MMM yyyy"), t.date()), QStringLiteral("05 Agu 2024"));
    QCOMPARE(FormatByDisplayFormat(QStringLiteral("dd MMM yyyy HH:nn"), t), QStringLiteral("05 Agu 2024 07:09"));
    QCOMPARE(FormatByDisplayFormat(QStringLiteral("HH:nn"), t.time()), QStringLiteral("07:09"));
    QCOMPARE(FormatByDisplayFormat(QStringLiteral(",0"), QVariant()), QString());
    SetDefaultDateNames();
}

// A fresh database holds one column of each server type. Columns named in SetDisplayFormats take
// the given format, and the rest get the default for their type.
void tst_KyComponents::setDisplayFormatsOnServerColumns()
{
    const QString db = QStringLiteral("tst_kycomponents");
    TestDb::Recreate(db);
    TestDb::Exec(QStringLiteral("create table t (kecil tinyint, sedang smallint, id int, besar bigint, "
                                "uang decimal(19,4), nilai double, tgl date, jam time, waktu datetime, "
                                "nama varchar(20))"),
                 db);
    TestDb::Exec(QStringLiteral("insert into t values (1, 2, 3, 4, 5.5, 6.5, '2024-01-02', '03:04:05', "
                                "'2024-01-02 03:04:05', 'x')"),
                 db);
    DbConnection con;
    TestDb::Configure(con, db);
    con.Connect();
    DataSet data(&con);
    data.SetSQL(QStringLiteral("select * from t"));
    data.Open();

    // The names and formats are parallel lists, matched by position.
    SetDisplayFormats(data, {QStringLiteral("uang"), QStringLiteral("tgl"), QStringLiteral("nama")},
                      {QStringLiteral("#,##0.00"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("@@")});
    auto display = [&](const char *name) { return data.FieldByName(QString::fromLatin1(name))->DisplayFormat(); };
    auto edit = [&](const char *name) { return data.FieldByName(QString::fromLatin1(name))->EditFormat(); };
    QCOMPARE(display("kecil"), QString());
    QCOMPARE(display("sedang"), QString());
    QCOMPARE(display("id"), QStringLiteral(",0"));
    QCOMPARE(edit("id"), QStringLiteral("0"));
    QCOMPARE(display("besar"), QStringLiteral(",0"));
    QCOMPARE(display("uang"), QStringLiteral("#,##0.00"));
    // An explicit display format leaves the default edit format in place, so the decimal column
    // still edits with 0.####.
    QCOMPARE(edit("uang"), QStringLiteral("0.####"));
    QCOMPARE(display("nilai"), QStringLiteral(",0."));
    QCOMPARE(display("tgl"), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(display("jam"), QStringLiteral("HH:nn"));
    QCOMPARE(display("waktu"), QStringLiteral("dd MMM yyyy HH:nn"));
    // Text columns take no format, so the "@@" given for nama is dropped.
    QCOMPARE(display("nama"), QString()); // text takes no format

    // A field name that the data set does not have raises an exception, not a silent skip.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             SetDisplayFormats(data, {QStringLiteral("tidakada")}, {QStringLiteral(",0")}));

    // A grid over the data set finds columns by field name, whatever their titles.
    data.FieldByName(QStringLiteral("id"))->SetDisplayLabel(QStringLiteral("No."));
    DataSetModel model(&data);
    QTableView grid;
    grid.setModel(&model);
    // The column is looked up by field name, because the model's column order is not assumed here.
    const int idColumn = model.ColumnOf(QStringLiteral("id"));
    QCOMPARE(GridColumnField(&model, idColumn), QStringLiteral("id"));
    // The column is found by its field name id, without regard to case, even though its title is
    // now "No.".
    HideGridColumns(&grid, QStringList{QStringLiteral("ID")});
    QVERIFY(grid.isColumnHidden(idColumn));
    QVERIFY(!grid.isColumnHidden(model.ColumnOf(QStringLiteral("nama"))));
    // The data set is closed and the connection dropped before the database is removed.
    data.Close();
    con.Disconnect();
    TestDb::Drop(db);
}

// While dialogs is alive, the file prompts take their answers from its script and log each
// request. Only one answer is queued, so the second prompt returns an empty string, as a cancelled
// dialog would.
void tst_KyComponents::scriptedFileDialogs()
{
    ScriptedDialogs dialogs;
    dialogs.Answer({QStringLiteral("/tmp/logo.jpg")});
    QCOMPARE(AskOpenPicture(nullptr, QStringLiteral("Logo")), QStringLiteral("/tmp/logo.jpg"));
    QCOMPARE(AskSaveFile(nullptr, QStringLiteral("Simpan"), QStringLiteral("SQL (*.sql)")), QString());
    QCOMPARE(dialogs.Count(), 2);
    QCOMPARE(dialogs.Requests().at(0).kind, IFileDialogService::OpenPicture);
    // AskOpenPicture supplies its own picture filter, while AskSaveFile passes its filter through
    // verbatim.
    QVERIFY(dialogs.Requests().at(0).filter.contains(QStringLiteral("*.jpg")));
    QCOMPARE(dialogs.Requests().at(1).filter, QStringLiteral("SQL (*.sql)"));
}

// QTEST_MAIN creates the application object, so qApp is valid as an owner in the registry tests.
QTEST_MAIN(tst_KyComponents)
#include "tst_kycomponents.moc"
