#include "ItemGajiUnit.h"

#include "DataRoutines.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyTransaction.h"
#include "MasterControls.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "updatesql.h"

#include <QGridLayout>
#include <QGroupBox>

namespace {
constexpr int kMenuItemGaji = 14;
}

TfrmItemGaji::TfrmItemGaji(QWidget *parent, QObject *owner)
    : TfrmPenerimaJabatan(QStringLiteral("penerimaan"), QStringLiteral("iditemgaji"), QStringLiteral("nama"), parent,
                          owner)
{
    setObjectName(QStringLiteral("frmItemGaji"));
    setWindowTitle(QStringLiteral("Item Gaji"));
    qryDaftar->SetSQL(QStringLiteral("SELECT * FROM `py_itemgaji`"));
    auto *update = new UpdateSql(this);
    // jenis is left out: a new item takes the column's "penerimaan".
    update->SetInsertSQL(QStringLiteral("INSERT INTO py_itemgaji (nama, macam) VALUES (~nama, ~macam)"));
    update->SetModifySQL(
        QStringLiteral("UPDATE py_itemgaji SET nama = ~nama, macam = ~macam WHERE iditemgaji = ~OLD_iditemgaji"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM py_itemgaji WHERE iditemgaji = ~OLD_iditemgaji"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("iditemgaji"));
    qryDaftar->OnNewRecord = [](DataSet &data) {
        data.FieldByName(QStringLiteral("jenis"))->SetValue(QStringLiteral("penerimaan"));
        data.FieldByName(QStringLiteral("macam"))->SetValue(QStringLiteral("paten"));
    };

    edtNama = new DBMemo(pnlDtl);
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->SetDataSet(qryDaftar);
    edtNama->SetDataField(QStringLiteral("nama"));
    edtNama->setMaximumHeight(60);
    FNamaControl = edtNama;
    cbxMacam = new DBComboBox(pnlDtl);
    cbxMacam->setObjectName(QStringLiteral("cbxMacam"));
    cbxMacam->addItems({QStringLiteral("Paten"), QStringLiteral("Tidak Paten")});
    cbxMacam->SetDataSet(qryDaftar);
    cbxMacam->SetDataField(QStringLiteral("macam"));
    cbxMacam->SetMatchIgnoringCase(true);
    TDetailRows rows(pnlDtl);
    rows.Add(QStringLiteral("Nama Item"), edtNama);
    rows.Add(QStringLiteral("Macam"), cbxMacam);
    rows.Grid()->addWidget(grbPenerima, rows.Grid()->rowCount(), 0, 1, -1);
    rows.Finish();
}

void TfrmItemGaji::FormCreate()
{
    TfrmPenerimaJabatan::FormCreate();
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_ItemGaji")));
    SetHakAkses(kMenuItemGaji);
    FBawaan = QStringList{QuoteStr(QStringLiteral("Gaji Pokok")), QuoteStr(QStringLiteral("Shift Masuk")),
                          QuoteStr(QStringLiteral("Shift Hari Libur Nasional")), QuoteStr(QStringLiteral("Over Shift")),
                          QuoteStr(QStringLiteral("Lembur"))}
                  .join(QLatin1Char(','));
    FReload = 1;
    BuatPilihJabatan(QVariant());
}

void TfrmItemGaji::OpenData()
{
    // The payroll run computes these five by id: their rows are put back as
    // the creation script has them.
    KyDB->ExecSQL(QStringLiteral(
        "REPLACE INTO `py_itemgaji` (`iditemgaji`, `nama`, `jenis`, `macam`) VALUES "
        "(1, 'Gaji Pokok', 'penerimaan', 'paten'), (2, 'Shift Masuk', 'penerimaan', 'paten'), "
        "(3, 'Shift Hari Libur Nasional', 'penerimaan', 'tidak paten'), (4, 'Over Shift', 'penerimaan', 'paten'), "
        "(5, 'Lembur', 'penerimaan', 'tidak paten')"));
    // The server raises the counter to one above the highest id.
    const int highest =
        KyDB->GetData(QStringLiteral("select if(max(iditemgaji) is null, 1,max(iditemgaji)) from py_itemgaji"),
                      ftInteger)
            .toInt();
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE `py_itemgaji` AUTO_INCREMENT=%1").arg(highest));
    TfrmPenerimaJabatan::OpenData();
}

void TfrmItemGaji::qryDaftarAfterOpen()
{
    TfrmPenerimaJabatan::qryDaftarAfterOpen();
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    const std::pair<const char *, const char *> columns[] = {
        {"nama", "Nama Item"}, {"jenis", "Jenis"}, {"macam", "Macam"}};
    for (const auto &[name, label] : columns) {
        DataField *field = qryDaftar->FieldByName(QLatin1String(name));
        field->SetDisplayLabel(QLatin1String(label));
        field->SetVisible(true);
    }
}

void TfrmItemGaji::SimpanPenerima(const QVariant &Id)
{
    // The item's positions are replaced whole, or not at all.
    TKyTransaction transaksi;
    const QVariantMap id{{QStringLiteral("id"), Id}};
    KyDB->ExecSQL(QStringLiteral("delete from py_itemgaji_detail where iditemgaji = :id and jenis = 'penerimaan'"), id);
    for (int jabatan : grbPenerima->Terpilih())
        KyDB->ExecSQL(QStringLiteral("insert into py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                     "nilaitunjangan, nilaipotonganpersen, nilaipotonganrupiah) "
                                     "values (:jabatan, :id, 'penerimaan', 0, 0, 0, 0)"),
                      {{QStringLiteral("jabatan"), jabatan}, {QStringLiteral("id"), Id}});
    transaksi.Commit();
}

bool TampilItemGaji()
{
    return TampilData<TfrmItemGaji>(kMenuItemGaji);
}
