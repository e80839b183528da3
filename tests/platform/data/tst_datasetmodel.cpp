#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "testdb.h"
#include "updatesql.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

/// The grid model over a data set (checked by QAbstractItemModelTester) and
/// the master-detail link.
class TestDataSetModel : public QObject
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

private:
    DbConnection m_conn;
    UpdateSql m_upd;
};

static const QString kDb = QStringLiteral("tst_datasetmodel");

void TestDataSetModel::initTestCase()
{
    TestDb::Recreate(kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE lvl (idlevel int PRIMARY KEY, name varchar(20))"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO lvl VALUES (1, 'admin'), (2, 'clerk'), (3, 'guest')"), kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE hak (idlevel int, idmenu int, status tinyint(1), since date,"
                                " fee decimal(19,4), PRIMARY KEY (idlevel, idmenu))"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO hak VALUES (1, 1, 1, '2024-03-01', 1500), (1, 2, 1, NULL, 0.5),"
                                " (1, 3, 0, NULL, NULL), (2, 1, 1, NULL, NULL), (2, 2, 0, NULL, NULL)"), kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
    m_upd.SetInsertSQL(QStringLiteral("INSERT INTO hak (idlevel, idmenu, status) VALUES (:idlevel, :idmenu, :status)"));
    m_upd.SetModifySQL(QStringLiteral("UPDATE hak SET status = :status"
                                      " WHERE idlevel = :OLD_idlevel AND idmenu = :OLD_idmenu"));
    m_upd.SetDeleteSQL(QStringLiteral("DELETE FROM hak WHERE idlevel = :OLD_idlevel AND idmenu = :OLD_idmenu"));
}

void TestDataSetModel::cleanupTestCase()
{
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void TestDataSetModel::columnsAndTexts()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT idlevel, idmenu, status, since, fee FROM hak ORDER BY idlevel, idmenu"));
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0); // closed
    ds.Open();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 5);
    ds.FieldByName(QStringLiteral("idlevel"))->SetVisible(false);
    ds.FieldByName(QStringLiteral("idmenu"))->SetDisplayLabel(QStringLiteral("Menu"));
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Menu"));
    QCOMPARE(model.ColumnOf(QStringLiteral("SINCE")), 2);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("01/03/2024"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("1500"));
    QCOMPARE(model.index(0, 3).data(Qt::EditRole).toString(), QStringLiteral("1500.0000"));
    QVERIFY(!model.index(2, 3).data(Qt::EditRole).isValid());
    ds.FieldByName(QStringLiteral("status"))->SetDisplayTextFunc(
        [](const DataField &, const QVariant &v) { return v.toInt() ? QStringLiteral("yes") : QStringLiteral("no"); });
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("no"));
}

void TestDataSetModel::followsTheCursorBothWays()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy current(&model, &DataSetModel::CurrentRowChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    ds.Next();
    ds.Next();
    QCOMPARE(current.count(), 2);
    QCOMPARE(current.last().at(0).toInt(), 2);

    model.SetCurrentIndex(model.index(4, 1)); // the user selects a row
    QCOMPARE(ds.RecNo(), 5);
    QCOMPARE(current.count(), 2); // no echo back to the view

    ds.SortBy(QStringLiteral("idmenu"), false); // rows move: a reset, the current row in its new place
    QCOMPARE(resets.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), ds.RecNo() - 1);
    QCOMPARE(model.index(ds.RecNo() - 1, 1).data().toInt(), 2);
}

void TestDataSetModel::rowsInsertedRemovedAndChanged()
{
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
    ds.Insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 6);
    ds.Cancel();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 5);

    ds.Edit();
    ds.FieldByName(QStringLiteral("status"))->SetValue(0);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("0")); // the grid shows the edit
    ds.Post();

    ds.Append();
    ds.FieldByName(QStringLiteral("idlevel"))->SetValue(9);
    ds.FieldByName(QStringLiteral("idmenu"))->SetValue(1);
    ds.Post();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.index(5, 0).data().toString(), QStringLiteral("9"));
    ds.Delete();
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT COUNT(*) FROM hak WHERE idlevel = 9"), kDb).toInt(), 0);
}

void TestDataSetModel::standsStillWhileControlsAreDisabled()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    ds.Open();
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.DisableControls();
    ds.SetFilterText(QStringLiteral("idlevel = 2"));
    QCOMPARE(model.rowCount(), 5); // not told yet
    QCOMPARE(model.index(4, 0).data().toString(), QString()); // a row the data set no longer has reads empty
    ds.EnableControls();
    QCOMPARE(model.rowCount(), 2);
}

void TestDataSetModel::detailRequeriesWithTheMastersValues()
{
    DataSet master(&m_conn);
    master.SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    DataSet detail(&m_conn);
    detail.SetSQL(QStringLiteral("SELECT * FROM hak WHERE idlevel = :idlevel ORDER BY idmenu"));
    int requeries = 0;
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
    master.First(); // same level: no re-query
    QCOMPARE(requeries, 2);
    master.Last();
    QVERIFY(detail.IsEmpty());
    master.Close(); // no master row: no detail rows
    QVERIFY(detail.IsEmpty());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, detail.SetMasterSource(&master, QStringLiteral("name")));
}

void TestDataSetModel::detailFilteredByTheMastersValues()
{
    DataSet master(&m_conn);
    master.SetSQL(QStringLiteral("SELECT * FROM lvl ORDER BY idlevel"));
    master.Open();
    DataSet detail(&m_conn);
    detail.SetSQL(QStringLiteral("SELECT * FROM hak ORDER BY idlevel, idmenu"));
    detail.Open();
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
    QCOMPARE(detail.MasterSource(), nullptr);
    detail.Refresh();
}

QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
