/*
 * Shows the arrival and departure times of attendance lines as a list of scans, downloads new
 * scans from a chosen fingerprint device, and opens a read-only list of rejected scans. Each
 * filter run rebuilds a temporary table from att_jadwal_log, with one row per filled arrival or
 * departure time, and the list query reads that table narrowed by an optional department and
 * employee. The department and employee are held as a key stored in a property on each read-only
 * name edit, next to the shown name; checking an "all" box clears that key. OpenData must run
 * first: it fills the device list and opens an empty placeholder list, so the window has columns
 * before any filter run.
 */
#include "DataScanLogUnit.h"

#include "AlatFinger.h"
#include "AmbilScanDownload.h"
#include "AttendanceControls.h"
#include "DataPresensiUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "MenuUtama.h"
#include "TypeUnit.h"
#include "KyComponents.h"
#include "WindowRegistry.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "rolloutpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
/// A lookup edit keeps the chosen key beside the shown name.
const char *const kKey = "kyKey";

// Gives the word null for a null or invalid key, otherwise the key as a whole number, e.g.
// QVariant(12) gives 12; a value that does not convert to a number gives 0.
QString SqlKey(const QVariant &key)
{
    return key.isNull() || !key.isValid() ? QStringLiteral("null") : QString::number(key.toLongLong());
}
} // namespace

