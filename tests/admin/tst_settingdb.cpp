/*
 * Exercises the database settings dialog against the MySQL test server that TestDb::Settings
 * describes. It covers the pure helpers for error lines and backup names, the default-server box,
 * and Test Koneksi with the buttons it enables. It also covers creating, filling, backing up and
 * restoring the database, plus a whole first start from the main menu through settings and login.
 * Each test gets a new TKyDB whose app folder is an empty temporary directory, so no setting.ini
 * exists, and the test database is dropped first. Scripted message and file services record what
 * was shown and give queued answers. Cleanup deletes every form, the main menu and KyDB, and
 * clears ShowRoutines.
 */
#include "AdminRoutines.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "LoginUnit.h"
#include "MenuUtama.h"
#include "SettingDBUnit.h"
#include "ShowRoutines.h"
#include "StatusPanels.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "dbconnection.h"
#include "inifile.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The database settings dialog: its rules, its connecting actions against the
// test server, the creation of a database, saving, backup, and the first start
// of the program driven through it as a user would.
class tst_SettingDB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void errorLine_data();
    void errorLine();
    void backupTargetName_data();
    void backupTargetName();
    void checkBoxAtOpening_data();
    void checkBoxAtOpening();
    void testKoneksi_data();
    void testKoneksi();
    void firstStartEndToEnd();
    void buatDatabaseOnExistingAsks_data();
    void buatDatabaseOnExistingAsks();
    void isiMasterThenCancelOrSimpan_data();
    void isiMasterThenCancelOrSimpan();
    void backupWritesNamedArchive();
    void databaseFieldTakesOnlyAnIdentifier();
    void restore_data();
    void restore();
    void restoreCancelled();

private:
    TfrmSettingDB *openDialog();
    void fillServer(TfrmSettingDB *form, const QString &database);
    int count(const QString &sql, const QString &database);

    // Dropped before each test and once more after the run.
    const QString m_db = QStringLiteral("tst_settingdb");
    // Created per test and used as KyDB's app folder and as the backup folder, so its files vanish
    // with it.
    QTemporaryDir *m_dir = nullptr;
    ScriptedMessages *m_msgs = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
};

void tst_SettingDB::initTestCase()
{
    TestDb::Settings();
}

void tst_SettingDB::cleanupTestCase()
{
    TestDb::Drop(m_db);
}

void tst_SettingDB::init()
{
    m_dir = new QTemporaryDir;
    // KyDB is global and rebuilt per test; cleanup deletes it and resets it to null.
    KyDB = new TKyDB;
    KyDB->SetAppFolder(m_dir->path()); // no setting.ini, no builtin.ini
    m_msgs = new ScriptedMessages;
    m_dialogs = new ScriptedDialogs;
    UserLogin = TUser();
    CompanyInfo.fill(QString());
    // With the database gone, Test Koneksi reports 1049 until Buat Database runs.
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_db));
}

void tst_SettingDB::cleanup()
{
    // The main menu is skipped here because it is deleted just below; this avoids deleting it
    // twice. Null guarded pointers are skipped.
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        if (e.Form && e.Form != frmMenuUtama)
            delete e.Form.data();
    delete frmMenuUtama;
    delete m_dialogs;
    delete m_msgs;
    delete KyDB;
    KyDB = nullptr;
    delete m_dir;
    UserLogin = TUser();
    // Drops routines a test set, such as the _Setting counter in firstStartEndToEnd.
    ShowRoutines::Clear();
}

TfrmSettingDB *tst_SettingDB::openDialog()
{
    auto *form = CreateForm<TfrmSettingDB>();
    // Fills the fields from KyDB's connection before showing. The window is not waited for, so
    // tests that need focus wait themselves.
    form->LoadFromConnection();
    form->show();
    return form;
}

void tst_SettingDB::fillServer(TfrmSettingDB *form, const QString &database)
{
    const TestDb::Server s = TestDb::Settings();
    // While the box is ticked, port, user and password are disabled, so it is unticked before they
    // are filled.
    if (form->chkServerDefault->isChecked())
        form->chkServerDefault->click();
    form->edtServer->setText(s.host);
    form->edtPort->setText(QString::number(s.port));
    form->edtUsername->setText(s.user);
    form->edtPassword->setText(s.password);
    form->edtDatabase->setText(database);
}

int tst_SettingDB::count(const QString &sql, const QString &database)
{
    return TestDb::Exec(sql, database).toInt();
}

