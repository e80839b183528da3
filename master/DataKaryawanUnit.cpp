/*
 * Manages the employee records of mst_karyawan. The list statement joins each employee with the
 * names of its position, education, grade, status, department and device, and adds the days left
 * until the certificate expires. One column list generates the insert, update and delete
 * statements. The search panel narrows the list by status, and by device through a master link. A
 * delegate draws due rows red. Bank number and bank name sit outside the binding: they are
 * captured before a post and written by a separate statement afterwards. The device transfer
 * buttons take their actions from one static TTransferKaryawan set from outside.
 */
#include "DataKaryawanUnit.h"

#include "JabatanUnit.h"
#include "KaryawanJabatanUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "MenuUtama.h"
#include "DaftarKecilUnit.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "listgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The menu number passed to SetHakAkses, TampilData and PilihListForm.
constexpr int kMenuKaryawan = 4;
/// A certificate that expires within this many days (or has expired) is due.
constexpr int kHariPeringatan = 180;

// A function-local static shared by every employee window. SetTransferKaryawan replaces it whole,
// and an empty function in it hides or disables its part.
TTransferKaryawan &Transfer()
{
    static TTransferKaryawan transfer;
    return transfer;
}
} // namespace

void SetTransferKaryawan(const TTransferKaryawan &Transfer_)
{
    Transfer() = Transfer_;
}

// --- row colours --------------------------------------------------------------------------

TReminderDelegate::TReminderDelegate(DataSet *List, QObject *parent) : QStyledItemDelegate(parent), m_list(List) {}

bool TReminderDelegate::Peringatan(int Row) const
{
    // The field is looked up only while the list is open. A closed list, a missing reminderstr
    // column or a row outside 0..RecordCount-1 means no warning.
    DataField *days = m_list && m_list->Active() ? m_list->FindField(QStringLiteral("reminderstr")) : nullptr;
    if (!days || Row < 0 || Row >= m_list->RecordCount())
        return false;
    const QVariant value = m_list->ValueAt(Row, days->Index());
    // reminderstr is days until tglhabisstr, so 180 is due, 181 is not, and an expired certificate
    // (e.g. -3) is due. No expiry date yields 2000 from ListSQL, which is never due, and a null
    // value is not due either.
    return !value.isNull() && value.toLongLong() <= kHariPeringatan;
}

// Gives callers outside the class the option that the protected initStyleOption fills, with the
// warning colours applied.
QStyleOptionViewItem TReminderDelegate::StyleOf(const QModelIndex &Index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, Index);
    return option;
}

void TReminderDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    // Every cell of a due row is coloured, whatever its column, because the check uses only the
    // row.
    const bool due = Peringatan(Index.row());
    Option->font.setBold(due);
    const QColor colour = due ? QColor(Qt::red) : QColor(Qt::black);
    Option->palette.setColor(QPalette::Text, colour);
    // A selected due row keeps its red text. Other rows keep the palette's usual highlighted text
    // colour.
    Option->palette.setColor(QPalette::HighlightedText, due ? colour : Option->palette.color(QPalette::HighlightedText));
}

// --- the window ---------------------------------------------------------------------------

QString TfrmDataKaryawan::ListSQL(const QString &Extra)
{
    // "WHERE TRUE" lets Extra be appended as is, placed before the sort. For example, Extra " and
    // k.iddevice = 2" gives "... WHERE TRUE and k.iddevice = 2 ORDER BY k.nik". An empty Extra
    // leaves the whole table. reminderstr is DATEDIFF against NOW(), negative once expired, and
    // 2000 when there is no expiry date.
    return QStringLiteral(
               "SELECT k.*, j.nama AS jabatan, p.nama AS pendidikan, g.nama AS golongan, s.nama AS statuskaryawan, "
               "dept.iddepartemen, dept.namadepartemen, dv.devicename, dv.activationcode, dv.ipaddress, dv.port, "
               "dv.serialnumber, dv.verificationcode, "
               "IF(k.tglhabisstr IS NULL, 2000, DATEDIFF(k.tglhabisstr, NOW())) AS reminderstr "
               "FROM mst_karyawan k "
               "LEFT JOIN mst_jabatan j ON j.idjabatan = k.idjabatan "
               "LEFT JOIN mst_pendidikan p ON p.idpddkn = k.idpddkn "
               "LEFT JOIN mst_golongan g ON g.idgolongan = k.idgolongan "
               "LEFT JOIN mst_status_karyawan s ON s.idstatuskaryawan = k.idstatuskaryawan "
               "LEFT JOIN mst_departemen dept ON dept.iddepartemen = k.iddept "
               "LEFT JOIN att_device dv ON dv.iddevice = k.iddevice "
               "WHERE TRUE")
           + Extra + QStringLiteral(" ORDER BY k.nik");
}

