/*
 * Drives the program settings dialog against a test database that is opened once for the whole
 * run. It checks the numbering grid the dialog seeds, the required company name and address, and
 * the round trip of company values through the setting table and CompanyInfo. It also covers the
 * JPEG logo, Cancel and Esc, prefix editing under the unique key, and the show routine's right
 * check. Each test starts from emptied tables, blank CompanyInfo and LogoStream, and a user
 * holding haStatus on the dialog's menu. ScriptedMessages and ScriptedDialogs collect what is
 * shown and give the answers queued with Answer. Open builds a new form each time, so a test can
 * reopen it to read back what it saved.
 */
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyScripts.h"
#include "DataForm.h"
#include "SettingProgramUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// The program settings dialog against the carried scripts: the numbering
// rows, the required company values, saving and reading back, the logo,
// Cancel, the prefix grid and the show routine's right.
class tst_Setting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newDatabaseGetsFiveNumberingRows();
    void requiredFields_data();
    void requiredFields();
    void savedValuesComeBack();
    void cancelWritesNothing();
    void escOnTypedChanges_data();
    void escOnTypedChanges();
    void logoPickedSavedAndRemoved();
    void prefixEditedInGrid();
    void showRoutine();
    void lookAtDialog();

private:
    TfrmSettingProgram *Open();
    // Reads the nilai of the single 'company' row, which holds every company value in one string
    // of name/value lines.
    QString CompanyRow() const
    {
        return TestDb::Exec(QStringLiteral("select nilai from setting where nama = 'company'"), m_db).toString();
    }
    QByteArray LogoRow() const
    {
        return TestDb::Exec(QStringLiteral("select nilai from setting where nama = 'logo'"), m_db).toByteArray();
    }
    void Fill(TfrmSettingProgram *f, const QString &nama, const QString &alamat);
    void EditPrefix(TfrmSettingProgram *f, int row, const QString &prefix);
    QString WriteJpeg(const QString &name);

    // Name of the test database, opened in initTestCase and closed in cleanupTestCase.
    const QString m_db = QStringLiteral("tst_setting");
    ScriptedMessages *m_msg = nullptr;
    ScriptedDialogs *m_dlg = nullptr;
    // Holds the JPEG and non-JPEG files the logo tests pick.
    QTemporaryDir m_dir;
    // A guarded pointer, so a form deleted on close reads as null instead of dangling;
    // cancelWritesNothing relies on that when it checks the result.
    QPointer<TfrmSettingProgram> m_form;
};

// Separates a name from its value inside one line of the company row, and lines are joined by
// \r\n. The inserted rows show the shape: "Nama", kSep, "Lama", then \r\n, then "Pimpinan", kSep,
// "Bapak Ketua".
static const QChar kSep(0x7F);

void tst_Setting::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TestDb::OpenKyDB(m_db, TestDb::Schema::Tables);
}

void tst_Setting::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
}

void tst_Setting::init()
{
    // Runs the emptying script split on ';' so each test starts without setting or tempnomor rows.
    // newDatabaseGetsFiveNumberingRows asserts tempnomor is empty right after this.
    KyDB->ExecScript(mmoSQLKosongkan(), QStringLiteral(";"));
    // The dialog writes these globals on OK and the tests read them, so values left by an earlier
    // test would mask a failure.
    CompanyInfo.fill(QString());
    LogoStream.reset();
    UserLogin = TUser();
    UserLogin.IdUser = 1;
    UserLogin.IdLevel = 1;
    // Grants the one right the dialog's menu needs; showRoutine clears it to see the refusal.
    UserLogin.Hak[TfrmSettingProgram::IdMenu] = haStatus;
    m_msg = new ScriptedMessages;
    m_dlg = new ScriptedDialogs;
}

void tst_Setting::cleanup()
{
    // Deletes the test's form and every registered form, then flushes deferred deletions, so no
    // window from one test is still alive in the next.
    delete m_form.data();
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        delete e.Form.data();
    delete m_dlg;
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserLogin = TUser();
}

TfrmSettingProgram *tst_Setting::Open()
{
    // Only one dialog exists at a time, and the new one loads from the database again, which is
    // how the saved values are read back. A window that is never exposed yields nullptr, so each
    // caller's QVERIFY(f) stops the test.
    delete m_form.data();
    m_form = CreateForm<TfrmSettingProgram>();
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form))
        return nullptr;
    return m_form;
}

void tst_Setting::Fill(TfrmSettingProgram *f, const QString &nama, const QString &alamat)
{
    f->edtNama->setText(nama);
    f->mmoAlamat->setPlainText(alamat);
}

