/*
 * Builds a throwaway database with a wide table t and a lookup table lvl, then drives a shown
 * ListGrid over a DataSetModel through keys and mouse clicks, checking both widget geometry and
 * what reaches the database. initTestCase creates the tables and the connection once. init opens
 * fresh DataSets and a model for each test. cleanup deletes the grid before the model and datasets
 * it reads. Posts go through the shared UpdateSql, which writes back only aktif, idlevel and
 * catatan. Errors passed to the widget error handler are collected and must be empty after every
 * test.
 */
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "listgrid.h"
#include "testdb.h"
#include "updatesql.h"
#include "widgeterrors.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

/// The list grid's column features as a user meets them: frozen leading
/// columns while the grid scrolls sideways, two-level titles, drop-down
/// editors that write a key, check-box columns, editors limited to the
/// column, and columns fitted to titles and contents with a tooltip for
/// what does not fit.
class tst_ListGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void frozenColumnsStayWhileScrolling();
    void twoLevelTitleSpansItsColumns();
    void lookupEditorWritesTheKey();
    void checkColumnTogglesTheField_data();
    void checkColumnTogglesTheField();
    void textEditorKeepsToTheColumn();
    void columnsFitTitlesAndContents_data();
    void columnsFitTitlesAndContents();

private:
    /// A shown grid over the rows, 500 x 220.
    ListGrid *Grid();
    // Maps a zero-based row and a field name to a model index, using the model's column for that
    // field.
    QModelIndex Cell(int row, const char *field) const;

    DbConnection m_conn;
    // Shared by every DataSet opened in init; its modify statement names only aktif, idlevel and
    // catatan, matched on id.
    UpdateSql m_upd;
    // The rows under test, keyed on id and posting through m_upd; recreated for each test.
    DataSet *m_ds = nullptr;
    // The lvl rows that fill the drop-down editor.
    DataSet *m_list = nullptr;
    DataSetModel *m_model = nullptr;
    // Set by Grid and deleted in cleanup; stays null in a test that never calls Grid.
    ListGrid *m_grid = nullptr;
    // Messages caught by the widget error handler during one test; cleanup requires the list to be
    // empty.
    QStringList m_errors;
};

// Name of the test database, created in initTestCase and dropped in cleanupTestCase.
static const QString kDb = QStringLiteral("tst_listgrid");

