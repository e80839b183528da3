#include "DataRoutines.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyScripts.h"
#include "LoginUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "UserLevelUnit.h"
#include "UserUnit.h"
#include "WindowRegistry.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The users window against the carried scripts: passwords kept as digests
// that the login accepts, the password controls, the guards of the logged-in
// user and of user 1, the required fields, and the two pick buttons.
class tst_DataUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newUserPasswordIsStoredAsDigestAndLogsIn_data();
    void newUserPasswordIsStoredAsDigestAndLogsIn();
    void passwordControlsFollowState();
    void newUserStartsWithoutLevel();
    void editKeepsDigestUnlessGantiPassword();
    void guards_data();
    void guards();
    void requiredFields_data();
    void requiredFields();
    void duplicateUsernameRefused();
    void openRightOfMenuOne_data();
    void openRightOfMenuOne();
    void employeePickAndClearing();
    void levelPickListsLevelMadeInPickWindow();
    void lookAtWindow();

private:
    TfrmDataUser *Open(int iduser = 0);
    QString Digest(const QString &uname) const
    {
        return TestDb::Exec(QStringLiteral("select pwd from `user` where uname = '%1'").arg(uname), m_db).toString();
    }
    void PickLevel(TfrmDataUser *f, const QString &name);
    void Type(QWidget *w, const QString &text);
    bool TryLogin(const QString &user, const QString &password);

    const QString m_db = QStringLiteral("tst_datauser");
    ScriptedMessages *m_msg = nullptr;
    QPointer<TfrmDataUser> m_form;
};

void tst_DataUser::initTestCase()
{
    TestDb::OpenKyDB(m_db, TestDb::Schema::Tables);
}

void tst_DataUser::cleanupTestCase()
{
    TestDb::CloseKyDB(m_db);
}

void tst_DataUser::init()
{
    KyDB->ExecScript(mmoSQLKosongkan(), QStringLiteral(";"));
    SeedHakAkses(1);
    KyDB->ExecSQL(QStringLiteral("insert into user_level (idlevel, namalevel) values (2, 'Kasir'), (3, 'presensi')"));
    KyDB->ExecSQL(QStringLiteral("insert into `user` (iduser, uname, nama, pwd, idlevel, aktif) values"
                                 " (2, 'rina', 'Rina', md5('lama'), 3, 1), (3, 'tono', 'Tono', md5('x'), 2, 1)"));
    // The employees' own foreign keys lead to tables of other areas.
    KyDB->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    KyDB->ExecSQL(QStringLiteral("replace into mst_karyawan (idkaryawan, nik, nama) values (7, 'K007', 'Sari')"));
    KyDB->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    UserLogin = TUser();
    UserLogin.IdUser = 3;
    UserLogin.IdLevel = 2;
    for (int i = 1; i <= MaxMenuId; ++i)
        UserLogin.Hak[i] = haStatus | haTambah | haUbah | haHapus | haCetak;
    m_msg = new ScriptedMessages;
}

