/*
 * Builds a throwaway database once, with a three-row table t whose third row is mostly NULL and a
 * two-row lookup table lvl, connects m_conn to it and routes widget exceptions into m_errors.
 * Before every test init opens fresh data sets over both tables in key order and clears the
 * errors, and cleanup deletes the data sets, so each test starts on row 1 in browse state. Tests
 * drive real widgets with QTest key and mouse events, then read the data set's state, field values
 * and the collected errors. cleanupTestCase removes the handler, disconnects and drops the
 * database.
 */
#include "datacontrols.h"
#include "dataset.h"
#include "dbconnection.h"
#include "listgrid.h"
#include "rolloutpanel.h"
#include "testdb.h"
#include "widgeterrors.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

/// The data-aware controls' signal contract and field writing, the list grid
/// following the cursor, the footer following the columns, the roll-out panel.
class tst_DataControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void signalContract_data();
    void signalContract();
    void halfTypedNumberWaitsForLeavingTheEdit();
    void browseReadOnlyFollowsState();
    void pickedDateKeepsTimeOfDay_data();
    void pickedDateKeepsTimeOfDay();
    void gridFollowsCursorBothWays();
    void footerPanelsFollowColumns();
    void rollOutPanelWidths();

private:
    // One connection serves every test; it is configured and opened in initTestCase and closed in
    // cleanupTestCase.
    DbConnection m_conn;
    // Recreated in init and deleted in cleanup; owned by the test object, not by any widget.
    DataSet *m_ds = nullptr;
    DataSet *m_list = nullptr;
    // Messages of exceptions the widgets report; cleared before each test so its counts start at
    // zero.
    QStringList m_errors;
};

// Database name shared by Recreate, every statement, Configure and Drop.
static const QString kDb = QStringLiteral("tst_datacontrols");

void tst_DataControls::initTestCase()
{
    TestDb::Recreate(kDb);
    // Row 3 is NULL in every column but id and nama, so controls can be tried on empty values.
    TestDb::Exec(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, nama varchar(30), catatan text,"
                                " aktif tinyint(1), jenis varchar(10), idlevel int, jumlah int, tgl datetime)"),
                 kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO t VALUES (1, 'Andi', 'satu', 1, 'Tetap', 1, 5, '2024-03-15 14:30:00'),"
                                " (2, 'Budi', 'dua', 0, 'Kontrak', 2, 7, NULL), (3, 'Cici', NULL, NULL, NULL, NULL,"
                                " NULL, NULL)"),
                 kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE lvl (idlevel int PRIMARY KEY, level varchar(20))"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO lvl VALUES (1, 'Admin'), (2, 'Operator')"), kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
    // Each widget error is stored as text, so tests can assert there were none, or exactly how
    // many.
    SetWidgetErrorHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void tst_DataControls::cleanupTestCase()
{
    // The handler captures this, so it is replaced by an empty one before the test object goes
    // away.
    SetWidgetErrorHandler({});
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void tst_DataControls::init()
{
    m_errors.clear();
    m_ds = new DataSet(&m_conn);
    // ORDER BY id fixes the row order Andi, Budi, Cici that the Next, Last and RecNo checks rely
    // on.
    m_ds->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
    m_ds->Open();
    m_list = new DataSet(&m_conn);
    m_list->SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    m_list->Open();
}

void tst_DataControls::cleanup()
{
    delete m_ds;
    delete m_list;
}

namespace {

// One entry per control type; signalContract_data stores them as int and the tests cast back.
enum Kind { Edit, Memo, Check, Combo, Lookup, Date };

// Builds each control bound to a column of t, with no parent, so the caller owns it. The combo
// gets its two items and the lookup its list source, keyed by idlevel and showing level, before
// the data field is set.
QWidget *MakeControl(Kind kind, DataSet *ds, DataSet *list)
{
    switch (kind) {
    case Edit: {
        auto *c = new DBEdit;
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("nama"));
        return c;
    }
    case Memo: {
        auto *c = new DBMemo;
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("catatan"));
        return c;
    }
    case Check: {
        auto *c = new DBCheckBox;
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("aktif"));
        return c;
    }
    case Combo: {
        auto *c = new DBComboBox;
        c->addItems({QStringLiteral("Tetap"), QStringLiteral("Kontrak")});
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("jenis"));
        return c;
    }
    case Lookup: {
        auto *c = new DBLookupComboBox;
        c->SetListSource(list, QStringLiteral("idlevel"), QStringLiteral("level"));
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("idlevel"));
        return c;
    }
    case Date: {
        auto *c = new DBDateEdit;
        c->SetDataSet(ds);
        c->SetDataField(QStringLiteral("tgl"));
        return c;
    }
    }
    return nullptr;
}