void tst_Setting::EditPrefix(TfrmSettingProgram *f, int row, const QString &prefix)
{
    // Locates the prefix column by name and makes its cell current before committing a value the
    // way the cell editor would. The dataset is then left in Edit state and posts only when the
    // row is left or the dialog is saved. A failed QVERIFY here returns from this helper only,
    // though QtTest still records the failure.
    const QModelIndex cell = f->dsNota->index(row, f->dsNota->ColumnOf(QStringLiteral("prefix")));
    f->dbgNota->setCurrentIndex(cell);
    QVERIFY(f->dsNota->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(f->dsNota->setData(cell, prefix, Qt::EditRole)); // what the cell editor commits
}

QString tst_Setting::WriteJpeg(const QString &name)
{
    // Writes a 40 by 30 solid image as JPEG. It returns an empty string when QImage cannot save
    // it, and callers test for that with isEmpty.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    const QString path = m_dir.filePath(name);
    if (!image.save(path, "JPEG"))
        return QString();
    return path;
}

void tst_Setting::newDatabaseGetsFiveNumberingRows()
{
    QCOMPARE(TestDb::Exec("select count(*) from tempnomor", m_db).toInt(), 0);
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    // Opening seeds five tempnomor rows, all with noakhir 0, and the grid shows all five.
    QCOMPARE(TestDb::Exec("select count(*) from tempnomor where noakhir = 0", m_db).toInt(), 5);
    QCOMPARE(f->qryNota->RecordCount(), 5);
    QCOMPARE(f->dsNota->columnCount(), 3);
    QStringList titles;
    for (int c = 0; c < 3; ++c)
        titles << f->dsNota->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"Nama Nota", "Nomor Nota", "Awalan Nota"}));
    // The third row's name column reads PPH21.
    QCOMPARE(f->dsNota->data(f->dsNota->index(2, 0)).toString(), QStringLiteral("PPH21"));
    QCOMPARE(f->pgcSetting->currentIndex(), 0);
    // Only the prefix is edited in the grid.
    QVERIFY(!(f->dsNota->flags(f->dsNota->index(0, 1)) & Qt::ItemIsEditable));
}

void tst_Setting::requiredFields_data()
{
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("alamat");
    QTest::addColumn<QString>("message");
    // Both rows hold only whitespace, so the check must trim before testing for emptiness; the
    // message names whichever field fails.
    QTest::newRow("blank name") << "   " << "Jl. Mawar 1" << "Nama perusahaan harus diisi";
    QTest::newRow("address of blanks only") << "PT Ombak" << "  \n  " << "Alamat Kantor harus diisi";
}

void tst_Setting::requiredFields()
{
    QFETCH(QString, nama);
    QFETCH(QString, alamat);
    QFETCH(QString, message);
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    Fill(f, nama, alamat);
    f->btnOK->click();
    // Exactly one message is shown, the dialog stays open with OK still usable, and no setting row
    // is written.
    QCOMPARE(m_msg->Texts(), QStringList{message});
    QVERIFY(f->isVisible());
    QVERIFY(f->btnOK->isEnabled());
    QCOMPARE(TestDb::Exec("select count(*) from setting", m_db).toInt(), 0);
}

void tst_Setting::savedValuesComeBack()
{
    // The head of the organisation is not shown and keeps its value.
    KyDB->ExecSQL(QStringLiteral("insert into setting (nama, nilai) values ('company', %1)")
                      .arg(QuoteStr(QStringLiteral("Nama") + kSep + QStringLiteral("Lama\r\nPimpinan") + kSep
                                    + QStringLiteral("Bapak Ketua"))));
    // The stored row has no HitungOtomatis line, so the box opens unticked; only Nama and Pimpinan
    // are present.
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    QCOMPARE(f->edtNama->text(), QStringLiteral("Lama"));
    QVERIFY(!f->chkHitungOtomatis->isChecked());
    Fill(f, QStringLiteral("PT Ombak"), QStringLiteral("Jl. Mawar 1\nBandung"));
    f->edtTelp->setText(QStringLiteral("022-123"));
    f->edtFax->setText(QStringLiteral("022-124"));
    f->chkHitungOtomatis->setChecked(true);
    f->btnOK->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->result(), int(QDialog::Accepted));
    // A ticked box is saved as HitungOtomatis with value 1, and CompanyInfo is updated in the same
    // save.
    QVERIFY(CompanyRow().contains(QStringLiteral("HitungOtomatis") + kSep + QStringLiteral("1")));
    QVERIFY(CompanyRow().contains(QStringLiteral("Pimpinan") + kSep + QStringLiteral("Bapak Ketua")));
    QCOMPARE(CompanyInfo[cpHitungOtomatis], QStringLiteral("1"));

    // Clearing CompanyInfo forces the reopened dialog to take its values from the table rather
    // than from memory.
    CompanyInfo.fill(QString());
    f = Open();
    QVERIFY(f);
    QCOMPARE(f->edtNama->text(), QStringLiteral("PT Ombak"));
    QCOMPARE(f->mmoAlamat->toPlainText(), QStringLiteral("Jl. Mawar 1\nBandung"));
    QCOMPARE(f->edtTelp->text(), QStringLiteral("022-123"));
    QCOMPARE(f->edtFax->text(), QStringLiteral("022-124"));
    QVERIFY(f->chkHitungOtomatis->isChecked());
    // Loading the row also fills CompanyInfo, including Pimpinan, which has no field on the form.
    QCOMPARE(CompanyInfo[cpPimpinan], QStringLiteral("Bapak Ketua"));
}

