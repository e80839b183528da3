#include "HitunganPerShiftUnit.h"

#include "DataRoutines.h"
#include "KyDBModule.h"
#include "dbconnection.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyTransaction.h"
#include "MasterControls.h"
#include "PenerimaJabatan.h"
#include "dataset.h"
#include "datafield.h"
#include "datacontrols.h"
#include "datasetmodel.h"
#include "listgrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
/// The width of hitungpershift.idjabatan: a longer list would be cut off by
/// the server and could then name a position that was never ticked.
constexpr int kPanjangDaftarJabatan = 200;
const QString kPilihJabatanKosong = QStringLiteral("Jabatan penerima belum dipilih");
const QString kPilihJabatanPanjang =
    QStringLiteral("Jabatan penerima yang dipilih terlalu banyak, kurangi pilihan jabatan");
} // namespace

TfrmHitunganPerShift::TfrmHitunganPerShift(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmHitunganPerShift"));
    setWindowTitle(QStringLiteral("Hitungan Per Shift"));
    qryDaftar->SetSQL(QStringLiteral("select * from daftarstatuspendidikan"));
    // The list's rows are written to the work table; the store copies them
    // into hitungpershift (qryDaftarAfterPost).
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral(
        "insert into daftarstatuspendidikan (idhitung, idstatuskaryawan, idpendidikan, namastatuskaryawan, "
        "namapendidikan, pershift, lembur, idjabatan) values (~idhitung, ~idstatuskaryawan, ~idpendidikan, "
        "~namastatuskaryawan, ~namapendidikan, ~pershift, ~lembur, ~idjabatan)"));
    update->SetModifySQL(QStringLiteral(
        "update daftarstatuspendidikan set idstatuskaryawan = ~idstatuskaryawan, idpendidikan = ~idpendidikan, "
        "pershift = ~pershift, lembur = ~lembur, idjabatan = ~idjabatan where idhitung = ~OLD_idhitung"));
    update->SetDeleteSQL(QStringLiteral("delete from daftarstatuspendidikan where idhitung = ~OLD_idhitung"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->OnNewRecord = [](DataSet &data) {
        data.FieldByName(QStringLiteral("idhitung"))->SetValue(0);
        data.FieldByName(QStringLiteral("pershift"))->SetValue(0);
        data.FieldByName(QStringLiteral("lembur"))->SetValue(0);
    };

    qryStatusKaryawan = new DataSet(nullptr, this);
    qryStatusKaryawan->setObjectName(QStringLiteral("qryStatusKaryawan"));
    qryStatusKaryawan->SetSQL(QStringLiteral("select idstatuskaryawan, nama from mst_status_karyawan"));
    qryPendidikan = new DataSet(nullptr, this);
    qryPendidikan->setObjectName(QStringLiteral("qryPendidikan"));
    qryPendidikan->SetSQL(QStringLiteral("select idpddkn, nama from mst_pendidikan"));
    cbxStatusKaryawan = new DBLookupComboBox(pnlDtl);
    cbxStatusKaryawan->setObjectName(QStringLiteral("cbxStatusKaryawan"));
    cbxStatusKaryawan->SetDataSet(qryDaftar);
    cbxStatusKaryawan->SetDataField(QStringLiteral("idstatuskaryawan"));
    cbxStatusKaryawan->SetListSource(qryStatusKaryawan, QStringLiteral("idstatuskaryawan"), QStringLiteral("nama"));
    cbxStatusKaryawan->setMaxVisibleItems(50);
    cbxPendidikan = new DBLookupComboBox(pnlDtl);
    cbxPendidikan->setObjectName(QStringLiteral("cbxPendidikan"));
    cbxPendidikan->SetDataSet(qryDaftar);
    cbxPendidikan->SetDataField(QStringLiteral("idpendidikan"));
    cbxPendidikan->SetListSource(qryPendidikan, QStringLiteral("idpddkn"), QStringLiteral("nama"));
    cbxPendidikan->setMaxVisibleItems(50);
    edtPerShift = NewDBEdit(pnlDtl, QStringLiteral("edtPerShift"), qryDaftar, QStringLiteral("pershift"));
    edtLembur = NewDBEdit(pnlDtl, QStringLiteral("edtLembur"), qryDaftar, QStringLiteral("lembur"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Status Karyawan"), cbxStatusKaryawan);
    rows.Add(QStringLiteral("Pendidikan"), cbxPendidikan);
    rows.Add(QStringLiteral("Nilai Per Shift"), edtPerShift);
    rows.Add(QStringLiteral("Nilai Lembur"), edtLembur);

    auto *penerima = new TPilihJabatan(pnlDtl);
    grbPenerima = penerima;
    qryPilihJabatan = penerima->Data;
    dsPilihJabatan = penerima->Model;
    dbgPilihJabatan = penerima->Grid;
    penerima->OnKlik = [this](int Row, const QString &FieldName) {
        if (FieldName.compare(QLatin1String("pilih"), Qt::CaseInsensitive) == 0)
            TogglePilih(Row);
    };
    rows.Grid()->addWidget(penerima, rows.Grid()->rowCount(), 0, 1, -1);
    rows.Finish();

    GuardedConnect(actOnDelete, &QAction::triggered, this, [this](bool) { HapusRate(); });
}

void TfrmHitunganPerShift::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(IdMenu);
    FReload = 1;
    qryStatusKaryawan->SetConnection(KyDB->FDBCon);
    qryPendidikan->SetConnection(KyDB->FDBCon);
    qryPilihJabatan->SetConnection(KyDB->FDBCon);
    IsiPilihJabatan();
}

void TfrmHitunganPerShift::OpenData()
{
    IsiDaftar();
    KyDB->RefreshData(qryStatusKaryawan, 2);
    KyDB->RefreshData(qryPendidikan, 2);
    TfrmDataDtl::OpenData();
}

void TfrmHitunganPerShift::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    const QList<QPair<QString, QString>> shown{{QStringLiteral("namastatuskaryawan"), QStringLiteral("Status")},
                                               {QStringLiteral("namapendidikan"), QStringLiteral("Pendidikan")},
                                               {QStringLiteral("pershift"), QStringLiteral("Per Shift")},
                                               {QStringLiteral("lembur"), QStringLiteral("Lembur")}};
    for (const auto &c : shown) {
        DataField *f = qryDaftar->FieldByName(c.first);
        f->SetDisplayLabel(c.second);
        f->SetVisible(true);
    }
}

void TfrmHitunganPerShift::IsiDaftar()
{
    KyDB->DropWorkTable(QStringLiteral("daftarstatuspendidikan"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table daftarstatuspendidikan (idhitung int(11), idstatuskaryawan int(11), "
        "idpendidikan int(11), namastatuskaryawan varchar(100), namapendidikan varchar(100), "
        "pershift decimal(19,4), lembur decimal(19,4), idjabatan varchar(200))"));
    KyDB->ExecSQL(QStringLiteral(
        "insert into daftarstatuspendidikan (idhitung, idstatuskaryawan, idpendidikan, namastatuskaryawan, "
        "namapendidikan, pershift, lembur, idjabatan) "
        "select h.idhitung, h.idstatuskaryawan, h.idpendidikan, s.nama, p.nama, h.pershift, h.lembur, h.idjabatan "
        "from hitungpershift h left join mst_status_karyawan s on s.idstatuskaryawan = h.idstatuskaryawan "
        "left join mst_pendidikan p on p.idpddkn = h.idpendidikan order by s.nama, p.nama"));
}

void TfrmHitunganPerShift::IsiPilihJabatan()
{
    // The stored list holds ids only; anything else in it selects nothing.
    QList<int> ids;
    for (const QString &part : FJabatan.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    grbPenerima->Isi(ids);
}

void TfrmHitunganPerShift::TogglePilih(int Row)
{
    if (!Editing())
        return;
    grbPenerima->Balik(Row);
}

void TfrmHitunganPerShift::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    dbgPilihJabatan->setEnabled(Editing());
}

void TfrmHitunganPerShift::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    // Only another row (not a value typed into this one) rebuilds the
    // selector, so that ticks made while editing stay.
    if (Field || FReload != 1 || !qryDaftar->Active() || !KyDB->FDBCon)
        return;
    const DataField *jabatan = qryDaftar->FindField(QStringLiteral("idjabatan"));
    FJabatan = jabatan && !qryDaftar->IsEmpty() ? jabatan->AsString() : QString();
    IsiPilihJabatan();
}

void TfrmHitunganPerShift::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    KyDB->ExecSQL(QStringLiteral("delete from hitungpershift where pershift <= 0 and lembur <= 0"));
    RequireField(cbxStatusKaryawan, QStringLiteral("Status Karyawan"),
                 qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->IsNull());
    RequireField(cbxPendidikan, QStringLiteral("Pendidikan Karyawan"),
                 qryDaftar->FieldByName(QStringLiteral("idpendidikan"))->IsNull());
    QStringList ids;
    for (int id : grbPenerima->Terpilih())
        ids << QString::number(id);
    const QString jabatan = ids.join(QLatin1Char(','));
    if (jabatan.isEmpty()) {
        dbgPilihJabatan->setFocus();
        ErrorMsg(kPilihJabatanKosong, true);
    }
    if (jabatan.size() > kPanjangDaftarJabatan) {
        dbgPilihJabatan->setFocus();
        ErrorMsg(kPilihJabatanPanjang, true);
    }
    FJabatan = jabatan;
    // Emptied amounts are stored as 0.
    for (const QString &name : {QStringLiteral("pershift"), QStringLiteral("lembur")}) {
        DataField *f = qryDaftar->FieldByName(name);
        if (f->IsNull())
            f->SetValue(0);
    }
    qryDaftar->FieldByName(QStringLiteral("idjabatan"))->SetValue(jabatan);
    const DataField *id = qryDaftar->FieldByName(QStringLiteral("idhitung"));
    FIdHitung = id->IsNull() ? QVariant(0) : id->AsVariant();
    FIdStatus = qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->AsVariant();
    FIdPendidikan = qryDaftar->FieldByName(QStringLiteral("idpendidikan"))->AsVariant();
    FPerShift = qryDaftar->FieldByName(QStringLiteral("pershift"))->AsDecimal();
    FLembur = qryDaftar->FieldByName(QStringLiteral("lembur"))->AsDecimal();
    FReload = 0;
}

