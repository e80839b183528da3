#include "UserUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "TypeUnit.h"
#include "UserLevelUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "updatesql.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
QLabel *addLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QToolButton *addSearchButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 22);
    return button;
}
} // namespace

TfrmDataUser::TfrmDataUser(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmDataUser"));
    setWindowTitle(QStringLiteral("Data User"));

    qryDaftar->SetSQL(QStringLiteral("select u.*, k.nama as namakaryawan from `user` u"
                                     " left join mst_karyawan k on k.idkaryawan = u.idkaryawan"));
    qryDaftar->SetKeyFields(QStringLiteral("iduser"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("updDaftar"));
    upd->SetInsertSQL(QStringLiteral(
        "insert into `user` (iduser, uname, nama, idkaryawan, pwd, idlevel, aktif, tgledit)"
        " values (~iduser, ~uname, ~nama, ~idkaryawan, ~pwd, ~idlevel, ~aktif, ~tgledit)"));
    upd->SetModifySQL(QStringLiteral(
        "update `user` set iduser = ~iduser, uname = ~uname, nama = ~nama, idkaryawan = ~idkaryawan, pwd = ~pwd,"
        " idlevel = ~idlevel, aktif = ~aktif, tgledit = ~tgledit where iduser = ~OLD_iduser"));
    upd->SetDeleteSQL(QStringLiteral("delete from `user` where iduser = ~OLD_iduser"));
    qryDaftar->SetUpdateObject(upd);
    qryDaftar->BeforeEdit = [this](DataSet &) { qryDaftarBeforeEdit(); };
    qryDaftar->BeforeDelete = [this](DataSet &) { qryDaftarBeforeDelete(); };
    qryDaftar->OnNewRecord = [this](DataSet &) { qryDaftarNewRecord(); };

    qryUserLevel = new DataSet(nullptr, this);
    qryUserLevel->setObjectName(QStringLiteral("qryUserLevel"));
    qryUserLevel->SetSQL(QStringLiteral("select * from user_level order by namalevel"));

    pnlDtl->setFixedHeight(190);
    lblUsername = addLabel(pnlDtl, QStringLiteral("lblUsername"), QStringLiteral("Username"));
    edtUsername = new DBEdit(pnlDtl);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->SetDataSet(qryDaftar);
    edtUsername->SetDataField(QStringLiteral("uname"));
    chkAktif = new DBCheckBox(pnlDtl);
    chkAktif->setObjectName(QStringLiteral("chkAktif"));
    chkAktif->setText(QStringLiteral("Aktif"));
    chkAktif->ValueChecked = 1;
    chkAktif->ValueUnchecked = 0;
    chkAktif->SetDataSet(qryDaftar);
    chkAktif->SetDataField(QStringLiteral("aktif"));
    lblNama = addLabel(pnlDtl, QStringLiteral("lblNama"), QStringLiteral("Nama"));
    edtNama = new DBEdit(pnlDtl);
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->SetDataSet(qryDaftar);
    edtNama->SetDataField(QStringLiteral("nama"));
    lblKaryawan = addLabel(pnlDtl, QStringLiteral("lblKaryawan"), QStringLiteral("Karyawan"));
    btnCariKaryawan = addSearchButton(pnlDtl, QStringLiteral("btnCariKaryawan"));
    edtKaryawan = new DBEdit(pnlDtl);
    edtKaryawan->setObjectName(QStringLiteral("edtKaryawan"));
    edtKaryawan->SetDataSet(qryDaftar);
    edtKaryawan->SetDataField(QStringLiteral("namakaryawan"));
    edtKaryawan->setEnabled(false);
    lblLevelAkses = addLabel(pnlDtl, QStringLiteral("lblLevelAkses"), QStringLiteral("Level Akses"));
    btnCariUserLevel = addSearchButton(pnlDtl, QStringLiteral("btnCariUserLevel"));
    cbxLevelAkses = new DBLookupComboBox(pnlDtl);
    cbxLevelAkses->setObjectName(QStringLiteral("cbxLevelAkses"));
    cbxLevelAkses->SetDataSet(qryDaftar);
    cbxLevelAkses->SetDataField(QStringLiteral("idlevel"));
    cbxLevelAkses->SetListSource(qryUserLevel, QStringLiteral("idlevel"), QStringLiteral("namalevel"));
    lblPassword = addLabel(pnlDtl, QStringLiteral("lblPassword"), QStringLiteral("Password"));
    edtPassword = new QLineEdit(pnlDtl);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    // Typed characters show as "#"; the field never holds a stored value.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
    edtPassword->setEnabled(false);
    chkGantiPassword = new QCheckBox(QStringLiteral("Ganti Password"), pnlDtl);
    chkGantiPassword->setObjectName(QStringLiteral("chkGantiPassword"));
    chkGantiPassword->hide();

    auto *grid = new QGridLayout(pnlDtl);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnStretch(2, 1);
    grid->addWidget(lblUsername, 0, 0);
    grid->addWidget(edtUsername, 0, 1, 1, 2);
    grid->addWidget(chkAktif, 0, 3);
    grid->addWidget(lblNama, 1, 0);
    grid->addWidget(edtNama, 1, 1, 1, 3);
    grid->addWidget(lblKaryawan, 2, 0);
    grid->addWidget(btnCariKaryawan, 2, 1);
    grid->addWidget(edtKaryawan, 2, 2, 1, 2);
    grid->addWidget(lblLevelAkses, 3, 0);
    grid->addWidget(btnCariUserLevel, 3, 1);
    grid->addWidget(cbxLevelAkses, 3, 2, 1, 2);
    grid->addWidget(lblPassword, 4, 0);
    grid->addWidget(edtPassword, 4, 1, 1, 2);
    grid->addWidget(chkGantiPassword, 4, 3);
    grid->setRowStretch(5, 1);
    setTabOrder(edtUsername, chkAktif);
    setTabOrder(chkAktif, edtNama);
    setTabOrder(edtNama, btnCariKaryawan);
    setTabOrder(btnCariKaryawan, edtKaryawan);
    setTabOrder(edtKaryawan, btnCariUserLevel);
    setTabOrder(btnCariUserLevel, cbxLevelAkses);
    setTabOrder(cbxLevelAkses, edtPassword);
    setTabOrder(edtPassword, chkGantiPassword);

    GuardedConnect(chkGantiPassword, &QCheckBox::clicked, this, [this](bool) { chkGantiPasswordClick(); });
    GuardedConnect(btnCariKaryawan, &QToolButton::clicked, this, [this](bool) { btnCariKaryawanClick(); });
    GuardedConnect(btnCariUserLevel, &QToolButton::clicked, this, [this](bool) { btnCariUserLevelClick(); });
}

void TfrmDataUser::FormCreate()
{
    TfrmDataDtl::FormCreate();
    qryUserLevel->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    if (QAction *action = frmMenuUtama ? frmMenuUtama->Action(QStringLiteral("_User")) : nullptr)
        SetJudulAction(action);
    else
        SetJudul(pnlTitle, windowTitle(), nullptr, 0);
    SetHakAkses(IdMenu);
    qryUserLevel->Open();
    SetGlyph(btnCariKaryawan, 11);
    SetGlyph(btnCariUserLevel, 11);
    chkGantiPasswordClick();
}

void TfrmDataUser::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    for (const auto &[name, label] : {std::pair{"uname", "Username"}, std::pair{"nama", "Nama"}}) {
        DataField *f = qryDaftar->FieldByName(QLatin1String(name));
        f->SetDisplayLabel(QLatin1String(label));
        f->SetVisible(true);
    }
}