void tst_Setting::cancelWritesNothing()
{
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    Fill(f, QStringLiteral("PT Ombak"), QStringLiteral("Jl. Mawar 1"));
    // Leaves a prefix edit pending in the grid when Batal is pressed.
    EditPrefix(f, 0, QStringLiteral("XX"));
    f->btnBatal->click();
    // The form may already be gone after Batal; a missing form counts as rejected.
    QCOMPARE(m_form ? m_form->result() : int(QDialog::Rejected), int(QDialog::Rejected));
    QCOMPARE(TestDb::Exec("select count(*) from setting", m_db).toInt(), 0);
    QCOMPARE(CompanyInfo[cpNama], QString());
    // The first numbering row keeps its seeded prefix SG, so the pending grid edit was dropped,
    // not posted.
    QCOMPARE(TestDb::Exec("select prefix from tempnomor where idnomor = 1", m_db).toString(), QStringLiteral("SG"));
}

void tst_Setting::escOnTypedChanges_data()
{
    QTest::addColumn<bool>("type");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("typed, Tidak keeps the dialog with the text") << true << QList<bool>{false} << true << false;
    QTest::newRow("typed, Ya closes") << true << QList<bool>{true} << true << true;
    QTest::newRow("nothing typed closes without asking") << false << QList<bool>{} << false << true;
}

