#include "DepartemenUnit.h"
#include "JabatanUnit.h"
#include "KyGuard.h"
#include "MasterRoutines.h"
#include "ShowRoutines.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "masterfixture.h"
#include "scriptedmessages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

/// The departments and positions windows: built-in departments, required
/// fields and their order, the department pick from a position, the pick
/// results and the server's refusal of a department in use.
class tst_Departemen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MasterFixture::Open(m_db); }
    void cleanupTestCase() { MasterFixture::Close(m_db); }
    void init();
    void cleanup();
    void builtInDepartmentsCannotBeChanged_data();
    void builtInDepartmentsCannotBeChanged();
    void newDepartmentNeedsName();
    void pastedTextTheColumnCannotHold_data();
    void pastedTextTheColumnCannotHold();
    void departmentInUseIsKept();
    void positionChecksInOrder_data();
    void positionChecksInOrder();
    void positionTakesPickedDepartment();
    void departmentPickWithoutDepartmentRightsHasNoButtons();
    void positionPickReturnsDepartment();
    void routinesRegistered();
    void lookAtWindows();

private:
    template<typename T>
    T *Buka()
    {
        auto *f = CreateForm<T>(nullptr, qApp);
        m_form = f;
        f->OpenData();
        f->resize(1000, 600);
        f->show();
        return f;
    }
    const QString m_db = QStringLiteral("tst_departemen");
    QPointer<TfrmData> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_Departemen::init()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan > 2"));
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_jabatan SET iddepartemen = idjabatan"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_departemen WHERE iddepartemen > 2"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_departemen (iddepartemen, namadepartemen, iddevice) "
                                 "VALUES (42, 'Keuangan', 2)"));
    UserLogin.Hak[4] = UserLogin.Hak[5] = MasterFixture::kSemuaHak;
    m_msg = new ScriptedMessages;
}

void tst_Departemen::cleanup()
{
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Departemen::builtInDepartmentsCannotBeChanged_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("changeable");
    QTest::newRow("department 1 Administrasi") << 1 << false;
    QTest::newRow("department 2 Karyawan") << 2 << false;
    QTest::newRow("a user's department 42") << 42 << true;
}

void tst_Departemen::builtInDepartmentsCannotBeChanged()
{
    QFETCH(int, id);
    QFETCH(bool, changeable);
    auto *f = Buka<TfrmDepartemen>();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iddepartemen"), id));
    QCOMPARE(f->actEdit->isEnabled(), changeable);
    QCOMPARE(f->actDelete->isEnabled(), changeable);
    // A new row has no id yet: nothing to change or delete either.
    f->actInsert->trigger();
    QCOMPARE(f->actEdit->isEnabled(), false);
    QCOMPARE(f->actDelete->isEnabled(), false);
}

void tst_Departemen::newDepartmentNeedsName()
{
    auto *f = Buka<TfrmDepartemen>();
    f->actInsert->trigger();
    MasterFixture::Ketik(f->edtNamaDepartemen, QStringLiteral("   "));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Departemen harus diisi")});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    f->edtNamaDepartemen->selectAll();
    MasterFixture::Ketik(f->edtNamaDepartemen, QStringLiteral("Gudang"));
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    // A new department takes the table's default device.
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT CONCAT(iddepartemen, '/', iddevice) FROM mst_departemen "
                                                 "WHERE namadepartemen = 'Gudang'"), m_db).toString(),
             QStringLiteral("43/1"));
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("iddepartemen"))->AsInteger(), 43);
    QVERIFY(f->actEdit->isEnabled());
}

void tst_Departemen::pastedTextTheColumnCannotHold_data()
{
    QTest::addColumn<QString>("teks");
    QTest::addColumn<QString>("pesan");
    QTest::newRow("an emoji") << QString::fromUtf8("Keuangan \xF0\x9F\x98\x80")
                              << QStringLiteral("Isian \"Nama Departemen\" berisi karakter yang tidak dapat disimpan "
                                                "(misalnya emoji atau huruf di luar abjad Latin): hapus karakter itu, "
                                                "lalu simpan lagi.\r\nData belum disimpan.");
    QTest::newRow("70,000 characters") << QString(70000, QLatin1Char('k'))
                                       << QStringLiteral("Isian \"Nama Departemen\" terlalu panjang: paling banyak 30 "
                                                         "huruf.\r\nData belum disimpan.");
}

// The clerk pastes with Ctrl+V and saves with Ctrl+S: the text is refused
// with the field named, the department stays as it was, the edit stays open.
void tst_Departemen::pastedTextTheColumnCannotHold()
{
    QFETCH(QString, teks);
    QFETCH(QString, pesan);
    auto *f = Buka<TfrmDepartemen>();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iddepartemen"), 42));
    f->actEdit->trigger();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->edtNamaDepartemen->setFocus();
    QTest::keyClick(f->edtNamaDepartemen, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(teks);
    QTest::keyClick(f->edtNamaDepartemen, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f->edtNamaDepartemen->text(), teks.left(32767));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{pesan});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT namadepartemen FROM mst_departemen WHERE iddepartemen = 42"), m_db)
                 .toString(),
             QStringLiteral("Keuangan"));
}

void tst_Departemen::departmentInUseIsKept()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, level, iddepartemen) "
                                 "VALUES (40, 'Kasir', 'Staf', 42)"));
    auto *f = Buka<TfrmDepartemen>();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("iddepartemen"), 42));
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Texts(), (QStringList{QStringLiteral("Yakin ingin menghapus data?"),
                                          QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses")}));
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT COUNT(*) FROM mst_departemen WHERE iddepartemen = 42"), m_db)
                 .toInt(), 1);
}

