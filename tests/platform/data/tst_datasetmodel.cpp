/*
 * Checks that a DataSetModel mirrors its DataSet's rows, visible columns, display texts and cursor
 * in both directions, that in-place editing writes only to fields named editable and posts a
 * pending edit when another row is edited, and that a detail DataSet follows its master by
 * re-querying or by filtering. initTestCase builds one scratch database with tables lvl, hak and
 * catatan, and two UpdateSql objects whose WHERE clauses bind the :OLD_ key values. Each test
 * opens its own DataSet and model on the shared connection, and most attach a
 * QAbstractItemModelTester that checks the model's signals as rows come and go.
 */
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "testdb.h"
#include "updatesql.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

/// The grid model over a data set (checked by QAbstractItemModelTester), its
/// opt-in in-place editing, and the master-detail link.
class tst_DataSetModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columnsAndTexts();
    void followsTheCursorBothWays();
    void rowsInsertedRemovedAndChanged();
    void standsStillWhileControlsAreDisabled();
    void detailRequeriesWithTheMastersValues();
    void detailFilteredByTheMastersValues();
    void editableFlags_data();
    void editableFlags();
    void inPlaceEditWritesAndPostsOnMove();
    void inPlaceEditRefusals();
    void fieldEditedHookDecidesTheWrite();

private:
    // One connection shared by every DataSet in these tests; it is connected in initTestCase and
    // disconnected in cleanupTestCase.
    DbConnection m_conn;
    // Write statements for hak used when a data set posts an insert, a modification or a delete;
    // binding :OLD_ values lets the WHERE clause find the stored row even if the key fields were
    // changed.
    UpdateSql m_upd;
    // Holds only a modify statement, so the catatan tests edit existing rows and never insert or
    // delete.
    UpdateSql m_updCatatan;
};

namespace {
/// The note rows as stored, "id:selesai:memo:qty" joined by ",".
QString CatatanTersimpan()
{
    // IFNULL turns a NULL memo into '-' because CONCAT_WS skips NULL arguments, which would drop a
    // field: row 3 reads "3:1:-:30" instead of "3:1:30".
    return TestDb::Exec(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', id, selesai, IFNULL(memo, '-'), qty)"
                                       " ORDER BY id) FROM catatan"), QStringLiteral("tst_datasetmodel"))
        .toString();
}
} // namespace

// The helper above repeats this name as a literal because it comes before this constant; the two
// must stay equal.
static const QString kDb = QStringLiteral("tst_datasetmodel");

void tst_DataSetModel::initTestCase()
{
    TestDb::Recreate(kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE lvl (idlevel int PRIMARY KEY, name varchar(20))"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO lvl VALUES (1, 'admin'), (2, 'clerk'), (3, 'guest')"), kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE hak (idlevel int, idmenu int, status tinyint(1), since date,"
                                " fee decimal(19,4), PRIMARY KEY (idlevel, idmenu))"), kDb);
    // Level 1 has three menu rows, level 2 has two and level 3 has none, which gives the 3, 2 and
    // empty counts the master-detail tests expect; only row (1,1) has a date, and (1,3) has a NULL
    // fee.
    TestDb::Exec(QStringLiteral("INSERT INTO hak VALUES (1, 1, 1, '2024-03-01', 1500), (1, 2, 1, NULL, 0.5),"
                                " (1, 3, 0, NULL, NULL), (2, 1, 1, NULL, NULL), (2, 2, 0, NULL, NULL)"), kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
    // selesai holds 0/1 and is named a check field in the tests; arsip is a bit(1) column that
    // becomes a check box only by its type.
    TestDb::Exec(QStringLiteral("CREATE TABLE catatan (id int PRIMARY KEY, selesai tinyint(1), memo varchar(20),"
                                " qty int, arsip bit(1) DEFAULT b'0')"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO catatan (id, selesai, memo, qty) VALUES (1, 1, 'satu', 10), (2, 0, 'dua', 20),"
                                " (3, 1, NULL, 30)"),
                 kDb);
    m_updCatatan.SetModifySQL(QStringLiteral("UPDATE catatan SET selesai = :selesai, memo = :memo, qty = :qty"
                                             " WHERE id = :OLD_id"));
    m_upd.SetInsertSQL(QStringLiteral("INSERT INTO hak (idlevel, idmenu, status) VALUES (:idlevel, :idmenu, :status)"));
    m_upd.SetModifySQL(QStringLiteral("UPDATE hak SET status = :status"
                                      " WHERE idlevel = :OLD_idlevel AND idmenu = :OLD_idmenu"));
    m_upd.SetDeleteSQL(QStringLiteral("DELETE FROM hak WHERE idlevel = :OLD_idlevel AND idmenu = :OLD_idmenu"));
}

