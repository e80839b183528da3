#include "KyDBModule.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The ribbon: its pages, toolbars and buttons, and what each action reaches.
class tst_Ribbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pagesInOrder();
    void actions_data();
    void actions();
    void actionReachesItsRoutine_data();
    void actionReachesItsRoutine();
    void missingRightRefuses_data();
    void missingRightRefuses();
    void keluarClosesTheMainWindow();
    void ribbonByKeys_data();
    void ribbonByKeys();

private:
    void addRows();
    TfrmMenuUtama *m_main = nullptr;
    ScriptedMessages *m_msgs = nullptr;
};

void tst_Ribbon::init()
{
    KyDB = new TKyDB;
    m_msgs = new ScriptedMessages;
    UserLogin = TUser();
    CompanyInfo.fill(QString());
    ShowRoutines::Clear();
    m_main = new TfrmMenuUtama;
}

void tst_Ribbon::cleanup()
{
    delete m_main;
    delete m_msgs;
    delete KyDB;
    KyDB = nullptr;
    ShowRoutines::Clear();
}

void tst_Ribbon::pagesInOrder()
{
    QStringList pages;
    for (int i = 0; i < m_main->pagerMenu->count(); ++i)
        pages << m_main->pagerMenu->tabText(i).remove('&'); // the Alt letter's mark

    QCOMPARE(pages, (QStringList{"Akses Pengguna", "Presensi", "Penggajian", "Mesin Finger"}));
    QCOMPARE(m_main->pagerMenu->currentIndex(), 0);
}

// Every row: page, toolbar caption, button caption, action, category, menu id.
void tst_Ribbon::addRows()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("toolbar");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("menuId");
    auto row = [](const char *page, const char *bar, const char *caption, const char *action, const char *cat,
                  int id) {
        QTest::newRow(action) << page << bar << caption << action << cat << id;
    };
    row("Akses Pengguna", "Login User", "Login", "_Login", "1. Pengguna", 0);
    row("Akses Pengguna", "Login User", "Logout", "_Logout", "1. Pengguna", 0);
    row("Akses Pengguna", "Data Pengguna", "Level Pengguna", "_UserLevel", "1. Pengguna", 2);
    row("Akses Pengguna", "Data Pengguna", "Pengguna", "_User", "1. Pengguna", 1);
    row("Akses Pengguna", "Data Pengguna", "Ganti Password", "_GantiPassword", "1. Pengguna", 0);
    row("Akses Pengguna", "Pengaturan", "Program", "_Setting", "1. Pengguna", 3);
    row("Akses Pengguna", "Pengaturan", "Database", "_SettingDB", "1. Pengguna", 0);
    row("Akses Pengguna", "", "Keluar", "_Keluar", "1. Pengguna", 0);
    row("Presensi", "Master", "Departement", "_Departement", "3. Presensi", 5);
    row("Presensi", "Master", "Jabatan", "_Jabatan", "3. Presensi", 4);
    row("Presensi", "Master", "Kehadiran", "_Kehadiran", "3. Presensi", 6);
    row("Presensi", "Master", "Shift", "_Shift", "3. Presensi", 7);
    row("Presensi", "Master", "Karyawan", "_Karyawan", "3. Presensi", 4);
    row("Presensi", "Pengaturan", "Cuti", "_Cuti", "3. Presensi", 20);
    row("Presensi", "Pengaturan", "Rules", "_PengaturanPresensi", "3. Presensi", 8);
    row("Presensi", "Pengaturan", "Data Device", "_DataDevice", "3. Presensi", 9);
    row("Presensi", "Presensi", "Libur Nasional", "_HariLiburNasional", "3. Presensi", 22);
    row("Presensi", "Presensi", "Jadwal Karyawan", "_JadwalKaryawan", "3. Presensi", 10);
    row("Presensi", "Presensi", "Data Scan", "_DataScan", "3. Presensi", 12);
    row("Presensi", "Presensi", "Data Presensi", "_DataPresensi", "3. Presensi", 12);
    row("Presensi", "Presensi", "Laporan Presensi", "_LaporanPresensi", "3. Presensi", 13);
    row("Penggajian", "Penggajian", "Item Gaji", "_ItemGaji", "4. Penggajian", 14);
    row("Penggajian", "Penggajian", "Gaji Pokok", "_GajiPokok", "4. Penggajian", 24);
    row("Penggajian", "Penggajian", "Tunjangan", "_Tunjangan", "3. Presensi", 18);
    row("Penggajian", "Penggajian", "Potongan", "_Potongan", "3. Presensi", 19);
    row("Penggajian", "Penggajian", "Hitungan Per Shift", "_hitunganpershift", "4. Penggajian", 23);
    row("Penggajian", "Penggajian", "Periode Gaji", "_PeriodeGaji", "4. Penggajian", 24);
    row("Penggajian", "Penggajian", "Gaji Karyawan", "_GajiKaryawan", "4. Penggajian", 15);
    row("Mesin Finger", "Data Finger Spot", "Ambil Dari Alat Finger", "_AmbilScanFinger", "5. Proses", 21);
    row("Mesin Finger", "Data Finger Spot", "Ambil Dari File", "_AmbilDariFile", "5. Proses", 26);
}

