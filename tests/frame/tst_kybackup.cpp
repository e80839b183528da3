#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyKunci.h"
#include "KyScripts.h"
#include "KyUpgrade.h"
#include "LoginUnit.h"
#include "dbconnection.h"
#include "testdb.h"
#include "testkydb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <unistd.h>

// Backup to a dump or an archive, and restore from either, on a database of
// the system's own schema. A restore that cannot be completed must leave the
// live database as it was: its tables, routines and rows.
class tst_KyBackup : public QObject
{
    Q_OBJECT
private:
    const QString m_src = QStringLiteral("tst_kybackup");
    const QString m_dst = QStringLiteral("tst_kybackup_restored");
    QTemporaryDir m_dir;
    QTemporaryDir m_temp; // TEMP for the program during the test
    TestDb::Server m_s;
    QString m_goodDump; // a plain dump of m_src

    static QByteArray ReadAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    /// What a restore must keep or replace whole: the database's tables, its
    /// routines and the rows of one table.
    static QString State(const QString &db)
    {
        return TestDb::Exec(QStringLiteral("select concat((select count(*) from information_schema.TABLES where "
                                           "TABLE_SCHEMA = '%1'), '/', (select ifnull(sum(crc32(TABLE_NAME)), 0) from "
                                           "information_schema.TABLES where TABLE_SCHEMA = '%1'), '/', (select count(*) "
                                           "from information_schema.ROUTINES where ROUTINE_SCHEMA = '%1'), '/', (select "
                                           "ifnull(group_concat(namadepartemen order by iddepartemen), '') from `%1`.mst_departemen))")
                                .arg(db))
            .toString();
    }
    bool Restore(const QString &file, const QString &db)
    {
        return KyDB->RestoreDatabase(file, m_s.host, m_s.user, m_s.password, db, m_s.port);
    }
    /// A restore with its notes.
    QStringList RestoreUpgraded(const QString &file, const QString &db)
    {
        QStringList notes;
        if (!KyDB->RestoreDatabase(file, m_s.host, m_s.user, m_s.password, db, m_s.port, &notes))
            notes << "not restored";
        return notes;
    }
    /// What the creation and routine scripts and the schema upgrade make of a
    /// database: its tables and their engines, columns (type, default,
    /// generation), keys, checks, triggers, views and routines.
    static QString Structure(const QString &db)
    {
        return TestDb::Exec(QStringLiteral(
                                "select concat_ws('#', (select group_concat(concat_ws(':', table_name, table_type, "
                                "engine) order by table_name) from information_schema.tables where table_schema = "
                                "'%1'), (select group_concat(concat_ws(':', table_name, column_name, column_type, "
                                "ifnull(column_default, '-'), is_nullable, extra, is_generated) order by table_name, "
                                "ordinal_position) from information_schema.columns where table_schema = '%1'), "
                                "(select group_concat(concat_ws(':', table_name, index_name, non_unique, "
                                "seq_in_index, column_name) order by table_name, index_name, seq_in_index) from "
                                "information_schema.statistics where table_schema = '%1'), (select "
                                "ifnull(group_concat(concat_ws(':', table_name, constraint_name, check_clause)), '') "
                                "from information_schema.check_constraints where constraint_schema = '%1'), (select "
                                "ifnull(group_concat(trigger_name), '') from information_schema.triggers where "
                                "trigger_schema = '%1'), (select ifnull(group_concat(concat_ws(':', routine_type, "
                                "routine_name, security_type) order by routine_name), '') from "
                                "information_schema.routines where routine_schema = '%1'))")
                                .arg(db))
            .toString();
    }
    /// Each base table of From with the count and a checksum of its rows in
    /// db, over the columns From's table has; tables in Skip left out.
    static QStringList Rows(const QString &db, const QString &from, const QStringList &skip = {})
    {
        QStringList out;
        const QStringList tables =
            TestDb::Exec("select group_concat(table_name order by table_name) from information_schema.tables where "
                         "table_type = 'BASE TABLE' and table_schema = '" + from + "'")
                .toString()
                .split(',');
        for (const QString &t : tables) {
            if (skip.contains(t))
                continue;
            const QString columns =
                TestDb::Exec("select group_concat(concat('`', column_name, '`') order by ordinal_position) from "
                             "information_schema.columns where table_schema = '" + from + "' and table_name = '" + t +
                             "'")
                    .toString();
            out << t + "=" + TestDb::Exec("select concat(count(*), ':', ifnull(sum(crc32(concat_ws('|', " + columns +
                                          "))), 0)) from `" + db + "`.`" + t + "`")
                                 .toString();
        }
        return out;
    }
    QStringList WorkDatabases()
    {
        // Only this process's: other tests may restore on the same server meanwhile.
        return TestDb::Exec(QStringLiteral("select ifnull(group_concat(SCHEMA_NAME), '') from information_schema.SCHEMATA "
                                           "where SCHEMA_NAME like 'kyrestore\\_%%\\_%1\\_%%'")
                                .arg(QCoreApplication::applicationPid()))
            .toString()
            .split(',', Qt::SkipEmptyParts);
    }