void tst_DataUser::cleanup()
{
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        delete e.Form.data();
    delete m_msg;
    m_msg = nullptr;
    SetPilihKaryawanRoutine({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserLogin = TUser();
}

TfrmDataUser *tst_DataUser::Open(int iduser)
{
    m_form = CreateForm<TfrmDataUser>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1000, 600);
    m_form->show();
    if (!QTest::qWaitForWindowActive(m_form))
        return nullptr;
    if (iduser)
        m_form->qryDaftar->Locate(QStringLiteral("iduser"), iduser);
    return m_form;
}

void tst_DataUser::PickLevel(TfrmDataUser *f, const QString &name)
{
    const int index = f->cbxLevelAkses->findText(name);
    QVERIFY(index >= 0);
    f->cbxLevelAkses->setCurrentIndex(index);
    Q_EMIT f->cbxLevelAkses->activated(index); // as the user picks it
}

void tst_DataUser::Type(QWidget *w, const QString &text)
{
    w->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool tst_DataUser::TryLogin(const QString &user, const QString &password)
{
    QPointer<TfrmLogin> form = CreateForm<TfrmLogin>();
    form->edtUsername->setText(user);
    form->edtPassword->setText(password);
    form->show();
    form->btnOK->click();
    const bool ok = form && form->result() == QDialog::Accepted;
    delete form.data();
    return ok;
}

void tst_DataUser::newUserPasswordIsStoredAsDigestAndLogsIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty password") << "" << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("plain password") << "rahasia" << MD5Hex(QStringLiteral("rahasia"));
    QTest::newRow("quote, backslash and non-ASCII") << "a'b\\c é" << MD5Hex(QStringLiteral("a'b\\c é"));
}

void tst_DataUser::newUserPasswordIsStoredAsDigestAndLogsIn()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    TfrmDataUser *f = Open();
    QVERIFY(f);
    f->actInsert->trigger();
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->edtUsername));
    QVERIFY(f->chkAktif->isChecked());
    Type(f->edtUsername, QStringLiteral("budi"));
    Type(f->edtNama, QStringLiteral("Budi Santoso"));
    PickLevel(f, QStringLiteral("presensi"));
    Type(f->edtPassword, password);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Digest(QStringLiteral("budi")), digest);
    QCOMPARE(TestDb::Exec("select concat(idlevel, '/', aktif, '/', isnull(idkaryawan)) from `user` where uname = 'budi'",
                          m_db).toString(),
             QStringLiteral("3/1/1"));
    QVERIFY(TryLogin(QStringLiteral("budi"), password));
    QVERIFY(!TryLogin(QStringLiteral("budi"), password + QLatin1Char('x')));
}

void tst_DataUser::passwordControlsFollowState()
{
    TfrmDataUser *f = Open(2);
    QVERIFY(f);
    QVERIFY(!f->edtPassword->isVisible());
    QVERIFY(!f->lblPassword->isVisible());
    QVERIFY(!f->chkGantiPassword->isVisible());

    f->actInsert->trigger();
    QVERIFY(f->edtPassword->isVisible());
    QVERIFY(f->edtPassword->isEnabled());
    QVERIFY(!f->chkGantiPassword->isVisible());
    QVERIFY(f->chkGantiPassword->isChecked());
    QCOMPARE(f->edtPassword->echoMode(), QLineEdit::Password);
    f->btnCancel->click();

    f->qryDaftar->Locate(QStringLiteral("iduser"), 2);
    f->actEdit->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    QVERIFY(f->edtPassword->isVisible());
    QVERIFY(f->edtPassword->text().isEmpty());
    QVERIFY(!f->edtPassword->isEnabled());
    QVERIFY(f->chkGantiPassword->isVisible());
    QVERIFY(!f->chkGantiPassword->isChecked());
    f->chkGantiPassword->click();
    QVERIFY(f->edtPassword->isEnabled());
    QCOMPARE(f->edtPassword->palette().color(QPalette::Base), f->edtUsername->palette().color(QPalette::Base));
    f->btnCancel->click();
    QVERIFY(!f->edtPassword->isVisible());
}

void tst_DataUser::editKeepsDigestUnlessGantiPassword()
{
    const QString before = Digest(QStringLiteral("rina"));
    TfrmDataUser *f = Open(2);
    QVERIFY(f);
    f->actEdit->trigger();
    Type(f->edtNama, QStringLiteral(" W"));
    f->btnPost->click();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(TestDb::Exec("select nama from `user` where iduser = 2", m_db).toString(), QStringLiteral("Rina W"));
    QCOMPARE(Digest(QStringLiteral("rina")), before);

    f->actEdit->trigger();
    f->chkGantiPassword->click();
    Type(f->edtPassword, QStringLiteral("baru"));
    f->btnPost->click();
    QCOMPARE(Digest(QStringLiteral("rina")), MD5Hex(QStringLiteral("baru")));
    QVERIFY(TryLogin(QStringLiteral("rina"), QStringLiteral("baru")));
}

void tst_DataUser::guards_data()
{
    QTest::addColumn<int>("iduser");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("message");
    QTest::newRow("edit own row") << 3 << false << "User sedang aktif jadi tidak bisa diedit";
    QTest::newRow("edit user 1") << 1 << false << "User Administrator tidak bisa diedit";
    QTest::newRow("delete own row") << 3 << true << "User sedang aktif jadi tidak bisa dihapus";
    QTest::newRow("delete user 1") << 1 << true << "User Administrator tidak bisa dihapus";
}

