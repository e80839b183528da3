/*
 * Checks that the creation script builds the payroll tables with the expected column order, types,
 * defaults, keys, counters and character sets, seeds the expected rows, and that the routine
 * script's sp_kode hands out prefixed seven-digit codes. initTestCase recreates the database,
 * connects, and runs both scripts before any slot runs. Each slot then queries information_schema
 * or the tables through Column and One, which flatten rows into "|"-joined text, and compares that
 * text with rows from its _data slot. QtTest runs the slots in declaration order on one shared
 * database, so a row one slot inserts is still there for the slots after it; for that reason
 * codeNumbering empties tempnomor before it starts.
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
#define KY_RUN(run)                                               \
    do {                                                          \
        const QString ky_failure_ = (run);                        \
        QVERIFY2(ky_failure_.isEmpty(), qPrintable(ky_failure_)); \
    } while (0)

// Checks the payroll tables of the creation script and the numbering routine
// sp_kode of the routine script against the test server: column order and
// types (some statements insert without a column list), keys, counters,
// character sets, seed rows, and the codes the routine hands out.
class tst_PayrollScripts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot; if either script stops on a failing statement, KY_RUN
    // fails here and QtTest runs none of the remaining slots.
    void initTestCase();
    void cleanupTestCase();

    // Each _data slot declares columns and named rows; QtTest runs the matching slot once per row,
    // and the slot reads the values back with QFETCH.
    void columns_data();
    void columns();
    void tableOptions_data();
    void tableOptions();
    void keys_data();
    void keys();
    void seedRows_data();
    void seedRows();
    void positionWithPayRowsCannotBeDeleted();
    void payItemEditTimeFollowsUpdates();
    void codeNumbering_data();
    void codeNumbering();
    void codeForUnknownKindIsNull();

private:
    static QString Script(const QString &name);
    // The default ";" suits plain statements; the routine script needs "$$" because routine bodies
    // contain ";" of their own.
    QString RunScript(const QString &script, const QString &delimiter = QStringLiteral(";"));
    // Returns every result row as one text line; One keeps only the first of these lines.
    QStringList Column(const QString &sql);
    QString One(const QString &sql);

    // Name of the database Recreate makes and Drop removes, and the table_schema value every
    // information_schema query filters on.
    const QString m_dbName = QStringLiteral("tst_payrollscripts");
    // Set up by TestDb::Configure and opened in initTestCase; every helper runs its queries on
    // this connection.
    DbConnection m_conn;
};

// Reads the script from the ":/sql/" resources; a missing resource ends the whole process through
// qFatal rather than failing one slot.
QString tst_PayrollScripts::Script(const QString &name)
{
    return ScriptTest::Carried(name);
}

// Splits the script on the delimiter and executes one statement per exec on m_conn. It returns an
// empty text on success; otherwise it returns "line N: error" followed by the first failing
// statement, and the statements after it are not run.
QString tst_PayrollScripts::RunScript(const QString &script, const QString &delimiter)
{
    return ScriptTest::Run(m_conn.Db(), script, delimiter);
}

// Every row of the statement, its fields joined by "|" (NULL as "NULL").
QStringList tst_PayrollScripts::Column(const QString &sql)
{
    QStringList values;
    QSqlQuery q(m_conn.Db());
    // With this policy a decimal(19,4) value reaches the row text in the server's spelling, for
    // example "0.0000" for mst_tunjangan.nilai in seedRows.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision); // decimals as the server writes them
    // A failed query records a test failure that shows both the server message and the SQL, and
    // returns the empty list; the calling slot keeps running.
    if (!q.exec(sql)) {
        QTest::qFail(qPrintable(q.lastError().text() + QLatin1String(": ") + sql), __FILE__, __LINE__);
        return values;
    }
    while (q.next()) {
        QStringList fields;
        // q.record() supplies the field count for each row. A SQL NULL becomes the text NULL, so a
        // row (5, NULL) becomes "5|NULL".
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        values << fields.join(QLatin1Char('|'));
    }
    return values;
}

// Returns the first row of Column, or a null QString when the query returns no rows or fails. Any
// further rows are ignored.
QString tst_PayrollScripts::One(const QString &sql)
{
    const QStringList rows = Column(sql);
    return rows.isEmpty() ? QString() : rows.first();
}

void tst_PayrollScripts::initTestCase()
{
    // Starts from an empty database named m_dbName, so the counters and seed rows that later slots
    // check come only from the scripts.
    TestDb::Recreate(m_dbName);
    TestDb::Configure(m_conn, m_dbName);
    m_conn.Connect();
    // A USE statement is prepended, so the creation script's unqualified table names resolve in
    // m_dbName; both are split on ";" as one script.
    KY_RUN(RunScript(QStringLiteral("USE `%1`;\n").arg(m_dbName) + Script(QStringLiteral("createdatabase.sql"))));
    // The routine script is split on "$$" so that each routine body, with its inner ";", reaches
    // the server as a single statement.
    KY_RUN(RunScript(Script(QStringLiteral("createprocedure.sql")), QStringLiteral("$$")));
}

void tst_PayrollScripts::cleanupTestCase()
{
    // Closes m_conn first and then drops the database, so no test database is left behind after
    // the run.
    m_conn.Disconnect();
    TestDb::Drop(m_dbName);
}

void tst_PayrollScripts::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    // Each expected entry is name|type|nullable|default|extra, in ordinal order. Text defaults
    // keep their quotes ('penerimaan'), a missing default reads as NULL, and expression defaults
    // appear as the server writes them, for example current_timestamp().
    QTest::newRow("pay items") << "py_itemgaji" << QStringList{
        "iditemgaji|int(11)|NO|NULL|auto_increment", "nama|varchar(100)|YES|NULL|",
        "jenis|enum('penerimaan','potongan')|NO|'penerimaan'|",
        "macam|enum('paten','tidak paten')|YES|'paten'|",
        "tgledit|timestamp|YES|current_timestamp()|on update current_timestamp()"};
    QTest::newRow("allowances") << "mst_tunjangan" << QStringList{
        "idtunjangan|int(11)|NO|NULL|auto_increment", "namatunjangan|varchar(30)|YES|NULL|",
        "nilai|decimal(19,4)|NO|0.0000|", "terima|enum('bulanan','shift')|NO|'bulanan'|",
        "minmasakerja|int(11)|NO|0|"};
    QTest::newRow("deductions") << "mst_potongan" << QStringList{
        "idpotongan|int(11)|NO|NULL|auto_increment", "namapotongan|varchar(30)|YES|NULL|",
        "persen|decimal(19,4)|NO|0.0000|", "rupiah|decimal(19,4)|NO|0.0000|"};
    // The first four of these columns form the primary key checked in keys_data, so their
    // positions matter as well as their types.
    QTest::newRow("position rows, order matters") << "py_itemgaji_detail" << QStringList{
        "idjabatan|int(11)|NO|NULL|", "iditemgaji|int(11)|NO|NULL|",
        "jenis|enum('penerimaan','potongan','tunjangan')|NO|'penerimaan'|", "idkaryawan|int(11)|NO|NULL|",
        "nilaitunjangan|decimal(19,4)|NO|0.0000|", "nilaipotonganpersen|decimal(19,4)|NO|0.0000|",
        "nilaipotonganrupiah|decimal(19,4)|NO|0.0000|"};
    QTest::newRow("shift rates") << "hitungpershift" << QStringList{
        "idhitung|int(11)|NO|NULL|auto_increment", "idstatuskaryawan|int(11)|NO|NULL|",
        "idpendidikan|int(11)|NO|NULL|", "idjabatan|varchar(200)|NO|NULL|",
        "pershift|decimal(19,4)|NO|0.0000|", "lembur|decimal(19,4)|NO|0.0000|"};
    QTest::newRow("pay period") << "mst_periodegaji" << QStringList{
        "mulai|int(2)|NO|1|", "selesai|int(2)|NO|1|", "berikutnya|int(1)|NO|0|"};
    QTest::newRow("extra pay lines") << "transtunjanganpotongan" << QStringList{
        "idkaryawan|int(11)|NO|NULL|", "iditemgaji|int(11)|NO|NULL|", "idtunjangan|int(11)|NO|NULL|",
        "idpotongan|int(11)|NO|NULL|", "nilai|decimal(19,4)|YES|0.0000|"};
    QTest::newRow("pay slips") << "py_slipgaji" << QStringList{
        "idslip|int(10)|NO|NULL|auto_increment", "idkaryawan|int(9)|YES|NULL|", "idjabatan|int(11)|NO|NULL|",
        "tanggalpembuatanslip|date|YES|NULL|", "iduser|int(11)|YES|NULL|",
        "statusdibayarkan|enum('sudah dibayarkan','belum dibayarkan')|YES|'belum dibayarkan'|",
        "tanggalpembayaran|date|YES|NULL|", "tanggaldari|date|YES|NULL|", "tanggalsampai|date|YES|NULL|",
        "penerimaan|decimal(19,4)|YES|NULL|", "potongan|decimal(19,4)|YES|NULL|", "pajak|decimal(19,4)|YES|NULL|",
        "takehomepay|decimal(19,4)|YES|NULL|"};
    QTest::newRow("pay slip lines") << "py_slipgaji_detail" << QStringList{
        "idslip|char(10)|NO|NULL|", "iditemgaji|int(11)|NO|NULL|", "jumlah|int(11)|YES|1|",
        "nominal|decimal(19,4)|YES|NULL|", "jenis|enum('penerimaan','tunjangan','potongan')|NO|NULL|",
        "wajib|int(1)|NO|0|", "idxitem|int(11)|NO|NULL|"};
    QTest::newRow("unused salary table") << "py_gaji_karyawan" << QStringList{
        "idkaryawan|char(9)|NO|NULL|", "iditemgaji|int(11)|NO|NULL|", "nominal|decimal(19,0)|YES|NULL|"};
    QTest::newRow("payroll run lines") << "shiftmasukkaryawan" << QStringList{
        "idkaryawan|int(11)|NO|0|", "nikkaryawan|varchar(200)|YES|NULL|", "namakaryawan|varchar(200)|YES|NULL|",
        "idjabatan|int(11)|NO|0|", "jabatan|varchar(200)|YES|NULL|", "kelompok|varchar(200)|YES|NULL|",
        "idstatuskaryawan|int(11)|NO|0|", "iditemgaji|int(11)|NO|0|", "namaitemgaji|varchar(200)|NO|''|",
        "nominalshift|decimal(19,4)|NO|0.0000|", "jumlahshift|decimal(19,4)|NO|0.0000|", "minshift|int(11)|NO|0|",
        "nilailembur|decimal(19,4)|NO|0.0000|", "masakerja|int(11)|NO|0|",
        "jenis|varchar(30)|NO|'a_penerimaan'|", "wajib|int(1)|NO|1|", "nomorurut|int(11)|NO|0|"};
    QTest::newRow("deduction work table") << "detailpotongankaryawan" << QStringList{
        "idkaryawan|int(11)|YES|NULL|", "nik|varchar(100)|YES|NULL|", "nama|varchar(100)|YES|NULL|",
        "idjabatan|int(11)|YES|NULL|", "nilaipotonganpersen|decimal(19,4)|YES|NULL|",
        "nilaipotonganrupiah|decimal(19,4)|YES|NULL|"};
}

void tst_PayrollScripts::columns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    // Columns are compared in ordinal_position order, so a column that is added, dropped, moved or
    // retyped changes the list.
    QCOMPARE(Column(QStringLiteral("SELECT column_name, column_type, is_nullable, column_default, extra "
                                   "FROM information_schema.columns WHERE table_schema = '%1' AND table_name = '%2' "
                                   "ORDER BY ordinal_position")
                        .arg(m_dbName, table)),
             expected);
}

void tst_PayrollScripts::tableOptions_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected"); // engine|charset|next id|avg row length
    // The charset is the collation up to its first underscore, so utf8mb3_general_ci gives
    // utf8mb3. The next id is NULL for a table with no counter, and an empty last field means the
    // table has no avg_row_length option.
    QTest::newRow("pay items") << "py_itemgaji" << "InnoDB|utf8mb3|31|";
    QTest::newRow("allowances") << "mst_tunjangan" << "InnoDB|utf8mb3|11|682";
    QTest::newRow("deductions") << "mst_potongan" << "InnoDB|utf8mb3|8|682";
    QTest::newRow("position rows") << "py_itemgaji_detail" << "InnoDB|latin1|NULL|";
    QTest::newRow("shift rates") << "hitungpershift" << "InnoDB|latin1|28|";
    QTest::newRow("pay period") << "mst_periodegaji" << "InnoDB|latin1|NULL|";
    QTest::newRow("extra pay lines") << "transtunjanganpotongan" << "InnoDB|latin1|NULL|";
    QTest::newRow("pay slips") << "py_slipgaji" << "InnoDB|utf8mb3|19|150";
    QTest::newRow("pay slip lines") << "py_slipgaji_detail" << "InnoDB|utf8mb3|NULL|114";
    QTest::newRow("unused salary table") << "py_gaji_karyawan" << "InnoDB|utf8mb3|NULL|136";
    QTest::newRow("payroll run lines") << "shiftmasukkaryawan" << "InnoDB|utf8mb3|NULL|";
    QTest::newRow("deduction work table") << "detailpotongankaryawan" << "InnoDB|latin1|NULL|";
}

void tst_PayrollScripts::tableOptions()
{
    // In the query below, the lookbehind pattern returns only the digits after "avg_row_length=",
    // so that option set to 682 yields 682; when the option is absent, IFNULL turns the missing
    // match into an empty field.
    QFETCH(QString, table);
    QFETCH(QString, expected);
    // The average row length is only a table option, so it is read from the options text.
    QCOMPARE(One(QStringLiteral("SELECT engine, SUBSTRING_INDEX(table_collation, '_', 1), auto_increment, "
                                "IFNULL(REGEXP_SUBSTR(create_options, '(?<=avg_row_length=)[0-9]+'), '') "
                                "FROM information_schema.tables WHERE table_schema = '%1' AND table_name = '%2'")
                     .arg(m_dbName, table)),
             expected);
}

void tst_PayrollScripts::keys_data()
{
    QTest::addColumn<QString>("table");
    // Each row is an index name, then its columns in seq_in_index order joined by commas.
    QTest::addColumn<QStringList>("expected"); // key|columns in order
    QTest::newRow("pay items") << "py_itemgaji" << QStringList{"PRIMARY|iditemgaji"};
    QTest::newRow("position rows") << "py_itemgaji_detail"
                                   << QStringList{"PRIMARY|idjabatan,iditemgaji,jenis,idkaryawan", "iditemgaji|iditemgaji"};
    QTest::newRow("pay period") << "mst_periodegaji" << QStringList{"PRIMARY|mulai,selesai,berikutnya"};
    QTest::newRow("extra pay lines") << "transtunjanganpotongan"
                                     << QStringList{"PRIMARY|idkaryawan,iditemgaji,idtunjangan,idpotongan"};
    QTest::newRow("pay slip lines") << "py_slipgaji_detail" << QStringList{"PRIMARY|idslip,iditemgaji,jenis"};
    QTest::newRow("payroll run lines") << "shiftmasukkaryawan" << QStringList{"PRIMARY|idkaryawan,namaitemgaji"};
    QTest::newRow("unused salary table") << "py_gaji_karyawan" << QStringList{"PRIMARY|idkaryawan,iditemgaji"};
    // An empty list is expected because the table has no index at all, not even a primary key.
    QTest::newRow("deduction work table has none") << "detailpotongankaryawan" << QStringList{};
}

void tst_PayrollScripts::keys()
{
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    // Sorting on index_name <> 'PRIMARY' puts PRIMARY first, because false sorts before true; the
    // other indexes follow by name.
    QCOMPARE(Column(QStringLiteral("SELECT index_name, GROUP_CONCAT(column_name ORDER BY seq_in_index) "
                                   "FROM information_schema.statistics WHERE table_schema = '%1' AND table_name = '%2' "
                                   "GROUP BY index_name ORDER BY index_name <> 'PRIMARY', index_name")
                        .arg(m_dbName, table)),
             expected);
}

void tst_PayrollScripts::seedRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    // tgledit reads back as ISO text with milliseconds. Row 5 still holds its seeded time here
    // because payItemEditTimeFollowsUpdates, which changes it, is declared and run later.
    QTest::newRow("five built-in pay items") << "SELECT iditemgaji, nama, jenis, macam, tgledit FROM py_itemgaji ORDER BY 1"
        << QStringList{"1|Gaji Pokok|penerimaan|paten|2018-04-26T09:12:47.000",
                       "2|Shift Masuk|penerimaan|paten|2018-04-11T10:06:24.000",
                       "3|Shift Hari Libur Nasional|penerimaan|tidak paten|2018-04-11T10:07:11.000",
                       "4|Over Shift|penerimaan|paten|2018-04-11T12:37:40.000",
                       "5|Lembur|penerimaan|tidak paten|2018-04-11T12:37:39.000"};
    // Ids 3 and 11 are absent from the seed, yet the counter already stands at 11 (see
    // tableOptions_data).
    QTest::newRow("nine allowances, no 3 and no 11")
        << "SELECT idtunjangan, namatunjangan, nilai, terima, minmasakerja FROM mst_tunjangan ORDER BY 1"
        << QStringList{"1|Tunjangan Fungsional|0.0000|bulanan|3", "2|Tunjangan Transport|0.0000|shift|0",
                       "4|Tunjangan Struktural|0.0000|bulanan|0", "5|Tunjangan Pendidikan|0.0000|bulanan|0",
                       "6|Tunjangan Masa Kerja|0.0000|bulanan|36", "7|Tunjangan Kehadiran|0.0000|shift|0",
                       "8|Tunjangan BPJS Kesehatan|0.0000|bulanan|0", "9|Tunjangan makan(shift Malam)|0.0000|shift|0",
                       "10|Tunjangan BPJS TK|0.0000|bulanan|1"};
    // SELECT * is used, so an added or reordered column would also change the row text.
    QTest::newRow("two social-security deductions") << "SELECT * FROM mst_potongan ORDER BY 1"
        << QStringList{"5|Potongan BPJS Kesehatan|0.0000|0.0000", "6|Potongan BPJS TK|0.0000|0.0000"};
    QTest::newRow("calendar-month period") << "SELECT * FROM mst_periodegaji" << QStringList{"1|31|0"};
    // Adds up the row counts of the eight other payroll tables; any seeded row in any one of them
    // makes the total non-zero.
    QTest::newRow("other payroll tables empty")
        << "SELECT (SELECT COUNT(*) FROM py_itemgaji_detail) + (SELECT COUNT(*) FROM hitungpershift) "
           "+ (SELECT COUNT(*) FROM transtunjanganpotongan) + (SELECT COUNT(*) FROM py_slipgaji) "
           "+ (SELECT COUNT(*) FROM py_slipgaji_detail) + (SELECT COUNT(*) FROM py_gaji_karyawan) "
           "+ (SELECT COUNT(*) FROM shiftmasukkaryawan) + (SELECT COUNT(*) FROM detailpotongankaryawan)"
        << QStringList{"0"};
}

void tst_PayrollScripts::seedRows()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QCOMPARE(Column(sql), expected);
}

void tst_PayrollScripts::positionWithPayRowsCannotBeDeleted()
{
    // Position 40 and a pay row that names it are inserted together in one script run; idkaryawan
    // 0 fills the last key column.
    KY_RUN(RunScript(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama) VALUES (40, 'Perawat');\n"
                                    "INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                                    "VALUES (40, 1, 'penerimaan', 0);\n")));
    QSqlQuery q(m_conn.Db());
    // py_itemgaji_detail_ibfk_1 is a RESTRICT foreign key on idjabatan (see
    // tst_SqlScripts::foreignKeys), so the delete must fail; the native code and the constraint
    // name in the message are both checked.
    QVERIFY(!q.exec(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan = 40")));
    QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("1451"));
    QVERIFY2(q.lastError().text().contains(QLatin1String("py_itemgaji_detail_ibfk_1")), qPrintable(q.lastError().text()));
    // Without its rows the position goes.
    KY_RUN(RunScript(QStringLiteral("DELETE FROM py_itemgaji_detail WHERE idjabatan = 40;\n"
                                    "DELETE FROM mst_jabatan WHERE idjabatan = 40;\n")));
}

void tst_PayrollScripts::payItemEditTimeFollowsUpdates()
{
    // Row 5 is seeded with macam 'tidak paten', so setting it to 'paten' is a real change. ON
    // UPDATE then moves tgledit to the current time, which is later than 2020-01-01, and the
    // comparison yields 1.
    KY_RUN(RunScript(QStringLiteral("UPDATE py_itemgaji SET macam = 'paten' WHERE iditemgaji = 5;\n")));
    QCOMPARE(One(QStringLiteral("SELECT tgledit > '2020-01-01' FROM py_itemgaji WHERE iditemgaji = 5")), QStringLiteral("1"));
    // Only nama is given, so the row takes jenis 'penerimaan', macam 'paten' and the current
    // tgledit, and it gets id 31, the counter value checked in tableOptions_data.
    KY_RUN(RunScript(QStringLiteral("INSERT INTO py_itemgaji (nama) VALUES ('Insentif');\n")));
    QCOMPARE(One(QStringLiteral("SELECT CONCAT(iditemgaji, '|', jenis, '|', macam, '|', tgledit IS NOT NULL) "
                                "FROM py_itemgaji WHERE nama = 'Insentif'")),
             QStringLiteral("31|penerimaan|paten|1"));
}

void tst_PayrollScripts::codeNumbering_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("lastAfter");
    // sp_kode adds one to noakhir, stores the new value, and returns the prefix followed by the
    // number padded with zeros to seven digits; for example, 11 becomes 12, which gives SG0000012.
    QTest::newRow("first code of a kind") << 0 << "SG0000001" << "1";
    QTest::newRow("zeros fill seven digits") << 11 << "SG0000012" << "12";
    QTest::newRow("seven digits exactly") << 9999998 << "SG9999999" << "9999999";
    // From 9999999 the next number is 10000000. The code keeps only its last seven digits,
    // SG0000000, while noakhir stores the full 10000000.
    QTest::newRow("only the last seven digits remain") << 9999999 << "SG0000000" << "10000000";
}

void tst_PayrollScripts::codeNumbering()
{
    QFETCH(int, last);
    QFETCH(QString, code);
    QFETCH(QString, lastAfter);
    // tempnomor is refilled, so each data row starts from its own last number. The SlipDetailGaji
    // row, at 5, must come back unchanged, which shows that the call touches only the row of the
    // kind it is given.
    KY_RUN(RunScript(QStringLiteral("DELETE FROM tempnomor;\n"
                                    "INSERT INTO tempnomor (tabel, noakhir, prefix) VALUES ('Slip', %1, 'SG'), "
                                    "('SlipDetailGaji', 5, 'SDG');\n")
                         .arg(last)));
    // @kode is a session variable; the CALL and the later SELECT both run on m_conn, so the value
    // carries over from one to the other.
    KY_RUN(RunScript(QStringLiteral("CALL sp_kode('Slip', @kode);\n")));
    QCOMPARE(One(QStringLiteral("SELECT @kode")), code);
    QCOMPARE(Column(QStringLiteral("SELECT tabel, noakhir FROM tempnomor ORDER BY tabel")),
             (QStringList{QStringLiteral("Slip|") + lastAfter, QStringLiteral("SlipDetailGaji|5")}));
}

void tst_PayrollScripts::codeForUnknownKindIsNull()
{
    // Starting from 3, the two calls hand out 4 and then 5. @kode is preset to 'lama' so the
    // comparison shows that the call overwrites it.
    KY_RUN(RunScript(QStringLiteral("DELETE FROM tempnomor;\n"
                                    "INSERT INTO tempnomor (tabel, noakhir, prefix) VALUES ('Slip', 3, 'SG');\n"
                                    "SET @kode = 'lama';\n"
                                    "CALL sp_kode('Slip', @kode);\n"
                                    "CALL sp_kode('Slip', @kode);\n")));
    QCOMPARE(One(QStringLiteral("SELECT @kode")), QStringLiteral("SG0000005"));
    // No tempnomor row has the kind 'Faktur', so @kode becomes NULL (IFNULL shows it as 'NULL')
    // and the table keeps its single row, Slip at 5.
    KY_RUN(RunScript(QStringLiteral("CALL sp_kode('Faktur', @kode);\n")));
    QCOMPARE(One(QStringLiteral("SELECT IFNULL(@kode, 'NULL')")), QStringLiteral("NULL"));
    QCOMPARE(Column(QStringLiteral("SELECT tabel, noakhir FROM tempnomor")), QStringList{QStringLiteral("Slip|5")});
}

// Supplies main() with a QCoreApplication only; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_PayrollScripts)
#include "tst_payrollscripts.moc"
