#include "KehadiranUnit.h"
#include "KyGuard.h"
#include "PengaturanPresensiUnit.h"
#include "attendancefixture.h"
#include "datacontrols.h"
#include "datasetmodel.h"
#include "datafield.h"
#include "dataset.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

using namespace AttendanceFixture;

/// The attendance codes window (the built-in codes' protection, the required
/// name, the pick) and the rules dialog (the row in edit from the start, the
/// tolerance cut to the arrival window, the lists stored in lower case).
class tst_Kehadiran : public WindowTestOf<TfrmKehadiran>
{
    Q_OBJECT
public:
    tst_Kehadiran() : WindowTestOf(QStringLiteral("tst_kehadiran"), Open, Close) {}

private Q_SLOTS:
    void builtInCodes_data();
    void builtInCodes();
    void builtInNameStaysWhileFlagsChange();
    void ownCodeMayBeRenamed();
    void blankNameRefused();
    void pickReturnsTexts();
    void rulesToleranceCutToArrivalWindow();
    void rulesListsStoredInLowerCase();
    void rulesOnEmptyTableStartNewRow();
    void lookAtWindows();

private:
    void Prepare() override;
    void Tidy() override;
    TfrmKehadiran *Buka(int id);
    TfrmPengaturanPresensi *BukaRules();

    QPointer<TfrmPengaturanPresensi> m_rules;
};

static const QString kSeedRules = QStringLiteral(
    "INSERT INTO att_rules VALUES (1, 60, 60, 60, 60, 'tidak', 30, 'scan awal', 'scan awal', 'tidak dihitung')");

void tst_Kehadiran::Prepare()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_kehadiran WHERE idkehadiran > 9"));
    KyDB->ExecSQL(QStringLiteral("UPDATE att_kehadiran SET kehadiran = 'Sakit', digaji = 1 WHERE idkehadiran = 5"));
    KyDB->ExecSQL(QStringLiteral("INSERT IGNORE INTO att_kehadiran VALUES (9, 'Dinas Luar', 1, 1, 1)"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_rules"));
    KyDB->ExecSQL(kSeedRules);
}

void tst_Kehadiran::Tidy()
{
    delete m_form.data();
    delete m_rules.data();
}

TfrmKehadiran *tst_Kehadiran::Buka(int id)
{
    m_form = CreateForm<TfrmKehadiran>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(900, 500);
    m_form->show();
    if (!m_form->qryDaftar->Locate(QStringLiteral("idkehadiran"), id))
        qWarning("code %d not listed", id);
    return m_form;
}

TfrmPengaturanPresensi *tst_Kehadiran::BukaRules()
{
    m_rules = CreateForm<TfrmPengaturanPresensi>();
    m_rules->show();
    return m_rules;
}

void tst_Kehadiran::builtInCodes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("hapus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("codesLeft");
    QTest::newRow("editing Masuk is refused") << 1 << false << "Keterangan Masuk tidak dapat diubah" << 9;
    QTest::newRow("deleting Izin is refused") << 6 << true << "Keterangan Izin tidak dapat dihapus" << 9;
    QTest::newRow("deleting Masuk is refused") << 1 << true << "Keterangan Masuk tidak dapat dihapus" << 9;
    QTest::newRow("deleting Dinas Luar works") << 9 << true << QString() << 8;
}

void tst_Kehadiran::builtInCodes()
{
    QFETCH(int, id);
    QFETCH(bool, hapus);
    QFETCH(QString, message);
    QFETCH(int, codesLeft);
    TfrmKehadiran *f = Buka(id);
    if (hapus) {
        m_msg->Answer({true});
        f->actDelete->trigger();
    } else {
        f->actEdit->trigger();
    }
    QStringList expected = hapus ? QStringList{MsgYakinHapus} : QStringList();
    if (!message.isEmpty())
        expected << message;
    QCOMPARE(m_msg->Texts(), expected);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_kehadiran")), QString::number(codesLeft));
}

void tst_Kehadiran::builtInNameStaysWhileFlagsChange()
{
    TfrmKehadiran *f = Buka(5);
    f->actEdit->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    QVERIFY(!f->edtKehadiran->isEnabled());
    f->chkDigaji->click();
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', kehadiran, adajadwal, digaji, dijadwalkan) FROM att_kehadiran "
                                "WHERE idkehadiran = 5")),
             QStringLiteral("Sakit|1|0|0"));
    QVERIFY(f->edtKehadiran->isEnabled());
}

