/*
 * Drives the employee window through its filters, grid delegate, edit panel, pick routine and
 * printed report, checking widgets against the stored rows. The fixture is opened once.
 * initTestCase also sets the Indonesian date names and the report folder, which the printed list
 * reads. init keeps employee 1 (nik "01") and recreates three more that differ in status, device,
 * department and certificate end date; the filter, colour, pick and print tests count against that
 * set. Niks reads the list as loaded, and Db returns one query cell as text. As in the other
 * window tests, modal pick lists are answered by zero-delay timers and messages by
 * ScriptedMessages.
 */
#include "DataKaryawanUnit.h"
#include "KyFunctions.h"
#include "KyReport.h"
#include "DaftarKecilUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "masterfixture.h"
#include "reportexport.h"
#include "reportrenderer.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

/// The employee window: the status and device filters, the red rows of due
/// certificates, the required fields, the bank boxes written after the row,
/// enum lists, the pick routine with a caller's condition and the printed
/// list.
class tst_DataKaryawan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { MasterFixture::Close(m_db); }
    void init();
    void cleanup();
    void listFilters_data();
    void listFilters();
    void dueCertificatesDrawnRedAndBold();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void editSavesBoundFieldsAndBankBoxes();
    void newEmployeeGetsDefaultsAndBankBoxes();
    void tabWalksEveryFieldInReadingOrder_data();
    void tabWalksEveryFieldInReadingOrder();
    void newEmployeeIsActiveUnlessChosen_data();
    void newEmployeeIsActiveUnlessChosen();
    void pickWithCallersCondition();
    void printedList();
    void lookAtWindow();

private:
    // Keeps the window in m_form, which Niks reads, so Niks works only after Buka or after m_form
    // has been pointed at another instance, as pickWithCallersCondition does.
    TfrmDataKaryawan *Buka()
    {
        m_form = CreateForm<TfrmDataKaryawan>(nullptr, qApp);
        m_form->OpenData();
        m_form->resize(1300, 700);
        m_form->show();
        return m_form;
    }
    // Walks rows 0 to RecordCount and reads nik by field index, so the result follows the
    // dataset's current filter and order.
    QStringList Niks() const
    {
        QStringList out;
        for (int row = 0; row < m_form->qryDaftar->RecordCount(); ++row)
            out << m_form->qryDaftar->ValueAt(row, m_form->qryDaftar->FieldByName("nik")->Index()).toString();
        return out;
    }
    // Returning the first cell as text lets a CONCAT_WS query check many columns in one QCOMPARE.
    QString Db(const QString &sql) const { return MasterFixture::Nilai(sql, m_db).toString(); }

    const QString m_db = QStringLiteral("tst_datakaryawan");
    QPointer<TfrmDataKaryawan> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_DataKaryawan::initTestCase()
{
    MasterFixture::Open(m_db);
    SetIndonesianDateNames();
    // The path is built from KY_FIXTURES, so printedList's check that the report file exists
    // depends on that variable being set.
    ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
}

void tst_DataKaryawan::init()
{
    // Budi (A02): active, device 2, department 2, no certificate date. Citra (A03): not active,
    // device 1, certificate ended yesterday. Dedi (A04): active, device 2, department 1,
    // certificate ending 400 days ahead.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan > 1"));
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, statusaktif, iddevice, iddept, "
        "tglhabisstr) VALUES "
        "(2, 'A02', 'Budi', 1, 1, 'aktif', 2, 2, NULL), "
        "(3, 'A03', 'Citra', 2, 1, 'non aktif', 1, 1, CURDATE() - INTERVAL 1 DAY), "
        "(4, 'A04', 'Dedi', 2, 1, 'aktif', 2, 1, CURDATE() + INTERVAL 400 DAY)"));
    // A fresh recorder per test, so Texts and Count only see that test's messages.
    m_msg = new ScriptedMessages;
}

