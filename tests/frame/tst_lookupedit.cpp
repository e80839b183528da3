#include "KyComponents.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "dbconnection.h"
#include "testdb.h"
#include "updatesql.h"

#include <QLineEdit>
#include <QtTest>

// Lookup edits keep the picked row's key beside its text: in a property of a
// plain edit, or in a second field of a data-aware edit's data set.
class tst_LookupEdit : public QObject
{
    Q_OBJECT
private:
    const QString m_dbName = QStringLiteral("tst_lookupedit");
    DbConnection m_conn;

private Q_SLOTS:
    void initTestCase()
    {
        TestDb::Recreate(m_dbName);
        TestDb::Exec("create table k (id int primary key, iddept int null, namadept varchar(30))", m_dbName);
        TestDb::Exec("insert into k values (1, null, '')", m_dbName);
        TestDb::Configure(m_conn, m_dbName);
        m_conn.Connect();
    }
    void cleanupTestCase()
    {
        m_conn.Disconnect();
        TestDb::Drop(m_dbName);
    }

    void plainEdit()
    {
        QLineEdit edit;
        QCOMPARE(GetLookupSQLValue(&edit), QString("null"));
        SetLookupValue(&edit, 42, "Keuangan");
        QCOMPARE(GetLookupValue(&edit), QVariant(QString("42")));
        QCOMPARE(GetLookupSQLValue(&edit), QString("42"));
        QCOMPARE(edit.text(), QString("Keuangan"));
        ClearLookupValue(&edit);
        QCOMPARE(GetLookupSQLValue(&edit), QString("null"));
        QVERIFY(edit.text().isEmpty());
    }

    void dataAwareEdit()
    {
        DataSet ds(&m_conn);
        UpdateSql upd;
        upd.SetModifySQL("update k set iddept = :iddept, namadept = :namadept where id = :OLD_id");
        ds.SetUpdateObject(&upd);
        ds.SetSQL("select * from k");
        ds.Open();
        DBEdit edit;
        edit.SetDataSet(&ds);
        edit.SetDataField("namadept");
        QCOMPARE(GetLookupSQLValue(&edit, "iddept"), QString("null"));
        ds.Edit();
        SetLookupValue(&edit, 7, "Gudang", "iddept");
        QCOMPARE(GetLookupSQLValue(&edit, "iddept"), QString("7"));
        QCOMPARE(ds.FieldByName("namadept")->AsString(), QString("Gudang"));
        ds.Post();
        QCOMPARE(TestDb::Exec("select concat(iddept, namadept) from k where id = 1", m_dbName).toString(), QString("7Gudang"));
        ds.Edit();
        ClearLookupValue(&edit, "iddept");
        QCOMPARE(GetLookupSQLValue(&edit, "iddept"), QString("null"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClearLookupValue(&edit, "nofield"));
        ds.Cancel();
    }
};

QTEST_MAIN(tst_LookupEdit)
#include "tst_lookupedit.moc"
