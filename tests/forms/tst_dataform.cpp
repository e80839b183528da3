/*
 * Drives the list-form family through Qt Test against a scratch table, uji, reached through the
 * kDb connection. initTestCase opens the connection once. Before each test function and each data
 * row, init rebuilds the table with three known rows, grants every right on kMenu and creates a
 * ScriptedMessages that supplies replies to the forms' questions; cleanup deletes the form and the
 * script. Most tests open TfrmDataUji through OpenUji and work it with keys, clicks or direct
 * calls. The pick and show routines run modal windows, so a zero-delay single-shot timer drives
 * the window from inside its event loop, and TModalCloser ends a loop that a failed check inside
 * that timer would leave open.
 */
#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "DataTransForm.h"
#include "KyDBModule.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "rolloutpanel.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"
#include "updatesql.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSqlQuery>
#include <QtTest>

// Connection name passed to every TestDb call, so the fixtures and the Count helper all reach the
// same database.
static const QString kDb = QStringLiteral("tst_dataform");

/// Closes whatever modal window is still open after five seconds.
class TModalCloser : public QTimer
{
public:
    // Being single-shot, it closes at most one modal window. It is created as a local, so it stops
    // when the test function returns. reject() ends the modal loop, which lets the blocked
    // PilihData call return and the test report its failure.
    TModalCloser()
    {
        setSingleShot(true);
        // qobject_cast yields null when no modal window is active or when it is not a QDialog, and
        // then nothing happens.
        connect(this, &QTimer::timeout, this, [] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
        });
        start(5000);
    }
};
// Rights slot shared by both test forms (through SetHakAkses in FormCreate), SetRights and the
// pick and show routines, so all of them must use the same index.
static constexpr int kMenu = 5;

/// A small list window with a detail panel over the test table: a name, a
/// hidden town, a date-time and an optional date, both overlaid by pickers.
class TfrmDataUji : public TfrmDataDtl
{
    Q_OBJECT
public:
    // The insert statement leaves id to AUTO_INCREMENT. The modify and delete statements find the
    // row by ~OLD_id. The modify statement never sets kota, so an edit never changes that column.
    // The key field id is what PilihData returns as the picked key.
    explicit TfrmDataUji(QWidget *parent = nullptr, QObject *owner = qApp) : TfrmDataDtl(parent, owner)
    {
        qryDaftar->SetSQL(QStringLiteral("SELECT id, nama, kota, tgl, tglhabis FROM uji ORDER BY id"));
        auto *upd = new UpdateSql(this);
        upd->SetInsertSQL(QStringLiteral("INSERT INTO uji (nama, kota, tgl, tglhabis) VALUES (~nama, ~kota, ~tgl, ~tglhabis)"));
        upd->SetModifySQL(QStringLiteral("UPDATE uji SET nama = ~nama, tgl = ~tgl, tglhabis = ~tglhabis WHERE id = ~OLD_id"));
        upd->SetDeleteSQL(QStringLiteral("DELETE FROM uji WHERE id = ~OLD_id"));
        qryDaftar->SetUpdateObject(upd);
        qryDaftar->SetKeyFields(QStringLiteral("id"));
        // Four edits on the detail panel, bound in the loop below. edtKode is bound to the
        // generated id and is disabled, so it is never typed into.
        edtNama = new DBEdit(pnlDtl);
        edtNama->setObjectName(QStringLiteral("edtNama"));
        edtTgl = new DBEdit(pnlDtl);
        edtHabis = new DBEdit(pnlDtl);
        edtKode = new DBEdit(pnlDtl);
        edtKode->setEnabled(false);
        // Each edit sits 30 px below the one before it: y is 10, 40, 70 and 100.
        int y = 10;
        for (auto [edit, field] : {std::pair{edtNama, "nama"}, std::pair{edtTgl, "tgl"},
                                   std::pair{edtHabis, "tglhabis"}, std::pair{edtKode, "id"}}) {
            edit->SetDataSet(qryDaftar);
            edit->SetDataField(QLatin1String(field));
            edit->setGeometry(10, y, 200, 22);
            y += 30;
        }
        // The panel starts hidden; detailPanelEditMode expects it to appear on insert and to hide
        // again after cancel.
        pnlDetail->hide();
        setWindowTitle(QStringLiteral("Data Uji"));
    }
    DBEdit *edtNama, *edtTgl, *edtHabis, *edtKode;
    // Counts after-open calls; showRoutineReusesOpenWindow expects 1 even after the window is
    // shown a second time.
    int opens = 0;
    // Counts after-refresh calls; threeQuickKeystrokesFilterOnceThenReadAgain expects exactly one
    // delayed re-read.
    int refreshes = 0;

protected:
    // Rights are applied after the base set-up. The pickers are created in the order given, so
    // DatePickers().at(0) overlays tgl and at(1) overlays tglhabis.
    void FormCreate() override
    {
        TfrmDataDtl::FormCreate();
        SetHakAkses(kMenu);
        SetDatePicker({edtTgl, edtHabis});
    }
    // kota is hidden after the base handler on every open, so the grid shows four columns. The
    // search still matches its text, as the "selatan" row of search_data shows.
    void qryDaftarAfterOpen() override
    {
        TfrmDataDtl::qryDaftarAfterOpen();
        qryDaftar->FieldByName(QStringLiteral("kota"))->SetVisible(false);
        ++opens;
    }
    // The count is taken before the base handler runs.
    void qryDaftarAfterRefresh() override
    {
        ++refreshes;
        TfrmDataDtl::qryDaftarAfterRefresh();
    }
};