void tst_SettingDB::errorLine_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    // Code 18 has its own line, and 2002 and 2003 share one. Any other code, including 0, gives
    // the generic form; for 1045 that is "Terjadi kesalahan \r\nPesan : teks\r\nKode : 1045".
    QTest::newRow("18") << 18 << "Tidak dapat terkonesi dengan database";
    QTest::newRow("1049 unknown database") << 1049 << "Server terhubung tetapi database tidak ditemukan";
    QTest::newRow("2003 no server") << 2003 << "Tidak dapat terkoneksi ke server";
    QTest::newRow("2002 refused TCP") << 2002 << "Tidak dapat terkoneksi ke server";
    QTest::newRow("1045 any other") << 1045 << "Terjadi kesalahan \r\nPesan : teks\r\nKode : 1045";
    QTest::newRow("no code") << 0 << "Terjadi kesalahan \r\nPesan : teks\r\nKode : 0";
}

void tst_SettingDB::errorLine()
{
    QFETCH(int, code);
    QFETCH(QString, line);
    QCOMPARE(SettingDBErrorLine(code, QStringLiteral("teks")), line);
}

void tst_SettingDB::backupTargetName_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    // The name is server_port_database_date_time with minutes as the last part, so a time of
    // 14:07:40 becomes 1407. A trailing slash on the folder is not doubled, and '/' or '\' in the
    // server name become '_', so "../x\\y" gives ".._x_y" inside the folder.
    QTest::newRow("folder, server, port, database, time") << "/bak" << "srv" << "/bak/srv_9393_db1_20240305_1407.sql";
    QTest::newRow("folder with trailing slash") << "/bak/" << "srv" << "/bak/srv_9393_db1_20240305_1407.sql";
    QTest::newRow("separators in the server name stay in the folder")
        << "/bak" << "../x\\y" << "/bak/.._x_y_9393_db1_20240305_1407.sql";
}

void tst_SettingDB::backupTargetName()
{
    QFETCH(QString, dir);
    QFETCH(QString, server);
    QFETCH(QString, name);
    QCOMPARE(BackupTargetName(dir, server, QStringLiteral("9393"), QStringLiteral("db1"),
                              QDateTime(QDate(2024, 3, 5), QTime(14, 7, 40))),
             name);
}

void tst_SettingDB::checkBoxAtOpening_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ticked");
    // The box is ticked when user root, port 9393 and the builtin.ini password all match, or when
    // all three are empty. Any single difference leaves it unticked.
    QTest::newRow("root, 9393, built-in password") << "root" << 9393 << "bawaan" << true;
    QTest::newRow("all empty") << "" << 0 << "" << true;
    QTest::newRow("other user") << "budi" << 9393 << "bawaan" << false;
    QTest::newRow("other port") << "root" << 3306 << "" << false;
    QTest::newRow("other password") << "root" << 9393 << "lain" << false;
}

