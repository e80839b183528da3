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
    // The ticked ids travel as one bound text ("3,5"); the server only marks
    // the rows, the ticks themselves stay in FTerpilih.
    Data->SetParamChar(QLatin1Char(':'));
    Data->SetSQL(QStringLiteral("select idjabatan, nama, if(find_in_set(idjabatan, :pilih) > 0, 1, 0) as pilih "
                                "from mst_jabatan order by nama"));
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

void TPilihJabatan::Tampilkan(int Mode)
{
    QStringList ids;
    for (int id : std::as_const(FTerpilih))
        ids << QString::number(id);
    Data->SetParam(QStringLiteral("pilih"), ids.join(QLatin1Char(',')));
    KyDB->RefreshData(Data, Mode);
}

void TPilihJabatan::Isi(const QList<int> &Ids)
{
    FTerpilih = Ids;
    Tampilkan(2);
}

void TPilihJabatan::IsiTersimpan(const QVariant &Id, const QString &Jenis)
{
    QList<int> ids;
    if (Id.isValid() && !Id.isNull()) {
        DataSet stored(Data->Connection());
        stored.SetParamChar(QLatin1Char(':'));
        stored.SetSQL(QStringLiteral("select distinct idjabatan from py_itemgaji_detail "
                                     "where iditemgaji = :id and jenis = :jenis"));
        stored.SetParam(QStringLiteral("id"), Id);
        stored.SetParam(QStringLiteral("jenis"), Jenis);
        stored.Open();
        for (stored.First(); !stored.Eof(); stored.Next())
            ids << stored.Field(0)->AsInteger();
    }
    Isi(ids);
}

void TPilihJabatan::Balik(int Row)
{
    if (!Data->Active() || Row < 0 || Row >= Data->RecordCount())
        return;
    Model->SetCurrentRow(Row);
    const int id = Data->FieldByName(QStringLiteral("idjabatan"))->AsInteger();
    if (!FTerpilih.removeAll(id))
        FTerpilih << id;
    Tampilkan(0);
}

QList<int> TPilihJabatan::Terpilih() const
{
    QList<int> out;
    if (!Data->Active())
        return out;
    const int id = Data->FieldByName(QStringLiteral("idjabatan"))->Index();
    for (int row = 0; row < Data->RecordCount(); ++row) {
        const int value = Data->ValueAt(row, id).toInt();
        if (FTerpilih.contains(value))
            out << value;
    }
    return out;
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
    grbPenerima->IsiTersimpan(Id, FJenis);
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
    grbPenerima->Balik(Row);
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
