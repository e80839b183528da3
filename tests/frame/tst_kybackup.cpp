#include "KyArchive.h"
#include "KyDBModule.h"
#include "KyScripts.h"
#include "dbconnection.h"
#include "testdb.h"
#include "testkydb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        qputenv("TEMP", m_temp.path().toLocal8Bit());
        m_s = TestDb::Settings();
        TestDb::OpenKyDB(m_src, TestDb::Schema::Full);
        KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));
        TestDb::Exec("insert into mst_departemen (namadepartemen) values ('Gudang'), ('O''Brien \\\\ Jr')", m_src);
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
    // trigger to another database): the live database keeps everything, and
    // one that did not exist before gets nothing of the backup.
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

        const QString withTrigger = m_dir.filePath("trigger.sql");
        Write(withTrigger, ReadAll(m_goodDump) + "\ncreate trigger tr_x before insert on mst_jabatan for each row set "
                                                  "new.nama = new.nama;\n");
        TestDb::Drop(m_dst);
        try {
            Restore(withTrigger, m_dst);
            QFAIL("a backup whose tables cannot be moved was restored");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("Trigger"), e.what());
        }
        QCOMPARE(TestDb::Exec("select count(*) from information_schema.TABLES where TABLE_SCHEMA = '" + m_dst + "'")
                     .toInt(),
                 0);
        QCOMPARE(WorkDatabases(), QStringList());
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
        TestDb::Recreate("tst_kybackup_victim");
        TestDb::Exec("create table t (id int)", "tst_kybackup_victim");
        TestDb::Exec("insert into t values (1), (2)", "tst_kybackup_victim");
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

    // The tables of the backup are checked against the creation script: a
    // table missing or of other columns refuses the restore; a work table
    // missing, or a table a later release added, is created empty.
    void tablesCheckedAgainstTheScript_data()
    {
        QTest::addColumn<QByteArray>("dump");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("said");
        const QByteArray good = ReadAll(m_goodDump);
        QTest::newRow("employees of one column")
            << WithTable(good, "mst_karyawan", "\n  `idkaryawan` int(11) NOT NULL") << false << "mst_karyawan";
        QTest::newRow("a column of another type")
            << WithTable(good, "mst_departemen",
                         "\n  `iddepartemen` int(11) NOT NULL AUTO_INCREMENT,\n  `namadepartemen` int(11) DEFAULT NULL,"
                         "\n  PRIMARY KEY (`iddepartemen`)")
            << false << "mst_departemen";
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
                      kept = "kyrestore_old_3_kept01";
        for (const QString &db : {dead, running, kept})
            TestDb::Recreate(db);
        TestDb::Exec("create table kyrestore_disimpan (dibuat datetime)", kept);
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