void tst_Departemen::positionChecksInOrder_data()
{
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("departemen");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no name, no level: the name first") << "" << "" << false << "Nama Jabatan harus diisi";
    QTest::newRow("level of blanks only") << "Perawat" << "   " << true << "Level Jabatan harus diisi";
    QTest::newRow("no department") << "Perawat" << "Staf" << false << "Departemen harus diisi";
    QTest::newRow("complete") << "Perawat" << "Staf" << true << "";
}

void tst_Departemen::positionChecksInOrder()
{
    QFETCH(QString, nama);
    QFETCH(QString, level);
    QFETCH(bool, departemen);
    QFETCH(QString, warning);
    auto *f = Buka<TfrmJabatan>();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->actInsert->trigger();
    QCOMPARE(QApplication::focusWidget(), f->edtNama);
    MasterFixture::Ketik(f->edtNama, nama);
    MasterFixture::Ketik(f->edtLevel, level);
    if (departemen)
        f->qryDaftar->FieldByName(QStringLiteral("iddepartemen"))->SetValue(42);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(f->qryDaftar->State(), warning.isEmpty() ? DataSetState::Browse : DataSetState::Insert);
    if (warning == QLatin1String("Departemen harus diisi"))
        QCOMPARE(QApplication::focusWidget(), f->edtNamaDepartemen);
    if (warning.isEmpty())
        QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT CONCAT(kelompok, minshift, harikerjastandar) "
                                                     "FROM mst_jabatan WHERE nama = 'Perawat'"), m_db).toString(),
                 QStringLiteral("Non Medis00"));
}

void tst_Departemen::positionTakesPickedDepartment()
{
    auto *f = Buka<TfrmJabatan>();
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idjabatan"), 2));
    // Browsing, the pick button does nothing.
    QVERIFY(!f->btnDepartemen->isEnabled());
    f->actEdit->trigger();
    QString search;
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmDepartemen *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        search = pick->edtKeyword->text();
        pick->edtKeyword->setText(QStringLiteral("keu"));
        pick->tmrCariTimer();
        pick->actPilih->Execute();
    });
    f->btnDepartemen->click();
    QCOMPARE(search, QStringLiteral("Karyawan"));
    QCOMPARE(f->edtNamaDepartemen->text(), QStringLiteral("Keuangan"));
    f->btnPost->click();
    QCOMPARE(MasterFixture::Nilai(QStringLiteral("SELECT iddepartemen FROM mst_jabatan WHERE idjabatan = 2"), m_db)
                 .toInt(), 42);
}

void tst_Departemen::departmentPickWithoutDepartmentRightsHasNoButtons()
{
    UserLogin.Hak[5] = THakSet();
    bool buttons = true;
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmDepartemen *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        buttons = pick->pnlButton->isVisibleTo(pick);
        QVERIFY(pick->qryDaftar->Locate(QStringLiteral("iddepartemen"), 42));
        pick->actPilih->Execute();
    });
    const TPilihan picked = PilihDepartemen(QString());
    QVERIFY(!buttons);
    QCOMPARE(picked.Key.toInt(), 42);
    QCOMPARE(picked.Value(QStringLiteral("namadepartemen")).toString(), QStringLiteral("Keuangan"));
}

void tst_Departemen::positionPickReturnsDepartment()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, level, iddepartemen, minshift) "
                                 "VALUES (40, 'Kasir', 'Staf', 42, 20)"));
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmJabatan *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        QCOMPARE(pick->qryDaftar->RecordCount(), 1);
        pick->actPilih->Execute();
    });
    const TPilihan picked = PilihJabatan(QStringLiteral("kasir"));
    QCOMPARE(picked.Key.toInt(), 40);
    QCOMPARE(picked.Nama, QStringLiteral("Kasir"));
    QCOMPARE(picked.Value(QStringLiteral("level")).toString(), QStringLiteral("Staf"));
    QCOMPARE(picked.Value(QStringLiteral("iddepartemen")).toInt(), 42);
    QCOMPARE(picked.Value(QStringLiteral("namadepartemen")).toString(), QStringLiteral("Keuangan"));
    QCOMPARE(picked.Value(QStringLiteral("minshift")).toInt(), 20);
}

void tst_Departemen::routinesRegistered()
{
    ShowRoutines::Clear();
    RegisterMasterRoutines();
    for (const char *action : {"_Departement", "_Jabatan", "_Karyawan", "_Cuti", "_HariLiburNasional"})
        QVERIFY2(ShowRoutines::Has(QLatin1String(action)), action);
    // The routine opens the window under its own menu's rights.
    UserLogin.Hak[5] = THakSet();
    QVERIFY(!ShowRoutines::Run(QStringLiteral("_Departement"), 5));
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
}

void tst_Departemen::lookAtWindows()
{
    auto *d = Buka<TfrmDepartemen>();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QVERIFY(d->qryDaftar->Locate(QStringLiteral("iddepartemen"), 42));
    d->actEdit->trigger();
    QVERIFY(d->grab().save(QDir::temp().filePath(QStringLiteral("master-departemen.png"))));
    d->btnCancel->click();
    delete d;
    auto *j = Buka<TfrmJabatan>();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    j->actEdit->trigger();
    QVERIFY(j->grab().save(QDir::temp().filePath(QStringLiteral("master-jabatan.png"))));
    j->btnCancel->click();
}

QTEST_MAIN(tst_Departemen)
#include "tst_departemen.moc"