void tst_DataKaryawan::cleanup()
{
    // Deletes the window, or the pick window m_form was redirected to; the QPointer covers one
    // already destroyed.
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DataKaryawan::listFilters_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("semua");
    QTest::addColumn<int>("device");
    QTest::addColumn<QStringList>("niks");
    // Status index 0 is every employee, 1 aktif and 2 non aktif; the device is chosen by item data
    // only when semua is unticked. With device 1 and every status, only 01 and A03 remain, so
    // employee 1 sits on device 1.
    QTest::newRow("as opened: active employees of every device") << 1 << true << 1 << QStringList{"01", "A02", "A04"};
    QTest::newRow("semua: every employee") << 0 << true << 1 << QStringList{"01", "A02", "A03", "A04"};
    QTest::newRow("non aktif only") << 2 << true << 1 << QStringList{"A03"};
    QTest::newRow("active employees of device 2") << 1 << false << 2 << QStringList{"A02", "A04"};
    QTest::newRow("every employee of device 1") << 0 << false << 1 << QStringList{"01", "A03"};
}

void tst_DataKaryawan::listFilters()
{
    QFETCH(int, status);
    QFETCH(bool, semua);
    QFETCH(int, device);
    QFETCH(QStringList, niks);
    TfrmDataKaryawan *f = Buka();
    // The window opens on aktif with every device ticked, and the device box disabled on device 1
    // until the tick is cleared.
    QCOMPARE(f->cbxStatus->currentText(), QStringLiteral("aktif"));
    QVERIFY(f->chkSemua->isChecked());
    QVERIFY(!f->cbxDevice->isEnabled());
    QCOMPARE(f->cbxDevice->currentData().toInt(), 1);
    // Only setCurrentIndex is called here, so the list must refilter on the index change itself.
    f->cbxStatus->setCurrentIndex(status);
    if (!semua) {
        f->chkSemua->click();
        QVERIFY(f->cbxDevice->isEnabled());
        f->cbxDevice->setCurrentIndex(f->cbxDevice->findData(device));
    }
    QCOMPARE(Niks(), niks);
    // The footer counts what the filter left, e.g. three rows give "3 data".
    QCOMPARE(f->ftrDaftar->SimpleText(), QStringLiteral("%1 data").arg(niks.size()));
}

void tst_DataKaryawan::dueCertificatesDrawnRedAndBold()
{
    TfrmDataKaryawan *f = Buka();
    // Index 0 shows every employee, so the non-active A03 is in the list.
    f->cbxStatus->setCurrentIndex(0);
    auto *delegate = qobject_cast<TReminderDelegate *>(f->dbgDaftar->itemDelegate());
    QVERIFY(delegate);
    const QStringList niks = Niks();
    for (int row = 0; row < niks.size(); ++row) {
        // Only A03, whose date passed yesterday, must be bold red; Budi's NULL date and Dedi's
        // date 400 days ahead stay black and regular.
        const QStyleOptionViewItem look = delegate->StyleOf(f->dsDaftar->index(row, 1));
        const bool due = niks.at(row) == QLatin1String("A03"); // expired yesterday
        QCOMPARE(look.font.bold(), due);
        QCOMPARE(look.palette.color(QPalette::Text), due ? QColor(Qt::red) : QColor(Qt::black));
    }
}

void tst_DataKaryawan::requiredFieldsInOrder_data()
{
    QTest::addColumn<QString>("nik");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<bool>("jabatan");
    QTest::addColumn<QString>("warning");
    // The checks run in the order code, name, position; each row fills the earlier fields so only
    // the next check fails, and a code of three blanks counts as empty.
    QTest::newRow("code of blanks only") << "   " << "" << false << "Kode karyawan harus diisi";
    QTest::newRow("no name") << "B01" << "" << true << "Nama karyawan harus diisi";
    QTest::newRow("no position") << "B01" << "Eka" << false << "Jabatan harus diisi";
}

void tst_DataKaryawan::requiredFieldsInOrder()
{
    QFETCH(QString, nik);
    QFETCH(QString, nama);
    QFETCH(bool, jabatan);
    QFETCH(QString, warning);
    TfrmDataKaryawan *f = Buka();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actInsert->trigger();
    QCOMPARE(QApplication::focusWidget(), f->edtNIK);
    MasterFixture::Ketik(f->edtNIK, nik);
    MasterFixture::Ketik(f->edtNama, nama);
    if (jabatan)
        f->qryDaftar->FieldByName("idjabatan")->SetValue(1);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{warning});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
}