// Turns what each control shows into one comparable string: the check box as checked or unchecked,
// the date in ISO form.
QString Shown(Kind kind, QWidget *w)
{
    switch (kind) {
    case Edit: return static_cast<QLineEdit *>(w)->text();
    case Memo: return static_cast<QPlainTextEdit *>(w)->toPlainText();
    case Check: return static_cast<QCheckBox *>(w)->isChecked() ? "checked" : "unchecked";
    case Combo:
    case Lookup: return static_cast<QComboBox *>(w)->currentText();
    case Date: return static_cast<QDateEdit *>(w)->date().toString(Qt::ISODate);
    }
    return {};
}

// What the user does to each control: type, click, pick.
void UserEdit(Kind kind, QWidget *w)
{
    switch (kind) {
    case Edit:
        // End first so the x goes after the shown text: Budi becomes Budix.
        QTest::keyClick(w, Qt::Key_End);
        QTest::keyClick(w, Qt::Key_X);
        break;
    case Memo:
        // The expected xdua shows the memo's cursor sitting at the start.
        QTest::keyClick(w, Qt::Key_X);
        break;
    case Check:
        // Clicks 4 pixels in at mid-height; row 2 has aktif 0, so the click checks it and writes
        // 1.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
        break;
    case Combo:
    case Lookup: {
        auto *combo = static_cast<QComboBox *>(w);
        // Moves to the other of two items: row 2 shows the second one, so Up picks Tetap, or for
        // the lookup Admin, whose key is 1.
        QTest::keyClick(combo, combo->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        break;
    }
    case Date: {
        auto *edit = static_cast<QDateEdit *>(w);
        // Steps the day section; row 2's NULL date shows as 1899-12-30, and the expected write is
        // one day later at midnight.
        edit->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier);
        break;
    }
    }
}

} // namespace

// Each row: the control, its field, what it shows on rows 1 and 2, and the value the single user
// edit on row 2 writes.
void tst_DataControls::signalContract_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("secondRow");
    QTest::addColumn<QVariant>("written");
    QTest::newRow("edit writes the typed text") << int(Edit) << "nama" << "Andi" << "Budi" << QVariant("Budix");
    QTest::newRow("memo writes the typed text") << int(Memo) << "catatan" << "satu" << "dua" << QVariant("xdua");
    QTest::newRow("check box writes its checked value")
        << int(Check) << "aktif" << "checked" << "unchecked" << QVariant(qlonglong(1));
    QTest::newRow("combo writes the item text") << int(Combo) << "jenis" << "Tetap" << "Kontrak" << QVariant("Tetap");
    QTest::newRow("lookup writes the picked row's key")
        << int(Lookup) << "idlevel" << "Admin" << "Operator" << QVariant(qlonglong(1));
    QTest::newRow("date edit writes the picked date")
        << int(Date) << "tgl" << "2024-03-15" << "1899-12-30" << QVariant(QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
}