// Builds the window's query text, the device query and the device interface, then the option
// groups, and wires the actions. Nothing is opened here; OpenData opens the device query.
TfrmDataScanLog::TfrmDataScanLog(QWidget *parent, QObject *owner) : TfrmDataTrans(parent, owner)
{
    setObjectName(QStringLiteral("frmDataScanLog"));
    setWindowTitle(QStringLiteral("Presensi - Data Scan Karyawan"));
    // date(tanggal) comes first under its own name so that the list's
    // "tanggal" is the scan's day; the full date and time stays as "waktu".
    m_sqlAwal = QStringLiteral("select date(tanggal) as tanggal, time(tanggal) as jam, idkaryawan, nik, nama, "
                               "iddepartemen, tanggal as waktu from datascankaryawan\nwhere true");
    // Uses KyDB's connection when KyDB exists, otherwise a null connection.
    qryDevice = new DataSet(KyDB ? KyDB->FDBCon : nullptr, this);
    qryDevice->setObjectName(QStringLiteral("qryDevice"));
    qryDevice->SetSQL(QStringLiteral("SELECT * FROM `att_device`"));
    // The device interface handed to every download in actAmbilScanExecute.
    sdkFP = BuatAlatFinger();

    // Builds one option group: an "all" checkbox above a read-only name edit and its search
    // button. The edit, checkbox and button are passed by reference so that the lambda fills the
    // window's members.
    auto group = [this](const QString &name, const QString &title, QLineEdit *&edit, QCheckBox *&chk,
                        QToolButton *&btn, const QString &chkText, const QString &edtName, const QString &chkName,
                        const QString &btnName) {
        auto *box = new QGroupBox(title, pnlOption->Content());
        box->setObjectName(name);
        auto *layout = new QVBoxLayout(box);
        // Compact groups: the panel's print button stays in sight at 768 px.
        layout->setContentsMargins(6, 2, 6, 4);
        layout->setSpacing(2);
        auto *row = new QHBoxLayout;
        edit = new QLineEdit(box);
        edit->setObjectName(edtName);
        edit->setReadOnly(true);
        btn = new QToolButton(box);
        btn->setObjectName(btnName);
        row->addWidget(edit);
        row->addWidget(btn);
        chk = new QCheckBox(chkText, box);
        chk->setObjectName(chkName);
        chk->setChecked(true);
        // The box starts checked, so the edit and button start disabled; the checkbox click
        // handlers keep this pairing afterwards.
        edit->setEnabled(false);
        btn->setEnabled(false);
        layout->addWidget(chk);
        layout->addLayout(row);
        // Each group is inserted just before pnlOptButton, so the groups appear in call order
        // (department, employee, then the scan group) above the panel's button.
        if (auto *l = qobject_cast<QBoxLayout *>(pnlOption->Content()->layout()))
            l->insertWidget(l->indexOf(pnlOptButton), box);
    };
    group(QStringLiteral("grpDepartemen"), QStringLiteral("Departemen"), edtOptDepartemen, chkOptAllDepartemen,
          btnOptCariDepartemen, QStringLiteral("Semua Departemen"), QStringLiteral("edtOptDepartemen"),
          QStringLiteral("chkOptAllDepartemen"), QStringLiteral("btnOptCariDepartemen"));
    group(QStringLiteral("grpKaryawan"), QStringLiteral("Karyawan"), edtOptKaryawan, chkOptAllKaryawan,
          btnOptCariKaryawan, QStringLiteral("Semua Karyawan"), QStringLiteral("edtOptKaryawan"),
          QStringLiteral("chkOptAllKaryawan"), QStringLiteral("btnOptCariKaryawan"));

    auto *boxScan = new QGroupBox(QStringLiteral("Ambil Scan"), pnlOption->Content());
    boxScan->setObjectName(QStringLiteral("grpAmbilScan"));
    auto *scanLayout = new QVBoxLayout(boxScan);
    scanLayout->setContentsMargins(6, 2, 6, 4);
    scanLayout->setSpacing(2);
    auto *lblDevice = new QLabel(QStringLiteral("Pilih Alat"), boxScan);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    cbxDevice = new QComboBox(boxScan);
    cbxDevice->setObjectName(QStringLiteral("cbxDevice"));
    actAmbilScan = new TKyAction(QStringLiteral("_AmbilScan"), QStringLiteral("Ambil Scan"), actDaftar);
    btnAmbilScan = new QToolButton(boxScan);
    btnAmbilScan->setObjectName(QStringLiteral("btnAmbilScan"));
    // The button takes its text and enabled state from actAmbilScan, so the host callbacks that
    // change the action during a download also change the button.
    btnAmbilScan->setDefaultAction(actAmbilScan);
    scanLayout->addWidget(lblDevice);
    scanLayout->addWidget(cbxDevice);
    actScanDitolak = new TKyAction(QStringLiteral("_ScanDitolak"), QStringLiteral("Data Ditolak"), actDaftar);
    btnScanDitolak = new QToolButton(boxScan);
    btnScanDitolak->setObjectName(QStringLiteral("btnScanDitolak"));
    btnScanDitolak->setDefaultAction(actScanDitolak);
    auto *scanButtons = new QHBoxLayout;
    scanButtons->addWidget(btnAmbilScan);
    scanButtons->addWidget(btnScanDitolak);
    scanButtons->addStretch(1);
    scanLayout->addLayout(scanButtons);
    // Holds the download summary written by actAmbilScanExecute; word wrap lets a long summary fit
    // the narrow panel.
    lblHasilUnduh = new QLabel(boxScan);
    lblHasilUnduh->setObjectName(QStringLiteral("lblHasilUnduh"));
    lblHasilUnduh->setWordWrap(true);
    scanLayout->addWidget(lblHasilUnduh);
    if (auto *l = qobject_cast<QBoxLayout *>(pnlOption->Content()->layout()))
        l->insertWidget(l->indexOf(pnlOptButton), boxScan);

    GuardedConnect(actFilter, &QAction::triggered, this, [this](bool) { actFilterExecute(); });
    GuardedConnect(actAmbilScan, &QAction::triggered, this, [this](bool) { actAmbilScanExecute(); });
    GuardedConnect(actScanDitolak, &QAction::triggered, this, [this](bool) { actScanDitolakExecute(); });
    GuardedConnect(btnOptCariDepartemen, &QToolButton::clicked, this, [this](bool) { btnOptCariDepartemenClick(); });
    GuardedConnect(btnOptCariKaryawan, &QToolButton::clicked, this, [this](bool) { btnOptCariKaryawanClick(); });
    // clicked is emitted only by user clicks, not by setChecked, so the initial checked state does
    // not run the handlers.
    GuardedConnect(chkOptAllDepartemen, &QCheckBox::clicked, this, [this](bool) { chkOptAllDepartemenClick(); });
    GuardedConnect(chkOptAllKaryawan, &QCheckBox::clicked, this, [this](bool) { chkOptAllKaryawanClick(); });
}

TfrmDataScanLog::~TfrmDataScanLog() = default;