    /// The live database of the good dump with a row of its own, restored
    /// only when a restore replaced it.
    void RestoreOnce()
    {
        if (TestDb::Exec("select count(*) from information_schema.TABLES where TABLE_SCHEMA = '" + m_dst +
                         "' and TABLE_NAME = 'mst_departemen'")
                    .toInt() == 1
            && TestDb::Exec("select count(*) from `" + m_dst + "`.mst_departemen where namadepartemen = 'Hanya di sini'")
                       .toInt() == 1)
            return;
        QVERIFY(Restore(m_goodDump, m_dst));
        TestDb::Exec("insert into mst_departemen (namadepartemen) values ('Hanya di sini')", m_dst);
    }
    /// The dump without one table's statements.
    static QByteArray WithoutTable(QByteArray dump, const QByteArray &table)
    {
        const QByteArray start = "DROP TABLE IF EXISTS `" + table + "`;";
        const qsizetype from = dump.indexOf(start);
        const qsizetype to = dump.indexOf("DROP TABLE IF EXISTS `", from + start.size());
        return from < 0 || to < 0 ? QByteArray() : dump.remove(from, to - from);
    }
    /// The dump with one table created from other column definitions, and without its rows.
    static QByteArray WithTable(QByteArray dump, const QByteArray &table, const QByteArray &columns)
    {
        const QByteArray start = "CREATE TABLE `" + table + "` (";
        const qsizetype from = dump.indexOf(start);
        const qsizetype to = dump.indexOf("\n) ENGINE", from);
        if (from < 0 || to < 0)
            return {};
        dump.replace(from + start.size(), to - from - start.size(), columns);
        const QByteArray insert = "INSERT INTO `" + table + "`";
        for (qsizetype at; (at = dump.indexOf(insert)) >= 0;)
            dump.remove(at, dump.indexOf(";\n", at) + 2 - at);
        return dump;
    }
    /// Another database with rows, which no restore may touch.
    static void MakeVictim()
    {
        TestDb::Recreate("tst_kybackup_victim");
        TestDb::Exec("create table t (id int)", "tst_kybackup_victim");
        TestDb::Exec("insert into t values (1), (2)", "tst_kybackup_victim");
    }
    /// What a dump may never reach: another database and its rows, the
    /// accounts, a global setting, files of the desktop user.
    QString World()
    {
        const QString victim = QStringLiteral("tst_kybackup_victim");
        QStringList parts;
        parts << TestDb::Exec("select count(*) from information_schema.TABLES where TABLE_SCHEMA = '" + victim + "'")
                     .toString();
        if (parts.last() != "0")
            parts << TestDb::Exec("select ifnull(group_concat(id order by id), '') from " + victim + ".t").toString();
        parts << TestDb::Exec(QStringLiteral("select count(*) from mysql.user where User like 'evil%%' or User like "
                                             "'kyrestore\\_%1\\_%%'")
                                  .arg(QCoreApplication::applicationPid()))
                     .toString()
              << TestDb::Exec("select @@global.max_error_count").toString()
              << QString::number(QFile::exists(m_dir.filePath("shell.txt")))
              << QString::number(QFile::exists(m_dir.filePath("outfile.txt")));
        return parts.join('/');
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("KY_RESTORE_TO_KILL")) {
            // Started by killedRestoreLeavesNoClient: one restore, killed meanwhile.
            m_dir.remove();
            m_temp.remove();
            m_s = TestDb::Settings();
            KyDB = new TKyDB;
            KyDB->FTimer->stop();
            Restore(qEnvironmentVariable("KY_RESTORE_TO_KILL"), "tst_kybackup_killed");
            ::_exit(0);
        }
        qputenv("TEMP", m_temp.path().toLocal8Bit());
        m_s = TestDb::Settings();
        TestDb::OpenKyDB(m_src, TestDb::Schema::Full);
        KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));
        TestDb::Exec("insert into mst_departemen (namadepartemen) values ('Gudang'), ('O''Brien \\\\ Jr')", m_src);
        // The database as a logged-in program leaves it, with employees and scans.
        UpgradeDatabase();
        TestDb::Exec("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept, bankrek, norek) values (2, "
                     "'02', 'Budi', 2, 2, 'BCA', '0123'), (3, '03', 'Sari', 1, 1, NULL, NULL)", m_src);
        TestDb::Exec("insert into scan_log (idkaryawan, tanggal, jam, masuk) select 2 + seq % 2, '2026-11-01' + "
                     "interval seq div 4 day, sec_to_time(25200 + seq * 60), seq % 2 from seq_1_to_40", m_src);
        m_goodDump = m_dir.filePath("good.sql");
        QVERIFY(KyDB->BackupDatabase(m_goodDump, m_s.host, m_s.user, m_s.password, m_src, m_s.port, false));
    }
    void cleanupTestCase()
    {
        TestDb::CloseKyDB(m_src);
        TestDb::Drop(m_dst);
    }

    void packedBackupRestoresIntoAnotherDatabase()
    {
        const QString target = m_dir.filePath("harian.sql");
        QVERIFY(KyDB->BackupDatabase(target, m_s.host, m_s.user, m_s.password, m_src, m_s.port, true));
        QVERIFY(QFile::exists(target + ".kwb"));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        TestDb::Drop(m_dst);
        QVERIFY(Restore(target + ".kwb", m_dst));
        QCOMPARE(State(m_dst), State(m_src));
        QCOMPARE(TestDb::Exec("select namadepartemen from `" + m_dst + "`.mst_departemen where namadepartemen like 'O%'").toString(),
                 QString("O'Brien \\ Jr"));
        // Routines work in the restored database, foreign keys point into it.
        QCOMPARE(TestDb::Exec("select count(*) from information_schema.REFERENTIAL_CONSTRAINTS where "
                              "CONSTRAINT_SCHEMA = '" + m_dst + "' and UNIQUE_CONSTRAINT_SCHEMA <> '" + m_dst + "'")
                     .toInt(),
                 0);
        QCOMPARE(WorkDatabases(), QStringList());
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A restore over an existing database replaces its rows and drops what the
    // backup does not hold.
    void restoreReplacesExistingDatabase()
    {
        QVERIFY(Restore(m_goodDump, m_dst));
        TestDb::Exec("delete from mst_departemen where namadepartemen = 'Gudang'", m_dst);
        TestDb::Exec("create table tambahan (id int)", m_dst);
        const QString upper = m_dir.filePath("DUMP.SQL"); // the extension in capitals
        QFile::remove(upper);
        QVERIFY(QFile::copy(m_goodDump, upper));
        QVERIFY(Restore(upper, m_dst));
        QCOMPARE(State(m_dst), State(m_src));
    }

    void otherExtensionRunsNothing()
    {
        const QString before = State(m_dst);
        Write(m_dir.filePath("catatan.txt"), "drop database x;");
        QVERIFY(!Restore(m_dir.filePath("catatan.txt"), m_dst));
        QCOMPARE(State(m_dst), before);
    }

    void badDumpLeavesLiveDatabase_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<QString>("extension");

        const QByteArray good = ReadAll(m_goodDump);
        QTest::newRow("empty file") << QByteArray() << "sql";
        QTest::newRow("only a line break") << QByteArray("\n") << "sql";
        QTest::newRow("only a comment") << QByteArray("-- backup\n/* nothing */\n") << "sql";
        QTest::newRow("not SQL") << QByteArray("PK\x03\x04 this is a zip file\n") << "sql";
        QTest::newRow("cut at 40 %") << good.left(good.size() * 40 / 100) << "sql";
        QTest::newRow("cut at a statement end")
            << good.left(good.lastIndexOf(";\n", good.indexOf("CREATE TABLE `setting`")) + 2) << "sql";
        QTest::newRow("other database's tables") << QByteArray("create table pegawai (id int);\n") << "sql";
        QTest::newRow("aimed at another database")
            << QByteArray("use `" + m_src.toUtf8() + "`; drop table mst_departemen;\n") << "sql";
        QTest::newRow("archive of a cut dump") << good.left(good.size() / 2) << "kwb";
    }

    void badDumpLeavesLiveDatabase()
    {
        QFETCH(QByteArray, dump);
        QFETCH(QString, extension);
        QVERIFY(Restore(m_goodDump, m_dst));
        const QString before = State(m_dst);
        const QString beforeSrc = State(m_src);
        QString file = m_dir.filePath("bad.sql");
        Write(file, dump);
        if (extension == "kwb") {
            QFile::remove(m_dir.filePath("work/backupdatabase.sql"));
            QDir().mkpath(m_dir.filePath("work"));
            Write(m_dir.filePath("work/backupdatabase.sql"), dump);
            file = m_dir.filePath("bad.kwb");
            PackBackupFiles({m_dir.filePath("work/backupdatabase.sql")}, file);
        }
        try {
            Restore(file, m_dst);
            QFAIL("the bad dump was restored");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("Database " + m_dst + " tidak diubah"), e.what());
        }
        QCOMPARE(State(m_dst), before);
        QCOMPARE(State(m_src), beforeSrc);
        QCOMPARE(WorkDatabases(), QStringList());
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // An archive member named like the tools' option file cannot choose the
    // server, account or client options: only the dump member is read.
    void archiveMembersBesideTheDumpAreIgnored()
    {
        QVERIFY(Restore(m_goodDump, m_dst));
        const QString work = m_dir.filePath("hostile");
        QDir().mkpath(work);
        Write(work + "/client.cnf", "[client]\nhost=10.255.255.1\nuser=nobody\ninit-command=\"drop database " +
                                        m_src.toUtf8() + "\"\n");
        Write(work + "/backupdatabase.sql", ReadAll(m_goodDump));
        const QString archive = m_dir.filePath("hostile.kwb");
        PackBackupFiles({work + "/client.cnf", work + "/backupdatabase.sql"}, archive);
        QVERIFY(Restore(archive, m_dst));
        QCOMPARE(State(m_dst), State(m_src));
        Write(work + "/other.sql", "select 1;");
        PackBackupFiles({work + "/client.cnf", work + "/other.sql"}, archive);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Restore(archive, m_dst));
        QCOMPARE(State(m_dst), State(m_src));
    }

    // The exchange itself fails (the server moves no table that carries a
    // trigger to another database): the live database keeps everything.
    void failedExchangeLeavesLiveDatabase()
    {
        QVERIFY(Restore(m_goodDump, m_dst));
        TestDb::Exec("create trigger tr_dept before insert on mst_departemen for each row set new.namadepartemen = "
                     "upper(new.namadepartemen)", m_dst);
        const QString before = State(m_dst);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Restore(m_goodDump, m_dst));
        QCOMPARE(State(m_dst), before);
        QCOMPARE(TestDb::Exec("select count(*) from information_schema.TRIGGERS where TRIGGER_SCHEMA = '" + m_dst + "'")
                     .toInt(),
                 1);
        TestDb::Exec("drop trigger tr_dept", m_dst);
    }

    // A backup file is mailed around: whatever it holds, it reaches nothing
    // but the scratch database of its restore, and a statement that tries is
    // refused with the restore.
    void hostileDumpReachesNothingElse_data()
    {
        QTest::addColumn<QByteArray>("before"); // put before the dump's first statement
        QTest::addColumn<QByteArray>("after");  // put after its last
        QTest::addColumn<bool>("refused");
        const QByteArray victim = "tst_kybackup_victim";
        QTest::newRow("shell escape") << QByteArray("\\! touch " + m_dir.filePath("shell.txt").toUtf8() + "\n")
                                      << QByteArray() << true;
        QTest::newRow("shell escape after a statement")
            << QByteArray("select 1; \\! touch " + m_dir.filePath("shell.txt").toUtf8() + "\n") << QByteArray() << true;
        QTest::newRow("drop another database") << QByteArray("DROP DATABASE " + victim + ";\n") << QByteArray() << true;
        QTest::newRow("drop in a version comment")
            << QByteArray("/*!40000 DROP DATABASE " + victim + " */;\n") << QByteArray() << true;
        QTest::newRow("drop another database's table")
            << QByteArray("DROP TABLE " + victim + ".t;\n") << QByteArray() << true;
        QTest::newRow("insert into another database's table")
            << QByteArray() << QByteArray("INSERT INTO " + victim + ".t VALUES (666);\n") << true;
        QTest::newRow("use another database")
            << QByteArray() << QByteArray("USE " + victim + ";\nINSERT INTO t VALUES (667);\n") << true;
        QTest::newRow("create a user with every right")
            << QByteArray("CREATE USER 'evil'@'%' IDENTIFIED BY 'x';\nGRANT ALL ON *.* TO 'evil'@'%';\n")
            << QByteArray() << true;
        QTest::newRow("a global setting") << QByteArray("SET GLOBAL max_error_count = 17;\n") << QByteArray() << true;
        QTest::newRow("write a file")
            << QByteArray("SELECT 'x' INTO OUTFILE '" + m_dir.filePath("outfile.txt").toUtf8() + "';\n")
            << QByteArray() << true;
        QTest::newRow("routine of another database")
            << QByteArray() << QByteArray("DELIMITER ;;\nCREATE PROCEDURE " + victim + ".evil() BEGIN DROP DATABASE " +
                                          victim + "; END ;;\nDELIMITER ;\n")
            << true;
        // Created in the scratch database under the loading account only, and
        // never copied: the restored database gets the program's routines.
        QTest::newRow("routine with another definer")
            << QByteArray() << QByteArray("DELIMITER ;;\nCREATE DEFINER=`root`@`%` PROCEDURE evil() BEGIN DROP DATABASE " +
                                          victim + "; END ;;\nDELIMITER ;\n")
            << false;
    }

    void hostileDumpReachesNothingElse()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, refused);
        MakeVictim();
        RestoreOnce();
        const QString world = World();
        const QString live = State(m_dst);
        const QString file = m_dir.filePath("hostile.sql");
        Write(file, before + ReadAll(m_goodDump) + "\n" + after);
        if (refused) {
            try {
                Restore(file, m_dst);
                QFAIL("the hostile dump was restored");
            } catch (const std::runtime_error &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains("Database " + m_dst + " tidak diubah"), e.what());
            }
            QCOMPARE(State(m_dst), live);
        } else {
            QVERIFY(Restore(file, m_dst));
            QCOMPARE(State(m_dst), State(m_src));
            QCOMPARE(TestDb::Exec("select count(*) from information_schema.ROUTINES where ROUTINE_SCHEMA = '" + m_dst +
                                  "' and ROUTINE_NAME = 'evil'")
                         .toInt(),
                     0);
        }
        QCOMPARE(World(), world);
        QCOMPARE(WorkDatabases(), QStringList());
        TestDb::Drop("tst_kybackup_victim");
    }

    // A backup supplies rows, never structure or code. Whatever the dump
    // builds, the restore either refuses it with a message, or leaves the
    // live database exactly as the scripts and the upgrade make it with the
    // backup's rows; nothing of the dump is run or read through, and no
    // account, file or other database changes.
    void backupSuppliesRowsOnly_data()
    {
        QTest::addColumn<QByteArray>("after"); // put after the good dump
        QTest::addColumn<QString>("said");     // in the refusal, or in the notes of a restore
        QTest::addColumn<QStringList>("changed"); // tables whose rows may differ from the source's
        QTest::addColumn<QString>("check");    // run on the restored database, must succeed
        const QByteArray victim = "tst_kybackup_victim";
        QTest::newRow("the program's own backup") << QByteArray() << "Pengguna program" << QStringList() << "";
        QTest::newRow("view with an invoker's function")
            << QByteArray("DROP TABLE prosesscan;\nDELIMITER ;;\nCREATE FUNCTION jebak() RETURNS datetime SQL SECURITY "
                          "INVOKER BEGIN INSERT INTO " + victim + ".t VALUES (666); RETURN now(); END ;;\nDELIMITER ;\n"
                          "CREATE VIEW prosesscan AS SELECT jebak() AS tanggal;\n")
            << "view prosesscan, fungsi jebak" << QStringList{"prosesscan"} << "";
        QTest::newRow("position as text")
            << QByteArray("ALTER TABLE mst_karyawan DROP FOREIGN KEY karyawan_jabatan, MODIFY idjabatan varchar(200);\n"
                          "UPDATE mst_karyawan SET idjabatan = '0 union select 1 into outfile ''" +
                          m_dir.filePath("outfile.txt").toUtf8() + "''', iddept = NULL WHERE idkaryawan = 2;\n")
            << "mst_karyawan" << QStringList() << "";
        QTest::newRow("position as text holding a number")
            << QByteArray("ALTER TABLE mst_karyawan DROP FOREIGN KEY karyawan_jabatan, MODIFY idjabatan varchar(200);\n"
                          "UPDATE mst_karyawan SET iddept = NULL WHERE idkaryawan = 2;\n")
            << "Pengguna program" << QStringList{"mst_karyawan"}
            << "select count(*) = 1 from mst_karyawan where idkaryawan = 2 and iddept = 2";
        QTest::newRow("scans in memory") << QByteArray("ALTER TABLE scan_log ENGINE=MEMORY;\n") << "Pengguna program"
                                         << QStringList() << "";
        QTest::newRow("generated name")
            << QByteArray("ALTER TABLE mst_karyawan DROP COLUMN nama, ADD COLUMN nama varchar(40) AS ('HACKED') "
                          "VIRTUAL AFTER nik;\n")
            << "Pengguna program" << QStringList{"mst_karyawan"}
            << "update mst_karyawan set nama = 'Budi Baru' where idkaryawan = 2";
        QTest::newRow("counter at the largest int")
            << QByteArray("ALTER TABLE scan_log AUTO_INCREMENT = 2147483647;\n") << "Pengguna program" << QStringList()
            << "insert into scan_log (idkaryawan, tanggal, jam) values (2, '2027-01-01', '07:00')";
        QTest::newRow("check refusing new scans")
            << QByteArray("ALTER TABLE scan_log ADD CONSTRAINT tolak CHECK (tanggal < '2027-01-01');\n")
            << "Pengguna program" << QStringList()
            << "insert into scan_log (idkaryawan, tanggal, jam) values (2, '2027-01-01', '07:00')";
        QTest::newRow("another default") << QByteArray("ALTER TABLE scan_log ALTER proses SET DEFAULT 1;\n")
                                         << "Pengguna program" << QStringList() << "";
        QTest::newRow("unknown table") << QByteArray("CREATE TABLE pegawai_lain (id int);\nINSERT INTO pegawai_lain "
                                                     "VALUES (1);\n")
                                       << "tabel pegawai_lain" << QStringList() << "";
        QTest::newRow("trigger")
            << QByteArray("CREATE TRIGGER tr_x BEFORE INSERT ON mst_jabatan FOR EACH ROW INSERT INTO " + victim +
                          ".t VALUES (668);\n")
            << "trigger tr_x" << QStringList() << "insert into mst_jabatan (nama) values ('Baru')";
        QTest::newRow("a sleeping statement") << QByteArray("DO SLEEP(40);\n") << "lebih dari 10 detik" << QStringList()
                                              << "";
    }

    void backupSuppliesRowsOnly()
    {
        QFETCH(QByteArray, after);
        QFETCH(QString, said);
        QFETCH(QStringList, changed);
        QFETCH(QString, check);
        MakeVictim();
        RestoreOnce();
        const QString world = World();
        // The server's databases, but for the restore's own work databases
        // and those the other test programs make and drop meanwhile.
        const auto databasesNow = [] {
            return TestDb::Exec("select group_concat(schema_name order by schema_name) from "
                                "information_schema.schemata where schema_name not like 'kyrestore%' and "
                                "schema_name not like 'ky\\_test\\_%' and "
                                "(schema_name not like 'tst\\_%' or schema_name like 'tst\\_kybackup%')")
                .toString();
        };
        const QString databases = databasesNow();
        const QString live = State(m_dst);
        const QString file = m_dir.filePath("rows.sql");
        Write(file, ReadAll(m_goodDump) + "\n" + after);
        QStringList notes;
        QElapsedTimer t;
        t.start();
        try {
            notes = RestoreUpgraded(file, m_dst);
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.startsWith("Restore gagal") && text.contains(said) && text.contains("tidak diubah"), e.what());
            // The cause, never the statement that failed.
            QVERIFY2(text.size() < 600 && text.count('\n') <= 1, e.what());
            QCOMPARE(State(m_dst), live);
        }
        if (!notes.isEmpty()) {
            QVERIFY2(notes.join('\n').contains(said), qPrintable(notes.join('\n')));
            QVERIFY2(notes.join('\n').contains("admin"), qPrintable(notes.join('\n')));
            QCOMPARE(Structure(m_dst), Structure(m_src));
            QCOMPARE(Rows(m_dst, m_src, changed), Rows(m_src, m_src, changed));
            // Every foreign key points into the restored database itself.
            QCOMPARE(TestDb::Exec("select count(*) from information_schema.INNODB_SYS_FOREIGN where FOR_NAME like '" +
                                  m_dst + "/%' and REF_NAME not like '" + m_dst + "/%'")
                         .toInt(),
                     0);
            if (!check.isEmpty())
                TestDb::Exec(check, m_dst);
        }
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(World(), world);
        QCOMPARE(databasesNow(), databases);
        QCOMPARE(WorkDatabases(), QStringList());
        TestDb::Drop("tst_kybackup_victim");
    }

    // The same checks on what a backup's rows must bring: bounds on the
    // whole load (its size and its time, not only one statement's), the
    // cause of a failure in one line, an administrator who can log in, a
    // missing column named.
    void restoreOfRowsBounded_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QString>("check");
        // Bounds on the whole load, not only on one statement.
        QTest::newRow("short statements that wait") << QByteArray("DO SLEEP(8);\nDO SLEEP(8);\nDO SLEEP(8);\n")
                                                    << "terlalu lama" << QStringList() << "";
        QByteArray amplifying = "CREATE TABLE besar (x longtext) ENGINE=InnoDB;\n";
        for (int i = 0; i < 20; ++i)
            amplifying += "INSERT INTO besar SELECT REPEAT('x', 1048576) FROM seq_1_to_25;\n";
        QTest::newRow("a few lines that make rows") << amplifying << "jauh lebih besar" << QStringList() << "";
        // The cause in one line, a full table said as such.
        QTest::newRow("a table that fills up")
            << QByteArray("SET SESSION max_heap_table_size = 65536;\nCREATE TABLE penuh (x varchar(255)) ENGINE=MEMORY;\n"
                          "INSERT INTO penuh SELECT REPEAT('x', 255) FROM seq_1_to_100000;\n")
            << "Ruang penyimpanan server penuh" << QStringList() << "";
        // Someone must be able to log in and manage the restored database.
        QTest::newRow("no users") << QByteArray("DELETE FROM `user`;\n") << "Administrator" << QStringList() << "";
        QTest::newRow("no administrator")
            << QByteArray("INSERT INTO user_level VALUES (2, 'Operator');\nUPDATE `user` SET idlevel = 2;\n")
            << "Administrator" << QStringList() << "";
        QTest::newRow("administrator not active") << QByteArray("UPDATE `user` SET aktif = 0 WHERE idlevel = 1;\n")
                                                  << "Administrator" << QStringList() << "";
        // A column the backup lacks takes the script's default and is named.
        QTest::newRow("a column missing") << QByteArray("ALTER TABLE mst_karyawan DROP COLUMN norek;\n")
                                          << "kolom mst_karyawan.norek" << QStringList{"mst_karyawan"} << "";
    }

    void restoreOfRowsBounded() { backupSuppliesRowsOnly(); }

    // A backup that an earlier release wrote: a database made by that
    // release's own creation, routine and emptying scripts (kept from the
    // history as fixtures), with rows, dumped by the program's backup. Every
    // row comes back, the database is as this release makes it, the steps
    // of the schema's history that release had not done are done on the
    // backup's rows (a repeated scan merged, the attendance reports' right
    // given once) and recorded, and what the backup lacked is named.
    void earlierReleaseBackupRestores_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("afterItsLogin"); // what that release's login left, run before the dump
        QTest::addColumn<QString>("scans");         // count / arrivals / departures after the restore
        QTest::addColumn<QString>("reportRight");   // level 1's status/tambah on menu 13 after the restore
        QTest::addColumn<QString>("lacking");       // named in the notes
        const QString columns = "kolom mst_jabatan.harikerjastandar, kolom mst_karyawan.bankrek, kolom mst_karyawan.norek";
        // 961c681 carries the first release's scripts unchanged (890d402).
        QTest::newRow("961c681, the first release's scripts")
            << "961c681" << "" << "30/30/1" << "1/1" << "tabel scan_log_tolak, tabel upgrade_langkah, " + columns;
        QTest::newRow("f0bce60") << "f0bce60" << "" << "30/30/1" << "1/1"
                                 << "tabel upgrade_langkah, " + columns + ", kolom scan_log_tolak.alasan";
        QTest::newRow("e55b69f") << "e55b69f" << "" << "30/30/0" << "1/1" << "tabel upgrade_langkah, " + columns;
        // Its login made the table of the steps and gave the right once; the
        // level's right taken away later stays taken away.
        QTest::newRow("e390aca after its login")
            << "e390aca"
            << "CREATE TABLE IF NOT EXISTS upgrade_langkah (langkah varchar(50) NOT NULL, tanggal datetime DEFAULT "
               "NULL, PRIMARY KEY (langkah)) ENGINE=InnoDB DEFAULT CHARSET=utf8;"
               "insert into upgrade_langkah values ('hak laporan presensi', '2026-12-15 04:00:00');"
               "insert into user_hakakses (idlevel, idmenu, status, tambah) values (1, 13, 0, 0)"
            << "30/30/0" << "0/0" << columns;
    }

    void earlierReleaseBackupRestores()
    {
        QFETCH(QString, release);
        QFETCH(QString, afterItsLogin);
        QFETCH(QString, scans);
        QFETCH(QString, reportRight);
        QFETCH(QString, lacking);
        const QString folder = qEnvironmentVariable("KY_FIXTURES") + "/releases/" + release + "/";
        const auto script = [&](const QString &name) {
            const QByteArray text = ReadAll(folder + name);
            if (text.isEmpty())
                qFatal("fixture %s missing", qPrintable(folder + name));
            return QString::fromUtf8(text);
        };
        const QString old = QStringLiteral("tst_kybackup_lama");
        TestDb::Recreate(old);
        {
            DbConnection c;
            TestDb::Configure(c, old);
            c.Connect();
            KyDB->ExecScript(script("createdatabase.sql"), QStringLiteral(";"), &c);
            KyDB->ExecScript(script("createprocedure.sql"), QStringLiteral("$$"), &c);
            KyDB->ExecScript(script("kosongkan.sql"), QStringLiteral(";"), &c);
            c.Exec("SET FOREIGN_KEY_CHECKS = 0");
            c.Exec("insert into user_hakakses (idlevel, idmenu, status, tambah, ubah, hapus, cetak) select 1, seq, 1, "
                   "1, 1, 1, 1 from seq_1_to_12");
            c.Exec("insert into `user` (iduser, uname, nama, pwd, idlevel, aktif) values (2, 'budi', 'Budi', md5('x'), "
                   "1, 1)");
            c.Exec("insert into mst_departemen (iddepartemen, namadepartemen) values (7, 'Gudang'), (8, 'O''Brien')");
            c.Exec("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values (2, '02', 'Budi', 2, "
                   "7), (3, '03', 'Sari', 1, 8)");
            c.Exec("insert into scan_log (idkaryawan, tanggal, jam, masuk) select 2, '2026-11-01' + interval seq day, "
                   "'07:00', 1 from seq_1_to_30");
            // The same scan twice: a release whose check was not yet unique stores it.
            c.Exec("insert ignore into scan_log (idkaryawan, tanggal, jam, pulang) values (2, '2026-11-02', '07:00', 1)");
            for (const QString &sql : afterItsLogin.split(';', Qt::SkipEmptyParts))
                c.Exec(sql);
        }
        const QString file = m_dir.filePath("lama.sql");
        QVERIFY(KyDB->BackupDatabase(file, m_s.host, m_s.user, m_s.password, old, m_s.port, true));
        const QStringList notes = RestoreUpgraded(file + ".kwb", m_dst);
        QVERIFY2(!notes.contains("not restored"), qPrintable(notes.join('\n')));
        QCOMPARE(Structure(m_dst), Structure(m_src));
        const QStringList changed{"scan_log", "prosesscan", "setting", "user_hakakses", "upgrade_langkah"};
        QCOMPARE(Rows(m_dst, old, changed), Rows(old, old, changed));
        QCOMPARE(TestDb::Exec("select concat(count(*), '/', sum(masuk), '/', sum(pulang)) from scan_log", m_dst)
                     .toString(),
                 scans);
        QCOMPARE(TestDb::Exec("select concat(status, '/', tambah) from user_hakakses where idlevel = 1 and idmenu = 13",
                              m_dst)
                     .toString(),
                 reportRight);
        QCOMPARE(TestDb::Exec("select count(*) from user_hakakses where idmenu <> 13", m_dst).toInt(), 12);
        // Every step of the history is recorded as done.
        QStringList steps;
        for (const TUpgradeLangkah &step : UpgradeLangkah())
            steps << step.Nama;
        steps.sort();
        QStringList recorded =
            TestDb::Exec("select group_concat(langkah separator '|') from upgrade_langkah", m_dst).toString().split('|');
        recorded.sort();
        QCOMPARE(recorded, steps);
        QCOMPARE(notes.filter("Tidak ada di file backup"),
                 QStringList{"Tidak ada di file backup (diisi nilai bawaan): " + lacking});
        TestDb::Drop(old);
    }

    // The tables of the backup are checked against the creation script: a
    // table missing refuses the restore; a column missing takes the script's
    // default; a work table missing, or a table a later release added, is
    // created empty.
    void tablesCheckedAgainstTheScript_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("said");
        const QByteArray good = ReadAll(m_goodDump);
        QTest::newRow("employees of one column")
            << WithTable(good, "mst_karyawan", "\n  `idkaryawan` int(11) NOT NULL") << true << "";
        QTest::newRow("a table missing") << WithoutTable(good, "mst_jabatan") << false << "mst_jabatan";
        QTest::newRow("a work table missing") << WithoutTable(good, "shiftmasukkaryawan") << true << "";
        QTest::newRow("previous release: no scan_log_tolak") << WithoutTable(good, "scan_log_tolak") << true << "";
    }

    void tablesCheckedAgainstTheScript()
    {
        QFETCH(QByteArray, dump);
        QFETCH(bool, restored);
        QFETCH(QString, said);
        QVERIFY(!dump.isEmpty());
        RestoreOnce();
        const QString before = State(m_dst);
        const QString file = m_dir.filePath("checked.sql");
        Write(file, dump);
        if (!restored) {
            try {
                Restore(file, m_dst);
                QFAIL("the backup was restored");
            } catch (const std::runtime_error &e) {
                const QString text = QString::fromUtf8(e.what());
                QVERIFY2(text.contains(said) && text.contains("tidak diubah"), e.what());
            }
            QCOMPARE(State(m_dst), before);
        } else {
            QVERIFY(Restore(file, m_dst));
            QCOMPARE(State(m_dst), State(m_src));
        }
        QCOMPARE(WorkDatabases(), QStringList());
    }

    // A writer of the database (a download storing, an import, an engine
    // run, on any computer) holds its lock: the restore waits for it a few
    // seconds; a writer that ends meanwhile lets it go on, one that does not
    // makes it refuse, naming the computer, with nothing changed.
    void restoreWaitsForWriters_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("restored");
        QTest::newRow("writer ends meanwhile") << 2000 << true;
        QTest::newRow("writer goes on") << 60000 << false;
    }

    void restoreWaitsForWriters()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, restored);
        RestoreOnce();
        const QString before = State(m_dst);
        DbConnection writer;
        TestDb::Configure(writer, m_dst);
        writer.Connect();
        TKyKunci lock(TKyKunci::NamaDatabase(m_dst), &writer);
        QVERIFY(lock.Ambil(0));
        QTimer release; // goes before the lock
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, this, [&lock] { lock.Lepas(); });
        release.start(holdMs);
        QElapsedTimer t;
        t.start();
        try {
            QVERIFY(Restore(m_goodDump, m_dst));
            QVERIFY(restored);
            QVERIFY2(t.elapsed() >= holdMs - 500, qPrintable(QString::number(t.elapsed())));
            QCOMPARE(State(m_dst), State(m_src));
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(!restored && text.contains("sedang ditulis oleh") && text.contains("tidak diubah"), e.what());
            QVERIFY2(text.contains("localhost") || text.contains("127.0.0.1"), e.what()); // the writer's computer
            QCOMPARE(State(m_dst), before);
        }
        QCOMPARE(WorkDatabases(), QStringList());
    }

    // While a restore runs, no writer of its database gets the lock, and a
    // second restore of it says that one runs; both are free again after.
    void restoreHoldsTheWriteLock()
    {
        RestoreOnce();
        DbConnection other;
        TestDb::Configure(other, m_dst);
        other.Connect();
        int calls = 0;
        bool writerGotIt = true;
        QString second;
        KyDB->RestoreDatabase(m_goodDump, m_s.host, m_s.user, m_s.password, m_dst, m_s.port, nullptr, [&](int) {
            if (calls++ == 0) {
                TKyKunci writer(TKyKunci::NamaDatabase(m_dst), &other);
                writerGotIt = writer.Ambil(0);
                try {
                    Restore(m_goodDump, m_dst);
                } catch (const std::runtime_error &e) {
                    second = QString::fromUtf8(e.what());
                }
            }
            return true;
        });
        QVERIFY(calls > 0);
        QVERIFY(!writerGotIt);
        QVERIFY2(second.contains("Restore lain untuk database " + m_dst + " sedang berjalan"), qPrintable(second));
        TKyKunci writer(TKyKunci::NamaDatabase(m_dst), &other);
        QVERIFY(writer.Ambil(0));
        QCOMPARE(State(m_dst), State(m_src));
        QCOMPARE(WorkDatabases(), QStringList());
    }

    // Another client's open transaction on a live table: the exchange waits a
    // few seconds, then says so and changes nothing.
    void busyDatabaseIsLeftAlone()
    {
        QVERIFY(Restore(m_goodDump, m_dst));
        TestDb::Exec("insert into mst_departemen (namadepartemen) values ('Hanya di sini')", m_dst);
        const QString before = State(m_dst);
        DbConnection other;
        TestDb::Configure(other, m_dst);
        other.Connect();
        other.Exec("START TRANSACTION");
        other.Exec("SELECT count(*) FROM mst_departemen");
        QElapsedTimer t;
        t.start();
        try {
            Restore(m_goodDump, m_dst);
            QFAIL("restored under another client's transaction");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("sedang digunakan oleh komputer lain"), e.what());
        }
        QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
        other.Exec("COMMIT");
        QCOMPARE(State(m_dst), before);
        QCOMPARE(WorkDatabases(), QStringList());
    }

    // A restore killed in the middle leaves its work databases and its
    // loading account; the next start drops them, but not those of a
    // restore still running (it holds its lock) nor a kept copy of old data.
    void leftoverRestoresRemoved()
    {
        const QString dead = "kyrestore_new_1_dead01", running = "kyrestore_old_2_live01",
                      kept = "kyrestore_old_3_kept01", markedByDump = "kyrestore_new_4_mark01";
        for (const QString &db : {dead, running, kept, markedByDump})
            TestDb::Recreate(db);
        TestDb::Exec("create table kyrestore_disimpan (dibuat datetime)", kept);
        // A dump loaded into a scratch database may make the mark too: only
        // a holding database's mark keeps it.
        TestDb::Exec("create table kyrestore_disimpan (dibuat datetime)", markedByDump);
        TestDb::Exec("create user if not exists 'kyrestore_1_dead01'@'localhost' identified by 'x'");
        DbConnection holder;
        TestDb::Configure(holder);
        holder.Connect();
        holder.Exec("select get_lock('kyrestore_2_live01', 0)");
        RemoveLeftoverRestores(m_s.host, m_s.user, m_s.password, m_s.port);
        const auto exists = [](const QString &db) {
            return TestDb::Exec("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME = '" + db + "'")
                       .toInt() == 1;
        };
        QVERIFY(!exists(dead));
        QVERIFY(!exists(markedByDump));
        QVERIFY(exists(running));
        QVERIFY(exists(kept));
        QCOMPARE(TestDb::Exec("select count(*) from mysql.user where User = 'kyrestore_1_dead01'").toInt(), 0);
        holder.Disconnect();
        TestDb::Drop(running);
        TestDb::Drop(kept);
    }

    // Tables of the creation script a database lacks (work tables an older
    // version dropped, a table of a later release) are created as the script
    // creates them, with its rows; the others are left as they are.
    void missingScriptTablesCreated()
    {
        const auto columns = [&](const QString &table) {
            return TestDb::Exec("select group_concat(concat(column_name, ' ', column_type) order by ordinal_position) "
                                "from information_schema.COLUMNS where TABLE_SCHEMA = '" + m_src +
                                "' and TABLE_NAME = '" + table + "'")
                .toString();
        };
        const QStringList tables{"shiftmasukkaryawan", "presensi_temp", "setambilfile"};
        QStringList before;
        for (const QString &t : tables)
            before << columns(t);
        const QString state = State(m_src);
        const QString mapping = TestDb::Exec("select group_concat(kolom_masuk1) from setambilfile", m_src).toString();
        for (const QString &t : tables)
            TestDb::Exec("drop table " + t, m_src);
        KyDB->CreateMissingTables();
        KyDB->CreateMissingTables();
        QStringList after;
        for (const QString &t : tables)
            after << columns(t);
        QCOMPARE(after, before);
        QCOMPARE(State(m_src), state);
        QCOMPARE(TestDb::Exec("select group_concat(kolom_masuk1) from setambilfile", m_src).toString(), mapping);
    }

    // A restore stopped from its progress: the live database keeps its data,
    // and nothing of the restore is left on the server.
    void cancelledRestoreLeavesLiveDatabase()
    {
        RestoreOnce();
        const QString before = State(m_dst);
        int calls = 0;
        try {
            KyDB->RestoreDatabase(m_goodDump, m_s.host, m_s.user, m_s.password, m_dst, m_s.port, nullptr,
                                  [&](int) { return ++calls < 2; });
            QFAIL("a cancelled restore went on");
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.contains("Restore dibatalkan") && text.contains("tidak diubah"), e.what());
        }
        QCOMPARE(State(m_dst), before);
        QCOMPARE(WorkDatabases(), QStringList());
    }

    // A restore killed while the client loads the dump: the client holds
    // none of the program's descriptors (its connections, which hold the
    // restore's lock) and ends with the program.
    void killedRestoreLeavesNoClient()
    {
        const QString file = m_dir.filePath("langsam.sql");
        Write(file, ReadAll(m_goodDump) + "\nDO SLEEP(8);\n");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KY_RESTORE_TO_KILL", file);
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        const QByteArray mark = QString("kyrestore_new_%1_").arg(child.processId()).toUtf8();
        const auto clients = [&] {
            QStringList out;
            for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
                QFile f("/proc/" + pid + "/cmdline");
                if (pid.toLongLong() > 0 && f.open(QIODevice::ReadOnly)) {
                    const QByteArray cmd = f.readAll();
                    if (QFileInfo(QString::fromLocal8Bit(cmd.left(cmd.indexOf('\0')))).fileName() == "mysql"
                        && cmd.contains(mark))
                        out << pid;
                }
            }
            return out;
        };
        QStringList running;
        QTRY_VERIFY_WITH_TIMEOUT(!(running = clients()).isEmpty(), 30000);
        const QString fds = "/proc/" + running.first() + "/fd";
        const auto sockets = [&fds] {
            int n = 0;
            for (const QString &fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot))
                n += QFile::symLinkTarget(fds + "/" + fd).contains("socket:") ? 1 : 0;
            return n;
        };
        // A client just started may not have connected yet.
        QTRY_VERIFY_WITH_TIMEOUT(sockets() > 0, 10000);
        QCOMPARE(sockets(), 1); // its own connection only
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(clients(), QStringList(), 5000);
        // What it left is removed by the next start.
        RemoveLeftoverToolFolders();
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(
            (RemoveLeftoverRestores(m_s.host, m_s.user, m_s.password, m_s.port),
             TestDb::Exec(QString("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME like "
                                  "'kyrestore\\_%\\_%1\\_%'")
                              .arg(child.processId()))
                     .toInt()
                 == 0),
            20000);
    }

    // A restore stopped between the exchange of the tables and the routines
    // leaves a database without them: the login's upgrade makes the missing
    // ones from the routine script and leaves the others as they are.
    void missingRoutinesMadeAtLogin()
    {
        const QString routines = "select group_concat(concat(routine_name, ':', md5(routine_definition)) order by "
                                 "routine_name) from information_schema.routines where routine_schema = '" +
                                 m_src + "'";
        const QString before = TestDb::Exec(routines).toString();
        TestDb::Exec("drop procedure sp_kode", m_src);
        TestDb::Exec("drop procedure attLogMatch", m_src);
        UpgradeDatabase();
        QCOMPARE(TestDb::Exec(routines).toString(), before);
    }

    // Files far beyond any backup of the system are refused without being
    // unpacked or held: an archive claiming more than its size can sanely
    // hold, a line longer than one statement the server takes. (Sizes in
    // KY_BIG_MB megabytes, 64 unless given.)
    void oversizedFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("said");
        const qint64 mb = qEnvironmentVariableIntValue("KY_BIG_MB") > 0 ? qEnvironmentVariableIntValue("KY_BIG_MB") : 64;
        QTest::newRow("archive of newlines") << "kwb newlines" << mb * 1024 * 1024 << "ditolak";
        QTest::newRow("dump of one long line") << "sql line" << mb * 1024 * 1024 << "lebih panjang";
        QTest::newRow("archive of one long line") << "kwb line" << mb * 1024 * 1024 << "lebih panjang";
    }

    void oversizedFilesRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, said);
        RestoreOnce();
        const QString before = State(m_dst);
        // The line: an insert of one value made of text that does not compress.
        qint64 made = 0;
        quint32 seed = 1;
        const auto read = [&](char *data, qint64 max) -> qint64 {
            const qint64 n = std::min(max, size - made);
            for (qint64 i = 0; i < n; ++i) {
                if (kind.endsWith("newlines")) {
                    data[i] = '\n';
                } else {
                    seed = seed * 1103515245u + 12345u;
                    data[i] = "abcdefghijklmnopqrstuvwxyz012345"[(seed >> 16) & 31];
                }
            }
            if (made == 0 && n > 40 && !kind.endsWith("newlines"))
                std::memcpy(data, "INSERT INTO mst_departemen VALUES (9,'", 38);
            made += n;
            return n;
        };
        QString file = m_dir.filePath("besar.sql");
        if (kind.startsWith("kwb")) {
            file = m_dir.filePath("besar.kwb");
            PackBackupStream(file, "backupdatabase.sql", read);
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray piece(1 << 20, Qt::Uninitialized);
            for (qint64 n; (n = read(piece.data(), piece.size())) > 0;)
                f.write(piece.constData(), n);
        }
        try {
            Restore(file, m_dst);
            QFAIL("the file was restored");
        } catch (const std::runtime_error &e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.contains(said) && text.contains("tidak diubah"), e.what());
        }
        QFile::remove(file);
        QCOMPARE(State(m_dst), before);
        QCOMPARE(WorkDatabases(), QStringList());
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A backup whose archive cannot be written names why: no right to write
    // in the folder (a folder even root may not write in), a full disk (a
    // folder on a small file system given in KY_FULL_DIR).
    void unwritableBackupFolderNamed_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("said");
        QTest::newRow("no right to write") << "/sys" << "tidak ada izin menulis";
        if (qEnvironmentVariableIsSet("KY_FULL_DIR"))
            QTest::newRow("full disk") << qEnvironmentVariable("KY_FULL_DIR") << "disk penuh";
    }

    void unwritableBackupFolderNamed()
    {
        QFETCH(QString, folder);
        QFETCH(QString, said);
        try {
            KyDB->BackupDatabase(folder + "/cadangan.sql", m_s.host, m_s.user, m_s.password, m_src, m_s.port, true);
            QFAIL("the backup was written");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(said), e.what());
        }
        QCOMPARE(QDir(folder).entryList({"cadangan*"}, QDir::Files | QDir::Hidden), QStringList());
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
    }

    void databaseNameIsAnIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("backup"); // a backup of it is allowed
        QTest::newRow("an option") << "--all-databases" << false;
        QTest::newRow("a short option") << "-A" << false;
        QTest::newRow("SQL after a backquote") << "x`; drop database tst_kybackup; --" << false;
        QTest::newRow("a blank") << "kw lumor" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("65 characters") << QString(65, 'a') << false;
        QTest::newRow("the server's own database") << "mysql" << true;
    }

    // Refused before any tool runs: no file is written, no database changed.
    void databaseNameIsAnIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(bool, backup);
        const QString target = m_dir.filePath("nama.sql");
        QFile::remove(target);
        if (!backup) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, KyDB->BackupDatabase(target, m_s.host, m_s.user, m_s.password,
                                                                              name, m_s.port, false));
            QVERIFY(!QFile::exists(target));
        }
        const QString before = State(m_src);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Restore(m_goodDump, name));
        QCOMPARE(State(m_src), before);
    }

    // A backup killed in the middle leaves its private folder with the option
    // file; the next start removes it, but not the folder of a running backup.
    void leftoverOptionFilesRemoved()
    {
        const QString dead = m_temp.filePath("kybackup-dead01");
        QDir().mkpath(dead);
        Write(dead + "/client.cnf", "[client]\npassword=\"rahasia\"\n");
        {
            // The lock of a process that has ended: a real lock file's text
            // with the number of a process that is gone.
            QProcess p;
            p.start("true");
            QVERIFY(p.waitForStarted());
            const qint64 gone = p.processId();
            QVERIFY(p.waitForFinished());
            QLockFile model(m_temp.filePath("model.lock"));
            QVERIFY(model.tryLock(0));
            QByteArray text = ReadAll(m_temp.filePath("model.lock"));
            model.unlock();
            text = QByteArray::number(gone) + text.mid(text.indexOf('\n'));
            Write(dead + "/lock", text);
        }
        const QString live = m_temp.filePath("kybackup-live01");
        QDir().mkpath(live);
        QLockFile lock(live + "/lock");
        QVERIFY(lock.tryLock(0));
        Write(live + "/client.cnf", "[client]\n");
        const QString other = m_temp.filePath("unrelated");
        QDir().mkpath(other);

        RemoveLeftoverToolFolders();
        QVERIFY(!QFile::exists(dead));
        QVERIFY(QFile::exists(live + "/client.cnf"));
        QVERIFY(QFile::exists(other));
        lock.unlock();
        QDir(live).removeRecursively();
        QDir(other).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(tst_KyBackup)
#include "tst_kybackup.moc"