void tst_DataSetModel::cleanupTestCase()
{
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void tst_DataSetModel::columnsAndTexts()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT idlevel, idmenu, status, since, fee FROM hak ORDER BY idlevel, idmenu"));
    DataSetModel model(&ds);
    // QtTest reporting mode makes any model rule the tester sees broken fail the current test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0); // closed
    ds.Open();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 5);
    // Hiding idlevel shifts every column left: idmenu 0, status 1, since 2, fee 3, so the count
    // drops from 5 to 4.
    ds.FieldByName(QStringLiteral("idlevel"))->SetVisible(false);
    ds.FieldByName(QStringLiteral("idmenu"))->SetDisplayLabel(QStringLiteral("Menu"));
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Menu"));
    // ColumnOf matches the name without case and counts only visible columns, so since is found at
    // 2.
    QCOMPARE(model.ColumnOf(QStringLiteral("SINCE")), 2);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("01/03/2024"));
    // The display text drops the trailing zeros of decimal(19,4), while the edit role below keeps
    // all four places.
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("1500"));
    QCOMPARE(model.index(0, 3).data(Qt::EditRole).toString(), QStringLiteral("1500.0000"));
    // Row 2 is hak (1,3), whose NULL fee gives an invalid QVariant in the edit role rather than an
    // empty string.
    QVERIFY(!model.index(2, 3).data(Qt::EditRole).isValid());
    // A display-text function overrides the display role only; row 2 has status 0 and so reads
    // "no".
    ds.FieldByName(QStringLiteral("status"))->SetDisplayTextFunc(
        [](const DataField &, const QVariant &v) { return v.toInt() ? QStringLiteral("yes") : QStringLiteral("no"); });
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("no"));
}

void tst_DataSetModel::followsTheCursorBothWays()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy current(&model, &DataSetModel::CurrentRowChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The signal carries a 0-based row while RecNo is 1-based: two Next calls from record 1 reach
    // record 3 and emit row 2.
    ds.Next();
    ds.Next();
    QCOMPARE(current.count(), 2);
    QCOMPARE(current.last().at(0).toInt(), 2);

    // Selecting row 4 moves the data set to record 5 but emits no CurrentRowChanged, so the view
    // is not told about its own selection.
    model.SetCurrentIndex(model.index(4, 1)); // the user selects a row
    QCOMPARE(ds.RecNo(), 5);
    QCOMPARE(current.count(), 2); // no echo back to the view

    // Sorting by idmenu descending reorders the rows, so the model resets and then reports the row
    // where the current record now sits; that record still has idmenu 2, checked in column 1.
    ds.SortBy(QStringLiteral("idmenu"), false); // rows move: a reset, the current row in its new place
    QCOMPARE(resets.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), ds.RecNo() - 1);
    QCOMPARE(model.index(ds.RecNo() - 1, 1).data().toInt(), 2);
}

void tst_DataSetModel::rowsInsertedRemovedAndChanged()
{
    // Clears any level-9 row a failed earlier run may have left, since this test appends (9,1).
    TestDb::Exec(QStringLiteral("DELETE FROM hak WHERE idlevel = 9"), kDb);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    ds.SetUpdateObject(&m_upd);
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ds.SetRecNo(2);
    // Insert places the new row before the current record 2, so rowsInserted reports first row 1
    // (argument 0 is the parent).
    ds.Insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 6);
    // Cancelling the unposted row removes it from the model again, back to 5 rows.
    ds.Cancel();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 5);

    // The cursor is back on record 2, hak (1,2), so the edit shows at row 1, column 2 (status)
    // before it is posted.
    ds.Edit();
    ds.FieldByName(QStringLiteral("status"))->SetValue(0);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("0")); // the grid shows the edit
    // Posting runs m_upd's modify statement, so status 0 for (1,2) is stored in the table.
    ds.Post();

    ds.Append();
    ds.FieldByName(QStringLiteral("idlevel"))->SetValue(9);
    ds.FieldByName(QStringLiteral("idmenu"))->SetValue(1);
    ds.Post();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.index(5, 0).data().toString(), QStringLiteral("9"));
    // Delete removes the appended row through the delete statement; the COUNT below confirms it
    // left the table too.
    ds.Delete();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT COUNT(*) FROM hak WHERE idlevel = 9"), kDb).toInt(), 0);
}

