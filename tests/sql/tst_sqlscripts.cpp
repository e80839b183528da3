/*
 * Runs the carried creation, routine, emptying and sample scripts against a test database the way
 * the settings dialog runs them, and checks the outcome through information_schema and plain
 * queries. The checks cover the table list, keys, foreign keys with their rules, counters,
 * collations, timestamp defaults, seed rows, server error messages, and the scheduling and
 * scan-matching routines. initTestCase recreates the database and runs the creation script once.
 * Later slots that change data call RunCreation again, directly or through ScheduleFixture,
 * because QtTest runs the slots in declaration order on one shared connection. Column flattens
 * each result row into "|"-joined text, and Checksums combines CHECKSUM TABLE results with
 * auto_increment values so that any change to data or counters shows.
 */
#include "dbconnection.h"
#include "sqlscriptsplitter.h"
#include "scripttest.h"
#include "testdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Fails the test with the failing statement when a script run reports one.
#define KY_RUN(run)                                       \
    do {                                                  \
        const QString ky_failure_ = (run);                \
        QVERIFY2(ky_failure_.isEmpty(), qPrintable(ky_failure_)); \
    } while (0)

// Runs the carried scripts against the test server the way the database
// settings dialog runs them (split on the client, one statement per exec) and
// checks the schema users meet through the server's messages: tables, key and
// constraint names, counters, character sets and seed rows.
class tst_SqlScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all other slots; if the creation script fails here, none of the other slots
    // run.
    void initTestCase();
    void cleanupTestCase();

    void scriptIsCarried_data();
    void scriptIsCarried();

    void creationMakesEveryTable();
    void keysAndConstraintNames_data();
    void keysAndConstraintNames();
    void foreignKeys();
    void countersAndCharacterSets_data();
    void countersAndCharacterSets();
    void timestampDefaults();
    void seedRows_data();
    void seedRows();
    void constraintMessagesNameTheKeys_data();
    void constraintMessagesNameTheKeys();
    void creationAgainDropsAndRecreates();
    void attendanceColumns_data();
    void attendanceColumns();
    void scanReadTwiceIsStoredOnce();
    void routineScriptRuns();
    void routineLayoutReplacesRoutines();
    void routineParameters();
    void scheduleMonth_data();
    void scheduleMonth();
    void scheduleKeepsExistingDays();
    void matchScans_data();
    void matchScans();
    void matchNeedsOneRulesRow();
    void emptyingLeavesOneLevelAndAdmin();
    void sampleScriptsChangeNothing();

private:
    static QString Script(const QString &name);
    // Same contract as ScriptTest::Run: an empty text on success, otherwise the line and error of
    // the first failing statement.
    QString RunScript(const QString &script, const QString &delimiter = QStringLiteral(";"));
    QString RunCreation();
    QStringList Column(const QString &sql);
    // Used to compare the whole database before and after a script run.
    QString Checksums();
    void CreateRoutines();
    void ScheduleFixture();

    // Both the database that TestDb creates and drops and the table_schema value that every
    // information_schema query filters on.
    const QString m_dbName = QStringLiteral("tst_sqlscripts");
    DbConnection m_conn;
};

QString tst_SqlScripts::Script(const QString &name)
{
    return ScriptTest::Carried(name);
}

QString tst_SqlScripts::RunScript(const QString &script, const QString &delimiter)
{
    return ScriptTest::Run(m_conn.Db(), script, delimiter);
}

// As "Buat Database" runs it: create and use the database, then the script.
QString tst_SqlScripts::RunCreation()
{
    // IF NOT EXISTS leaves the database Recreate already made in place; USE then points the
    // creation script's unqualified names at m_dbName. Each call re-runs the whole script, which
    // drops and recreates every one of its tables.
    return RunScript(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET 'utf8' COLLATE 'utf8_general_ci';\n"
                             "USE `%1`;\n")
                  .arg(m_dbName)
              + Script(QStringLiteral("createdatabase.sql")));
}

QStringList tst_SqlScripts::Column(const QString &sql)
{
    QStringList values;
    QSqlQuery q(m_conn.Db());
    // A failed query records a test failure that shows the SQL, then returns an empty list without
    // leaving the calling slot.
    if (!q.exec(sql)) {
        QTest::qFail(qPrintable(q.lastError().text() + QLatin1String(": ") + sql), __FILE__, __LINE__);
        return values;
    }
    while (q.next()) {
        QStringList fields;
        // A SQL NULL becomes the text NULL; for example, the setting row (company, NULL) becomes
        // "company|NULL".
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        values << fields.join(QLatin1Char('|'));
    }
    return values;
}

// One line per table of the database with its checksum, to see any change.
QString tst_SqlScripts::Checksums()
{
    QStringList lines;
    // Tables are listed by name, so the joined text is stable from one call to the next as long as
    // the tables are the same.
    const QStringList tables = Column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                     "WHERE table_schema = '%1' ORDER BY table_name").arg(m_dbName));
    // Adds one CHECKSUM TABLE row per table, so a table added outside the script, such as keepme,
    // adds a line too.
    for (const QString &t : tables)
        lines += Column(QStringLiteral("CHECKSUM TABLE `%1`").arg(t));
    // The counters are appended as well, because a counter can move without any row changing, for
    // example after an insert that is later deleted.
    lines += Column(QStringLiteral("SELECT table_name, auto_increment FROM information_schema.tables "
                                   "WHERE table_schema = '%1' ORDER BY table_name").arg(m_dbName));
    return lines.join(QLatin1Char('\n'));
}

void tst_SqlScripts::initTestCase()
{
    // Recreate gives an empty database, Configure prepares m_conn for it, and Connect opens it
    // before RunCreation runs the script.
    TestDb::Recreate(m_dbName);
    TestDb::Configure(m_conn, m_dbName);
    m_conn.Connect();
    KY_RUN(RunCreation());
}

void tst_SqlScripts::cleanupTestCase()
{
    // Closes the connection, then drops the test database so that no run leaves it behind.
    m_conn.Disconnect();
    TestDb::Drop(m_dbName);
}

void tst_SqlScripts::scriptIsCarried_data()
{
    QTest::addColumn<QString>("name");
    // A count of -1 means the number of statements is not checked; only the file's presence and
    // non-empty size are.
    QTest::addColumn<int>("statements");
    QTest::newRow("creation script") << "createdatabase.sql" << -1;
    QTest::newRow("routine script") << "createprocedure.sql" << -1;
    // The emptying script splits into 11 statements, and each sample script into 2.
    QTest::newRow("emptying script") << "kosongkan.sql" << 11;
    QTest::newRow("master sample script") << "isimaster.sql" << 2;
    QTest::newRow("process sample script") << "isiproses.sql" << 2;
}

void tst_SqlScripts::scriptIsCarried()
{
    QFETCH(QString, name);
    QFETCH(int, statements);
    // The resource is opened directly rather than through ScriptTest::Carried, so a missing file
    // fails only this row instead of ending the process.
    QFile f(QStringLiteral(":/sql/") + name);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
    QVERIFY(f.size() > 0);
    // Only the routine script is split on "$$"; the other scripts use ";".
    const QString delimiter = name == QLatin1String("createprocedure.sql") ? QStringLiteral("$$") : QStringLiteral(";");
    const auto split = SqlScriptSplitter::Split(QString::fromUtf8(f.readAll()), delimiter);
    if (statements >= 0)
        QCOMPARE(split.size(), statements);
}