/// A transaction list over the same table whose _Filter counts its calls.
class TfrmTransUji : public TfrmDataTrans
{
    Q_OBJECT
public:
    // actReprint is made visible so that reprintNeedsPrintRight can check its enabled state. The
    // counter is tied to the action's triggered signal, so only triggers of actFilter are counted.
    explicit TfrmTransUji(QWidget *parent = nullptr, QObject *owner = qApp) : TfrmDataTrans(parent, owner)
    {
        qryDaftar->SetSQL(QStringLiteral("SELECT id, nama FROM uji ORDER BY id"));
        GuardedConnect(actFilter, &QAction::triggered, this, [this](bool) { ++filters; });
        actReprint->setVisible(true);
        setWindowTitle(QStringLiteral("Transaksi Uji"));
    }
    // dateRangeActions expects 3 after three month steps and 4 after one day step.
    int filters = 0;

protected:
    void FormCreate() override
    {
        TfrmDataTrans::FormCreate();
        SetHakAkses(kMenu);
    }
};

/// The list-form family over a test table: search, rights, keys, footer,
/// sorting, the routines, the detail panel, date overlays and the date range.
class tst_DataForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls initTestCase once, init and cleanup around every function and every data row,
    // and cleanupTestCase at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void search_data();
    void search();
    void searchManyRows_data();
    void searchManyRows();
    void threeQuickKeystrokesFilterOnceThenReadAgain();
    void pickByTypingEnterEnter();
    void pickTakesExactThenPrefixThenContains_data();
    void pickTakesExactThenPrefixThenContains();
    void tambahByKeyboardTypesIntoTheNewRowUpToTheColumnSize();
    void savingRowEmptiesSearch();
    void rightsGateActions_data();
    void rightsGateActions();
    void deleteAskedAndAnsweredNoKeepsRow();
    void escOnEditedRow_data();
    void escOnEditedRow();
    void footerCountsAndTitleClickSorts();
    void printingEmptyListOpensNothing();
    void pickRoutineReturnsPickedRow();
    void pickNewDataWithoutAddRightInsertsNothing();
    void showRoutineReusesOpenWindow();
    void detailPanelEditMode();
    void detailPanelSavedByKeyboard_data();
    void detailPanelSavedByKeyboard();
    void dateOverlayKeepsTimeAndLeavesOptionalDateEmpty();
    void dateTypedIntoEmptyOverlay_data();
    void dateTypedIntoEmptyOverlay();
    void dateRangeActions();
    void reprintNeedsPrintRight();
    void lookAtWindows();

private:
    // Keeps the form in m_form so that cleanup deletes it. Data is opened before the window is
    // shown and sized.
    TfrmDataUji *OpenUji();
    // Only the kMenu slot changes. Tests that narrow the rights call this before creating the
    // form.
    void SetRights(THakSet rights) { UserLogin.Hak[kMenu] = rights; }
    // The caller's text is appended after the table name, so it must be a whole clause such as
    // "WHERE nama = 'Eko'"; an empty string counts every row. This reads the table, not the form's
    // dataset, so it shows what was actually saved.
    int Count(const QString &where = QString()) const
    {
        return TestDb::Exec(QStringLiteral("SELECT COUNT(*) FROM uji ") + where, kDb).toInt();
    }
    // A QPointer turns null when the form deletes itself, which escOnEditedRow checks. Deleting a
    // null pointer in cleanup does nothing.
    QPointer<TfrmDataUji> m_form;
    ScriptedMessages *m_msg = nullptr;
};

// All five right flags. The data tables carry rights as int and turn them back with
// THakSet::fromInt.
static const THakSet kAll = haStatus | haTambah | haUbah | haHapus | haCetak;

void tst_DataForm::initTestCase()
{
    TestDb::OpenKyDB(kDb);
}

void tst_DataForm::cleanupTestCase()
{
    TestDb::CloseKyDB(kDb);
}

