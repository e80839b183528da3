#include "PenggajianProsesUnit.h"

#include "DataKaryawanUnit.h"
#include "DataRoutines.h"
#include "HitungGaji.h"
#include "JabatanUnit.h"
#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TunjanganPotonganUnit.h"
#include "UangGaji.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "listgrid.h"
#include "rolloutpanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *tombol(QWidget *Parent, const QString &Name, QAction *Action)
{
    QToolButton *b = ActionToolButton(Parent, Name, Action, Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Draws a row's cells in the row's own height, also on the row made taller
// for the panel under it.
class TBarisDelegate : public TUangDelegate
{
public:
    TBarisDelegate(ListGrid *Grid, const int *Baris)
        : TUangDelegate({QStringLiteral("takehomepay")}, Grid), m_grid(Grid), m_baris(Baris)
    {
    }
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QStyleOptionViewItem o(Option);
        if (Index.row() == *m_baris)
            o.rect.setHeight(m_grid->verticalHeader()->defaultSectionSize());
        TUangDelegate::paint(Painter, o, Index);
    }

private:
    ListGrid *m_grid;
    const int *m_baris;
};

QMap<QString, TfrmPenggajianProses::TAksi> &aksi()
{
    static QMap<QString, TfrmPenggajianProses::TAksi> map;
    return map;
}

} // namespace

TRowDetail::TRowDetail(ListGrid *Grid, QWidget *Panel, int Height)
    : QObject(Grid), m_grid(Grid), m_panel(Panel), m_height(Height)
{
    Panel->setParent(Grid->viewport());
    Panel->setAutoFillBackground(true);
    Panel->hide();
    Grid->setItemDelegate(new TBarisDelegate(Grid, &m_baris));
    Grid->viewport()->installEventFilter(this);
    connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TRowDetail::Place);
}

void TRowDetail::Follow(DataSetModel *Model)
{
    // After the grid has taken the change (a reset sets every row back).
    const auto later = [this] { QTimer::singleShot(0, this, &TRowDetail::Place); };
    connect(Model, &DataSetModel::CurrentRowChanged, this, later);
    if (DataSet *data = Model->GetDataSet())
        connect(data, &DataSet::Scrolled, this, later);
    connect(Model, &QAbstractItemModel::modelReset, this, later);
}

int TRowDetail::TinggiPanel() const
{
    // Never more than the grid can show beside two rows of the list.
    const int baris = m_grid->verticalHeader()->defaultSectionSize();
    return std::max(baris * 3, std::min(m_height, m_grid->viewport()->height() - 2 * baris));
}

void TRowDetail::Place()
{
    DataSetModel *model = m_grid->GetDataSetModel();
    const int rows = model ? model->rowCount() : 0;
    const int row = rows > 0 ? model->CurrentRow() : -1;
    const int tinggi = m_grid->verticalHeader()->defaultSectionSize();
    // Every other row back to its own height (a re-query may keep heights).
    for (int r = 0; r < rows; ++r)
        if (r != row && m_grid->rowHeight(r) != tinggi)
            m_grid->setRowHeight(r, tinggi);
    m_baris = row;
    if (row < 0 || row >= rows) {
        m_panel->hide();
        return;
    }
    const int panel = TinggiPanel();
    if (m_grid->rowHeight(row) != tinggi + panel)
        m_grid->setRowHeight(row, tinggi + panel);
    m_panel->setGeometry(0, m_grid->rowViewportPosition(row) + tinggi, m_grid->viewport()->width(), panel);
    m_panel->show();
    m_panel->raise();
}

bool TRowDetail::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_grid->viewport() && Event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TRowDetail::Place);
    return QObject::eventFilter(Watched, Event);
}

std::function<void(int, int, const QDate &, const QDate &)> &TfrmPenggajianProses::BayarBatalBayar()
{
    static std::function<void(int, int, const QDate &, const QDate &)> routine;
    return routine;
}

TfrmPenggajianProses::TAksi &TfrmPenggajianProses::Aksi(const QString &ActionName)
{
    return aksi()[ActionName];
}