void tst_SqlScripts::creationMakesEveryTable()
{
    // BINARY compares bytes, and '_' (0x5F) sorts below 'j', so mst_karyawan comes before
    // mst_karyawan_detail, which comes before mst_karyawanjabatan.
    const QStringList tables = Column(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                     "WHERE table_schema = '%1' ORDER BY BINARY table_name").arg(m_dbName));
    QCOMPARE(tables, (QStringList{"applog", "att_device", "att_jadwal_log", "att_kehadiran", "att_rules", "att_shift",
                                  "detailpotongankaryawan", "hitungpershift",
                                  "mst_cuti", "mst_departemen", "mst_golongan", "mst_jabatan",
                                  "mst_karyawan", "mst_karyawan_detail", "mst_karyawanjabatan", "mst_liburnasional",
                                  "mst_pendidikan", "mst_periodegaji", "mst_potongan", "mst_status_karyawan",
                                  "mst_tunjangan", "presensi_temp", "prosesscan",
                                  "py_gaji_karyawan", "py_itemgaji", "py_itemgaji_detail", "py_slipgaji",
                                  "py_slipgaji_detail", "scan_log", "scan_log_tolak",
                                  "setambilfile", "setting", "shiftmasukkaryawan", "tempnomor",
                                  "transtunjanganpotongan", "upgrade_langkah", "user",
                                  "user_hakakses", "user_level"}));
    // The script keeps the tables in alphabetical order, so later tables have one place to go.
    QStringList dropped;
    // Uses the default delimiter, as RunCreation does.
    for (const SqlScriptStatement &s : SqlScriptSplitter::Split(Script(QStringLiteral("createdatabase.sql")))) {
        // Built once and reused; the anchors require the whole last line to be exactly one DROP
        // TABLE IF EXISTS statement.
        static const QRegularExpression drop(QStringLiteral("^DROP TABLE IF EXISTS `(\\w+)`$"));
        // Only a statement's last line is matched, so comment lines the splitter attaches above a
        // DROP do not hide it.
        const auto m = drop.match(s.Text.section(QLatin1Char('\n'), -1));
        if (m.hasMatch())
            dropped << m.captured(1);
    }
    // The drops in script order must equal the byte-sorted table list, so every table is both
    // dropped and in its alphabetical place.
    QCOMPARE(dropped, tables);
    // Columns the upgrade after login adds are not created here.
    QCOMPARE(Column(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = '%1' "
                                   "AND column_name IN ('norek', 'bankrek', 'harikerjastandar')").arg(m_dbName)),
             QStringList());
}

void tst_SqlScripts::keysAndConstraintNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("keys"); // "name:unique:columns", in name order

    // The middle field is 1 for PRIMARY and unique indexes and 0 otherwise; for example,
    // "adate:0:adate" is a plain index on one column.
    QTest::newRow("applog") << "applog" << QStringList{"PRIMARY:1:aid", "adate:0:adate"};
    QTest::newRow("att_device") << "att_device" << QStringList{"PRIMARY:1:iddevice"};
    QTest::newRow("att_jadwal_log: one line per employee, day and shift")
        << "att_jadwal_log"
        << QStringList{"PRIMARY:1:idkaryawan,tanggal,idshift", "att_jadwal_log_iddepartemen:0:iddepartemen",
                       "att_jadwal_log_idkaryawan:0:idkaryawan", "att_jadwal_log_idkehadiran:0:idkehadiran",
                       "att_jadwal_log_idshift:0:idshift", "att_jadwal_log_jampulang:0:jampulang,jammasuk",
                       "att_jadwal_log_parameter:0:hitungminlembur,makspindahshift,toleransi,nilailembur,terlambat,"
                       "jampulang",
                       "att_jadwal_log_tanggal:0:tanggal"};
    QTest::newRow("att_kehadiran") << "att_kehadiran" << QStringList{"PRIMARY:1:idkehadiran"};
    QTest::newRow("att_rules") << "att_rules" << QStringList{"PRIMARY:1:idrules"};
    QTest::newRow("att_shift: code per department is not unique")
        << "att_shift"
        << QStringList{"PRIMARY:1:idshift", "att_shift_idunik:0:iddepartemen,kodeshift", "iddepartemen:0:iddepartemen"};
    QTest::newRow("mst_cuti") << "mst_cuti" << QStringList{"PRIMARY:1:idcuti", "idstatuskaryawan:0:idstatuskaryawan"};
    QTest::newRow("mst_departemen") << "mst_departemen" << QStringList{"PRIMARY:1:iddepartemen"};
    QTest::newRow("mst_golongan") << "mst_golongan" << QStringList{"PRIMARY:1:idgolongan", "nama:0:nama"};
    QTest::newRow("mst_jabatan") << "mst_jabatan"
                                 << QStringList{"PRIMARY:1:idjabatan", "iddepartemen:0:iddepartemen",
                                                "level:0:level", "nama:0:nama"};
    QTest::newRow("mst_karyawan")
        << "mst_karyawan"
        << QStringList{"PRIMARY:1:idkaryawan",
                       "idjabatan:0:idjabatan",
                       "idpddkn:0:idpddkn",
                       "idstatuskaryawan:0:idstatuskaryawan",
                       "karyawan_golmasuk:0:idgolongan",
                       "mst_karyawan_iddevice:0:iddevice",
                       "mst_karyawan_idgolongan:0:idgolongan",
                       "mst_karyawan_idjabatan:0:idjabatan",
                       "mst_karyawan_idkaryawan:0:idkaryawan",
                       "mst_karyawan_idpddkn:0:idpddkn",
                       "mst_karyawan_idstatuskaryawan:0:idstatuskaryawan",
                       "mst_karyawan_nik:1:nik"};
    QTest::newRow("mst_karyawan_detail") << "mst_karyawan_detail" << QStringList{"PRIMARY:1:idkaryawan,idx"};
    QTest::newRow("mst_karyawanjabatan") << "mst_karyawanjabatan" << QStringList{"PRIMARY:1:idkaryawan,idjabatan"};
    QTest::newRow("mst_liburnasional has no key") << "mst_liburnasional" << QStringList{};
    QTest::newRow("mst_pendidikan") << "mst_pendidikan" << QStringList{"PRIMARY:1:idpddkn", "nama:0:nama"};
    QTest::newRow("mst_status_karyawan") << "mst_status_karyawan"
                                         << QStringList{"PRIMARY:1:idstatuskaryawan", "nama:0:nama"};
    QTest::newRow("presensi_temp has no key") << "presensi_temp" << QStringList{};
    QTest::newRow("prosesscan") << "prosesscan" << QStringList{"PRIMARY:1:tanggal"};
    // PRIMARY leads with the counter absen, so it is scan_log_cek that keeps one row per employee,
    // date and time; scanReadTwiceIsStoredOnce relies on that.
    QTest::newRow("scan_log: a scan is unique by employee, date and time")
        << "scan_log" << QStringList{"PRIMARY:1:absen,idkaryawan,tanggal,jam", "scan_log_cek:1:idkaryawan,tanggal,jam",
                                     "scan_log_masuk:0:idkaryawan,masuk", "scan_log_proses:0:proses",
                                     "scan_log_pulang:0:idkaryawan,pulang", "scan_log_tanggal:0:tanggal"};
    QTest::newRow("setambilfile has no key") << "setambilfile" << QStringList{};
    QTest::newRow("setting") << "setting" << QStringList{"PRIMARY:1:nama"};
    QTest::newRow("tempnomor") << "tempnomor" << QStringList{"PRIMARY:1:idnomor", "prefix:1:prefix"};
    QTest::newRow("user") << "user" << QStringList{"PRIMARY:1:iduser", "idlevel:0:idlevel", "uname:1:uname"};
    QTest::newRow("user_hakakses") << "user_hakakses"
                                   << QStringList{"PRIMARY:1:idlevel,idmenu", "idmenu:0:idmenu", "iduser:0:idlevel"};
    QTest::newRow("user_level") << "user_level" << QStringList{"PRIMARY:1:idlevel"};
}

void tst_SqlScripts::keysAndConstraintNames()
{
    QFETCH(QString, table);
    QFETCH(QStringList, keys);
    // All columns of one index share the same non_unique flag, so 1 - MIN(non_unique) gives 1 for
    // a unique index and 0 otherwise. PRIMARY sorts first through the DESC on a true comparison,
    // and BINARY orders the other names by bytes.
    const QStringList got = Column(
        QStringLiteral("SELECT CONCAT(index_name, ':', 1 - MIN(non_unique), ':', "
                       "GROUP_CONCAT(column_name ORDER BY seq_in_index)) FROM information_schema.statistics "
                       "WHERE table_schema = '%1' AND table_name = '%2' GROUP BY index_name "
                       "ORDER BY index_name = 'PRIMARY' DESC, BINARY index_name")
            .arg(m_dbName, table));
    QCOMPARE(got, keys);
    // A second check expects that no index of the table has any type other than BTREE.
    QCOMPARE(Column(QStringLiteral("SELECT DISTINCT index_type FROM information_schema.statistics "
                                   "WHERE table_schema = '%1' AND table_name = '%2' AND index_type <> 'BTREE'")
                        .arg(m_dbName, table)),
             QStringList());
}

