/*
 * Logs a user in, keeps that user's rights and password in UserLogin, and changes the password.
 * The login query joins the user to every rights row of its level; TLoginRights folds those rows
 * into one rights table, while the last row read supplies the user's own fields. After a match,
 * UserLogin is set, the schema upgrade runs, RemoveLeftoverRestores gets the connection's host and
 * credentials, and the certificate reminder is tried inside Guarded. The password change checks
 * the typed old password against UserLogin.Password and updates that value after the database.
 */
#include "LoginUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyUpgrade.h"
#include "MenuUtama.h"
#include "STRExpUnit.h"
#include "WindowRegistry.h"

#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One text for every failed login, so the message never shows which of the two fields was wrong.
const QString MsgLoginSalah = QStringLiteral("Username atau password login salah");

// The right columns of user_hakakses, in the order of NHakAction.
const std::array<std::pair<NHakAction, QLatin1String>, 5> kRightColumns = {{
    {haStatus, QLatin1String("status")},
    {haTambah, QLatin1String("tambah")},
    {haUbah, QLatin1String("ubah")},
    {haHapus, QLatin1String("hapus")},
    {haCetak, QLatin1String("cetak")},
}};

// NULL columns, such as those a level without rights rows leaves from the left join, read as 0.
int intOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Creates a named edit on parent and adds it to form as a row under caption; the layout takes the
// edit over.
QLineEdit *addEdit(QFormLayout *form, QWidget *parent, const QString &caption, const QString &name, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (masked) {
        // Typed characters show as "*".
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    form->addRow(caption, edit);
    return edit;
}

} // namespace

// --- rights -------------------------------------------------------------------------------

bool TLoginRights::AddRow(const QSqlRecord &Row)
{
    // Once a row has stopped the reading, every later row is refused, even one with a valid menu
    // id.
    if (m_stopped)
        return false;
    const QVariant menu = Row.value(QStringLiteral("idmenu"));
    // A NULL menu id is what the left join gives for a level with no rights rows; such a row adds
    // nothing but does not stop the reading.
    if (menu.isNull())
        return true;
    const int id = menu.toInt();
    // An id above MaxMenuId ends the reading for this row and for all later rows of the same
    // result.
    if (id > MaxMenuId) {
        m_stopped = true;
        return false;
    }
    if (id < 1)
        return true;
    // Each rights column holding exactly 1 ORs its flag into that menu's rights; 0, NULL or any
    // other value adds nothing. Example: status 1, tambah 1, hapus 0 on menu 5 give menu 5
    // haStatus|haTambah.
    for (const auto &[right, column] : kRightColumns)
        if (intOf(Row.value(column)) == 1)
            m_hak[id] |= right;
    return true;
}

// --- login --------------------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget *parent) : TfrmDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // No window buttons: the dialog ends through its own buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(330, 150);

    auto *form = new QFormLayout(pnlData);
    edtUsername = addEdit(form, pnlData, QStringLiteral("Username"), QStringLiteral("edtUsername"), false);
    edtPassword = addEdit(form, pnlData, QStringLiteral("Password"), QStringLiteral("edtPassword"), true);

    // Without KyDB the query starts with no connection; CariSTRExp sets its statement and
    // refreshes it after a login.
    qrySTRExp = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qrySTRExp->setObjectName(QStringLiteral("qrySTRExp"));

    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

bool TfrmLogin::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    const bool enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    // Only Enter in the password edit counts, with no Shift, Ctrl or Alt; the keypad flag is
    // masked out, so the keypad's Enter works too.
    if (enter && Target == edtPassword && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // click() runs the same connected handler as a mouse click on OK.
        btnOK->click();
        return true;
    }
    return TfrmDialog::FormKeyPress(Target, Key);
}