void tst_DataKaryawan::editSavesBoundFieldsAndBankBoxes()
{
    TfrmDataKaryawan *f = Buka();
    QVERIFY(f->qryDaftar->Locate("idkaryawan", 2));
    // The additional-position button is disabled while browsing and enabled once editing starts.
    QVERIFY(!f->btnJabatanTambahan->isEnabled());
    f->actEdit->trigger();
    QVERIFY(f->btnJabatanTambahan->isEnabled());
    QVERIFY(f->edtJabatan->isReadOnly());
    MasterFixture::Ketik(f->edtNoTelp, QStringLiteral("0812"));
    MasterFixture::Ketik(f->edtNoKTP, QStringLiteral("3301"));
    f->cbxStatusNikah->setCurrentIndex(2);
    // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand.
    Q_EMIT f->cbxStatusNikah->activated(2); // "Cerai Hidup", as the user picks it
    // Typed text that would end a quoted literal stays a value.
    MasterFixture::Ketik(f->edtNoRek, QStringLiteral("123\\"));
    MasterFixture::Ketik(f->edtBank, QStringLiteral("Bank 'Jaya'"));

    // The status pick list starts at the current status id.
    QString search;
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmStatusKaryawan *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        search = pick->edtKeyword->text();
        QVERIFY(pick->qryDaftar->Locate("idstatuskaryawan", 1));
        pick->actPilih->Execute();
    });
    f->btnStatusKaryawan->click();
    QCOMPARE(search, QStringLiteral("1"));

    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // Besides the typed values, iddept must still be 2 and tglhabisstr still NULL, so the edit
    // leaves columns nobody touched unchanged.
    QCOMPARE(Db("SELECT CONCAT_WS('|', notelp, noktp, statusnikah, norek, bankrek, iddept, tglhabisstr IS NULL) "
                "FROM mst_karyawan WHERE idkaryawan = 2"),
             QStringLiteral("0812|3301|cerai hidup|123\\|Bank 'Jaya'|2|1"));
    // The list shows the stored lower-case value under its capitalised item.
    QCOMPARE(f->cbxStatusNikah->currentText(), QStringLiteral("Cerai Hidup"));
    // The account box still shows the saved value after the post, backslash included.
    QCOMPARE(f->edtNoRek->text(), QStringLiteral("123\\"));
}

void tst_DataKaryawan::newEmployeeGetsDefaultsAndBankBoxes()
{
    TfrmDataKaryawan *f = Buka();
    f->actInsert->trigger();
    MasterFixture::Ketik(f->edtNIK, QStringLiteral("B05"));
    MasterFixture::Ketik(f->edtNama, QStringLiteral("Eka Putri"));
    f->qryDaftar->FieldByName("idjabatan")->SetValue(2);
    // Index 0 is chosen and activated explicitly, which must store 'aktif'.
    f->cbxStatusAktif->setCurrentIndex(0);
    Q_EMIT f->cbxStatusAktif->activated(0);
    MasterFixture::Ketik(f->edtNoRek, QStringLiteral("987"));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // The table's defaults, the bank number by the new id, no department
    // until the next login, and no certificate date the user never gave.
    QCOMPARE(Db("SELECT CONCAT_WS('|', idkaryawan, statusaktif, idjnsjadwal, statusnikah, periodegaji, hakakses, "
                "jnskelamin, iddevice, norek, iddept IS NULL, tglhabisstr IS NULL, tglmasuk IS NULL) "
                "FROM mst_karyawan WHERE nik = 'B05'"),
             QStringLiteral("5|aktif|1|belum nikah|bulanan|0|laki-laki|1|987|1|1|1"));
    // After the post, the cursor stays on the new row.
    QCOMPARE(f->qryDaftar->FieldByName("nik")->AsString(), QStringLiteral("B05"));
    QCOMPARE(f->edtNoRek->text(), QStringLiteral("987"));
}

void tst_DataKaryawan::tabWalksEveryFieldInReadingOrder_data()
{
    QTest::addColumn<bool>("baru");
    QTest::newRow("new employee") << true;
    QTest::newRow("employee edited") << false;
}

