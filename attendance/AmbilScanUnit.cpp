#include "AmbilScanUnit.h"

#include "AlatFinger.h"
#include "HitungPresensi.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"

#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"
#include "datafield.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

QPointer<TfrmAmbilDataFinger> frmAmbilDataFinger;

namespace {
constexpr int kMenuAmbilFinger = 21;
/// Counter values: a run on every multiple of kSiklus, the hand-over at kSerah.
constexpr int kSiklus = 1801;
constexpr int kSerah = 10;
constexpr int kSetelahUnduh = 1500;
constexpr int kMulaiManual = 1790;
constexpr int kMulaiRelay = 50;

const QString kCaptionCari = QStringLiteral("Ambil Data Scan Finger");
const QString kDiproses = QStringLiteral("Presensi Telah Diproses Pada Pukul : ");
const QString kUnduhSelesai = QStringLiteral("Proses Ambil Data Scan Finger Selesai.......");
const QString kUnduhGagal = QStringLiteral("Proses Ambil Data Scan Finger .......");
/// Since when the database server cannot be reached (invalid while it can):
/// kept outside the window, which the relay may close and open again.
QDateTime g_putusSejak;

/// Gives freed heap memory back to the system, so that a program left running
/// the cycle for days does not keep the peak of its largest run.
void TrimWorkingSet()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
} // namespace

TfrmAmbilDataFinger::TfrmAmbilDataFinger(QWidget *parent, QObject *owner) : TfrmBase(parent, owner)
{
    setObjectName(QStringLiteral("frmAmbilDataFinger"));
    setWindowTitle(QStringLiteral("Ambil Finger"));

    qryDevice = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qryDevice->setObjectName(QStringLiteral("qryDevice"));
    qryDevice->SetSQL(QStringLiteral("SELECT * FROM `att_device`"));

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 12, 12, 12);
    lblDevice = new QLabel(QStringLiteral("Pilih Alat"), body);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    cbxDevice = new QComboBox(body);
    cbxDevice->setObjectName(QStringLiteral("cbxDevice"));
    cbxDevice->setMinimumWidth(220);
    btnCari = new QPushButton(kCaptionCari, body);
    btnCari->setObjectName(QStringLiteral("btnCari"));
    grid->addWidget(lblDevice, 0, 0);
    grid->addWidget(cbxDevice, 0, 1);
    grid->addWidget(btnCari, 0, 2);
    int row = 1;
    for (QLabel **label : {&lbl2, &lbl3, &lbl4, &lbl5, &lblCatatan}) {
        *label = new QLabel(body);
        grid->addWidget(*label, row++, 0, 1, *label == lblCatatan ? 4 : 3);
    }
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl4->setObjectName(QStringLiteral("lbl4"));
    lbl5->setObjectName(QStringLiteral("lbl5"));
    lblCatatan->setObjectName(QStringLiteral("lblCatatan"));
    lblCatatan->setWordWrap(true);
    lblCatatan->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0)"));
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    FormLayout()->addWidget(body, 1);

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, [this] { Guarded(tmr1, [this] { tmr1Timer(); }); });
    connect(btnCari, &QPushButton::clicked, this, [this] { Guarded(btnCari, [this] { btnCariClick(); }); });

    sdkFP = BuatAlatFinger();
    FPresensi = new TPresensiEngine(pmTimed, this);
    FPresensi->setObjectName(QStringLiteral("FPresensi"));
    FPresensi->OnProgress = KemajuanPadaLabel(lbl4);
}

TfrmAmbilDataFinger::~TfrmAmbilDataFinger()
{
    if (frmAmbilDataFinger == this)
        frmAmbilDataFinger = nullptr;
}

void TfrmAmbilDataFinger::FormCreate()
{
    TfrmBase::FormCreate();
    QAction *action = frmMenuUtama ? frmMenuUtama->Action(QStringLiteral("_AmbilScanFinger")) : nullptr;
    if (action)
        SetJudul(pnlTitle, windowTitle(), ActionImageList(action), ActionImageIndex(action));
    else
        SetJudul(pnlTitle, windowTitle(), nullptr, 0);
    // The banner tells the user how often the window repeats its run.
    pnlTitle->SetCaption(QStringLiteral("              Proses Pengambilan Data Finger Spot akan Di Ulangi "
                                        "setiap 30 Menit"));
    SetGlyph(btnCari, 11);
}

void TfrmAmbilDataFinger::FormClose(QCloseEvent *Event)
{
    TfrmBase::FormClose(Event);
    tmr1->stop();
    if (frmAmbilDataFinger == this)
        frmAmbilDataFinger = nullptr;
}

void TfrmAmbilDataFinger::IsiDevice()
{
    const QVariant chosen = cbxDevice->currentData();
    cbxDevice->clear();
    if (!qryDevice->Active())
        return;
    DataField *key = qryDevice->FieldByName(QStringLiteral("iddevice"));
    DataField *name = qryDevice->FieldByName(QStringLiteral("devicename"));
    for (int r = 0; r < qryDevice->RecordCount(); ++r)
        cbxDevice->addItem(qryDevice->ValueAt(r, name->Index()).toString(), qryDevice->ValueAt(r, key->Index()));
    PilihDevice(chosen);
}

