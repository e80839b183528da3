/*
 * Tests the per-employee form TfrmTunjanganPotongan. The form offers a pay item, an allowance and
 * a deduction in three combo boxes and writes transtunjanganpotongan rows on Simpan. initTestCase
 * fills the item, allowance, deduction and last-run tables once for the whole run. Before each
 * test, init empties transtunjanganpotongan and logs in user 1 with haStatus on right 15; cleanup
 * deletes the form and the ScriptedMessages. Rows reads the table back as
 * 'employee,item,allowance,deduction,amount' entries joined by ' | ', so an empty table gives an
 * empty string.
 */
#include "KyDBModule.h"
#include "TunjanganPotonganUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// The extra pay lines of one employee: which items are offered, what
// "Simpan" writes (one row per chosen group, the same item again replacing
// its amount) and the right on menu 15.
class tst_TunjanganPotongan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offeredItems_data();
    void offeredItems();
    void nothingChosenWritesNothing();
    void allowanceAndDeductionWritten();
    void sameItemAgainReplacesAmount();
    void givenIdsPreselect();
    void routineNeedsOpenRight();

private:
    TfrmTunjanganPotongan *Buka(const QVariant &IdKaryawan)
    {
        // No allowance, deduction or item id is given, so nothing is preselected. The form is kept
        // in m_form so that cleanup deletes it.
        auto *f = CreateForm<TfrmTunjanganPotongan>();
        m_form = f;
        f->OpenData(IdKaryawan, QVariant(), QVariant(), QVariant());
        return f;
    }
    static void Pilih(QComboBox *Combo, const QString &Text)
    {
        const int i = Combo->findText(Text);
        // Fails the test, naming the missing text, when the combo has no such entry. The index is
        // then left unchanged.
        QVERIFY2(i >= 0, qPrintable(Text));
        Combo->setCurrentIndex(i);
    }
    static QStringList Items(QComboBox *Combo)
    {
        QStringList r;
        for (int i = 0; i < Combo->count(); ++i)
            r << Combo->itemText(i);
        return r;
    }
    QString Rows() const
    {
        // cast(nilai as char) keeps the column's four decimals, as in '25000.2500'. Sorting by
        // item, then allowance, then deduction fixes the order in which rows are listed.
        return TestDb::Exec(QStringLiteral("select group_concat(concat_ws(',', idkaryawan, iditemgaji, idtunjangan, "
                                           "idpotongan, cast(nilai as char)) order by iditemgaji, idtunjangan, "
                                           "idpotongan separator ' | ') from transtunjanganpotongan"),
                            m_db)
            .toString();
    }
    const QString m_db = QStringLiteral("tst_tunjanganpotongan");
    ScriptedMessages *m_msg = nullptr;
    // The QPointer becomes null once the form is deleted elsewhere, so cleanup's delete then does
    // nothing.
    QPointer<TfrmTunjanganPotongan> m_form;
};