// Esc on a company name, address or phone typed by hand asks first, as the
// data windows do; it never throws the typing away at once.
void tst_Setting::escOnTypedChanges()
{
    QFETCH(bool, type);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    if (type) {
        // Typing follows Tab from name to address to phone. The address box must move focus on Tab
        // rather than insert a tab, since its text is later compared without one.
        QTest::keyClicks(f->edtNama, "PT Ombak");
        QTest::keyClick(f->edtNama, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "Jl. Mawar 1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "022-123");
    }
    // Answers are queued before Esc, and none is queued when no question is expected.
    for (bool a : answers)
        m_msg->Answer({a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The question is asked once and only when something was typed. Either way no setting row is
    // written.
    QCOMPARE(m_msg->Texts(), asked ? QStringList{MsgBatalkanPerubahan} : QStringList());
    QCOMPARE(f->isVisible(), !closed);
    if (!closed) {
        QCOMPARE(f->edtNama->text(), QStringLiteral("PT Ombak"));
        QCOMPARE(f->mmoAlamat->toPlainText(), QStringLiteral("Jl. Mawar 1"));
        QCOMPARE(f->edtTelp->text(), QStringLiteral("022-123"));
    }
    QCOMPARE(TestDb::Exec("select count(*) from setting", m_db).toInt(), 0);
}

void tst_Setting::logoPickedSavedAndRemoved()
{
    // Builds one real JPEG and one file named .jpg that holds plain text.
    const QString jpeg = WriteJpeg(QStringLiteral("logo.jpg"));
    QVERIFY(!jpeg.isEmpty());
    QFile file(jpeg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString notJpeg = m_dir.filePath(QStringLiteral("bukan.jpg"));
    QFile other(notJpeg);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("bukan gambar");
    other.close();

    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    QVERIFY(f->imgLogo->pixmap().isNull());
    // The answers are used in order: the label click takes the real JPEG and the later image click
    // takes the text file.
    m_dlg->Answer({jpeg, notJpeg});
    QTest::mouseClick(f->lblLogo, Qt::LeftButton);
    // The first click made one file request, using LogoFilter.
    QCOMPARE(m_dlg->Count(), 1);
    QCOMPARE(m_dlg->Requests().first().filter, LogoFilter);
    QVERIFY(!f->imgLogo->pixmap().isNull());
    // A file that is no JPEG picture is refused and the logo stays.
    QTest::mouseClick(f->imgLogo, Qt::LeftButton);
    // The refusal message names the path, and LogoBytes still equals the first file's bytes as
    // read from disk.
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("File bukan gambar JPEG : ") + notJpeg});
    QCOMPARE(f->LogoBytes(), bytes);

    Fill(f, QStringLiteral("PT Ombak"), QStringLiteral("Jl. Mawar 1"));
    f->btnOK->click();
    // Saving stores those same bytes in the logo row and in LogoStream.
    QCOMPARE(LogoRow(), bytes);
    QCOMPARE(LogoStream.value_or(QByteArray()), bytes);

    f = Open();
    QVERIFY(f);
    QVERIFY(!f->imgLogo->pixmap().isNull());
    // Removing the logo clears the picture. After OK the row is empty and LogoStream holds no
    // value, and a reopened dialog still shows no picture.
    f->btnHapusLogo->click();
    QVERIFY(f->imgLogo->pixmap().isNull());
    f->btnOK->click();
    QVERIFY(LogoRow().isEmpty());
    QVERIFY(!LogoStream.has_value());
    f = Open();
    QVERIFY(f);
    QVERIFY(f->imgLogo->pixmap().isNull());
    QVERIFY(!LogoStream.has_value());
}

void tst_Setting::prefixEditedInGrid()
{
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    // Changes the number behind the open dataset. Reading SGX/9 afterwards shows that posting the
    // prefix leaves noakhir as the table has it, not the 0 the dataset loaded.
    KyDB->ExecSQL(QStringLiteral("update tempnomor set noakhir = 9 where idnomor = 1"));
    EditPrefix(f, 0, QStringLiteral("SGX"));
    QCOMPARE(f->qryNota->State(), DataSetState::Edit);
    f->dbgNota->setCurrentIndex(f->dsNota->index(1, 0)); // leaving the row posts it
    QCOMPARE(f->qryNota->State(), DataSetState::Browse);
    QCOMPARE(TestDb::Exec("select concat(prefix, '/', noakhir) from tempnomor where idnomor = 1", m_db).toString(),
             QStringLiteral("SGX/9"));

    // A prefix another kind already has is refused by the unique key.
    EditPrefix(f, 1, QStringLiteral("PPH21"));
    f->dbgNota->setCurrentIndex(f->dsNota->index(2, 0));
    // Moving off the row tries the post and reports the duplicate. Row 1 is idnomor 2, which keeps
    // SG21.
    QVERIFY2(m_msg->Last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")), qPrintable(m_msg->Last()));
    QCOMPARE(TestDb::Exec("select prefix from tempnomor where idnomor = 2", m_db).toString(), QStringLiteral("SG21"));

    // A prefix still being edited is saved with the dialog.
    f->qryNota->Cancel();
    // Row 3 maps to idnomor 4, and its edit is never posted by leaving the row; the OK click
    // writes it.
    EditPrefix(f, 3, QStringLiteral("TP"));
    Fill(f, QStringLiteral("PT Ombak"), QStringLiteral("Jl. Mawar 1"));
    f->btnOK->click();
    QCOMPARE(TestDb::Exec("select prefix from tempnomor where idnomor = 4", m_db).toString(), QStringLiteral("TP"));
}

void tst_Setting::showRoutine()
{
    // An empty right set makes the routine return false with MsgTidakBerhak.
    UserLogin.Hak[TfrmSettingProgram::IdMenu] = THakSet();
    QVERIFY(!TampilSettingProgram());
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});

    UserLogin.Hak[TfrmSettingProgram::IdMenu] = haStatus;
    // The routine blocks while the dialog is modal, so this zero timer runs inside its event loop
    // to fill the fields and press OK. A QVERIFY in the lambda returns from the lambda only.
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<TfrmSettingProgram *>(QApplication::activeModalWidget());
        QVERIFY(f);
        f->edtNama->setText(QStringLiteral("PT Ombak"));
        f->mmoAlamat->setPlainText(QStringLiteral("Jl. Mawar 1"));
        f->btnOK->click();
    });
    // Returns true once the dialog was accepted, and CompanyInfo already carries the new name.
    QVERIFY(TampilSettingProgram());
    QCOMPARE(CompanyInfo[cpNama], QStringLiteral("PT Ombak"));
}

void tst_Setting::lookAtDialog()
{
    // Fills name, address and phone so the screenshots show a populated form.
    KyDB->ExecSQL(QStringLiteral("insert into setting (nama, nilai) values ('company', %1)")
                      .arg(QuoteStr(QStringLiteral("Nama") + kSep + QStringLiteral("PT Ombak\r\nAlamat") + kSep
                                    + QStringLiteral("Jl. Mawar 1\r\nBandung\r\nTelp") + kSep + QStringLiteral("022"))));
    TfrmSettingProgram *f = Open();
    QVERIFY(f);
    m_dlg->Answer({WriteJpeg(QStringLiteral("lihat.jpg"))});
    // Calls the logo click handler directly with a picked JPEG so the first shot includes a logo.
    f->imgLogoClick();
    // Saves images of both tabs to the temp folder for viewing; the only assertion is that each
    // save succeeds.
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("adminwin-setting.png"))));
    f->pgcSetting->setCurrentIndex(1);
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("adminwin-setting-nota.png"))));
}

QTEST_MAIN(tst_Setting)
#include "tst_setting.moc"