TfrmPenggajianProses::TfrmPenggajianProses(QWidget *parent, QObject *owner) : TfrmDataDtlOpt(parent, owner)
{
    setObjectName(QStringLiteral("frmPenggajianProses"));
    setWindowTitle(QStringLiteral("Gaji Karyawan"));
    DbConnection *con = KyDB ? KyDB->FDBCon : nullptr;

    // The employee's lines of the current list row.
    qryDetail = new DataSet(con, this);
    qryDetail->setObjectName(QStringLiteral("qryDetail"));
    qryDetail->SetParamChar(QLatin1Char('~'));
    qryDetail->SetSQL(DaftarGaji::SQLDetail());
    qryDetail->SetParam(QStringLiteral("kunci"), QVariant());
    dsDetail = new DataSetModel(qryDetail, this);
    auto *detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("pnlRowDetail"));
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    dbgDetail = new ListGrid(detail);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->SetDataSetModel(dsDetail);
    dbgDetail->setItemDelegate(new TUangDelegate({QStringLiteral("nominalshift")}, dbgDetail));
    btnhapus1 = new QPushButton(QStringLiteral("Hapus"), detail);
    btnhapus1->setObjectName(QStringLiteral("btnhapus1"));
    btnhapus1->setEnabled(false);
    detailLayout->addWidget(dbgDetail, 1);
    auto *hapusRow = new QHBoxLayout;
    hapusRow->addWidget(btnhapus1);
    hapusRow->addStretch(1);
    detailLayout->addLayout(hapusRow);
    // The employee's lines open under the current row of the list.
    pnlRowDetail = new TRowDetail(dbgDaftar, detail, 400);
    pnlRowDetail->Follow(dsDaftar);
    dsDaftar->SetCheckFields({QStringLiteral("statusdibayarkan")});
    connect(qryDetail, &DataSet::Scrolled, this, [this](int) { ds1DataChange(); });
    GuardedConnect(btnhapus1, &QPushButton::clicked, this, [this](bool) { btnhapus1Click(); });

    actBayar = new TKyAction(QStringLiteral("_Bayar"), QStringLiteral("Bayar"), this);
    actBatalBayar = new TKyAction(QStringLiteral("_BatalBayar"), QStringLiteral("Batal Bayar"), this);
    actCetakPPH21 = new TKyAction(QStringLiteral("_CetakPPH21"), QStringLiteral("Cetak PPH 21"), this);
    actLayoutPPH21 = new TKyAction(QStringLiteral("_LayoutPPH21"), QStringLiteral("Layout PPH 21"), this);
    actTotalTunjangan = new TKyAction(QStringLiteral("_TotalTunjangan"), QStringLiteral("Total Tunjangan"), this);
    actTotalPPH21 = new TKyAction(QStringLiteral("_TotalPPH21"), QStringLiteral("Total PPH 21"), this);
    auto *actTambah = new TKyAction(QStringLiteral("_Tambah"), QStringLiteral("Tambah"), this);
    GuardedConnect(actBayar, &QAction::triggered, this, [this](bool) { actBayarExecute(); });
    GuardedConnect(actBatalBayar, &QAction::triggered, this, [this](bool) { actBatalBayarExecute(); });
    GuardedConnect(actTambah, &QAction::triggered, this, [this](bool) { btn1Click(); });
    GuardedConnect(actFilter, &QAction::triggered, this, [this](bool) { actFilterExecute(); });
    // The option panel keeps its own reprint action hidden; the slips have
    // their own visible action, checked against the print right when pressed.
    actCetakSlip = new TKyAction(QStringLiteral("_CetakSlip"), QStringLiteral("Cetak Slip"), this);
    GuardedConnect(actCetakSlip, &QAction::triggered, this, [this](bool) { actReprintExecute(); });
    GuardedConnect(actLayoutNota, &QAction::triggered, this, [this](bool) {
        CekHakCetak();
        jalankanAksi(QStringLiteral("_LayoutNota"));
    });
    GuardedConnect(actLayoutPPH21, &QAction::triggered, this, [this](bool) {
        CekHakCetak();
        jalankanAksi(QStringLiteral("_LayoutPPH21"));
    });
    for (TKyAction *a : {actCetakPPH21, actTotalTunjangan, actTotalPPH21})
        GuardedConnect(a, &QAction::triggered, this, [this, a](bool) { jalankanAksi(a->objectName()); });
    actLayoutNota->setText(QStringLiteral("Layout Slip"));

    auto *box = qobject_cast<QBoxLayout *>(pnlOptButton->layout());
    if (box) {
        // Two buttons a row, so that the filter box keeps its height on a
        // 768-pixel screen.
        auto *tombolTombol = new QGridLayout;
        tombolTombol->setContentsMargins(0, 0, 0, 0);
        tombolTombol->setSpacing(2);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnBayar"), actBayar), 0, 0);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnBatalBayar"), actBatalBayar), 0, 1);
        btn1 = tombol(pnlOptButton, QStringLiteral("btn1"), actTambah);
        tombolTombol->addWidget(btn1, 1, 0, 1, 2);
        rgLebarKertas = new QGroupBox(QStringLiteral("  Lebar Kertas Slip   "), pnlOptButton);
        rgLebarKertas->setObjectName(QStringLiteral("rgLebarKertas"));
        auto *rg = new QHBoxLayout(rgLebarKertas);
        rg->setContentsMargins(6, 2, 6, 2);
        rb12cm = new QRadioButton(QStringLiteral("12 cm"), rgLebarKertas);
        rb12cm->setObjectName(QStringLiteral("rb12cm"));
        rb12cm->setChecked(true);
        rb21cm = new QRadioButton(QStringLiteral("21 cm"), rgLebarKertas);
        rb21cm->setObjectName(QStringLiteral("rb21cm"));
        rg->addWidget(rb12cm);
        rg->addWidget(rb21cm);
        tombolTombol->addWidget(rgLebarKertas, 2, 0, 1, 2);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnCetakSlip"), actCetakSlip), 3, 0);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnLayoutSlip"), actLayoutNota), 3, 1);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnCetakPPH21"), actCetakPPH21), 4, 0);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnLayoutPPH21"), actLayoutPPH21), 4, 1);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnTotalTunjangan"), actTotalTunjangan), 5, 0);
        tombolTombol->addWidget(tombol(pnlOptButton, QStringLiteral("btnTotalPPH21"), actTotalPPH21), 5, 1);
        box->addLayout(tombolTombol);
    }

    // The list filter: employee, position, payment state.
    auto *filter = new QGroupBox(pnlOptButton);
    filter->setObjectName(QStringLiteral("gbFilter"));
    auto *fl = new QVBoxLayout(filter);
    auto pilihBaris = [filter, fl](QCheckBox *&chk, const QString &chkName, const QString &caption, QLineEdit *&edt,
                                   const QString &edtName, QToolButton *&btn, const QString &btnName) {
        chk = new QCheckBox(caption, filter);
        chk->setObjectName(chkName);
        chk->setChecked(true);
        edt = new QLineEdit(filter);
        edt->setObjectName(edtName);
        edt->setEnabled(false);
        btn = new QToolButton(filter);
        btn->setObjectName(btnName);
        btn->setEnabled(false);
        auto *row = new QHBoxLayout;
        row->addWidget(edt, 1);
        row->addWidget(btn);
        fl->addWidget(chk);
        fl->addLayout(row);
    };
    pilihBaris(chkKaryawan, QStringLiteral("chkKaryawan"), QStringLiteral("Semua Karyawan"), edtKaryawan,
               QStringLiteral("edtKaryawan"), btnkaryawan, QStringLiteral("btnkaryawan"));
    pilihBaris(chkJabatan, QStringLiteral("chkJabatan"), QStringLiteral("Semua Jabatan"), edtJabatan,
               QStringLiteral("edtJabatan"), btnJabatan, QStringLiteral("btnJabatan"));
    chkStatusBayar = new QCheckBox(QStringLiteral("Semua Status"), filter);
    chkStatusBayar->setObjectName(QStringLiteral("chkStatusBayar"));
    chkStatusBayar->setChecked(true);
    rgBayar = new QGroupBox(filter);
    rgBayar->setObjectName(QStringLiteral("rgBayar"));
    rgBayar->setEnabled(false);
    auto *rgb = new QVBoxLayout(rgBayar);
    rbSudahDibayar = new QRadioButton(QStringLiteral("Sudah Dibayar"), rgBayar);
    rbSudahDibayar->setObjectName(QStringLiteral("rbSudahDibayar"));
    rbSudahDibayar->setChecked(true);
    rbBelumDibayar = new QRadioButton(QStringLiteral("Belum Dibayar"), rgBayar);
    rbBelumDibayar->setObjectName(QStringLiteral("rbBelumDibayar"));
    rgb->addWidget(rbSudahDibayar);
    rgb->addWidget(rbBelumDibayar);
    fl->addWidget(chkStatusBayar);
    fl->addWidget(rgBayar);
    if (box)
        box->addWidget(filter);
    GuardedConnect(chkKaryawan, &QCheckBox::clicked, this, [this](bool) { chkKaryawanClick(); });
    GuardedConnect(chkJabatan, &QCheckBox::clicked, this, [this](bool) { chkJabatanClick(); });
    GuardedConnect(chkStatusBayar, &QCheckBox::clicked, this, [this](bool) { chkStatusBayarClick(); });
    GuardedConnect(rbSudahDibayar, &QRadioButton::clicked, this, [this](bool) { rgBayarClick(); });
    GuardedConnect(rbBelumDibayar, &QRadioButton::clicked, this, [this](bool) { rgBayarClick(); });
    GuardedConnect(btnkaryawan, &QToolButton::clicked, this, [this](bool) { btnkaryawanClick(); });
    GuardedConnect(btnJabatan, &QToolButton::clicked, this, [this](bool) { btnJabatanClick(); });

    qryDaftar->SetSQL(DaftarGaji::SQLDaftar(QString(), QString(), QString()));
    pnlDetail->hide();
}