// Takes the window's title from the main menu's "_DataScan" action when the menu and the action
// exist. It also hides insert, edit and delete, so printing is the only action left on the list.
void TfrmDataScanLog::FormCreate()
{
    TfrmDataTrans::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_DataScan")))
            SetJudulAction(action);
    SetGlyph(btnOptCariDepartemen, 11);
    SetGlyph(btnOptCariKaryawan, 11);
    // Rights come from IdMenuAksi, which the rejected-scan dialog also uses.
    SetHakAkses(IdMenuAksi);
    SetLaporan(ReportPath + QStringLiteral("DataScan.fr3"), QStringLiteral("DataScan"));
    for (QAction *a : {static_cast<QAction *>(actInsert), static_cast<QAction *>(actEdit),
                       static_cast<QAction *>(actDelete)})
        a->setVisible(false);
    actCetak->setVisible(true);
}

void TfrmDataScanLog::OpenData()
{
    // FTerkoneksi starts false each time the data is opened; it is handed to AmbilScanDariAlat
    // with each download.
    FTerkoneksi = false;
    qryDevice->Open();
    cbxDevice->clear();
    // Record numbers are 1-based, hence row + 1. Each item shows devicename and carries iddevice
    // as its data.
    for (int row = 0; row < qryDevice->RecordCount(); ++row) {
        qryDevice->SetRecNo(row + 1);
        cbxDevice->addItem(qryDevice->FieldByName(QStringLiteral("devicename"))->AsString(),
                           qryDevice->FieldByName(QStringLiteral("iddevice"))->AsVariant());
    }
    qryDevice->First();
    // Selects the device whose key is 1. When there is none, findData gives -1, the combo shows no
    // choice, and a download then has no address or port.
    cbxDevice->setCurrentIndex(cbxDevice->findData(1));
    // The list stays empty until the first filter run.
    qryDaftar->SetSQL(QStringLiteral("select 0 as idkaryawan, '' as nik, '' as nama, date(now()) as tanggal, "
                                     "time(now()) as jam from dual where false"));
    qryDaftar->Open();
}

QVariant TfrmDataScanLog::KeyDepartemen() const
{
    // Reads the key that SetDepartemen stored. An edit never set returns an invalid QVariant,
    // which the filter treats as no choice.
    return edtOptDepartemen->property(kKey);
}

QVariant TfrmDataScanLog::KeyKaryawan() const
{
    return edtOptKaryawan->property(kKey);
}

void TfrmDataScanLog::SetDepartemen(const QVariant &Key, const QString &Nama)
{
    // Passing an empty QVariant and text clears both the key and the shown name.
    edtOptDepartemen->setProperty(kKey, Key);
    edtOptDepartemen->setText(Nama);
}

void TfrmDataScanLog::SetKaryawan(const QVariant &Key, const QString &Nama)
{
    edtOptKaryawan->setProperty(kKey, Key);
    edtOptKaryawan->setText(Nama);
}

void TfrmDataScanLog::actFilterExecute()
{
    // The table is dropped and recreated on every run, so it holds only this run's rows.
    KyDB->ExecSQL(QStringLiteral("drop temporary table if exists datascankaryawan"));
    KyDB->ExecSQL(QStringLiteral("create temporary table datascankaryawan (idkaryawan int(11), nik varchar(100), "
                                 "nama varchar(100), tanggal datetime, iddepartemen int(11))"));
    // Filters on the line's date, not on the time itself. A departure that falls on the following
    // day is kept when its line's date is within the range; both ends of the range are included.
    const QString antara = QStringLiteral(" and j.`tanggal` between ") +
                           QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp1->date()) + QStringLiteral(" and ") +
                           QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp2->date());
    // One insert for arrivals and one for departures. A line with arrival 07:58 and departure
    // 17:03 gives two rows; a line with only an arrival gives one. The left join keeps lines whose
    // employee is missing from mst_karyawan, with a null nik and name.
    for (const char *kolom : {"jammasuk", "jampulang"})
        KyDB->ExecSQL(QStringLiteral("insert into datascankaryawan (idkaryawan, nik, nama, tanggal, iddepartemen) "
                                     "select j.`idkaryawan`, k.`nik`, k.`nama`, j.`%1`, j.`iddepartemen` "
                                     "from att_jadwal_log j left join mst_karyawan k on k.`idKaryawan` = j.`idkaryawan` "
                                     "where j.`%1` is not null")
                          .arg(QLatin1String(kolom)) +
                      antara);
    QString kondisi;
    // Filters only when "all" is unchecked and a key was picked; an unchecked box with nothing
    // picked narrows nothing.
    if (!chkOptAllDepartemen->isChecked() && !KeyDepartemen().isNull() && KeyDepartemen().isValid())
        kondisi += QStringLiteral(" and (iddepartemen =") + SqlKey(KeyDepartemen()) + QStringLiteral(")");
    if (!chkOptAllKaryawan->isChecked() && !KeyKaryawan().isNull() && KeyKaryawan().isValid())
        kondisi += QStringLiteral(" and (idkaryawan =") + SqlKey(KeyKaryawan()) + QStringLiteral(")");
    qryDaftar->Close();
    // m_sqlAwal ends in "where true", so each condition can be appended as " and (...)". Rows are
    // sorted by the full date and time.
    qryDaftar->SetSQL(m_sqlAwal + kondisi + QStringLiteral(" order by waktu"));
    KyDB->RefreshData(qryDaftar, 2);
}