bool TfrmDataUser::OwnRow() const
{
    if (!qryDaftar->Active() || qryDaftar->IsEmpty() || UserLogin.IdUser == 0)
        return false;
    const DataField *id = qryDaftar->FieldByName(QStringLiteral("iduser"));
    return !id->IsNull() && id->AsInteger() == UserLogin.IdUser;
}

// --- state and data ------------------------------------------------------------------------

void TfrmDataUser::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const DataSetState state = qryDaftar->State();
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    const bool entering = editing && state != m_lastState;
    m_lastState = state;
    if (entering) {
        edtUsername->setFocus();
        edtPassword->clear();
    }
    lblPassword->setVisible(editing);
    edtPassword->setVisible(editing);
    chkGantiPassword->setVisible(state == DataSetState::Edit);
    chkGantiPassword->setChecked(state == DataSetState::Insert);
    chkGantiPasswordClick();
}

void TfrmDataUser::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    if (OwnRow()) {
        cbxLevelAkses->setEnabled(false);
        btnCariUserLevel->setEnabled(false);
    }
}

void TfrmDataUser::chkGantiPasswordClick()
{
    const bool on = chkGantiPassword->isChecked();
    edtPassword->setEnabled(on);
    QPalette pal = edtPassword->palette();
    pal.setColor(QPalette::Base, on ? edtUsername->palette().color(QPalette::Base)
                                    : palette().color(QPalette::Button));
    edtPassword->setPalette(pal);
}