void tst_DataControls::signalContract()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, firstRow);
    QFETCH(QString, secondRow);
    QFETCH(QVariant, written);
    // unique_ptr deletes the widget when the test function ends, before cleanup deletes the data
    // set it is bound to.
    std::unique_ptr<QWidget> w(MakeControl(Kind(kind), m_ds, m_list));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The string form of the signal works for every control type held as QWidget.
    QSignalSpy changed(w.get(), SIGNAL(Changed()));
    QCOMPARE(Shown(Kind(kind), w.get()), firstRow);

    // Values arriving from the data set or from code: shown, never signalled.
    m_ds->Next();
    QCOMPARE(Shown(Kind(kind), w.get()), secondRow);
    m_ds->Edit();
    // Writing a field's own value in Edit and then cancelling is a change from code, which is
    // expected to emit no Changed.
    m_ds->FieldByName(field)->SetValue(m_ds->FieldByName(field)->AsVariant());
    m_ds->Cancel();
    QCOMPARE(changed.count(), 0);

    // One user edit: one signal, the field written (auto-edit starts editing).
    w->setFocus();
    UserEdit(Kind(kind), w.get());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_ds->State(), DataSetState::Edit);
    QCOMPARE(m_ds->FieldByName(field)->AsVariant(), written);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
}

void tst_DataControls::halfTypedNumberWaitsForLeavingTheEdit()
{
    // jumlah is an integer column holding 5 on row 1. A lone minus is no number: typing it raises
    // no error, leaving the edit (emitted by hand) raises exactly one, and typing 4 after it
    // writes -4 with no further error.
    DBEdit edit;
    edit.SetDataSet(m_ds);
    edit.SetDataField(QStringLiteral("jumlah"));
    edit.show();
    edit.setFocus();
    edit.clear();
    QTest::keyClicks(&edit, "-");
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(edit.text(), QStringLiteral("-"));
    Q_EMIT edit.editingFinished();
    QCOMPARE(m_errors.size(), 1);
    QTest::keyClicks(&edit, "4");
    QCOMPARE(m_ds->FieldByName("jumlah")->AsInteger(), -4);
    QCOMPARE(m_errors.size(), 1);
}

void tst_DataControls::browseReadOnlyFollowsState()
{
    DBEdit edit;
    edit.SetDataSet(m_ds);
    edit.SetDataField(QStringLiteral("nama"));
    DBCheckBox check;
    check.SetDataSet(m_ds);
    check.SetDataField(QStringLiteral("aktif"));
    // With browse read-only on, the edit is read-only and the check box disabled while the data
    // set browses; Edit lifts both and Cancel makes the edit read-only again.
    edit.Link()->SetBrowseReadOnly(true);
    check.Link()->SetBrowseReadOnly(true);
    QVERIFY(edit.isReadOnly());
    QVERIFY(!check.isEnabled());
    m_ds->Edit();
    QVERIFY(!edit.isReadOnly());
    QVERIFY(check.isEnabled());
    m_ds->Cancel();
    QVERIFY(edit.isReadOnly());
}

void tst_DataControls::pickedDateKeepsTimeOfDay_data()
{
    QTest::addColumn<QVariant>("old");
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<QVariant>("expected");
    const QDate picked(2024, 4, 2);
    QTest::newRow("afternoon time kept") << QVariant(QDateTime(QDate(2024, 3, 15), QTime(14, 30))) << true
                                         << QVariant(QDateTime(picked, QTime(14, 30)));
    QTest::newRow("null date-time gets midnight") << QVariant() << true << QVariant(QDateTime(picked, QTime(0, 0)));
    QTest::newRow("date field takes the day only") << QVariant(QDate(2024, 3, 15)) << false << QVariant(picked);
}

void tst_DataControls::pickedDateKeepsTimeOfDay()
{
    QFETCH(QVariant, old);
    QFETCH(bool, dateTime);
    QFETCH(QVariant, expected);
    // The picked day takes the old value's time: 14:30 is kept, NULL gives midnight, and a
    // date-only field (dateTime false) gives a QDate.
    QCOMPARE(DateWithTimeOf(old, QDate(2024, 4, 2), dateTime), expected);
}