void tst_TunjanganPotongan::initTestCase()
{
    TestDb::OpenKyDB(m_db, TestDb::Schema::Full);
    // The built-in rows as their windows rewrite them, plus items users added.
    KyDB->ExecSQL(QStringLiteral("delete from py_itemgaji"));
    KyDB->ExecSQL(QStringLiteral(
        "insert into py_itemgaji (iditemgaji, nama, jenis, macam) values (1, 'Gaji Pokok', 'penerimaan', 'paten'), "
        "(2, 'Shift Masuk', 'penerimaan', 'paten'), (3, 'Shift Hari Libur Nasional', 'penerimaan', 'tidak paten'), "
        "(4, 'Over Shift', 'penerimaan', 'paten'), (5, 'Lembur', 'penerimaan', 'tidak paten'), "
        "(31, 'Bonus', 'penerimaan', 'paten'), (32, 'Insentif', 'penerimaan', 'paten')"));
    KyDB->ExecSQL(QStringLiteral("delete from mst_tunjangan"));
    KyDB->ExecSQL(QStringLiteral(
        "insert into mst_tunjangan (idtunjangan, namatunjangan, terima, minmasakerja) values "
        "(1, 'Tunjangan Fungsional', 'bulanan', 3), (2, 'Tunjangan Transport', 'shift', 0), "
        "(4, 'Tunjangan Struktural', 'bulanan', 0), (5, 'Tunjangan Pendidikan', 'bulanan', 0), "
        "(6, 'Tunjangan Masa Kerja', 'bulanan', 36), (7, 'Tunjangan Kehadiran', 'shift', 0), "
        "(8, 'Tunjangan BPJS Kesehatan', 'bulanan', 0), (9, 'Tunjangan makan(shift Malam)', 'shift', 0), "
        "(10, 'Tunjangan BPJS TK', 'bulanan', 1), (11, 'Tunjangan Pajak', 'bulanan', 0), "
        "(12, 'Tunjangan Anak', 'bulanan', 0)"));
    KyDB->ExecSQL(QStringLiteral("delete from mst_potongan"));
    KyDB->ExecSQL(QStringLiteral("insert into mst_potongan (idpotongan, namapotongan) values "
                                 "(5, 'Potongan BPJS Kesehatan'), (6, 'Potongan BPJS TK'), (8, 'Potongan Koperasi')"));
    // Employee 3's last payroll run already paid "Insentif".
    KyDB->ExecSQL(QStringLiteral("delete from shiftmasukkaryawan"));
    KyDB->ExecSQL(QStringLiteral("insert into shiftmasukkaryawan (idkaryawan, iditemgaji, namaitemgaji, jenis) "
                                 "values (3, 32, 'Insentif', 'a_penerimaan'), (3, 1, 'Gaji Pokok', 'a_penerimaan')"));
}

void tst_TunjanganPotongan::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
    UserLogin = TUser();
}

void tst_TunjanganPotongan::init()
{
    KyDB->ExecSQL(QStringLiteral("delete from transtunjanganpotongan"));
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    // Gives the right that TampilTunjanganPotongan checks on menu 15.
    UserLogin.Hak[15] = haStatus;
    m_msg = new ScriptedMessages;
}