void TfrmAmbilDataFinger::PilihDevice(const QVariant &IdDevice)
{
    int found = -1;
    for (int i = 0; i < cbxDevice->count() && found < 0 && IdDevice.isValid(); ++i)
        if (cbxDevice->itemData(i).toString() == IdDevice.toString())
            found = i;
    cbxDevice->setCurrentIndex(found);
}

void TfrmAmbilDataFinger::AmbilDataFingerSpot()
{
    // Opened while the server was away: the device list is read now.
    if (!qryDevice->Active()) {
        KyDB->RefreshData(qryDevice, 2);
        IsiDevice();
        PilihDevice(1);
    }
    // The address of the chosen device row, as stored.
    QString ip, port;
    const QVariant key = cbxDevice->currentData();
    if (key.isValid() && qryDevice->Active() && qryDevice->Locate(QStringLiteral("iddevice"), key)) {
        ip = qryDevice->FieldByName(QStringLiteral("ipaddress"))->AsString();
        port = qryDevice->FieldByName(QStringLiteral("port"))->AsString();
    }
    TAmbilScanHost host;
    host.Sender = this;
    host.SetCaption = [this](const QString &text) { btnCari->setText(text); };
    host.SetEnabled = [this](bool on) { btnCari->setEnabled(on); };
    host.OnSelesai = [this] { lbl2->setText(kUnduhSelesai); };
    host.OnGagal = [this] { lbl2->setText(kUnduhGagal); };
    // An unattended cycle must not wait for a click: the reason goes into
    // the window.
    host.OnTidakTerkoneksi = [](const QString &) {};
    FHasilAmbil = THasilAmbilScan::TidakTerkoneksi;
    lblCatatan->clear();
    // The window stays live during the download: its ticks wait for it.
    struct Selesai
    {
        bool &flag;
        ~Selesai() { flag = false; }
    } selesai{m_mengunduh};
    m_mengunduh = true;
    FUnduh = AmbilScanDariAlat(*sdkFP, FTerkoneksi, ip, port, key, host);
    FHasilAmbil = FUnduh.Hasil;
    if (FHasilAmbil == THasilAmbilScan::TidakDihapus || FHasilAmbil == THasilAmbilScan::Dipakai
        || FHasilAmbil == THasilAmbilScan::Dibatalkan)
        lbl2->setText(kUnduhGagal);
    QStringList catatan{m_koneksi, RingkasanUnduh(FUnduh), CatatanUnduh(FUnduh)};
    catatan.removeAll(QString());
    lblCatatan->setText(catatan.join(QStringLiteral("\r\n")));
    if (FHasilAmbil == THasilAmbilScan::AlamatKosong)
        return;
    FWaktuTunggu = kSetelahUnduh;
    tmr1->start();
}

void TfrmAmbilDataFinger::Proses(bool DariTimer)
{
    // The download restarts the counter before the engine runs, so ticks may
    // come while a message box of this run is open: they only count on.
    m_sibuk = true;
    struct Selesai
    {
        bool &flag;
        ~Selesai() { flag = false; }
    } selesai{m_sibuk};

    tmr1->stop();
    if (DariTimer) {
        FWaktuTunggu = 0;
        lbl2->setText(QStringLiteral("Proses Pengambilan Data Dimulai"));
        lbl3->setText(QStringLiteral("Tes Proses Pengambilan Data Dimulai"));
    } else {
        lbl2->clear();
        lbl3->clear();
    }
    lbl2->setText(QStringLiteral("Proses Ambil Data Scan Finger Dimulai......."));
    AmbilDataFingerSpot();
    btnCari->setText(kCaptionCari);
    if (DariTimer)
        lbl2->setText(FHasilAmbil == THasilAmbilScan::Selesai ? kUnduhSelesai : kUnduhGagal);

    lbl3->setText(QStringLiteral("Proses Hitung Presensi Dimulai......."));
    if (FPresensi->HitungPresensi()) {
        lbl3->setText(QStringLiteral("Proses Hitung Presensi Selesai......."));
        const QDateTime now = KyDB->ServerTime();
        lbl4->setText(kDiproses + FormatDT(QStringLiteral("dd/mm/yyyy hh:nn:ss"), now));
        KyDB->ExecSQL(QStringLiteral("update prosesscan set tanggal = ") + QuoteDateTime(now) + QLatin1Char(' '));
    } else if (!FPresensi->Tertunda().isEmpty()) {
        // Put off (a restore or a download on another computer): the time
        // of the last run stays, and the next cycle tries again.
        lbl3->setText(FPresensi->Tertunda());
    }

    FWaktuTunggu = 0;
    if (DariTimer)
        tmr1->start();
    else
        SerahTerima();
}

