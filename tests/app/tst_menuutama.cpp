/*
 * Puts the main window through its states, each test on a fresh window: menus by login and rights,
 * the first showing's connect loop, the status clock, the download relay, wheel moves over grids,
 * logout and closing. init builds a data module on an empty temporary folder, a scripted message
 * box, blank user and company globals and cleared show routines, then the window; cleanup deletes
 * them again. A test registers a lambda under an action name through ShowRoutines and counts or
 * inspects its calls when the window opens that menu. Message answers are queued before the action
 * that asks, and the recorded texts are compared afterwards.
 */
#include "BaseForm.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "StatusPanels.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "dbconnection.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QAction>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <QtTest>

// The main window: access by login state and rights, the first showing's
// connect loop, the status bar clock, the download relay, the mouse wheel over
// list grids, logout and the closing question.
class tst_MenuUtama : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuAccess_data();
    void menuAccess();
    void programSettingsAfterLoginWithEmptyCompany_data();
    void programSettingsAfterLoginWithEmptyCompany();
    void logoutClosesChildWindows();
    void logoutNeedsYes();
    void firstShowingWithoutSettingFile_data();
    void firstShowingWithoutSettingFile();
    void firstShowingConnectsAndLogsIn();
    void firstShowingSaysWhatItWaitsFor_data();
    void firstShowingSaysWhatItWaitsFor();
    void statusPanelsAfterClockTick();
    void relayTimer_data();
    void relayTimer();
    void downloadFromRibbonIsManual();
    void wheelOverListGridMovesRow_data();
    void wheelOverListGridMovesRow();
    void closingAsks_data();
    void closingAsks();

private:
    // Fills UserLogin only; applying it to the menus is left to each test's UpdateMenuAccess call,
    // so one user can be tried logged in or out.
    void login(const QList<int> &menus, const QString &name = QStringLiteral("Budi"));

    // One folder for the whole test object, so every test shares it and init must clear what a
    // previous test saved there.
    QTemporaryDir m_dir;
    TfrmMenuUtama *m_main = nullptr;
    ScriptedMessages *m_msgs = nullptr;
};

void tst_MenuUtama::init()
{
    KyDB = new TKyDB;
    KyDB->SetAppFolder(m_dir.path()); // no setting.ini there
    // A previous test may have saved a setting file here; removing it gives each test the
    // no-settings start that firstShowingWithoutSettingFile relies on.
    QFile::remove(KyDB->SettingFile());
    m_msgs = new ScriptedMessages;
    UserLogin = TUser();
    CompanyInfo.fill(QString());
    ShowRoutines::Clear();
    m_main = new TfrmMenuUtama;
}

void tst_MenuUtama::cleanup()
{
    delete m_main;
    m_main = nullptr;
    delete m_msgs;
    delete KyDB;
    KyDB = nullptr;
    ShowRoutines::Clear();
    // Date names are global, so they are restored for whatever runs next.
    SetDefaultDateNames();
    // Objects scheduled with deleteLater during the test are destroyed now rather than in a later
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user gets id 7, the given name and only the status right on each listed menu; logoutNeedsYes
// checks that this id survives a refused logout.
void tst_MenuUtama::login(const QList<int> &menus, const QString &name)
{
    UserLogin = TUser();
    UserLogin.IdUser = 7;
    UserLogin.Nama = name;
    for (int id : menus)
        UserLogin.Hak[id] = haStatus;
}

// enabled has one digit per action, in the order of the comment below, 1 meaning enabled:
// "100001101" for menu 2 alone leaves only _UserLevel, _Logout, _GantiPassword and _Keluar on.
void tst_MenuUtama::menuAccess_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QList<int>>("menus");
    // _UserLevel _User _Setting _Karyawan _Login _Logout _GantiPassword _SettingDB _Keluar
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("panel4");
    // Logged out, only _Login, _SettingDB and _Keluar are on, and the panel shows no name.
    QTest::newRow("logged out, no database answering") << false << QList<int>{} << "000010011" << "Login : ";
    QTest::newRow("logged in without rights") << true << QList<int>{} << "000001101" << "Login : Budi";
    QTest::newRow("right on menu 2 only: levels, not users") << true << QList<int>{2} << "100001101"
                                                              << "Login : Budi";
    QTest::newRow("right on menu 1 only: users") << true << QList<int>{1} << "010001101" << "Login : Budi";
    // Menus 3 and 4 together add _Setting, _Karyawan and _SettingDB to the logged-in four.
    QTest::newRow("rights on 3 and 4: settings and database") << true << QList<int>{3, 4} << "001101111"
                                                              << "Login : Budi";
    // Menu 5 changes none of the nine; it only gates the _Departement button checked in
    // menuAccess.
    QTest::newRow("right on menu 5: departments") << true << QList<int>{5} << "000001101" << "Login : Budi";
}