void tst_DataSetModel::standsStillWhileControlsAreDisabled()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // While controls are disabled the model keeps its old row count; a row past the filtered set
    // reads as an empty string instead of failing.
    ds.DisableControls();
    ds.SetFilterText(QStringLiteral("idlevel = 2"));
    QCOMPARE(model.rowCount(), 5); // not told yet
    QCOMPARE(model.index(4, 0).data().toString(), QString()); // a row the data set no longer has reads empty
    // Enabling controls brings the model up to date: only two rows have idlevel 2.
    ds.EnableControls();
    QCOMPARE(model.rowCount(), 2);
}

void tst_DataSetModel::detailRequeriesWithTheMastersValues()
{
    DataSet master(&m_conn);
    master.SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    DataSet detail(&m_conn);
    // The :idlevel parameter is filled from the master's idlevel field each time the detail is
    // queried.
    detail.SetSQL(QStringLiteral("SELECT * FROM hak WHERE idlevel = :idlevel ORDER BY idmenu"));
    int requeries = 0;
    // The initial Open is not counted: after Open and one master move the counter reads 1.
    detail.AfterRefresh = [&requeries](DataSet &) { ++requeries; };
    master.Open();
    detail.SetMasterSource(&master, QStringLiteral("idlevel"));
    detail.Open();
    QCOMPARE(detail.RecordCount(), 3);
    master.Next();
    QCOMPARE(detail.RecordCount(), 2);
    QCOMPARE(requeries, 1);
    master.Refresh(); // back on level 1
    QCOMPARE(detail.RecordCount(), 3);
    QCOMPARE(requeries, 2);
    // Level 1 is already linked after the Refresh, so moving to the same key value does not query
    // the detail again.
    master.First(); // same level: no re-query
    QCOMPARE(requeries, 2);
    // Level 3 has no rows in hak, so the re-queried detail is empty.
    master.Last();
    QVERIFY(detail.IsEmpty());
    master.Close(); // no master row: no detail rows
    QVERIFY(detail.IsEmpty());
    // A link on name, a field the detail's statement does not use, is refused with
    // std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, detail.SetMasterSource(&master, QStringLiteral("name")));
}

void tst_DataSetModel::detailFilteredByTheMastersValues()
{
    DataSet master(&m_conn);
    master.SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    master.Open();
    DataSet detail(&m_conn);
    detail.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    detail.Open();
    // In Filter mode the detail keeps its full result and shows only rows whose idlevel equals the
    // master's, with no new query: 5 rows become 3 for level 1.
    detail.SetMasterSource(&master, QStringLiteral("idlevel"), QStringLiteral("idlevel"),
                           DataSet::MasterLinkMode::Filter);
    QCOMPARE(detail.RecordCount(), 3);
    master.Next();
    QCOMPARE(detail.RecordCount(), 2);
    QCOMPARE(detail.FieldByName(QStringLiteral("idlevel"))->AsInteger(), 2);
    detail.ClearMasterSource();
    QCOMPARE(detail.RecordCount(), 5);
    {
        // A master that goes away leaves its detail working.
        DataSet shortLived(&m_conn);
        shortLived.SetSQL(QStringLiteral("SELECT * FROM lvl"));
        shortLived.Open();
        detail.SetMasterSource(&shortLived, QStringLiteral("idlevel"), QString(), DataSet::MasterLinkMode::Filter);
    }
    // Once shortLived is destroyed the detail's link reads null, and the Refresh below must still
    // work without it.
    QCOMPARE(detail.MasterSource(), nullptr);
    detail.Refresh();
}