void tst_SqlScripts::foreignKeys()
{
    // Joins each constraint to its key columns, so a constraint over several columns would give
    // one line per column. Each line carries the update and delete rules.
    const QStringList got = Column(
        QStringLiteral("SELECT CONCAT(r.constraint_name, ' ', r.table_name, '.', k.column_name, ' -> ', "
                       "r.referenced_table_name, '.', k.referenced_column_name, ' update ', r.update_rule, "
                       "' delete ', r.delete_rule) "
                       "FROM information_schema.referential_constraints r "
                       "JOIN information_schema.key_column_usage k ON k.constraint_schema = r.constraint_schema "
                       " AND k.table_name = r.table_name AND k.constraint_name = r.constraint_name "
                       "WHERE r.constraint_schema = '%1' ORDER BY r.constraint_name")
            .arg(m_dbName));
    // Only mst_cuti_ibfk_1 and user_hakakses_level cascade on delete. Deleting a level therefore
    // removes its rights, which emptyingLeavesOneLevelAndAdmin checks; the other constraints
    // refuse such a delete.
    QCOMPARE(got, (QStringList{
                      "att_jadwal_log_iddepartemen att_jadwal_log.iddepartemen -> mst_departemen.iddepartemen "
                      "update RESTRICT delete RESTRICT",
                      "att_jadwal_log_idkehadiran att_jadwal_log.idkehadiran -> att_kehadiran.idkehadiran "
                      "update RESTRICT delete RESTRICT",
                      "att_shift_iddepartemen att_shift.iddepartemen -> mst_departemen.iddepartemen "
                      "update RESTRICT delete RESTRICT",
                      "karyawan_device mst_karyawan.iddevice -> att_device.iddevice update CASCADE delete RESTRICT",
                      "karyawan_golongan mst_karyawan.idgolongan -> mst_golongan.idgolongan update CASCADE delete RESTRICT",
                      "karyawan_jabatan mst_karyawan.idjabatan -> mst_jabatan.idjabatan update CASCADE delete RESTRICT",
                      "karyawan_pddkn mst_karyawan.idpddkn -> mst_pendidikan.idpddkn update CASCADE delete RESTRICT",
                      "karyawan_statuskaryawan mst_karyawan.idstatuskaryawan -> "
                      "mst_status_karyawan.idstatuskaryawan update CASCADE delete RESTRICT",
                      "mst_cuti_ibfk_1 mst_cuti.idstatuskaryawan -> mst_status_karyawan.idstatuskaryawan "
                      "update CASCADE delete CASCADE",
                      "mst_jabatan_iddepartemen mst_jabatan.iddepartemen -> mst_departemen.iddepartemen "
                      "update RESTRICT delete RESTRICT",
                      "py_itemgaji_detail_ibfk_1 py_itemgaji_detail.idjabatan -> mst_jabatan.idjabatan "
                      "update RESTRICT delete RESTRICT",
                      "user_hakakses_level user_hakakses.idlevel -> user_level.idlevel update CASCADE delete CASCADE",
                      "user_level user.idlevel -> user_level.idlevel update RESTRICT delete RESTRICT",
                  }));
}

void tst_SqlScripts::countersAndCharacterSets_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("autoIncrement"); // next id; "NULL" for a table without counter
    QTest::addColumn<QString>("collation");

    // The tables made under the utf8 name are expected to report utf8mb3_general_ci; the listed
    // exceptions are expected to be latin1.
    const QString utf8 = QStringLiteral("utf8mb3_general_ci");
    const QString latin1 = QStringLiteral("latin1_swedish_ci");
    QTest::newRow("applog") << "applog" << "2" << utf8;
    QTest::newRow("att_device") << "att_device" << "2" << utf8;
    QTest::newRow("att_jadwal_log") << "att_jadwal_log" << "NULL" << utf8;
    // The seed fills codes 1 to 9, so the next id is 10 (see att_kehadiran in seedRows_data).
    QTest::newRow("att_kehadiran: first user code is 10") << "att_kehadiran" << "10" << utf8;
    QTest::newRow("att_rules") << "att_rules" << "2" << utf8;
    QTest::newRow("att_shift") << "att_shift" << "1" << utf8;
    QTest::newRow("mst_cuti") << "mst_cuti" << "1" << utf8;
    QTest::newRow("mst_departemen: first user department is 42") << "mst_departemen" << "42" << utf8;
    QTest::newRow("mst_golongan") << "mst_golongan" << "7" << utf8;
    QTest::newRow("mst_jabatan: first user position is 33") << "mst_jabatan" << "33" << utf8;
    // A single seed row with id 1 and a next id of 2.
    QTest::newRow("mst_karyawan: reset after the seed row") << "mst_karyawan" << "2" << utf8;
    QTest::newRow("mst_karyawan_detail") << "mst_karyawan_detail" << "NULL" << utf8;
    QTest::newRow("mst_karyawanjabatan is latin1") << "mst_karyawanjabatan" << "NULL" << latin1;
    QTest::newRow("mst_liburnasional is latin1") << "mst_liburnasional" << "NULL" << latin1;
    QTest::newRow("mst_pendidikan") << "mst_pendidikan" << "12" << utf8;
    QTest::newRow("mst_status_karyawan") << "mst_status_karyawan" << "6" << utf8;
    QTest::newRow("presensi_temp is latin1") << "presensi_temp" << "NULL" << latin1;
    QTest::newRow("prosesscan is latin1") << "prosesscan" << "NULL" << latin1;
    QTest::newRow("scan_log") << "scan_log" << "1" << utf8;
    QTest::newRow("setambilfile takes the database default") << "setambilfile" << "NULL" << utf8;
    QTest::newRow("setting") << "setting" << "NULL" << utf8;
    QTest::newRow("tempnomor") << "tempnomor" << "3" << utf8;
    QTest::newRow("user") << "user" << "10" << utf8;
    QTest::newRow("user_hakakses") << "user_hakakses" << "NULL" << utf8;
    QTest::newRow("user_level") << "user_level" << "5" << utf8;
}

void tst_SqlScripts::countersAndCharacterSets()
{
    QFETCH(QString, table);
    QFETCH(QString, autoIncrement);
    QFETCH(QString, collation);
    // Exactly one row is expected, so a table missing from the schema yields an empty list and
    // fails the comparison.
    QCOMPARE(Column(QStringLiteral("SELECT engine, auto_increment, table_collation FROM information_schema.tables "
                                   "WHERE table_schema = '%1' AND table_name = '%2'")
                        .arg(m_dbName, table)),
             QStringList{QStringLiteral("InnoDB|%1|%2").arg(autoIncrement, collation)});
}

// The server supplies no timestamp default of its own (explicit_defaults_for_timestamp).
void tst_SqlScripts::timestampDefaults()
{
    // Only timestamp columns are listed. extra is lowered, so the ON UPDATE clause compares the
    // same whatever case the server writes it in.
    QCOMPARE(Column(QStringLiteral("SELECT CONCAT(table_name, '.', column_name), is_nullable, column_default, "
                                   "LOWER(extra) FROM information_schema.columns WHERE table_schema = '%1' "
                                   "AND data_type = 'timestamp' ORDER BY table_name, column_name")
                        .arg(m_dbName)),
             (QStringList{"applog.adate|NO|current_timestamp()|",
                          "applog.aupdate|NO|'0000-00-00 00:00:00'|",
                          "py_itemgaji.tgledit|YES|current_timestamp()|on update current_timestamp()",
                          "user.tgledit|YES|current_timestamp()|on update current_timestamp()"}));
}