void tst_DataUser::guards()
{
    QFETCH(int, iduser);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    TfrmDataUser *f = Open(iduser);
    QVERIFY(f);
    QCOMPARE(f->qryDaftar->FieldByName("iduser")->AsInteger(), iduser);
    m_msg->Answer({true});
    (deleting ? f->actDelete : f->actEdit)->trigger();
    QCOMPARE(m_msg->Last(), message);
    QCOMPARE(m_msg->Kinds().last(), IMessageService::Warning);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(TestDb::Exec(QStringLiteral("select count(*) from `user` where iduser = %1").arg(iduser), m_db).toInt(), 1);
    // The level of one's own row cannot be changed either.
    if (iduser == 3) {
        QVERIFY(!f->cbxLevelAkses->isEnabled());
        QVERIFY(!f->btnCariUserLevel->isEnabled());
    }
}

// A new user's level is chosen, never taken over from the row shown before
// (the logged-in administrator's own, whose level box is locked): the box
// starts empty and open for a choice, and Simpan asks for it.
void tst_DataUser::newUserStartsWithoutLevel()
{
    UserLogin.IdUser = 1;
    UserLogin.IdLevel = 1;
    QVERIFY(TampilDataUser());
    TfrmDataUser *f = nullptr;
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        if (auto *u = qobject_cast<TfrmDataUser *>(e.Form.data()))
            f = u;
    QVERIFY(f);
    f->resize(1000, 600);
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->cbxLevelAkses->currentText(), QStringLiteral("Administrator"));
    QTest::mouseClick(f->btnTambah, Qt::LeftButton);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QVERIFY(f->cbxLevelAkses->isEnabled());
    QCOMPARE(f->cbxLevelAkses->currentText(), QString());
    Type(f->edtUsername, QStringLiteral("budi"));
    Type(f->edtNama, QStringLiteral("Budi"));
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Nama Level harus diisi")});
    QCOMPARE(TestDb::Exec("select count(*) from `user`", m_db).toInt(), 3);
}

void tst_DataUser::requiredFields_data()
{
    QTest::addColumn<QString>("uname");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank username") << "  " << "Budi" << "Kasir" << "Username harus diisi";
    QTest::newRow("no name") << "budi" << "" << "Kasir" << "Nama Pengguna harus diisi";
    QTest::newRow("no level") << "budi" << "Budi" << "" << "Nama Level harus diisi";
}

void tst_DataUser::requiredFields()
{
    QFETCH(QString, uname);
    QFETCH(QString, nama);
    QFETCH(QString, level);
    QFETCH(QString, message);
    TfrmDataUser *f = Open();
    QVERIFY(f);
    f->actInsert->trigger();
    Type(f->edtUsername, uname);
    Type(f->edtNama, nama);
    if (!level.isEmpty())
        PickLevel(f, level);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{message});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(TestDb::Exec("select count(*) from `user`", m_db).toInt(), 3);
}

void tst_DataUser::duplicateUsernameRefused()
{
    TfrmDataUser *f = Open();
    QVERIFY(f);
    f->actInsert->trigger();
    Type(f->edtUsername, QStringLiteral("rina"));
    Type(f->edtNama, QStringLiteral("Rina Dua"));
    PickLevel(f, QStringLiteral("Kasir"));
    f->btnPost->click();
    QVERIFY2(m_msg->Last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")), qPrintable(m_msg->Last()));
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(TestDb::Exec("select count(*) from `user` where uname = 'rina'", m_db).toInt(), 1);
}

void tst_DataUser::openRightOfMenuOne_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<bool>("opens");
    QTest::newRow("open right on menu 1") << 1 << true;
    QTest::newRow("open right on menu 2 only") << 2 << false;
}

