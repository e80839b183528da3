/*
 * Drives the per-shift rate window through its actions, fields and buttons on a test database, and
 * reads hitungpershift back with Rates after each store. initTestCase sets three positions once.
 * init empties the rates, gives user 1 haStatus, haTambah, haUbah and haHapus on entry 23, and
 * installs a fresh ScriptedMessages that records each message and answers prompts from a script.
 * cleanup deletes the form and the messages and flushes deferred deletes, so every test opens a
 * new window. A test opens the form with Buka, triggers insert or edit, fills the row with Isi and
 * ticks positions with Centang before clicking btnPost.
 */
#include "HitunganPerShiftUnit.h"
#include "KyDBModule.h"
#include "KyGuard.h"
#include "PaySetupRoutines.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QPointer>
#include <QToolButton>
#include <QtTest>

// The per-shift rates: what a store writes to hitungpershift (the ticked
// positions as a list, a kept id on edit), the removal of empty rates, the
// refusals that leave the stored rate alone, and deletion.
class tst_HitunganPerShift : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newRateStored();
    void editKeepsIdAndShowsNames();
    void storeRemovesEmptyRates();
    void refusals_data();
    void refusals();
    void deleteRemovesRate();
    void selectorOnlyWhileEditing();
    void routineRegistered();

private:
    TfrmHitunganPerShift *Buka()
    {
        auto *f = CreateForm<TfrmHitunganPerShift>(nullptr, qApp);
        // m_form is a QPointer, so cleanup's delete does nothing when a test has already deleted
        // the form, as deleteRemovesRate does.
        m_form = f;
        f->OpenData();
        f->resize(1000, 600);
        f->show();
        return f;
    }
    /// Ticks the selector rows of the named positions.
    static void Centang(TfrmHitunganPerShift *f, const QStringList &Names)
    {
        for (const QString &name : Names) {
            QVERIFY2(f->qryPilihJabatan->Locate(QStringLiteral("nama"), name), qPrintable(name));
            // RecNo counts from 1 while TogglePilih takes a row from 0. A toggle on a ticked row
            // unticks it, which refusals and editKeepsIdAndShowsNames rely on.
            f->TogglePilih(f->qryPilihJabatan->RecNo() - 1);
        }
    }
    static void Isi(TfrmHitunganPerShift *f, const QVariant &Status, const QVariant &Pendidikan, const QString &PerShift,
                    const QString &Lembur)
    {
        f->qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->SetValue(Status);
        f->qryDaftar->FieldByName(QStringLiteral("idpendidikan"))->SetValue(Pendidikan);
        // An empty text sets the field to null rather than to an empty string.
        f->qryDaftar->FieldByName(QStringLiteral("pershift"))->SetValue(PerShift.isEmpty() ? QVariant() : QVariant(PerShift));
        f->qryDaftar->FieldByName(QStringLiteral("lembur"))->SetValue(Lembur.isEmpty() ? QVariant() : QVariant(Lembur));
    }
    QString Rates() const
    {
        // One entry per rate (idhitung/status/education/positions/per-shift/overtime), joined by "
        // | " in id order. concat_ws skips null values, and an empty table gives an empty string.
        return TestDb::Exec(QStringLiteral("select group_concat(concat_ws('/', idhitung, idstatuskaryawan, idpendidikan, "
                                           "idjabatan, cast(pershift as char), cast(lembur as char)) order by idhitung "
                                           "separator ' | ') from hitungpershift"),
                            m_db)
            .toString();
    }
    const QString m_db = QStringLiteral("tst_hitunganpershift");
    ScriptedMessages *m_msg = nullptr;
    QPointer<TfrmHitunganPerShift> m_form;
};

void tst_HitunganPerShift::initTestCase()
{
    TestDb::OpenKyDB(m_db, TestDb::Schema::Full);
    KyDB->ExecSQL(QStringLiteral("delete from mst_karyawan"));
    KyDB->ExecSQL(QStringLiteral("delete from mst_jabatan"));
    // The ids 3, 5 and 7 run in a different order from the names, so a stored list shows which
    // order a store writes.
    KyDB->ExecSQL(QStringLiteral("insert into mst_jabatan (idjabatan, nama, level) values "
                                 "(3, 'Perawat', 'Staf'), (5, 'Bidan', 'Staf'), (7, 'Apoteker', 'Staf')"));
}

