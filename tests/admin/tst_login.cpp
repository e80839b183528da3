/*
 * Runs the login dialog end to end against a database rebuilt for each case from the carried
 * creation and reset scripts. It covers the credentials accepted, the rights loaded into the
 * global UserLogin, the schema upgrade a successful login performs, the password-change dialog and
 * the reminder window opened after login. tryLogin fills the dialog and presses OK, so each
 * upgrade check goes through a real login. init creates the global KyDB and cleanup deletes it
 * together with every registered form, so no connection or window carries over between cases.
 * ScriptedMessages records the message texts and their kinds.
 */
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyScripts.h"
#include "LoginUnit.h"
#include "KyUpgrade.h"
#include "STRExpUnit.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "dataset.h"
#include "dbconnection.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Login, the rights it loads, the schema upgrade it runs, the password change
// and the certificate reminder, against a database made by the carried scripts.
class tst_Login : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void login_data();
    void login();
    void loginByKeyboardOnly_data();
    void loginByKeyboardOnly();
    void dialogsStartOnTheirFirstField();
    void levelWithoutRightsLogsInWithNone();
    void menuAbove27StopsReadingRights();
    void upgradeAddsColumnsOnce();
    void upgradeAddsScanDuplicateCheck();
    void upgradeAddsEngineIndexes();
    void upgradeFillsDepartmentsAndMarks();
    void upgradeGivesLaporanPresensiOnce();
    void gantiPassword_data();
    void gantiPassword();
    void reminderRows();
    void reminderAfterLogin_data();
    void reminderAfterLogin();

private:
    /// Runs the login dialog's OK; true when it ended logged in.
    bool tryLogin(const QString &user, const QString &password);
    // pwdDigestSql goes into the statement unquoted, so the caller chooses between a digest the
    // server computes, such as md5('x'), and a quoted literal. Each arg fills the lowest
    // placeholders left: id takes %1, the three strings take %2 to %4, then level takes %5 and
    // aktif takes %6. A user name x gets the full name "Nama x".
    void addUser(int id, const QString &uname, const QString &pwdDigestSql, int level, int aktif);
    // Returns the table's column names in declared order, read from DESC.
    QStringList columnsOf(const QString &table);

    const QString m_db = QStringLiteral("tst_login");
    // Created in init and deleted in cleanup, so each case sees only its own messages.
    ScriptedMessages *m_msgs = nullptr;
};

void tst_Login::initTestCase()
{
    // The database is made once for the run and dropped at the end, while init rebuilds its tables
    // for every case.
    TestDb::Recreate(m_db);
}

void tst_Login::cleanupTestCase()
{
    TestDb::Drop(m_db);
}

void tst_Login::init()
{
    // Each case gets a new global KyDB with its own connection, and cleanup deletes it again.
    KyDB = new TKyDB;
    TestDb::Configure(*KyDB->FDBCon, m_db);
    KyDB->ConnectDB();
    // A fresh schema per case: the carried creation script and the reset.
    KyDB->ExecScript(mmoSQLCreateDatabase(), QStringLiteral(";"));
    KyDB->ExecScript(mmoSQLKosongkan(), QStringLiteral(";"));
    // These tables are dropped so that the login's upgrade has to create them again;
    // upgrade_langkah is where the upgrade records its steps.
    for (const char *t : {"prosesscan", "setambilfile", "upgrade_langkah"})
        KyDB->ExecSQL(QStringLiteral("drop table if exists ") + QString::fromLatin1(t));
    // Level 1 gets all five rights on every menu. login, menuAbove27StopsReadingRights and
    // reminderAfterLogin rely on this.
    SeedHakAkses(1);
    // The device table of the employees' foreign key comes with the attendance
    // tables; the fixtures' employees do without it.
    KyDB->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    m_msgs = new ScriptedMessages;
    UserLogin = TUser();
}

