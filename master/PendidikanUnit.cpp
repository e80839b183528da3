#include "PendidikanUnit.h"

#include "KyFunctions.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {
constexpr int kMenuKaryawan = 4;
}

TfrmPendidikan::TfrmPendidikan(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmPendidikan"));
    setWindowTitle(QStringLiteral("Data Pendidikan"));
    qryDaftar->SetSQL(QStringLiteral("SELECT * FROM `mst_pendidikan`"));
    // Every column is named, the description too: an empty one reaches the
    // server as NULL, which the table refuses.
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_pendidikan (idpddkn, nama, keterangan) "
                                        "VALUES (~idpddkn, ~nama, ~keterangan)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_pendidikan SET idpddkn = ~idpddkn, nama = ~nama, "
                                        "keterangan = ~keterangan WHERE idpddkn = ~OLD_idpddkn"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_pendidikan WHERE idpddkn = ~OLD_idpddkn"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idpddkn"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtNama = NewDBEdit(pnlDtl, QStringLiteral("edtNama"), qryDaftar, QStringLiteral("nama"));
    edtKeterangan = NewDBEdit(pnlDtl, QStringLiteral("edtKeterangan"), qryDaftar, QStringLiteral("keterangan"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Pendidikan"), edtNama);
    rows.Add(QStringLiteral("Keterangan"), edtKeterangan);
    rows.Finish();
}

void TfrmPendidikan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuKaryawan);
}

void TfrmPendidikan::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("idpddkn"))->SetDisplayLabel(QStringLiteral("ID"));
    qryDaftar->FieldByName(QStringLiteral("nama"))->SetDisplayLabel(QStringLiteral("Nama Pendidikan"));
    qryDaftar->FieldByName(QStringLiteral("keterangan"))->SetDisplayLabel(QStringLiteral("Keterangan"));
}

void TfrmPendidikan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible())
        edtNama->setFocus();
    FWasEditing = editing;
}

void TfrmPendidikan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtNama, QStringLiteral("Nama Pendidikan"),
                 qryDaftar->FieldByName(QStringLiteral("nama"))->AsString().trimmed().isEmpty());
}

TPilihan PilihPendidikan(const QString &Cari)
{
    return PilihData<TfrmPendidikan>(Cari, kMenuKaryawan,
                                     {QStringLiteral("idpddkn"), QStringLiteral("nama"), QStringLiteral("keterangan")});
}
