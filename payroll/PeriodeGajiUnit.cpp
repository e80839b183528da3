#include "PeriodeGajiUnit.h"

#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "ShowRoutines.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TPeriodeSetting HitungPeriodeGaji(int Mulai, int Selesai)
{
    // Days outside 1..31 would give the payroll run no date to start or end
    // on; they are kept within the month's possible days.
    TPeriodeSetting p;
    p.Mulai = qBound(1, Mulai, 31);
    p.Selesai = qBound(1, Selesai, 31);
    p.Berikutnya = p.Mulai >= p.Selesai ? 1 : 0;
    return p;
}

// --- pay period ---------------------------------------------------------------------------

TfrmPeriodeGaji::TfrmPeriodeGaji(QWidget *parent, QObject *owner) : TfrmDialog(parent, owner)
{
    setObjectName(QStringLiteral("frmPeriodeGaji"));
    setWindowTitle(QStringLiteral("Periode Gaji"));
    auto *form = new QFormLayout(pnlData);
    edtMulai = new QSpinBox(pnlData);
    edtMulai->setObjectName(QStringLiteral("edtMulai"));
    edtSelesai = new QSpinBox(pnlData);
    edtSelesai->setObjectName(QStringLiteral("edtSelesai"));
    for (QSpinBox *box : {edtMulai, edtSelesai}) {
        // The boxes take any whole number; OK brings it into the month.
        box->setRange(-999, 999);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
    }
    chkBerikutnya = new QCheckBox(QStringLiteral("Bulan Berikutnya"), pnlData);
    chkBerikutnya->setObjectName(QStringLiteral("chkBerikutnya"));
    form->addRow(QStringLiteral("Tanggal Mulai"), edtMulai);
    form->addRow(QStringLiteral("Tanggal Selesai"), edtSelesai);
    form->addRow(QString(), chkBerikutnya);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

void TfrmPeriodeGaji::FormCreate()
{
    TfrmDialog::FormCreate();
    SetJudul(pnlTitle, QStringLiteral("Periode Gaji"), nullptr, 0);
}

bool TfrmPeriodeGaji::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    // The end day is the last value typed: "Bulan Berikutnya" follows from
    // the two days when OK stores them, so Enter there stores the period.
    const bool enter = (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)
        && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && (Target == edtSelesai || edtSelesai->isAncestorOf(Target))) {
        btnOK->click();
        return true;
    }
    return TfrmDialog::FormKeyPress(Target, Key);
}

void TfrmPeriodeGaji::LoadPeriode()
{
    const QVariant row = KyDB->GetData(QStringLiteral("select mulai, selesai, berikutnya from mst_periodegaji"), ftString);
    const QVariantList values = row.toList();
    if (values.size() == 3) {
        edtMulai->setValue(values.at(0).toInt());
        edtSelesai->setValue(values.at(1).toInt());
        FBerikutnya = values.at(2).toInt() == 1 ? 1 : 0;
    } else {
        edtMulai->setValue(1);
        edtSelesai->setValue(1);
        FBerikutnya = 1;
    }
    chkBerikutnya->setChecked(FBerikutnya == 1);
}

void TfrmPeriodeGaji::btnOKClick()
{
    const TPeriodeSetting p = HitungPeriodeGaji(edtMulai->value(), edtSelesai->value());
    edtMulai->setValue(p.Mulai);
    edtSelesai->setValue(p.Selesai);
    chkBerikutnya->setChecked(p.Berikutnya == 1);
    FBerikutnya = p.Berikutnya;
    KyDB->ExecSQL(QStringLiteral("delete from mst_periodegaji"));
    KyDB->ExecSQL(QStringLiteral("replace into mst_periodegaji (mulai,selesai, berikutnya) values (%1,%2, %3 )")
                      .arg(QuoteStr(QString::number(p.Mulai)), QuoteStr(QString::number(p.Selesai)))
                      .arg(p.Berikutnya));
    accept();
}

// --- base salary --------------------------------------------------------------------------