void tst_Login::cleanup()
{
    // Deletes every form still in the registry, including any window a login opened by itself,
    // such as the reminder.
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        delete e.Form.data();
    delete m_msgs;
    m_msgs = nullptr;
    delete KyDB;
    KyDB = nullptr;
    UserLogin = TUser();
}

bool tst_Login::tryLogin(const QString &user, const QString &password)
{
    // The guarded pointer makes a dialog that is gone after OK count as not logged in: ok is true
    // only if the dialog still exists and was accepted.
    QPointer<TfrmLogin> form = CreateForm<TfrmLogin>();
    form->edtUsername->setText(user);
    form->edtPassword->setText(password);
    form->show();
    // click runs OK synchronously, and no window activation is needed because no key presses are
    // sent.
    form->btnOK->click();
    const bool ok = form && form->result() == QDialog::Accepted;
    delete form.data();
    return ok;
}

void tst_Login::addUser(int id, const QString &uname, const QString &pwdDigestSql, int level, int aktif)
{
    KyDB->ExecSQL(QStringLiteral("insert into `user` (iduser, uname, nama, pwd, idlevel, aktif) values (%1, %2, %3, "
                                 "%4, %5, %6)")
                      .arg(id)
                      .arg(QuoteStr(uname), QuoteStr(QStringLiteral("Nama ") + uname), pwdDigestSql)
                      .arg(level)
                      .arg(aktif));
}

QStringList tst_Login::columnsOf(const QString &table)
{
    QStringList out;
    DataSet *q = KyDB->GetQuery(QStringLiteral("DESC ") + table);
    // Walks the DESC rows and takes the first field of each, which is the column name; the query
    // from GetQuery is deleted here.
    for (q->First(); !q->Eof(); q->Next())
        out << q->Field(0)->AsString();
    delete q;
    return out;
}

void tst_Login::login_data()
{
    QTest::addColumn<QString>("storedDigest"); // SQL giving the stored pwd of user "budi"
    QTest::addColumn<int>("aktif");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");
    // The server computes this digest, while the next row stores MD5Hex's form. Both must log in,
    // so matching ignores the digest's letter case.
    const QString rahasia = QStringLiteral("md5('rahasia')");
    const QString upper = QuoteStr(MD5Hex(QStringLiteral("rahasia"))); // as the users window stores it
    QTest::newRow("right password") << rahasia << 1 << "budi" << "rahasia" << true;
    QTest::newRow("upper-case stored digest") << upper << 1 << "budi" << "rahasia" << true;
    QTest::newRow("wrong password") << rahasia << 1 << "budi" << "salah" << false;
    // Only the digest's case is ignored; the typed password must match exactly.
    QTest::newRow("password in other case") << rahasia << 1 << "budi" << "RAHASIA" << false;
    QTest::newRow("inactive user") << rahasia << 0 << "budi" << "rahasia" << false;
    QTest::newRow("unknown user") << rahasia << 1 << "tono" << "rahasia" << false;
    // Quote and backslash characters in the name or password must not change the lookup, so
    // neither of these rows logs in.
    QTest::newRow("backslash quote injection in name") << rahasia << 1 << "\\' or 1=1 -- " << "" << false;
    QTest::newRow("quote injection in password") << rahasia << 1 << "budi" << "x') or ('1'='1" << false;
    // The C++ literal gives the SQL md5('a\\b''c'). The server reads that as a\b'c, the same text
    // the row types as the password.
    QTest::newRow("password with quote and backslash")
        << QStringLiteral("md5('a\\\\b''c')") << 1 << "budi" << "a\\b'c" << true;
}

