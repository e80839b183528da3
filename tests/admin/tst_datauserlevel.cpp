/*
 * Drives the user-level window through its real widgets against a test database and checks both
 * what the window shows and what ends up in user_level and user_hakakses. Each case starts from
 * the reset in init. Level 1 holds all five rights on every menu, levels 2 and 3 have rights rows
 * with none set, level 4 has no rows, and one more user sits on level 3. The logged-in user is
 * level 1 with every right. Open builds, shows and positions the form. ClickTitle and CellRect
 * turn a field name into a header point or cell rectangle, so mouse clicks land where the grid
 * draws that field. ScriptedMessages records the messages the window shows and feeds it scripted
 * answers.
 */
#include "DataRoutines.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyScripts.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "UserLevelUnit.h"
#include "WindowRegistry.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QHeaderView>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

// The user-level window against the carried scripts: the rights grid and its
// setting mode, the built-in levels, the own-level rule, deleting levels and
// the pick routine.
class tst_DataUserLevel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void settingOnLevelWithoutRightsSeedsAndEntersMode();
    void titleClickSetsThenClearsColumn();
    void cellClickAndDoubleClickFlipAndPost();
    void movingToAnotherLevelLeavesSettingMode();
    void ownLevelAndLevelOneOnlyRestoreLevelOne_data();
    void ownLevelAndLevelOneOnlyRestoreLevelOne();
    void settingNeedsEditRight();
    void builtInLevelsRefused_data();
    void builtInLevelsRefused();
    void deletingLevels();
    void newLevelGetsRightsRowsAndNeedsName();
    void pickRoutine();
    void lookAtWindow();

private:
    // Returns null when the window never becomes active, so every caller checks the result with
    // QVERIFY before using it. A level of 0 skips the Locate and leaves the list where OpenData
    // put it.
    TfrmDataUserLevel *Open(int level = 0);
    // Runs a scalar query on the test database and reads its value as an int.
    int Count(const QString &sql) const { return TestDb::Exec(sql, m_db).toInt(); }
    /// Clicks the title of the grid's column showing a field.
    void ClickTitle(TfrmDataUserLevel *f, const QString &field);
    // Maps a grid row and a field name to that cell's rectangle in the viewport, so clicks follow
    // the column wherever the grid placed it.
    QRect CellRect(TfrmDataUserLevel *f, int row, const QString &field);

    // The same name is used to open the database in initTestCase and to close it in
    // cleanupTestCase.
    const QString m_db = QStringLiteral("tst_datauserlevel");
    ScriptedMessages *m_msg = nullptr;
    // A guarded pointer, so cleanup can delete through it even when a case never opened the form.
    QPointer<TfrmDataUserLevel> m_form;
};

void tst_DataUserLevel::initTestCase()
{
    // Opened once for the whole run; init resets the table contents before each case instead of
    // rebuilding the schema.
    TestDb::OpenKyDB(m_db, TestDb::Schema::Tables);
}

void tst_DataUserLevel::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
}

void tst_DataUserLevel::init()
{
    // The carried reset script is split on semicolons and empties the tables, so no case sees rows
    // an earlier case changed.
    KyDB->ExecScript(mmoSQLKosongkan(), QStringLiteral(";"));
    // The cases below count on level 1 getting all five rights on every menu and levels 2 and 3
    // getting none.
    SeedHakAkses(1);
    // Level 3 also receives a user, so the first delete in deletingLevels is refused because the
    // level is in use.
    KyDB->ExecSQL(QStringLiteral("insert into user_level (idlevel, namalevel) values (2, 'Kasir'), (3, 'presensi'),"
                                 " (4, 'gudang')"));
    SeedHakAkses(2);
    SeedHakAkses(3);
    // Level 4 has no rights rows yet.
    KyDB->ExecSQL(QStringLiteral("insert into `user` (iduser, uname, nama, pwd, idlevel, aktif) values"
                                 " (2, 'rina', 'Rina', md5(''), 3, 1)"));
    // The global login is cleared and then refilled as user 1 on level 1 with every right, so the
    // window's own rights checks pass unless a case narrows them.
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    UserLogin.IdLevel = 1;
    for (int i = 1; i <= MaxMenuId; ++i)
        UserLogin.Hak[i] = haStatus | haTambah | haUbah | haHapus | haCetak;
    // A new collector for each case, so Texts, Kinds and Last hold only that case's messages.
    m_msg = new ScriptedMessages;
}