void tst_DataControls::gridFollowsCursorBothWays()
{
    // Cursor and grid follow each other: moving the data set moves the current row, and clicking a
    // row moves the data set, whose RecNo counts from 1 while model rows count from 0.
    DataSetModel model(m_ds);
    ListGrid grid;
    grid.SetDataSetModel(&model);
    // Heights are set before show; the checks after exposure confirm that 17 took effect for both
    // titles and rows.
    grid.SetRowHeight(17);
    grid.SetTitleHeight(17);
    grid.resize(500, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(grid.TitleHeight(), 17);
    QCOMPARE(grid.rowHeight(1), 17);

    m_ds->Last();
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);

    const QRect second = grid.visualRect(model.index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(m_ds->RecNo(), 2);

    QSignalSpy titles(&grid, &ListGrid::TitleClicked);
    QHeaderView *header = grid.horizontalHeader();
    // Five pixels into section 1, so the click lands inside that title and TitleClicked carries
    // column 1.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.first().first().toInt(), 1);

    QSignalSpy dbl(&grid, &ListGrid::RowDoubleClicked);
    // The double-click lands on the row that the single click above made current.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(dbl.count(), 1);
}

void tst_DataControls::footerPanelsFollowColumns()
{
    DataSetModel model(m_ds);
    QWidget host;
    auto *grid = new ListGrid(&host);
    auto *footer = new GridFooter(&host);
    grid->SetDataSetModel(&model);
    footer->Attach(grid);
    grid->setGeometry(0, 0, 300, 150);
    footer->setGeometry(0, 150, 300, 20);
    host.resize(300, 170);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QHeaderView *header = grid->horizontalHeader();
    // The footer holds one panel more than the model has columns.
    QCOMPARE(footer->PanelCount(), model.columnCount() + 1);

    header->resizeSection(0, 60);
    header->resizeSection(1, 90);
    QCOMPARE(footer->PanelRect(1).width(), 90);
    // Panels follow one another with no gap: panel 1 starts one pixel after panel 0 ends.
    QCOMPARE(footer->PanelRect(1).left(), footer->PanelRect(0).right() + 1);

    // A moved column takes its panel (and its text) along.
    footer->SetPanelText(1, QStringLiteral("total"));
    // Logical column 1 now shows first; its panel moves to the viewport's left edge and keeps the
    // text set by logical index.
    header->moveSection(1, 0);
    QCOMPARE(footer->PanelRect(1).left(), grid->viewport()->geometry().left());
    QCOMPARE(footer->PanelText(1), QStringLiteral("total"));

    // Scrolling sideways moves the panels with the columns.
    for (int c = 0; c < model.columnCount(); ++c)
        header->resizeSection(c, 120);
    // At 120 pixels each the columns outgrow the 300-pixel grid, so the scroll bar has room to
    // move 50.
    const int before = footer->PanelRect(2).left();
    grid->horizontalScrollBar()->setValue(50);
    QCOMPARE(footer->PanelRect(2).left(), before - 50);
}

void tst_DataControls::rollOutPanelWidths()
{
    RollOutPanel panel;
    panel.SetCaption(QStringLiteral("options"));
    panel.resize(265, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.width(), 265);
    QSignalSpy toggled(&panel, &RollOutPanel::CollapsedChanged);
    // A click on the caption bar toggles: collapsed, the panel is 22 pixels wide with its content
    // hidden; a second click restores 265 and shows the content, with one CollapsedChanged each
    // time.
    QTest::mouseClick(panel.CaptionBar(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(panel.Collapsed());
    QCOMPARE(panel.width(), 22);
    QVERIFY(!panel.Content()->isVisible());
    QTest::mouseClick(panel.CaptionBar(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(panel.width(), 265);
    QVERIFY(panel.Content()->isVisible());
    QCOMPARE(toggled.count(), 2);
}

// QTEST_MAIN gives the widgets a full application object, which the GUILESS form would not.
QTEST_MAIN(tst_DataControls)
#include "tst_datacontrols.moc"
