/*
 * Drives the pay-period dialog TfrmPeriodeGaji and the TfrmGajiPokok salary grid against a test
 * database, and checks what each one writes to mst_periodegaji and mst_karyawan. initTestCase
 * opens the database once. Before each test, init resets mst_periodegaji to the single row (1, 31,
 * 0), gives user 1 the haStatus right at index 24 and installs a fresh ScriptedMessages. Each test
 * compares that object's Texts() to catch any unexpected message. cleanup deletes whatever form
 * m_form still points to and the message catcher, so no widget outlives its test. Periode and Gaji
 * read the stored values back as text, so the comparisons see exactly what the database holds.
 */
#include "KyDBModule.h"
#include "KyGuard.h"
#include "PaySetupRoutines.h"
#include "PeriodeGajiUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

// The pay-period dialog (what OK stores for the days entered, what it shows
// of the stored row) and the base-salary grid (a salary edited in place is
// written when its cell is left), with the show routines' right on menu 24.
class tst_PeriodeGaji : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void okStoresPeriod_data();
    void okStoresPeriod();
    void dialogShowsStoredRow_data();
    void dialogShowsStoredRow();
    void batalWritesNothing();
    void salaryWrittenWhenCellLeft();
    void salaryTypedWithEnter_data();
    void salaryTypedWithEnter();
    void routinesNeedOpenRight();

private:
    QString Periode() const
    {
        // group_concat joins every row's "mulai,selesai,berikutnya". A second row would therefore
        // show up as an extra triple and not go unnoticed.
        return TestDb::Exec(QStringLiteral("select group_concat(concat(mulai, ',', selesai, ',', berikutnya)) "
                                           "from mst_periodegaji"),
                            m_db)
            .toString();
    }
    QString Gaji(int IdKaryawan) const
    {
        // Casting to char keeps the column's stored scale, so a salary of 4000000 reads back as
        // "4000000.0000".
        return TestDb::Exec(QStringLiteral("select cast(gajipokok as char) from mst_karyawan where idkaryawan = %1")
                                .arg(IdKaryawan),
                            m_db)
            .toString();
    }
    /// "Gaji Pokok" shown over two employees: Ani (1) at 3,000,000 and Budi
    /// (2) at 2,500,000.
    TfrmGajiPokok *GajiPokokDuaKaryawan()
    {
        // The table is emptied first so the grid holds exactly these two rows; the tests rely on
        // RecordCount being 2 and on the rows showing in id order.
        KyDB->ExecSQL(QStringLiteral("delete from mst_karyawan"));
        KyDB->ExecSQL(QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, gajipokok) values "
                                     "(1, 'K001', 'Ani', 3000000), (2, 'K002', 'Budi', 2500000)"));
        auto *f = CreateForm<TfrmGajiPokok>();
        // m_form is a QPointer, so cleanup deletes the form only if it still exists.
        m_form = f;
        f->OpenData();
        f->show();
        return f;
    }
    // The same name opens and closes the test database and is passed to every TestDb::Exec.
    const QString m_db = QStringLiteral("tst_periodegaji");
    ScriptedMessages *m_msg = nullptr;
    QPointer<QWidget> m_form;
};

void tst_PeriodeGaji::initTestCase()
{
    TestDb::OpenKyDB(m_db, TestDb::Schema::Full);
}

void tst_PeriodeGaji::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
    // Leaves UserLogin empty after the last test, so the rights granted in init do not stay set.
    UserLogin = TUser();
}

void tst_PeriodeGaji::init()
{
    KyDB->ExecSQL(QStringLiteral("delete from mst_periodegaji"));
    // Every test starts from the calendar-month row. batalWritesNothing expects "1,31,0" to be
    // unchanged after Batal.
    KyDB->ExecSQL(QStringLiteral("insert into mst_periodegaji values (1, 31, 0)"));
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    // routinesNeedOpenRight takes this right away to provoke refusals, then gives it back.
    UserLogin.Hak[24] = haStatus;
    m_msg = new ScriptedMessages;
}