void tst_SqlScripts::seedRows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("rows");

    // The h column is checked only for its shape, 32 lowercase hex digits, and not for its value.
    QTest::newRow("applog")
        << "SELECT aid, aname, aver, adate, alog, aupdate, h REGEXP '^[0-9a-f]{32}$' FROM applog"
        << QStringList{"1|tivoro|2.0.1|2016-01-04T11:17:41.000|NULL|2016-05-23T10:34:03.000|1"};
    // The serial number, verification code and address are checked by shape: 13 digits, eight
    // groups of four hex digits joined by dashes, and an address INET_ATON can parse.
    QTest::newRow("att_device: placeholder device 1")
        << "SELECT iddevice, devicename, serialnumber REGEXP '^[0-9]{13}$', "
           "verificationcode REGEXP '^[0-9a-f]{4}(-[0-9a-f]{4}){7}$', activationcode, "
           "INET_ATON(ipaddress) IS NOT NULL, port FROM att_device"
        << QStringList{"1|Mesin Sidik Jari 1|1|1|NULL|1|4370"};
    QTest::newRow("att_jadwal_log empty") << "SELECT * FROM att_jadwal_log" << QStringList{};
    QTest::newRow("att_kehadiran: built-in codes")
        << "SELECT * FROM att_kehadiran ORDER BY idkehadiran"
        << QStringList{"1|Masuk|1|1|1",        "2|Tanpa Alasan|1|0|0",    "3|Libur|0|1|1",
                       "4|Cuti|0|1|1",         "5|Sakit|1|1|0",           "6|Izin|1|1|0",
                       "7|Libur Keagamaan|1|1|1", "8|Libur Nasional|1|1|1", "9|Dinas Luar|1|1|1"};
    QTest::newRow("att_rules: one row")
        << "SELECT * FROM att_rules"
        << QStringList{"1|60|60|60|60|tidak|30|scan awal|scan awal|tidak dihitung"};
    QTest::newRow("att_shift empty") << "SELECT * FROM att_shift" << QStringList{};
    QTest::newRow("mst_departemen") << "SELECT * FROM mst_departemen"
                                    << QStringList{"1|Administrasi|1", "2|Karyawan|1"};
    QTest::newRow("mst_golongan") << "SELECT * FROM mst_golongan ORDER BY idgolongan"
                                  << QStringList{"1|I A", "2|I B", "3|I C", "4|II A", "5|II B", "6|II C"};
    QTest::newRow("mst_jabatan") << "SELECT * FROM mst_jabatan"
                                 << QStringList{"1|Administrasi|Administrasi|1|Non Medis|0",
                                                "2|Karyawan|Karyawan|2|Non Medis|0"};
    // SELECT * ties the expected text to the table's full column order as well as to its values.
    QTest::newRow("mst_karyawan: administrator person")
        << "SELECT * FROM mst_karyawan"
        << QStringList{"1|01|Administrator|-|1988-01-01|9|NULL|-|belum nikah|0|2011-01-01|1|bulanan|7|1|1|aktif|0|"
                       "laki-laki|1|2|NULL|NULL|NULL|-|1988-01-01|2200-01-01|-|1988-01-01|1|0"};
    QTest::newRow("mst_karyawan_detail empty") << "SELECT * FROM mst_karyawan_detail" << QStringList{};
    QTest::newRow("mst_karyawanjabatan") << "SELECT * FROM mst_karyawanjabatan" << QStringList{"1|7"};
    QTest::newRow("mst_liburnasional empty") << "SELECT * FROM mst_liburnasional" << QStringList{};
    QTest::newRow("mst_pendidikan")
        << "SELECT * FROM mst_pendidikan ORDER BY idpddkn"
        << QStringList{"1|SD|Sekolah Dasar", "2|SMP|Sekolah Menengah Pertama", "3|SMA|Sekolah Menengah Akhir",
                       "4|SMK|Sekolah Kejuruan", "5|D1|Diproma", "6|D2|Diploma", "7|D3|Diploma", "8|D4|Diploma",
                       "9|S1|Sarjana", "10|S2|Magister", "11|S3|"};
    QTest::newRow("mst_status_karyawan")
        << "SELECT * FROM mst_status_karyawan ORDER BY idstatuskaryawan"
        << QStringList{"1|Tetap", "2|Magang", "3|Tidak Tetap", "4|Kontrak", "5|Paruh Waktu"};
    QTest::newRow("presensi_temp empty") << "SELECT * FROM presensi_temp" << QStringList{};
    QTest::newRow("prosesscan empty") << "SELECT * FROM prosesscan" << QStringList{};
    QTest::newRow("scan_log empty") << "SELECT * FROM scan_log" << QStringList{};
    QTest::newRow("setambilfile: the import's three fields")
        << "SELECT * FROM setambilfile"
        << QStringList{"NIK|NULL|NIK|NULL", "TANGGAL JAM|NULL|TANGGAL JAM|NULL", "NAMA|NULL|NAMA|NULL"};
    QTest::newRow("setting") << "SELECT * FROM setting ORDER BY nama"
                             << QStringList{"company|NULL", "logo|NULL", "numeric|NULL"};
    QTest::newRow("tempnomor") << "SELECT * FROM tempnomor ORDER BY idnomor"
                               << QStringList{"1|Slip|0|SG", "2|SlipDetailGaji|0|SDG"};
    // Besides the stored text itself, pwd = MD5('') gives 1 when the stored hash is that of an
    // empty password.
    QTest::newRow("user: admin with the empty password")
        << "SELECT iduser, uname, nama, idkaryawan, pwd = MD5(''), pwd, idlevel, aktif, tgledit FROM user"
        << QStringList{"1|admin|Administrator|NULL|1|d41d8cd98f00b204e9800998ecf8427e|1|1|2017-11-29T15:43:22.000"};
    // 25 rows with distinct menus 1 to 25, and five flags per row summing to 125 (25 × 5), which
    // means every flag is 1.
    QTest::newRow("user_hakakses: level 1, every right, menus 1 to 25")
        << "SELECT idlevel, COUNT(*), MIN(idmenu), MAX(idmenu), COUNT(DISTINCT idmenu), "
           "SUM(status + tambah + ubah + hapus + cetak) FROM user_hakakses GROUP BY idlevel"
        << QStringList{"1|25|1|25|25|125"};
    QTest::newRow("user_level") << "SELECT * FROM user_level ORDER BY idlevel"
                                << QStringList{"1|Administrator", "2|admin", "3|presensi", "4|adminalat"};
}

void tst_SqlScripts::seedRows()
{
    QFETCH(QString, query);
    QFETCH(QStringList, rows);
    // Every "|0.0000" in a row becomes "|0", for example "|0.0000|bulanan" becomes "|0|bulanan". A
    // first field has no leading '|' and is left as it is.
    QStringList got = Column(query);
    for (QString &r : got) // money columns come back as "0.0000"
        r.replace(QStringLiteral("|0.0000"), QStringLiteral("|0"));
    QCOMPARE(got, rows);
}

void tst_SqlScripts::constraintMessagesNameTheKeys_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("keyName");

    // 'ADMIN' collides with the seeded 'admin' because the general_ci collation compares without
    // case. Duplicate-key messages quote the key name in single quotes.
    QTest::newRow("duplicate user name") << "INSERT INTO user (uname, idlevel) VALUES ('ADMIN', 1)" << "1062"
                                         << "'uname'";
    // '01' is the nik of the seeded administrator employee.
    QTest::newRow("duplicate employee code")
        << "INSERT INTO mst_karyawan (nik, nama) VALUES ('01', 'x')" << "1062" << "mst_karyawan_nik";
    QTest::newRow("duplicate number prefix") << "INSERT INTO tempnomor (tabel, prefix) VALUES ('x', 'SG')" << "1062"
                                             << "'prefix'";
    // The admin user still uses level 1. Foreign-key messages name the constraint in backticks,
    // which is why the expected names include them.
    QTest::newRow("level with users cannot be deleted") << "DELETE FROM user_level WHERE idlevel = 1" << "1451"
                                                        << "`user_level`";
    QTest::newRow("department with positions cannot be deleted")
        << "DELETE FROM mst_departemen WHERE iddepartemen = 1" << "1451" << "`mst_jabatan_iddepartemen`";
    QTest::newRow("grade of an employee cannot be deleted") << "DELETE FROM mst_golongan WHERE idgolongan = 1"
                                                            << "1451" << "`karyawan_golongan`";
    QTest::newRow("device of an employee cannot be deleted") << "DELETE FROM att_device WHERE iddevice = 1"
                                                             << "1451" << "`karyawan_device`";
    // Department 99 does not exist, so the new row's reference fails.
    QTest::newRow("shift of an unknown department")
        << "INSERT INTO att_shift (namashift, iddepartemen, makspindahshift) VALUES ('Pagi', 99, 0)" << "1452"
        << "`att_shift_iddepartemen`";
    QTest::newRow("line with an unknown attendance code")
        << "INSERT INTO att_jadwal_log (idkaryawan, tanggal, iddepartemen, idkehadiran) VALUES (1, '2024-01-01', 2, 99)"
        << "1452" << "`att_jadwal_log_idkehadiran`";
    QTest::newRow("line of an unknown department")
        << "INSERT INTO att_jadwal_log (idkaryawan, tanggal, iddepartemen, idkehadiran) VALUES (1, '2024-01-01', 99, 1)"
        << "1452" << "`att_jadwal_log_iddepartemen`";
}