void tst_MenuUtama::menuAccess()
{
    QFETCH(bool, loggedIn);
    QFETCH(QList<int>, menus);
    QFETCH(QString, enabled);
    QFETCH(QString, panel4);
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh"); // no settings dialog after login
    login(menus);
    m_main->UpdateMenuAccess(loggedIn);
    const QStringList gated{"_UserLevel", "_User", "_Setting", "_Karyawan", "_Login",
                            "_Logout", "_GantiPassword", "_SettingDB", "_Keluar"};
    QString got;
    // The digits follow the data rows' order, so a failing compare points at the action that
    // differs.
    for (const QString &name : gated)
        got += m_main->Action(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, enabled);
    QCOMPARE(m_main->statMain->PanelText(4), panel4);
    // A window's button needs its menu's open right.
    QCOMPARE(m_main->Action(QStringLiteral("_Departement"))->isEnabled(), loggedIn && menus.contains(5));
    // The logged-out rows still set a user through login(); these checks show
    // UpdateMenuAccess(false) clears it to id 0, no name and no rights.
    if (!loggedIn) {
        QCOMPARE(UserLogin.IdUser, 0);
        QCOMPARE(UserLogin.Nama, QString());
        QVERIFY(!CekHakAkses(1, haStatus));
    }
}

void tst_MenuUtama::programSettingsAfterLoginWithEmptyCompany_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QList<int>>("menus");
    QTest::addColumn<int>("opened");
    // opened counts the _Setting dialogs that login brings up: empty or blank name with the right
    // on menu 3 gives one, otherwise none.
    QTest::newRow("empty name, right on menu 3") << "" << QList<int>{3} << 1;
    QTest::newRow("blank name counts as empty") << "   " << QList<int>{3} << 1;
    QTest::newRow("empty name, no right on menu 3") << "" << QList<int>{1} << 0;
    QTest::newRow("name set") << "PT Contoh" << QList<int>{3} << 0;
}

void tst_MenuUtama::programSettingsAfterLoginWithEmptyCompany()
{
    QFETCH(QString, company);
    QFETCH(QList<int>, menus);
    QFETCH(int, opened);
    CompanyInfo[cpNama] = company;
    int settings = 0;
    ShowRoutines::Set(QStringLiteral("_Setting"), [&] {
        ++settings;
        // The dialog gives a new name, and the title check below shows the window reads it after
        // the dialog returns.
        CompanyInfo[cpNama] = QStringLiteral("PT Baru");
        return true;
    });
    login(menus);
    m_main->UpdateMenuAccess(true);
    QCOMPARE(settings, opened);
    if (opened)
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Manajemen Tivoro Vessa - PT Baru"));
}

