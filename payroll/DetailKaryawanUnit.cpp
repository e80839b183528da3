/*
 * Edits the per-employee values of one position for an allowance or a deduction and stores them.
 * TampilDetail opens or reuses one window per kind, and Buka lists the position's work-table rows.
 * The grid's TNilaiDelegate passes typed text through AngkaKetikan before the dataset takes it,
 * and edited rows go back to the work table through an update keyed on employee and position.
 * btnSimpanClick checks the rows with Periksa and, for an item that has an id, copies them into
 * py_itemgaji_detail. The deduction window refuses a percentage above 100 as it is typed, and
 * refuses an employee with both a percentage and an amount when it is stored.
 */
#include "DetailKaryawanUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyComponents.h"
#include "KyGuard.h"
#include "ShowRoutines.h"
#include "UangGaji.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "updatesql.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
/// The value cells: right-aligned, edited as plain numbers ("45000", not the
/// shown "45,000"), and what is typed goes through AngkaKetikan.
class TNilaiDelegate : public TUangDelegate
{
public:
    // m_kolom holds the value columns; cells of every other column are edited as TUangDelegate
    // edits them.
    TNilaiDelegate(const QStringList &Kolom, QObject *parent) : TUangDelegate(Kolom, parent), m_kolom(Kolom) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = TUangDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && IsNilai(index))
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && IsNilai(index)) {
            // The editor opens on the field's plain decimal text, the same text setModelData
            // compares against, so a cell opened and left untouched compares equal.
            line->setText(DataField::TextOf(FieldType::Decimal, index.data(Qt::EditRole)));
            return;
        }
        TUangDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && IsNilai(index)) {
            // Examples: "1.250,75" is stored as "1250.75" and "45.000" as "45000"; a cleared cell
            // stores a null value, not 0.
            const QString typed = AngkaKetikan(line->text());
            // An editor left as it was opened changes nothing.
            if (typed != DataField::TextOf(FieldType::Decimal, index.data(Qt::EditRole)))
                model->setData(index, typed.isEmpty() ? QVariant() : QVariant(typed), Qt::EditRole);
            return;
        }
        TUangDelegate::setModelData(editor, model, index);
    }

private:
    bool IsNilai(const QModelIndex &index) const
    {
        // The column is matched by field name without regard to case.
        return m_kolom.contains(GridColumnField(index.model(), index.column()), Qt::CaseInsensitive);
    }
    QStringList m_kolom;
};
} // namespace

const QString MsgPersenLebih = QStringLiteral("Potongan (%) tidak boleh lebih dari 100");

bool PersenLebihDariSeratus(const QString &Angka)
{
    bool ok = false;
    const double persen = Angka.trimmed().toDouble(&ok);
    return ok && persen > 100;
}