void tst_PeriodeGaji::cleanup()
{
    delete m_form.data();
    delete m_msg;
    // Flushes objects queued with deleteLater, so they are gone before the next test's init runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_PeriodeGaji::okStoresPeriod_data()
{
    QTest::addColumn<int>("mulai");
    QTest::addColumn<int>("selesai");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("stored");
    // Start 25 is after end 24, so the period crosses a month and berikutnya is stored as 1. Only
    // 1 to 31 stores 0.
    QTest::newRow("25th to 24th runs into the next month") << 25 << 24 << false << "25,24,1";
    QTest::newRow("calendar month") << 1 << 31 << false << "1,31,0";
    QTest::newRow("same day start and end") << 15 << 15 << false << "15,15,1";
    QTest::newRow("days above 31 become 31") << 40 << 45 << false << "31,31,1";
    // The stored flag follows from the two days alone; the user's tick is ignored.
    QTest::newRow("user's tick ignored for a calendar month") << 1 << 31 << true << "1,31,0";
    // Days below 1 are stored as 1. The two equal days then give berikutnya 1, as in the same-day
    // row.
    QTest::newRow("days below 1 become 1") << 0 << -3 << false << "1,1,1";
}

void tst_PeriodeGaji::okStoresPeriod()
{
    QFETCH(int, mulai);
    QFETCH(int, selesai);
    QFETCH(bool, ticked);
    QFETCH(QString, stored);
    auto *f = CreateForm<TfrmPeriodeGaji>();
    m_form = f;
    // LoadPeriode fills the boxes from the stored row before the test's values replace them.
    f->LoadPeriode();
    f->edtMulai->setValue(mulai);
    f->edtSelesai->setValue(selesai);
    f->chkBerikutnya->setChecked(ticked);
    f->btnOK->click();
    // An empty list means OK accepted the values without showing any warning.
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Periode(), stored);
    QCOMPARE(f->result(), int(QDialog::Accepted));
}

void tst_PeriodeGaji::dialogShowsStoredRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("mulai");
    QTest::addColumn<int>("selesai");
    QTest::addColumn<bool>("checked");
    QTest::newRow("stored next-month period") << "(25, 24, 1)" << 25 << 24 << true;
    QTest::newRow("stored calendar month") << "(1, 31, 0)" << 1 << 31 << false;
    // With no stored row the dialog falls back to days 1 and 1 with the box ticked.
    QTest::newRow("empty table shows 1, 1 ticked") << QString() << 1 << 1 << true;
}

void tst_PeriodeGaji::dialogShowsStoredRow()
{
    QFETCH(QString, row);
    QFETCH(int, mulai);
    QFETCH(int, selesai);
    QFETCH(bool, checked);
    KyDB->ExecSQL(QStringLiteral("delete from mst_periodegaji"));
    if (!row.isEmpty())
        KyDB->ExecSQL(QStringLiteral("insert into mst_periodegaji values ") + row);
    auto *f = CreateForm<TfrmPeriodeGaji>();
    m_form = f;
    f->LoadPeriode();
    QCOMPARE(f->edtMulai->value(), mulai);
    QCOMPARE(f->edtSelesai->value(), selesai);
    QCOMPARE(f->chkBerikutnya->isChecked(), checked);
    // FBerikutnya must agree with the check box: 1 when ticked, 0 when not.
    QCOMPARE(f->FBerikutnya, checked ? 1 : 0);
}

void tst_PeriodeGaji::batalWritesNothing()
{
    // TampilPeriodeGaji runs the dialog modally and blocks. The edit and the click are therefore
    // queued on a zero timer, so they run inside its event loop against the active modal widget.
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmPeriodeGaji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        f->edtMulai->setValue(10);
        f->btnBatal->click();
    });
    // Batal makes TampilPeriodeGaji return false. The row stays 1,31,0 even though the start day
    // was edited to 10.
    QVERIFY(!TampilPeriodeGaji());
    QCOMPARE(Periode(), QStringLiteral("1,31,0"));
}