void tst_Login::login()
{
    QFETCH(QString, storedDigest);
    QFETCH(int, aktif);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);
    // User 5 is put on level 1, whose seeded rights the successful rows check.
    addUser(5, QStringLiteral("budi"), storedDigest, 1, aktif);

    QCOMPARE(tryLogin(user, password), loggedIn);
    if (loggedIn) {
        QCOMPARE(UserLogin.IdUser, 5);
        QCOMPARE(UserLogin.IdLevel, 1);
        QCOMPARE(UserLogin.UName, QStringLiteral("budi"));
        QCOMPARE(UserLogin.Nama, QStringLiteral("Nama budi"));
        // UserLogin keeps the password as typed, not its digest.
        QCOMPARE(UserLogin.Password, password);
        // Menu 27 carries all five rights because level 1 was seeded with full rights.
        QVERIFY(CekHakAkses(27, haStatus | haTambah | haUbah | haHapus | haCetak));
        QCOMPARE(m_msgs->Count(), 0);
    } else {
        QCOMPARE(UserLogin.IdUser, 0);
        // A refused login shows exactly one message, as an error.
        QCOMPARE(m_msgs->Texts(), QStringList{QStringLiteral("Username atau password login salah")});
        QCOMPARE(m_msgs->Kinds().value(0), IMessageService::Error);
    }
}

// User name, Enter, password, Enter: the focus starts in the user name and
// the Enter in the password logs in; a wrong password keeps the dialog open.
void tst_Login::loginByKeyboardOnly_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("idUser");
    QTest::newRow("right password: one Enter logs in") << "rahasia" << 5;
    QTest::newRow("wrong password: refused, dialog stays") << "salah" << 0;
}

void tst_Login::loginByKeyboardOnly()
{
    QFETCH(QString, password);
    QFETCH(int, idUser);
    addUser(5, QStringLiteral("budi"), QStringLiteral("md5('rahasia')"), 1, 1);
    QPointer<TfrmLogin> form = CreateForm<TfrmLogin>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // The dialog must open with the focus in the user-name field.
    QCOMPARE(QApplication::focusWidget(), form->edtUsername);
    QTest::keyClicks(QApplication::focusWidget(), "budi");
    // Enter in the user name only moves the focus to the password field and does not log in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form->edtPassword);
    QTest::keyClicks(QApplication::focusWidget(), qPrintable(password));
    form->btnOK->setFocus(Qt::TabFocusReason); // the focus frame on the dark bar, looked at
    form->grab().save(QDir::temp().filePath(QStringLiteral("admin-login-focus.png")));
    // The focus returns to the password field so that the Enter below is pressed where it logs in.
    form->edtPassword->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A right password shows no message at all; a wrong one shows the single refusal.
    QCOMPARE(m_msgs->Texts(), idUser ? QStringList() : QStringList{QStringLiteral("Username atau password login salah")});
    QCOMPARE(UserLogin.IdUser, idUser);
    if (idUser)
        QVERIFY(form.isNull() || form->result() == QDialog::Accepted);
    else
        QVERIFY(!form.isNull() && form->isVisible());
    delete form.data();
}

void tst_Login::dialogsStartOnTheirFirstField()
{
    addUser(5, QStringLiteral("budi"), QStringLiteral("md5('rahasia')"), 1, 1);
    // Logs in first, so the password-change dialog has a current user to work with.
    QVERIFY(tryLogin(QStringLiteral("budi"), QStringLiteral("rahasia")));
    QPointer<TfrmGantiPassword> form = CreateForm<TfrmGantiPassword>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), form->edtPwdLama);
    QList<QWidget *> order;
    // Records where each Tab lands, so the whole tab order is compared in one go.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    QCOMPARE(order, (QList<QWidget *>{form->edtPwdBaru, form->edtRePwd, form->btnOK, form->btnBatal}));
    delete form.data();
}

void tst_Login::levelWithoutRightsLogsInWithNone()
{
    // Level 2 has no user_hakakses rows, and the empty password matches the stored md5('').
    KyDB->ExecSQL(QStringLiteral("insert into user_level (idlevel, namalevel) values (2, 'kosong')"));
    addUser(6, QStringLiteral("sari"), QStringLiteral("md5('')"), 2, 1);
    QVERIFY(tryLogin(QStringLiteral("sari"), QString()));
    QCOMPARE(UserLogin.IdUser, 6);
    QCOMPARE(UserLogin.IdLevel, 2);
    // Every menu from 1 to MaxMenuId must end with an empty rights set.
    for (int menu = 1; menu <= MaxMenuId; ++menu)
        QCOMPARE(UserLogin.Hak[menu], THakSet());
}