void tst_Ribbon::actions_data()
{
    addRows();
}

void tst_Ribbon::actions()
{
    QFETCH(QString, page);
    QFETCH(QString, toolbar);
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QFETCH(QString, category);
    QFETCH(int, menuId);
    QAction *a = m_main->Action(action);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->property("Category").toString(), category);
    QCOMPARE(a->property("MenuId").toInt(), menuId);
    QVERIFY(!a->icon().isNull());
    QVERIFY(a->shortcut().isEmpty());
    // The button sits in the right toolbar on the right page, captioned.
    QToolButton *button = nullptr;
    for (QToolBar *bar : m_main->pagerMenu->findChildren<QToolBar *>())
        if (bar->actions().contains(a))
            button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    auto *bar = qobject_cast<QToolBar *>(button->parentWidget());
    auto *captionLabel = bar->parentWidget()->findChild<QLabel *>(bar->objectName() + QStringLiteral("Caption"));
    QVERIFY(captionLabel);
    QCOMPARE(captionLabel->text(), toolbar);
    const int pageIndex = m_main->pagerMenu->indexOf(bar->parentWidget()->parentWidget());
    QCOMPARE(m_main->pagerMenu->tabText(pageIndex).remove('&'), page);
}

void tst_Ribbon::actionReachesItsRoutine_data()
{
    addRows();
}

void tst_Ribbon::actionReachesItsRoutine()
{
    QFETCH(QString, action);
    // Logout and Keluar are the main window's own: they ask and reach no routine.
    const bool own = action == QLatin1String("_Logout") || action == QLatin1String("_Keluar");
    UserLogin.IdUser = 1;
    UserLogin.Nama = QStringLiteral("Admin");
    for (int id = 1; id <= MaxMenuId; ++id)
        UserLogin.Hak[id] = haStatus;
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh");
    m_main->UpdateMenuAccess(true);
    m_main->actLogin->setEnabled(true); // Login is disabled for a logged-in user

    QStringList reached;
    for (const TRibbonItem &item : RibbonItems) {
        const QString name = QString::fromLatin1(item.Action);
        ShowRoutines::Set(name, [&reached, name] {
            reached << name;
            return false;
        });
    }
    m_main->Action(action)->trigger();
    QCOMPARE(reached, own ? QStringList() : QStringList{action});
    QCOMPARE(m_msgs->Count(), own ? 1 : 0);
}