void tst_HitunganPerShift::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
    UserLogin = TUser();
}

void tst_HitunganPerShift::init()
{
    KyDB->ExecSQL(QStringLiteral("delete from hitungpershift"));
    // A fresh user for each test, with rights only on entry 23, so routineRegistered can take them
    // away.
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    UserLogin.Hak[23] = haStatus | haTambah | haUbah | haHapus;
    m_msg = new ScriptedMessages;
}

void tst_HitunganPerShift::cleanup()
{
    delete m_form.data();
    delete m_msg;
    // Objects queued with deleteLater are destroyed now, before the next test opens its window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_HitunganPerShift::newRateStored()
{
    TfrmHitunganPerShift *f = Buka();
    f->actInsert->trigger();
    // Status 1 and education 9 show as Tetap and S1 once stored, read back from the list's name
    // fields.
    Isi(f, 1, 9, QStringLiteral("75000"), QStringLiteral("20000"));
    Centang(f, {QStringLiteral("Perawat"), QStringLiteral("Bidan")});
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    // The selector reads its rows by name: Bidan (5) before Perawat (3).
    QCOMPARE(Rates(), QStringLiteral("28/1/9/5,3/75000.0000/20000.0000"));
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("namastatuskaryawan"))->AsString(), QStringLiteral("Tetap"));
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("namapendidikan"))->AsString(), QStringLiteral("S1"));
}

void tst_HitunganPerShift::editKeepsIdAndShowsNames()
{
    // The stored list 3,5 must show Perawat and Bidan ticked when the window opens.
    KyDB->ExecSQL(QStringLiteral("insert into hitungpershift values (40, 1, 9, '3,5', 75000, 20000)"));
    TfrmHitunganPerShift *f = Buka();
    // The stored positions show ticked.
    QStringList ticked;
    for (f->qryPilihJabatan->First(); !f->qryPilihJabatan->Eof(); f->qryPilihJabatan->Next())
        if (f->qryPilihJabatan->FieldByName(QStringLiteral("pilih"))->AsInteger() == 1)
            ticked << f->qryPilihJabatan->FieldByName(QStringLiteral("nama"))->AsString();
    QCOMPARE(ticked, (QStringList{"Bidan", "Perawat"}));

    f->actEdit->trigger();
    // Overtime left empty is stored as 0.0000. Ticking Bidan again unticks it, so Apoteker (7) and
    // Perawat (3) remain; they are written as 7,3 in name order, under the same id 40.
    Isi(f, 4, 3, QStringLiteral("80000"), QString());
    Centang(f, {QStringLiteral("Bidan"), QStringLiteral("Apoteker")});
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Rates(), QStringLiteral("40/4/3/7,3/80000.0000/0.0000"));
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("idhitung"))->AsInteger(), 40);
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("namastatuskaryawan"))->AsString(), QStringLiteral("Kontrak"));
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("namapendidikan"))->AsString(), QStringLiteral("SMA"));
}

void tst_HitunganPerShift::storeRemovesEmptyRates()
{
    // Rate 40 has neither amount, 41 has a negative per-shift and no overtime, and 42 has overtime
    // only. Any store drops the first two and keeps 42.
    KyDB->ExecSQL(QStringLiteral("insert into hitungpershift values (40, 1, 9, '3', 0, 0), (41, 2, 9, '5', -1, 0), "
                                 "(42, 3, 9, '7', 0, 5000)"));
    TfrmHitunganPerShift *f = Buka();
    QCOMPARE(f->qryDaftar->RecordCount(), 3);
    f->actInsert->trigger();
    Isi(f, 4, 9, QStringLiteral("1000"), QStringLiteral("0"));
    Centang(f, {QStringLiteral("Apoteker")});
    // The new rate takes 43 and the list shows two rows, so the removal also reaches the window's
    // data.
    f->btnPost->click();
    QCOMPARE(Rates(), QStringLiteral("42/3/9/7/0.0000/5000.0000 | 43/4/9/7/1000.0000/0.0000"));
    QCOMPARE(f->qryDaftar->RecordCount(), 2);
}

