/*
 * Manages the departments of mst_departemen, each with a name and a device chosen from att_device.
 * The list's insert, update and delete statements are keyed by the department id as it was read.
 * The device lookup reads its own query, connected in FormCreate and refreshed with the list. The
 * built-in departments (id 2 or lower), and a row without an id, cannot be edited or deleted. A
 * name that is empty after trimming stops a post.
 */
#include "DepartemenUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "MasterControls.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {
// The menu number for access rights and for TampilData and PilihData.
constexpr int kMenuDepartemen = 5;
/// Departments up to this id are the built-in ones.
constexpr int kDepartemenBawaan = 2;
} // namespace

TfrmDepartemen::TfrmDepartemen(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmDepartemen"));
    setWindowTitle(QStringLiteral("Presensi & Payroll - Departemen"));
    qryDaftar->SetSQL(QStringLiteral("select * from mst_departemen"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_departemen (iddepartemen, namadepartemen, iddevice) "
                                        "VALUES (~iddepartemen, ~namadepartemen, ~iddevice)"));
    // The id itself can be changed: the row is found by ~OLD_iddepartemen, the value it was read
    // with.
    update->SetModifySQL(QStringLiteral("UPDATE mst_departemen SET iddepartemen = ~iddepartemen, "
                                        "namadepartemen = ~namadepartemen, iddevice = ~iddevice "
                                        "WHERE iddepartemen = ~OLD_iddepartemen"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_departemen WHERE iddepartemen = ~OLD_iddepartemen"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("iddepartemen"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    qryDevice = new DataSet(nullptr, this);
    qryDevice->setObjectName(QStringLiteral("qryDevice"));
    qryDevice->SetSQL(QStringLiteral("SELECT idDevice,deviceName FROM `att_device`"));

    edtNamaDepartemen = NewDBEdit(pnlDtl, QStringLiteral("edtNamaDepartemen"), qryDaftar,
                                  QStringLiteral("namadepartemen"));
    cbxDevice = new DBLookupComboBox(pnlDtl);
    cbxDevice->setObjectName(QStringLiteral("cbxDevice"));
    cbxDevice->SetDataSet(qryDaftar);
    cbxDevice->SetDataField(QStringLiteral("iddevice"));
    // The key and display names match the case of the query's column list.
    cbxDevice->SetListSource(qryDevice, QStringLiteral("idDevice"), QStringLiteral("deviceName"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Departemen"), edtNamaDepartemen);
    rows.Add(QStringLiteral("Nama Device"), cbxDevice);
    rows.Finish();
}

void TfrmDepartemen::FormCreate()
{
    TfrmDataDtl::FormCreate();
    qryDevice->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    SetHakAkses(kMenuDepartemen);
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Departement")));
}

void TfrmDepartemen::OpenData()
{
    TfrmDataDtl::OpenData();
    KyDB->RefreshData(qryDevice, 2);
}

void TfrmDepartemen::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    DataField *nama = qryDaftar->FieldByName(QStringLiteral("namadepartemen"));
    nama->SetDisplayLabel(QStringLiteral("Nama Departemen"));
    nama->SetVisible(true);
}

void TfrmDepartemen::UpdateActions()
{
    TfrmDataDtl::UpdateActions();
    // The built-in departments stay as they are; a new row without an id yet
    // is no department to change either.
    DataField *id = qryDaftar->Active() ? qryDaftar->FindField(QStringLiteral("iddepartemen")) : nullptr;
    // The guard covers a closed list, an empty list and a null id. For example, id 2 disables edit
    // and delete, while id 3 leaves the base's choice. This code only disables actions; it never
    // enables them.
    const bool bawaan = !id || qryDaftar->IsEmpty() || id->IsNull() || id->AsInteger() <= kDepartemenBawaan;
    if (bawaan) {
        actEdit->setEnabled(false);
        actDelete->setEnabled(false);
    }
}

void TfrmDepartemen::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    // The name is required. The third argument is the failing condition.
    RequireField(edtNamaDepartemen, QStringLiteral("Nama Departemen"),
                 qryDaftar->FieldByName(QStringLiteral("namadepartemen"))->AsString().trimmed().isEmpty());
}

bool TampilDepartemen()
{
    return TampilData<TfrmDepartemen>(kMenuDepartemen);
}

TPilihan PilihDepartemen(const QString &Cari)
{
    // The pick result holds these two columns.
    return PilihData<TfrmDepartemen>(Cari, kMenuDepartemen, {QStringLiteral("idDepartemen"),
                                                             QStringLiteral("namadepartemen")});
}
