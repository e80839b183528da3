#include "LoginUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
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

const QString MsgLoginSalah = QStringLiteral("Username atau password login salah");

// The right columns of user_hakakses, in the order of NHakAction.
const std::array<std::pair<NHakAction, QLatin1String>, 5> kRightColumns = {{
    {haStatus, QLatin1String("status")},
    {haTambah, QLatin1String("tambah")},
    {haUbah, QLatin1String("ubah")},
    {haHapus, QLatin1String("hapus")},
    {haCetak, QLatin1String("cetak")},
}};

int intOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// The first column of every row of a statement.
QStringList firstColumn(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool hasRow(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    return q.next();
}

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
    if (m_stopped)
        return false;
    const QVariant menu = Row.value(QStringLiteral("idmenu"));
    if (menu.isNull())
        return true;
    const int id = menu.toInt();
    if (id > MaxMenuId) {
        m_stopped = true;
        return false;
    }
    if (id < 1)
        return true;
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

    qrySTRExp = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qrySTRExp->setObjectName(QStringLiteral("qrySTRExp"));

    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

bool TfrmLogin::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    const bool enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    if (enter && Target == edtPassword && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            ThrowSqlError(q.lastError(), sql);
        q.bindValue(QStringLiteral(":uname"), edtUsername->text());
        q.bindValue(QStringLiteral(":pwd"), edtPassword->text());
        if (!q.exec())
            ThrowSqlError(q.lastError(), sql);
        bool any = false;
        while (q.next()) {
            any = true;
            last = q.record();
            rights.AddRow(last);
        }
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
    UpgradeDatabase();
    // Once per database, after the schema is up to date; not part of the
    // schema upgrade, which a restore also runs on the fresh database before
    // the backup's rights are copied into it.
    HakLaporanPresensi();
    if (const DbConnection *c = KyDB->FDBCon)
        RemoveLeftoverRestores(c->HostName(), c->User(), c->Password(), c->Port());
    setResult(QDialog::Accepted);

    // The certificate reminder; a user who may not see it gets the refusal,
    // and the login stays successful either way.
    Guarded(this, [this] {
        CariSTRExp(qrySTRExp);
        if (qrySTRExp->RecordCount() > 0)
            TampilSTRExp();
    });
    accept();
}

bool TampilLogin()
{
    TfrmLogin *form = nullptr;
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
    // 1. Bank name and account number of the employees.
    QStringList columns = firstColumn(QStringLiteral("DESC mst_karyawan"));
    if (!columns.contains(QLatin1String("bankrek")))
        KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan  ADD COLUMN bankrek varchar(50)"));
    if (!columns.contains(QLatin1String("norek")))
        KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan  ADD COLUMN norek varchar(50)"));

    // 2. Standard working days of the positions.
    columns = firstColumn(QStringLiteral("DESC mst_jabatan"));
    if (!columns.contains(QLatin1String("harikerjastandar")))
        KyDB->ExecSQL(
            QStringLiteral("ALTER TABLE mst_jabatan  ADD COLUMN harikerjastandar int(11) not null default 0"));

    // 3. Employees without a department get the department of their position
    //    (0 for a position without one). The server joins the two tables
    //    itself: no stored value becomes part of the statement's text.
    KyDB->ExecSQL(QStringLiteral("update mst_karyawan k join mst_jabatan j on j.idjabatan = k.idjabatan "
                                 "set k.iddept = ifnull(j.iddepartemen, 0) where k.iddept is null"));

    // 4. The mark of the last scan processing.
    KyDB->ExecSQL(QStringLiteral("create table if not exists prosesscan (tanggal datetime, primary key (tanggal))"));
    if (!hasRow(QStringLiteral("select * from prosesscan")))
        KyDB->ExecSQL(QStringLiteral("replace prosesscan (tanggal) values (") + QuoteDateTime(KyDB->ServerTime())
                      + QLatin1Char(')'));

    // The indexes the attendance engine, the downloads and the payroll read by.
    KyDB->EnsureAttendanceIndexes();

    // 5. The column mapping of attendance imports.
    if (!hasRow(QStringLiteral("SHOW TABLES LIKE 'setambilfile'"))) {
        KyDB->ExecSQL(QStringLiteral(
            "CREATE TABLE setambilfile (kolom_masuk1 varchar(50) DEFAULT NULL, kolom_masuk2 varchar(50) DEFAULT NULL,"
            " kolom_pulang1 varchar(50) DEFAULT NULL, kolom_pulang2 varchar(50) DEFAULT NULL)"
            " ENGINE=InnoDB DEFAULT CHARSET=utf8"));
        KyDB->ExecSQL(QStringLiteral(
            "INSERT INTO setambilfile (kolom_masuk1, kolom_masuk2, kolom_pulang1, kolom_pulang2) VALUES"
            " ('NIK', NULL, 'NIK', NULL), ('TANGGAL JAM', NULL, 'TANGGAL JAM', NULL), ('NAMA', NULL, 'NAMA', NULL)"));
    }

    // 6. The setting rows the program settings dialog reads.
    if (!hasRow(QStringLiteral("select * from setting")))
        KyDB->ExecSQL(QStringLiteral(
            "REPLACE INTO setting (nama, nilai) VALUES ('company', ''), ('logo', ''), ('numeric', '')"));

    // 7. The duplicate check of downloaded scans, and the records a download
    //    sets aside. The check is a unique key, so that two clients
    //    downloading at once store a scan once: an older database's repeated
    //    scans are merged first (one row per employee, date and time keeps the
    //    marks of all of them; distinct scans are untouched).
    if (KyDB->GetData(QStringLiteral("select count(*) from information_schema.statistics where table_schema = "
                                     "database() and table_name = 'scan_log' and index_name = 'scan_log_cek' "
                                     "and non_unique = 0"),
                      ftInteger)
            .toInt()
        == 0) {
        const QString dobel = QStringLiteral(
            "(select idkaryawan, tanggal, jam, min(absen) as absen, max(masuk) as masuk, max(pulang) as pulang, "
            "max(proses) as proses, max(keterangan) as keterangan from scan_log group by idkaryawan, tanggal, jam "
            "having count(*) > 1)");
        KyDB->ExecSQL(QStringLiteral("update scan_log s join %1 d on s.absen = d.absen set s.masuk = d.masuk, "
                                     "s.pulang = d.pulang, s.proses = d.proses, "
                                     "s.keterangan = coalesce(s.keterangan, d.keterangan)")
                          .arg(dobel));
        KyDB->ExecSQL(QStringLiteral("delete s from scan_log s join %1 d on s.idkaryawan = d.idkaryawan and "
                                     "s.tanggal = d.tanggal and s.jam = d.jam and s.absen <> d.absen")
                          .arg(dobel));
        KyDB->ExecSQL(QStringLiteral("alter table scan_log %1add unique key scan_log_cek (idkaryawan, tanggal, jam)")
                          .arg(hasRow(QStringLiteral("show index from scan_log where key_name = 'scan_log_cek'"))
                                   ? QStringLiteral("drop index scan_log_cek, ")
                                   : QString()));
    }
    KyDB->ExecSQL(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS scan_log_tolak (id int(11) NOT NULL AUTO_INCREMENT, iddevice int(11) DEFAULT NULL,"
        " nomor varchar(50) NOT NULL DEFAULT '', waktu varchar(19) NOT NULL DEFAULT '', diambil datetime DEFAULT NULL,"
        " alasan varchar(200) DEFAULT NULL,"
        " PRIMARY KEY (id), KEY scan_log_tolak_cek (iddevice, nomor, waktu)) ENGINE=InnoDB DEFAULT CHARSET=utf8"));
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE scan_log_tolak ADD COLUMN IF NOT EXISTS alasan varchar(200) DEFAULT NULL"));

    // 8. The date indexes the payroll run reads the attendance lines and the
    //    paid slips of a period by.
    //    (att_jadwal_log_tanggal is one of the attendance indexes above.)
    KyDB->ExecSQL(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS py_slipgaji_periode ON py_slipgaji (tanggaldari, tanggalsampai)"));

    // 9. Tables of the creation script the database lacks (a work table an
    //    older version dropped, a table of a later release).
    KyDB->CreateMissingTables();
    // 10. Routines of the routine script the database lacks (a restore
    //     stopped between the exchange of the tables and the routines).
    KyDB->CreateMissingRoutines();
}

void HakLaporanPresensi()
{
    // Until now the schedules' right (menu 10) opened the attendance reports:
    // every level that may open the schedules gets its rights of menu 10 on
    // menu 13 as well, once per database, so that no level loses a report it
    // could print. The step is marked as done, so that rights taken away
    // later stay taken away.
    KyDB->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS upgrade_langkah (langkah varchar(50) NOT NULL, "
                                 "tanggal datetime DEFAULT NULL, PRIMARY KEY (langkah)) ENGINE=InnoDB DEFAULT CHARSET=utf8"));
    if (hasRow(QStringLiteral("select 1 from upgrade_langkah where langkah = 'hak laporan presensi'")))
        return;
    KyDB->ExecSQL(QStringLiteral(
        "update user_hakakses t join user_hakakses s on s.idlevel = t.idlevel and s.idmenu = 10 and s.status = 1 "
        "set t.status = 1, t.tambah = greatest(t.tambah, s.tambah), t.ubah = greatest(t.ubah, s.ubah), "
        "t.hapus = greatest(t.hapus, s.hapus), t.cetak = greatest(t.cetak, s.cetak) where t.idmenu = 13"));
    KyDB->ExecSQL(QStringLiteral(
        "insert ignore into user_hakakses (idlevel, idmenu, status, tambah, ubah, hapus, cetak) "
        "select idlevel, 13, 1, tambah, ubah, hapus, cetak from user_hakakses where idmenu = 10 and status = 1"));
    KyDB->ExecSQL(QStringLiteral("insert into upgrade_langkah (langkah, tanggal) values ('hak laporan presensi', now())"));
    // The user logging in now has the rights read before the step.
    if (UserLogin.Hak[10].testFlag(haStatus))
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
    if (frmMenuUtama) {
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_GantiPassword"))) {
            SetJudulAction(action);
            pnlTitle->show();
        }
    }
}

void TfrmGantiPassword::btnOKClick()
{
    if (edtPwdLama->text() != UserLogin.Password) {
        WarningMsg(QStringLiteral("Password lama salah"));
        edtPwdLama->setFocus();
        Abort();
    }
    if (edtPwdBaru->text() != edtRePwd->text()) {
        WarningMsg(QStringLiteral("Password baru tidak sama"));
        edtPwdBaru->setFocus();
        Abort();
    }
    KyDB->ExecSQL(QStringLiteral(" update `user` set pwd=md5(:pwd)  where iduser = :iduser"),
                  QVariantMap{{QStringLiteral("pwd"), edtPwdBaru->text()},
                              {QStringLiteral("iduser"), UserLogin.IdUser}});
    UserLogin.Password = edtPwdBaru->text();
    InfoMsg(QStringLiteral("Password berhasil diganti"));
    accept();
}

bool TampilGantiPassword()
{
    const TFocusReturn back;
    auto *form = CreateForm<TfrmGantiPassword>();
    return form->exec() == QDialog::Accepted;
}
