#include "PotonganUnit.h"

#include "DataRoutines.h"
#include "DetailKaryawanUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MasterControls.h"
#include "MenuUtama.h"
#include "NilaiKaryawan.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"
#include "updatesql.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {
constexpr int kMenuPotongan = 19;
}

TfrmPotongan::TfrmPotongan(QWidget *parent, QObject *owner)
    : TfrmPenerimaJabatan(QStringLiteral("potongan"), QStringLiteral("idpotongan"), QStringLiteral("namapotongan"),
                          parent, owner)
{
    setObjectName(QStringLiteral("frmPotongan"));
    setWindowTitle(QStringLiteral("Potongan"));
    qryDaftar->SetSQL(QStringLiteral("select * from mst_potongan"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral(
        "INSERT INTO mst_potongan (namapotongan, persen, rupiah) VALUES (~namapotongan, ~persen, ~rupiah)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_potongan SET namapotongan = ~namapotongan, persen = ~persen, "
                                        "rupiah = ~rupiah WHERE idpotongan = ~OLD_idpotongan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_potongan WHERE idpotongan = ~OLD_idpotongan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idpotongan"));
    qryDaftar->OnNewRecord = [](DataSet &data) {
        data.FieldByName(QStringLiteral("persen"))->SetValue(0);
        data.FieldByName(QStringLiteral("rupiah"))->SetValue(0);
    };

    edtNamaPotongan = NewDBEdit(pnlDtl, QStringLiteral("edtNamaPotongan"), qryDaftar, QStringLiteral("namapotongan"));
    FNamaControl = edtNamaPotongan;
    chkPersen = new QCheckBox(QStringLiteral("Nilai Persen dari Gaji Pokok"), pnlDtl);
    chkPersen->setObjectName(QStringLiteral("chkPersen"));
    chkPersen->setChecked(true);
    edtPersen = NewDBEdit(pnlDtl, QStringLiteral("edtPersen"), qryDaftar, QStringLiteral("persen"));
    chkRupiah = new QCheckBox(QStringLiteral("Nilai Rupiah Dalam 1 Periode Gaji"), pnlDtl);
    chkRupiah->setObjectName(QStringLiteral("chkRupiah"));
    edtRupiah = NewDBEdit(pnlDtl, QStringLiteral("edtRupiah"), qryDaftar, QStringLiteral("rupiah"));
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Potongan"), edtNamaPotongan);
    rows.Add(QString(), chkPersen);
    rows.Add(QStringLiteral("Persen (%)"), edtPersen);
    rows.Add(QString(), chkRupiah);
    rows.Add(QStringLiteral("Rupiah"), edtRupiah);
    rows.Grid()->addWidget(grbPenerima, rows.Grid()->rowCount(), 0, 1, -1);
    rows.Finish();

    btnDetail = new QPushButton(QStringLiteral("Detail Potongan Karyawan"), pnlPostCancel);
    btnDetail->setObjectName(QStringLiteral("btnDetail"));
    btnDetail->setEnabled(false);
    if (pnlPostCancel->layout())
        pnlPostCancel->layout()->addWidget(btnDetail);
    GuardedConnect(btnDetail, &QPushButton::clicked, this, [this](bool) { btnDetailClick(); });
    GuardedConnect(chkPersen, &QCheckBox::clicked, this, [this](bool) { chkPersenClick(); });
    GuardedConnect(chkRupiah, &QCheckBox::clicked, this, [this](bool) { chkRupiahClick(); });
}

void TfrmPotongan::FormCreate()
{
    TfrmPenerimaJabatan::FormCreate();
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Potongan")));
    SetHakAkses(kMenuPotongan);
    FBawaan = QuoteStr(QStringLiteral("Potongan BPJS Kesehatan")) + QLatin1Char(',')
        + QuoteStr(QStringLiteral("Potongan BPJS TK"));
    FReload = 1;
    BuatPilihJabatan(QVariant());
}

void TfrmPotongan::OpenData()
{
    KyDB->ExecSQL(QStringLiteral("REPLACE INTO `mst_potongan` (`idpotongan`, `namapotongan`, `persen`, `rupiah`) "
                                 "VALUES (5, 'Potongan BPJS Kesehatan', 0, 0), (6, 'Potongan BPJS TK', 0, 0)"));
    TfrmPenerimaJabatan::OpenData();
}

void TfrmPotongan::qryDaftarBeforePost()
{
    // The default percentage is given to the employees as typed: above 100
    // it would take more than the base salary.
    if (PersenLebihDariSeratus(qryDaftar->FieldByName(QStringLiteral("persen"))->AsString())) {
        edtPersen->setFocus();
        WarningMsg(MsgPersenLebih, true);
    }
    TfrmPenerimaJabatan::qryDaftarBeforePost();
}

void TfrmPotongan::qryDaftarAfterOpen()
{
    TfrmPenerimaJabatan::qryDaftarAfterOpen();
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    const std::pair<const char *, const char *> columns[] = {
        {"namapotongan", "Nama Potongan"}, {"persen", "Persen (%)"}, {"rupiah", "Rupiah"}};
    for (const auto &[name, label] : columns) {
        DataField *field = qryDaftar->FieldByName(QLatin1String(name));
        field->SetDisplayLabel(QLatin1String(label));
        field->SetVisible(true);
    }
}

// Puts 0 into a value of the row being edited (a browsed row is not changed).
void TfrmPotongan::Nolkan(const char *Field)
{
    DataField *f = qryDaftar->FindField(QLatin1String(Field));
    if (Editing() && f && (f->IsNull() || f->AsString().toDouble() != 0))
        f->SetValue(0);
}

void TfrmPotongan::chkPersenClick()
{
    if (!chkPersen->isChecked()) {
        chkRupiah->setChecked(true);
        Nolkan("persen");
    } else {
        chkRupiah->setChecked(false);
        Nolkan("rupiah");
    }
}

void TfrmPotongan::chkRupiahClick()
{
    if (!chkRupiah->isChecked()) {
        chkPersen->setChecked(true);
        Nolkan("rupiah");
    } else {
        chkPersen->setChecked(false);
        Nolkan("persen");
    }
}

void TfrmPotongan::dsDaftarDataChange(DataField *Field)
{
    TfrmPenerimaJabatan::dsDaftarDataChange(Field);
    if (Field && Field->Name().compare(QLatin1String("persen"), Qt::CaseInsensitive) != 0)
        return;
    const DataField *persen = qryDaftar->Active() ? qryDaftar->FindField(QStringLiteral("persen")) : nullptr;
    if (!persen)
        return;
    // Whichever value is in use decides the boxes.
    if (persen->AsString().toDouble() > 0) {
        chkPersen->setChecked(true);
        chkPersenClick();
    } else {
        chkRupiah->setChecked(true);
        chkRupiahClick();
    }
}

namespace {
const TNilaiKaryawan kNilai{QStringLiteral("detailpotongankaryawan"), QStringLiteral("potongan"),
                            QStringLiteral("mst_potongan"), QStringLiteral("idpotongan"),
                            {QStringLiteral("nilaipotonganpersen"), QStringLiteral("nilaipotonganrupiah")},
                            {QStringLiteral("persen"), QStringLiteral("rupiah")}};
} // namespace

void TfrmPotongan::IsiDetailPotongan()
{
    kNilai.Isi(IdSekarang());
}

void TfrmPotongan::btnDetailClick()
{
    const QVariant jabatan = JabatanDipilih();
    if (!jabatan.isValid())
        return;
    if (BangunUlangNilai())
        IsiDetailPotongan();
    // Employees without values start from the default values in the boxes.
    kNilai.IsiBawaan(jabatan, {qryDaftar->FieldByName(QStringLiteral("persen"))->AsString(),
                               qryDaftar->FieldByName(QStringLiteral("rupiah"))->AsString()});
    TampilDetailPotongan(jabatan.toString(), IdSekarang().toString(), QStringLiteral("potongan"));
}

void TfrmPotongan::SimpanPenerima(const QVariant &Id)
{
    kNilai.Simpan(Id, grbPenerima->Terpilih());
}

void TfrmPotongan::AturPilihJabatan()
{
    TfrmPenerimaJabatan::AturPilihJabatan();
    btnDetail->setEnabled(dbgPilihJabatan->isEnabled());
}

bool TampilPotongan()
{
    return TampilData<TfrmPotongan>(kMenuPotongan);
}