void tst_SettingDB::checkBoxAtOpening()
{
    QFETCH(QString, user);
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(bool, ticked);
    // builtin.ini in the app folder supplies the built-in password the dialog compares with.
    IniFile builtin(m_dir->filePath(QStringLiteral("builtin.ini")));
    builtin.WriteString(QStringLiteral("database"), QStringLiteral("password"), QStringLiteral("bawaan"));
    QVERIFY(builtin.Save());
    KyDB->FDBCon->SetUser(user);
    KyDB->FDBCon->SetPort(port);
    KyDB->FDBCon->SetPassword(password);
    // With no database set, the dialog shows the default server and database names.
    KyDB->FDBCon->SetDatabase(QString());

    TfrmSettingDB *form = openDialog();
    QCOMPARE(form->edtServer->text(), QStringLiteral("localhost"));
    QCOMPARE(form->edtDatabase->text(), QStringLiteral("kw_lumor_umum"));
    QCOMPARE(form->chkServerDefault->isChecked(), ticked);
    // Ticked locks port, user and password; unticked leaves them editable with the connection's
    // own values.
    for (QLineEdit *e : {form->edtPort, form->edtUsername, form->edtPassword})
        QCOMPARE(e->isEnabled(), !ticked);
    if (ticked) {
        QCOMPARE(form->edtPort->text(), QStringLiteral("9393"));
        QCOMPARE(form->edtUsername->text(), QStringLiteral("root"));
        QCOMPARE(form->edtPassword->text(), QStringLiteral("bawaan"));
        // Unticking unlocks the fields and keeps their values.
        form->chkServerDefault->click();
        QVERIFY(form->edtPassword->isEnabled());
        QCOMPARE(form->edtPassword->text(), QStringLiteral("bawaan"));
    } else {
        QCOMPARE(form->edtUsername->text(), user);
        QCOMPARE(form->edtPort->text(), QString::number(port));
    }
    // Both the password and the user name are masked.
    QCOMPARE(form->edtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(form->edtUsername->echoMode(), QLineEdit::Password);
}

void tst_SettingDB::testKoneksi_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("port"); // "" empty, "closed" a port nobody listens on, "server"
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("simpan");
    QTest::addColumn<bool>("buat");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("focus"); // where the focus lands: the next safe step
    // A missing database enables creation and restore and puts the focus on Buat Database; a
    // working connection enables OK and backup.
    QTest::newRow("missing database") << "tst_settingdb" << "server"
                                      << "Server terhubung tetapi database tidak ditemukan" << false << true << true
                                      << "btnBuatDatabase";
    QTest::newRow("existing database") << "mysql" << "server"
                                       << "Mencoba terkoneksi dengan database.... Database terhubung." << true
                                       << false << false << "btnOK";
    QTest::newRow("no server on the port") << "mysql" << "closed" << "Tidak dapat terkoneksi ke server" << false
                                           << false << false << "edtServer";
    QTest::newRow("empty port") << "mysql" << "" << "Kode : 0" << false << false << false << "edtServer";
}

void tst_SettingDB::testKoneksi()
{
    QFETCH(QString, database);
    QFETCH(QString, port);
    QFETCH(QString, line);
    QFETCH(bool, simpan);
    QFETCH(bool, buat);
    QFETCH(bool, restore);
    QFETCH(QString, focus);
    TfrmSettingDB *form = openDialog();
    QVERIFY(QTest::qWaitForWindowActive(form));
    fillServer(form, database);
    if (port == QLatin1String("closed"))
        form->edtPort->setText(QStringLiteral("1"));
    else if (port.isEmpty())
        form->edtPort->clear();
    // Pressing Return on the focused button triggers it as a user would, and the focus then moves
    // to the next step.
    form->btnTestKoneksi->setFocus();
    QTest::keyClick(form->btnTestKoneksi, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);

    // Each action writes its start line, then its outcome, then an empty line.
    const QString status = form->mmoStatus->toPlainText();
    QVERIFY2(status.startsWith(QStringLiteral("Mencoba terkoneksi dengan database....")), qPrintable(status));
    QVERIFY2(status.contains(line), qPrintable(status));
    QVERIFY2(status.endsWith(QLatin1Char('\n')), "an empty line ends the action");
    // Backup is enabled together with OK. Isi Master stays disabled after a test alone, and the
    // result appears only in the status box, never in a message box.
    QCOMPARE(form->btnOK->isEnabled(), simpan);
    QCOMPARE(form->btnBuatDatabase->isEnabled(), buat);
    QCOMPARE(form->btnRestore->isEnabled(), restore);
    QCOMPARE(form->btnBackup->isEnabled(), simpan);
    QVERIFY(!form->btnIsiMaster->isEnabled());
    QVERIFY(form->btnTestKoneksi->isEnabled());
    QCOMPARE(m_msgs->Count(), 0);
}