void TfrmDataScanLog::qryDaftarAfterOpen()
{
    TfrmDataTrans::qryDaftarAfterOpen();
    // Hides every column, then shows and labels only these four; the keys and waktu stay hidden.
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    const std::pair<const char *, const char *> kolom[] = {
        {"tanggal", "Tanggal"}, {"nik", "NIK"}, {"nama", "Nama Karyawan"}, {"jam", "Jam Scan"}};
    for (const auto &[name, label] : kolom) {
        DataField *f = qryDaftar->FieldByName(QLatin1String(name));
        f->SetDisplayLabel(QLatin1String(label));
        f->SetVisible(true);
    }
}

void TfrmDataScanLog::actAmbilScanExecute()
{
    QString ip, port;
    const QVariant key = cbxDevice->currentData();
    // The address and port are found only when a device is chosen, the device query is open and it
    // locates the key; otherwise both are handed on empty.
    if (key.isValid() && qryDevice->Active() && qryDevice->Locate(QStringLiteral("iddevice"), key)) {
        ip = qryDevice->FieldByName(QStringLiteral("ipaddress"))->AsString();
        port = qryDevice->FieldByName(QStringLiteral("port"))->AsString();
    }
    // The callbacks let the download set the scan action's caption and enabled state, and report
    // success or a failed connection.
    TAmbilScanHost host;
    host.Sender = this;
    host.SetCaption = [this](const QString &text) { actAmbilScan->setText(text); };
    host.SetEnabled = [this](bool on) { actAmbilScan->setEnabled(on); };
    host.OnSelesai = [] { InfoMsg(QStringLiteral("Data berhasil diproses")); };
    host.OnGagal = [] {};
    host.OnTidakTerkoneksi = [](const QString &alasan) {
        WarningMsg(QStringLiteral("gagal koneksi ke alat\r\n") + alasan);
    };
    // Cleared first, so a run that stores nothing leaves the label empty.
    lblHasilUnduh->clear();
    const TUnduhScan hasil = AmbilScanDariAlat(*sdkFP, FTerkoneksi, ip, port, key, host);
    // The counts stay on the window after the message box is closed; a
    // transfer rolled back stored nothing and has none to show.
    if (hasil.Hasil == THasilAmbilScan::Selesai || hasil.Hasil == THasilAmbilScan::TidakDihapus)
        lblHasilUnduh->setText(RingkasanUnduh(hasil) + QStringLiteral(", %1 disisihkan").arg(hasil.Disisihkan.size()));
    const QString catatan = CatatanUnduh(hasil);
    if (!catatan.isEmpty() && hasil.Hasil != THasilAmbilScan::TidakTerkoneksi)
        WarningMsg(catatan);
    // The list is rebuilt after every download, whatever the result, using the current filter
    // settings.
    actFilterExecute();
}

void TfrmDataScanLog::actScanDitolakExecute()
{
    // Made without owner and freed here once closed, like a pick list.
    std::unique_ptr<TfrmScanDitolak> form(CreateForm<TfrmScanDitolak>(nullptr, nullptr));
    // With delete-on-close off, closing the dialog does not delete it; the unique_ptr deletes it
    // once exec returns.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->OpenData();
    PlaceDialog(form.get(), TWindowRegistry::MainForm());
    form->exec();
}

