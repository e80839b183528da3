#include "KyDBModule.h"
#include "KyStoredProc.h"
#include "datafield.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QtTest>
#include <memory>

// The data module's query factories, refresh modes, sort, scripts and
// stored-procedure calls, against the real server.
class tst_KyDBQueries : public QObject
{
    Q_OBJECT
private:
    const QString m_dbName = QStringLiteral("tst_kydbqueries");

    std::unique_ptr<DataSet> list()
    {
        return std::unique_ptr<DataSet>(KyDB->GetQuery("select id, nama from pegawai order by nama"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(m_dbName);
    }
    void cleanupTestCase()
    {
        TestDb::CloseKyDB(m_dbName);
    }
    void init()
    {
        KyDB->ExecSQL("drop table if exists pegawai");
        KyDB->ExecSQL("create table pegawai (id int primary key, nama varchar(20))");
        KyDB->ExecSQL("insert into pegawai values (1, 'Ani'), (2, 'Budi'), (3, 'Citra'), (4, 'Dedi')");
    }

    void getQueryOpensOnlyWithText()
    {
        std::unique_ptr<DataSet> empty(KyDB->GetQuery(QString()));
        QVERIFY(!empty->Active());
        auto q = list();
        QVERIFY(q->Active());
        QCOMPARE(q->RecordCount(), 4);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, KyDB->GetQuery("select * from no_such_table"));
    }

    void refreshKeepsRowWhenItStillExists()
    {
        auto q = list();
        QVERIFY(q->Locate("id", 3));
        KyDB->ExecSQL("insert into pegawai values (5, 'Aaron')");
        KyDB->RefreshData(q.get(), 0);
        QCOMPARE(q->FieldByName("id")->AsInteger(), 3);
        QCOMPARE(q->RecordCount(), 5);
    }

    void refreshGoesToFirstRowWhenRowWasDeleted()
    {
        auto q = list();
        QVERIFY(q->Locate("id", 3));
        KyDB->ExecSQL("delete from pegawai where id = 3");
        KyDB->RefreshData(q.get(), 0);
        QCOMPARE(q->RecNo(), 1);
        QCOMPARE(q->FieldByName("nama")->AsString(), QString("Ani"));
    }

    void refreshByFirstFieldFollowsMovedRow()
    {
        auto q = list();
        QVERIFY(q->Locate("id", 2));
        QCOMPARE(q->RecNo(), 2);
        KyDB->ExecSQL("update pegawai set nama = 'Zaki' where id = 2");
        KyDB->RefreshData(q.get(), 1);
        QCOMPARE(q->FieldByName("id")->AsInteger(), 2);
        QCOMPARE(q->RecNo(), 4);
    }

    void refreshModesTwoAndThree()
    {
        auto q = list();
        q->Last();
        KyDB->RefreshData(q.get(), 2);
        QCOMPARE(q->RecNo(), 1);
        q->Last();
        KyDB->RefreshData(q.get(), 3);
        QCOMPARE(q->RecordCount(), 4);
    }

    void refreshOpensAClosedDataSet()
    {
        std::unique_ptr<DataSet> q(KyDB->GetQuery(QString()));
        q->SetSQL("select id, nama from pegawai order by id");
        KyDB->RefreshData(q.get(), 0);
        QVERIFY(q->Active());
        QCOMPARE(q->RecNo(), 1);
    }

    void refreshShowsDatabaseErrors()
    {
        ScriptedMessages msgs;
        std::unique_ptr<DataSet> q(KyDB->GetQuery(QString()));
        q->SetSQL("select * from no_such_table");
        KyDB->RefreshData(q.get(), 0);
        QVERIFY(!q->Active());
        QCOMPARE(msgs.Count(), 1);
        QVERIFY(msgs.Last().endsWith("Kode : 1146"));
    }

    void lostConnectionUnderADataSetReconnectsSilently()
    {
        ScriptedMessages msgs;
        auto q = list();
        QVERIFY(q->Locate("id", 2));
        const int id = KyDB->GetData("select connection_id()", ftInteger).toInt();
        TestDb::Exec(QStringLiteral("kill %1").arg(id));
        KyDB->RefreshData(q.get(), 0);
        QCOMPARE(msgs.Texts(), QStringList());
        QVERIFY(q->Active());
        QCOMPARE(q->RecordCount(), 4);
        QVERIFY(KyDB->GetData("select connection_id()", ftInteger).toInt() != id);
    }

    void unreachableServerIsReported()
    {
        ScriptedMessages msgs;
        auto q = list();
        const int port = KyDB->FDBCon->Port();
        const int id = KyDB->GetData("select connection_id()", ftInteger).toInt();
        KyDB->FDBCon->SetPort(1); // the link cannot be re-established
        TestDb::Exec(QStringLiteral("kill %1").arg(id));
        KyDB->RefreshData(q.get(), 0);
        QCOMPARE(msgs.Texts(), QStringList({"Database terputus, sedang mencoba koneksi ulang"}));
        QVERIFY(!KyDB->Connected());
        // Once the server answers again, the next refresh reconnects and reopens silently.
        KyDB->FDBCon->SetPort(port);
        KyDB->RefreshData(q.get(), 0);
        QCOMPARE(msgs.Count(), 1);
        QVERIFY(KyDB->Connected());
        QVERIFY(q->Active());
        QCOMPARE(q->RecordCount(), 4);
    }

    void sortToggles()
    {
        auto q = list();
        KyDB->SortDataset(q.get(), "id");
        q->Last();
        QCOMPARE(q->FieldByName("id")->AsInteger(), 4);
        KyDB->SortDataset(q.get(), "ID");
        q->First();
        QCOMPARE(q->FieldByName("id")->AsInteger(), 4); // descending now
        KyDB->SortDataset(q.get(), "nama"); // a new field keeps the direction
        q->First();
        QCOMPARE(q->FieldByName("nama")->AsString(), QString("Dedi"));
        KyDB->SortDataset(q.get(), "nama");
        q->First();
        QCOMPARE(q->FieldByName("nama")->AsString(), QString("Ani"));
    }

    void scriptStopsAtFailingStatement()
    {
        const QString script = "create table s1 (id int);\n"
                               "insert into s1 values (1);\n"
                               "insert into nope values (2);\n"
                               "insert into s1 values (3);\n";
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, KyDB->ExecScript(script, ";"));
        QCOMPARE(KyDB->GetData("select count(*), sum(id) from s1", ftInteger).toList(), QVariantList({1, 1}));
        KyDB->ExecSQL("drop table s1");
    }