// The program shows the server's message; the key names in it come from the script.
void tst_SqlScripts::constraintMessagesNameTheKeys()
{
    QFETCH(QString, statement);
    QFETCH(QString, errorCode);
    QFETCH(QString, keyName);
    QSqlQuery q(m_conn.Db());
    // Each statement must fail; the native error code and the key name in the server's own message
    // are then checked.
    QVERIFY(!q.exec(statement));
    QCOMPARE(q.lastError().nativeErrorCode(), errorCode);
    QVERIFY2(q.lastError().databaseText().contains(keyName), qPrintable(q.lastError().databaseText()));
}

void tst_SqlScripts::creationAgainDropsAndRecreates()
{
    // keepme is not in the script, so re-running it must leave this table and its row 7 alone.
    TestDb::Exec(QStringLiteral("CREATE TABLE keepme (x int) ENGINE=InnoDB"), m_dbName);
    TestDb::Exec(QStringLiteral("INSERT INTO keepme VALUES (7)"), m_dbName);
    // The extra level, the extra employee and the deleted rights and position rows are all undone
    // when the script drops and reseeds its tables.
    TestDb::Exec(QStringLiteral("INSERT INTO user_level (namalevel) VALUES ('extra')"), m_dbName);
    TestDb::Exec(QStringLiteral("INSERT INTO mst_karyawan (nik, nama) VALUES ('02', 'Budi')"), m_dbName);
    TestDb::Exec(QStringLiteral("DELETE FROM user_hakakses WHERE idmenu > 3"), m_dbName);
    TestDb::Exec(QStringLiteral("DELETE FROM mst_karyawanjabatan"), m_dbName);
    // Taken after the changes and including the keepme line, so a later run that undid nothing
    // would leave it equal.
    const QString before = Checksums();

    KY_RUN(RunCreation());
    QCOMPARE(Column(QStringLiteral("SELECT namalevel FROM user_level ORDER BY idlevel")),
             (QStringList{"Administrator", "admin", "presensi", "adminalat"}));
    QCOMPARE(Column(QStringLiteral("SELECT idkaryawan, nik FROM mst_karyawan")), QStringList{"1|01"});
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM user_hakakses")), QStringList{"25"});
    QCOMPARE(Column(QStringLiteral("SELECT * FROM keepme")), QStringList{"7"});
    // Differs because the changed tables were rebuilt from the script's seed.
    QVERIFY(Checksums() != before);
    // A second run on the re-created tables leaves exactly the same state.
    const QString once = Checksums();
    // A second run on tables that already match the script must reproduce identical checksums and
    // counters.
    KY_RUN(RunCreation());
    QCOMPARE(Checksums(), once);
    // Removed so that later Checksums calls list only the script's own tables.
    TestDb::Exec(QStringLiteral("DROP TABLE keepme"), m_dbName);
}

// Run as the settings dialog runs it: "$$" at its start. Run twice, every
// routine is replaced, none stops the run.
void tst_SqlScripts::routineScriptRuns()
{
    const QString script = Script(QStringLiteral("createprocedure.sql"));
    // Counts the statements that create a routine inside a version comment; after the runs, the
    // server must hold exactly that many routines.
    int creates = 0;
    for (const SqlScriptStatement &s : SqlScriptSplitter::Split(script, QStringLiteral("$$")))
        creates += s.Text.contains(QLatin1String("/*!50003 CREATE PROCEDURE"), Qt::CaseInsensitive) ? 1 : 0;
    // The second run succeeds only if each routine is dropped before it is created again.
    for (int run = 0; run < 2; ++run)
        KY_RUN(RunScript(script, QStringLiteral("$$")));
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = '%1'")
                        .arg(m_dbName)),
             QStringList{QString::number(creates)});
}

// The layout the routine script keeps (first block ended by "$$", later blocks
// switching with DELIMITER lines, every statement in a version comment) runs
// on the server, and a second run replaces the routines.
void tst_SqlScripts::routineLayoutReplacesRoutines()
{
    // %1 becomes the run's version. Each body holds a "--" comment with an apostrophe, and a
    // DELIMITER ; block ends its statement with ";", so the split must handle both.
    const QString layout = QStringLiteral(
        "-- routines\n"
        "/*!50003 DROP PROCEDURE IF EXISTS `tst_a` */$$\n"
        "/*!50003 CREATE PROCEDURE `tst_a`(OUT _x INT)\nBEGIN\n  SET _x = %1; -- it's set\n  SET _x = _x + 0;\nEND */$$\n"
        "DELIMITER ;\n"
        "/*!50003 DROP PROCEDURE IF EXISTS `tst_b` */;\n"
        "DELIMITER $$\n"
        "/*!50003 CREATE PROCEDURE `tst_b`(OUT _x INT)\nBEGIN\n  SET _x = %1 * 10;\nEND */$$\n"
        "DELIMITER ;\n");
    // Version 1 creates the routines and version 2 replaces them; after the second run, @a reads 2
    // and @b reads 20.
    for (int version = 1; version <= 2; ++version) {
        KY_RUN(RunScript(layout.arg(version), QStringLiteral("$$")));
        // Split on ";", so the two CALLs run as two statements on the same session.
        KY_RUN(RunScript(QStringLiteral("CALL tst_a(@a); CALL tst_b(@b);")));
        QCOMPARE(Column(QStringLiteral("SELECT @a, @b")),
                 QStringList{QStringLiteral("%1|%2").arg(version).arg(version * 10)});
    }
    // Dropped so that the routine count in later slots reflects only the routine script.
    KY_RUN(RunScript(QStringLiteral("DROP PROCEDURE tst_a; DROP PROCEDURE tst_b;")));
}

// Column definitions the attendance side relies on: a missing default, a zero
// datetime default, enum texts and the column comments the script carries.
void tst_SqlScripts::attendanceColumns_data()
{
    QTest::addColumn<QString>("column");     // table.column
    QTest::addColumn<QString>("definition"); // type|nullable|default|comment

    // A NOT NULL column without a default reports NULL as its default.
    QTest::newRow("shift change limit has no default")
        << "att_shift.makspindahshift" << "int(11)|NO|NULL|batas maksimal dianggap pindah shift";
    QTest::newRow("shift lateness fine") << "att_shift.terlambat"
                                         << "decimal(19,4)|NO|0.0000|rupiah potongan keterlambatan per menit";
    QTest::newRow("shift overtime threshold may be empty")
        << "att_shift.hitungminlembur" << "int(11)|YES|NULL|batas minimal mulai dihitung lembur";
    QTest::newRow("shift crosses midnight") << "att_shift.lewathari" << "tinyint(1)|YES|0|";
    QTest::newRow("line without shift is shift 0") << "att_jadwal_log.idshift" << "int(11)|NO|0|jadwal";
    QTest::newRow("line is scheduled by default") << "att_jadwal_log.adajadwal" << "tinyint(1)|YES|1|jadwal";
    QTest::newRow("line arrival") << "att_jadwal_log.jammasuk" << "datetime|YES|NULL|log";
    QTest::newRow("line posting") << "att_jadwal_log.posted" << "tinyint(1)|YES|0|log (posting unposting di log)";
    QTest::newRow("line remark") << "att_jadwal_log.keterangan"
                                 << "varchar(100)|YES|NULL|jadwal, log (keterangan tambahan)";
    QTest::newRow("line overtime value") << "att_jadwal_log.nilailembur"
                                         << "decimal(19,4)|YES|NULL|nilai rupiah lembur per jam";
    QTest::newRow("rules arrival choice") << "att_rules.scanmasukdianggap"
                                          << "enum('scan awal','scan akhir')|YES|NULL|";
    QTest::newRow("rules day-off work") << "att_rules.masuklibur" << "enum('lembur','tidak dihitung')|YES|NULL|";
    QTest::newRow("rules window") << "att_rules.scanpulangakhir" << "int(3)|YES|0|";
    QTest::newRow("device address") << "att_device.ipaddress" << "varchar(15)|YES|NULL|";
    QTest::newRow("device port is text") << "att_device.port" << "varchar(5)|YES|NULL|";
    QTest::newRow("scan employee") << "scan_log.idkaryawan" << "int(9)|NO|NULL|";
    QTest::newRow("scan is new by default") << "scan_log.proses" << "int(1)|NO|0|";
    // The zero datetime default reads back as quoted text.
    QTest::newRow("last run has the zero default")
        << "prosesscan.tanggal" << "datetime|NO|'0000-00-00 00:00:00'|";
    QTest::newRow("work table day is a date and time") << "presensi_temp.tanggal" << "datetime|YES|NULL|";
    QTest::newRow("work table scan number") << "presensi_temp.absen" << "int(11)|NO|0|";
}

