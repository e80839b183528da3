#include "TunjanganUnit.h"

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

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMenuTunjangan = 18;
}

TfrmTunjangan::TfrmTunjangan(QWidget *parent, QObject *owner)
    : TfrmPenerimaJabatan(QStringLiteral("tunjangan"), QStringLiteral("idtunjangan"), QStringLiteral("namatunjangan"),
                          parent, owner)
{
    setObjectName(QStringLiteral("frmTunjangan"));
    setWindowTitle(QStringLiteral("Tunjangan"));
    qryDaftar->SetSQL(QStringLiteral("select * from mst_tunjangan"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_tunjangan (namatunjangan, nilai, terima, minmasakerja) "
                                        "VALUES (~namatunjangan, ~nilai, ~terima, ~minmasakerja)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_tunjangan SET namatunjangan = ~namatunjangan, nilai = ~nilai, "
                                        "terima = ~terima, minmasakerja = ~minmasakerja "
                                        "WHERE idtunjangan = ~OLD_idtunjangan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_tunjangan WHERE idtunjangan = ~OLD_idtunjangan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idtunjangan"));
    qryDaftar->OnNewRecord = [](DataSet &data) {
        data.FieldByName(QStringLiteral("nilai"))->SetValue(0);
        data.FieldByName(QStringLiteral("terima"))->SetValue(QStringLiteral("bulanan"));
        data.FieldByName(QStringLiteral("minmasakerja"))->SetValue(0);
    };

    edtNamaTunjangan = NewDBEdit(pnlDtl, QStringLiteral("edtNamaTunjangan"), qryDaftar, QStringLiteral("namatunjangan"));
    FNamaControl = edtNamaTunjangan;
    edtNilai = NewDBEdit(pnlDtl, QStringLiteral("edtNilai"), qryDaftar, QStringLiteral("nilai"));
    cbxTerima = new DBComboBox(pnlDtl);
    cbxTerima->setObjectName(QStringLiteral("cbxTerima"));
    cbxTerima->addItems({QStringLiteral("Bulanan"), QStringLiteral("Shift")});
    cbxTerima->SetDataSet(qryDaftar);
    cbxTerima->SetDataField(QStringLiteral("terima"));
    cbxTerima->SetMatchIgnoringCase(true);
    edtMinMasaKerja = NewDBEdit(pnlDtl, QStringLiteral("edtMinMasaKerja"), qryDaftar, QStringLiteral("minmasakerja"));
    auto *bulan = new QLabel(QStringLiteral("bulan"), pnlDtl);
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Tunjangan"), edtNamaTunjangan);
    rows.Add(QStringLiteral("Nilai (Rp)"), edtNilai);
    rows.Add(QStringLiteral("Terima"), cbxTerima);
    rows.Add(QStringLiteral("Min Masa Kerja"), edtMinMasaKerja, bulan);
    rows.Grid()->addWidget(grbPenerima, rows.Grid()->rowCount(), 0, 1, -1);
    rows.Finish();

    btnDetail = new QPushButton(QStringLiteral("Detail Tunjangan Karyawan"), pnlPostCancel);
    btnDetail->setObjectName(QStringLiteral("btnDetail"));
    btnDetail->setEnabled(false);
    if (pnlPostCancel->layout())
        pnlPostCancel->layout()->addWidget(btnDetail);
    GuardedConnect(btnDetail, &QPushButton::clicked, this, [this](bool) { btnDetailClick(); });
}

void TfrmTunjangan::FormCreate()
{
    TfrmPenerimaJabatan::FormCreate();
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Tunjangan")));
    SetHakAkses(kMenuTunjangan);
    QStringList names;
    for (const char *name : {"Tunjangan Fungsional", "Tunjangan Transport", "Tunjangan Struktural",
                             "Tunjangan Pendidikan", "Tunjangan Masa Kerja", "Tunjangan Kehadiran",
                             "Tunjangan BPJS Kesehatan", "Tunjangan makan(shift Malam)", "Tunjangan BPJS TK",
                             "Tunjangan Pajak"})
        names << QuoteStr(QLatin1String(name));
    FBawaan = names.join(QLatin1Char(','));
    FReload = 1;
    BuatPilihJabatan(QVariant());
}

void TfrmTunjangan::OpenData()
{
    // The built-in allowances go back to amount 0 and 100 months of service.
    KyDB->ExecSQL(QStringLiteral(
        "REPLACE INTO `mst_tunjangan` (`idtunjangan`, `namatunjangan`, `nilai`, `terima`, `minmasakerja`) VALUES "
        "(1, 'Tunjangan Fungsional', '0.0000', 'bulanan', 100), (2, 'Tunjangan Transport', '0.0000', 'shift', 100), "
        "(4, 'Tunjangan Struktural', '0.0000', 'bulanan', 100), (5, 'Tunjangan Pendidikan', '0.0000', 'bulanan', 100), "
        "(6, 'Tunjangan Masa Kerja', '0.0000', 'bulanan', 100), (7, 'Tunjangan Kehadiran', '0.0000', 'shift', 100), "
        "(8, 'Tunjangan BPJS Kesehatan', '0.0000', 'bulanan', 100), "
        "(9, 'Tunjangan makan(shift Malam)', '0.0000', 'shift', 100), "
        "(10, 'Tunjangan BPJS TK', '0.0000', 'bulanan', 100), (11, 'Tunjangan Pajak', '0.0000', 'bulanan', 100)"));
    TfrmPenerimaJabatan::OpenData();
    IsiDetailTunjangan();
}

void TfrmTunjangan::qryDaftarAfterOpen()
{
    TfrmPenerimaJabatan::qryDaftarAfterOpen();
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    const std::pair<const char *, const char *> columns[] = {{"namatunjangan", "Nama Tunjangan"}, {"nilai", "Nilai"}};
    for (const auto &[name, label] : columns) {
        DataField *field = qryDaftar->FieldByName(QLatin1String(name));
        field->SetDisplayLabel(QLatin1String(label));
        field->SetVisible(true);
    }
}

namespace {
const TNilaiKaryawan kNilai{QStringLiteral("detailtunjangankaryawan"), QStringLiteral("tunjangan"),
                            QStringLiteral("mst_tunjangan"), QStringLiteral("idtunjangan"),
                            {QStringLiteral("nilaitunjangan")}, {QStringLiteral("nilai")}};
} // namespace

void TfrmTunjangan::IsiDetailTunjangan()
{
    kNilai.Isi(IdSekarang());
}

void TfrmTunjangan::btnDetailClick()
{
    const QVariant jabatan = JabatanDipilih();
    if (!jabatan.isValid())
        return;
    if (BangunUlangNilai())
        IsiDetailTunjangan();
    // Employees without an amount start from the default amount in the box.
    kNilai.IsiBawaan(jabatan, {qryDaftar->FieldByName(QStringLiteral("nilai"))->AsString()});
    TampilDetailTunjangan(jabatan.toString(), IdSekarang().toString(), QStringLiteral("tunjangan"));
}

void TfrmTunjangan::SimpanPenerima(const QVariant &Id)
{
    kNilai.Simpan(Id, grbPenerima->Terpilih());
}

void TfrmTunjangan::AturPilihJabatan()
{
    TfrmPenerimaJabatan::AturPilihJabatan();
    btnDetail->setEnabled(dbgPilihJabatan->isEnabled());
}

bool TampilTunjangan()
{
    return TampilData<TfrmTunjangan>(kMenuTunjangan);
}