void tst_DataSetModel::editableFlags_data()
{
    QTest::addColumn<QStringList>("editable");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("flags");
    // The expected flags are for row 0 of catatan; editable text columns add ItemIsEditable, and
    // editable check columns add ItemIsUserCheckable instead.
    const int readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QTest::newRow("nothing editable by default") << QStringList() << QStringLiteral("memo") << readOnly;
    QTest::newRow("named text field is editable") << QStringList{"memo", "qty"} << QStringLiteral("memo")
                                                  << (readOnly | Qt::ItemIsEditable);
    QTest::newRow("names compare without case") << QStringList{"QTY"} << QStringLiteral("qty") << (readOnly | Qt::ItemIsEditable);
    QTest::newRow("unnamed field stays read-only") << QStringList{"memo"} << QStringLiteral("qty") << readOnly;
    QTest::newRow("named 0/1 field is a check box") << QStringList{"selesai"} << QStringLiteral("selesai")
                                                    << (readOnly | Qt::ItemIsUserCheckable);
    QTest::newRow("read-only check box column") << QStringList() << QStringLiteral("selesai") << readOnly;
    // arsip is not in the check fields set by the test, but a bit column named editable still
    // becomes a check box.
    QTest::newRow("editable bit field is a check box") << QStringList{"arsip"} << QStringLiteral("arsip")
                                                       << (readOnly | Qt::ItemIsUserCheckable);
    QTest::newRow("read-only bit field is plain") << QStringList() << QStringLiteral("arsip") << readOnly;
}

void tst_DataSetModel::editableFlags()
{
    QFETCH(QStringList, editable);
    QFETCH(QString, field);
    QFETCH(int, flags);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM catatan ORDER BY id"));
    ds.Open();
    DataSetModel model(&ds);
    model.SetEditableFields(editable);
    model.SetCheckFields({QStringLiteral("selesai")});
    const QModelIndex cell = model.index(0, model.ColumnOf(field));
    QCOMPARE(int(model.flags(cell)), flags);
    // Check-box columns answer the check state, also read-only; other columns never.
    const bool checkBox = field == QLatin1String("selesai") || (flags & Qt::ItemIsUserCheckable);
    QCOMPARE(cell.data(Qt::CheckStateRole).isValid(), checkBox);
}