// Recreating the table resets AUTO_INCREMENT, so every test starts with ANDI Saputra as id 1, budi
// as 2 and Cici as 3, each with tglhabis NULL. pickRoutineReturnsPickedRow relies on budi being
// key 2.
void tst_DataForm::init()
{
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS uji"), kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE uji (id int AUTO_INCREMENT PRIMARY KEY, nama varchar(40),"
                                " kota varchar(40), tgl datetime, tglhabis date NULL)"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO uji (nama, kota, tgl) VALUES ('ANDI Saputra', 'Bandung',"
                                " '2024-03-15 14:30:00'), ('budi', 'Jakarta SELATAN', '2024-03-16 08:00:00'),"
                                " ('Cici', 'Surabaya', '2024-03-17 09:15:00')"), kDb);
    SetRights(kAll);
    m_msg = new ScriptedMessages;
}

// Posted deferred deletes are flushed so that objects passed to deleteLater are gone before the
// next init drops the table.
void tst_DataForm::cleanup()
{
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TfrmDataUji *tst_DataForm::OpenUji()
{
    m_form = CreateForm<TfrmDataUji>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1000, 600);
    m_form->show();
    return m_form;
}

void tst_DataForm::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::newRow("lower case finds an upper-case name") << "andi" << 1;
    QTest::newRow("lower case finds a hidden column") << "selatan" << 1;
    QTest::newRow("blanks only show all") << "   " << 3;
    QTest::newRow("leading blank does not match at a field's start") << " andi" << 0;
    QTest::newRow("leading blank matches inside a field") << " saputra" << 1;
    QTest::newRow("text is searched as typed, trailing blank too") << "cici " << 0;
}

// tmrCariTimer is called directly instead of waiting for the timer. The footer must read "<rows>
// data", for example "1 data".
void tst_DataForm::search()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    TfrmDataUji *f = OpenUji();
    f->edtKeyword->setText(text);
    f->tmrCariTimer();
    QCOMPARE(f->qryDaftar->RecordCount(), rows);
    QCOMPARE(f->ftrDaftar->SimpleText(), QStringLiteral("%1 data").arg(rows));
}

// The rows' search texts are made in runs, while the window is idle or at
// once when the search comes first; each row is found by its own text.
void tst_DataForm::searchManyRows_data()
{
    QTest::addColumn<bool>("idleFirst");
    QTest::newRow("searched at once") << false;
    QTest::newRow("searched after the window was idle") << true;
}

// seq_1_to_700 supplies the numbers 1 to 700, and LPAD pads them to four digits, giving orang0001
// to orang0700. That makes 703 rows in all, and only row 700 has the kota Pontianak. "orang05"
// matches orang0500 to orang0599, which is 100 rows. "0700|pontianak" spans row 700's nama and
// kota. The final "andi" leaves the cursor on ANDI Saputra.
void tst_DataForm::searchManyRows()
{
    QFETCH(bool, idleFirst);
    TestDb::Exec(QStringLiteral("INSERT INTO uji (nama, kota) SELECT CONCAT('orang', LPAD(seq, 4, '0')),"
                                " IF(seq = 700, 'Pontianak', 'Medan') FROM seq_1_to_700"), kDb);
    TfrmDataUji *f = OpenUji();
    // Polls until the tmrTeksCari timer has stopped, within QTRY's default timeout.
    if (idleFirst)
        QTRY_VERIFY(!f->findChild<QTimer *>(QStringLiteral("tmrTeksCari"))->isActive());
    const QList<std::pair<QString, int>> searches{
        {QStringLiteral("ORANG0256"), 1}, {QStringLiteral("orang0257"), 1}, {QStringLiteral("orang05"), 100},
        {QStringLiteral("pontianak"), 1}, {QStringLiteral("0700|pontianak"), 1},
        // No match across the end of one row and the start of the next.
        {QStringLiteral("medan|||260|orang0257"), 0}, {QStringLiteral("andi"), 1}};
    for (const auto &[text, rows] : searches) {
        f->edtKeyword->setText(text);
        f->tmrCariTimer();
        QCOMPARE(f->qryDaftar->RecordCount(), rows);
    }
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("ANDI Saputra"));
}

// The search filters the rows held as soon as its timer fires; the list is
// read again once, a while later, on the same row and with the same search.
void tst_DataForm::threeQuickKeystrokesFilterOnceThenReadAgain()
{
    // The cursor is put on budi, and then the table is changed behind the form, so the rows it
    // holds are stale. Typing does not filter at once: there are still 3 rows and Pilih is
    // disabled. The filter then uses the held texts (still "budi", with no refresh yet). Later one
    // re-read brings "Budiman". After that, "andi" finds 0 rows, because that row is now Tono.
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->qryDaftar->Locate(QStringLiteral("nama"), QStringLiteral("budi"));
    TestDb::Exec(QStringLiteral("UPDATE uji SET nama = 'Budiman' WHERE nama = 'budi'"), kDb);
    TestDb::Exec(QStringLiteral("UPDATE uji SET nama = 'Tono' WHERE nama = 'ANDI Saputra'"), kDb);
    f->edtKeyword->setFocus();
    QTest::keyClicks(f->edtKeyword, "bud");
    QCOMPARE(f->qryDaftar->RecordCount(), 3);
    QVERIFY(!f->actPilih->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(f->qryDaftar->RecordCount(), 1, 1000);
    QCOMPARE(f->refreshes, 0);
    QCOMPARE(f->ftrDaftar->SimpleText(), QStringLiteral("1 data"));
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("budi"));
    // Fresh rows are searched by their fresh texts: the held texts of the
    // rows read before do not count.
    QTRY_COMPARE_WITH_TIMEOUT(f->refreshes, 1, 3000);
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("Budiman"));
    // Waits well past the re-read to prove that a second one does not follow.
    QTest::qWait(1300);
    QCOMPARE(f->refreshes, 1);
    f->edtKeyword->setText(QStringLiteral("andi"));
    f->tmrCariTimer();
    QCOMPARE(f->qryDaftar->RecordCount(), 0);
}

