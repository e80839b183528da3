#include "KyDBModule.h"
#include "KyFunctions.h"
#include "LoginUnit.h"
#include "MenuUtama.h"
#include "ProgramRoutines.h"
#include "TypeUnit.h"
#include "adminmasuk.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The program's own windows worked by keyboard inside the main window, as a
// clerk works them: Esc closes, Enter presses the focused "..." button, and
// the focus comes back after a dialog.
class tst_WindowKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void escTwiceClosesAfterItsOwnKeys_data();
    void escTwiceClosesAfterItsOwnKeys();
    void enterOnPickButtonOpensThePickList_data();
    void enterOnPickButtonOpensThePickList();
    void focusComesBackAfterGantiPassword();
    void enterOnLastFieldIsOk_data();
    void enterOnLastFieldIsOk();
    void ribbonBringsOpenWindowToFront_data();
    void ribbonBringsOpenWindowToFront();
    void databaseButtonNeedsSettingsRight();

private:
    QWidget *open(const QString &action);

    TfrmMenuUtama *m_main = nullptr;
    ScriptedMessages *m_msgs = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
};

namespace {
const char *kDatabase = "ky_test_windowkeys";

// Closes whatever modal window is open after a while: a step that fails
// never leaves the test waiting.
void closeModalLater(QObject *context)
{
    QTimer::singleShot(5000, context, [] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            modal->reject();
    });
}
} // namespace

void tst_WindowKeys::initTestCase()
{
    RegisterProgramRoutines();
    TestDb::OpenKyDB(QLatin1String(kDatabase), TestDb::Schema::Full);
    UpgradeDatabase();
}

void tst_WindowKeys::cleanupTestCase()
{
    TestDb::CloseKyDB(QLatin1String(kDatabase));
}

void tst_WindowKeys::init()
{
    m_msgs = new ScriptedMessages;
    m_dialogs = new ScriptedDialogs;
    m_main = new TfrmMenuUtama;
    frmMenuUtama = m_main;
    // The first showing asks for the login: that dialog is closed unanswered
    // and the user logged in here instead.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            modal->reject();
    });
    closer.start(30);
    m_main->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    QTest::qWait(100);
    closer.stop();
    MasukSebagaiAdmin(m_main);
    UserLogin.Password = QStringLiteral("rahasia");
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void tst_WindowKeys::cleanup()
{
    for (QMdiSubWindow *sub : m_main->mdiMain->subWindowList())
        sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_main->hide();
    delete m_main;
    m_main = nullptr;
    frmMenuUtama = nullptr;
    delete m_dialogs;
    delete m_msgs;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *tst_WindowKeys::open(const QString &action)
{
    QAction *a = m_main->Action(action);
    if (!a)
        return nullptr;
    a->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = m_main->mdiMain->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void tst_WindowKeys::escTwiceClosesAfterItsOwnKeys_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("focus"); // objectName of the control that has the focus first
    QTest::newRow("schedule overview, month picker") << "_JadwalKaryawan" << "dtp1";
    QTest::newRow("schedule overview, department list") << "_JadwalKaryawan" << "cbbdepartemen";
    QTest::newRow("schedule overview, as opened") << "_JadwalKaryawan" << "";
    QTest::newRow("schedule overview, filter button") << "_JadwalKaryawan" << "btnFilter";
    QTest::newRow("schedule overview, month grid") << "_JadwalKaryawan" << "dbgKaryawan";
    QTest::newRow("schedule overview, legend") << "_JadwalKaryawan" << "dbgDetail";
    // A click on the window's frame or title bar gives the frame the focus.
    QTest::newRow("schedule overview, its frame") << "_JadwalKaryawan" << "frame";
}

// A list window closes with at most two Esc, wherever the focus is in it:
// the first may close an open list or calendar, the second closes the window.
void tst_WindowKeys::escTwiceClosesAfterItsOwnKeys()
{
    QFETCH(QString, action);
    QFETCH(QString, focus);
    QPointer<QWidget> form = open(action);
    QVERIFY(form);
    if (focus == QLatin1String("frame")) {
        form->parentWidget()->setFocus();
    } else if (!focus.isEmpty()) {
        auto *w = form->findChild<QWidget *>(focus);
        QVERIFY(w);
        w->setFocus();
    }
    for (int i = 0; i < 2 && form; ++i) {
        QWidget *at = QApplication::focusWidget();
        QVERIFY2(at, "no control has the focus");
        QTest::keyClick(at, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(form.isNull() || !form->isVisible());
}

void tst_WindowKeys::enterOnPickButtonOpensThePickList_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("insert"); // a new row first
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("user's employee") << "_User" << true << "btnCariKaryawan";
    QTest::newRow("employee's position") << "_Karyawan" << true << "btnJabatan";
    QTest::newRow("scan list's employee") << "_DataScan" << false << "btnOptCariKaryawan";
}

// Enter on a focused "..." button opens its pick list, as Space does.
void tst_WindowKeys::enterOnPickButtonOpensThePickList()
{
    QFETCH(QString, action);
    QFETCH(bool, insert);
    QFETCH(QString, buttonName);
    QWidget *form = open(action);
    QVERIFY(form);
    if (insert)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    if (auto *all = form->findChild<QAbstractButton *>(QStringLiteral("chkOptAllKaryawan")))
        all->click(); // the employee's search button is for one employee
    auto *button = form->findChild<QToolButton *>(buttonName);
    QVERIFY(button);
    button->setFocus();
    QString opened;
    closeModalLater(this);
    QTimer::singleShot(0, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->windowTitle();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    QTest::keyClick(button, Qt::Key_Return);
    QVERIFY2(!opened.isEmpty(), "Enter opened no pick list");
}

// After "Ganti Password" the window that had the focus has it again, on the
// same control.
void tst_WindowKeys::focusComesBackAfterGantiPassword()
{
    QWidget *form = open(QStringLiteral("_Departement"));
    QVERIFY(form);
    auto *search = form->findChild<QLineEdit *>(QStringLiteral("edtKeyword"));
    QVERIFY(search);
    search->setFocus();
    QCOMPARE(QApplication::focusWidget(), search);
    closeModalLater(this);
    QTimer::singleShot(0, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    });
    m_main->Action(QStringLiteral("_GantiPassword"))->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), m_main);
    QCOMPARE(QApplication::focusWidget(), search);
}

