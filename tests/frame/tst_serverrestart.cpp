#include "KyDBModule.h"
#include "dataset.h"
#include "datafield.h"
#include "dbconnection.h"
#include "dberror.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"
#include "updatesql.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The test server is stopped and started again while the program edits a row
// and lists rows. Runs alone (RUN_SERIAL): every other test needs the server.
class tst_ServerRestart : public QObject
{
    Q_OBJECT
private:
    const QString m_db = QStringLiteral("tst_serverrestart");

    static bool Server(const QString &command)
    {
        const TestDb::Server s = TestDb::Settings();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KY_DB_ROOT_PASSWORD"), s.password);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../tools/dbserver.sh"),
                {command, qEnvironmentVariable("KY_TEST_DB_DATADIR"), QString::number(s.port)});
        const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // The tests' side connection lost its link too: it opens anew when next used.
        QSqlDatabase::database(QStringLiteral("testdb-side-"), false).close();
        return done;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariable("KY_TEST_DB_DATADIR").isEmpty(), "test.sh names the server's data folder");
        TestDb::OpenKyDB(m_db);
        KyDB->ExecSQL(QStringLiteral("CREATE TABLE dept (id int PRIMARY KEY, name varchar(30))"));
        KyDB->ExecSQL(QStringLiteral("INSERT INTO dept VALUES (1, 'Gudang'), (2, 'Kantor')"));
    }
    void cleanupTestCase()
    {
        Server(QStringLiteral("start"));
        TestDb::CloseKyDB(m_db);
    }

    // "Simpan" while the server is down keeps the edit and says the database
    // cannot be reached; once it runs again, refreshing a list reconnects and
    // reopens silently and the next "Simpan" writes the row.
    void editAndListAcrossARestart()
    {
        ScriptedMessages msgs;
        UpdateSql upd;
        upd.SetModifySQL(QStringLiteral("UPDATE dept SET name = :name WHERE id = :OLD_id"));
        std::unique_ptr<DataSet> ds(KyDB->GetQuery(QStringLiteral("SELECT id, name FROM dept ORDER BY id")));
        ds->SetUpdateObject(&upd);
        QPushButton simpan;
        ds->OnPostError = [&](DataSet &, const EDatabaseError &e) { KyDB->HandleDBError(&simpan, e); };
        std::unique_ptr<DataSet> list(KyDB->GetQuery(QStringLiteral("SELECT id, name FROM dept ORDER BY id")));
        ds->Edit();
        ds->FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("Gudang Baru"));

        QVERIFY(Server(QStringLiteral("stop")));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
        QCOMPARE(msgs.Texts(), QStringList{QStringLiteral("Tidak dapat terkonesi dengan database")});
        QCOMPARE(ds->State(), DataSetState::Edit);
        KyDB->RefreshData(list.get(), 0);
        QCOMPARE(msgs.Texts().mid(1), QStringList{QStringLiteral("Tidak dapat terkonesi dengan database")});

        QVERIFY(Server(QStringLiteral("start")));
        msgs.Clear();
        KyDB->RefreshData(list.get(), 0);
        QCOMPARE(msgs.Count(), 0);
        QVERIFY(list->Active());
        QCOMPARE(list->RecordCount(), 2);
        ds->Post();
        QCOMPARE(msgs.Count(), 0);
        QCOMPARE(TestDb::Exec(QStringLiteral("SELECT name FROM dept WHERE id = 1"), m_db).toString(),
                 QStringLiteral("Gudang Baru"));
    }
};

QTEST_MAIN(tst_ServerRestart)
#include "tst_serverrestart.moc"