void tst_DataUserLevel::cleanup()
{
    // Deleting through data() does nothing when the guarded form was never created or is already
    // gone.
    delete m_form.data();
    delete m_msg;
    m_msg = nullptr;
    // Flushes pending deferred deletions so no object scheduled by the case survives into the next
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserLogin = TUser();
}

TfrmDataUserLevel *tst_DataUserLevel::Open(int level)
{
    m_form = CreateForm<TfrmDataUserLevel>(nullptr, qApp);
    m_form->OpenData();
    // The fixed size keeps the name column and all five rights columns on screen, so header and
    // cell clicks hit drawn sections.
    m_form->resize(1000, 620);
    m_form->show();
    // Mouse and keyboard events need an active window; returning null here makes the caller's
    // QVERIFY fail.
    if (!QTest::qWaitForWindowActive(m_form))
        return nullptr;
    // Moving the level list also moves the detail grid to that level's rights, as
    // movingToAnotherLevelLeavesSettingMode checks.
    if (level)
        m_form->qryDaftar->Locate(QStringLiteral("idlevel"), level);
    return m_form;
}

void tst_DataUserLevel::ClickTitle(TfrmDataUserLevel *f, const QString &field)
{
    QHeaderView *header = f->dbgDtl->horizontalHeader();
    const int column = f->dsDtl->ColumnOf(field);
    // QVERIFY inside a helper only returns from the helper, and the calling test goes on after the
    // recorded failure.
    QVERIFY(column >= 0);
    // The point is five pixels into the section and halfway down the header, so it lands inside
    // even a narrow title.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QRect tst_DataUserLevel::CellRect(TfrmDataUserLevel *f, int row, const QString &field)
{
    return f->dbgDtl->visualRect(f->dsDtl->index(row, f->dsDtl->ColumnOf(field)));
}

void tst_DataUserLevel::settingOnLevelWithoutRightsSeedsAndEntersMode()
{
    // Level 4 has no rights rows, so the grid starts empty and the seeding is visible in the
    // counts below.
    TfrmDataUserLevel *f = Open(4);
    QVERIFY(f);
    QCOMPARE(f->qryDtl->RecordCount(), 0);
    QVERIFY(f->actSettingHak->isEnabled());
    QCOMPARE(f->btnSetting->text(), QStringLiteral("Setting Hak Akses"));
    // Entering the mode on an empty level inserts one row per menu for that level, with all five
    // rights off.
    f->btnSetting->click();
    QVERIFY(f->SettingMode());
    QCOMPARE(f->btnSetting->text(), QStringLiteral("Selesai Setting"));
    QCOMPARE(Count("select count(*) from user_hakakses where idlevel = 4"), MaxMenuId);
    QCOMPARE(Count("select count(*) from user_hakakses where idlevel = 4 and status + tambah + ubah + hapus + cetak > 0"),
             0);
    // The grid: one row per menu with its name, five rights, the ids hidden.
    QCOMPARE(f->qryDtl->RecordCount(), MaxMenuId);
    QCOMPARE(f->dsDtl->columnCount(), 6);
    QCOMPARE(f->dsDtl->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nama Menu"));
    // Row 3 and row 26 are compared by name, which fixes the grid's row order for the menus.
    QCOMPARE(f->dsDtl->data(f->dsDtl->index(3, 0)).toString(), QStringLiteral("Karyawan"));
    QCOMPARE(f->dsDtl->data(f->dsDtl->index(26, 0)).toString(), QStringLiteral("Laporan Pajak Penghasilan"));
    // A second click leaves the mode.
    f->btnSetting->click();
    // The same button toggles the mode, and its caption shows which click comes next.
    QVERIFY(!f->SettingMode());
    QCOMPARE(f->btnSetting->text(), QStringLiteral("Setting Hak Akses"));
}

void tst_DataUserLevel::titleClickSetsThenClearsColumn()
{
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    // Outside the setting mode a rights title does nothing.
    ClickTitle(f, QStringLiteral("Tambah"));
    // A sum over level 3 stays 0 because the title click outside setting mode wrote nothing.
    QCOMPARE(Count("select sum(tambah) from user_hakakses where idlevel = 3"), 0);

    f->actSettingHak->trigger();
    QVERIFY(f->SettingMode());
    // In setting mode a rights title sets that right on every menu of the current level and leaves
    // the other rights and levels alone.
    ClickTitle(f, QStringLiteral("Tambah"));
    QCOMPARE(Count("select sum(tambah) from user_hakakses where idlevel = 3"), MaxMenuId);
    QCOMPARE(Count("select sum(status + ubah + hapus + cetak) from user_hakakses where idlevel = 3"), 0);
    QCOMPARE(Count("select sum(tambah) from user_hakakses where idlevel <> 3"), MaxMenuId); // level 1 only
    // The open detail record shows the new value too, not only the table.
    QCOMPARE(f->qryDtl->FieldByName("Tambah")->AsInteger(), 1);
    // A second click on a fully set column clears it back to 0 on every menu.
    ClickTitle(f, QStringLiteral("Tambah"));
    QCOMPARE(Count("select sum(tambah) from user_hakakses where idlevel = 3"), 0);

    // The menu-name title sorts in either mode.
    ClickTitle(f, QStringLiteral("menuname"));
    // After sorting by the name title, First reads the alphabetically first menu name.
    f->qryDtl->First();
    QCOMPARE(f->qryDtl->FieldByName("menuname")->AsString(), QStringLiteral("Ambil Absensi Dari File"));
}

void tst_DataUserLevel::cellClickAndDoubleClickFlipAndPost()
{
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    QWidget *cells = f->dbgDtl->viewport();
    // Not in setting mode: a click changes nothing.
    QTest::mouseClick(cells, Qt::LeftButton, {}, CellRect(f, 4, QStringLiteral("Ubah")).center());
    QCOMPARE(Count("select ubah from user_hakakses where idlevel = 3 and idmenu = 5"), 0);

    f->actSettingHak->trigger();
    // Grid row 4 is menu 5; in setting mode each click flips the cell's right and posts it at
    // once, so the dataset is back in browse.
    QTest::mouseClick(cells, Qt::LeftButton, {}, CellRect(f, 4, QStringLiteral("Ubah")).center());
    QCOMPARE(f->qryDtl->State(), DataSetState::Browse);
    QCOMPARE(Count("select ubah from user_hakakses where idlevel = 3 and idmenu = 5"), 1);
    QTest::mouseClick(cells, Qt::LeftButton, {}, CellRect(f, 4, QStringLiteral("Ubah")).center());
    QCOMPARE(Count("select ubah from user_hakakses where idlevel = 3 and idmenu = 5"), 0);

    // A double click on the name flips the whole row.
    // (A real double click starts with a click.)
    const QPoint name = CellRect(f, 6, QStringLiteral("menuname")).center();
    QTest::mouseClick(cells, Qt::LeftButton, {}, name);
    // The double click turns all five rights of menu 7 (row 6) from 0 to 1.
    QTest::mouseDClick(cells, Qt::LeftButton, {}, name);
    QCOMPARE(Count("select status + tambah + ubah + hapus + cetak from user_hakakses where idlevel = 3 and idmenu = 7"),
             5);
    // The level-wide sum of 5 shows that menu 5 was cleared again and that neither click on the
    // name changed anything else.
    QCOMPARE(Count("select sum(status + tambah + ubah + hapus + cetak) from user_hakakses where idlevel = 3"), 5);
}

void tst_DataUserLevel::movingToAnotherLevelLeavesSettingMode()
{
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    f->actSettingHak->trigger();
    QVERIFY(f->SettingMode());
    // Moving to another level leaves setting mode by itself, and the detail follows to level 2.
    f->qryDaftar->Locate(QStringLiteral("idlevel"), 2);
    QVERIFY(!f->SettingMode());
    QCOMPARE(f->btnSetting->text(), QStringLiteral("Setting Hak Akses"));
    QCOMPARE(f->qryDtl->FieldByName("idlevel")->AsInteger(), 2);
    // Starting to edit a level also leaves it, and disables the action.
    f->qryDaftar->Locate(QStringLiteral("idlevel"), 3);
    f->actSettingHak->trigger();
    f->actEdit->trigger();
    QVERIFY(!f->SettingMode());
    QVERIFY(!f->actSettingHak->isEnabled());
}

void tst_DataUserLevel::ownLevelAndLevelOneOnlyRestoreLevelOne_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("own level 3") << 3;
    QTest::newRow("level 1") << 1;
}

void tst_DataUserLevel::ownLevelAndLevelOneOnlyRestoreLevelOne()
{
    QFETCH(int, level);
    // The logged-in user is on level 3, and each row opens either that own level or level 1.
    UserLogin.IdLevel = 3;
    // Clearing level 1's delete right on every menu makes the restore visible in the level 1 sum.
    KyDB->ExecSQL(QStringLiteral("update user_hakakses set hapus = 0 where idlevel = 1"));
    TfrmDataUserLevel *f = Open(level);
    QVERIFY(f);
    // Only the user's own level gets a disabled detail panel.
    QCOMPARE(f->pnlDtl->isEnabled(), level != 3);
    // On both levels the action does not enter setting mode. Level 1's rights return to all five
    // on every menu, and level 3 stays without any.
    f->actSettingHak->trigger();
    QVERIFY(!f->SettingMode());
    QCOMPARE(Count("select sum(status + tambah + ubah + hapus + cetak) from user_hakakses where idlevel = 1"),
             5 * MaxMenuId);
    QCOMPARE(Count("select sum(status + tambah + ubah + hapus + cetak) from user_hakakses where idlevel = 3"), 0);
}

void tst_DataUserLevel::settingNeedsEditRight()
{
    // This window's menu keeps status and tambah but loses ubah, and the setting action is
    // disabled without it.
    UserLogin.Hak[TfrmDataUserLevel::IdMenu] = haStatus | haTambah;
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    QVERIFY(!f->actSettingHak->isEnabled());
    // Execute is called directly because trigger does nothing on a disabled QAction. It answers
    // with MsgTidakBerhak and leaves the rights unchanged.
    f->actSettingHak->Execute();
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
    QVERIFY(!f->SettingMode());
    QCOMPARE(Count("select sum(status + tambah + ubah + hapus + cetak) from user_hakakses where idlevel = 3"), 0);
}

void tst_DataUserLevel::builtInLevelsRefused_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("message");
    // Levels 1 and 2 are refused for both edit and delete, and the warning names the level.
    QTest::newRow("edit level 1") << 1 << false << "User Level Administrator tidak bisa diedit";
    QTest::newRow("edit level 2") << 2 << false << "User Level Kasir tidak bisa diedit";
    QTest::newRow("delete level 1") << 1 << true << "User Level Administrator tidak bisa dihapus";
    QTest::newRow("delete level 2") << 2 << true << "User Level Kasir tidak bisa dihapus";
}

