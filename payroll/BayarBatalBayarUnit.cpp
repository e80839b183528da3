#include "BayarBatalBayarUnit.h"

#include "DaftarGaji.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "PembayaranUnit.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "UangGaji.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "updatesql.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kMenuGaji = 15;
QPointer<TfrmBayarBatalBayar> gForm;

} // namespace

TfrmBayarBatalBayar::TfrmBayarBatalBayar(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBayarBatalBayar"));
    setWindowTitle(QStringLiteral("frmBayarBatalBayar"));
    resize(900, 460);
    DbConnection *con = KyDB ? KyDB->FDBCon : nullptr;

    auto *row = qobject_cast<QHBoxLayout *>(pnlTitle->layout());
    const auto add = [&](QWidget *w) {
        if (row)
            row->insertWidget(row->count() - 1, w);
    };
    // The caption is painted at the panel's left: the controls start after it.
    if (row)
        row->insertSpacing(row->count() - 1, 290);
    add(new QLabel(QStringLiteral("Jabatan"), pnlTitle));
    cbJabatan = new ReadOnlyCombo(pnlTitle);
    cbJabatan->setObjectName(QStringLiteral("cbJabatan"));
    cbJabatan->setMaxVisibleItems(30);
    cbJabatan->setMinimumWidth(180);
    add(cbJabatan);
    btncari = new QPushButton(QStringLiteral("Cari"), pnlTitle);
    btncari->setObjectName(QStringLiteral("btncari"));
    add(btncari);
    add(new QLabel(QStringLiteral("Tgl Dibayarkan"), pnlTitle));
    dtpTglBayar = new DatePicker(pnlTitle);
    dtpTglBayar->setObjectName(QStringLiteral("dtpTglBayar"));
    add(dtpTglBayar);

    qryJabatan = new DataSet(con, this);
    qryJabatan->setObjectName(QStringLiteral("qryJabatan"));
    qryJabatan->SetSQL(QStringLiteral("select idjabatan, nama from mst_jabatan order by nama"));

    // The list edits the window's work table only: the payroll run's list
    // changes when "Simpan" pays or cancels.
    qryDaftar = new DataSet(con, this);
    qryDaftar->setObjectName(QStringLiteral("qryDaftar"));
    qryDaftar->SetSQL(QStringLiteral("select nikkaryawan, namakaryawan, jabatan, takehomepay, statusdibayarkan, "
                                     "tanggalpembayaran, kunci, idkaryawan, idjabatan from daftarbayar "
                                     "order by jabatan, namakaryawan"));
    auto *update = new UpdateSql(this);
    update->SetParamChar(QLatin1Char('~'));
    update->SetModifySQL(QStringLiteral("update daftarbayar set statusdibayarkan = ~statusdibayarkan, "
                                        "tanggalpembayaran = ~tanggalpembayaran where kunci = ~OLD_kunci"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("kunci"));
    qryDaftar->BeforePost = [this](DataSet &data) {
        DataField *tanggal = data.FieldByName(QStringLiteral("tanggalpembayaran"));
        if (FMode == 0 && data.FieldByName(QStringLiteral("statusdibayarkan"))->AsInteger() == 1 && tanggal->IsNull())
            tanggal->SetValue(dtpTglBayar->date());
    };
    qryDaftar->AfterOpen = [](DataSet &data) { DaftarGaji::AturKolom(data); };
    dsDaftar = new DataSetModel(qryDaftar, this);
    dsDaftar->SetCheckFields({QStringLiteral("statusdibayarkan")});
    dsDaftar->SetEditableFields({QStringLiteral("statusdibayarkan"), QStringLiteral("tanggalpembayaran")});
    dbgDaftar = new ListGrid(this);
    dbgDaftar->setObjectName(QStringLiteral("dbgDaftar"));
    dbgDaftar->SetDataSetModel(dsDaftar);
    dbgDaftar->setItemDelegate(new TUangDelegate({QStringLiteral("takehomepay")}, dbgDaftar));
    FormLayout()->addWidget(dbgDaftar, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnTutup = new QPushButton(QStringLiteral("Batal"), this);
    btnTutup->setObjectName(QStringLiteral("btnTutup"));
    buttons->addWidget(btnSimpan);
    buttons->addWidget(btnTutup);
    FormLayout()->addLayout(buttons);

    GuardedConnect(btncari, &QPushButton::clicked, this, [this](bool) { btncariClick(); });
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
    GuardedConnect(btnTutup, &QPushButton::clicked, this, [this](bool) { btnTutupClick(); });
}

void TfrmBayarBatalBayar::FormCreate()
{
    TfrmBase::FormCreate();
    SetJudul(pnlTitle, QStringLiteral("DAFTAR GAJI BELUM DIBAYARKAN"), nullptr, 0);
    SetGlyph(btnSimpan, 8);
    SetGlyph(btnTutup, 9);
}

void TfrmBayarBatalBayar::Siapkan(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    FMode = Mode;
    FMulai = Mulai;
    FSelesai = Selesai;
    dtpTglBayar->SetDateSilently(Selesai.addDays(1));

    KyDB->RefreshData(qryJabatan, 2);
    cbJabatan->clear();
    for (qryJabatan->First(); !qryJabatan->Eof(); qryJabatan->Next())
        cbJabatan->addItem(qryJabatan->FieldByName(QStringLiteral("nama"))->AsString(),
                           qryJabatan->FieldByName(QStringLiteral("idjabatan"))->AsInteger());
    cbJabatan->setCurrentIndex(cbJabatan->findData(IdJabatan));
    btncariClick();
}

void TfrmBayarBatalBayar::btncariClick()
{
    qryDaftar->Close();
    KyDB->DropWorkTable(QStringLiteral("daftarbayar"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table daftarbayar (kunci varchar(200) not null primary key, idkaryawan int not null, "
        "idjabatan int not null, nikkaryawan varchar(200), namakaryawan varchar(200), jabatan varchar(200), "
        "takehomepay decimal(19,4) not null default 0, statusdibayarkan int not null default 0, "
        "tanggalpembayaran date) DEFAULT CHARSET=utf8"));
    KyDB->ExecSQL(QStringLiteral(
                      "insert into daftarbayar (kunci, idkaryawan, idjabatan, nikkaryawan, namakaryawan, jabatan, "
                      "takehomepay, statusdibayarkan, tanggalpembayaran) select kunci, MAX(idkaryawan), "
                      "MAX(idjabatan), MAX(nikkaryawan), MAX(namakaryawan), MAX(jabatan), "
                      "sum(if(jenis = 'potongan', -1 * nominalshift, nominalshift)), MAX(statusdibayarkan), "
                      "MAX(tanggalpembayaran) from daftargajikaryawan where statusdibayarkan = :mode "
                      "and idjabatan = :jab group by kunci"),
                  {{QStringLiteral("mode"), FMode},
                   {QStringLiteral("jab"), cbJabatan->currentData().isValid() ? cbJabatan->currentData().toInt() : 0}});
    KyDB->RefreshData(qryDaftar, 2);
}

void TfrmBayarBatalBayar::btnSimpanClick()
{
    qryDaftar->CheckBrowseMode();
    QList<TBayarBaris> rows;
    for (qryDaftar->First(); !qryDaftar->Eof(); qryDaftar->Next())
        rows.append({qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger(),
                     qryDaftar->FieldByName(QStringLiteral("idjabatan"))->AsInteger(),
                     qryDaftar->FieldByName(QStringLiteral("statusdibayarkan"))->AsInteger() == 1,
                     qryDaftar->FieldByName(QStringLiteral("tanggalpembayaran"))->IsNull()
                         ? QDate()
                         : qryDaftar->FieldByName(QStringLiteral("tanggalpembayaran"))->AsDateTime().date()});
    SimpanBayarBatalBayar(FMode, rows, FMulai, FSelesai, dtpTglBayar->date());
    btncariClick();
}

void TfrmBayarBatalBayar::btnTutupClick()
{
    close();
}

TfrmBayarBatalBayar *BuatBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    if (!CekHakAkses(kMenuGaji, haStatus))
        ErrorMsg(MsgTidakBerhak, true);
    if (!gForm) {
        gForm = CreateForm<TfrmBayarBatalBayar>();
        gForm->setAttribute(Qt::WA_DeleteOnClose);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = gForm->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            gForm->move(frame.topLeft());
        }
    }
    gForm->Siapkan(Mode, IdJabatan, Mulai, Selesai);
    return gForm;
}

void TampilBayarBatalBayar(int Mode, int IdJabatan, const QDate &Mulai, const QDate &Selesai)
{
    BuatBayarBatalBayar(Mode, IdJabatan, Mulai, Selesai)->exec();
}