QString AngkaKetikan(const QString &Text)
{
    QString s = Text;
    // Spaces go first, so "1 500 000" is read as "1500000".
    s.remove(QLatin1Char(' '));
    // A dot counts as a thousands separator only when exactly three digits follow it, so "1.500"
    // means 1500, not 1.5, while "2.5" matches neither pattern and comes back as typed.
    static const QRegularExpression groups(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    static const QRegularExpression comma(QStringLiteral("^[+-]?\\d*,\\d*$"));
    // Worked: "1.250,75" loses its dot to give "1250,75", and its comma becomes a point:
    // "1250.75"; "2," becomes "2." and the trailing point is cut, leaving "2".
    if (groups.match(s).hasMatch() || comma.match(s).hasMatch()) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    // Text that is empty after the spaces are dropped comes back as a null string, which
    // setModelData stores as no value.
    return s.isEmpty() ? QString() : s;
}

TfrmDetailKaryawan::TfrmDetailKaryawan(const QString &Tabel, const QStringList &Kolom, const QStringList &Caption,
                                       const QStringList &KolomUang, QWidget *parent, QObject *owner)
    : TfrmBase(parent, owner), FTabel(Tabel), FKolom(Kolom)
{
    // The query has no connection until Buka gives it one.
    qryDetail = new DataSet(nullptr, this);
    qryDetail->setObjectName(QStringLiteral("qryDetail"));
    auto *update = new UpdateSql(this);
    QStringList sets;
    // Each value column is set from the parameter of its own name, e.g. for the deduction window
    // "nilaipotonganpersen = ~nilaipotonganpersen, nilaipotonganrupiah = ~nilaipotonganrupiah".
    for (const QString &k : Kolom)
        sets << QStringLiteral("%1 = ~%1").arg(k);
    // The row is found by its old employee and position with <=>, MySQL's null-safe equality, so a
    // row whose idkaryawan is NULL is still matched.
    update->SetModifySQL(QStringLiteral("update %1 set %2 where idkaryawan <=> ~OLD_idkaryawan "
                                        "and idjabatan <=> ~OLD_idjabatan")
                             .arg(Tabel, sets.join(QStringLiteral(", "))));
    // The update uses "~" as its parameter marker, whereas the select in Buka uses ":".
    update->SetParamChar(QLatin1Char('~'));
    qryDetail->SetUpdateObject(update);
    // Runs each time the query opens; labels are taken by the same index as the names, so Caption
    // needs one entry per entry of Kolom.
    qryDetail->AfterOpen = [Kolom, Caption, KolomUang](DataSet &data) {
        for (DataField *f : data.Fields())
            f->SetVisible(false);
        const QStringList names = QStringList{QStringLiteral("nik"), QStringLiteral("nama")} + Kolom;
        const QStringList labels = QStringList{QStringLiteral("NIK"), QStringLiteral("Nama")} + Caption;
        for (int i = 0; i < names.size(); ++i) {
            data.FieldByName(names.at(i))->SetDisplayLabel(labels.at(i));
            data.FieldByName(names.at(i))->SetVisible(true);
        }
        for (const QString &k : KolomUang)
            TampilUang(data.FieldByName(k));
    };
    dsDetail = new DataSetModel(qryDetail, this);
    // Only the value columns can be edited; NIK and name stay read-only.
    dsDetail->SetEditableFields(Kolom);
    dbgDetail = new ListGrid(this);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->SetDataSetModel(dsDetail);
    // The delegate is a child of the grid, so Qt destroys it with the grid.
    dbgDetail->SetGridDelegate(new TNilaiDelegate(Kolom, dbgDetail));
    FormLayout()->addWidget(dbgDetail);
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    FormLayout()->addWidget(btnSimpan);
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
    setFixedSize(560, 420);
}

void TfrmDetailKaryawan::Buka(const QString &IdJabatan, const QString &IdItem, const QString &Jenis)
{
    FIdJabatan = IdJabatan;
    FIdItem = IdItem;
    FJenis = Jenis;
    // The rows are read over KyDB's connection, the one Periksa and btnSimpanClick also query, so
    // both see what the grid wrote.
    qryDetail->SetConnection(KyDB->FDBCon);
    qryDetail->SetSQL(QStringLiteral("select * from %1 where idjabatan = :jabatan order by nama").arg(FTabel));
    qryDetail->SetParamChar(QLatin1Char(':'));
    qryDetail->SetParam(QStringLiteral("jabatan"), IdJabatan);
    KyDB->RefreshData(qryDetail, 2);
}

void TfrmDetailKaryawan::Tampung()
{
    // The cell editor is committed before CheckBrowseMode, so the text still in the cell reaches
    // the row before the row is written.
    CommitCellEditor(dbgDetail);
    if (qryDetail->Active())
        qryDetail->CheckBrowseMode();
}

void TfrmDetailKaryawan::FormClose(QCloseEvent *Event)
{
    // Closed without "Simpan": every value typed, the one in the cell still
    // being typed too, stays with the item's other pending values and is
    // stored with the item (or dropped by its "Batal").
    Tampung();
    TfrmBase::FormClose(Event);
}

void TfrmDetailKaryawan::btnSimpanClick()
{
    Tampung();
    // Periksa runs after Tampung, so it checks the work table with the last edit included.
    const QString tolak = Periksa();
    if (!tolak.isEmpty()) {
        WarningMsg(tolak);
        return;
    }
    // jumlah counts the position's work-table rows, which is also how many rows the insert below
    // copies.
    const int jumlah = KyDB->GetData(QStringLiteral("select count(*) from %1 where idjabatan = :jabatan").arg(FTabel),
                                     {{QStringLiteral("jabatan"), FIdJabatan}}, ftInteger)
                           .toInt();
    // An item that is not stored yet has no id: its values stay in the work
    // table, and storing the item writes them under the id it gets.
    if (FIdItem.trimmed().isEmpty()) {
        // The message is composed before CloseForm; from there on only locals are read.
        const QString dicatat =
            QStringLiteral("Nilai %1 karyawan dicatat; tersimpan saat %2 ini disimpan").arg(jumlah).arg(FJenis);
        CloseForm();
        InfoMsg(dicatat);
        return;
    }
    const QVariantMap p{{QStringLiteral("jabatan"), FIdJabatan},
                        {QStringLiteral("item"), FIdItem},
                        {QStringLiteral("jenis"), FJenis}};
    // Delete then insert replaces every stored row of this position, item and kind, so an employee
    // absent from the work table keeps no stored value.
    KyDB->ExecSQL(QStringLiteral("delete from py_itemgaji_detail where idjabatan = :jabatan and iditemgaji = :item "
                                 "and jenis = :jenis"),
                  p);
    QVariantMap insert = p;
    // ":posisi" carries the same position id as ":jabatan" and selects the work-table rows to
    // copy.
    insert.insert(QStringLiteral("posisi"), FIdJabatan);
    QStringList values;
    for (const QString &k : FKolom)
        values << QStringLiteral("ifnull(%1, 0)").arg(k);
    // Worked for the allowance window: "select :jabatan, :item, :jenis, ifnull(idkaryawan, 0),
    // ifnull(nilaitunjangan, 0) from detailtunjangankaryawan where idjabatan = :posisi".
    KyDB->ExecSQL(QStringLiteral("insert into py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, %1) "
                                 "select :jabatan, :item, :jenis, ifnull(idkaryawan, 0), %2 from %3 "
                                 "where idjabatan = :posisi")
                      .arg(FKolom.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), FTabel),
                  insert);
    CloseForm();
    InfoMsg(QStringLiteral("Nilai %1 karyawan berhasil disimpan").arg(jumlah));
}

