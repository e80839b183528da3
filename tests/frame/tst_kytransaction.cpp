#include "KyDBModule.h"
#include "KyTransaction.h"
#include "testdb.h"
#include "testkydb.h"

#include <QtTest>
#include <optional>
#include <stdexcept>

// The transaction guard on the data module's connection: what leaves its scope
// without a commit is undone, a commit keeps it.
class tst_KyTransaction : public QObject
{
    Q_OBJECT
private:
    const QString m_dbName = QStringLiteral("tst_kytransaction");

    static int rows() { return KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM t"), ftInteger).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(m_dbName);
        KyDB->ExecSQL(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB"));
    }
    void cleanupTestCase() { TestDb::CloseKyDB(m_dbName); }
    void init() { KyDB->ExecSQL(QStringLiteral("DELETE FROM t")); }

    void scopeLeft_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<int>("kept");
        QTest::newRow("committed") << true << false << 2;
        QTest::newRow("exception before the commit") << false << true << 0;
        QTest::newRow("exception after the commit") << true << true << 2;
        QTest::newRow("left without a commit") << false << false << 0;
    }
    void scopeLeft()
    {
        QFETCH(bool, commit);
        QFETCH(bool, raise);
        QFETCH(int, kept);
        try {
            TKyTransaction transaksi;
            QVERIFY(transaksi.Active());
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
            if (commit) {
                transaksi.Commit();
                QVERIFY(!transaksi.Active());
            }
            if (raise)
                throw std::runtime_error("gagal");
        } catch (const std::runtime_error &) {
            QVERIFY(raise);
        }
        QCOMPARE(rows(), kept);
    }

    // A routine's joined transaction inside a caller's: the caller's
    // commit or rollback decides for the whole, the routine's commit commits
    // nothing of the caller's. Without a caller it is a transaction of its
    // own.
    void joinedTransaction_data()
    {
        QTest::addColumn<bool>("callerOpen");
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("innerRaises");
        QTest::addColumn<QString>("callerEnds"); // "commit", "rollback", "" (no caller)
        QTest::addColumn<int>("kept");
        QTest::newRow("inside a caller that rolls back: nothing kept")
            << true << true << false << "rollback" << 0;
        QTest::newRow("inside a caller that commits: both kept") << true << true << false << "commit" << 2;
        QTest::newRow("inside a caller, the routine fails: the caller's rollback undoes both")
            << true << false << true << "rollback" << 0;
        QTest::newRow("no caller, committed: kept") << false << true << false << "" << 1;
        QTest::newRow("no caller, left without a commit: undone") << false << false << false << "" << 0;
        QTest::newRow("no caller, the routine fails: undone") << false << false << true << "" << 0;
    }
    void joinedTransaction()
    {
        QFETCH(bool, callerOpen);
        QFETCH(bool, innerCommits);
        QFETCH(bool, innerRaises);
        QFETCH(QString, callerEnds);
        QFETCH(int, kept);
        std::optional<TKyTransaction> caller;
        if (callerOpen) {
            caller.emplace();
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
        }
        try {
            TKyTransaction routine(nullptr, TKyTransaction::Mode::Gabung);
            QCOMPARE(routine.Outermost(), !callerOpen);
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
            if (innerRaises)
                throw std::runtime_error("gagal");
            if (innerCommits)
                routine.Commit();
        } catch (const std::runtime_error &) {
            QVERIFY(innerRaises);
        }
        // The caller's transaction is still open whatever the routine did.
        QCOMPARE(KyDB->GetData(QStringLiteral("SELECT @@in_transaction"), ftInteger).toInt(), callerOpen ? 1 : 0);
        if (callerEnds == QLatin1String("commit"))
            caller->Commit();
        else if (callerEnds == QLatin1String("rollback"))
            caller->Rollback();
        QCOMPARE(rows(), kept);
    }

    void failingStatementUndoesTheEarlierOnes()
    {
        KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (5)"));
        bool raised = false;
        try {
            TKyTransaction transaksi;
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (6)"));
            KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (5)")); // duplicate key
            transaksi.Commit();
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(rows(), 1);
        // The connection is out of the transaction: a plain statement stays.
        KyDB->ExecSQL(QStringLiteral("INSERT INTO t VALUES (7)"));
        QCOMPARE(KyDB->GetData(QStringLiteral("SELECT @@in_transaction"), ftInteger).toInt(), 0);
        QCOMPARE(rows(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_KyTransaction)
#include "tst_kytransaction.moc"
