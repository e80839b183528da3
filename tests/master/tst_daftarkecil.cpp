/*
 * Tests the small master windows against one fixture database shared by the whole run. The
 * template Buka opens any of them and stores it in a QPointer to the common base, so cleanup can
 * delete whichever type was opened. Unlike the leave-type tests, init only makes a fresh message
 * recorder and resets no table. The holiday tests therefore clear and fill their table themselves,
 * while the grade test counts rows the script left in place. Warnings are read from, and
 * confirmation answers fed to, ScriptedMessages.
 */
#include "DaftarKecilUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "masterfixture.h"
#include "scriptedmessages.h"

#include <QToolButton>

/// The small master lists without a leave-type logic of their own: status,
/// education and grade (required names, the cursor in the first field, the
/// server's refusal of an empty description, rows in use kept) and the
/// national holidays (one row per date, date overlay, keyless rows).
class tst_DaftarKecil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MasterFixture::Open(m_db); }
    void cleanupTestCase() { MasterFixture::Close(m_db); }
    void init() { m_msg = new ScriptedMessages; }
    void cleanup();
    void blankNameRefused_data();
    void blankNameRefused();
    void educationWithoutDescriptionRefusedByServer();
    void gradeInUseIsKept();
    void holidaysShowOneRowPerDate();
    void holidayEditedAndDeletedByItsValues();

private:
    // T must derive from TfrmData, because it is kept in the QPointer<TfrmData> that cleanup
    // deletes through.
    template<typename T>
    T *Buka()
    {
        auto *f = CreateForm<T>(nullptr, qApp);
        m_form = f;
        f->OpenData();
        f->resize(900, 500);
        f->show();
        return f;
    }
    const QString m_db = QStringLiteral("tst_daftarkecil");
    QPointer<TfrmData> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_DaftarKecil::cleanup()
{
    // The QPointer makes the delete a no-op if the window is already gone; the flush runs any
    // pending deleteLater before the next test.
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DaftarKecil::blankNameRefused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("warning");
    // Each row names a window and its own warning text; blankNameRefused maps the name with an
    // if-chain, where anything other than status or pendidikan opens the grade window.
    QTest::newRow("employee status") << "status" << "Status Karyawan harus diisi";
    QTest::newRow("education level") << "pendidikan" << "Nama Pendidikan harus diisi";
    QTest::newRow("grade") << "golongan" << "Golongan harus diisi";
}

void tst_DaftarKecil::blankNameRefused()
{
    QFETCH(QString, window);
    QFETCH(QString, warning);
    // Held as the common base and edit types, so the steps after the branch run the same for all
    // three windows.
    TfrmDataDtl *f = nullptr;
    DBEdit *first = nullptr;
    if (window == QLatin1String("status")) {
        auto *s = Buka<TfrmStatusKaryawan>();
        f = s;
        first = s->edtNama;
    } else if (window == QLatin1String("pendidikan")) {
        auto *p = Buka<TfrmPendidikan>();
        f = p;
        first = p->edtNama;
    } else {
        auto *g = Buka<TfrmGolongan>();
        f = g;
        first = g->edtNama;
    }
    // Focus only reaches a widget of an active window, so this wait must come before checking that
    // Insert put the cursor in the first field.
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actInsert->trigger();
    QCOMPARE(QApplication::focusWidget(), first);
    // Two spaces must count as an empty name; the dataset staying in Insert keeps what was typed.
    MasterFixture::Ketik(first, QStringLiteral("  "));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{warning});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
}

void tst_DaftarKecil::educationWithoutDescriptionRefusedByServer()
{
    auto *f = Buka<TfrmPendidikan>();
    f->actInsert->trigger();
    MasterFixture::Ketik(f->edtNama, QStringLiteral("S4"));
    // The first post must fail with a single message: the fixed prefix followed by whatever text
    // comes after it, which QVERIFY2 prints in full on failure.
    f->btnPost->click();
    QCOMPARE(m_msg->Count(), 1);
    QVERIFY2(m_msg->Last().startsWith(QStringLiteral("Data masih kosong\r\nPesan : ")), qPrintable(m_msg->Last()));
    // The row stays in Insert, so the second post, now with a description, saves the same new row.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    MasterFixture::Ketik(f->edtKeterangan, QStringLiteral("Doktor lanjut"));
    f->btnPost->click();
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT keterangan FROM mst_pendidikan WHERE nama = 'S4'"), m_db)
                 .toString(),
             QStringLiteral("Doktor lanjut"));
}

void tst_DaftarKecil::gradeInUseIsKept()
{
    // Employee 1 now uses grade 3, so even after a yes to the confirmation the delete must be
    // refused and all 6 grades kept.
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_karyawan SET idgolongan = 3 WHERE idkaryawan = 1"));
    auto *f = Buka<TfrmGolongan>();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idgolongan"), 3));
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Last(), QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT COUNT(*) FROM mst_golongan"), m_db).toInt(), 6);
}

void tst_DaftarKecil::holidaysShowOneRowPerDate()
{
    // Two of the three rows share 17 August, so showing one row per date gives 2 list rows for 3
    // stored.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_liburnasional"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_liburnasional (tanggal, keterangan) VALUES "
                                 "('2024-08-17', 'Hari Kemerdekaan'), ('2024-08-17', 'Upacara'), "
                                 "('2024-12-25', 'Natal')"));
    auto *f = Buka<TfrmLiburNasional>();
    QCOMPARE(f->qryDaftar->RecordCount(), 2);
}

void tst_DaftarKecil::holidayEditedAndDeletedByItsValues()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_liburnasional"));
    // Natal's nilai is NULL, so editing and deleting by its values must still find that row and
    // touch no other.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_liburnasional (tanggal, keterangan, nilai) VALUES "
                                 "('2024-08-17', 'Hari Kemerdekaan', 0), ('2024-12-25', 'Natal', NULL)"));
    auto *f = Buka<TfrmLiburNasional>();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("keterangan"), QStringLiteral("Natal")));
    f->actEdit->trigger();
    // The first date picker must be visible once editing starts; its new date must reach the
    // stored row.
    DatePicker *picker = f->DatePickers().at(0);
    QVERIFY(picker->isVisible());
    picker->setDate(QDate(2024, 12, 26)); // as the user picks
    f->btnPost->click();
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT tanggal FROM mst_liburnasional WHERE keterangan = 'Natal'"),
                                  m_db).toDate(),
             QDate(2024, 12, 26));
    // The screenshot goes to the temp directory, and the test fails if it cannot be saved.
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("master-liburnasional.png"))));
    m_msg->Answer({true});
    // The delete acts on the current row, still Natal after the post, so only 'Hari Kemerdekaan'
    // may remain.
    f->actDelete->trigger();
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT GROUP_CONCAT(keterangan) FROM mst_liburnasional"), m_db)
                 .toString(),
             QStringLiteral("Hari Kemerdekaan"));
}

QTEST_MAIN(tst_DaftarKecil)
#include "tst_daftarkecil.moc"