void tst_SettingDB::firstStartEndToEnd()
{
    // Registers the real routines, then replaces _Setting with a counter that opens nothing.
    RegisterAdminRoutines();
    // With the company name still empty, the administrator's first login opens
    // the program settings; that dialog has tests of its own.
    int programSettingsOpened = 0;
    ShowRoutines::Set(QStringLiteral("_Setting"), [&] {
        ++programSettingsOpened;
        return false;
    });
    frmMenuUtama = new TfrmMenuUtama;
    QStringList settingStatus;
    bool testOnlyEnablesCreateAndRestore = false;
    bool loginSeen = false;

    // The settings dialog, once the connect loop opens it.
    const auto driveLogin = [&] {
        auto *login = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
        QVERIFY(login);
        loginSeen = true;
        login->edtUsername->setText(QStringLiteral("admin"));
        login->edtPassword->clear();
        login->btnOK->click();
    };
    // Polls every 20 ms for the login window, which appears only after the settings dialog closes
    // and the connect loop succeeds. The timer is stopped before driving so the login is filled
    // once.
    QTimer waitForLogin;
    waitForLogin.setInterval(20);
    connect(&waitForLogin, &QTimer::timeout, this, [&] {
        if (qobject_cast<TfrmLogin *>(QApplication::activeModalWidget())) {
            waitForLogin.stop();
            driveLogin();
        }
    });
    // Runs in the first event loop FormShowFirst enters, which the checks expect to be the modal
    // settings dialog opened after the yes queued below.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<TfrmSettingDB *>(QApplication::activeModalWidget());
        QVERIFY(form);
        fillServer(form, m_db);
        form->btnTestKoneksi->click();
        // Records that after Test Koneksi only Buat Database and Restore are enabled.
        testOnlyEnablesCreateAndRestore = form->btnBuatDatabase->isEnabled() && form->btnRestore->isEnabled()
                                          && !form->btnOK->isEnabled() && !form->btnBackup->isEnabled()
                                          && !form->btnIsiMaster->isEnabled();
        form->btnBuatDatabase->click();
        // The status lines are captured here because the dialog closes on OK.
        settingStatus = form->StatusLines();
        // The login comes once the server answered the connect loop's check.
        waitForLogin.start();
        form->btnOK->click();
    });
    // Answers the question asked when the first connect fails with no setting.ini.
    m_msgs->Answer({true}); // change the database settings? yes
    frmMenuUtama->FormShowFirst();

    QVERIFY(!frmMenuUtama->Terminated());
    QVERIFY(testOnlyEnablesCreateAndRestore);
    QVERIFY2(settingStatus.contains(QStringLiteral("Server terhubung tetapi database tidak ditemukan")),
             qPrintable(settingStatus.join(QLatin1Char('\n'))));
    QVERIFY(settingStatus.contains(QStringLiteral("Mencoba membuat database... Database berhasil dibuat")));
    QVERIFY(loginSeen);
    QCOMPARE(m_msgs->Texts().value(0), QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?"));
    // The test server listens on 127.0.0.1 only: the message says what other computers need first.
    QCOMPARE(m_msgs->Texts().value(1), BuatDatabaseMessage(false, GetComputerNameEnv()));
    QCOMPARE(m_msgs->Texts().value(2), QStringLiteral("Setting disimpan"));

    // The database: frame tables, routines, admin with an empty password, level 1 with every right.
    QCOMPARE(count(QStringLiteral("select count(*) from `user` where uname = 'admin' and pwd = md5('')"), m_db), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from `user`"), m_db), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from user_hakakses where idlevel = 1 and status = 1 and tambah = 1 "
                                  "and ubah = 1 and hapus = 1 and cetak = 1 and idmenu between 1 and 27"),
                   m_db),
             27);
    QCOMPARE(count(QStringLiteral("select count(*) from applog where aid = 1"), m_db), 1);

    // setting.ini: owner only, keys in order, the password complemented.
    QFile ini(KyDB->SettingFile());
    // No group or other read permission on the written file.
    QCOMPARE(ini.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Keys are collected in file order: each non-blank line's text before '=', or the whole
    // trimmed line for a section header.
    const QList<QByteArray> lines = ini.readAll().split('\n');
    QStringList keys;
    for (const QByteArray &l : lines)
        if (!l.trimmed().isEmpty())
            keys << QString::fromLatin1(l.contains('=') ? l.left(l.indexOf('=')) : l.trimmed());
    QCOMPARE(keys, (QStringList{"[database]", "server", "username", "password", "databasename", "port", "[backup]",
                                "directory"}));
    const TestDb::Server s = TestDb::Settings();
    const IniFile written(KyDB->SettingFile());
    // The password is stored as InvertBytes of its UTF-8 bytes, and the backup folder falls back
    // to DefaultBackupFolder.
    QCOMPARE(written.ReadBytes(QStringLiteral("database"), QStringLiteral("password")),
             InvertBytes(s.password.toUtf8()));
    QCOMPARE(written.ReadString(QStringLiteral("backup"), QStringLiteral("directory")), DefaultBackupFolder());

    // Logged in as the administrator.
    QCOMPARE(UserLogin.IdUser, 1);
    // Panel 4 names the logged-in user and Logout is enabled. Because the company name is empty,
    // _Setting ran exactly once.
    QCOMPARE(frmMenuUtama->statMain->PanelText(4), QStringLiteral("Login : Administrator"));
    QVERIFY(frmMenuUtama->actLogout->isEnabled());
    QCOMPARE(programSettingsOpened, 1);
}