void tst_DataUserLevel::builtInLevelsRefused()
{
    QFETCH(int, level);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    TfrmDataUserLevel *f = Open(level);
    QVERIFY(f);
    // Answers yes to any confirmation, so the refusal cannot come from a declined question.
    m_msg->Answer({true});
    (deleting ? f->actDelete : f->actEdit)->trigger();
    QCOMPARE(m_msg->Last(), message);
    QCOMPARE(m_msg->Kinds().last(), IMessageService::Warning);
    // The dataset stays in browse and the level row stays in the table.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Count(QStringLiteral("select count(*) from user_level where idlevel = %1").arg(level)), 1);
}

void tst_DataUserLevel::deletingLevels()
{
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    // The first delete is refused because a user still sits on level 3.
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Last(), QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    QCOMPARE(Count("select count(*) from user_level where idlevel = 3"), 1);

    // Moving that user to level 2 leaves level 3 unused, so the next delete goes through.
    KyDB->ExecSQL(QStringLiteral("update `user` set idlevel = 2 where iduser = 2"));
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(Count("select count(*) from user_level where idlevel = 3"), 0);
    // The level's rights rows are deleted along with it.
    QCOMPARE(Count("select count(*) from user_hakakses where idlevel = 3"), 0);
}

void tst_DataUserLevel::newLevelGetsRightsRowsAndNeedsName()
{
    TfrmDataUserLevel *f = Open();
    QVERIFY(f);
    f->actInsert->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    // Insert puts the keyboard focus in the name field.
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->edtNama));
    // A name of only spaces counts as empty, so the post is refused and the dataset stays in
    // insert.
    QTest::keyClicks(f->edtNama, "   ");
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Level harus diisi")});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);

    // Clearing first matters because keyClicks would append to the spaces already typed.
    f->edtNama->clear();
    QTest::keyClicks(f->edtNama, "Keuangan");
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    const int id = Count("select idlevel from user_level where namalevel = 'Keuangan'");
    // The new id comes from the database and is above the seeded ids 1 to 4.
    QVERIFY(id > 4);
    QCOMPARE(f->qryDaftar->FieldByName("idlevel")->AsInteger(), id);
    // Posting a new level creates one rights row per menu, and the grid shows them at once.
    QCOMPARE(Count(QStringLiteral("select count(*) from user_hakakses where idlevel = %1").arg(id)), MaxMenuId);
    QCOMPARE(f->qryDtl->RecordCount(), MaxMenuId);
}