// In a pick window: the search text typed, Enter goes to "Pilih" (the search
// runs at once when its timer has not fired yet), Enter picks.
void tst_DataForm::pickByTypingEnterEnter()
{
    // The timer fires once PilihData's modal loop runs, so the active modal window is the pick
    // form. A failing check returns only from the lambda, and the closer then ends the loop.
    QString focusAfterFirstEnter;
    const TModalCloser closer; // a pick that fails never leaves the test blocked
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDataUji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(QApplication::focusWidget(), f->edtKeyword);
        QTest::keyClicks(f->edtKeyword, "cici");
        QTest::keyClick(f->edtKeyword, Qt::Key_Return);
        // Captured before the second Enter, which picks the row and closes the window.
        focusAfterFirstEnter = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Starts with an empty search and asks for id and nama in the result.
    const TPilihan picked = PilihData<TfrmDataUji>(QString(), kMenu, {"id", "nama"});
    QCOMPARE(focusAfterFirstEnter, QStringLiteral("btnPilih"));
    QCOMPARE(picked.Nama, QStringLiteral("Cici"));
}

void tst_DataForm::pickTakesExactThenPrefixThenContains_data()
{
    QTest::addColumn<QStringList>("names"); // added after the three rows, in this order
    QTest::addColumn<bool>("typedAhead");   // typed while the pick window opens
    QTest::addColumn<QString>("picked");
    // Worked case: "dewi" is contained in "Raden Ajeng Kartika Dewi", which is inserted first, but
    // "Dewi Lestari" starts with it, so the prefix match wins.
    const QStringList dewi{"Raden Ajeng Kartika Dewi", "Dewi Lestari"};
    QTest::newRow("a name starting with the text before one holding it") << dewi << false << "Dewi Lestari";
    QTest::newRow("the name equal to the text first") << (dewi + QStringList{"DEWI"}) << false << "DEWI";
    QTest::newRow("only names holding it: the first") << QStringList{"Raden Ajeng Kartika Dewi", "Sri Dewi"}
                                                      << false << "Raden Ajeng Kartika Dewi";
    QTest::newRow("typed while the window opens") << dewi << true << "Dewi Lestari";
}

// Enter in a pick window takes the row that best matches what was typed, and
// keys typed before the window was there are not lost.
void tst_DataForm::pickTakesExactThenPrefixThenContains()
{
    QFETCH(QStringList, names);
    QFETCH(bool, typedAhead);
    QFETCH(QString, picked);
    // Inserted after the three base rows and in list order, which decides "the first" among rows
    // that only contain the text.
    for (const QString &n : names)
        TestDb::Exec(QStringLiteral("INSERT INTO uji (nama) VALUES ('%1')").arg(n), kDb);
    // The window the user picks from: its "..." button has the focus.
    QWidget behind;
    auto *button = new QToolButton(&behind);
    button->setText(QStringLiteral("..."));
    behind.show();
    QVERIFY(QTest::qWaitForWindowActive(&behind));
    button->setFocus();
    // Keys typed on after the button was pressed, before the pick window is there.
    if (typedAhead)
        for (const char c : QByteArray("dewi "))
            QCoreApplication::postEvent(button, new QKeyEvent(QEvent::KeyPress, c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a'),
                                                              Qt::NoModifier, QString(QLatin1Char(c))));
    const TModalCloser closer; // a pick that fails never leaves the test blocked
    QString searched;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDataUji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        if (!typedAhead)
            QTest::keyClicks(f->edtKeyword, "dewi");
        // Records what reached the search box, to show that the typed-ahead keys arrived there
        // rather than being lost on the button.
        searched = f->edtKeyword->text();
        QTest::keyClick(f->edtKeyword, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const TPilihan p = PilihData<TfrmDataUji>(QString(), kMenu, {"id", "nama"});
    // With typed-ahead keys the trailing space is kept, and "dewi " matches only "Dewi Lestari",
    // the row that starts with it.
    QCOMPARE(searched, typedAhead ? QStringLiteral("dewi ") : QStringLiteral("dewi"));
    QCOMPARE(p.Nama, picked);
}

// Ins adds a row and what is typed next goes into the detail panel's first
// field, which takes no more characters than its column holds (40).
void tst_DataForm::tambahByKeyboardTypesIntoTheNewRowUpToTheColumnSize()
{
    // Ins on the grid must both start an insert and move focus to edtNama, so the typing needs no
    // click.
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->dbgDaftar->setFocus();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(QApplication::focusWidget(), f->edtNama);
    const QString typed = QStringLiteral("Raden Ajeng Kartini Djojoadhiningrat Jepara"); // 43 characters
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // 43 characters typed and 40 kept, the size of the nama varchar(40) column.
    QCOMPARE(f->edtNama->text(), typed.left(40));
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), typed.left(40));
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Count(QStringLiteral("WHERE nama = '%1'").arg(typed.left(40))), 1);
}