TfrmDataKaryawan::TfrmDataKaryawan(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmDataKaryawan"));
    setWindowTitle(QStringLiteral("Data Karyawan"));
    qryDaftar->SetSQL(ListSQL());
    // Every column the window edits, the bank columns too; the department
    // (iddept) and the base salary belong to other windows.
    static const char *const columns[] = {
        "idkaryawan", "nik",        "nama",       "tptlahir",  "tgllahir",        "idpddkn",   "jurpddkn",
        "alamat",     "statusnikah", "jmlanak",   "tglmasuk",  "idgolongan",      "periodegaji", "idjabatan",
        "idstatuskaryawan", "idjnsjadwal", "statusaktif", "hakakses", "jnskelamin", "iddevice", "notelp",
        "noktp",      "perguruantinggi", "nostr", "tglterbitstr", "tglhabisstr", "nosip",    "tglsip",
        "sipke",      "norek",      "bankrek"};
    // Builds three parallel lists from each column, e.g. "nik" gives "nik", "~nik" and "nik =
    // ~nik", so the insert and update statements always name the same columns.
    QStringList names, params, sets;
    for (const char *c : columns) {
        const QString name = QLatin1String(c);
        names << name;
        params << QLatin1Char('~') + name;
        sets << name + QStringLiteral(" = ~") + name;
    }
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(QStringLiteral("INSERT INTO mst_karyawan (") + names.join(QStringLiteral(", "))
                         + QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Update and delete find the row by ~OLD_idkaryawan, the key as it was read, so a row whose
    // idkaryawan is changed in the edit is still found.
    update->SetModifySQL(QStringLiteral("UPDATE mst_karyawan SET ") + sets.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE idkaryawan = ~OLD_idkaryawan"));
    update->SetDeleteSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan = ~OLD_idkaryawan"));
    qryDaftar->SetUpdateObject(update);
    qryDaftar->SetKeyFields(QStringLiteral("idkaryawan"));
    // Runs for each new row: the defaults from mst_karyawan come first, then statusaktif is set
    // only if they left it null.
    qryDaftar->OnNewRecord = [this](DataSet &data) {
        FDefaults.Fill(data);
        // A new employee is active unless the user chooses otherwise: a row
        // without a status would show under neither status of the list.
        if (DataField *status = data.FindField(QStringLiteral("statusaktif")); status && status->IsNull())
            status->SetValue(QStringLiteral("aktif"));
    };

    // qryDevice and qryDeviceDtl run the same query. qryDevice's current row follows the search
    // combo and serves as the list's master, so the detail lookup needs its own copy that this
    // does not move.
    qryDevice = new DataSet(nullptr, this);
    qryDevice->setObjectName(QStringLiteral("qryDevice"));
    qryDevice->SetSQL(QStringLiteral("SELECT iddevice, devicename FROM att_device ORDER BY iddevice"));
    // The search combo is refilled after every open and refresh, so it never lists devices the
    // dataset no longer holds.
    qryDevice->AfterOpen = [this](DataSet &) { FillDeviceList(); };
    qryDevice->AfterRefresh = [this](DataSet &) { FillDeviceList(); };
    qryDeviceDtl = new DataSet(nullptr, this);
    qryDeviceDtl->setObjectName(QStringLiteral("qryDeviceDtl"));
    qryDeviceDtl->SetSQL(QStringLiteral("SELECT iddevice, devicename FROM att_device ORDER BY iddevice"));
    qryHakAkses = new DataSet(nullptr, this);
    qryHakAkses->setObjectName(QStringLiteral("qryHakAkses"));
    // A fixed two-row list: privilege 0 named User Biasa and 3 named Super Admin, as the columns
    // hakakses and nama that the lookup expects.
    qryHakAkses->SetSQL(QStringLiteral("SELECT 0 AS hakakses, 'User Biasa' AS nama UNION ALL "
                                       "SELECT 3, 'Super Admin'"));

    // The search panel comes first because its widgets are added to the row layout of pnlCari. The
    // delegate reads qryDaftar directly, by row number.
    BuildSearchPanel();
    BuildDetail();
    FReminder = new TReminderDelegate(qryDaftar, this);
    dbgDaftar->setItemDelegate(FReminder);
}

void TfrmDataKaryawan::BuildSearchPanel()
{
    // Requires pnlCari's layout to be a QHBoxLayout; qobject_cast gives null for any other kind.
    auto *row = qobject_cast<QHBoxLayout *>(pnlCari->layout());
    cbxStatus = new QComboBox(pnlCari);
    cbxStatus->setObjectName(QStringLiteral("cbxStatus"));
    cbxStatus->addItems({QStringLiteral("semua"), QStringLiteral("aktif"), QStringLiteral("non aktif")});
    // Index 1 is "aktif", so the list starts with active employees only.
    cbxStatus->setCurrentIndex(1);
    cbxDevice = new QComboBox(pnlCari);
    cbxDevice->setObjectName(QStringLiteral("cbxDevice"));
    cbxDevice->setMinimumWidth(160);
    // The device combo stays disabled while "Semua" is ticked, which it is at first.
    cbxDevice->setEnabled(false);
    chkSemua = new QCheckBox(QStringLiteral("Semua"), pnlCari);
    chkSemua->setObjectName(QStringLiteral("chkSemua"));
    chkSemua->setChecked(true);
    btnAmbil = new QPushButton(QStringLiteral("Ambil Dari Alat"), pnlCari);
    btnAmbil->setObjectName(QStringLiteral("btnAmbil"));
    btnKirim = new QPushButton(QStringLiteral("Kirim Ke Alat"), pnlCari);
    btnKirim->setObjectName(QStringLiteral("btnKirim"));
    for (QPushButton *b : {btnAmbil, btnKirim}) {
        b->setAutoDefault(false);
        // Hidden until FormCreate finds the matching transfer function set.
        b->setVisible(false);
    }
    for (QWidget *w : {static_cast<QWidget *>(cbxStatus), static_cast<QWidget *>(cbxDevice),
                       static_cast<QWidget *>(chkSemua), static_cast<QWidget *>(btnAmbil),
                       static_cast<QWidget *>(btnKirim)})
        row->addWidget(w);
    GuardedConnect(cbxStatus, &QComboBox::currentIndexChanged, this, [this](int) { cbxStatusChange(); });
    GuardedConnect(cbxDevice, &QComboBox::currentIndexChanged, this, [this](int) { cbxDeviceChange(); });
    GuardedConnect(chkSemua, &QCheckBox::clicked, this, [this](bool) { chkSemuaClick(); });
    GuardedConnect(btnAmbil, &QPushButton::clicked, this, [this](bool) {
        // Each click checks that the function is still set, because SetTransferKaryawan can
        // replace it at any time.
        if (Transfer().Ambil)
            Transfer().Ambil(this);
    });
    GuardedConnect(btnKirim, &QPushButton::clicked, this, [this](bool) {
        if (Transfer().Kirim)
            Transfer().Kirim(this);
    });
}

// The side queries get their connection only after the base FormCreate has run. Without KyDB they
// get none.
void TfrmDataKaryawan::FormCreate()
{
    TfrmDataDtl::FormCreate();
    qryDevice->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    qryDeviceDtl->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    qryHakAkses->SetConnection(KyDB ? KyDB->FDBCon : nullptr);
    SetHakAkses(kMenuKaryawan);
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_Karyawan")));
    SetLaporan(ReportPath + QStringLiteral("DataKaryawan.fr3"), QStringLiteral("Karyawan"));
    // The pickers must exist before AturUrutanTab, which looks them up by the index of each date
    // box.
    SetDatePicker(TanggalEdits());
    AturUrutanTab();
    btnAmbil->setVisible(bool(Transfer().Ambil));
    btnKirim->setVisible(bool(Transfer().Kirim));
}

// The side lists are refreshed after the main list. Applying the status filter again makes the
// shown rows match cbxStatus.
void TfrmDataKaryawan::OpenData()
{
    TfrmDataDtl::OpenData();
    KyDB->RefreshData(qryDevice, 2);
    KyDB->RefreshData(qryDeviceDtl, 2);
    KyDB->RefreshData(qryHakAkses, 2);
    cbxStatusChange();
}

void TfrmDataKaryawan::FormShow()
{
    TfrmDataDtl::FormShow();
    cbxStatusChange();
}

void TfrmDataKaryawan::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    // Every column is hidden first, so the grid shows only the three labelled here, in this order.
    for (DataField *field : qryDaftar->Fields())
        field->SetVisible(false);
    const std::pair<const char *, const char *> shown[] = {
        {"idkaryawan", "ID Karyawan"}, {"nik", "NIK"}, {"nama", "Nama Karyawan"}};
    for (const auto &[name, label] : shown) {
        DataField *field = qryDaftar->FieldByName(QLatin1String(name));
        field->SetDisplayLabel(QLatin1String(label));
        field->SetVisible(true);
    }
}

// --- search panel -------------------------------------------------------------------------

void TfrmDataKaryawan::cbxStatusChange()
{
    // Index 0 ("semua") or -1 (nothing chosen) clears the filter. Otherwise the shown text is
    // compared with statusaktif, e.g. index 2 filters on "non aktif", quoted by QuoteStr.
    if (cbxStatus->currentIndex() <= 0)
        SetFilter(QString());
    else
        SetFilter(QStringLiteral("statusaktif = ") + QuoteStr(cbxStatus->currentText()));
}

void TfrmDataKaryawan::FillDeviceList()
{
    {
        // Blocks signals while the items are rebuilt, so clear, addItem and setCurrentIndex fire
        // no handler. The block ends at the closing brace, before the single call below.
        const QSignalBlocker block(cbxDevice);
        cbxDevice->clear();
        DataField *id = qryDevice->FindField(QStringLiteral("iddevice"));
        DataField *name = qryDevice->FindField(QStringLiteral("devicename"));
        if (id && name)
            for (int row = 0; row < qryDevice->RecordCount(); ++row)
                cbxDevice->addItem(qryDevice->ValueAt(row, name->Index()).toString(),
                                   qryDevice->ValueAt(row, id->Index()));
        // Device 1 is the one chosen whenever the devices are read.
        cbxDevice->setCurrentIndex(cbxDevice->findData(1));
    }
    // Called once by hand, since the blocked signals did not reach the handler.
    cbxDeviceChange();
}

void TfrmDataKaryawan::cbxDeviceChange()
{
    // With nothing chosen, currentData is invalid and qryDevice keeps its row.
    const QVariant id = cbxDevice->currentData();
    if (qryDevice->Active() && id.isValid())
        qryDevice->Locate(QStringLiteral("iddevice"), id);
    // The list follows the device through its master link: count it again.
    actOnGetTotal->Execute();
}

void TfrmDataKaryawan::chkSemuaClick()
{
    // Ticked: the master link is removed and every device's employees show. Unticked: the list is
    // filtered to rows whose iddevice equals qryDevice's current row.
    const bool semua = chkSemua->isChecked();
    cbxDevice->setEnabled(!semua);
    if (semua)
        qryDaftar->ClearMasterSource();
    else
        qryDaftar->SetMasterSource(qryDevice, QStringLiteral("iddevice"), QStringLiteral("iddevice"),
                                   DataSet::MasterLinkMode::Filter);
    actOnGetTotal->Execute();
}

// --- editing ------------------------------------------------------------------------------

QString TfrmDataKaryawan::FieldText(const char *Name) const
{
    return qryDaftar->FieldByName(QLatin1String(Name))->AsString();
}

void TfrmDataKaryawan::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    const bool editing = Editing();
    // The name boxes are set read-only on each state change, so only the pick handlers fill them.
    for (DBEdit *name : {edtPendidikan, edtJabatan, edtGolongan, edtStatusKaryawan, edtNamaDepartemen})
        name->setReadOnly(true);
    btnJabatanTambahan->setEnabled(editing);
    // FWasEditing keeps the focus move to the moment editing starts, not to later state changes
    // within the same edit.
    if (editing && !FWasEditing && isVisible())
        edtNIK->setFocus();
    FWasEditing = editing;
}