void TfrmDataScanLog::btnOptCariDepartemenClick()
{
    // With no routine the pick is skipped. A cancelled pick keeps the previous department, and the
    // filter reruns either way.
    if (const TPilihDepartemenRoutine routine = PilihDepartemenRoutine()) {
        const TPilihan p = routine(QString());
        if (p.Picked())
            SetDepartemen(p.Key, p.Nama);
    }
    actFilterExecute();
}

void TfrmDataScanLog::btnOptCariKaryawanClick()
{
    if (const TPilihKaryawanRoutine routine = PilihKaryawanRoutine()) {
        const QVariant dept = KeyDepartemen();
        // With "all departments" checked, the text holds 1=1, so any employee may be picked.
        // Otherwise it holds 1=0, so only the department key counts, e.g. key 4 gives " AND (1=0
        // or dept.iddepartemen=4)".
        const QString kondisi = QStringLiteral(" AND (1=") + (chkOptAllDepartemen->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) +
                                QStringLiteral(" or dept.iddepartemen=") + SqlKey(dept) + QStringLiteral(")");
        const TPilihan p = routine(QString(), 1, kondisi);
        if (p.Picked())
            SetKaryawan(p.Key, p.Nama);
    }
    actFilterExecute();
}

void TfrmDataScanLog::chkOptAllDepartemenClick()
{
    // Checking "all" clears the stored key, so a later uncheck starts with nothing picked. The
    // list is not refiltered here.
    const bool semua = chkOptAllDepartemen->isChecked();
    edtOptDepartemen->setEnabled(!semua);
    btnOptCariDepartemen->setEnabled(!semua);
    if (semua)
        SetDepartemen(QVariant(), QString());
}

void TfrmDataScanLog::chkOptAllKaryawanClick()
{
    const bool semua = chkOptAllKaryawan->isChecked();
    edtOptKaryawan->setEnabled(!semua);
    btnOptCariKaryawan->setEnabled(!semua);
    if (semua)
        SetKaryawan(QVariant(), QString());
}

// Lists rejected scans, most recently retrieved first, with ties ordered by id descending.
TfrmScanDitolak::TfrmScanDitolak(QWidget *parent, QObject *owner) : TfrmData(parent, owner)
{
    setObjectName(QStringLiteral("frmScanDitolak"));
    setWindowTitle(QStringLiteral("Data Scan Ditolak"));
    resize(640, 420);
    // The device's name where the device is still on file, else its number.
    qryDaftar->SetSQL(QStringLiteral(
        "select t.`id`, coalesce(d.`devicename`, cast(t.`iddevice` as char)) as alat, t.`nomor`, t.`waktu`, "
        "t.`diambil`, t.`alasan` from `scan_log_tolak` t left join `att_device` d on d.`iddevice` = t.`iddevice` "
        "order by t.`diambil` desc, t.`id` desc"));
}

void TfrmScanDitolak::FormCreate()
{
    TfrmData::FormCreate();
    SetJudul(pnlTitle, windowTitle(), nullptr, 0);
    // Uses the scan window's rights and hides editing and the button panel, leaving a read-only
    // list.
    SetHakAkses(TfrmDataScanLog::IdMenuAksi);
    for (QAction *a : {static_cast<QAction *>(actInsert), static_cast<QAction *>(actEdit),
                       static_cast<QAction *>(actDelete)})
        a->setVisible(false);
    pnlButton->setVisible(false);
}

void TfrmScanDitolak::qryDaftarAfterOpen()
{
    TfrmData::qryDaftarAfterOpen();
    qryDaftar->FieldByName(QStringLiteral("id"))->SetVisible(false);
    const std::pair<const char *, const char *> kolom[] = {
        {"alat", "Alat"}, {"nomor", "Nomor"}, {"waktu", "Waktu"}, {"diambil", "Diambil"}, {"alasan", "Alasan"}};
    for (const auto &[name, label] : kolom)
        qryDaftar->FieldByName(QLatin1String(name))->SetDisplayLabel(QLatin1String(label));
}

// Opens the window under IdMenu; FormCreate applies rights under IdMenuAksi.
bool TampilDataScanLog()
{
    return TampilData<TfrmDataScanLog>(TfrmDataScanLog::IdMenu);
}