// The typed "a" lands after "Cici", giving "Cicia". Saving clears the search and brings back all
// three rows, and the last search shows that the row's search text was rebuilt from its new value.
void tst_DataForm::savingRowEmptiesSearch()
{
    TfrmDataUji *f = OpenUji();
    f->edtKeyword->setText(QStringLiteral("cici"));
    f->tmrCariTimer();
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    f->actEdit->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    f->edtNama->setFocus();
    QTest::keyClicks(f->edtNama, "a");
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(f->edtKeyword->text(), QString());
    QCOMPARE(f->qryDaftar->RecordCount(), 3);
    QCOMPARE(Count("WHERE nama = 'Cicia'"), 1);
    // The saved row is searched by what it holds now.
    f->edtKeyword->setText(QStringLiteral("cicia"));
    f->tmrCariTimer();
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
}

void tst_DataForm::rightsGateActions_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("every right") << int(kAll) << true << true;
    QTest::newRow("open without delete") << int(haStatus | haTambah | haUbah) << true << false;
    // Adding and deleting without haStatus gives neither action.
    QTest::newRow("rights without the open right") << int(haTambah | haHapus) << false << false;
}

void tst_DataForm::rightsGateActions()
{
    QFETCH(int, rights);
    QFETCH(bool, canAdd);
    QFETCH(bool, canDelete);
    SetRights(THakSet::fromInt(rights));
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->actInsert->isEnabled(), canAdd);
    QCOMPARE(f->btnHapus->isEnabled(), canDelete);

    // Scripts a yes in case a delete confirmation is asked. Shift+Delete on the grid must ask once
    // and remove a row only when deleting is allowed, and otherwise ask nothing.
    m_msg->Answer({true});
    f->dbgDaftar->setFocus();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(Count(), canDelete ? 2 : 3);
    QCOMPARE(m_msg->Count(), canDelete ? 1 : 0);

    // Called from code as a descendant would, the action refuses.
    m_msg->Clear();
    // Calls the handler directly, past the disabled action, to check that the rights test is
    // inside it and not only in the action's enabled state.
    Guarded(f, [&] { f->actInsertExecute(); });
    QCOMPARE(f->qryDaftar->State(), canAdd ? DataSetState::Insert : DataSetState::Browse);
    QCOMPARE(m_msg->Texts(), canAdd ? QStringList() : QStringList{MsgTidakBerhak});
}

void tst_DataForm::deleteAskedAndAnsweredNoKeepsRow()
{
    TfrmDataUji *f = OpenUji();
    // A scripted no to the delete question must leave both the table and the dataset at three
    // rows.
    m_msg->Answer({false});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Texts(), QStringList{MsgYakinHapus});
    QCOMPARE(Count(), 3);
    QCOMPARE(f->qryDaftar->RecordCount(), 3);
}

void tst_DataForm::escOnEditedRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("changed row, Tidak keeps it in editing") << "z" << QList<bool>{false} << true << false;
    QTest::newRow("changed row, Ya cancels") << "z" << QList<bool>{true} << true << true;
    // An unchanged row needs no scripted reply, because no question is asked.
    QTest::newRow("unchanged row cancels without asking") << "" << QList<bool>{} << false << true;
}

void tst_DataForm::escOnEditedRow()
{
    QFETCH(QString, typed);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, cancelled);
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actEdit->trigger();
    f->edtNama->setFocus();
    // End puts the cursor after "ANDI Saputra", so a kept edit reads "ANDI Saputraz".
    QTest::keyClick(f->edtNama, Qt::Key_End);
    QTest::keyClicks(f->edtNama, qPrintable(typed));
    // One scripted reply per expected question, queued before Esc is pressed.
    for (bool a : answers)
        m_msg->Answer({a});
    QTest::keyClick(f->edtNama, Qt::Key_Escape);
    QCOMPARE(m_msg->Texts(), asked ? QStringList{MsgBatalkanPerubahan} : QStringList());
    QCOMPARE(f->qryDaftar->State(), cancelled ? DataSetState::Browse : DataSetState::Edit);
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("ANDI Saputra") + (cancelled ? "" : typed));
    QVERIFY(f->isVisible());
    if (!cancelled)
        return;
    // Esc in a browsing window closes it.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_form.isNull());
}