// From "NIK", Tab walks the detail's fields as they read: the left column
// top to bottom, then the right one; a pick button follows its code box, the
// name boxes beside them (read-only) are passed over, so nothing typed is
// lost in them. What is typed on the way is what is saved.
void tst_DataKaryawan::tabWalksEveryFieldInReadingOrder()
{
    QFETCH(bool, baru);
    TfrmDataKaryawan *f = Buka();
    QVERIFY(QTest::qWaitForWindowActive(f));
    if (baru) {
        // Insert on the grid starts a new row and F2 edits the current one; either way focus must
        // land on edtNIK.
        QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
        QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    } else {
        QVERIFY(f->qryDaftar->Locate(QStringLiteral("idkaryawan"), 2));
        QTest::keyClick(f->dbgDaftar, Qt::Key_F2);
        QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    }
    QCOMPARE(QApplication::focusWidget(), f->edtNIK);
    // The field of the detail panel that holds the focus ("" outside it).
    const auto field = [f]() -> QString {
        QWidget *w = QApplication::focusWidget();
        // Climbs from the focused widget to the direct child of pnlDtl, so focus inside a
        // composite control reports that control's name.
        while (w && w->parentWidget() != f->pnlDtl)
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    };
    // Typing "P" into the gender list selects its item starting with P, stored as 'perempuan'.
    const QHash<QString, QString> ketik{{QStringLiteral("edtNIK"), QStringLiteral("B07")},
                                       {QStringLiteral("edtNama"), QStringLiteral("Sinta")},
                                       {QStringLiteral("cbxJnsKelamin"), QStringLiteral("P")},
                                       {QStringLiteral("mmoAlamat"), QStringLiteral("Jl. Dago 5")},
                                       {QStringLiteral("edtIdJabatan"), QStringLiteral("1")},
                                       {QStringLiteral("edtNoSIP"), QStringLiteral("SIP-9")}};
    QStringList walked;
    // The loop stops once focus leaves pnlDtl; the 60-step cap ends a focus cycle that never
    // leaves it, well above the 34 stops expected.
    for (int step = 0; step < 60 && !field().isEmpty(); ++step) {
        const QString name = field();
        walked << name;
        if (ketik.contains(name)) {
            // Selecting first makes typing replace what the box holds, so in edit mode A02 becomes
            // B07 instead of A02B07.
            if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                edit->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), ketik.value(name));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected{
        "edtNIK", "edtNama", "edtTptLahir", "dtpOverlay1", "cbxJnsKelamin", "mmoAlamat", "cbxStatusNikah",
        "edtJmlAnak", "edtIdPddkn", "btnPendidikan", "edtJurPddkn", "edtPerguruanTinggi", "edtNoKTP", "edtNoTelp",
        "edtNoRek", "edtBank", "dtpOverlay0", "cbxPeriodeGaji", "edtIdJabatan", "btnJabatan", "btnJabatanTambahan",
        "edtIdGolongan", "btnGolongan", "edtIdStatusKaryawan", "btnStatusKaryawan", "cbxStatusAktif", "cbxHakAkses",
        "cbxDeviceKaryawan", "edtNoSTR", "dtpOverlay2", "dtpOverlay3", "edtNoSIP", "dtpOverlay4", "edtSIPKe"};
    QCOMPARE(walked, expected);
    // Ctrl+S from the last stop must post without a warning and return the dataset to Browse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Db(QStringLiteral("SELECT CONCAT_WS('|', nama, jnskelamin, alamat, idjabatan, nosip) FROM mst_karyawan "
                               "WHERE nik = 'B07'")),
             QStringLiteral("Sinta|perempuan|Jl. Dago 5|1|SIP-9"));
}

void tst_DataKaryawan::newEmployeeIsActiveUnlessChosen_data()
{
    QTest::addColumn<int>("choice"); // the item picked in "Status Aktif", -1 none
    QTest::addColumn<QString>("stored");
    QTest::newRow("status left alone") << -1 << "aktif";
    QTest::newRow("non aktif chosen") << 1 << "non aktif";
}