void TfrmPenggajianProses::FormCreate()
{
    TfrmDataDtlOpt::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_GajiKaryawan")))
            SetJudulAction(action);
    SetHakAkses(IdMenu);
    SetGlyph(btnkaryawan, 11);
    SetGlyph(btnJabatan, 11);
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btnBayar")))
        SetGlyph(b, 8);
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btnBatalBayar")))
        SetGlyph(b, 3);
    for (QToolButton *b : {btnPrevDay, btnToday, btnNextDay, btnOptTambah, btnOptUbah, btnOptHapus})
        if (b)
            b->hide();
    actDelete->setVisible(false);
    FItemGaji = THitungGaji::DaftarNama({QStringLiteral("Gaji Pokok"), QStringLiteral("Shift Masuk"),
                                         QStringLiteral("Shift Hari Libur Nasional"), QStringLiteral("Over Shift")});
    FTunjangan = THitungGaji::DaftarNama(
        {QStringLiteral("Tunjangan Fungsional"), QStringLiteral("Tunjangan Transport"),
         QStringLiteral("Tunjangan Struktural"), QStringLiteral("Tunjangan Pendidikan"),
         QStringLiteral("Tunjangan Masa Kerja"), QStringLiteral("Tunjangan Kehadiran"),
         QStringLiteral("Tunjangan BPJS Kesehatan"), QStringLiteral("Tunjangan makan(shift Malam)"),
         QStringLiteral("Tunjangan BPJS TK")});
    FPotongan =
        THitungGaji::DaftarNama({QStringLiteral("Potongan BPJS Kesehatan"), QStringLiteral("Potongan BPJS TK")});
    DaftarGaji::BuatTabel();
    SetPeriode(KyDB->ServerTime().date());
}