void tst_Kehadiran::ownCodeMayBeRenamed()
{
    TfrmKehadiran *f = Buka(9);
    f->actEdit->trigger();
    QVERIFY(f->edtKehadiran->isEnabled());
    f->edtKehadiran->setFocus();
    f->edtKehadiran->selectAll();
    QTest::keyClicks(f->edtKehadiran, "Tugas Luar");
    f->btnPost->click();
    QCOMPARE(Row(QStringLiteral("SELECT kehadiran FROM att_kehadiran WHERE idkehadiran = 9")),
             QStringLiteral("Tugas Luar"));
    KyDB->ExecSQL(QStringLiteral("UPDATE att_kehadiran SET kehadiran = 'Dinas Luar' WHERE idkehadiran = 9"));
}

void tst_Kehadiran::blankNameRefused()
{
    TfrmKehadiran *f = Buka(1);
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actInsert->trigger();
    f->edtKehadiran->setFocus();
    QTest::keyClicks(f->edtKehadiran, "  ");
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{"Kehadiran harus diisi"});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->edtKehadiran));
}

void tst_Kehadiran::pickReturnsTexts()
{
    OnModal<TfrmKehadiran>([](TfrmKehadiran *f) {
        QCOMPARE(f->qryDaftar->RecordCount(), 1);
        f->actPilih->Execute();
    });
    const TPilihan p = PilihKehadiran(QStringLiteral("tanpa"));
    QCOMPARE(p.Key, QVariant(QStringLiteral("2")));
    QCOMPARE(p.Nama, QStringLiteral("Tanpa Alasan"));
    QCOMPARE(p.Value(QStringLiteral("digaji")), QVariant(QStringLiteral("0")));
}

void tst_Kehadiran::rulesToleranceCutToArrivalWindow()
{
    TfrmPengaturanPresensi *f = BukaRules();
    QCOMPARE(f->qryRules->State(), DataSetState::Edit);
    f->edtToleransiTerlambat->setFocus();
    f->edtToleransiTerlambat->selectAll();
    QTest::keyClicks(f->edtToleransiTerlambat, "90");
    f->btnSimpan->click();
    QCOMPARE(m_msg->Texts(), QStringList{"Pengaturan rules berhasil disimpan"});
    QVERIFY(f->isVisible());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', scanmasukakhir, toleransiterlambat) FROM att_rules")),
             QStringLiteral("60|60"));
    // A tolerance inside the window stays.
    f->edtToleransiTerlambat->selectAll();
    QTest::keyClicks(f->edtToleransiTerlambat, "45");
    f->btnSimpan->click();
    QCOMPARE(Row(QStringLiteral("SELECT toleransiterlambat FROM att_rules")), QStringLiteral("45"));
}

void tst_Kehadiran::rulesListsStoredInLowerCase()
{
    TfrmPengaturanPresensi *f = BukaRules();
    QCOMPARE(f->cbxScanMasukDianggap->currentText(), QStringLiteral("Scan Awal"));
    QCOMPARE(f->cbxMasukLibur->currentText(), QStringLiteral("Tidak Dihitung"));
    f->cbxScanPulangDianggap->setCurrentIndex(1);
    Q_EMIT f->cbxScanPulangDianggap->activated(1);
    f->cbxMasukLibur->setCurrentIndex(0);
    Q_EMIT f->cbxMasukLibur->activated(0);
    f->btnSimpan->click();
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', BINARY scanmasukdianggap, BINARY scanpulangdianggap, "
                                "BINARY masuklibur) FROM att_rules")),
             QStringLiteral("scan awal|scan akhir|lembur"));
    QCOMPARE(f->qryRules->FieldByName(QStringLiteral("scanpulangdianggap"))->AsString(), QStringLiteral("scan akhir"));
}

void tst_Kehadiran::rulesOnEmptyTableStartNewRow()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_rules"));
    TfrmPengaturanPresensi *f = BukaRules();
    QCOMPARE(f->qryRules->State(), DataSetState::Insert);
    f->edtScanMasukAkhir->setFocus();
    QTest::keyClicks(f->edtScanMasukAkhir, "15");
    f->btnSimpan->click();
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(scanmasukakhir)) FROM att_rules")),
             QStringLiteral("1|15"));
}

void tst_Kehadiran::lookAtWindows()
{
    TfrmKehadiran *f = Buka(5);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->actEdit->trigger();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-kehadiran.png"))));
    f->btnCancel->click();
    TfrmPengaturanPresensi *r = BukaRules();
    QVERIFY(QTest::qWaitForWindowExposed(r));
    QVERIFY(r->grab().save(QDir::temp().filePath(QStringLiteral("attendance-rules.png"))));
}

QTEST_MAIN(tst_Kehadiran)
#include "tst_kehadiran.moc"
