#include "PenerimaJabatan.h"

#include "DetailKaryawanUnit.h"
#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TPilihJabatan::TPilihJabatan(QWidget *parent) : QGroupBox(QStringLiteral("PENERIMA"), parent)
{
    setObjectName(QStringLiteral("grbPenerima"));
    Data = new DataSet(nullptr, this);
    Data->setObjectName(QStringLiteral("qryPilihJabatan"));
    Data->SetSQL(QStringLiteral("select * from daftarpilihjabatan order by nama"));
    // The position keeps the cursor on its row when a tick changes the row.
    Data->SetKeyFields(QStringLiteral("idjabatan"));
    Data->AfterOpen = [](DataSet &data) {
        data.FieldByName(QStringLiteral("idjabatan"))->SetVisible(false);
        data.FieldByName(QStringLiteral("nama"))->SetDisplayLabel(QStringLiteral("Jabatan"));
        data.FieldByName(QStringLiteral("pilih"))->SetDisplayLabel(QStringLiteral("Pilih"));
    };
    auto *box = new QVBoxLayout(this);
    Model = new DataSetModel(Data, this);
    Model->setObjectName(QStringLiteral("dsPilihJabatan"));
    Grid = new ListGrid(this);
    Grid->setObjectName(QStringLiteral("dbgPilihJabatan"));
    Grid->SetDataSetModel(Model);
    Grid->setItemDelegate(new TCheckBoxColumnDelegate(
        {QStringLiteral("pilih")},
        [this](const QModelIndex &index) {
            const DataField *f = Data->FindField(QStringLiteral("pilih"));
            return QList<bool>{f && Data->ValueAt(index.row(), f->Index()).toInt() == 1};
        },
        Grid));
    Grid->setEnabled(false);
    box->addWidget(Grid);
    GuardedConnect(Grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (OnKlik)
            OnKlik(index.row(), GridColumnField(Model, index.column()));
    });
}

TfrmPenerimaJabatan::TfrmPenerimaJabatan(const QString &Jenis, const QString &IdField, const QString &NamaField,
                                         QWidget *parent, QObject *owner)
    : TfrmDataDtl(parent, owner), FJenis(Jenis), FIdField(IdField), FNamaField(NamaField)
{
    grbPenerima = new TPilihJabatan(pnlDtl);
    qryPilihJabatan = grbPenerima->Data;
    dsPilihJabatan = grbPenerima->Model;
    dbgPilihJabatan = grbPenerima->Grid;
    grbPenerima->OnKlik = [this](int Row, const QString &FieldName) { dbgPilihJabatanClick(Row, FieldName); };
    connect(qryPilihJabatan, &DataSet::StateChanged, this, [this] { AturPilihJabatan(); });
}

void TfrmPenerimaJabatan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    qryPilihJabatan->SetConnection(KyDB->FDBCon);
    if (FNamaControl)
        FNamaControl->installEventFilter(this);
}

QVariant TfrmPenerimaJabatan::JabatanDipilih() const
{
    if (!qryPilihJabatan->Active() || qryPilihJabatan->IsEmpty()
        || qryPilihJabatan->FieldByName(QStringLiteral("pilih"))->AsInteger() == 0) {
        WarningMsg(QStringLiteral("Jabatan Belum Dipilih"));
        return QVariant();
    }
    return qryPilihJabatan->FieldByName(QStringLiteral("idjabatan"))->AsVariant();
}

QVariant TfrmPenerimaJabatan::IdSekarang() const
{
    const DataField *f = qryDaftar->Active() ? qryDaftar->FindField(FIdField) : nullptr;
    if (!f || f->IsNull())
        return QVariant();
    return f->AsVariant();
}