void tst_SqlScripts::attendanceColumns()
{
    QFETCH(QString, column);
    QFETCH(QString, definition);
    // section splits at the dot, so "att_shift.terlambat" gives table att_shift and column
    // terlambat.
    QCOMPARE(Column(QStringLiteral("SELECT column_type, is_nullable, column_default, column_comment "
                                   "FROM information_schema.columns WHERE table_schema = '%1' "
                                   "AND table_name = '%2' AND column_name = '%3'")
                        .arg(m_dbName, column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1))),
             QStringList{definition});
}

// The scan's unique key: a scan read again through INSERT IGNORE is not
// stored a second time.
void tst_SqlScripts::scanReadTwiceIsStoredOnce()
{
    // The second INSERT IGNORE collides on scan_log_cek and is skipped without an error, so only
    // one row exists.
    for (int i = 0; i < 2; ++i)
        KY_SQL(m_conn.Db(), QStringLiteral("INSERT IGNORE INTO scan_log (idkaryawan, tanggal, jam) "
                                           "VALUES (1, '2024-02-05', '07:01:00')"));
    // absen takes the counter's first value, 1, and masuk, pulang and proses take their default of
    // 0.
    QCOMPARE(Column(QStringLiteral("SELECT absen, idkaryawan, tanggal, jam, masuk, pulang, proses FROM scan_log")),
             (QStringList{"1|1|2024-02-05|07:01:00|0|0|0"}));
    // Empties scan_log so this row does not appear in later slots.
    KY_SQL(m_conn.Db(), QStringLiteral("DELETE FROM scan_log"));
}

void tst_SqlScripts::CreateRoutines()
{
    // Split on "$$", with the same routine script that initTestCase does not run in this class.
    KY_RUN(RunScript(Script(QStringLiteral("createprocedure.sql")), QStringLiteral("$$")));
}

// Departments 2 (the seed, with the seed employee 1 and no shift), 42 with a
// day shift and a night shift, and 43 without shifts. Employees: 2 active and
// 3 inactive in department 42, 4 active in department 43.
void tst_SqlScripts::ScheduleFixture()
{
    // Re-running the creation script resets all tables, so each data row of the schedule and match
    // slots starts from the same seed.
    KY_RUN(RunCreation());
    CreateRoutines();
    // Department 41 is not inserted, and employee 3 is inactive; scheduleMonth relies on both
    // facts.
    KY_RUN(RunScript(QStringLiteral(
        "INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi'), (43, 'Satpam');\n"
        "INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, "
        "  makspindahshift) VALUES (1, 'P', 'Pagi', 42, '07:00', '15:00', 0, 60), "
        "  (2, 'M', 'Malam', 42, '22:00', '06:00', 1, 60);\n"
        "INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES "
        "  (2, '02', 'Budi', 'aktif', 42), (3, '03', 'Ani', 'non aktif', 42), (4, '04', 'Citra', 'aktif', 43);\n")));
}

void tst_SqlScripts::routineParameters()
{
    CreateRoutines();
    // Each of the four routines the scheduling and matching slots call must exist after
    // CreateRoutines.
    const QStringList routines = Column(
        QStringLiteral("SELECT routine_name FROM information_schema.routines WHERE routine_schema = '%1'").arg(m_dbName));
    for (const char *name : {"attLogMatch", "sp_matchpresensi", "sp_prosesjadwal", "sp_prosesjadwal_dep"})
        QVERIFY2(routines.contains(QLatin1String(name)), name);
    // Callers set the parameters by name, in this order.
    QCOMPARE(Column(QStringLiteral("SELECT specific_name, ordinal_position, parameter_mode, parameter_name, "
                                   "dtd_identifier FROM information_schema.parameters WHERE specific_schema = '%1' "
                                   "AND specific_name IN ('sp_prosesjadwal_dep', 'sp_matchpresensi', 'attLogMatch') "
                                   "ORDER BY specific_name, ordinal_position")
                        .arg(m_dbName)),
             (QStringList{"attLogMatch|1|IN|_id|varchar(15)", "attLogMatch|2|IN|_tg|datetime",
                          "attLogMatch|3|IN|_tm|time", "attLogMatch|4|IN|_idshift|int(11)",
                          "sp_matchpresensi|1|IN|_iddepartemen|int(11)", "sp_matchpresensi|2|IN|_bulan|date",
                          "sp_prosesjadwal_dep|1|IN|_blntahun|date",
                          "sp_prosesjadwal_dep|2|IN|_iddepartemen|int(11)"}));
    // The routine that reads tables the database does not have is created first.
    const auto statements = SqlScriptSplitter::Split(Script(QStringLiteral("createprocedure.sql")), QStringLiteral("$$"));
    // The split must yield at least one statement, and the first statement must be the drop of
    // attLogMatch.
    QVERIFY(!statements.isEmpty());
    QVERIFY2(statements.first().Text.contains(QLatin1String("DROP PROCEDURE IF EXISTS `attLogMatch`")),
             qPrintable(statements.first().Text));
}

void tst_SqlScripts::scheduleMonth_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("department");
    QTest::addColumn<QStringList>("lines"); // per employee: count|first day|last day|shifts

    // Each shift reads idshift/kodeshift/arrival time/departure
    // time/adajadwal/idkehadiran/manual/posted; the night shift's times are times of day only.
    const QString twoShifts = QStringLiteral("1/P/07:00:00/15:00:00/1/1/0/0 2/M/22:00:00/06:00:00/1/1/0/0");
    // The day given can fall anywhere in the month. February 2024 has 29 days, and 29 × 2 shifts
    // gives 58 lines for employee 2, with 0 lines breaking the conditions checked in the fifth
    // field.
    QTest::newRow("leap february, two shifts a day")
        << "2024-02-10" << 42 << QStringList{"2|58|2024-02-01|2024-02-29|0|" + twoShifts};
    // 28 days × 2 shifts gives 56 lines.
    QTest::newRow("february of 28 days") << "2023-02-28" << 42
                                         << QStringList{"2|56|2023-02-01|2023-02-28|0|" + twoShifts};
    // 30 × 2 gives 60, even when the day passed is the month's last.
    QTest::newRow("april of 30 days, called on its last day")
        << "2024-04-30" << 42 << QStringList{"2|60|2024-04-01|2024-04-30|0|" + twoShifts};
    // 31 × 2 gives 62.
    QTest::newRow("december of 31 days") << "2024-12-01" << 42
                                         << QStringList{"2|62|2024-12-01|2024-12-31|0|" + twoShifts};
    // Department 43 has no shifts, so each of April's 30 days gets one line with shift 0 and no
    // times.
    QTest::newRow("department without shifts: shift 0, no times")
        << "2024-04-05" << 43 << QStringList{"4|30|2024-04-01|2024-04-30|0|0/-/-/-/1/1/0/0"};
    // The seed department gets one line per day, 29 for the seed employee.
    QTest::newRow("seed department: the seed employee") << "2024-02-01" << 2
                                                        << QStringList{"1|29|2024-02-01|2024-02-29|0|0/-/-/-/1/1/0/0"};
    // Department 41 has no employees, so no lines are made and the list is empty.
    QTest::newRow("department without active employees") << "2024-02-01" << 41 << QStringList{};
}