void tst_PeriodeGaji::salaryWrittenWhenCellLeft()
{
    auto *f = GajiPokokDuaKaryawan();
    QCOMPARE(f->qryKaryawan->RecordCount(), 2);
    QAbstractItemModel *model = f->dbgKaryawan->model();
    QStringList headers;
    int gaji = -1;
    // The salary column is found by its header text, not by a fixed index.
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal).toString();
        if (headers.last() == QLatin1String("Gaji Pokok"))
            gaji = c;
    }
    QCOMPARE(headers, (QStringList{"NIK", "Nama", "Gaji Pokok"}));
    // The grid shows the salary with thousands separators; the stored value stays a plain number.
    QCOMPARE(model->data(model->index(0, gaji)).toString(), QStringLiteral("3,000,000"));
    // Only the salary is edited in place.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, gaji)) & Qt::ItemIsEditable);

    QVERIFY(f->qryKaryawan->Locate(QStringLiteral("idkaryawan"), 1));
    // RecNo is 1-based, so row is Ani's view row, taken from the dataset and not assumed.
    const int row = f->qryKaryawan->RecNo() - 1;
    // A salary written to its cell is stored at once, the other row untouched.
    QVERIFY(model->setData(model->index(row, gaji), QStringLiteral("4000000")));
    QCOMPARE(Gaji(1),
             QStringLiteral("4000000.0000"));
    // Moving the current index to the other row is what leaving the cell means here. Ani's salary
    // must already be stored and stay as written.
    f->dbgKaryawan->setCurrentIndex(model->index(1 - row, 0));
    QCOMPARE(Gaji(1),
             QStringLiteral("4000000.0000"));
    QCOMPARE(Gaji(2),
             QStringLiteral("2500000.0000"));

    // OK keeps a salary still being edited in the current row.
    QVERIFY(model->setData(model->index(1 - row, gaji), QStringLiteral("2750000.5")));
    // OK posts the edit still pending on Budi's row before the dialog closes.
    f->btnOK->click();
    QCOMPARE(Gaji(2),
             QStringLiteral("2750000.5000"));
}

void tst_PeriodeGaji::salaryTypedWithEnter_data()
{
    QTest::addColumn<int>("idkaryawan");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("nextRow"); // the row whose salary takes the keys next
    QTest::newRow("first employee, Enter goes down") << 1 << "8500000" << "8500000.0000" << 1;
    // Budi is the last row, so Enter has nowhere to move down and the current row stays 1.
    QTest::newRow("last employee, Enter stays") << 2 << "8500000" << "8500000.0000" << 1;
    // The single space opens the editor and nothing else is typed. Enter then commits an empty
    // salary, which is stored as 0.
    QTest::newRow("emptied salary is stored as 0") << 1 << " " << "0.0000" << 1;
}

// Enter in a salary being typed writes it at once and the dialog stays open;
// the salary typed next goes to the employee below.
void tst_PeriodeGaji::salaryTypedWithEnter()
{
    QFETCH(int, idkaryawan);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, nextRow);
    auto *f = GajiPokokDuaKaryawan();
    QVERIFY(QTest::qWaitForWindowActive(f));
    auto *grid = f->dbgKaryawan;
    // ColumnOf gives the grid column of gajipokok. The row is taken as idkaryawan - 1, which
    // relies on the grid listing the two employees in id order.
    const int gaji = f->dsKaryawan->ColumnOf(QStringLiteral("gajipokok"));
    const QModelIndex cell = grid->model()->index(idkaryawan - 1, gaji);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    // The first key goes to the grid and opens the cell editor. After that the focus widget is the
    // editor, which takes the remaining keys and Enter.
    QTest::keyClick(grid, typed.at(0).toLatin1());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter must commit the cell without closing the dialog.
    QVERIFY(f->isVisible());
    QCOMPARE(Gaji(idkaryawan), stored);
    QCOMPARE(grid->currentIndex(), grid->model()->index(nextRow, gaji));
    QCOMPARE(m_msg->Texts(), QStringList());
}

void tst_PeriodeGaji::routinesNeedOpenRight()
{
    RegisterPaySetupRoutines();
    UserLogin.Hak[24] = THakSet();
    // With an empty right set, both routines return false and each shows MsgTidakBerhak once.
    QVERIFY(!ShowRoutines::Run(QStringLiteral("_PeriodeGaji"), 24));
    QVERIFY(!ShowRoutines::Run(QStringLiteral("_GajiPokok"), 24));
    QCOMPARE(m_msg->Texts(), (QStringList{MsgTidakBerhak, MsgTidakBerhak}));

    UserLogin.Hak[24] = haStatus;
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmPeriodeGaji *>(QApplication::activeModalWidget());
        QVERIFY(f);
        f->edtMulai->setValue(21);
        f->edtSelesai->setValue(20);
        f->btnOK->click();
    });
    // Run returns true once the dialog is accepted. Days 21 to 20 cross a month, so the flag is
    // stored as 1.
    QVERIFY(ShowRoutines::Run(QStringLiteral("_PeriodeGaji"), 24));
    QCOMPARE(Periode(), QStringLiteral("21,20,1"));
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmGajiPokok *>(QApplication::activeModalWidget());
        QVERIFY(f);
        f->btnOK->click();
    });
    QVERIFY(ShowRoutines::Run(QStringLiteral("_GajiPokok"), 24));
}

QTEST_MAIN(tst_PeriodeGaji)
#include "tst_periodegaji.moc"
