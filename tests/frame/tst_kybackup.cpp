#include "KyArchive.h"
#include "KyDBModule.h"
#include "dbconnection.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Backup to a dump or an archive, and restore from either.
class tst_KyBackup : public QObject
{
    Q_OBJECT
private:
    const QString m_src = QStringLiteral("tst_kybackup");
    const QString m_dst = QStringLiteral("tst_kybackup_restored");
    QTemporaryDir m_dir;
    QTemporaryDir m_temp; // TEMP for the program during the test
    TestDb::Server m_s;

    int rowsIn(const QString &db) { return TestDb::Exec("select count(*) from `" + db + "`.pegawai").toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TEMP", m_temp.path().toLocal8Bit());
        m_s = TestDb::Settings();
        TestDb::Recreate(m_src);
        TestDb::Exec("create table pegawai (id int primary key, nama varchar(40))", m_src);
        TestDb::Exec("insert into pegawai values (1, 'Siti'), (2, 'O''Brien \\\\ Jr')", m_src);
        KyDB = new TKyDB;
        KyDB->FTimer->stop();
    }
    void cleanupTestCase()
    {
        delete KyDB;
        KyDB = nullptr;
        TestDb::Drop(m_src);
        TestDb::Drop(m_dst);
    }

    void packedBackupRestoresIntoAnotherDatabase()
    {
        const QString target = m_dir.filePath("harian.sql");
        QVERIFY(KyDB->BackupDatabase(target, m_s.host, m_s.user, m_s.password, m_src, m_s.port, true));
        QVERIFY(QFile::exists(target + ".kwb"));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        QVERIFY(KyDB->RestoreDatabase(target + ".kwb", m_s.host, m_s.user, m_s.password, m_dst, m_s.port));
        QCOMPARE(rowsIn(m_dst), 2);
        QCOMPARE(TestDb::Exec("select nama from `" + m_dst + "`.pegawai where id = 2").toString(),
                 QString("O'Brien \\ Jr"));
    }

    void plainDumpWithUpperCaseExtension()
    {
        const QString target = m_dir.filePath("DUMP.SQL");
        QVERIFY(KyDB->BackupDatabase(target, m_s.host, m_s.user, m_s.password, m_src, m_s.port, false));
        QVERIFY(QFile(target).size() > 0);
        TestDb::Exec("drop database if exists `" + m_dst + "`");
        QVERIFY(KyDB->RestoreDatabase(target, m_s.host, m_s.user, m_s.password, m_dst, m_s.port));
        QCOMPARE(rowsIn(m_dst), 2);
    }

    void otherExtensionRunsNothing()
    {
        QFile f(m_dir.filePath("catatan.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("drop database x;");
        f.close();
        QVERIFY(!KyDB->RestoreDatabase(f.fileName(), m_s.host, m_s.user, m_s.password, m_dst, m_s.port));
        QCOMPARE(rowsIn(m_dst), 2);
    }

    void emptyOrMissingDumpDropsNothing()
    {
        QFile empty(m_dir.filePath("kosong.sql"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 KyDB->RestoreDatabase(empty.fileName(), m_s.host, m_s.user, m_s.password, m_dst, m_s.port));
        // An archive without the dump member.
        QFile other(m_dir.filePath("lain.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("x");
        other.close();
        PackBackupFiles({other.fileName()}, m_dir.filePath("lain.kwb"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, KyDB->RestoreDatabase(m_dir.filePath("lain.kwb"), m_s.host, m_s.user,
                                                                           m_s.password, m_dst, m_s.port));
        QCOMPARE(rowsIn(m_dst), 2);
    }

    void failuresAreReported()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 KyDB->BackupDatabase(m_dir.filePath("x.sql"), m_s.host, m_s.user, m_s.password + "salah",
                                                      m_src, m_s.port, true));
        QVERIFY(!QFile::exists(m_dir.filePath("x.sql.kwb")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 KyDB->BackupDatabase(m_dir.filePath("y.sql"), m_s.host, m_s.user, m_s.password,
                                                      "no_such_db", m_s.port, false));
        QFile bad(m_dir.filePath("rusak.sql"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("create table t (;\n");
        bad.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 KyDB->RestoreDatabase(bad.fileName(), m_s.host, m_s.user, m_s.password, m_dst, m_s.port));
    }

    void databaseNameIsAnIdentifier()
    {
        const QString odd = "tst_kybackup_x`; drop database tst_kybackup; --";
        QVERIFY(KyDB->BackupDatabase(m_dir.filePath("odd.sql"), m_s.host, m_s.user, m_s.password, m_src, m_s.port, false));
        QVERIFY(KyDB->RestoreDatabase(m_dir.filePath("odd.sql"), m_s.host, m_s.user, m_s.password, odd, m_s.port));
        QCOMPARE(rowsIn(m_src), 2);
        TestDb::Exec("drop database `tst_kybackup_x``; drop database tst_kybackup; --`");
    }
};

QTEST_GUILESS_MAIN(tst_KyBackup)
#include "tst_kybackup.moc"