void tst_Login::menuAbove27StopsReadingRights()
{
    // Without the primary key the server returns the rows in insertion order.
    KyDB->ExecSQL(QStringLiteral("insert into user_level (idlevel, namalevel) values (3, 'urut')"));
    // Dropping the primary key lets the rows below come back in insertion order: menu 1, menu 28,
    // menu 2.
    KyDB->ExecSQL(QStringLiteral("alter table user_hakakses drop primary key"));
    // Row values 1,0,1,0,1 for menu 1 give status, ubah and cetak. Reading stops at menu 28, so
    // menu 2 gets nothing even though its row grants all five rights.
    KyDB->ExecSQL(QStringLiteral("insert into user_hakakses (idlevel, idmenu, status, tambah, ubah, hapus, cetak) "
                                 "values (3, 1, 1, 0, 1, 0, 1), (3, 28, 1, 1, 1, 1, 1), (3, 2, 1, 1, 1, 1, 1)"));
    addUser(7, QStringLiteral("urut"), QStringLiteral("md5('')"), 3, 1);
    QVERIFY(tryLogin(QStringLiteral("urut"), QString()));
    QCOMPARE(UserLogin.Hak[1], THakSet(haStatus | haUbah | haCetak));
    QCOMPARE(UserLogin.Hak[2], THakSet());
}

void tst_Login::upgradeAddsColumnsOnce()
{
    // Before any login the employee table has no norek column.
    QVERIFY(!columnsOf(QStringLiteral("mst_karyawan")).contains(QStringLiteral("norek")));
    // The base admin logs in with an empty password, and that login runs the upgrade.
    QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
    const QStringList karyawan = columnsOf(QStringLiteral("mst_karyawan"));
    const QStringList jabatan = columnsOf(QStringLiteral("mst_jabatan"));
    // The upgrade appends bankrek and then norek as the last two employee columns.
    QCOMPARE(karyawan.mid(karyawan.size() - 2), (QStringList{QStringLiteral("bankrek"), QStringLiteral("norek")}));
    QCOMPARE(jabatan.last(), QStringLiteral("harikerjastandar"));
    // setambilfile, dropped in init, comes back with three rows whose entry and exit columns match
    // and whose second columns are null.
    QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from setambilfile"), ftInteger).toInt(), 3);
    QCOMPARE(KyDB->GetData(QStringLiteral("select group_concat(kolom_masuk1 order by kolom_masuk1) from setambilfile"),
                           ftString)
                 .toString(),
             QStringLiteral("NAMA,NIK,TANGGAL JAM"));
    QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from setambilfile where kolom_masuk2 is null and "
                                          "kolom_pulang2 is null and kolom_masuk1 = kolom_pulang1"),
                           ftInteger)
                 .toInt(),
             3);
    // The upgrade leaves exactly the company, logo and numeric settings.
    QCOMPARE(KyDB->GetData(QStringLiteral("select group_concat(nama order by nama) from setting"), ftString).toString(),
             QStringLiteral("company,logo,numeric"));

    // A second login changes nothing.
    KyDB->ExecSQL(QStringLiteral("update setambilfile set kolom_masuk2 = 'X'"));
    // Every setambilfile row was marked with X first, so the second login shows it neither
    // refilled nor reset them.
    QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
    QCOMPARE(columnsOf(QStringLiteral("mst_karyawan")), karyawan);
    QCOMPARE(columnsOf(QStringLiteral("mst_jabatan")), jabatan);
    QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from setambilfile where kolom_masuk2 = 'X'"), ftInteger)
                 .toInt(),
             3);
    // prosesscan holds one row after two logins, so it is filled only once.
    QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from prosesscan"), ftInteger).toInt(), 1);
}