void tst_ListGrid::initTestCase()
{
    TestDb::Recreate(kDb);
    QStringList days;
    // Day columns are named by bare numbers 1 to 20, so they need backquotes; twenty of them make
    // the table too wide for a 500 pixel grid, so it must scroll sideways.
    for (int d = 1; d <= 20; ++d)
        days << QStringLiteral("`%1` varchar(10)").arg(d);
    TestDb::Exec(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, nik varchar(10), nama varchar(30), %1, "
                                "masuk varchar(5), pulang varchar(5), aktif tinyint(1), idlevel int, catatan "
                                "varchar(8), panjang text)")
                     .arg(days.join(QStringLiteral(", "))),
                 kDb);
    // Three rows shaped for the cases: row 1 fills most fields and has a 450-character panjang (15
    // characters repeated 30 times), row 2 is inactive with NULL catatan, and row 3 leaves most
    // fields NULL.
    TestDb::Exec(QStringLiteral("INSERT INTO t (id, nik, nama, `1`, `20`, masuk, pulang, aktif, idlevel, catatan, "
                                "panjang) VALUES (1, 'A01', 'Andi', 'P', 'M', '07:00', '15:00', 1, 1, 'satu', "
                                "REPEAT('panjang sekali ', 30)), (2, 'A02', 'Budi', 'P M', NULL, '22:00', '06:00', 0, "
                                "2, NULL, NULL), (3, 'A03', 'Cici', NULL, 'P', NULL, NULL, NULL, NULL, NULL, 'x')"),
                 kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE lvl (idlevel int PRIMARY KEY, level varchar(20))"), kDb);
    // Keys 1 to 3 in order, so End in the drop-down reaches the row with key 3.
    TestDb::Exec(QStringLiteral("INSERT INTO lvl VALUES (1, 'Admin'), (2, 'Operator'), (3, 'Tamu')"), kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
    // On Post, only these three columns are written back.
    m_upd.SetModifySQL(QStringLiteral("UPDATE t SET aktif = :aktif, idlevel = :idlevel, catatan = :catatan "
                                      "WHERE id = :OLD_id"));
    // Widget exceptions are recorded as text so that cleanup fails the test that raised them.
    SetWidgetErrorHandler([this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void tst_ListGrid::cleanupTestCase()
{
    // Cleared before the connection goes, since the handler's lambda captures this.
    SetWidgetErrorHandler({});
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

// Table contents are not reset between tests, so a test that toggles data reads its starting value
// rather than assuming it.
void tst_ListGrid::init()
{
    m_errors.clear();
    m_ds = new DataSet(&m_conn);
    m_ds->SetSQL(QStringLiteral("SELECT * FROM t ORDER BY id"));
    m_ds->SetKeyFields(QStringLiteral("id"));
    m_ds->SetUpdateObject(&m_upd);
    m_ds->Open();
    m_list = new DataSet(&m_conn);
    m_list->SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    m_list->Open();
    m_model = new DataSetModel(m_ds);
}

void tst_ListGrid::cleanup()
{
    // The grid goes first because it holds the model, and the model goes before the dataset it
    // reads.
    delete m_grid;
    m_grid = nullptr;
    delete m_model;
    delete m_ds;
    delete m_list;
    QCOMPARE(m_errors, QStringList());
}

ListGrid *tst_ListGrid::Grid()
{
    m_grid = new ListGrid;
    // One level of title is 17 pixels; two-level titles are expected to double it to 34.
    m_grid->SetTitleHeight(17);
    m_grid->SetDataSetModel(m_model);
    m_grid->resize(500, 220);
    m_grid->show();
    // Returns null if the window never appears, so every caller checks the result with QVERIFY.
    if (!QTest::qWaitForWindowExposed(m_grid))
        return nullptr;
    return m_grid;
}

QModelIndex tst_ListGrid::Cell(int row, const char *field) const
{
    return m_model->index(row, m_model->ColumnOf(QLatin1String(field)));
}

void tst_ListGrid::frozenColumnsStayWhileScrolling()
{
    ListGrid *g = Grid();
    QVERIFY(g);
    g->SetFrozenColumns(3); // id, nik, nama
    QTableView *frozen = g->FrozenView();
    QVERIFY(frozen && frozen->isVisible());
    // The summed width of the three frozen columns: the frozen view must be exactly this wide, and
    // a scrolled-to cell must start at this x.
    const int width = g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2);
    QCOMPARE(frozen->width(), width);

    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    QVERIFY(g->visualRect(Cell(0, "nama")).right() < 0); // scrolled away in the grid itself...
    QCOMPARE(frozen->visualRect(Cell(0, "nik")).left(), g->columnWidth(0)); // ...still shown in place
    // The frozen view sits over the left edge of the grid's viewport.
    QCOMPARE(frozen->geometry().left(), g->viewport()->geometry().left());
    // What is under the frozen columns is theirs: a click there picks the row.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(Cell(2, "nama")).center());
    // RecNo is one-based, so a click on row index 2 makes record 3 current.
    QCOMPARE(m_ds->RecNo(), 3);

    // A cell brought into sight is never left under the frozen columns.
    g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());
    // With the grid scrolled fully right first, scrolling back to day column 1 must stop with the
    // cell just right of the frozen columns, not at the viewport's left edge.
    g->scrollTo(Cell(2, "1"));
    QCOMPARE(g->visualRect(Cell(2, "1")).left(), width);
    // The rows scroll together.
    g->scrollTo(Cell(2, "nik"));
    QCOMPARE(frozen->verticalScrollBar()->value(), g->verticalScrollBar()->value());

    // Zero frozen columns removes the frozen view altogether.
    g->SetFrozenColumns(0);
    QVERIFY(!g->FrozenView());
}

void tst_ListGrid::twoLevelTitleSpansItsColumns()
{
    // A | in a display label splits it into an upper band and a lower title; neighbouring columns
    // with the same upper part share one band.
    m_ds->FieldByName(QStringLiteral("masuk"))->SetDisplayLabel(QStringLiteral("Jadwal|Masuk"));
    m_ds->FieldByName(QStringLiteral("pulang"))->SetDisplayLabel(QStringLiteral("Jadwal|Pulang"));
    // Short values under a long heading.
    m_ds->FieldByName(QStringLiteral("catatan"))->SetDisplayLabel(QStringLiteral("Keterangan Panjang Sekali|A"));
    ListGrid *g = Grid();
    QVERIFY(g);
    ListGridHeader *titles = g->Titles();
    // Two levels double the 17 set in Grid.
    QCOMPARE(g->TitleHeight(), 34);
    const int masuk = m_model->ColumnOf(QStringLiteral("masuk"));
    const int pulang = m_model->ColumnOf(QStringLiteral("pulang"));
    QCOMPARE(titles->TitleParts(masuk), (QPair<QString, QString>(QStringLiteral("Jadwal"), QStringLiteral("Masuk"))));
    // Both columns report one band, as wide as the two columns together and one level high.
    QCOMPARE(titles->BandRect(masuk), titles->BandRect(pulang));
    QCOMPARE(titles->BandRect(masuk).width(), g->columnWidth(masuk) + g->columnWidth(pulang));
    QCOMPARE(titles->BandRect(masuk).height(), 17);
    // A one-level title has no band.
    QVERIFY(titles->BandRect(m_model->ColumnOf(QStringLiteral("nama"))).isEmpty());
    const int catatan = m_model->ColumnOf(QStringLiteral("catatan"));
    // Although its lower title is a single letter, the column is still wider than its upper text.
    QVERIFY(g->columnWidth(catatan)
            > QFontMetrics(titles->font()).horizontalAdvance(QStringLiteral("Keterangan Panjang Sekali")));
    // The column is as wide as its lower title needs, not the whole text.
    const QFontMetrics fm(titles->font());
    QVERIFY(g->columnWidth(pulang) < fm.horizontalAdvance(QStringLiteral("Jadwal|Pulang")));

    // Columns apart no longer share a band.
    titles->moveSection(titles->visualIndex(pulang), titles->count() - 1);
    // After the move the band of masuk covers only its own column.
    QCOMPARE(titles->BandRect(masuk).width(), g->columnWidth(masuk));

    // Back to one level: the title height too.
    m_ds->FieldByName(QStringLiteral("masuk"))->SetDisplayLabel(QStringLiteral("Masuk"));
    m_ds->FieldByName(QStringLiteral("pulang"))->SetDisplayLabel(QStringLiteral("Pulang"));
    m_ds->FieldByName(QStringLiteral("catatan"))->SetDisplayLabel(QStringLiteral("Catatan"));
    // Once no label has a |, the height drops back to one level.
    QCOMPARE(g->TitleHeight(), 17);
}

void tst_ListGrid::lookupEditorWritesTheKey()
{
    // Only idlevel is editable, so F2 opens an editor in that column.
    m_model->SetEditableFields({QStringLiteral("idlevel")});
    int dropDowns = 0;
    ListGrid *g = Grid();
    QVERIFY(g);
    // The drop-down shows level from m_list but writes idlevel; the callback counts each time the
    // list is dropped down.
    g->SetLookupColumn(QStringLiteral("idlevel"), m_list, QStringLiteral("idlevel"), QStringLiteral("level"),
                       [&] { ++dropDowns; });
    g->setFocus();
    g->setCurrentIndex(Cell(0, "idlevel"));
    QTest::keyClick(g, Qt::Key_F2);
    auto *combo = g->viewport()->findChild<QComboBox *>();
    QVERIFY(combo);
    // Opening the editor drops the list down exactly once.
    QCOMPARE(dropDowns, 1);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"Admin", "Operator", "Tamu"}));
    // Row 1 holds idlevel 1, shown as the first level.
    QCOMPARE(combo->currentText(), QStringLiteral("Admin"));
    QVERIFY(combo->width() <= g->columnWidth(Cell(0, "idlevel").column()));
    // The user picks "Tamu": the line gets its key.
    QTest::keyClick(combo, Qt::Key_End);
    // Picking closes or hides the editor; QTRY_VERIFY lets the event loop run until it has done
    // so.
    QTRY_VERIFY(!g->viewport()->findChild<QComboBox *>() || !g->viewport()->findChild<QComboBox *>()->isVisible());
    // The pick leaves the record in Edit until Post writes it through m_upd.
    QCOMPARE(m_ds->State(), DataSetState::Edit);
    QCOMPARE(m_ds->FieldByName(QStringLiteral("idlevel"))->AsInteger(), 3);
    m_ds->Post();
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT idlevel FROM t WHERE id = 1"), kDb).toInt(), 3);
}