void tst_MenuUtama::logoutClosesChildWindows()
{
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh");
    login({1, 2, 3, 4});
    m_main->UpdateMenuAccess(true);
    // One form lives in the MDI area, the other is a separate shown window; the QPointers become
    // null only once each form is destroyed.
    QPointer<TfrmBase> child = CreateForm<TfrmBase>();
    m_main->AddMdiChild(child);
    QPointer<TfrmBase> other = CreateForm<TfrmBase>();
    other->show();

    // One Yes is queued for the single logout question.
    m_msgs->Answer({true});
    m_main->Action(QStringLiteral("_Logout"))->trigger();

    QCOMPARE(m_msgs->Texts(), QStringList{QStringLiteral("Anda yakin untuk logout?")});
    QVERIFY(child.isNull());
    QVERIFY(other.isNull());
    QCOMPARE(m_main->mdiMain->subWindowList().size(), 0);
    QCOMPARE(m_main->statMain->PanelText(4), QStringLiteral("Login : "));
    QCOMPARE(UserLogin.IdUser, 0);
    QVERIFY(m_main->actLogin->isEnabled());
    QVERIFY(!m_main->actLogout->isEnabled());
    QVERIFY(!IsFormOpen(QStringLiteral("TfrmBase"), qApp, true));
}

void tst_MenuUtama::logoutNeedsYes()
{
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh");
    login({1});
    m_main->UpdateMenuAccess(true);
    QPointer<TfrmBase> child = CreateForm<TfrmBase>();
    m_main->AddMdiChild(child);
    m_msgs->Answer({false});
    // Called directly rather than through the action, with No queued: form, user id 7 and status
    // panel must stay as they were.
    m_main->actLogoutExecute();
    QVERIFY(!child.isNull());
    QCOMPARE(UserLogin.IdUser, 7);
    QCOMPARE(m_main->statMain->PanelText(4), QStringLiteral("Login : Budi"));
}

void tst_MenuUtama::firstShowingWithoutSettingFile_data()
{
    // answers are queued in order; dialogs is the expected count of _SettingDB openings and
    // questions the count of reconnect questions.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("questions");
    QTest::newRow("No ends the program") << QList<bool>{false} << 0 << 1;
    QTest::newRow("Yes, dialog cancelled ends the program") << QList<bool>{true} << 1 << 1;
    // First Yes opens the dialog, which returns true since dialogs is 2; with nothing to connect
    // to the question comes again, the second Yes opens the dialog, which returns false, and the
    // program ends.
    QTest::newRow("Yes, dialog saved without a working setting asks again")
        << QList<bool>{true, true} << 2 << 2;
}

void tst_MenuUtama::firstShowingWithoutSettingFile()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, dialogs);
    QFETCH(int, questions);
    for (bool a : answers)
        m_msgs->Answer({a});
    int shown = 0;
    // The dialog "saves" (returns true) the first time and is cancelled after.
    ShowRoutines::Set(QStringLiteral("_SettingDB"), [&] { return ++shown == 1 && dialogs > 1; });
    int logins = 0;
    // Counts any login attempt; with no connection it must stay at 0.
    ShowRoutines::Set(QStringLiteral("_Login"), [&] { return ++logins > 0; });

    m_main->FormShowFirst();

    QStringList expected;
    for (int i = 0; i < questions; ++i)
        expected << QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?");
    QCOMPARE(m_msgs->Texts(), expected);
    // Enter answers "Ya": a hurried Enter does not end the program.
    QCOMPARE(m_msgs->YesDefaults(), expected);
    QCOMPARE(shown, dialogs);
    QVERIFY(!KyDB->Connected());
    QVERIFY(m_main->Terminated());
    QCOMPARE(logins, 0);
    QCOMPARE(m_main->statMain->PanelText(0), QStringLiteral("Terputus"));
    QCOMPARE(m_main->statMain->PanelText(4), QStringLiteral("Login : "));
    // The clock timer keeps running after the connect loop gives up.
    QVERIFY(m_main->tmrMain->isActive());
}