void tst_DataSetModel::inPlaceEditWritesAndPostsOnMove()
{
    // Resets catatan to the rows initTestCase inserted: id % 2 gives selesai 1, 0, 1, ELT gives
    // memo 'satu', 'dua' and NULL, and qty is 10, 20, 30.
    TestDb::Exec(QStringLiteral("UPDATE catatan SET selesai = id % 2, memo = ELT(id, 'satu', 'dua', NULL),"
                                " qty = id * 10"), kDb);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM catatan ORDER BY id"));
    ds.SetUpdateObject(&m_updCatatan);
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetEditableFields({QStringLiteral("selesai"), QStringLiteral("memo"), QStringLiteral("qty")});
    model.SetCheckFields({QStringLiteral("selesai")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const int memo = model.ColumnOf(QStringLiteral("memo"));
    // Writing a cell first moves the cursor to that row's record and starts an edit, then sets the
    // field.
    QVERIFY(model.setData(model.index(1, memo), QStringLiteral("diubah")));
    QCOMPARE(ds.RecNo(), 2); // the cursor went to the edited row
    QCOMPARE(ds.State(), DataSetState::Edit);
    QCOMPARE(model.index(1, memo).data().toString(), QStringLiteral("diubah"));
    QVERIFY(changed.count() >= 1);
    // A second cell in the same row joins the same pending edit; nothing is stored until it is
    // posted.
    QVERIFY(model.setData(model.index(1, model.ColumnOf(QStringLiteral("qty"))), QStringLiteral("25")));
    QCOMPARE(CatatanTersimpan(), QStringLiteral("1:1:satu:10,2:0:dua:20,3:1:-:30")); // not yet posted

    // A tick in another row posts the pending edit first.
    const int selesai = model.ColumnOf(QStringLiteral("selesai"));
    // Check boxes take Qt::Unchecked in CheckStateRole; moving to record 3 posts record 2's edit
    // (memo and qty 25) before the new edit starts.
    QVERIFY(model.setData(model.index(2, selesai), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(ds.RecNo(), 3);
    QCOMPARE(model.index(2, selesai).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(CatatanTersimpan(), QStringLiteral("1:1:satu:10,2:0:diubah:25,3:1:-:30"));
    // The tick on record 3 is still pending until this Post stores selesai 0.
    ds.Post();
    QCOMPARE(CatatanTersimpan(), QStringLiteral("1:1:satu:10,2:0:diubah:25,3:0:-:30"));
    QCOMPARE(ds.State(), DataSetState::Browse);
}

void tst_DataSetModel::inPlaceEditRefusals()
{
    const QString before = CatatanTersimpan();
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM catatan ORDER BY id"));
    ds.SetUpdateObject(&m_updCatatan);
    ds.Open();
    DataSetModel model(&ds);
    model.SetEditableFields({QStringLiteral("selesai"), QStringLiteral("qty")});
    model.SetCheckFields({QStringLiteral("selesai")});
    const int qty = model.ColumnOf(QStringLiteral("qty"));
    const int selesai = model.ColumnOf(QStringLiteral("selesai"));

    // A read-only column, and a check box written as text, refuse without a move.
    QVERIFY(!model.setData(model.index(2, model.ColumnOf(QStringLiteral("memo"))), QStringLiteral("x")));
    // A check-box column refuses a text value in the edit role and returns false, just like a
    // read-only column.
    QVERIFY(!model.setData(model.index(2, selesai), QStringLiteral("1"), Qt::EditRole));
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(ds.State(), DataSetState::Browse);

    // A value the field cannot take throws before the cursor moves or an edit starts.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, model.setData(model.index(2, qty), QStringLiteral("banyak")));
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(ds.State(), DataSetState::Browse);

    // With an error sink set (as the grid does) the same goes there and setData says false.
    QStringList errors;
    // With OnEditError set, the exception goes to the handler and setData returns false instead of
    // throwing.
    model.OnEditError = [&errors](const std::exception &e) { errors << QString::fromUtf8(e.what()); };
    QVERIFY(!model.setData(model.index(2, qty), QStringLiteral("banyak")));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(ds.State(), DataSetState::Browse);
    QCOMPARE(CatatanTersimpan(), before);
}

void tst_DataSetModel::fieldEditedHookDecidesTheWrite()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM catatan ORDER BY id"));
    ds.Open();
    DataSetModel model(&ds);
    model.SetEditableFields({QStringLiteral("memo"), QStringLiteral("selesai")});
    model.SetCheckFields({QStringLiteral("selesai")});
    QStringList seen;
    // The hook runs with the cursor already on the edited row and gets the new value; true lets
    // the model write it, false leaves the write to the hook.
    model.OnFieldEdited = [&](DataField &f, const QVariant &v) {
        seen << QStringLiteral("%1=%2@%3").arg(f.Name(), v.toString()).arg(ds.RecNo());
        return f.Name() == QLatin1String("memo");
    };
    // The hook returns false for selesai, so nothing is written and no edit starts, yet setData
    // still returns true.
    QVERIFY(model.setData(model.index(2, model.ColumnOf(QStringLiteral("selesai"))), Qt::Unchecked,
                          Qt::CheckStateRole));
    QCOMPARE(ds.State(), DataSetState::Browse); // the hook took it over and did nothing
    QVERIFY(model.setData(model.index(1, model.ColumnOf(QStringLiteral("memo"))), QStringLiteral("baru")));
    QCOMPARE(ds.State(), DataSetState::Edit);
    QCOMPARE(ds.FieldByName(QStringLiteral("memo"))->AsString(), QStringLiteral("baru"));
    // The check state reaches the hook as false, and each entry records the record number the
    // cursor was on.
    QCOMPARE(seen, (QStringList{QStringLiteral("selesai=false@3"), QStringLiteral("memo=baru@2")}));
    // No update object is set here, so the pending memo edit is cancelled rather than posted.
    ds.Cancel();
}

// Runs with a QCoreApplication and no widgets, since the model is tested without a view.
QTEST_GUILESS_MAIN(tst_DataSetModel)
#include "tst_datasetmodel.moc"