void tst_Login::upgradeAddsScanDuplicateCheck()
{
    // A database of an older version: no duplicate-check index on scan_log
    // and a scan stored twice (once already processed), no table for the
    // records a download sets aside.
    KyDB->ExecSQL(QStringLiteral("alter table scan_log drop index scan_log_cek"));
    // scan_log_tolak is dropped too, so the upgrade must create it again with the columns checked
    // below.
    KyDB->ExecSQL(QStringLiteral("drop table scan_log_tolak"));
    KyDB->ExecSQL(QStringLiteral("delete from scan_log"));
    // Rows 11, 12 and 15 share employee, date and time. Only 11 should remain, carrying 12's
    // keterangan x and marks 1 1. Row 13 differs by one second and row 14 by employee, so both
    // stay as they are.
    KyDB->ExecSQL(QStringLiteral(
        "insert into scan_log (absen, idkaryawan, tanggal, jam, keterangan, masuk, proses) values "
        "(11, 1, '2024-02-05', '07:01:00', null, 0, 0), (12, 1, '2024-02-05', '07:01:00', 'x', 1, 1), "
        "(13, 1, '2024-02-05', '07:01:01', null, 0, 0), (14, 2, '2024-02-05', '07:01:00', null, 0, 0), "
        "(15, 1, '2024-02-05', '07:01:00', null, 0, 0)"));
    // The first login upgrades and the second must leave the same result without errors.
    for (int login = 0; login < 2; ++login) {
        QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
        // The index must be unique (non_unique 0) over idkaryawan, tanggal and jam in that order.
        QCOMPARE(KyDB->GetData(QStringLiteral("select concat(min(non_unique), ':', group_concat(column_name order by "
                                              "seq_in_index)) from information_schema.statistics where table_schema "
                                              "= database() and table_name = 'scan_log' and index_name = 'scan_log_cek'"),
                               ftString)
                     .toString(),
                 QStringLiteral("0:idkaryawan,tanggal,jam"));
        // One row per scan, with the marks of its copies; distinct scans kept.
        QCOMPARE(KyDB->GetData(QStringLiteral("select group_concat(concat_ws(' ', absen, idkaryawan, jam, "
                                              "ifnull(keterangan, '-'), masuk, proses) order by absen) from scan_log"),
                               ftString)
                     .toString(),
                 QStringLiteral("11 1 07:01:00 x 1 1,13 1 07:01:01 - 0 0,14 2 07:01:00 - 0 0"));
        QCOMPARE(columnsOf(QStringLiteral("scan_log_tolak")),
                 (QStringList{"id", "iddevice", "nomor", "waktu", "diambil", "alasan"}));
    }
    KyDB->ExecSQL(QStringLiteral("delete from scan_log"));
}

void tst_Login::upgradeAddsEngineIndexes()
{
    // A database of an older version: the schedule table without the index
    // of missing parameters, and its open-line index on the departure only.
    const QString indexes = QStringLiteral(
        "select group_concat(concat(index_name, ':', column_name) order by index_name, seq_in_index) from "
        "information_schema.statistics where table_schema = database() and table_name = 'att_jadwal_log' "
        "and index_name in ('att_jadwal_log_jampulang', 'att_jadwal_log_parameter')");
    // The index layout of the freshly built schema is the target the upgrade has to restore.
    const QString expected = KyDB->GetData(indexes, ftString).toString();
    // Pins the freshly built layout: the jampulang index covers jampulang then jammasuk, and the
    // parameter index covers six columns in this order.
    QCOMPARE(expected, QStringLiteral("att_jadwal_log_jampulang:jampulang,att_jadwal_log_jampulang:jammasuk,"
                                      "att_jadwal_log_parameter:hitungminlembur,att_jadwal_log_parameter:makspindahshift,"
                                      "att_jadwal_log_parameter:toleransi,att_jadwal_log_parameter:nilailembur,"
                                      "att_jadwal_log_parameter:terlambat,att_jadwal_log_parameter:jampulang"));
    // Takes the schema back to its older form: the parameter index is dropped, and the jampulang
    // index is rebuilt on jampulang alone.
    KyDB->ExecSQL(QStringLiteral("alter table att_jadwal_log drop index att_jadwal_log_parameter, drop index "
                                 "att_jadwal_log_jampulang, add index att_jadwal_log_jampulang (jampulang)"));
    // Each login must restore exactly the same columns and order, and the second must not add
    // anything.
    for (int login = 0; login < 2; ++login) {
        QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
        QCOMPARE(KyDB->GetData(indexes, ftString).toString(), expected);
    }
}