// Needs the real database server that TestDb::Settings describes; the company row's name must
// reach the title.
void tst_MenuUtama::firstShowingConnectsAndLogsIn()
{
    const QString db = QStringLiteral("tst_menuutama");
    TestDb::Recreate(db);
    TestDb::Exec(QStringLiteral("create table setting (nama varchar(50) primary key, nilai longblob)"), db);
    TestDb::Exec(QStringLiteral("insert into setting values ('company', 'Nama\x7fPT Contoh\r\nHitungOtomatis\x7f" "0')"),
                 db);
    const TestDb::Server server = TestDb::Settings();
    KyDB->FDBCon->SetHostName(server.host);
    KyDB->FDBCon->SetPort(server.port);
    KyDB->FDBCon->SetUser(server.user);
    KyDB->FDBCon->SetPassword(server.password);
    KyDB->FDBCon->SetDatabase(db);
    KyDB->SaveDBSetting(KyDB->SettingFile(), QStringLiteral("database"));
    // The database name is cleared after saving, so reaching the database shows FormShowFirst took
    // it from the setting file.
    KyDB->FDBCon->SetDatabase(QString());

    ShowRoutines::Set(QStringLiteral("_Login"), [] {
        UserLogin.IdUser = 3;
        UserLogin.Nama = QStringLiteral("Sari");
        return true;
    });

    m_main->FormShowFirst();

    QCOMPARE(m_msgs->Texts(), QStringList());
    QVERIFY(KyDB->Connected());
    QVERIFY(!m_main->Terminated());
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Manajemen Tivoro Vessa - PT Contoh"));
    QCOMPARE(m_main->statMain->PanelText(4), QStringLiteral("Login : Sari"));
    QVERIFY(m_main->actLogout->isEnabled());
    // The status panel shows Terhubung only once the clock tick has run.
    m_main->tmrMainTimer();
    QCOMPARE(m_main->statMain->PanelText(0), QStringLiteral("Terhubung"));

    // The connection is closed before the database is dropped under it.
    KyDB->FDBCon->Disconnect();
    TestDb::Drop(db);
}

namespace {
// A server that takes connections and then goes silent at some step of the
// client's protocol: before its greeting, or after the login with the first
// statement. It runs on a thread of its own, as a real server would.
class TStallingServer : public QThread
{
public:
    // With greet false the server never writes; with true it greets and answers only the first
    // packet.
    explicit TStallingServer(bool greet) : m_greet(greet) {}
    // Zero until run() has started listening; atomic because run() writes it on the server thread
    // while the test thread polls it with QTRY_VERIFY.
    quint16 Port() const { return m_port.load(); }
    ~TStallingServer() override
    {
        // quit() ends run()'s event loop and wait() joins it, so the client sockets are deleted
        // before the object goes.
        quit();
        wait();
    }

protected:
    void run() override
    {
        // The server and its sockets are created inside run(), so they belong to this thread and
        // exec() below delivers their signals here.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QList<QTcpSocket *> clients;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            // Takes every pending connection at once, since one signal may stand for several.
            while (QTcpSocket *c = server.nextPendingConnection()) {
                clients << c;
                if (!m_greet)
                    continue; // silent from the start
                c->write(Greeting());
                // The login is accepted; every statement after it waits forever.
                QObject::connect(c, &QTcpSocket::readyRead, c, [c, seen = false]() mutable {
                    c->readAll();
                    // Later packets are read and dropped so the client sees its statements
                    // accepted by the socket but never answered.
                    if (seen)
                        return;
                    seen = true;
                    c->write(QByteArray::fromHex("0700000200000002000000"));
                });
            }
        });
        // Stored after listen() and before exec(), so a nonzero port means connections are already
        // being accepted.
        m_port.store(server.serverPort());
        exec();
        qDeleteAll(clients);
    }