void tst_DataKaryawan::newEmployeeIsActiveUnlessChosen()
{
    QFETCH(int, choice);
    QFETCH(QString, stored);
    TfrmDataKaryawan *f = Buka();
    f->actInsert->trigger();
    // A new row shows Aktif before anything is chosen.
    QCOMPARE(f->cbxStatusAktif->currentText(), QStringLiteral("Aktif"));
    MasterFixture::Ketik(f->edtNIK, QStringLiteral("B06"));
    MasterFixture::Ketik(f->edtNama, QStringLiteral("Fajar"));
    f->qryDaftar->FieldByName("idjabatan")->SetValue(2);
    // A choice of -1 leaves the box untouched, so the stored value comes from the new row's
    // default.
    if (choice >= 0) {
        f->cbxStatusAktif->setCurrentIndex(choice);
        Q_EMIT f->cbxStatusAktif->activated(choice);
    }
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Db("SELECT statusaktif FROM mst_karyawan WHERE nik = 'B06'"), stored);
}

void tst_DataKaryawan::pickWithCallersCondition()
{
    QStringList shown;
    // Queued before PilihDataKaryawan opens its modal instance; pointing m_form at it lets Niks
    // read the pick list's rows and lets cleanup delete it.
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmDataKaryawan *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        m_form = pick;
        shown = Niks();
        QVERIFY(pick->qryDaftar->Locate("nik", QStringLiteral("A02")));
        pick->actPilih->Execute();
    });
    // The caller's condition keeps only department 2, so the list shows 01 and A02, and Citra and
    // Dedi, both in department 1, are left out.
    const TPilihan picked =
        PilihDataKaryawan(QString(), 1, QStringLiteral(" AND (1=0 or dept.iddepartemen=2)"));
    QCOMPARE(shown, (QStringList{"01", "A02"}));
    // Key carries the picked idkaryawan, and Value reads the picked row's other columns by name.
    QCOMPARE(picked.Key.toInt(), 2);
    QCOMPARE(picked.Value("nik").toString(), QStringLiteral("A02"));
    QCOMPARE(picked.Value("nama").toString(), QStringLiteral("Budi"));
    QCOMPARE(picked.Value("statusaktif").toString(), QStringLiteral("aktif"));
}

void tst_DataKaryawan::printedList()
{
    TfrmDataKaryawan *f = Buka();
    QVERIFY(f->FLaporan);
    QCOMPARE(f->FLaporan->Alias, QStringLiteral("Karyawan"));
    QVERIFY(QFile::exists(f->FLaporan->FileName));
    RenderedReport printed;
    // The PrintHandler captures the rendered report instead of printing it, so its pages and
    // warnings can be checked.
    f->FLaporan->ShowFor = srPrint;
    f->FLaporan->PrintHandler = [&](const RenderedReport &r, const QString &) { printed = r; };
    f->FLaporan->Execute();
    QCOMPARE(printed.PageCount(), 1);
    QVERIFY2(printed.Warnings.isEmpty(), qPrintable(printed.Warnings.join("; ")));
    const QString pdf = QDir::temp().filePath(QStringLiteral("master-datakaryawan.pdf"));
    ReportExport::ToPdf(printed, pdf);
    QProcess p;
    // pdftotext must be on PATH; "-layout" keeps the columns and "-" writes the text to standard
    // output; waitForFinished fails if it never starts or runs past 30 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The list prints the window as opened, active employees only: 01, A02 and A04 make "3 orang",
    // and non-active Citra must be absent.
    for (const char *expected : {"Data Karyawan", "A02", "Budi", "Dedi", "Alat Dua", "Administrator",
                                 "Jumlah karyawan: 3 orang", "Halaman 1 dari 1"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(QStringLiteral("missing \"%1\" in:\n%2")
                                                                        .arg(QLatin1String(expected), text)));
    QVERIFY(!text.contains(QLatin1String("Citra")));
}

void tst_DataKaryawan::lookAtWindow()
{
    TfrmDataKaryawan *f = Buka();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // Showing every employee before editing employee 1 gives the screenshot a full list.
    f->cbxStatus->setCurrentIndex(0);
    QVERIFY(f->qryDaftar->Locate("idkaryawan", 1));
    f->actEdit->trigger();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("master-datakaryawan.png"))));
    // Cancel drops the edit, so nothing is stored.
    f->btnCancel->click();
}

QTEST_MAIN(tst_DataKaryawan)
#include "tst_datakaryawan.moc"
