#include "JabatanUnit.h"

#include "DepartemenUnit.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

#include <QToolButton>

namespace {
constexpr int kMenuKaryawan = 4;
}

TfrmJabatan::TfrmJabatan(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmJabatan"));
    setWindowTitle(QStringLiteral("Data Jabatan"));
    qryDaftar->SetSQL(QStringLiteral("SELECT d.namadepartemen, j.* FROM mst_jabatan j "
                                     "LEFT JOIN mst_departemen d ON d.iddepartemen = j.iddepartemen "
                                     "ORDER BY d.namadepartemen"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral(
        "INSERT INTO mst_jabatan (idjabatan, nama, level, iddepartemen, kelompok, minshift, harikerjastandar) "
        "VALUES (~idjabatan, ~nama, ~level, ~iddepartemen, ~kelompok, ~minshift, ~harikerjastandar)"));
    update->SetModifySQL(QStringLiteral(
        "UPDATE mst_jabatan SET idjabatan = ~idjabatan, nama = ~nama, level = ~level, iddepartemen = ~iddepartemen, "
        "kelompok = ~kelompok, minshift = ~minshift, harikerjastandar = ~harikerjastandar "
        "WHERE idjabatan = ~OLD_idjabatan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan = ~OLD_idjabatan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idjabatan"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtNama = NewDBEdit(pnlDtl, QStringLiteral("edtNama"), qryDaftar, QStringLiteral("nama"));
    edtLevel = NewDBEdit(pnlDtl, QStringLiteral("edtLevel"), qryDaftar, QStringLiteral("level"));
    edtNamaDepartemen = NewDBEdit(pnlDtl, QStringLiteral("edtNamaDepartemen"), qryDaftar,
                                  QStringLiteral("namadepartemen"));
    btnDepartemen = NewPickButton(pnlDtl, QStringLiteral("btnDepartemen"));
    cbxKelompok = new DBComboBox(pnlDtl);
    cbxKelompok->setObjectName(QStringLiteral("cbxKelompok"));
    cbxKelompok->addItems({QStringLiteral("Medis"), QStringLiteral("Non Medis")});
    cbxKelompok->SetDataSet(qryDaftar);
    cbxKelompok->SetDataField(QStringLiteral("kelompok"));
    cbxKelompok->SetMatchIgnoringCase(true);
    edtMinShift = NewDBEdit(pnlDtl, QStringLiteral("edtMinShift"), qryDaftar, QStringLiteral("minshift"));
    edtHariKerjaStandar = NewDBEdit(pnlDtl, QStringLiteral("edtHariKerjaStandar"), qryDaftar,
                                    QStringLiteral("harikerjastandar"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Jabatan"), edtNama);
    rows.Add(QStringLiteral("Level Jabatan"), edtLevel);
    rows.Add(QStringLiteral("Nama Departemen"), edtNamaDepartemen, btnDepartemen);
    rows.Add(QStringLiteral("Kelompok"), cbxKelompok);
    rows.Add(QStringLiteral("Min Shift Dalam 1 Periode Gaji"), edtMinShift);
    rows.Add(QStringLiteral("Hari Kerja Standar (hari)"), edtHariKerjaStandar);
    rows.Finish();
    GuardedConnect(btnDepartemen, &QToolButton::clicked, this, [this](bool) { btnDepartemenClick(); });
}

void TfrmJabatan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuKaryawan);
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Jabatan")));
}

void TfrmJabatan::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    const std::pair<const char *, const char *> columns[] = {{"namadepartemen", "Departemen"},
                                                              {"nama", "Nama Jabatan"},
                                                              {"level", "Level Jabatan"},
                                                              {"minshift", "Min Shift"}};
    for (const auto &[name, label] : columns) {
        DataField *field = qryDaftar->FieldByName(QLatin1String(name));
        field->SetDisplayLabel(QLatin1String(label));
        field->SetVisible(true);
    }
}

void TfrmJabatan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    // The department's name is only ever picked, never typed.
    edtNamaDepartemen->setReadOnly(true);
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible())
        edtNama->setFocus();
    FWasEditing = editing;
}

void TfrmJabatan::btnDepartemenClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihDepartemen(qryDaftar->FieldByName(QStringLiteral("namadepartemen"))->AsString());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("iddepartemen"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("namadepartemen"))->SetValue(picked.Value(QStringLiteral("namadepartemen")));
}

void TfrmJabatan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    auto blank = [this](const char *name) {
        return qryDaftar->FieldByName(QLatin1String(name))->AsString().trimmed().isEmpty();
    };
    RequireField(edtNama, QStringLiteral("Nama Jabatan"), blank("nama"));
    RequireField(edtLevel, QStringLiteral("Level Jabatan"), blank("level"));
    RequireField(edtNamaDepartemen, QStringLiteral("Departemen"), blank("iddepartemen"));
}

bool TampilJabatan()
{
    return TampilData<TfrmJabatan>(kMenuKaryawan);
}

TPilihan PilihJabatan(const QString &Cari)
{
    return PilihData<TfrmJabatan>(Cari, kMenuKaryawan,
                                  {QStringLiteral("idjabatan"), QStringLiteral("nama"), QStringLiteral("level"),
                                   QStringLiteral("iddepartemen"), QStringLiteral("namadepartemen"),
                                   QStringLiteral("minshift")});
}