TfrmGajiPokok::TfrmGajiPokok(QWidget *parent, QObject *owner) : TfrmDialog(parent, owner)
{
    setObjectName(QStringLiteral("frmGajiPokok"));
    setWindowTitle(QStringLiteral("Gaji Pokok"));
    resize(640, 480);
    qryKaryawan = new DataSet(KyDB->FDBCon, this);
    qryKaryawan->setObjectName(QStringLiteral("qryKaryawan"));
    qryKaryawan->SetParamChar(QLatin1Char('~'));
    qryKaryawan->SetSQL(QStringLiteral("select * from mst_karyawan"));
    qryKaryawan->SetKeyFields(QStringLiteral("idkaryawan"));
    auto *update = new UpdateSql(this);
    update->SetModifySQL(
        QStringLiteral("update mst_karyawan set gajipokok = ~gajipokok where idkaryawan = ~OLD_idkaryawan"));
    qryKaryawan->SetUpdateObject(update);
    qryKaryawan->AfterOpen = [](DataSet &data) {
        for (DataField *f : data.Fields())
            f->SetVisible(false);
        const QList<QPair<QString, QString>> shown{{QStringLiteral("nik"), QStringLiteral("NIK")},
                                                   {QStringLiteral("nama"), QStringLiteral("Nama")},
                                                   {QStringLiteral("gajipokok"), QStringLiteral("Gaji Pokok")}};
        for (const auto &c : shown) {
            DataField *f = data.FieldByName(c.first);
            f->SetDisplayLabel(c.second);
            f->SetVisible(true);
        }
        SetDisplayFormats(data, {QStringLiteral("gajipokok")}, {QStringLiteral(",0")});
        for (DataField *f : data.Fields())
            f->SetDisplayTextFunc([](const DataField &field, const QVariant &v) {
                return field.DisplayFormat().isEmpty() ? DataField::TextOf(field.Type(), v)
                                                       : FormatByDisplayFormat(field.DisplayFormat(), v);
            });
    };

    // Only the salary is edited in the cell, and the salary is all a row
    // changes: a salary typed is written to the employee as soon as the cell
    // is left (Enter, a click elsewhere, OK). A blank salary is stored empty;
    // one typed again unchanged leaves the row as it is.
    dsKaryawan = new DataSetModel(qryKaryawan, this);
    dsKaryawan->setObjectName(QStringLiteral("dsKaryawan"));
    dsKaryawan->SetEditableFields({QStringLiteral("gajipokok")});
    dsKaryawan->OnFieldEdited = [](DataField &field, const QVariant &value) {
        const QString text = value.toString().trimmed();
        if (text == field.AsDecimal() || text == field.AsString())
            return false;
        field.Owner()->Edit();
        field.SetValue(text.isEmpty() ? QVariant() : QVariant(text));
        field.Owner()->Post();
        return false;
    };
    auto *grid = new ListGrid(pnlData);
    grid->setObjectName(QStringLiteral("dbgKaryawan"));
    grid->SetDataSetModel(dsKaryawan);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    dbgKaryawan = grid;
    auto *layout = new QVBoxLayout(pnlData);
    layout->addWidget(grid);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
}

void TfrmGajiPokok::FormCreate()
{
    TfrmDialog::FormCreate();
    SetJudul(pnlTitle, QStringLiteral("Gaji Pokok"), nullptr, 0);
}

void TfrmGajiPokok::OpenData()
{
    KyDB->RefreshData(qryKaryawan, 2);
}

void TfrmGajiPokok::btnOKClick()
{
    // The salary still being typed is kept, as leaving the cell would keep it.
    CommitCellEditor(dbgKaryawan);
    if (qryKaryawan->Active())
        qryKaryawan->CheckBrowseMode();
    accept();
}

bool TfrmGajiPokok::FormKeyPress(QWidget *Target, QKeyEvent *Key)
{
    // Enter in a salary being typed writes it and goes down to the next
    // employee's salary, as in a spreadsheet; the dialog stays open.
    const bool enter = (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)
        && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && CellEditorView(Target) == dbgKaryawan) {
        const QModelIndex cell = dbgKaryawan->currentIndex();
        CommitCellEditor(dbgKaryawan);
        const QModelIndex below = cell.sibling(cell.row() + 1, cell.column());
        if (below.isValid())
            dbgKaryawan->setCurrentIndex(below);
        dbgKaryawan->setFocus();
        return true;
    }
    return TfrmDialog::FormKeyPress(Target, Key);
}

// --- show routines ------------------------------------------------------------------------

namespace {

template<typename T>
bool ShowModalDialog(const std::function<void(T *)> &Prepare)
{
    if (!CekHakTampil(T::IdMenu))
        return false;
    static QPointer<T> instance;
    if (instance)
        return false; // already showing
    instance = CreateForm<T>();
    QPointer<T> form = instance;
    try {
        Prepare(form);
    } catch (...) {
        delete form.data();
        throw;
    }
    const int result = form->exec();
    if (form)
        form->deleteLater();
    return result == QDialog::Accepted;
}

} // namespace

bool TampilPeriodeGaji()
{
    return ShowModalDialog<TfrmPeriodeGaji>([](TfrmPeriodeGaji *f) { f->LoadPeriode(); });
}

bool TampilGajiPokok()
{
    return ShowModalDialog<TfrmGajiPokok>([](TfrmGajiPokok *f) { f->OpenData(); });
}