void tst_ListGrid::checkColumnTogglesTheField_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("reread"); // the toggle is posted and the rows read again, as windows do
    QTest::newRow("box on the current row") << 0 << false;
    QTest::newRow("box on another row") << 1 << false;
    QTest::newRow("rows read again after the toggle") << 1 << true;
}

void tst_ListGrid::checkColumnTogglesTheField()
{
    QFETCH(int, row);
    QFETCH(bool, reread);
    m_model->SetEditableFields({QStringLiteral("aktif")});
    ListGrid *g = Grid();
    QVERIFY(g);
    g->SetCheckColumns({QStringLiteral("aktif")});
    const QModelIndex cell = Cell(row, "aktif");
    // Read from the cell, because earlier rows of this test have already posted toggles to the
    // table.
    const int was = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
    const auto aktif = [this] { return m_ds->FieldByName(QStringLiteral("aktif"))->AsInteger(); };
    // The cell is scrolled into view and clicked at its centre; a click at its top-left corner
    // must not toggle the box.
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    // The click also makes the clicked row the current record.
    QCOMPARE(m_ds->RecNo(), row + 1);
    QCOMPARE(aktif(), 1 - was);
    // Post and Refresh read the rows again; SetRecNo then puts the cursor back so the checks that
    // follow concern the same row.
    if (reread) {
        m_ds->Post();
        m_ds->Refresh();
        m_ds->SetRecNo(row + 1);
    }
    // The click leaves the cursor on the box, so Space acts on it, not on the row's first cell.
    QCOMPARE(g->currentIndex(), cell);
    // Space toggles the box back to its starting value.
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(aktif(), was);
    // A click beside the box, in the same cell, leaves it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).topLeft() + QPoint(1, 1));
    QCOMPARE(aktif(), was);
    // Space still toggles, showing that the click beside the box kept the cursor on the cell.
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(aktif(), 1 - was);
    m_ds->Post();
    // Four actions, of which three toggled, leave the field opposite its start, and that is what
    // Post wrote.
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT aktif FROM t WHERE id = %1").arg(row + 1), kDb).toInt(), 1 - was);
}

