#include "TunjanganPotonganUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "ShowRoutines.h"
#include "datafield.h"
#include "dataset.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit *NewNilaiEdit(QWidget *Parent, const QString &Name)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    edit->setAlignment(Qt::AlignRight);
    // Whole rupiah with up to four decimals, as the amount column keeps them.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,15}(\\.\\d{0,4})?")), edit));
    return edit;
}

QComboBox *NewGroup(QWidget *Parent, QVBoxLayout *Layout, const QString &Title, const QString &ComboName,
                    QLineEdit *Nilai)
{
    auto *group = new QGroupBox(Title, Parent);
    auto *form = new QFormLayout(group);
    auto *combo = new QComboBox(group);
    combo->setObjectName(ComboName);
    combo->setMinimumWidth(260);
    Nilai->setParent(group);
    form->addRow(combo);
    form->addRow(QStringLiteral("Nilai"), Nilai);
    Layout->addWidget(group);
    return combo;
}

} // namespace

TfrmTunjanganPotongan::TfrmTunjanganPotongan(QWidget *parent, QObject *owner) : TfrmBase(parent, owner)
{
    setObjectName(QStringLiteral("frmTunjanganPotongan"));
    setWindowTitle(QStringLiteral("Input Tunjangan & Potongan Tambahan"));
    qryItemGaji = new DataSet(KyDB->FDBCon, this);
    qryItemGaji->setObjectName(QStringLiteral("qryItemGaji"));
    qryTunjangan = new DataSet(KyDB->FDBCon, this);
    qryTunjangan->setObjectName(QStringLiteral("qryTunjangan"));
    qryPotongan = new DataSet(KyDB->FDBCon, this);
    qryPotongan->setObjectName(QStringLiteral("qryPotongan"));

    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    edtNilaiItemGaji = NewNilaiEdit(body, QStringLiteral("edtNilaiItemGaji"));
    edtNilaiTunjangan = NewNilaiEdit(body, QStringLiteral("edtNilaiTunjangan"));
    edtNilaiPotongan = NewNilaiEdit(body, QStringLiteral("edtNilaiPotongan"));
    cbbItemGaji = NewGroup(body, layout, QStringLiteral("ITEM GAJI"), QStringLiteral("cbbItemGaji"), edtNilaiItemGaji);
    cbbTunjangan = NewGroup(body, layout, QStringLiteral("TUNJANGAN"), QStringLiteral("cbbTunjangan"), edtNilaiTunjangan);
    cbbPotongan = NewGroup(body, layout, QStringLiteral("POTONGAN"), QStringLiteral("cbbPotongan"), edtNilaiPotongan);
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), body);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    layout->addWidget(btnSimpan);
    FormLayout()->addWidget(body, 1);
    SetJudul(pnlTitle, QStringLiteral("Input Tunjangan & Potongan Tambahan"), nullptr, 0);
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
}

void TfrmTunjanganPotongan::OpenData(const QVariant &IdKaryawan, const QVariant &IdTunjangan,
                                     const QVariant &IdPotongan, const QVariant &IdItemGaji)
{
    FIdKaryawan = IdKaryawan;
    // The built-in items are computed by the payroll run itself.
    qryItemGaji->SetSQL(QStringLiteral("select iditemgaji, nama from py_itemgaji "
                                       "where nama not in ('Gaji Pokok','Shift Masuk','Shift Hari Libur Nasional',"
                                       "'Over Shift','Lembur') "
                                       "and iditemgaji not in (select iditemgaji from shiftmasukkaryawan "
                                       "where idkaryawan = %1)")
                            .arg(QuoteStr(IdKaryawan.toString())));
    qryTunjangan->SetSQL(QStringLiteral("select idtunjangan, namatunjangan from mst_tunjangan "
                                        "where namatunjangan not in ('Tunjangan Fungsional','Tunjangan Transport',"
                                        "'Tunjangan Struktural','Tunjangan Pendidikan','Tunjangan Masa Kerja',"
                                        "'Tunjangan Kehadiran','Tunjangan BPJS Kesehatan',"
                                        "'Tunjangan makan(shift Malam)','Tunjangan BPJS TK') "
                                        "order by namatunjangan"));
    qryPotongan->SetSQL(QStringLiteral("select idpotongan, namapotongan from mst_potongan "
                                       "where namapotongan not in ('Potongan BPJS Kesehatan','Potongan BPJS TK') "
                                       "order by namapotongan"));
    KyDB->RefreshData(qryItemGaji, 2);
    KyDB->RefreshData(qryTunjangan, 2);
    KyDB->RefreshData(qryPotongan, 2);
    FillCombo(cbbItemGaji, qryItemGaji, IdItemGaji);
    FillCombo(cbbTunjangan, qryTunjangan, IdTunjangan);
    FillCombo(cbbPotongan, qryPotongan, IdPotongan);
}