void tst_SettingDB::buatDatabaseOnExistingAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the data") << false;
    QTest::newRow("yes re-creates the tables") << true;
}

void tst_SettingDB::buatDatabaseOnExistingAsks()
{
    QFETCH(bool, yes);
    TfrmSettingDB *form = openDialog();
    fillServer(form, m_db);
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->btnTestKoneksi->setFocus();
    QTest::keyClick(form->btnTestKoneksi, Qt::Key_Return); // 1049 enables "Buat Database"
    QCOMPARE(QApplication::focusWidget(), form->btnBuatDatabase);
    // Creating a database that did not exist shows a single information message and asks nothing.
    QTest::keyClick(form->btnBuatDatabase, Qt::Key_Return);
    QCOMPARE(m_msgs->Count(), 1); // the information box only: the database was new
    // One more Enter saves; it never restores over the new database.
    QCOMPARE(QApplication::focusWidget(), form->btnOK);
    // The clerk reads what it means, without a program option or a machine name.
    const QString info = m_msgs->Texts().value(0);
    QVERIFY2(info.startsWith(QStringLiteral("Database berhasil dibuat.")), qPrintable(info));
    QVERIFY2(!info.contains(QStringLiteral("--")), qPrintable(info));
    QVERIFY2(!info.contains(GetComputerNameEnv(), Qt::CaseInsensitive), qPrintable(info));
    // Adds a second user so that re-creating the tables shows up as lost data.
    TestDb::Exec(QStringLiteral("insert into `user` (iduser, uname, idlevel) values (2, 'budi', 1)"), m_db);

    // The same name again, once the field was changed away and back.
    form->btnTestKoneksi->click();
    // A test on an existing database leaves Buat disabled, so it is enabled by hand to reach the
    // existing-database branch.
    form->btnBuatDatabase->setEnabled(true);
    m_msgs->Clear();
    m_msgs->Answer({yes});
    form->btnBuatDatabase->click();
    // The confirm question names the database. Yes re-creates the tables, removing budi, and
    // disables the button; No keeps the data and leaves it enabled.
    QCOMPARE(m_msgs->Kinds().value(0), IMessageService::Confirm);
    QVERIFY(m_msgs->Texts().value(0).startsWith(QStringLiteral("Database tst_settingdb sudah ada.")));
    QCOMPARE(count(QStringLiteral("select count(*) from `user` where uname = 'budi'"), m_db), yes ? 0 : 1);
    QCOMPARE(form->btnBuatDatabase->isEnabled(), !yes);
}

void tst_SettingDB::isiMasterThenCancelOrSimpan_data()
{
    QTest::addColumn<bool>("simpan");
    QTest::newRow("cancel leaves level 1 without rights") << false;
    QTest::newRow("simpan writes every right again") << true;
}

void tst_SettingDB::isiMasterThenCancelOrSimpan()
{
    QFETCH(bool, simpan);
    QPointer<TfrmSettingDB> form = openDialog();
    fillServer(form, m_db);
    // Shows that the backup folder reaches setting.ini only on save.
    form->edtDirBackup->setText(QStringLiteral("/tmp/cadangan"));
    form->btnTestKoneksi->click();
    form->btnBuatDatabase->click();
    QVERIFY(form->btnIsiMaster->isEnabled());
    form->btnIsiMaster->click();
    QVERIFY(form->StatusLines().contains(QStringLiteral("Mengisi contoh data master... Selesai")));
    QCOMPARE(m_msgs->Last(), QStringLiteral("Pengisian contoh data master selesai"));
    // Filling master data writes no rights; level 1's 27 rights are written on OK.
    QCOMPARE(count(QStringLiteral("select count(*) from user_hakakses"), m_db), 0);
    if (simpan)
        form->btnOK->click();
    else
        form->btnBatal->click();
    // Runs pending deferred deletions before the results are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(count(QStringLiteral("select count(*) from user_hakakses where idlevel = 1 and status = 1"), m_db),
             simpan ? 27 : 0);
    const IniFile ini(KyDB->SettingFile());
    // Batal writes no setting.ini at all.
    QCOMPARE(ini.Existed(), simpan);
    QCOMPARE(ini.ReadString(QStringLiteral("backup"), QStringLiteral("directory")),
             simpan ? QStringLiteral("/tmp/cadangan") : QString());
}