void tst_ListGrid::textEditorKeepsToTheColumn()
{
    // Only catatan is editable.
    m_model->SetEditableFields({QStringLiteral("catatan")});
    ListGrid *g = Grid();
    QVERIFY(g);
    g->setFocus();
    g->setCurrentIndex(Cell(1, "catatan"));
    QTest::keyClick(g, Qt::Key_F2);
    auto *edit = g->viewport()->findChild<QLineEdit *>();
    QVERIFY(edit);
    // The limit comes from the field's varchar(8) width.
    QCOMPARE(edit->maxLength(), 8);
    QVERIFY(edit->width() <= g->columnWidth(Cell(1, "catatan").column()));
    // Eighteen characters are typed, and only the first eight are kept.
    QTest::keyClicks(edit, "lebih dari delapan");
    QTest::keyClick(edit, Qt::Key_Return);
    // QTRY_COMPARE waits until the committed edit puts the record into Edit.
    QTRY_COMPARE(m_ds->State(), DataSetState::Edit);
    m_ds->Post();
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT catatan FROM t WHERE id = 2"), kDb).toString(),
             QStringLiteral("lebih da"));
}

void tst_ListGrid::columnsFitTitlesAndContents_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("tooltip");
    // Each row tests one limit: aktif holds one-digit values under a long title, the first nama
    // value Andi is wider than N, and the 450-character panjang text is wider than MaxAutoWidth.
    QTest::newRow("long title over short values") << "aktif" << "Pengaturan Program" << false;
    QTest::newRow("value longer than its title") << "nama" << "N" << false;
    QTest::newRow("text past the limit shows in a tooltip") << "panjang" << "Catatan" << true;
}

void tst_ListGrid::columnsFitTitlesAndContents()
{
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(bool, tooltip);
    m_ds->FieldByName(field)->SetDisplayLabel(title);
    ListGrid *g = Grid();
    QVERIFY(g);
    const int column = m_model->ColumnOf(field);
    // Titles are measured in the header font and values in the grid font.
    const QFontMetrics bold(g->horizontalHeader()->font());
    const QFontMetrics cells(g->font());
    // The width is capped by MaxAutoWidth but must still exceed the title and, unless the value is
    // cut off, the value too.
    QVERIFY(g->columnWidth(column) <= ListGrid::MaxAutoWidth);
    QVERIFY(g->columnWidth(column) > bold.horizontalAdvance(title));
    const QModelIndex cell = m_model->index(0, column);
    const QString text = cell.data().toString();
    if (!tooltip)
        QVERIFY(g->columnWidth(column) > cells.horizontalAdvance(text));
    g->scrollTo(cell);
    const QPoint at = g->visualRect(cell).center();
    // A ToolTip help event sent straight to the viewport at the cell centre acts like hovering
    // there.
    QHelpEvent help(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g->viewport(), &help);
    // Only a cut-off value must show a tooltip, and it must hold the full text; otherwise no
    // tooltip may show.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tooltip ? text : QString());
    // Hidden so that the next data row starts with no tooltip.
    QToolTip::hideText();
}

QTEST_MAIN(tst_ListGrid)
#include "tst_listgrid.moc"