void TfrmLogin::btnOKClick()
{
    const QString sql = QStringLiteral(
        " select u.*, h.* from user u  left join user_hakakses h on h.idlevel=u.idlevel "
        " where u.aktif =1       and u.uname = :uname     and u.pwd=md5(:pwd)");
    TLoginRights rights;
    QSqlRecord last;
    {
        // The user query lives only in this block, whatever happens.
        QSqlQuery q(KyDB->FDBCon->Db());
        // Forward-only, since the rows are read once, in order.
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            ThrowSqlError(q.lastError(), sql);
        // Name and password are bound values; the server applies md5 to the password before
        // comparing.
        q.bindValue(QStringLiteral(":uname"), edtUsername->text());
        q.bindValue(QStringLiteral(":pwd"), edtPassword->text());
        if (!q.exec())
            ThrowSqlError(q.lastError(), sql);
        // All rows belong to one user and differ only in their rights row, so each feeds
        // TLoginRights and last keeps the final one for the user's own fields.
        bool any = false;
        while (q.next()) {
            any = true;
            last = q.record();
            rights.AddRow(last);
        }
        // No row means a wrong name, a wrong password or an inactive user; focus goes back to the
        // name before the message.
        if (!any) {
            edtUsername->setFocus();
            ErrorMsg(MsgLoginSalah, true);
        }
    }
    // u.* comes first, so the user's own idlevel is the first of that name.
    UserLogin = SetUserLogin(intOf(last.value(QStringLiteral("iduser"))), intOf(last.value(QStringLiteral("idlevel"))),
                             intOf(last.value(QStringLiteral("idkaryawan"))),
                             last.value(QStringLiteral("uname")).toString(), edtPassword->text(),
                             last.value(QStringLiteral("nama")).toString(), rights.Hak());
    // Runs after UserLogin is set, because the upgrade adjusts UserLogin.Hak of the user now
    // logging in.
    UpgradeDatabase();
    // Skipped when there is no connection object to take the credentials from.
    if (const DbConnection *c = KyDB->FDBCon)
        RemoveLeftoverRestores(c->HostName(), c->User(), c->Password(), c->Port());
    // The result is marked accepted before the reminder, so the login counts whatever the reminder
    // does.
    setResult(QDialog::Accepted);

    // The certificate reminder; a user who may not see it gets the refusal,
    // and the login stays successful either way.
    Guarded(this, [this] {
        // The work table is rebuilt at each login; the reminder opens only when at least one row
        // is due.
        CariSTRExp(qrySTRExp);
        if (qrySTRExp->RecordCount() > 0)
            TampilSTRExp();
    });
    accept();
}

bool TampilLogin()
{
    TfrmLogin *form = nullptr;
    // When several registered login forms owned by the application match, the last one in the
    // registry is used.
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms())
        if (e.Owner == qApp && e.Form && e.Form->objectName() == QLatin1String("frmLogin"))
            form = qobject_cast<TfrmLogin *>(e.Form.data());
    if (!form)
        form = CreateForm<TfrmLogin>();
    return form->exec() == QDialog::Accepted;
}

// --- schema upgrade -------------------------------------------------------------------------

void UpgradeDatabase()
{
    // The schema's history, the same list a restore runs.
    const QStringList ranNow = JalankanUpgrade();
    // The user logging in now has the rights read before the rights step.
    if (ranNow.contains(kLangkahHakLaporanPresensi) && UserLogin.Hak[10].testFlag(haStatus))
        UserLogin.Hak[13] |= UserLogin.Hak[10];
}

// --- password change ----------------------------------------------------------------------

TfrmGantiPassword::TfrmGantiPassword(QWidget *parent) : TfrmDialog(parent)
{
    setObjectName(QStringLiteral("frmGantiPassword"));
    setWindowTitle(QStringLiteral("Ganti Password"));
    resize(360, 200);
    auto *form = new QFormLayout(pnlData);
    edtPwdLama = addEdit(form, pnlData, QStringLiteral("Password Lama"), QStringLiteral("edtPwdLama"), true);
    edtPwdBaru = addEdit(form, pnlData, QStringLiteral("Password Baru"), QStringLiteral("edtPwdBaru"), true);
    edtRePwd = addEdit(form, pnlData, QStringLiteral("Ulangi password baru"), QStringLiteral("edtRePwd"), true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

void TfrmGantiPassword::FormCreate()
{
    TfrmDialog::FormCreate();
    // The title panel shows only when the main window exists and has the _GantiPassword action,
    // which provides the title.
    if (frmMenuUtama) {
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_GantiPassword"))) {
            SetJudulAction(action);
            pnlTitle->show();
        }
    }
}

void TfrmGantiPassword::btnOKClick()
{
    // Checked against the password kept at login, not against the database.
    if (edtPwdLama->text() != UserLogin.Password) {
        WarningMsg(QStringLiteral("Password lama salah"));
        edtPwdLama->setFocus();
        // Abort ends the handler here, so no update runs after a failed check.
        Abort();
    }
    // The new password must be typed the same twice before anything is written.
    if (edtPwdBaru->text() != edtRePwd->text()) {
        WarningMsg(QStringLiteral("Password baru tidak sama"));
        edtPwdBaru->setFocus();
        Abort();
    }
    // Both values are bound, and md5 runs on the server as in the login query.
    KyDB->ExecSQL(QStringLiteral(" update `user` set pwd=md5(:pwd)  where iduser = :iduser"),
                  QVariantMap{{QStringLiteral("pwd"), edtPwdBaru->text()},
                              {QStringLiteral("iduser"), UserLogin.IdUser}});
    // Kept in step, so a second change in the same session checks against the new password.
    UserLogin.Password = edtPwdBaru->text();
    InfoMsg(QStringLiteral("Password berhasil diganti"));
    accept();
}

bool TampilGantiPassword()
{
    // A local, so it lives until exec returns.
    const TFocusReturn back;
    auto *form = CreateForm<TfrmGantiPassword>();
    return form->exec() == QDialog::Accepted;
}