void tst_SettingDB::backupWritesNamedArchive()
{
    TfrmSettingDB *form = openDialog();
    // The server's mysql database exists already, so no creation is needed before a backup.
    fillServer(form, QStringLiteral("mysql"));
    form->edtDirBackup->setText(m_dir->path());
    form->btnTestKoneksi->click();
    // The timer is stopped before the server time is set, so the archive name takes the fixed
    // time, ending in 1407.
    KyDB->FTimer->stop();
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    form->btnBackup->click();
    QVERIFY2(m_msgs->Count() == 0, qPrintable(m_msgs->Texts().join(QLatin1Char('\n'))));
    const TestDb::Server s = TestDb::Settings();
    // The archive follows the BackupTargetName form with .kwb added, for example
    // host_port_mysql_date_1407.sql.kwb.
    const QString archive = m_dir->filePath(QStringLiteral("%1_%2_mysql_20240305_1407.sql.kwb").arg(s.host).arg(s.port));
    QVERIFY2(QFile::exists(archive), qPrintable(archive));
    QVERIFY(form->StatusLines().contains(QStringLiteral("Mencoba proses backup database.... Selesai")));
    QVERIFY(form->StatusLines().contains(QStringLiteral("File backup: ") + archive));
    QVERIFY(form->btnBackup->isEnabled());
}

void tst_SettingDB::databaseFieldTakesOnlyAnIdentifier()
{
    TfrmSettingDB *form = openDialog();
    form->edtDatabase->clear();
    form->edtDatabase->setFocus();
    QTest::keyClicks(form->edtDatabase, QStringLiteral("--all-databases x`y;"));
    // Only letters, digits, '_' and '$' are accepted, so '-', space, backtick and ';' are dropped
    // as they are typed.
    QCOMPARE(form->edtDatabase->text(), QStringLiteral("alldatabasesxy"));
    QTest::keyClicks(form->edtDatabase, QStringLiteral("_$2"));
    QCOMPARE(form->edtDatabase->text(), QStringLiteral("alldatabasesxy_$2"));
}

// "Batal" on the restore's progress window stops it: the database keeps its
// rows and the window says so.
void tst_SettingDB::restoreCancelled()
{
    TfrmSettingDB *form = openDialog();
    fillServer(form, m_db);
    form->edtDirBackup->setText(m_dir->path());
    form->btnTestKoneksi->click();
    // Creates the database, then tests again as user 1 so Restore is enabled, and writes one
    // archive.
    form->btnBuatDatabase->click();
    UserLogin.IdUser = 1;
    form->btnTestKoneksi->click();
    form->btnBackup->click();
    const QStringList archives = QDir(m_dir->path()).entryList({QStringLiteral("*.sql.kwb")});
    QVERIFY(!archives.isEmpty());
    // budi is added after the backup, so a finished restore would remove it; its survival shows
    // the restore stopped.
    TestDb::Exec(QStringLiteral("insert into `user` (iduser, uname, idlevel) values (2, 'budi', 1)"), m_db);
    m_msgs->Clear();
    m_msgs->Answer({true});
    m_dialogs->Answer({m_dir->filePath(archives.first())});
    bool clicked = false;
    QTimer watch;
    watch.setInterval(5);
    // Polls every 5 ms while the restore runs its own event loop, and clicks the first button of
    // the visible progress window once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("dlgProgressRestore") && w->isVisible() && !clicked)
                if (auto *cancel = w->findChild<QPushButton *>()) {
                    clicked = true;
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
    });
    watch.start();
    form->btnRestore->click();
    watch.stop();
    QVERIFY(clicked);
    QVERIFY2(m_msgs->Last().contains(QStringLiteral("Restore dibatalkan")), qPrintable(m_msgs->Last()));
    QCOMPARE(count(QStringLiteral("select count(*) from `user` where uname = 'budi'"), m_db), 1);
}

void tst_SettingDB::restore_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("lacking"); // a table the backed-up database lacks
    QTest::newRow("no to the question") << false << true << false << QString();
    QTest::newRow("no file chosen") << true << false << false << QString();
    QTest::newRow("file chosen") << true << true << true << QString();
    QTest::newRow("file holding no backup") << true << true << false << QString();
    // A backup of the previous release: the login's upgrade brings it up to
    // date (the table it lacks, the employees' bank columns) before the check.
    QTest::newRow("previous release's backup") << true << true << true << QStringLiteral("scan_log_tolak");
}