void tst_Login::upgradeFillsDepartmentsAndMarks()
{
    // Position 10 belongs to department 3 and position 11 to none, so the employees below cover
    // each way a department can be found.
    KyDB->ExecSQL(QStringLiteral("insert into mst_departemen (iddepartemen, namadepartemen) values (3, 'Rawat')"));
    KyDB->ExecSQL(QStringLiteral("insert into mst_jabatan (idjabatan, nama, iddepartemen) values (10, 'Perawat', 3), "
                                 "(11, 'Lepas', null)"));
    KyDB->ExecSQL(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values "
                                 "(20, 'A1', 'Tanpa dept', 10, null), (21, 'A2', 'Punya dept', 10, 1), "
                                 "(22, 'A3', 'Jabatan tanpa dept', 11, null), (23, 'A4', 'Tanpa jabatan', null, null)"));
    // The timer is stopped and the server time fixed, so the date the upgrade stamps can be
    // compared exactly.
    const QDateTime clock(QDate(2024, 3, 5), QTime(14, 7, 9));
    KyDB->FTimer->stop();
    KyDB->SetServerTime(clock);
    QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
    // A1 has no department and takes 3 from its position. A2 keeps its own 1. A3's position has no
    // department, so it gets 0. A4 has no position and stays null.
    QCOMPARE(KyDB->GetData(QStringLiteral("select group_concat(concat(nik, '=', ifnull(iddept, 'null')) order by nik) "
                                          "from mst_karyawan where idkaryawan >= 20"),
                           ftString)
                 .toString(),
             QStringLiteral("A1=3,A2=1,A3=0,A4=null"));
    // The prosesscan date is the fixed server time at the moment of the upgrade.
    QCOMPARE(KyDB->GetData(QStringLiteral("select tanggal from prosesscan"), ftDateTime).toDateTime(), clock);
}