void tst_DataForm::footerCountsAndTitleClickSorts()
{
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->ftrDaftar->SimpleText(), QStringLiteral("3 data"));
    // id, nama, tgl and tglhabis; kota is hidden by qryDaftarAfterOpen.
    QCOMPARE(f->dbgDaftar->model()->columnCount(), 4); // kota hidden
    QHeaderView *header = f->dbgDaftar->horizontalHeader();
    const int nama = f->dsDaftar->ColumnOf(QStringLiteral("nama"));
    // Aims 5 px into the nama title, halfway down the header.
    const QPoint title(header->sectionViewportPosition(nama) + 5, header->height() / 2);
    // The first click sorts ascending with ANDI Saputra first, and the second sorts descending
    // with Cici first. With case-sensitive order, budi would come first, so the expected names
    // show that the order ignores case.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    f->qryDaftar->First();
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("ANDI Saputra"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    f->qryDaftar->First();
    QCOMPARE(f->qryDaftar->FieldByName("nama")->AsString(), QStringLiteral("Cici"));
}

void tst_DataForm::printingEmptyListOpensNothing()
{
    TfrmDataUji *f = OpenUji();
    // The report path points into the temporary directory and the test never writes that file.
    f->SetLaporan(QDir::temp().filePath(QStringLiteral("tst_dataform_none.fr3")), QStringLiteral("Daftar"));
    QVERIFY(f->actCetak->isVisible());
    // No row holds "tidak ada". The test expects printing to show no report and raise no message.
    f->edtKeyword->setText(QStringLiteral("tidak ada"));
    f->actCetak->Execute();
    QVERIFY(!f->FLaporan->IsShowing());
    QCOMPARE(m_msg->Count(), 0);
}

void tst_DataForm::pickRoutineReturnsPickedRow()
{
    QStringList seen;
    // The window must open already filtered by the passed text, showing the search and a single
    // row, with Pilih visible and Refresh hidden. Executing Pilih takes the current row.
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDataUji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        seen << f->edtKeyword->text() << QString::number(f->qryDaftar->RecordCount());
        QVERIFY(f->actPilih->isVisible());
        QVERIFY(!f->btnRefresh->isVisibleTo(f));
        f->actPilih->Execute();
    });
    // kota is asked for as an extra field, so that Value("kota") returns the hidden column of the
    // picked row.
    const TPilihan picked = PilihData<TfrmDataUji>(QStringLiteral("budi"), kMenu, {"id", "nama", "kota"});
    QCOMPARE(seen, (QStringList{"budi", "1"}));
    QCOMPARE(picked.Key.toInt(), 2);
    QCOMPARE(picked.Nama, QStringLiteral("budi"));
    QCOMPARE(picked.Value("kota").toString(), QStringLiteral("Jakarta SELATAN"));
}

void tst_DataForm::pickNewDataWithoutAddRightInsertsNothing()
{
    // With only haStatus, passing PilihNewData must open the window in Browse rather than Insert,
    // and closing it must pick nothing and raise no message.
    SetRights(haStatus);
    DataSetState state = DataSetState::Inactive;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<TfrmDataUji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        state = f->qryDaftar->State();
        f->reject();
    });
    const TPilihan picked = PilihData<TfrmDataUji>(PilihNewData, kMenu, {"id", "nama"});
    QCOMPARE(state, DataSetState::Browse);
    QVERIFY(!picked.Picked());
    QCOMPARE(m_msg->Count(), 0);
}

void tst_DataForm::showRoutineReusesOpenWindow()
{
    // With no rights, the show routine returns false and gives MsgTidakBerhak.
    SetRights(THakSet());
    QVERIFY(!TampilData<TfrmDataUji>(kMenu));
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
    SetRights(kAll);
    QVERIFY(TampilData<TfrmDataUji>(kMenu));
    // The created window is taken into m_form so that cleanup deletes it.
    m_form = qobject_cast<TfrmDataUji *>(FormInstance<TfrmDataUji>().data());
    QVERIFY(m_form);
    QCOMPARE(m_form->opens, 1);
    // The second call must return the same instance without opening or refreshing its data again,
    // so opens stays 1 and refreshes stays 0.
    QVERIFY(TampilData<TfrmDataUji>(kMenu));
    QCOMPARE(FormInstance<TfrmDataUji>().data(), static_cast<TfrmData *>(m_form.data()));
    QCOMPARE(m_form->opens, 1);
    QCOMPARE(m_form->refreshes, 0);
}