void TfrmDataKaryawan::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtl::dsDaftarDataChange(Field);
    // A non-null Field is a change to one column of the same row, and it leaves the bank boxes
    // alone. A null one on an open list means another row or a reload.
    if (Field || !qryDaftar->Active())
        return;
    // Another row: the bank boxes show its account.
    const bool rows = !qryDaftar->IsEmpty();
    edtNoRek->setText(rows ? FieldText("norek") : QString());
    edtBank->setText(rows ? FieldText("bankrek") : QString());
}

void TfrmDataKaryawan::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    // The third argument is the failing condition: a code, name or position that is empty after
    // trimming stops the post.
    RequireField(edtNIK, QStringLiteral("Kode karyawan"), FieldText("nik").trimmed().isEmpty());
    RequireField(edtNama, QStringLiteral("Nama karyawan"), FieldText("nama").trimmed().isEmpty());
    RequireField(edtIdJabatan, QStringLiteral("Jabatan"), FieldText("idjabatan").trimmed().isEmpty());
    // The boxes' text is captured here because the bound fields do not carry it; AfterPost writes
    // these copies.
    FNoRek = edtNoRek->text();
    FBank = edtBank->text();
}

void TfrmDataKaryawan::qryDaftarAfterPost()
{
    // The bank boxes are written after the row itself, by the saved row's id
    // (a new row has it from the server by now).
    KyDB->ExecSQL(QStringLiteral("update mst_karyawan set norek = :norek, bankrek = :bankrek where idkaryawan = :id"),
                  {{QStringLiteral("norek"), FNoRek},
                   {QStringLiteral("bankrek"), FBank},
                   {QStringLiteral("id"), qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsVariant()}});
    // The bank columns are written before the base AfterPost runs.
    TfrmDataDtl::qryDaftarAfterPost();
}

