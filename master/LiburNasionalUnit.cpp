#include "LiburNasionalUnit.h"

#include "KyFunctions.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {
constexpr int kMenuLibur = 22;
}

TfrmLiburNasional::TfrmLiburNasional(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmLiburNasional"));
    setWindowTitle(QStringLiteral("Data Libur Nasional"));
    qryDaftar->SetSQL(QStringLiteral("select * from mst_liburnasional group by tanggal"));
    // No key: the written row is the one whose every value is the old one
    // (NULL-safe, so that a row with an empty column is found as well).
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_liburnasional (tanggal, keterangan, nilai) "
                                        "VALUES (~tanggal, ~keterangan, ~nilai)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_liburnasional SET tanggal = ~tanggal, keterangan = ~keterangan, "
                                        "nilai = ~nilai WHERE tanggal <=> ~OLD_tanggal "
                                        "AND keterangan <=> ~OLD_keterangan AND nilai <=> ~OLD_nilai"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_liburnasional WHERE tanggal <=> ~OLD_tanggal "
                                        "AND keterangan <=> ~OLD_keterangan AND nilai <=> ~OLD_nilai"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtTanggal = NewDBEdit(pnlDtl, QStringLiteral("edtTanggal"), qryDaftar, QStringLiteral("tanggal"));
    edtKeterangan = NewDBEdit(pnlDtl, QStringLiteral("edtKeterangan"), qryDaftar, QStringLiteral("keterangan"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Tanggal"), edtTanggal);
    rows.Add(QStringLiteral("Keterangan"), edtKeterangan);
    rows.Finish();
}

void TfrmLiburNasional::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuLibur);
    SetDatePicker({edtTanggal});
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_HariLiburNasional")));
}

void TfrmLiburNasional::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("tanggal"))->SetDisplayLabel(QStringLiteral("Tanggal"));
    qryDaftar->FieldByName(QStringLiteral("keterangan"))->SetDisplayLabel(QStringLiteral("Keterangan"));
    qryDaftar->FieldByName(QStringLiteral("nilai"))->SetVisible(false);
}

void TfrmLiburNasional::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtKeterangan, QStringLiteral("Keterangan"),
                 qryDaftar->FieldByName(QStringLiteral("keterangan"))->AsString().trimmed().isEmpty());
}

bool TampilLiburNasional()
{
    return TampilData<TfrmLiburNasional>(kMenuLibur);
}