void TfrmTunjanganPotongan::FillCombo(QComboBox *Combo, DataSet *Data, const QVariant &Key)
{
    Combo->clear();
    if (!Data->Active())
        return;
    for (Data->First(); !Data->Eof(); Data->Next())
        Combo->addItem(Data->Field(1)->AsString(), Data->Field(0)->AsVariant());
    Data->First();
    const int index = Key.isNull() || !Key.isValid() ? -1 : Combo->findData(Key.toString(), Qt::UserRole, Qt::MatchExactly);
    Combo->setCurrentIndex(index);
}

void TfrmTunjanganPotongan::SimpanBaris(QComboBox *Combo, QLineEdit *Nilai, int Kolom)
{
    if (Combo->currentIndex() < 0)
        return;
    QVariantList ids{0, 0, 0};
    ids[Kolom] = Combo->currentData();
    QString nilai = Nilai->text().trimmed();
    if (nilai.isEmpty() || nilai == QLatin1String("-") || nilai == QLatin1String("."))
        nilai = QStringLiteral("0");
    // The amount travels as decimal text, so that no rupiah is lost to a
    // floating-point conversion.
    KyDB->ExecSQL(QStringLiteral("REPLACE INTO transtunjanganpotongan "
                                 "(idkaryawan, iditemgaji, idtunjangan, idpotongan, nilai) "
                                 "VALUES (:idkaryawan, :iditemgaji, :idtunjangan, :idpotongan, :nilai)"),
                  {{QStringLiteral("idkaryawan"), FIdKaryawan.toString()},
                   {QStringLiteral("iditemgaji"), ids.at(0)},
                   {QStringLiteral("idtunjangan"), ids.at(1)},
                   {QStringLiteral("idpotongan"), ids.at(2)},
                   {QStringLiteral("nilai"), nilai}});
}

void TfrmTunjanganPotongan::btnSimpanClick()
{
    SimpanBaris(cbbItemGaji, edtNilaiItemGaji, 0);
    SimpanBaris(cbbTunjangan, edtNilaiTunjangan, 1);
    SimpanBaris(cbbPotongan, edtNilaiPotongan, 2);
    accept();
}

bool TampilTunjanganPotongan(const QVariant &IdKaryawan, const QVariant &IdTunjangan, const QVariant &IdPotongan,
                             const QVariant &IdItemGaji)
{
    if (!CekHakTampil(TfrmTunjanganPotongan::IdMenu))
        return false;
    static QPointer<TfrmTunjanganPotongan> instance;
    if (instance)
        return false; // already showing
    instance = CreateForm<TfrmTunjanganPotongan>();
    QPointer<TfrmTunjanganPotongan> form = instance;
    try {
        form->OpenData(IdKaryawan, IdTunjangan, IdPotongan, IdItemGaji);
    } catch (...) {
        delete form.data();
        throw;
    }
    const int result = form->exec();
    if (form)
        form->deleteLater();
    return result == QDialog::Accepted;
}