    void scriptWithDelimiterBlocksAndProcedureCall()
    {
        const QString script = "drop procedure if exists sp_tambah;\n"
                               "DELIMITER $$\n"
                               "CREATE PROCEDURE sp_tambah(IN _id INTEGER, IN _nama VARCHAR(20), IN _tgl DATE)\n"
                               "BEGIN\n"
                               "  insert into pegawai values (_id, concat(_nama, '-', date_format(_tgl, '%m')));\n"
                               "END$$\n"
                               "DELIMITER ;\n";
        QVERIFY(KyDB->ExecScript(script, ";"));
        KyDB->FProc->SetStoredProcName("sp_tambah");
        KyDB->FProc->SetParam("_id", 9);
        KyDB->FProc->SetParam("_nama", "O'Brien");
        KyDB->FProc->SetParam("_tgl", QDate(2024, 3, 5));
        KyDB->FProc->ExecProc();
        QCOMPARE(KyDB->GetData("select nama from pegawai where id = 9", ftString).toString(), QString("O'Brien-03"));
        // The connection stays usable after the call.
        QCOMPARE(KyDB->GetData("select count(*) from pegawai", ftInteger).toInt(), 5);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, KyDB->FProc->SetStoredProcName("x; drop table pegawai"));
    }

    void sharedQueryUsesCaretParameters()
    {
        KyDB->FQuery->SetSQL("select nama from pegawai where id = ^id and nama <> '08:00:00'");
        KyDB->FQuery->SetParam("id", 2);
        KyDB->FQuery->Open();
        QCOMPARE(KyDB->FQuery->FieldByName("nama")->AsString(), QString("Budi"));
        KyDB->FQuery->Close();
    }
};

QTEST_MAIN(tst_KyDBQueries)
#include "tst_kydbqueries.moc"