void tst_HitunganPerShift::refusals_data()
{
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QVariant>("pendidikan");
    QTest::addColumn<bool>("untickAll");
    QTest::addColumn<QString>("message");
    // Each row empties one required field, or unticks both stored positions, and expects that one
    // message.
    QTest::newRow("no status") << QVariant() << QVariant(9) << false << "Status Karyawan harus diisi";
    QTest::newRow("no education") << QVariant(1) << QVariant() << false << "Pendidikan Karyawan harus diisi";
    QTest::newRow("no position ticked") << QVariant(1) << QVariant(9) << true << "Jabatan penerima belum dipilih";
}

void tst_HitunganPerShift::refusals()
{
    QFETCH(QVariant, status);
    QFETCH(QVariant, pendidikan);
    QFETCH(bool, untickAll);
    QFETCH(QString, message);
    KyDB->ExecSQL(QStringLiteral("insert into hitungpershift values (40, 1, 9, '3,5', 75000, 20000)"));
    TfrmHitunganPerShift *f = Buka();
    f->actEdit->trigger();
    // New amounts that must not be written when the store is refused.
    Isi(f, status, pendidikan, QStringLiteral("90000"), QStringLiteral("1"));
    if (untickAll)
        Centang(f, {QStringLiteral("Perawat"), QStringLiteral("Bidan")});
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{message});
    // The row stays in Edit so the user can correct it.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    // The stored rate is untouched.
    QCOMPARE(Rates(), QStringLiteral("40/1/9/3,5/75000.0000/20000.0000"));
}

void tst_HitunganPerShift::deleteRemovesRate()
{
    KyDB->ExecSQL(QStringLiteral("insert into hitungpershift values (40, 1, 9, '3', 100, 0), (41, 2, 9, '5', 200, 0)"));
    TfrmHitunganPerShift *f = Buka();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idhitung"), 40));
    // Scripts a yes to the delete confirmation, which must be MsgYakinHapus.
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Texts(), QStringList{MsgYakinHapus});
    QCOMPARE(Rates(), QStringLiteral("41/2/9/5/200.0000/0.0000"));
    // Reopening shows that the list reloads without the removed rate.
    delete f;
    f = Buka();
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("idhitung"))->AsInteger(), 41);
}

void tst_HitunganPerShift::selectorOnlyWhileEditing()
{
    KyDB->ExecSQL(QStringLiteral("insert into hitungpershift values (40, 1, 9, '3', 100, 0)"));
    TfrmHitunganPerShift *f = Buka();
    // The selector is disabled while browsing. A toggle then neither ticks the row nor writes a
    // rate.
    QVERIFY(!f->dbgPilihJabatan->isEnabled());
    Centang(f, {QStringLiteral("Bidan")});
    QCOMPARE(TestDb::Exec(QStringLiteral("select count(*) from hitungpershift"), m_db).toInt(), 1);
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("nama"), QStringLiteral("Bidan")));
    QCOMPARE(f->qryPilihJabatan->FieldByName(QStringLiteral("pilih"))->AsInteger(), 0);
    f->actEdit->trigger();
    QVERIFY(f->dbgPilihJabatan->isEnabled());
    // A value typed while editing keeps the ticks made so far.
    Centang(f, {QStringLiteral("Bidan")});
    f->qryDaftar->FieldByName(QStringLiteral("pershift"))->SetValue(QStringLiteral("150"));
    QVERIFY(f->qryPilihJabatan->Locate(QStringLiteral("nama"), QStringLiteral("Bidan")));
    QCOMPARE(f->qryPilihJabatan->FieldByName(QStringLiteral("pilih"))->AsInteger(), 1);
    // Cancelling leaves edit and disables the selector again.
    f->btnCancel->click();
    QVERIFY(!f->dbgPilihJabatan->isEnabled());
}

void tst_HitunganPerShift::routineRegistered()
{
    // Registers the routine name _hitunganpershift. With entry 23 emptied, Run returns false and
    // shows MsgTidakBerhak instead of opening the window.
    RegisterPaySetupRoutines();
    UserLogin.Hak[23] = THakSet();
    QVERIFY(!ShowRoutines::Run(QStringLiteral("_hitunganpershift"), 23));
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
}

QTEST_MAIN(tst_HitunganPerShift)
#include "tst_hitunganpershift.moc"