void TfrmPenggajianProses::SetPeriode(const QDate &Referensi)
{
    FPeriode = BacaPeriodeGaji(Referensi);
    dtp1->SetDateSilently(FPeriode.Mulai);
    dtp2->SetDateSilently(FPeriode.Selesai);
}

bool TfrmPenggajianProses::Slip21cm() const
{
    return rb21cm->isChecked();
}

void TfrmPenggajianProses::OpenData()
{
    KyDB->RefreshData(qryDaftar, 2);
    bukaDetail();
    DaftarGaji::AturKolom(*qryDaftar);
}

void TfrmPenggajianProses::bukaDetail()
{
    qryDetail->Close();
    qryDetail->SetParam(QStringLiteral("kunci"),
                        qryDaftar->IsEmpty() ? QVariant() : qryDaftar->FieldByName(QStringLiteral("kunci"))->AsVariant());
    qryDetail->Open();
    for (DataField *f : qryDetail->Fields())
        f->SetVisible(false);
    DataField *nama = qryDetail->FieldByName(QStringLiteral("namaitemgaji"));
    nama->SetDisplayLabel(QStringLiteral("Nama Item"));
    nama->SetVisible(true);
    DataField *nominal = qryDetail->FieldByName(QStringLiteral("nominalshift"));
    nominal->SetDisplayLabel(QStringLiteral("Nominal"));
    TampilUang(nominal);
    nominal->SetVisible(true);
    ds1DataChange();
}