void TfrmHitunganPerShift::qryDaftarAfterPost()
{
    // The selector stays as it is until the rate is in hitungpershift: the
    // list's refresh must not replace the position list being stored.
    TfrmDataDtl::qryDaftarAfterPost();
    const bool baru = FIdHitung.toLongLong() == 0;
    QVariantMap values{{QStringLiteral("idstatuskaryawan"), FIdStatus.toString()},
                       {QStringLiteral("idpendidikan"), FIdPendidikan.toString()},
                       {QStringLiteral("idjabatan"), FJabatan},
                       {QStringLiteral("pershift"), FPerShift},
                       {QStringLiteral("lembur"), FLembur}};
    // The old row goes and the new one comes in one transaction: a failing
    // insert leaves the rate as it was.
    {
        const auto reload = qScopeGuard([this] { FReload = 1; });
        TKyTransaction transaksi;
        KyDB->ExecSQL(QStringLiteral("delete from hitungpershift where idhitung = :idhitung"),
                      {{QStringLiteral("idhitung"), FIdHitung}});
        if (baru) {
            KyDB->ExecSQL(QStringLiteral("insert into hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, "
                                         "pershift, lembur) values (:idstatuskaryawan, :idpendidikan, :idjabatan, "
                                         ":pershift, :lembur)"),
                          values);
        } else {
            values.insert(QStringLiteral("idhitung"), FIdHitung);
            KyDB->ExecSQL(QStringLiteral("insert into hitungpershift (idhitung, idstatuskaryawan, idpendidikan, "
                                         "idjabatan, pershift, lembur) values (:idhitung, :idstatuskaryawan, "
                                         ":idpendidikan, :idjabatan, :pershift, :lembur)"),
                          values);
        }
        transaksi.Commit();
    }
    IsiDaftar();
    KyDB->RefreshData(qryDaftar, 2);
    if (!baru)
        qryDaftar->Locate(QStringLiteral("idhitung"), FIdHitung);
}

void TfrmHitunganPerShift::HapusRate()
{
    const QVariant id = qryDaftar->FieldByName(QStringLiteral("idhitung"))->AsVariant();
    KyDB->ExecSQL(QStringLiteral("delete from hitungpershift where idhitung = :idhitung"),
                  {{QStringLiteral("idhitung"), id}});
    qryDaftar->Delete();
}

bool TampilHitunganPerShift()
{
    return TampilData<TfrmHitunganPerShift>(TfrmHitunganPerShift::IdMenu);
}