void tst_TunjanganPotongan::cleanup()
{
    delete m_form.data();
    delete m_msg;
    // Objects queued with deleteLater are deleted here, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_TunjanganPotongan::offeredItems_data()
{
    QTest::addColumn<int>("idKaryawan");
    QTest::addColumn<QStringList>("items");
    // Items 1 to 5 never appear. Employee 3 already has Insentif in the last run, so only Bonus is
    // left.
    QTest::newRow("built-in items never, last run's item not for employee 3") << 3 << QStringList{"Bonus"};
    QTest::newRow("an employee without run lines gets every added item") << 4 << QStringList{"Bonus", "Insentif"};
}

void tst_TunjanganPotongan::offeredItems()
{
    QFETCH(int, idKaryawan);
    QFETCH(QStringList, items);
    TfrmTunjanganPotongan *f = Buka(idKaryawan);
    QStringList shown = Items(f->cbbItemGaji);
    // The combo's order is not checked, because the list is sorted before comparing.
    shown.sort();
    QCOMPARE(shown, items);
    // Allowances and deductions by name, without the built-in ones.
    QCOMPARE(Items(f->cbbTunjangan), (QStringList{"Tunjangan Anak", "Tunjangan Pajak"}));
    QCOMPARE(Items(f->cbbPotongan), QStringList{"Potongan Koperasi"});
    // With null ids given, all three combos start without a selection.
    QCOMPARE(f->cbbItemGaji->currentIndex(), -1);
    QCOMPARE(f->cbbTunjangan->currentIndex(), -1);
    QCOMPARE(f->cbbPotongan->currentIndex(), -1);
}

void tst_TunjanganPotongan::nothingChosenWritesNothing()
{
    TfrmTunjanganPotongan *f = Buka(3);
    // An amount is typed with no allowance chosen. Simpan writes no row, still accepts the dialog
    // and shows no message.
    f->edtNilaiTunjangan->setText(QStringLiteral("5000"));
    f->btnSimpan->click();
    QCOMPARE(Rows(), QString());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(m_msg->Texts(), QStringList());
}

void tst_TunjanganPotongan::allowanceAndDeductionWritten()
{
    TfrmTunjanganPotongan *f = Buka(3);
    Pilih(f->cbbTunjangan, QStringLiteral("Tunjangan Pajak"));
    f->edtNilaiTunjangan->setText(QStringLiteral("100000"));
    Pilih(f->cbbPotongan, QStringLiteral("Potongan Koperasi"));
    f->edtNilaiPotongan->setText(QStringLiteral("25000.25"));
    f->edtNilaiItemGaji->setText(QStringLiteral("999"));
    f->btnSimpan->click();
    // Each chosen group gives its own row, with 0 in the unused id columns. The 999 typed for the
    // pay item writes nothing, because no item was chosen.
    QCOMPARE(Rows(), QStringLiteral("3,0,0,8,25000.2500 | 3,0,11,0,100000.0000"));
}

void tst_TunjanganPotongan::sameItemAgainReplacesAmount()
{
    TfrmTunjanganPotongan *f = Buka(3);
    Pilih(f->cbbItemGaji, QStringLiteral("Bonus"));
    f->edtNilaiItemGaji->setText(QStringLiteral("100000"));
    f->btnSimpan->click();
    // The form is deleted directly, and m_form's QPointer turns null before Buka replaces it.
    delete f;
    f = Buka(3);
    Pilih(f->cbbItemGaji, QStringLiteral("Bonus"));
    f->edtNilaiItemGaji->setText(QStringLiteral("150000"));
    f->btnSimpan->click();
    // Saving item 31 (Bonus) a second time for employee 3 leaves one row, which holds the later
    // 150000.
    QCOMPARE(Rows(), QStringLiteral("3,31,0,0,150000.0000"));
}

void tst_TunjanganPotongan::givenIdsPreselect()
{
    auto *f = CreateForm<TfrmTunjanganPotongan>();
    m_form = f;
    // The last three arguments preselect by id: allowance 12, deduction 8 and item 31 show their
    // names.
    f->OpenData(3, 12, 8, 31);
    QCOMPARE(f->cbbTunjangan->currentText(), QStringLiteral("Tunjangan Anak"));
    QCOMPARE(f->cbbPotongan->currentText(), QStringLiteral("Potongan Koperasi"));
    QCOMPARE(f->cbbItemGaji->currentText(), QStringLiteral("Bonus"));
}

void tst_TunjanganPotongan::routineNeedsOpenRight()
{
    UserLogin.Hak[15] = THakSet();
    // Without right 15 the routine shows MsgTidakBerhak and returns false.
    QVERIFY(!TampilTunjanganPotongan(3));
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});

    UserLogin.Hak[15] = haStatus;
    // The routine's form is reached as the active modal widget from a zero timer that runs while
    // the routine is showing it. The timer picks deduction index 0, which is Potongan Koperasi (id
    // 8), enters 7500 and presses Simpan, so the routine returns true.
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmTunjanganPotongan *>(QApplication::activeModalWidget());
        QVERIFY(f);
        f->cbbPotongan->setCurrentIndex(0);
        f->edtNilaiPotongan->setText(QStringLiteral("7500"));
        f->btnSimpan->click();
    });
    QVERIFY(TampilTunjanganPotongan(4));
    QCOMPARE(Rows(), QStringLiteral("4,0,0,8,7500.0000"));
}

QTEST_MAIN(tst_TunjanganPotongan)
#include "tst_tunjanganpotongan.moc"