private:
    // A protocol-10 greeting: version, connection id, the two parts of the
    // scramble, the capabilities (4.1 protocol, secure connection, plugin
    // authentication) and the plugin's name.
    static QByteArray Greeting()
    {
        QByteArray p;
        p += char(10);
        p += QByteArray("10.11.0-diam") + '\0';
        p += QByteArray::fromHex("01000000");
        p += QByteArray("abcdefgh") + '\0';
        p += QByteArray::fromHex("09a2"); // long password, with db, 4.1, transactions, secure connection
        p += char(33);
        p += QByteArray::fromHex("0200");
        p += QByteArray::fromHex("0800"); // plugin authentication
        p += char(21);
        p += QByteArray(10, '\0');
        p += QByteArray("ijklmnopqrst") + '\0';
        p += QByteArray("mysql_native_password") + '\0';
        // The header is a three-byte little-endian length then the sequence number: a 300-byte
        // payload gives 0x2c, 0x01, 0, then 0.
        QByteArray packet;
        packet += char(p.size() & 0xff);
        packet += char((p.size() >> 8) & 0xff);
        packet += char(0);
        packet += char(0); // sequence 0
        return packet + p;
    }

    bool m_greet;
    std::atomic<quint16> m_port{0};
};
} // namespace

void tst_MenuUtama::firstShowingSaysWhatItWaitsFor_data()
{
    QTest::addColumn<bool>("greet");
    QTest::newRow("silent before its greeting") << false;
    QTest::newRow("silent after the login") << true;
}

// A server that goes silent never holds the first showing: the window keeps
// painting, says what it waits for, and after the wait asks to change the
// settings as for a server that cannot be reached.
void tst_MenuUtama::firstShowingSaysWhatItWaitsFor()
{
    QFETCH(bool, greet);
    TStallingServer server(greet);
    server.start();
    QTRY_VERIFY(server.Port() != 0);
    KyDB->FDBCon->SetHostName(QStringLiteral("127.0.0.1"));
    KyDB->FDBCon->SetPort(server.Port());
    KyDB->FDBCon->SetUser(QStringLiteral("root"));
    KyDB->FDBCon->SetDatabase(QStringLiteral("diam"));
    KyDB->SaveDBSetting(KyDB->SettingFile(), QStringLiteral("database"));
    // The window's wait is set short so both stalls finish well inside the limit checked below.
    m_main->FTungguServer = 3;
    // One No ends the program after the first reconnect question.
    m_msgs->Answer({false});
    QStringList said;
    QTimer watch;
    // Sampling panel 1 every 100 ms only works if events are processed while FormShowFirst runs,
    // so a collected waiting text shows the window was not blocked.
    connect(&watch, &QTimer::timeout, this, [&] {
        const QString text = m_main->statMain->PanelText(1);
        if (!text.isEmpty() && !said.contains(text))
            said << text;
    });
    watch.start(100);
    QElapsedTimer clock;
    clock.start();
    m_main->FormShowFirst();
    watch.stop();
    // The elapsed time is printed on failure to show how long the stall held the window.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    QVERIFY2(said.contains(QStringLiteral("Menunggu jawaban server database %1 (2 detik)").arg(where)),
             qPrintable(said.join(QLatin1Char('|'))));
    QCOMPARE(m_main->statMain->PanelText(1), QStringLiteral("Server database %1 tidak menjawab").arg(where));
    QCOMPARE(m_msgs->Texts(),
             QStringList{QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?")});
    QVERIFY(m_main->Terminated());
}

void tst_MenuUtama::statusPanelsAfterClockTick()
{
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 59)));
    // Without a connection panel 0 reads Terputus even though a server time is set.
    m_main->tmrMainTimer();
    QCOMPARE(m_main->statMain->PanelText(0), QStringLiteral("Terputus"));
    QCOMPARE(m_main->statMain->PanelText(2), QStringLiteral("05 Maret 2024"));
    QCOMPARE(m_main->statMain->PanelText(3), QStringLiteral("07:08"));
    // The data module's clock moves on; the next tick shows it.
    KyDB->FTimerTimer();
    m_main->tmrMainTimer();
    QCOMPARE(m_main->statMain->PanelText(3), QStringLiteral("07:09"));
    QCOMPARE(m_main->tmrMain->interval(), 1000);
    // Panel 1 has width 0 while the others are fixed.
    QCOMPARE(TStatusPanels::Widths, (std::array<int, 5>{85, 0, 135, 65, 160}));
}