void tst_DataForm::detailPanelEditMode()
{
    // In Browse the panel is hidden and the edits are read-only. Insert shows the panel, makes the
    // edits writable in KyEditColor and enables btnPost. Cancel reverses all three.
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(!f->pnlDetail->isVisible());
    QVERIFY(f->edtNama->isReadOnly());
    f->actInsert->trigger();
    QVERIFY(f->pnlDetail->isVisible());
    QVERIFY(!f->edtNama->isReadOnly());
    QCOMPARE(f->edtNama->palette().color(QPalette::Base), KyEditColor);
    QVERIFY(f->btnPost->isEnabled());
    // A disabled edit keeps its colour, but its read-only state follows.
    QVERIFY(f->edtKode->palette().color(QPalette::Base) != KyEditColor);
    QVERIFY(!f->edtKode->isReadOnly());
    f->btnCancel->click();
    QVERIFY(!f->pnlDetail->isVisible());
    QVERIFY(f->edtNama->isReadOnly());
    QVERIFY(!f->btnPost->isEnabled());
}

void tst_DataForm::detailPanelSavedByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys"); // pressed after the name, from the panel's last field
    QTest::newRow("Tab from the last field, then Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return};
    QTest::newRow("Enter from the last field, then Enter") << QList<int>{Qt::Key_Return, Qt::Key_Return};
    // The modifier is packed into the key int and is split apart again before the key is sent.
    QTest::newRow("Ctrl+S") << QList<int>{int(Qt::CTRL | Qt::Key_S)};
}

// A new row is typed and saved without the mouse: the save button follows
// the panel's last field in the tab order (never the search box), and
// Ctrl+S saves from anywhere in the window.
void tst_DataForm::detailPanelSavedByKeyboard()
{
    // Focus starts on the tglhabis picker. A Return that is not on btnPost must only move focus to
    // it; Tab must do the same; and a Return or Ctrl+S there saves. Each path must end in Browse
    // with one Eko row and an empty search.
    QFETCH(QList<int>, keys);
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->dbgDaftar->setFocus();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Eko");
    f->DatePickers().at(1)->setFocus(); // the last field that takes input
    for (int k : keys) {
        QWidget *at = QApplication::focusWidget();
        QVERIFY(at);
        if (k == Qt::Key_Return && at != f->btnPost) {
            QTest::keyClick(at, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f->btnPost);
            continue;
        }
        // Masking splits the packed value back into key and modifiers; for plain keys the
        // modifiers are zero.
        QTest::keyClick(at, Qt::Key(k & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask));
        if (k == Qt::Key_Tab)
            QCOMPARE(QApplication::focusWidget(), f->btnPost);
    }
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Count("WHERE nama = 'Eko'"), 1);
    QCOMPARE(f->edtKeyword->text(), QString());

    // Esc from the cancel button drops a new row.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "Fajar");
    f->btnCancel->setFocus();
    // Scripts a yes in case cancelling the new row asks for confirmation.
    m_msg->Answer({true});
    QTest::keyClick(f->btnCancel, Qt::Key_Escape);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Count("WHERE nama = 'Fajar'"), 0);
}

void tst_DataForm::dateOverlayKeepsTimeAndLeavesOptionalDateEmpty()
{
    // While editing, the tgl picker covers edtTgl and shows the stored date as day, month name and
    // year. Picking 2 April and saving must keep the stored time of 14:30.
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->DatePickers().size(), 2);
    DatePicker *tgl = f->DatePickers().at(0);
    f->actEdit->trigger();
    QVERIFY(tgl->isVisible());
    QVERIFY(!f->edtTgl->isVisible());
    QCOMPARE(tgl->date(), QDate(2024, 3, 15));
    QCOMPARE(tgl->text(), QStringLiteral("15 Maret 2024"));
    tgl->setDate(QDate(2024, 4, 2)); // as the user picks
    f->btnPost->click();
    QCOMPARE(TestDb::Exec("SELECT tgl FROM uji WHERE id = 1", kDb).toDateTime(),
             QDateTime(QDate(2024, 4, 2), QTime(14, 30)));

    // A new row whose optional date the user never touched shows it empty
    // and saves it empty.
    f->actInsert->trigger();
    QVERIFY(tgl->isVisible());
    QCOMPARE(tgl->text().trimmed(), QString());
    QCOMPARE(f->DatePickers().at(1)->text().trimmed(), QString());
    f->edtNama->setFocus();
    QTest::keyClicks(f->edtNama, "Dedi");
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Count("WHERE nama = 'Dedi' AND tglhabis IS NULL AND tgl IS NULL"), 1);
}

void tst_DataForm::dateTypedIntoEmptyOverlay_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveBy");
    QTest::addColumn<QDate>("saved");
    QTest::newRow("digits, Enter") << "14122026" << int(Qt::Key_Return) << QDate(2026, 12, 14);
    QTest::newRow("slashes, Tab") << "14/12/2026" << int(Qt::Key_Tab) << QDate(2026, 12, 14);
    // There is no 31 February, so the picker stays empty and the column is saved as NULL. The NULL
    // reads back as an invalid QDate, which equals QDate().
    QTest::newRow("no such day leaves it empty") << "31022026" << int(Qt::Key_Tab) << QDate();
}

