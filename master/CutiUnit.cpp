#include "CutiUnit.h"

#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "DaftarKecilUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

#include <QToolButton>

namespace {
constexpr int kMenuCuti = 20;
const QString kDalamSetahun = QStringLiteral("Dalam 1 Tahun");
const QString kTakTerbatas = QStringLiteral("Tak Terbatas");
} // namespace

TfrmCuti::TfrmCuti(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmCuti"));
    setWindowTitle(QStringLiteral("Data Cuti"));
    qryDaftar->SetSQL(QStringLiteral("SELECT c.*, s.nama FROM mst_cuti c "
                                     "LEFT JOIN mst_status_karyawan s ON s.idstatuskaryawan = c.idstatuskaryawan"));
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_cuti (idcuti, namacuti, idstatuskaryawan, jumlahhari, periode) "
                                        "VALUES (~idcuti, ~namacuti, ~idstatuskaryawan, ~jumlahhari, ~periode)"));
    update->SetModifySQL(QStringLiteral("UPDATE mst_cuti SET idcuti = ~idcuti, namacuti = ~namacuti, "
                                        "idstatuskaryawan = ~idstatuskaryawan, jumlahhari = ~jumlahhari, "
                                        "periode = ~periode WHERE idcuti = ~OLD_idcuti"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_cuti WHERE idcuti = ~OLD_idcuti"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idcuti"));
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    edtNamaCuti = NewDBEdit(pnlDtl, QStringLiteral("edtNamaCuti"), qryDaftar, QStringLiteral("namacuti"));
    edtJumlahHari = NewDBEdit(pnlDtl, QStringLiteral("edtJumlahHari"), qryDaftar, QStringLiteral("jumlahhari"));
    edtStatusKaryawan = NewDBEdit(pnlDtl, QStringLiteral("edtStatusKaryawan"), qryDaftar, QStringLiteral("nama"));
    btnStatusKaryawan = NewPickButton(pnlDtl, QStringLiteral("btnStatusKaryawan"));
    chkPeriode = new DBCheckBox(pnlDtl);
    chkPeriode->setObjectName(QStringLiteral("chkPeriode"));
    chkPeriode->ValueChecked = kDalamSetahun;
    chkPeriode->ValueUnchecked = kTakTerbatas;
    chkPeriode->SetDataSet(qryDaftar);
    chkPeriode->SetDataField(QStringLiteral("periode"));
    chkPeriode->setText(kDalamSetahun);
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Cuti/ Ijin"), edtNamaCuti);
    rows.Add(QStringLiteral("Waktu (hari)"), edtJumlahHari);
    rows.Add(QStringLiteral("Status Karyawan"), edtStatusKaryawan, btnStatusKaryawan);
    rows.Add(QStringLiteral("Periode"), chkPeriode);
    rows.Finish();
    GuardedConnect(btnStatusKaryawan, &QToolButton::clicked, this, [this](bool) { btnStatusKaryawanClick(); });
    GuardedConnect(chkPeriode, &DBCheckBox::Changed, this,
                   [this] { chkPeriode->setText(chkPeriode->isChecked() ? kDalamSetahun : kTakTerbatas); });
}

void TfrmCuti::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(kMenuCuti);
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Cuti")));
}

void TfrmCuti::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    const std::pair<const char *, const char *> labels[] = {{"idcuti", "ID"},
                                                            {"namacuti", "Nama Cuti/ Ijin"},
                                                            {"idstatuskaryawan", "ID Status"},
                                                            {"jumlahhari", "Waktu (hari)"},
                                                            {"periode", "Periode"},
                                                            {"nama", "Status Karyawan"}};
    for (const auto &[name, label] : labels)
        qryDaftar->FieldByName(QLatin1String(name))->SetDisplayLabel(QLatin1String(label));
    qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->SetVisible(false);
}

void TfrmCuti::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    edtStatusKaryawan->setReadOnly(true);
}

void TfrmCuti::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    // Another row, or a period set from code: the box says the row's period.
    if ((!Field || Field->Name().compare(QLatin1String("periode"), Qt::CaseInsensitive) == 0) && qryDaftar->Active())
        chkPeriode->setText(qryDaftar->FieldByName(QStringLiteral("periode"))->AsString());
}

void TfrmCuti::btnStatusKaryawanClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihStatusKaryawan(QString());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("nama"))->SetValue(picked.Nama);
}

void TfrmCuti::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(edtNamaCuti, QStringLiteral("Nama Cuti"),
                 qryDaftar->FieldByName(QStringLiteral("namacuti"))->AsString().trimmed().isEmpty());
}

bool TampilCuti()
{
    return TampilData<TfrmCuti>(kMenuCuti);
}