void tst_SettingDB::restore()
{
    QFETCH(bool, yes);
    QFETCH(bool, choose);
    QFETCH(bool, restored);
    QFETCH(QString, lacking);
    TfrmSettingDB *form = openDialog();
    fillServer(form, m_db);
    form->edtDirBackup->setText(m_dir->path());
    form->btnTestKoneksi->click();
    form->btnBuatDatabase->click();
    // budi is in the backup but deleted afterwards, so a count of 1 after restoring means the file
    // was applied.
    TestDb::Exec(QStringLiteral("insert into `user` (iduser, uname, idlevel) values (2, 'budi', 1)"), m_db);
    UserLogin.IdUser = 1;
    form->btnTestKoneksi->click(); // the database exists now; user 1 may also restore
    QVERIFY(form->btnRestore->isEnabled());
    // Drops a table before the backup so the archive looks like one from the previous release.
    if (!lacking.isEmpty())
        TestDb::Exec(QStringLiteral("drop table ") + lacking, m_db);
    form->btnBackup->click();
    const QStringList archives = QDir(m_dir->path()).entryList({QStringLiteral("*.sql.kwb")});
    QCOMPARE(archives.size(), 1);
    TestDb::Exec(QStringLiteral("delete from `user` where iduser = 2"), m_db);

    // A chosen file that is no backup: a dump of nothing but a line break.
    const bool bad = yes && choose && !restored;
    // A bad file is used only when the user agrees, a file is chosen and no restore is expected.
    QString chosen = choose ? m_dir->filePath(archives.first()) : QString();
    if (bad) {
        chosen = m_dir->filePath(QStringLiteral("rusak.sql"));
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\n");
    }
    m_msgs->Clear();
    m_msgs->Answer({yes});
    m_dialogs->Answer({chosen});
    form->btnRestore->click();
    // The replace question always comes first, and No skips the file request.
    QVERIFY(m_msgs->Texts().value(0).startsWith(QStringLiteral("Proses ini akan mengganti isi database")));
    if (yes) {
        QCOMPARE(m_dialogs->Count(), 1);
        // The request opens in the backup folder with a filter taking both .kwb and .sql files.
        const IFileDialogService::Request r = m_dialogs->Requests().first();
        QCOMPARE(r.title, QStringLiteral("Buka File Backup"));
        QCOMPARE(r.folder, m_dir->path());
        QVERIFY(r.filter.contains(QStringLiteral("*.kwb")) && r.filter.contains(QStringLiteral("*.sql")));
    } else {
        QCOMPARE(m_dialogs->Count(), 0);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from `user` where uname = 'budi'"), m_db), restored ? 1 : 0);
    if (bad) {
        // Said, and the database keeps its tables.
        QVERIFY2(m_msgs->Last().contains(QStringLiteral("tidak diubah")), qPrintable(m_msgs->Last()));
        // After a refused file the database still has more than 30 tables.
        QVERIFY(count(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = '")
                          + m_db + QStringLiteral("'"),
                      m_db)
                > 30);
    }
    QCOMPARE(form->StatusLines().contains(QStringLiteral("Mencoba proses restore database.... Selesai")), restored);
    // The user is told the restore ended, and its progress box is gone,
    // whether it ended well or not.
    QCOMPARE(m_msgs->Last() == QStringLiteral("Restore database %1 selesai.").arg(m_db), restored);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(w->objectName() == QLatin1String("dlgProgressRestore") && w->isVisible()));
    // The program's users the file brings, which replace today's.
    QCOMPARE(form->StatusLines().contains(
                 QStringLiteral("Pengguna program dari file backup (menggantikan pengguna yang ada): admin, budi")),
             restored);
    if (!lacking.isEmpty()) {
        // After restoring the old-release archive, the dropped table exists again and mst_karyawan
        // has bankrek.
        QCOMPARE(count(QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = '") + m_db
                           + QStringLiteral("' and TABLE_NAME = '") + lacking + QStringLiteral("'"),
                       m_db),
                 1);
        QCOMPARE(count(QStringLiteral("select count(*) from information_schema.COLUMNS where TABLE_SCHEMA = '") + m_db
                           + QStringLiteral("' and TABLE_NAME = 'mst_karyawan' and COLUMN_NAME = 'bankrek'"),
                       m_db),
                 1);
    }
}

QTEST_MAIN(tst_SettingDB)
#include "tst_settingdb.moc"