void TfrmAmbilDataFinger::SerahTerima()
{
    FWaktuTunggu = 0;
    if (frmMenuUtama) {
        frmMenuUtama->FSiklusAmbilFinger = 1;
        frmMenuUtama->FAmbilFingerManual = 0;
        frmMenuUtama->tmr1->start();
    }
    if (CompanyInfo[cpHitungOtomatis] == QLatin1String("1"))
        CloseForm();
}

void TfrmAmbilDataFinger::tmr1Timer()
{
    // A download under way (its progress box open) is left to end: no run
    // and no hand-over may start or close the window meanwhile.
    if (m_mengunduh)
        return;
    TrimWorkingSet();
    if (g_putusSejak.isValid()) {
        // The server is away: every tick tries to reach it, and the first
        // that does runs the cycle at once, so that nothing waits longer.
        if (m_sibuk)
            return;
        if (!SambungUlang()) {
            TandaiPutus();
            return;
        }
        JalankanSiklus(true);
        return;
    }
    ++FWaktuTunggu;
    lbl5->setText(QStringLiteral("Waktu Tunggu Proses : ") + QString::number(FWaktuTunggu));
    if (FWaktuTunggu % kSiklus == 0) {
        if (!m_sibuk)
            JalankanSiklus();
    } else if (FWaktuTunggu == kSerah) {
        SerahTerima();
    }
}

bool TfrmAmbilDataFinger::SambungUlang()
{
    if (!g_putusSejak.isValid()) {
        lblCatatan->setText(QStringLiteral("Koneksi ke server database terputus, menyambung ulang..."));
        lblCatatan->repaint();
    }
    try {
        KyDB->FDBCon->Reconnect();
    } catch (const std::exception &) {
    }
    if (!KyDB->FDBCon->IsConnected())
        return false;
    g_putusSejak = QDateTime();
    m_koneksi = QStringLiteral("Koneksi ke server database tersambung kembali pada ")
                + FormatDT(QStringLiteral("dd/mm/yyyy hh:nn:ss"), KyDB->ServerTime());
    lblCatatan->setText(m_koneksi);
    return true;
}

void TfrmAmbilDataFinger::TandaiPutus()
{
    // The server's clock is away with it: the time is this computer's.
    if (!g_putusSejak.isValid())
        g_putusSejak = QDateTime::currentDateTime();
    m_koneksi = QStringLiteral("Server database tidak dapat dihubungi sejak %1; dicoba lagi setiap detik")
                    .arg(FormatDT(QStringLiteral("dd/mm/yyyy hh:nn:ss"), g_putusSejak));
    lblCatatan->setText(m_koneksi);
    FWaktuTunggu = 0;
    tmr1->start();
}

QDateTime TfrmAmbilDataFinger::PutusSejak()
{
    return g_putusSejak;
}

void TfrmAmbilDataFinger::JalankanSiklus(bool BaruTersambung)
{
    // A reconnect just made is said in the window with this run's remarks.
    if (!BaruTersambung)
        m_koneksi.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Proses(true);
            return;
        } catch (const std::exception &e) {
            // Whatever the statement that met the lost link, and whatever
            // its error number: the cycle waits for the server.
            if (!LinkDatabaseHilang(e))
                throw; // shown by the handler, as any failure of a run
            if (attempt == 1 || !SambungUlang()) {
                TandaiPutus();
                return;
            }
        }
    }
}

void TfrmAmbilDataFinger::btnCariClick()
{
    if (m_sibuk)
        return;
    Proses(false);
}

void TampilAmbilDataFinger()
{
    if (!CekHakAkses(kMenuAmbilFinger, haStatus))
        ErrorMsg(MsgTidakBerhak, true);
    if (!frmAmbilDataFinger || !IsFormOpen(QStringLiteral("TfrmAmbilDataFinger"), qApp, true))
        frmAmbilDataFinger = CreateForm<TfrmAmbilDataFinger>(nullptr, qApp);
    TfrmAmbilDataFinger *form = frmAmbilDataFinger;
    form->SetWindowState(Qt::WindowMaximized);
    if (frmMenuUtama && !qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        frmMenuUtama->AddMdiChild(form);
    form->FTerkoneksi = false;
    form->FWaktuTunggu = frmMenuUtama && frmMenuUtama->FAmbilFingerManual == 1 ? kMulaiManual : kMulaiRelay;
    const auto baca = [form] {
        KyDB->RefreshData(form->qryDevice, 2);
        form->IsiDevice();
        form->PilihDevice(1);
        form->lbl4->setText(
            kDiproses
            + QuoteDateTime(KyDB->GetData(QStringLiteral("select tanggal from prosesscan"), ftDateTime).toDateTime()));
    };
    try {
        baca();
    } catch (const std::exception &e) {
        // Reopened by the relay while the server was away: the window opens
        // all the same and waits for the server.
        if (!LinkDatabaseHilang(e))
            throw;
        if (form->SambungUlang())
            baca();
        else
            form->TandaiPutus();
    }
    form->tmr1->start();
    form->show();
    form->raise();
}