// Levels that may open the schedules (menu 10) get their rights of menu 10 on
// "Laporan Presensi" (13) at the first login, the user logging in included; a
// right taken away afterwards stays away.
void tst_Login::upgradeGivesLaporanPresensiOnce()
{
    KyDB->ExecSQL(QStringLiteral("insert into user_level (idlevel, namalevel) values (3, 'Operator'), "
                                 "(4, 'Gaji'), (5, 'Lama')"));
    SeedHakAkses(3);
    SeedHakAkses(4);
    // Level 3 has status and cetak on menu 10, level 4 has only ubah, and level 5 has only a
    // menu-10 row with status.
    KyDB->ExecSQL(QStringLiteral("update user_hakakses set status = 1, cetak = 1 where idlevel = 3 and idmenu = 10"));
    KyDB->ExecSQL(QStringLiteral("update user_hakakses set ubah = 1 where idlevel = 4 and idmenu = 10"));
    // A level of an older database without a row for menu 13.
    KyDB->ExecSQL(QStringLiteral("insert into user_hakakses (idlevel, idmenu, status, tambah, ubah, hapus, cetak) "
                                 "values (5, 10, 1, 0, 0, 0, 0)"));
    addUser(6, QStringLiteral("opr"), QStringLiteral("md5('')"), 3, 1);
    const QString hak13 = QStringLiteral(
        "select group_concat(concat(idlevel, ':', status, tambah, ubah, hapus, cetak) order by idlevel) "
        "from user_hakakses where idmenu = 13");

    QVERIFY(tryLogin(QStringLiteral("opr"), QString()));
    QCOMPARE(UserLogin.Hak[13], THakSet(haStatus | haCetak));
    // Level 1 stays 11111, and level 3 gets 10001 copied from menu 10. Level 4, with ubah but no
    // status, gets no rights. Level 5 gets a new row, 10000.
    QCOMPARE(KyDB->GetData(hak13, ftString).toString(), QStringLiteral("1:11111,3:10001,4:00000,5:10000"));
    // Every step of the schema's history is recorded once, when first done.
    const QString marks = QStringLiteral(
        "select concat(count(*), '/', group_concat(concat(langkah, '@', tanggal) order by langkah)) from upgrade_langkah");
    const QString first = KyDB->GetData(marks, ftString).toString();
    // The count of marks equals the number of steps UpgradeLangkah lists; on failure the message
    // shows the whole value.
    QVERIFY2(first.startsWith(QString::number(UpgradeLangkah().size()) + QLatin1Char('/')), qPrintable(first));
    // Every mark is moved back a day, so the comparison after the second login shows that no mark
    // was rewritten.
    KyDB->ExecSQL(QStringLiteral("update upgrade_langkah set tanggal = tanggal - interval 1 day"));
    const QString moved = KyDB->GetData(marks, ftString).toString();

    // Rights removed from level 3 on menu 13 must not come back at the next login.
    KyDB->ExecSQL(QStringLiteral("update user_hakakses set status = 0, cetak = 0 where idlevel = 3 and idmenu = 13"));
    QVERIFY(tryLogin(QStringLiteral("opr"), QString()));
    QCOMPARE(UserLogin.Hak[13], THakSet());
    QCOMPARE(KyDB->GetData(hak13, ftString).toString(), QStringLiteral("1:11111,3:00000,4:00000,5:10000"));
    QCOMPARE(KyDB->GetData(marks, ftString).toString(), moved);
}

void tst_Login::gantiPassword_data()
{
    QTest::addColumn<QString>("lama");
    QTest::addColumn<QString>("baru");
    QTest::addColumn<QString>("ulang");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::newRow("old password wrong") << "salah" << "baru" << "baru" << "Password lama salah" << false;
    // The old password is compared case-sensitively.
    QTest::newRow("old password in other case") << "RAHASIA" << "baru" << "baru" << "Password lama salah" << false;
    QTest::newRow("repeat differs") << "rahasia" << "baru" << "bar" << "Password baru tidak sama" << false;
    // A new password with a quote and a backslash must be stored so that the server's md5 of the
    // same text matches.
    QTest::newRow("changed") << "rahasia" << "b'a\\ru" << "b'a\\ru" << "Password berhasil diganti" << true;
    // An empty new password is accepted.
    QTest::newRow("empty new password") << "rahasia" << "" << "" << "Password berhasil diganti" << true;
}

void tst_Login::gantiPassword()
{
    QFETCH(QString, lama);
    QFETCH(QString, baru);
    QFETCH(QString, ulang);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    addUser(5, QStringLiteral("budi"), QStringLiteral("md5('rahasia')"), 1, 1);
    QVERIFY(tryLogin(QStringLiteral("budi"), QStringLiteral("rahasia")));

    QPointer<TfrmGantiPassword> form = CreateForm<TfrmGantiPassword>();
    form->show();
    form->edtPwdLama->setText(lama);
    form->edtPwdBaru->setText(baru);
    form->edtRePwd->setText(ulang);
    form->btnOK->click();
    QCOMPARE(m_msgs->Texts(), QStringList{message});
    // The dialog is accepted only when the password was changed.
    QCOMPARE(form->result() == QDialog::Accepted, changed);
    delete form.data();

    const QString expected = changed ? baru : QStringLiteral("rahasia");
    QCOMPARE(UserLogin.Password, expected);
    // Compares the stored digest with the server's md5 of the expected text. The text is bound as
    // :p, so quotes and backslashes arrive unchanged.
    QCOMPARE(KyDB->GetData(QStringLiteral("select pwd = md5(:p) from `user` where iduser = 5"),
                           QVariantMap{{QStringLiteral("p"), expected}}, ftInteger)
                 .toInt(),
             1);
}