// A department's month: one line per active employee, day and shift of the
// department, scheduled and present; the night shift's end stays on its day.
void tst_SqlScripts::scheduleMonth()
{
    QFETCH(QString, day);
    QFETCH(int, department);
    QFETCH(QStringList, lines);
    // Starts from a freshly created database, so only this call's lines are counted.
    ScheduleFixture();
    KY_SQL(m_conn.Db(), QStringLiteral("CALL sp_prosesjadwal_dep('%1', %2)").arg(day).arg(department));
    // The fifth field counts lines whose scheduled arrival or departure falls on another date,
    // whose department differs, or that carry a remark or actual times; every row expects 0.
    // Inactive employee 3 is expected to get no lines.
    QCOMPARE(Column(QStringLiteral(
                 "SELECT idkaryawan, COUNT(*), MIN(tanggal), MAX(tanggal), "
                 "SUM(IFNULL(DATE(jadwalmasuk) <> tanggal, 0) OR IFNULL(DATE(jadwalpulang) <> tanggal, 0) OR iddepartemen <> %1 "
                 "    OR keterangan IS NOT NULL OR jammasuk IS NOT NULL OR jampulang IS NOT NULL), "
                 "GROUP_CONCAT(DISTINCT CONCAT_WS('/', idshift, IFNULL(kodeshift, '-'), IFNULL(TIME(jadwalmasuk), '-'), "
                 "    IFNULL(TIME(jadwalpulang), '-'), adajadwal, idkehadiran, manual, posted) "
                 "    ORDER BY idshift SEPARATOR ' ') "
                 "FROM att_jadwal_log GROUP BY idkaryawan ORDER BY idkaryawan")
                        .arg(department)),
             lines);
}

// A day on which the employee already has a line of the department gets
// nothing; lines of another department do not count; no line is changed, and
// a second run adds nothing.
void tst_SqlScripts::scheduleKeepsExistingDays()
{
    ScheduleFixture();
    // Day 5 has a line of department 42, day 6 a line of department 43, and day 7 a hand-edited
    // line of department 42 with its own code and times.
    KY_RUN(RunScript(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, iddepartemen, adajadwal, idkehadiran) VALUES "
        "  (2, '2024-02-05', 0, 42, 0, 3), (2, '2024-02-06', 99, 43, 1, 1);\n"
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, jadwalmasuk, jammasuk, iddepartemen, "
        "  idkehadiran, manual, posted) VALUES (2, '2024-02-07', 1, 'X', '2024-02-07 08:00', '2024-02-07 08:05', 42, 5, 1, 1);\n")));
    // The second pass expects exactly the same rows, so a repeated call adds and changes nothing.
    for (int run = 0; run < 2; ++run) {
        KY_SQL(m_conn.Db(), QStringLiteral("CALL sp_prosesjadwal_dep('2024-02-01', 42)"));
        QCOMPARE(Column(QStringLiteral("SELECT tanggal, GROUP_CONCAT(CONCAT_WS('/', idshift, IFNULL(kodeshift, '-'), "
                                       "iddepartemen, adajadwal, idkehadiran) ORDER BY idshift SEPARATOR ' ') "
                                       "FROM att_jadwal_log WHERE idkaryawan = 2 AND tanggal BETWEEN '2024-02-04' "
                                       "AND '2024-02-08' GROUP BY tanggal")),
                 (QStringList{"2024-02-04|1/P/42/1/1 2/M/42/1/1", "2024-02-05|0/-/42/0/3",
                              "2024-02-06|1/P/42/1/1 2/M/42/1/1 99/-/43/1/1", "2024-02-07|1/X/42/1/5",
                              "2024-02-08|1/P/42/1/1 2/M/42/1/1"}));
        // Days 4 to 7 hold 2, 1, 3 and 1 lines. The 25 other days of February 2024 get two shifts
        // each, which makes 57 lines in all.
        QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idkaryawan = 2")),
                 QStringList{QString::number(2 + 1 + 3 + 1 + 25 * 2)});
        // The hand-edited line keeps its arrival time and its manual and posted flags.
        QCOMPARE(Column(QStringLiteral("SELECT jammasuk, manual, posted FROM att_jadwal_log "
                                       "WHERE idkaryawan = 2 AND tanggal = '2024-02-07'")),
                 QStringList{"2024-02-07T08:05:00.000|1|1"});
    }
}

void tst_SqlScripts::matchScans_data()
{
    QTest::addColumn<QString>("rule");    // scanmasukdianggap and scanpulangdianggap
    QTest::addColumn<QString>("line");    // tanggal, jadwalmasuk, jadwalpulang, iddepartemen, adajadwal, idkehadiran, manual, jammasuk
    QTest::addColumn<QStringList>("scans"); // "employee date time"
    QTest::addColumn<QString>("result");  // jammasuk|jampulang|idkehadiran|posted

    const QString awal = QStringLiteral("scan awal");
    // A day line from 07:00 to 15:00 in department 42: scheduled, code 1, not hand-edited, with no
    // arrival time.
    const QString day = QStringLiteral("'2024-02-05', '2024-02-05 07:00', '2024-02-05 15:00', 42, 1, 1, 0, NULL");
    // Together, these four rows fix the windows at 06:00–08:00 for arrival and 14:00–16:00 for
    // departure, with both ends included.
    QTest::newRow("scans at the windows' openings count")
        << awal << day << QStringList{"2 2024-02-05 06:00:00", "2 2024-02-05 14:00:00"}
        << "2024-02-05 06:00:00|2024-02-05 14:00:00|1|1";
    // With no scan in either window, the line gets code 2 and is still posted.
    QTest::newRow("a second before the windows does not")
        << awal << day << QStringList{"2 2024-02-05 05:59:59", "2 2024-02-05 13:59:59"} << "NULL|NULL|2|1";
    QTest::newRow("scans at the windows' ends count")
        << awal << day << QStringList{"2 2024-02-05 08:00:00", "2 2024-02-05 16:00:00"}
        << "2024-02-05 08:00:00|2024-02-05 16:00:00|1|1";
    QTest::newRow("a second after the windows does not")
        << awal << day << QStringList{"2 2024-02-05 08:00:01", "2 2024-02-05 16:00:01"} << "NULL|NULL|2|1";
    const QStringList four{"2 2024-02-05 06:30:00", "2 2024-02-05 06:50:00", "2 2024-02-05 14:10:00",
                           "2 2024-02-05 14:40:00"};
    // Of the four scans, scan awal picks 06:30 for arrival and 14:10 for departure.
    QTest::newRow("scan awal: the earliest in each window") << awal << day << four
                                                            << "2024-02-05 06:30:00|2024-02-05 14:10:00|1|1";
    // With scan akhir, the same four scans give 06:50 and 14:40.
    QTest::newRow("scan akhir: the latest in each window") << "scan akhir" << day << four
                                                           << "2024-02-05 06:50:00|2024-02-05 14:40:00|1|1";
    QTest::newRow("only a departure: present") << awal << day << QStringList{"2 2024-02-05 15:05:00"}
                                               << "NULL|2024-02-05 15:05:00|1|1";
    QTest::newRow("no scan: absent without reason") << awal << day << QStringList{} << "NULL|NULL|2|1";
    QTest::newRow("another employee's scans do not count")
        << awal << day << QStringList{"3 2024-02-05 07:00:00"} << "NULL|NULL|2|1";
    // A line with adajadwal 0 keeps its code 3 and is posted anyway.
    QTest::newRow("line without schedule keeps its code and is posted")
        << awal << "'2024-02-05', '2024-02-05 07:00', '2024-02-05 15:00', 42, 0, 3, 0, NULL" << QStringList{}
        << "NULL|NULL|3|1";
    // With manual set to 1, the line keeps its arrival and code, ignores the 06:30 scan, and stays
    // unposted.
    QTest::newRow("hand-edited line is left unposted")
        << awal << "'2024-02-05', '2024-02-05 07:00', '2024-02-05 15:00', 42, 1, 5, 1, '2024-02-05 07:10'"
        << QStringList{"2 2024-02-05 06:30:00"} << "2024-02-05 07:10:00|NULL|5|0";
    // The call is made for February, so this March line keeps code 1 and posted 0.
    QTest::newRow("line of another month is untouched")
        << awal << "'2024-03-01', '2024-03-01 07:00', '2024-03-01 15:00', 42, 1, 1, 0, NULL"
        << QStringList{"2 2024-03-01 07:00:00"} << "NULL|NULL|1|0";
    QTest::newRow("line of another department is untouched")
        << awal << "'2024-02-05', '2024-02-05 07:00', '2024-02-05 15:00', 43, 1, 1, 0, NULL"
        << QStringList{"2 2024-02-05 07:00:00"} << "NULL|NULL|1|0";
    // Departure 06:10 on the next day falls within the one-hour window around 06:00.
    QTest::newRow("night shift: the departure is found on the next day")
        << awal << "'2024-02-05', '2024-02-05 22:00', '2024-02-06 06:00', 42, 1, 1, 0, NULL"
        << QStringList{"2 2024-02-05 21:45:00", "2 2024-02-06 06:10:00"}
        << "2024-02-05 21:45:00|2024-02-06 06:10:00|1|1";
    // The arrival window opens before midnight, so 23:30 on the previous day counts.
    QTest::newRow("shift at midnight: the arrival is found on the day before")
        << awal << "'2024-02-05', '2024-02-05 00:00', '2024-02-05 08:00', 42, 1, 1, 0, NULL"
        << QStringList{"2 2024-02-04 23:30:00"} << "2024-02-04 23:30:00|NULL|1|1";
}