void TfrmPenerimaJabatan::BuatPilihJabatan(const QVariant &Id)
{
    // A temporary table of the connection, so that other clients' selections
    // never mix with this one's.
    KyDB->DropWorkTable(QStringLiteral("daftarpilihjabatan"));
    KyDB->ExecSQL(QStringLiteral("create temporary table daftarpilihjabatan (idjabatan int(11) not null default 0, "
                                 "nama varchar(100), pilih int(1) not null default 0)"));
    // Rows stored per employee name a position several times: one row each.
    KyDB->ExecSQL(QStringLiteral("insert into daftarpilihjabatan (idjabatan, nama, pilih) "
                                 "select a.idjabatan, a.nama, if(a.idjabatan = b.idjabatan, 1, 0) from mst_jabatan a "
                                 "left join (select distinct idjabatan from py_itemgaji_detail "
                                 "where iditemgaji = :id and jenis = :jenis) b on a.idjabatan = b.idjabatan "
                                 "order by a.nama"),
                  {{QStringLiteral("id"), Id.isValid() ? Id : QVariant(-1)}, {QStringLiteral("jenis"), FJenis}});
    KyDB->RefreshData(qryPilihJabatan, 2);
    SetelahPilihJabatan();
}

bool TfrmPenerimaJabatan::IsBawaan()
{
    if (FBawaan.isEmpty() || !qryDaftar->Active() || qryDaftar->IsEmpty())
        return false;
    // The typed name travels as a bound value, never inside the statement.
    return KyDB->GetData(QStringLiteral("select :nama in (%1)").arg(FBawaan),
                         {{QStringLiteral("nama"), qryDaftar->FieldByName(FNamaField)->AsString()}}, ftInteger)
               .toInt()
        == 1;
}

void TfrmPenerimaJabatan::UpdateActions()
{
    TfrmDataDtl::UpdateActions();
    if (IsBawaan())
        actDelete->setEnabled(false);
}

void TfrmPenerimaJabatan::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    if (!qryPilihJabatan->Connection())
        return; // before creation
    UpdateActions();
    // A move to another row (or a new one) rebuilds the selector; a change of
    // a field of the row being edited keeps the positions ticked so far.
    if (FReload == 1 && !Field)
        BuatPilihJabatan(IdSekarang());
}

bool TfrmPenerimaJabatan::BangunUlangNilai() const
{
    // Values typed for a row not stored yet, or into a detail window still
    // open, live only in the work table: rebuilding it would drop them.
    return IdSekarang().isValid() && !DetailKaryawanTerbuka();
}

void TfrmPenerimaJabatan::actEditExecute()
{
    TfrmDataDtl::actEditExecute();
    if (auto *edit = qobject_cast<QLineEdit *>(FNamaControl))
        edit->setReadOnly(IsBawaan());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(FNamaControl))
        memo->setReadOnly(IsBawaan());
}

void TfrmPenerimaJabatan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible() && FNamaControl && FNamaControl->isEnabled())
        FNamaControl->setFocus();
    FWasEditing = editing;
    AturPilihJabatan();
}

void TfrmPenerimaJabatan::AturPilihJabatan()
{
    dbgPilihJabatan->setEnabled(Editing() && isVisible());
}

bool TfrmPenerimaJabatan::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FNamaControl && event->type() == QEvent::FocusIn)
        AturPilihJabatan();
    return TfrmDataDtl::eventFilter(watched, event);
}

void TfrmPenerimaJabatan::dbgPilihJabatanClick(int Row, const QString &FieldName)
{
    if (!Editing() || FieldName.compare(QLatin1String("pilih"), Qt::CaseInsensitive) != 0 || Row < 0
        || Row >= qryPilihJabatan->RecordCount())
        return;
    dsPilihJabatan->SetCurrentRow(Row);
    const int pilih = qryPilihJabatan->FieldByName(QStringLiteral("pilih"))->AsInteger() == 0 ? 1 : 0;
    KyDB->ExecSQL(QStringLiteral("update daftarpilihjabatan set pilih = %1 where idjabatan = %2")
                      .arg(pilih)
                      .arg(qryPilihJabatan->FieldByName(QStringLiteral("idjabatan"))->AsInteger()));
    KyDB->RefreshData(qryPilihJabatan, 0);
}

void TfrmPenerimaJabatan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(FNamaControl, NamaCaption(), qryDaftar->FieldByName(FNamaField)->AsString().trimmed().isEmpty());
    FReload = 0;
}

void TfrmPenerimaJabatan::qryDaftarAfterPost()
{
    TfrmDataDtl::qryDaftarAfterPost();
    SimpanPenerima(qryDaftar->FieldByName(FIdField)->AsVariant());
    dbgPilihJabatan->setEnabled(false);
    FReload = 1;
}