void tst_Login::reminderRows()
{
    // Dates relative to the server's today; the seed employee "01" expires in 2200.
    KyDB->ExecSQL(QStringLiteral(
        "insert into mst_karyawan (idkaryawan, nik, nama, iddept, statusaktif, tglhabisstr) values "
        "(30, 'K05', 'Lewat', 1, 'aktif', date_sub(curdate(), interval 10 day)), "
        "(31, 'K02', 'Tepat 180', null, 'aktif', date_add(curdate(), interval 180 day)), "
        "(32, 'K03', 'Lewat 181', 1, 'aktif', date_add(curdate(), interval 181 day)), "
        "(33, 'K04', 'Tanpa tanggal', 1, 'aktif', null), "
        "(34, 'K01', 'Nonaktif', 2, 'non aktif', curdate())"));
    auto *form = CreateForm<TfrmSTRExp>();
    // Cari fills qryDaftar with the reminder rows.
    form->Cari();
    DataSet *q = form->qryDaftar;
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName(QStringLiteral("nik"))->AsString() + QLatin1Char('|')
                    + q->FieldByName(QStringLiteral("namadepartemen"))->AsString() + QLatin1Char('|')
                    + q->FieldByName(QStringLiteral("reminderstr"))->AsString();
    // Ordered by NIK. K01 is included despite its inactive status and is due today (0), in
    // department 2. K02 is exactly 180 days ahead and has no department. K05 expired 10 days ago.
    // K03 at 181 days, K04 without a date and the seed employee are all left out.
    QCOMPARE(rows, (QStringList{QStringLiteral("K01|Karyawan|0"), QStringLiteral("K02||180"),
                                QStringLiteral("K05|Administrasi|-10")}));
    // The grid shows four columns even though the query also carries reminderstr.
    QCOMPARE(form->dbg1->model()->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << form->dbg1->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{QStringLiteral("NIK"), QStringLiteral("NAMA"), QStringLiteral("DEPARTEMENT"),
                                   QStringLiteral("TGL HABIS STR")}));
    QCOMPARE(form->pnlTitle->Caption().trimmed(), QStringLiteral("INFORMASI STR KARYAWAN"));
}

void tst_Login::reminderAfterLogin_data()
{
    QTest::addColumn<bool>("employeeRight");
    QTest::newRow("with the employee right the window opens") << true;
    QTest::newRow("without it the refusal shows") << false;
}

void tst_Login::reminderAfterLogin()
{
    QFETCH(bool, employeeRight);
    KyDB->ExecSQL(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, tglhabisstr) values "
                                 "(30, 'K1', 'Lewat', date_sub(curdate(), interval 1 day))"));
    if (!employeeRight)
        KyDB->ExecSQL(QStringLiteral("update user_hakakses set status = 0 where idlevel = 1 and idmenu = 4"));
    QVERIFY(tryLogin(QStringLiteral("admin"), QString()));
    QCOMPARE(UserLogin.IdUser, 1);
    TfrmSTRExp *window = nullptr;
    // The login opens the reminder itself, so the window is found through the registry.
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        if (auto *f = qobject_cast<TfrmSTRExp *>(e.Form.data()))
            window = f;
    if (employeeRight) {
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Only the employee whose date passed yesterday is listed.
        QCOMPARE(window->qryDaftar->RecordCount(), 1);
        QCOMPARE(m_msgs->Count(), 0);
    } else {
        QVERIFY(!window);
        // Without the right, the refusal message shows instead of the window.
        QCOMPARE(m_msgs->Texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
    }
}

QTEST_MAIN(tst_Login)
#include "tst_login.moc"