// --- lookups ------------------------------------------------------------------------------

void TfrmDataKaryawan::btnPendidikanClick()
{
    // Each pick handler does nothing outside editing, and nothing when the pick is cancelled.
    if (!Editing())
        return;
    const TPilihan picked = PilihPendidikan(edtIdPddkn->text());
    if (!picked.Picked())
        return;
    // Code and name are both written, so the name box shows the pick before the row is posted.
    qryDaftar->FieldByName(QStringLiteral("idpddkn"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("pendidikan"))->SetValue(picked.Nama);
}

void TfrmDataKaryawan::btnJabatanClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihJabatan(edtIdJabatan->text());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("idjabatan"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("jabatan"))->SetValue(picked.Nama);
    // The department is saved by its own window; a new employee has none yet,
    // so none is shown.
    if (qryDaftar->State() != DataSetState::Insert)
        qryDaftar->FieldByName(QStringLiteral("namadepartemen"))
            ->SetValue(picked.Value(QStringLiteral("namadepartemen")));
}

void TfrmDataKaryawan::btnGolonganClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihGolongan(edtIdGolongan->text());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("idgolongan"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("golongan"))->SetValue(picked.Nama);
}

void TfrmDataKaryawan::btnStatusKaryawanClick()
{
    if (!Editing())
        return;
    const TPilihan picked = PilihStatusKaryawan(edtIdStatusKaryawan->text());
    if (!picked.Picked())
        return;
    qryDaftar->FieldByName(QStringLiteral("idstatuskaryawan"))->SetValue(picked.Key);
    qryDaftar->FieldByName(QStringLiteral("statuskaryawan"))->SetValue(picked.Nama);
}