void tst_WindowKeys::enterOnLastFieldIsOk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("typed"); // into each field in turn, Enter after each
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("stored");
    QTest::newRow("password change")
        << "_GantiPassword" << QStringList{"rahasia", "baru123", "baru123"}
        << "select pwd = md5('baru123') from `user` where iduser = 1" << "1";
    QTest::newRow("pay period: the end day is the last value")
        << "_PeriodeGaji" << QStringList{"25", "24"}
        << "select concat(mulai, ',', selesai, ',', berikutnya) from mst_periodegaji" << "25,24,1";
    QTest::newRow("program settings: the check box after the fax")
        << "_Setting" << QStringList{"Klinik Maju", "Jl. Dago 5", "022123", "022124", ""}
        << "select nilai like '%Klinik Maju%Jl. Dago 5%022124%' from setting where nama = 'company'" << "1";
}

// A dialog worked by keys: each field typed and left by Enter; Enter on the
// last field stores as OK does and the dialog closes.
void tst_WindowKeys::enterOnLastFieldIsOk()
{
    QFETCH(QString, action);
    QFETCH(QStringList, typed);
    QFETCH(QString, check);
    QFETCH(QString, stored);
    closeModalLater(this);
    bool reached = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        for (const QString &text : typed) {
            // The dialog's own focus: the field the keys go to.
            QWidget *field = modal->focusWidget();
            QVERIFY2(field && modal->isAncestorOf(field), qPrintable(field ? field->objectName() : QString()));
            if (!text.isEmpty()) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, text);
            }
            QTest::keyClick(field, Qt::Key_Return);
        }
        reached = true;
    });
    m_main->Action(action)->trigger();
    QCoreApplication::processEvents();
    QVERIFY(reached);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(KyDB->GetData(check, ftString).toString(), stored);
}

void tst_WindowKeys::ribbonBringsOpenWindowToFront_data()
{
    QTest::addColumn<QString>("back"); // the window whose button is pressed again
    QTest::addColumn<QString>("front"); // the window opened after it
    QTest::addColumn<bool>("minimised");
    QTest::newRow("list window behind another") << "_Departement" << "_Jabatan" << false;
    QTest::newRow("list window minimised") << "_Departement" << "_Jabatan" << true;
    QTest::newRow("report window behind a list") << "_LaporanPresensi" << "_Departement" << false;
    QTest::newRow("list window behind a report") << "_Departement" << "_LaporanPresensi" << false;
}

// The ribbon button of a window already open brings it to the front with
// the focus in it: what is typed next lands there, never in the window that
// was in front of it.
void tst_WindowKeys::ribbonBringsOpenWindowToFront()
{
    QFETCH(QString, back);
    QFETCH(QString, front);
    QFETCH(bool, minimised);
    QWidget *first = open(back);
    QMdiSubWindow *firstSub = m_main->mdiMain->activeSubWindow();
    QWidget *second = open(front);
    QVERIFY(first && second && first != second);
    QCOMPARE(m_main->mdiMain->activeSubWindow()->widget(), second);
    if (minimised)
        firstSub->showMinimized();
    QLineEdit *typedBehind = second->findChild<QLineEdit *>();
    QVERIFY(typedBehind);
    typedBehind->setFocus();
    const QString before = typedBehind->text();

    QAction *a = m_main->Action(back);
    QToolButton *button = nullptr;
    for (QToolButton *b : m_main->pagerMenu->findChildren<QToolButton *>())
        if (b->defaultAction() == a)
            button = b;
    QVERIFY(button);
    for (int page = 0; page < m_main->pagerMenu->count(); ++page)
        if (m_main->pagerMenu->widget(page)->isAncestorOf(button))
            m_main->pagerMenu->setCurrentIndex(page);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();

    QCOMPARE(m_main->mdiMain->activeSubWindow(), firstSub);
    QVERIFY(!firstSub->isMinimized());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && first->isAncestorOf(focus) && focus->isVisible());
    QTest::keyClicks(focus, QStringLiteral("xyz"));
    QCOMPARE(typedBehind->text(), before);
}

// "Database" needs the program settings' right like "Program"; without a
// login it stays closed while the database answers.
void tst_WindowKeys::databaseButtonNeedsSettingsRight()
{
    QAction *db = m_main->Action(QStringLiteral("_SettingDB"));
    QVERIFY(db->isEnabled());
    UserLogin.Hak[3] = THakSet();
    m_main->UpdateMenuAccess(true);
    QVERIFY(!db->isEnabled());
    QVERIFY(!m_main->Action(QStringLiteral("_Setting"))->isEnabled());
    m_main->UpdateMenuAccess(false);
    QVERIFY(KyDB->Connected());
    QVERIFY(!db->isEnabled());
}

QTEST_MAIN(tst_WindowKeys)
#include "tst_windowkeys.moc"
