#include "GolonganUnit.h"

#include "KyFunctions.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {
constexpr int kMenuKaryawan = 4;
}

TfrmGolongan::TfrmGolongan(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmGolongan"));
    setWindowTitle(QStringLiteral("Data Golongan Karyawan"));
    qryDaftar->SetSQL(QStringLiteral("SELECT * FROM `mst_golongan`"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_golongan (idgolongan, nama) "
                                        "VALUES (~idgolongan, ~nama)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_golongan SET idgolongan = ~idgolongan, "
                                        "nama = ~nama WHERE idgolongan = ~OLD_idgolongan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_golongan "
                                        "WHERE idgolongan = ~OLD_idgolongan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idgolongan"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtNama = NewDBEdit(pnlDtl, QStringLiteral("edtNama"), qryDaftar, QStringLiteral("nama"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Golongan"), edtNama);
    rows.Finish();
}

void TfrmGolongan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuKaryawan);
}

void TfrmGolongan::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("idgolongan"))->SetDisplayLabel(QStringLiteral("ID"));
    qryDaftar->FieldByName(QStringLiteral("nama"))->SetDisplayLabel(QStringLiteral("Nama Golongan"));
}

void TfrmGolongan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible())
        edtNama->setFocus();
    FWasEditing = editing;
}

void TfrmGolongan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtNama, QStringLiteral("Golongan"),
                 qryDaftar->FieldByName(QStringLiteral("nama"))->AsString().trimmed().isEmpty());
}

TPilihan PilihGolongan(const QString &Cari)
{
    return PilihData<TfrmGolongan>(Cari, kMenuKaryawan,
                                   {QStringLiteral("idgolongan"), QStringLiteral("nama")});
}