void TfrmDataKaryawan::btnJabatanTambahanClick()
{
    // A new employee has no id until it is saved: there is nobody yet to
    // give extra positions to.
    const QString id = FieldText("idkaryawan");
    // An unsaved row has an empty idkaryawan, so the click does nothing.
    if (id.isEmpty())
        return;
    TampilKaryawanJabatan(id, edtIdJabatan->text());
}

// --- routines -----------------------------------------------------------------------------

bool TampilDataKaryawan()
{
    if (!TampilData<TfrmDataKaryawan>(kMenuKaryawan))
        return false;
    // Reset runs only when the window was actually shown.
    if (Transfer().Reset)
        Transfer().Reset();
    return true;
}

TPilihan PilihDataKaryawan(const QString &Cari, int StatusIndex, const QString &Extra)
{
    // A fresh form that only picks. The status index and the SQL are set before PilihListForm
    // opens the data, so OpenData applies this status filter to a list that already carries Extra.
    auto *form = CreateForm<TfrmDataKaryawan>(nullptr, nullptr);
    // The pick list is a smaller window: the wide detail shows only while a
    // row is added or edited.
    form->FDetailTampil = false;
    form->pnlDetail->hide();
    form->cbxStatus->setCurrentIndex(StatusIndex);
    form->qryDaftar->SetSQL(TfrmDataKaryawan::ListSQL(Extra));
    return PilihListForm(form, kMenuKaryawan, Cari,
                         {QStringLiteral("idkaryawan"), QStringLiteral("nik"), QStringLiteral("nama"),
                          QStringLiteral("statusaktif")});
}