void TfrmPenggajianProses::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtlOpt::dsDaftarDataChange(Field);
    if (!qryDetail)
        return;
    bukaDetail();
    const bool dibayar = !qryDaftar->IsEmpty()
        && qryDaftar->FieldByName(QStringLiteral("statusdibayarkan"))->AsInteger() == 1;
    btn1->defaultAction()->setEnabled(!qryDaftar->IsEmpty() && !dibayar);
}

void TfrmPenggajianProses::ds1DataChange()
{
    const bool dibayar = !qryDaftar->IsEmpty()
        && qryDaftar->FieldByName(QStringLiteral("statusdibayarkan"))->AsInteger() == 1;
    btnhapus1->setEnabled(!dibayar && !qryDetail->IsEmpty()
                          && qryDetail->FieldByName(QStringLiteral("wajib"))->AsInteger() == 0);
}

void TfrmPenggajianProses::ResumeLembur()
{
    THitungGaji(FPeriode.Mulai, FPeriode.Selesai, FPeriode.Berikutnya, FItemGaji, FTunjangan, FPotongan)
        .ResumeLembur();
}

void TfrmPenggajianProses::actFilterExecute()
{
    SetPeriode(dtp1->date());
    THitungGaji(FPeriode.Mulai, FPeriode.Selesai, FPeriode.Berikutnya, FItemGaji, FTunjangan, FPotongan).Hitung();
    DaftarGaji::Isi(FPeriode);
    BuatFilter();
    // An active employee never drops out of the list unnoticed: the clerk is
    // told who is missing and which data the pay rules still need.
    const QString tertinggal = DaftarGaji::KaryawanTertinggal();
    if (!tertinggal.isEmpty())
        WarningMsg(tertinggal);
}

void TfrmPenggajianProses::BuatFilter()
{
    const QString karyawan = GetLookupSQLValue(edtKaryawan);
    const QString jabatan = GetLookupSQLValue(edtJabatan);
    FFilterKaryawan = karyawan == QLatin1String("null") ? QString()
                                                        : QStringLiteral(" and idkaryawan = ") + QuoteStr(karyawan);
    FFilterJabatan = jabatan == QLatin1String("null") ? QString()
                                                      : QStringLiteral(" and idjabatan = ") + QuoteStr(jabatan);
    FFilterStatus.clear();
    if (!chkStatusBayar->isChecked())
        FFilterStatus = rbSudahDibayar->isChecked() ? QStringLiteral(" and statusdibayarkan = 1 ")
                                                    : QStringLiteral(" and statusdibayarkan = 0 ");
    qryDaftar->Close();
    qryDaftar->SetSQL(DaftarGaji::SQLDaftar(FFilterKaryawan, FFilterJabatan, FFilterStatus));
    OpenData();
}