TfrmDetailTunjangan::TfrmDetailTunjangan(QWidget *parent, QObject *owner)
    : TfrmDetailKaryawan(QStringLiteral("detailtunjangankaryawan"), {QStringLiteral("nilaitunjangan")},
                         {QStringLiteral("Tunjangan (Rp)")}, {QStringLiteral("nilaitunjangan")}, parent, owner)
{
    setObjectName(QStringLiteral("frmDetailTunjangan"));
    setWindowTitle(QStringLiteral("Detail Tunjangan Karyawan"));
}

TfrmDetailPotongan::TfrmDetailPotongan(QWidget *parent, QObject *owner)
    : TfrmDetailKaryawan(QStringLiteral("detailpotongankaryawan"),
                         {QStringLiteral("nilaipotonganpersen"), QStringLiteral("nilaipotonganrupiah")},
                         {QStringLiteral("Potongan (%)"), QStringLiteral("Potongan (Rp)")},
                         {QStringLiteral("nilaipotonganrupiah")}, parent, owner)
{
    setObjectName(QStringLiteral("frmDetailPotongan"));
    setWindowTitle(QStringLiteral("Detail Potongan Karyawan"));
    // A percentage above 100 would take more than the base salary: the cell
    // keeps its value.
    dsDetail->OnFieldEdited = [](DataField &field, const QVariant &value) {
        // The value has already gone through AngkaKetikan, so "150" and "1.500" (read as 1500) are
        // refused and "100" is accepted; returning false rejects the edit.
        if (field.Name().compare(QLatin1String("nilaipotonganpersen"), Qt::CaseInsensitive) == 0
            && PersenLebihDariSeratus(value.toString())) {
            WarningMsg(MsgPersenLebih);
            return false;
        }
        return true;
    };
}

QString TfrmDetailPotongan::Periksa() const
{
    // A deduction is a percentage of the base salary or an amount, never
    // both: the slip and the tax worksheet must read the same value.
    const QVariant nama = KyDB->GetData(QStringLiteral("select group_concat(nama order by nama separator ', ') from "
                                                       "detailpotongankaryawan where idjabatan = :jabatan "
                                                       "and nilaipotonganpersen > 0 and nilaipotonganrupiah > 0"),
                                        {{QStringLiteral("jabatan"), FIdJabatan}}, ftString);
    // An empty result, meaning no employee holds both values, lets the store go on; otherwise the
    // names, sorted and comma-separated, end the refusal.
    if (nama.toString().isEmpty())
        return QString();
    return QStringLiteral("Potongan diisi dalam persen atau dalam rupiah, tidak keduanya: ") + nama.toString();
}

namespace {
template<typename T>
T *TampilDetail(QPointer<T> &Instance, int IdMenu, const QVariant &IdJabatan, const QVariant &IdItem,
                const QVariant &Jenis)
{
    // Without the view right of the menu nothing opens and the caller gets nullptr.
    if (!CekHakTampil(IdMenu))
        return nullptr;
    // With WA_DeleteOnClose a closed window is deleted and the QPointer reads null, so the next
    // call builds a new window.
    if (!Instance) {
        Instance = CreateForm<T>(nullptr, qApp);
        Instance->setAttribute(Qt::WA_DeleteOnClose);
        Instance->Buka(IdJabatan.toString(), IdItem.toString(), Jenis.toString());
    } else if (Instance->FIdJabatan != IdJabatan.toString() || Instance->FIdItem != IdItem.toString()
               || Instance->FJenis != Jenis.toString()) {
        // Open for another position: what was typed there stays in the work
        // table, and the window lists the position asked for.
        Instance->qryDetail->CheckBrowseMode();
        Instance->Buka(IdJabatan.toString(), IdItem.toString(), Jenis.toString());
    }
    // Asked again for the same position, item and kind, the window is only shown and raised; its
    // rows are not reloaded.
    Instance->show();
    Instance->raise();
    return Instance;
}
} // namespace

bool DetailKaryawanTerbuka()
{
    // Either kind of detail window counts, but only while it is visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmDetailKaryawan *>(w) && w->isVisible())
            return true;
    return false;
}

TfrmDetailTunjangan *TampilDetailTunjangan(const QVariant &IdJabatan, const QVariant &IdTunjangan,
                                           const QVariant &Jenis)
{
    // One static pointer per function: an allowance window and a deduction window can be open
    // together, but never two of one kind.
    static QPointer<TfrmDetailTunjangan> instance;
    return TampilDetail(instance, 18, IdJabatan, IdTunjangan, Jenis);
}

TfrmDetailPotongan *TampilDetailPotongan(const QVariant &IdJabatan, const QVariant &IdPotongan, const QVariant &Jenis)
{
    static QPointer<TfrmDetailPotongan> instance;
    return TampilDetail(instance, 19, IdJabatan, IdPotongan, Jenis);
}