void tst_DataUser::openRightOfMenuOne()
{
    QFETCH(int, menu);
    QFETCH(bool, opens);
    ClearHakAkses(UserLogin.Hak);
    UserLogin.Hak[menu] = haStatus;
    QCOMPARE(TampilDataUser(), opens);
    QCOMPARE(m_msg->Texts(), opens ? QStringList() : QStringList{MsgTidakBerhak});
    auto *f = qobject_cast<TfrmDataUser *>(FormInstance<TfrmDataUser>().data());
    QCOMPARE(f != nullptr, opens);
    if (f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Data User"));
        QCOMPARE(f->qryDaftar->RecordCount(), 3);
        QVERIFY(!f->actInsert->isEnabled());
        delete f;
    }
}

void tst_DataUser::employeePickAndClearing()
{
    QStringList calls;
    SetPilihKaryawanRoutine([&](const QString &cari, int status, const QString &kondisi) {
        calls << cari << QString::number(status) << kondisi;
        TPilihan p;
        p.Key = QStringLiteral("7");
        p.Nama = QStringLiteral("K007");
        p.Values = {{QStringLiteral("idkaryawan"), QStringLiteral("7")}, {QStringLiteral("nama"), QStringLiteral("Sari")}};
        return p;
    });
    TfrmDataUser *f = Open(2);
    QVERIFY(f);
    QVERIFY(!f->btnCariKaryawan->isEnabled());
    f->actEdit->trigger();
    QVERIFY(f->btnCariKaryawan->isEnabled());
    QVERIFY(!f->edtKaryawan->isEnabled());
    f->btnCariKaryawan->click();
    QCOMPARE(calls, (QStringList{QString(), QStringLiteral("0"), QString()}));
    QCOMPARE(f->edtKaryawan->text(), QStringLiteral("Sari"));
    f->btnPost->click();
    QCOMPARE(TestDb::Exec("select idkaryawan from `user` where iduser = 2", m_db).toInt(), 7);
    QCOMPARE(f->qryDaftar->FieldByName("namakaryawan")->AsString(), QStringLiteral("Sari"));

    // A link of 0 is stored as no link.
    f->actEdit->trigger();
    f->qryDaftar->FieldByName("idkaryawan")->SetValue(0);
    f->btnPost->click();
    QVERIFY(TestDb::Exec("select idkaryawan from `user` where iduser = 2", m_db).isNull());

    // Nothing picked: nothing changes.
    SetPilihKaryawanRoutine([](const QString &, int, const QString &) { return TPilihan(); });
    f->actEdit->trigger();
    f->btnCariKaryawan->click();
    QVERIFY(f->qryDaftar->FieldByName("idkaryawan")->IsNull());
    QVERIFY(!f->qryDaftar->Modified());
}

void tst_DataUser::levelPickListsLevelMadeInPickWindow()
{
    TfrmDataUser *f = Open(2);
    QVERIFY(f);
    f->actEdit->trigger();
    QCOMPARE(f->cbxLevelAkses->currentText(), QStringLiteral("presensi"));
    QString search;
    QTimer::singleShot(0, [&] {
        auto *pick = qobject_cast<TfrmDataUserLevel *>(QApplication::activeModalWidget());
        QVERIFY(pick);
        search = pick->edtKeyword->text();
        pick->edtKeyword->clear();
        pick->tmrCariTimer();
        pick->actInsert->trigger();
        pick->qryDaftar->FieldByName("namalevel")->SetValue(QStringLiteral("Gudang"));
        pick->btnPost->click();
        pick->actPilih->Execute();
    });
    f->btnCariUserLevel->click();
    QCOMPARE(search, QStringLiteral("presensi"));
    const int id = TestDb::Exec("select idlevel from user_level where namalevel = 'Gudang'", m_db).toInt();
    QVERIFY(id > 3);
    QCOMPARE(f->cbxLevelAkses->currentText(), QStringLiteral("Gudang"));
    f->btnPost->click();
    QCOMPARE(TestDb::Exec("select idlevel from `user` where iduser = 2", m_db).toInt(), id);
}

void tst_DataUser::lookAtWindow()
{
    TfrmDataUser *f = Open(2);
    QVERIFY(f);
    f->actEdit->trigger();
    f->chkGantiPassword->click();
    Type(f->edtPassword, QStringLiteral("abc"));
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("adminwin-user.png"))));
    f->btnCancel->click();
}

QTEST_MAIN(tst_DataUser)
#include "tst_datauser.moc"
