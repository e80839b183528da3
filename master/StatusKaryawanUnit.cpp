#include "StatusKaryawanUnit.h"

#include "KyFunctions.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {
constexpr int kMenuKaryawan = 4;
}

TfrmStatusKaryawan::TfrmStatusKaryawan(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmStatusKaryawan"));
    setWindowTitle(QStringLiteral("Data Status Karyawan"));
    qryDaftar->SetSQL(QStringLiteral("SELECT * FROM `mst_status_karyawan` ORDER BY `idstatuskaryawan`"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_status_karyawan (idstatuskaryawan, nama) "
                                        "VALUES (~idstatuskaryawan, ~nama)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_status_karyawan SET idstatuskaryawan = ~idstatuskaryawan, "
                                        "nama = ~nama WHERE idstatuskaryawan = ~OLD_idstatuskaryawan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_status_karyawan "
                                        "WHERE idstatuskaryawan = ~OLD_idstatuskaryawan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idstatuskaryawan"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtNama = NewDBEdit(pnlDtl, QStringLiteral("edtNama"), qryDaftar, QStringLiteral("nama"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Status"), edtNama);
    rows.Finish();
}

void TfrmStatusKaryawan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuKaryawan);
}

void TfrmStatusKaryawan::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->SetDisplayLabel(QStringLiteral("ID"));
    qryDaftar->FieldByName(QStringLiteral("nama"))->SetDisplayLabel(QStringLiteral("Nama Status"));
}

void TfrmStatusKaryawan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible())
        edtNama->setFocus();
    FWasEditing = editing;
}

void TfrmStatusKaryawan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtNama, QStringLiteral("Status Karyawan"),
                 qryDaftar->FieldByName(QStringLiteral("nama"))->AsString().trimmed().isEmpty());
}

TPilihan PilihStatusKaryawan(const QString &Cari)
{
    return PilihData<TfrmStatusKaryawan>(Cari, kMenuKaryawan,
                                         {QStringLiteral("idstatuskaryawan"), QStringLiteral("nama")});
}