// The month's matching of a department against the rules' windows. Scans are
// stored as already used by the processing: the flags play no part.
void tst_SqlScripts::matchScans()
{
    QFETCH(QString, rule);
    QFETCH(QString, line);
    QFETCH(QStringList, scans);
    QFETCH(QString, result);
    ScheduleFixture();
    // Both rules take the same value, so a row tests arrival and departure alike.
    KY_SQL(m_conn.Db(), QStringLiteral("UPDATE att_rules SET scanmasukdianggap = '%1', scanpulangdianggap = '%1'").arg(rule));
    // The line is always for employee 2 on shift 1; %1 supplies the other eight values in the
    // order given in matchScans_data.
    KY_SQL(m_conn.Db(), QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, idshift, tanggal, jadwalmasuk, jadwalpulang, "
                                       "iddepartemen, adajadwal, idkehadiran, manual, jammasuk) VALUES (2, 1, %1)")
                            .arg(line));
    // Each scan is stored with masuk, pulang and proses all set to 1.
    for (const QString &scan : scans)
        KY_SQL(m_conn.Db(), QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, masuk, pulang, proses) "
                                           "VALUES (%1, '%2', '%3', 1, 1, 1)")
                                .arg(scan.section(QLatin1Char(' '), 0, 0), scan.section(QLatin1Char(' '), 1, 1),
                                     scan.section(QLatin1Char(' '), 2, 2)));
    // The date 2024-02-20 selects February for department 42.
    KY_SQL(m_conn.Db(), QStringLiteral("CALL sp_matchpresensi(42, '2024-02-20')"));
    // DATE_FORMAT returns plain "YYYY-MM-DD HH:MM:SS" text, which the expected rows use.
    QCOMPARE(Column(QStringLiteral("SELECT DATE_FORMAT(jammasuk, '%Y-%m-%d %T'), DATE_FORMAT(jampulang, '%Y-%m-%d %T'), "
                                   "idkehadiran, posted FROM att_jadwal_log")),
             QStringList{result});
}

// The rules are read as one row: a second row makes the call fail and
// changes no line.
void tst_SqlScripts::matchNeedsOneRulesRow()
{
    ScheduleFixture();
    // A second row in att_rules, added to the single seeded one.
    KY_SQL(m_conn.Db(), QStringLiteral("INSERT INTO att_rules (scanmasukawal) VALUES (10)"));
    KY_SQL(m_conn.Db(), QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, jadwalmasuk, "
                                       "iddepartemen, idkehadiran) VALUES (2, '2024-02-05', 1, '2024-02-05 07:00', 42, 1)"));
    QSqlQuery q(m_conn.Db());
    // The call must fail with native code 1172, and the line must keep code 1 and posted 0.
    QVERIFY(!q.exec(QStringLiteral("CALL sp_matchpresensi(42, '2024-02-05')")));
    QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("1172"));
    QCOMPARE(Column(QStringLiteral("SELECT idkehadiran, posted FROM att_jadwal_log")), QStringList{"1|0"});
}

void tst_SqlScripts::emptyingLeavesOneLevelAndAdmin()
{
    // Starts from the seed, then adds a level, a user, a right and a numbering row, all of which
    // the emptying script must remove.
    KY_RUN(RunCreation());
    TestDb::Exec(QStringLiteral("INSERT INTO user_level (idlevel, namalevel) VALUES (6, 'Kasir')"), m_dbName);
    TestDb::Exec(QStringLiteral("INSERT INTO user (uname, pwd, idlevel) VALUES ('budi', MD5('x'), 6)"), m_dbName);
    TestDb::Exec(QStringLiteral("INSERT INTO user_hakakses (idlevel, idmenu, status) VALUES (6, 1, 1)"), m_dbName);
    TestDb::Exec(QStringLiteral("INSERT INTO tempnomor (tabel, noakhir, prefix) VALUES ('TTunjangan', 4, 'TTunjangan')"),
                 m_dbName);

    // Wrapped as the settings dialog wraps it.
    KY_RUN(RunScript(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;\n") + Script(QStringLiteral("kosongkan.sql"))
                     + QStringLiteral("\nSET FOREIGN_KEY_CHECKS=1;")));

    // Only level 1 and the admin user remain; rights, settings and numbering rows are gone, and
    // the wrapping turns FOREIGN_KEY_CHECKS back to 1.
    QCOMPARE(Column(QStringLiteral("SELECT * FROM user_level")), QStringList{"1|Administrator"});
    // An edit time within the last hour shows that the script wrote the admin row afresh instead
    // of keeping the seeded time.
    QCOMPARE(Column(QStringLiteral("SELECT iduser, uname, nama, idkaryawan, pwd, idlevel, aktif, "
                                   "tgledit > NOW() - INTERVAL 1 HOUR FROM user")),
             QStringList{"1|admin|Administrator|NULL|d41d8cd98f00b204e9800998ecf8427e|1|1|1"});
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM user_hakakses")), QStringList{"0"});
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM setting")), QStringList{"0"});
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM tempnomor")), QStringList{"0"});
    QCOMPARE(Column(QStringLiteral("SELECT @@FOREIGN_KEY_CHECKS")), QStringList{"1"});

    // The counters restart: the next level and the next user both get id 2.
    TestDb::Exec(QStringLiteral("INSERT INTO user_level (namalevel) VALUES ('Kasir')"), m_dbName);
    // Both counters restart after the emptying, so the new level and the new user each get id 2.
    TestDb::Exec(QStringLiteral("INSERT INTO user (uname, idlevel) VALUES ('kasir', 2)"), m_dbName);
    QCOMPARE(Column(QStringLiteral("SELECT idlevel FROM user_level WHERE namalevel = 'Kasir'")), QStringList{"2"});
    QCOMPARE(Column(QStringLiteral("SELECT iduser FROM user WHERE uname = 'kasir'")), QStringList{"2"});
    // Deleting a level deletes its rights.
    TestDb::Exec(QStringLiteral("INSERT INTO user_hakakses (idlevel, idmenu) VALUES (2, 1), (2, 2)"), m_dbName);
    // The user is deleted first, since the user_level constraint refuses to delete a level that
    // still has users; deleting the level then cascades to its two rights.
    TestDb::Exec(QStringLiteral("DELETE FROM user WHERE iduser = 2"), m_dbName);
    TestDb::Exec(QStringLiteral("DELETE FROM user_level WHERE idlevel = 2"), m_dbName);
    QCOMPARE(Column(QStringLiteral("SELECT COUNT(*) FROM user_hakakses")), QStringList{"0"});
}

void tst_SqlScripts::sampleScriptsChangeNothing()
{
    // Starts from a fresh seed, so the comparison sees only what the sample scripts do.
    KY_RUN(RunCreation());
    const QString before = Checksums();
    for (const QString &name : {QStringLiteral("isimaster.sql"), QStringLiteral("isiproses.sql")})
        KY_RUN(RunScript(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;\n") + Script(name)
                         + QStringLiteral("\nSET FOREIGN_KEY_CHECKS=1;")));
    // Equal checksums and counters mean that the wrapped sample scripts added, changed and removed
    // nothing.
    QCOMPARE(Checksums(), before);
}

// Supplies main() with a QCoreApplication only; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_SqlScripts)
#include "tst_sqlscripts.moc"