// A new row: the clerk types the optional date into its empty box, leaves
// it with Enter or Tab and saves.
void tst_DataForm::dateTypedIntoEmptyOverlay()
{
    QFETCH(QString, typed);
    QFETCH(int, leaveBy);
    QFETCH(QDate, saved);
    // The first digit is checked on its own because it is the keystroke that starts input into an
    // empty box. Leaving by Enter or Tab must move focus away and show the date in full, or leave
    // the box blank.
    TfrmDataUji *f = OpenUji();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actInsert->trigger();
    f->edtNama->setFocus();
    QTest::keyClicks(f->edtNama, "Eka");
    DatePicker *habis = f->DatePickers().at(1);
    habis->setFocus();
    QTest::keyClicks(habis, qPrintable(typed.left(1)));
    QCOMPARE(habis->text(), typed.left(1)); // the first digit stays
    QTest::keyClicks(habis, qPrintable(typed.mid(1)));
    QTest::keyClick(habis, Qt::Key(leaveBy));
    QVERIFY(!habis->hasFocus());
    QCOMPARE(habis->text().trimmed(), saved.isValid() ? QStringLiteral("14 Desember 2026") : QString());
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(TestDb::Exec("SELECT tglhabis FROM uji WHERE nama = 'Eka'", kDb).toDate(), saved);
}

void tst_DataForm::dateRangeActions()
{
    // The server time is set before the form is created, because the starting range is taken from
    // it: 15 March 2024 gives 1 to 31 March.
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    auto *f = CreateForm<TfrmTransUji>(nullptr, qApp);
    std::unique_ptr<TfrmTransUji> owner(f);
    QCOMPARE(f->dtp1->date(), QDate(2024, 3, 1));
    QCOMPARE(f->dtp2->date(), QDate(2024, 3, 31));
    f->actNextMonth->trigger();
    QCOMPARE(f->dtp1->date(), QDate(2024, 4, 1));
    QCOMPARE(f->dtp2->date(), QDate(2024, 4, 30));
    f->actPrevMonth->trigger();
    f->actPrevMonth->trigger();
    QCOMPARE(f->dtp1->date(), QDate(2024, 2, 1));
    // Two steps back from April give February, and 2024 is a leap year, so the range ends on the
    // 29th.
    QCOMPARE(f->dtp2->date(), QDate(2024, 2, 29));
    f->dtp1->setDate(QDate(2024, 1, 1));
    f->dtp2->setDate(QDate(2024, 1, 31));
    QCOMPARE(f->filters, 3); // a date changed by hand does not filter
    // One day step moves from dtp1's 1 January and sets both ends to 2 January, a range of a
    // single day.
    f->actNextDay->trigger();
    QCOMPARE(f->dtp1->date(), QDate(2024, 1, 2));
    QCOMPARE(f->dtp2->date(), QDate(2024, 1, 2));
    QCOMPARE(f->filters, 4);
    QVERIFY(f->pnlButton->isHidden());
    QCOMPARE(f->pnlOption->width(), 265);
}

void tst_DataForm::reprintNeedsPrintRight()
{
    // Without haCetak the reprint action is disabled, and calling its handler directly still
    // refuses with MsgTidakBerhak.
    SetRights(haStatus | haTambah);
    auto *f = CreateForm<TfrmTransUji>(nullptr, qApp);
    std::unique_ptr<TfrmTransUji> owner(f);
    f->OpenData();
    QVERIFY(!f->actReprint->isEnabled());
    Guarded(f, [&] { f->actReprintExecute(); });
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
}

// Saves screenshots to the temporary directory for a person to look at: the detail form in Edit
// mode with its panel open, and the transaction form. The only checks are that each image was
// saved.
void tst_DataForm::lookAtWindows()
{
    // The size a window has inside the main window on the smallest screen
    // the program is used on (1366 x 768).
    const QSize small(1366, 600);
    TfrmDataUji *f = OpenUji();
    f->resize(small);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->actEdit->trigger();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("listforms-datadtl.png"))));
    f->btnCancel->click();
    // A fixed server time makes the transaction form's date range the same on every run.
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    auto *t = CreateForm<TfrmTransUji>(nullptr, qApp);
    std::unique_ptr<TfrmTransUji> owner(t);
    t->OpenData();
    t->resize(small);
    t->show();
    QVERIFY(QTest::qWaitForWindowExposed(t));
    QVERIFY(t->grab().save(QDir::temp().filePath(QStringLiteral("listforms-datatrans.png"))));
}

// Creates the application object the windows need and runs every private slot of tst_DataForm.
QTEST_MAIN(tst_DataForm)
#include "tst_dataform.moc"
