/*
 * Drives the leave-type window through its actions and buttons against a test database, then
 * checks both the widgets and the stored rows. initTestCase opens the shared fixture once. Before
 * each test, init restores two known leave types and a fresh ScriptedMessages, which records the
 * warnings the window raises and supplies answers to its questions. After each test, cleanup
 * deletes the window and the recorder and flushes deferred deletes. A modal pick list is handled
 * by a zero-delay timer queued before the click that opens it, so the timer runs inside the
 * dialog's own event loop.
 */
#include "CutiUnit.h"
#include "DaftarKecilUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "masterfixture.h"
#include "scriptedmessages.h"

#include <QToolButton>

/// The leave types: the period box (stored value and caption), the status
/// picked from the full list, the required name, and leave types going with
/// a deleted status.
class tst_Cuti : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MasterFixture::Open(m_db); }
    void cleanupTestCase() { MasterFixture::Close(m_db); }
    void init();
    void cleanup();
    void periodBoxStoresAndSaysItsValue_data();
    void periodBoxStoresAndSaysItsValue();
    void captionFollowsRow();
    void nameRequired();
    void deletedStatusTakesItsLeaveTypes();

private:
    // Opens the data before showing the window and keeps it in m_form for cleanup; because m_form
    // is a QPointer, it turns null if the window is destroyed first.
    TfrmCuti *Buka()
    {
        m_form = CreateForm<TfrmCuti>(nullptr, qApp);
        m_form->OpenData();
        m_form->resize(900, 500);
        m_form->show();
        return m_form;
    }
    const QString m_db = QStringLiteral("tst_cuti");
    QPointer<TfrmCuti> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_Cuti::init()
{
    // Every test starts from exactly these two rows: id 1 ticked ('Dalam 1 Tahun') and id 2
    // unticked ('Tak Terbatas'), which captionFollowsRow relies on.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_cuti"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_cuti (idcuti, namacuti, idstatuskaryawan, jumlahhari, periode) "
                                 "VALUES (1, 'Cuti Tahunan', 1, 12, 'Dalam 1 Tahun'), "
                                 "(2, 'Cuti Melahirkan', 4, 90, 'Tak Terbatas')"));
    m_msg = new ScriptedMessages;
}

void tst_Cuti::cleanup()
{
    // Deleting through the QPointer deletes nothing when the window is already gone; the
    // DeferredDelete flush runs any deleteLater queued during the test before the next init.
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Cuti::periodBoxStoresAndSaysItsValue_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("periode");
    // Each click toggles the box, so an even count ends ticked and an odd count unticked; the
    // caption must name the value that is stored.
    QTest::newRow("ticked (the table's default)") << 0 << "Dalam 1 Tahun";
    QTest::newRow("unticked") << 1 << "Tak Terbatas";
    QTest::newRow("unticked and ticked again") << 2 << "Dalam 1 Tahun";
}

void tst_Cuti::periodBoxStoresAndSaysItsValue()
{
    QFETCH(int, clicks);
    QFETCH(QString, periode);
    TfrmCuti *f = Buka();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->actInsert->trigger();
    MasterFixture::Ketik(f->edtNamaCuti, QStringLiteral("Cuti Haji"));
    QVERIFY(f->chkPeriode->isChecked());
    for (int i = 0; i < clicks; ++i)
        f->chkPeriode->click();
    QCOMPARE(f->chkPeriode->text(), periode);

    // The status comes from the full list, whatever the row holds.
    QString search = QStringLiteral("-");
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmStatusKaryawan *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        search = pick->edtKeyword->text();
        QVERIFY(pick->qryDaftar->Locate(QStringLiteral("idstatuskaryawan"), 2));
        pick->actPilih->Execute();
    });
    // The click opens the modal list, and the queued lambda picks status 2 from inside it.
    f->btnStatusKaryawan->click();
    QCOMPARE(search, QString());
    QCOMPARE(f->edtStatusKaryawan->text(), QStringLiteral("Magang"));
    f->btnPost->click();
    QCOMPARE(m_msg->Count(), 0);
    // Period, status and day count are joined into one string; with two clicks it must read 'Dalam
    // 1 Tahun/2/1', a day count of 1 though none was typed.
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT CONCAT(periode, '/', idstatuskaryawan, '/', jumlahhari) "
                                                 "FROM mst_cuti WHERE namacuti = 'Cuti Haji'"), m_db).toString(),
             periode + QStringLiteral("/2/1"));
    QCOMPARE(f->chkPeriode->text(), periode);
}

void tst_Cuti::captionFollowsRow()
{
    TfrmCuti *f = Buka();
    // Moving the cursor, with no click, must set both caption and tick from the row; visiting id 2
    // first shows it is not just the opening state.
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idcuti"), 2));
    QCOMPARE(f->chkPeriode->text(), QStringLiteral("Tak Terbatas"));
    QVERIFY(!f->chkPeriode->isChecked());
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idcuti"), 1));
    QCOMPARE(f->chkPeriode->text(), QStringLiteral("Dalam 1 Tahun"));
    QVERIFY(f->chkPeriode->isChecked());
}

void tst_Cuti::nameRequired()
{
    TfrmCuti *f = Buka();
    f->actInsert->trigger();
    // Posting a blank new row must raise exactly this one warning.
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Cuti harus diisi")});
}

void tst_Cuti::deletedStatusTakesItsLeaveTypes()
{
    // Status 6 is used only by 'Izin Honorer', so deleting it must take that leave type along:
    // three leave types drop back to init's two.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_status_karyawan (idstatuskaryawan, nama) VALUES (6, 'Honorer')"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_cuti (namacuti, idstatuskaryawan) VALUES ('Izin Honorer', 6)"));
    auto *f = CreateForm<TfrmStatusKaryawan>(nullptr, qApp);
    // The unique_ptr owns this window because m_form does not track it.
    std::unique_ptr<TfrmStatusKaryawan> owner(f);
    f->OpenData();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idstatuskaryawan"), 6));
    // Queues a yes for the delete confirmation.
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT COUNT(*) FROM mst_cuti"), m_db).toInt(), 2);
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT COUNT(*) FROM mst_status_karyawan"), m_db).toInt(), 5);
}

QTEST_MAIN(tst_Cuti)
#include "tst_cuti.moc"