// --- posting and guards -------------------------------------------------------------------

void TfrmDataUser::qryDaftarNewRecord()
{
    qryDaftar->FieldByName(QStringLiteral("aktif"))->SetValue(1);
}

void TfrmDataUser::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtUsername, QStringLiteral("Username"), edtUsername->text().trimmed().isEmpty());
    RequireField(edtNama, QStringLiteral("Nama Pengguna"), edtNama->text().trimmed().isEmpty());
    RequireField(cbxLevelAkses, QStringLiteral("Nama Level"), cbxLevelAkses->currentText().isEmpty());
    // Only the digest is kept; the typed text leaves no trace in the row.
    if (chkGantiPassword->isChecked())
        qryDaftar->FieldByName(QStringLiteral("pwd"))->SetValue(MD5Hex(edtPassword->text()));
    DataField *karyawan = qryDaftar->FieldByName(QStringLiteral("idkaryawan"));
    if (!karyawan->IsNull() && karyawan->AsInteger() == 0)
        karyawan->SetNull();
}

void TfrmDataUser::qryDaftarBeforeEdit()
{
    if (OwnRow())
        WarningMsg(QStringLiteral("User sedang aktif jadi tidak bisa diedit"), true);
    if (qryDaftar->FieldByName(QStringLiteral("iduser"))->AsInteger() == 1)
        WarningMsg(QStringLiteral("User Administrator tidak bisa diedit"), true);
}

void TfrmDataUser::qryDaftarBeforeDelete()
{
    if (OwnRow())
        WarningMsg(QStringLiteral("User sedang aktif jadi tidak bisa dihapus"), true);
    if (qryDaftar->FieldByName(QStringLiteral("iduser"))->AsInteger() == 1)
        WarningMsg(QStringLiteral("User Administrator tidak bisa dihapus"), true);
}

// --- picking ------------------------------------------------------------------------------

void TfrmDataUser::btnCariKaryawanClick()
{
    const TPilihKaryawanRoutine routine = PilihKaryawanRoutine();
    if (!routine || !Editing())
        return;
    const TPilihan picked = routine(edtKaryawan->text(), 0, QString());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->SetValue(picked.Value(QStringLiteral("idkaryawan")));
    qryDaftar->FieldByName(QStringLiteral("namakaryawan"))->SetValue(picked.Value(QStringLiteral("nama")));
}

void TfrmDataUser::btnCariUserLevelClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihDataUserLevel(cbxLevelAkses->currentText());
    if (!picked.Picked())
        return;
    // A level made in the pick window is listed only after a reload.
    if (qryUserLevel->Active())
        qryUserLevel->Refresh();
    else
        qryUserLevel->Open();
    qryDaftar->FieldByName(QStringLiteral("idlevel"))->SetValue(picked.Key);
}

bool TampilDataUser()
{
    return TampilData<TfrmDataUser>(TfrmDataUser::IdMenu);
}