void tst_Ribbon::ribbonByKeys_data()
{
    // Keys after Alt+letter: R Right, L Left, U Up (to the tabs), D Down, E Enter.
    QTest::addColumn<int>("altKey");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focused"); // button caption, or "tabs"
    QTest::addColumn<QString>("reached");
    QTest::newRow("Alt+G opens Penggajian on its first button")
        << int(Qt::Key_G) << "" << "Item Gaji" << "";
    QTest::newRow("Right and Enter press the next button")
        << int(Qt::Key_G) << "RE" << "Gaji Pokok" << "_GajiPokok";
    QTest::newRow("Left from the first wraps to the last")
        << int(Qt::Key_M) << "L" << "Ambil Dari File" << "";
    QTest::newRow("Right crosses toolbar groups")
        << int(Qt::Key_A) << "RRRRR" << "Program" << "";
    QTest::newRow("Up to the tabs, Right to the next page, Down to its buttons")
        << int(Qt::Key_P) << "URD" << "Item Gaji" << "";
    QTest::newRow("Up stays on the tabs") << int(Qt::Key_P) << "U" << "tabs" << "";
}

void tst_Ribbon::ribbonByKeys()
{
    QFETCH(int, altKey);
    QFETCH(QString, keys);
    QFETCH(QString, focused);
    QFETCH(QString, reached);
    QStringList ran;
    for (const TRibbonItem &item : RibbonItems) {
        const QString name = QString::fromLatin1(item.Action);
        ShowRoutines::Set(name, [&ran, name] {
            ran << name;
            return false;
        });
    }
    m_main->resize(1366, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QCoreApplication::processEvents(); // the first showing (it logs out) has run
    // Logged in with every right.
    UserLogin.IdUser = 1;
    for (int id = 1; id <= MaxMenuId; ++id)
        UserLogin.Hak[id] = haStatus;
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh");
    m_main->UpdateMenuAccess(true);
    for (QAction *a : m_main->Actions())
        a->setEnabled(true);

    QTest::keyClick(m_main, Qt::Key(altKey), Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QToolButton *>(QApplication::focusWidget()));

    for (QChar k : keys) {
        const Qt::Key key = k == 'R' ? Qt::Key_Right : k == 'L' ? Qt::Key_Left : k == 'U' ? Qt::Key_Up
                          : k == 'D' ? Qt::Key_Down : Qt::Key_Return;
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    if (focused == "tabs")
        QCOMPARE(QApplication::focusWidget(), m_main->pagerMenu->tabBar());
    else
        QCOMPARE(qobject_cast<QToolButton *>(QApplication::focusWidget())->text(), focused);
    QCOMPARE(ran, reached.isEmpty() ? QStringList() : QStringList{reached});
    m_main->hide();
}

void tst_Ribbon::missingRightRefuses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("menus");
    QTest::addColumn<bool>("refused");
    QTest::newRow("departments before login") << "_Departement" << QList<int>{} << true;
    QTest::newRow("per-shift pay without menu 23") << "_hitunganpershift" << QList<int>{24} << true;
    QTest::newRow("per-shift pay with menu 23") << "_hitunganpershift" << QList<int>{23} << false;
    QTest::newRow("file import without menu 26") << "_AmbilDariFile" << QList<int>{21} << true;
    QTest::newRow("password change tests no right") << "_GantiPassword" << QList<int>{} << false;
}

void tst_Ribbon::missingRightRefuses()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, menus);
    QFETCH(bool, refused);
    CompanyInfo[cpNama] = QStringLiteral("PT Contoh");
    UserLogin.IdUser = 2;
    for (int id : menus)
        UserLogin.Hak[id] = haStatus;
    m_main->UpdateMenuAccess(true);
    // The button a level may not use is disabled; its routine still refuses.
    QAction *a = m_main->Action(action);
    QCOMPARE(a->isEnabled(), !refused);
    if (refused)
        ShowRoutines::Run(action, a->property("MenuId").toInt());
    else
        a->trigger();
    QCOMPARE(m_msgs->Texts(), refused ? QStringList{MsgTidakBerhak} : QStringList());
    if (refused)
        QCOMPARE(m_msgs->Kinds().value(0), IMessageService::Error);
}

void tst_Ribbon::keluarClosesTheMainWindow()
{
    m_msgs->Answer({false});
    m_main->Action(QStringLiteral("_Keluar"))->trigger();
    QCOMPARE(m_msgs->Texts(), QStringList{QStringLiteral("Anda yakin ingin keluar dari aplikasi?")});
}

QTEST_MAIN(tst_Ribbon)
#include "tst_ribbon.moc"