void TfrmPenggajianProses::TerapkanTransTunjanganPotongan()
{
    if (qryDaftar->IsEmpty())
        return;
    DaftarGaji::TerapkanTransTunjanganPotongan(qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger(),
                                               FPeriode);
    KyDB->RefreshData(qryDaftar, 1);
    bukaDetail();
}

void TfrmPenggajianProses::btn1Click()
{
    if (qryDaftar->IsEmpty())
        return;
    TampilTunjanganPotongan(qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsVariant());
    TerapkanTransTunjanganPotongan();
}

void TfrmPenggajianProses::btnhapus1Click()
{
    if (qryDetail->IsEmpty() || !btnhapus1->isEnabled())
        return;
    DaftarGaji::HapusBarisTambahan(qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger(),
                                   qryDetail->FieldByName(QStringLiteral("iditemgaji"))->AsInteger(),
                                   qryDetail->FieldByName(QStringLiteral("jenis"))->AsString());
    TerapkanTransTunjanganPotongan();
}

void TfrmPenggajianProses::chkKaryawanClick()
{
    const bool semua = chkKaryawan->isChecked();
    edtKaryawan->setEnabled(!semua);
    btnkaryawan->setEnabled(!semua);
    if (semua)
        ClearLookupValue(edtKaryawan);
}

void TfrmPenggajianProses::chkJabatanClick()
{
    const bool semua = chkJabatan->isChecked();
    edtJabatan->setEnabled(!semua);
    btnJabatan->setEnabled(!semua);
    if (semua)
        ClearLookupValue(edtJabatan);
}

void TfrmPenggajianProses::chkStatusBayarClick()
{
    rgBayar->setEnabled(!chkStatusBayar->isChecked());
    BuatFilter();
}

void TfrmPenggajianProses::rgBayarClick()
{
    BuatFilter();
}

void TfrmPenggajianProses::btnkaryawanClick()
{
    const TPilihan p = PilihDataKaryawan(edtKaryawan->text(), 1);
    if (!p.Picked())
        return;
    SetLookupValue(edtKaryawan, p.Key, p.Nama);
    BuatFilter();
}

void TfrmPenggajianProses::btnJabatanClick()
{
    const TPilihan p = PilihJabatan(edtJabatan->text());
    if (!p.Picked())
        return;
    SetLookupValue(edtJabatan, p.Key, p.Nama);
    BuatFilter();
}

void TfrmPenggajianProses::actBayarExecute()
{
    if (BayarBatalBayar())
        BayarBatalBayar()(0, qryDaftar->IsEmpty() ? 0 : qryDaftar->FieldByName(QStringLiteral("idjabatan"))->AsInteger(),
                          FPeriode.Mulai, FPeriode.Selesai);
    KyDB->RefreshData(qryDaftar, 0);
}

void TfrmPenggajianProses::actBatalBayarExecute()
{
    if (BayarBatalBayar())
        BayarBatalBayar()(1, qryDaftar->IsEmpty() ? 0 : qryDaftar->FieldByName(QStringLiteral("idjabatan"))->AsInteger(),
                          FPeriode.Mulai, FPeriode.Selesai);
    KyDB->RefreshData(qryDaftar, 0);
}

void TfrmPenggajianProses::actReprintExecute()
{
    CekHakCetak();
    jalankanAksi(QStringLiteral("_Reprint"));
}

void TfrmPenggajianProses::CekHakCetak()
{
    // The designer writes the template every user prints: the layout actions
    // need the print right of the window's menu too.
    if (!FCetak)
        ErrorMsg(MsgTidakBerhak, true);
}

void TfrmPenggajianProses::jalankanAksi(const QString &ActionName)
{
    const TAksi &a = Aksi(ActionName);
    if (a)
        a(this);
}

bool TampilPenggajianProses()
{
    return TampilData<TfrmPenggajianProses>(TfrmPenggajianProses::IdMenu);
}