void tst_DataUserLevel::pickRoutine()
{
    // PilihDataUserLevel shows the window modally and blocks, so the checks run from a zero timer
    // that fires inside that modal loop.
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmDataUserLevel *>(QApplication::activeModalWidget());
        QVERIFY(f);
        // The name passed in filters the list down to level 3 alone.
        QCOMPARE(f->qryDaftar->RecordCount(), 1);
        // Picking returns the current level's id as Key and its name as Nama.
        f->actPilih->Execute();
    });
    const TPilihan picked = PilihDataUserLevel(QStringLiteral("presensi"));
    QCOMPARE(picked.Key.toInt(), 3);
    QCOMPARE(picked.Nama, QStringLiteral("presensi"));

    bool focused = false;
    // The flag is captured by reference because the lambda runs inside the modal loop, before
    // PilihDataUserLevel returns.
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDataUserLevel *>(QApplication::activeModalWidget());
        QVERIFY(f);
        focused = f->qryDaftar->State() == DataSetState::Insert && f->focusWidget() == f->edtNama;
        f->reject();
    });
    // With PilihNewData the window opens already inserting, with the name focused, and rejecting
    // it leaves nothing picked.
    QVERIFY(!PilihDataUserLevel(PilihNewData).Picked());
    QVERIFY(focused);
}

void tst_DataUserLevel::lookAtWindow()
{
    TfrmDataUserLevel *f = Open(3);
    QVERIFY(f);
    f->actSettingHak->trigger();
    ClickTitle(f, QStringLiteral("Status"));
    // Saves a screenshot of setting mode with the Status column set, for a person to look at; only
    // the save itself is checked.
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("adminwin-userlevel.png"))));
}

QTEST_MAIN(tst_DataUserLevel)
#include "tst_datauserlevel.moc"
