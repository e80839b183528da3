#include "KaryawanJabatanUnit.h"

#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "datacontrols.h"
#include "KyGuard.h"
#include "KySQL.h"
#include "KyTransaction.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "WindowRegistry.h"
#include "datafield.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kMenuKaryawan = 4;
}

TfrmKaryawanJabatan::TfrmKaryawanJabatan(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmKaryawanJabatan"));
    setWindowTitle(QStringLiteral("Jabatan Tambahan"));
    resize(380, 170);
    qryJabatan = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qryJabatan->setObjectName(QStringLiteral("qryJabatan"));
    qryJabatan->SetSQL(QStringLiteral("SELECT * FROM mst_jabatan"));

    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    cbxJabatan2 = new QComboBox(body);
    cbxJabatan2->setObjectName(QStringLiteral("cbxJabatan2"));
    cbxJabatan3 = new QComboBox(body);
    cbxJabatan3->setObjectName(QStringLiteral("cbxJabatan3"));
    form->addRow(QStringLiteral("Jabatan Ke - 2"), cbxJabatan2);
    form->addRow(QStringLiteral("Jabatan Ke - 3"), cbxJabatan3);
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), body);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnSimpan->setAutoDefault(false);
    form->addRow(QString(), btnSimpan);
    FormLayout()->addWidget(body, 1);
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
}

void TfrmKaryawanJabatan::Buka(const QString &IdKaryawan, const QString &IdJabatanUtama)
{
    FIdKaryawan = IdKaryawan;
    FIdJabatanUtama = IdJabatanUtama;
    KyDB->RefreshData(qryJabatan, 2);
    DataField *id = qryJabatan->FieldByName(QStringLiteral("idjabatan"));
    DataField *nama = qryJabatan->FieldByName(QStringLiteral("nama"));
    for (QComboBox *list : {cbxJabatan2, cbxJabatan3}) {
        list->clear();
        // The empty first item leaves a list without a position.
        list->addItem(QString());
        for (int row = 0; row < qryJabatan->RecordCount(); ++row)
            list->addItem(qryJabatan->ValueAt(row, nama->Index()).toString(),
                          qryJabatan->ValueAt(row, id->Index()).toString());
        list->setCurrentIndex(0);
    }
    std::unique_ptr<DataSet> stored(KyDB->GetROQuery(
        QStringLiteral("select idjabatan from mst_karyawanjabatan where idkaryawan = ") + QuoteStr(IdKaryawan)));
    QComboBox *lists[] = {cbxJabatan2, cbxJabatan3};
    int n = 0;
    for (stored->First(); !stored->Eof() && n < 2; stored->Next(), ++n)
        lists[n]->setCurrentIndex(qMax(0, lists[n]->findData(stored->Field(0)->AsString())));
}

QString TfrmKaryawanJabatan::Pilihan(const QComboBox *List)
{
    return List->currentIndex() > 0 ? List->currentData().toString() : QString();
}

void TfrmKaryawanJabatan::btnSimpanClick()
{
    const QString jabatan2 = Pilihan(cbxJabatan2);
    const QString jabatan3 = Pilihan(cbxJabatan3);
    if (jabatan2.isEmpty() && jabatan3.isEmpty())
        RequireField(cbxJabatan2, QStringLiteral("Jabatan Tambahan Kosong"), true);
    if ((!jabatan2.isEmpty() && jabatan2 == FIdJabatanUtama) || (!jabatan3.isEmpty() && jabatan3 == FIdJabatanUtama))
        WarningMsg(QStringLiteral("Jabatan Tambahan Tidak Boleh sama dengan jabatan utama"), true);

    TKySQL sql;
    try {
        TKyTransaction transaksi;
        KyDB->ExecSQL(QStringLiteral("delete from mst_karyawanjabatan where idkaryawan = ") + QuoteStr(FIdKaryawan));
        sql.TableName = QStringLiteral("mst_karyawanjabatan");
        sql.SQLMode = TKySQL::smUpdate;
        sql.SetFields({QStringLiteral("idkaryawan"), QStringLiteral("idjabatan")});
        // Each row is added and the statement run at once; the second run
        // repeats the first row, which the duplicate-key update absorbs.
        for (const QString &jabatan : {jabatan2, jabatan3}) {
            if (jabatan.isEmpty())
                continue;
            sql.AddRow({QuoteStr(FIdKaryawan), QuoteStr(jabatan)});
            KyDB->ExecSQL(sql.GetSQL());
        }
        transaksi.Commit();
        InfoMsg(QStringLiteral("berhasil disimpan"));
    } catch (const std::exception &e) {
        KyDB->HandleException(this, e);
        CloseForm();
        return;
    }
    CloseForm();
}

void TampilKaryawanJabatan(const QString &IdKaryawan, const QString &IdJabatanUtama)
{
    if (!CekHakTampil(kMenuKaryawan))
        return;
    for (const TWindowRegistry::Entry &e : TWindowRegistry::Forms()) {
        if (auto *open = qobject_cast<TfrmKaryawanJabatan *>(e.Form.data())) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *form = CreateForm<TfrmKaryawanJabatan>();
    form->Buka(IdKaryawan, IdJabatanUtama);
    form->show();
    form->raise();
}