void tst_MenuUtama::relayTimer_data()
{
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QString>("automatic");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("opened");
    // With cycle 0 tmr1 keeps running and nothing opens; with cycle 1 it stops, and the download
    // opens only when cpHitungOtomatis is "1".
    QTest::newRow("no hand-over yet") << 0 << "1" << true << 0;
    QTest::newRow("hand-over, automatic processing off") << 1 << "0" << false << 0;
    QTest::newRow("hand-over, automatic processing on") << 1 << "1" << false << 1;
}

void tst_MenuUtama::relayTimer()
{
    QFETCH(int, cycle);
    QFETCH(QString, automatic);
    QFETCH(bool, running);
    QFETCH(int, opened);
    int shown = 0;
    ShowRoutines::Set(QStringLiteral("_AmbilScanFinger"), [&] {
        ++shown;
        return true;
    });
    CompanyInfo[cpHitungOtomatis] = automatic;
    QVERIFY(m_main->tmr1->isActive()); // on from creation
    m_main->FSiklusAmbilFinger = cycle;
    m_main->tmr1Timer();
    QCOMPARE(m_main->tmr1->isActive(), running);
    QCOMPARE(shown, opened);
    // The timer path never marks the download as manual, unlike the ribbon button below.
    QCOMPARE(m_main->FAmbilFingerManual, 0);
}

void tst_MenuUtama::downloadFromRibbonIsManual()
{
    int manualSeen = -1;
    ShowRoutines::Set(QStringLiteral("_AmbilScanFinger"), [&] {
        // Read inside the routine because the flag must already be 1 when the download window
        // opens.
        manualSeen = m_main->FAmbilFingerManual;
        return true;
    });
    m_main->Action(QStringLiteral("_AmbilScanFinger"))->trigger();
    QCOMPARE(manualSeen, 1);
}

void tst_MenuUtama::wheelOverListGridMovesRow_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("keepWheel");
    QTest::addColumn<int>("row");
    // Starting at row 2, a forward step of 120 moves to row 1, backward to row 3; KeepWheel true
    // leaves row 2.
    QTest::newRow("forward moves up") << 120 << false << 1;
    QTest::newRow("backward moves down") << -120 << false << 3;
    QTest::newRow("grid keeping its wheel is left alone") << 120 << true << 2;
}

void tst_MenuUtama::wheelOverListGridMovesRow()
{
    QFETCH(int, delta);
    QFETCH(bool, keepWheel);
    QFETCH(int, row);
    QStandardItemModel model(6, 2);
    QTableView grid;
    grid.setModel(&model);
    grid.setProperty("KeepWheel", keepWheel);
    grid.resize(200, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentIndex(model.index(2, 0));
    const QPointF pos(20, 20);
    QWheelEvent wheel(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a real wheel over the grid arrives.
    QApplication::sendEvent(grid.viewport(), &wheel);
    QCOMPARE(grid.currentIndex().row(), row);
}

void tst_MenuUtama::closingAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes closes") << true;
    QTest::newRow("No stays") << false;
}

void tst_MenuUtama::closingAsks()
{
    QFETCH(bool, answer);
    m_msgs->Answer({answer});
    // close() returns true only when the closing question is answered Yes.
    QCOMPARE(m_main->close(), answer);
    QCOMPARE(m_msgs->Texts().value(0), QStringLiteral("Anda yakin ingin keluar dari aplikasi?"));
}

QTEST_MAIN(tst_MenuUtama)
#include "tst_menuutama.moc"
