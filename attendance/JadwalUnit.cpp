#include "JadwalUnit.h"

#include "AttendanceControls.h"
#include "JadwalProses.h"
#include "KehadiranUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyComponents.h"
#include "KyGuard.h"
#include "ShiftUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "rolloutpanel.h"
#include "updatesql.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The lines with their code's name and the shift's own times; the line's
// columns come first and keep their names.
const QString kSQLDaftar = QStringLiteral(
    "SELECT j.*, h.kehadiran, s.jammulai, s.jamselesai, s.lewathari FROM `att_jadwal_log` j\n"
    "LEFT JOIN `att_kehadiran` h ON h.idkehadiran = j.idkehadiran\n"
    "LEFT JOIN `att_shift` s ON s.idshift = j.idshift\n"
    "LEFT JOIN `mst_karyawan` k ON k.idkaryawan = j.idkaryawan");

const QStringList kKolomTulis = {
    QStringLiteral("idkaryawan"), QStringLiteral("tanggal"),      QStringLiteral("idshift"),
    QStringLiteral("kodeshift"),  QStringLiteral("namashift"),    QStringLiteral("jadwalmasuk"),
    QStringLiteral("jammasuk"),   QStringLiteral("jadwalpulang"), QStringLiteral("jampulang"),
    QStringLiteral("iddepartemen"), QStringLiteral("adajadwal"),  QStringLiteral("idkehadiran"),
    QStringLiteral("keterangan"), QStringLiteral("manual"),       QStringLiteral("posted")};

const QString kKunciLama =
    QStringLiteral("idkaryawan = ~OLD_idkaryawan AND tanggal = ~OLD_tanggal AND idshift = ~OLD_idshift");

QToolButton *Tombol(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

/// Fills a plain combo with a data set's rows: the text of Teks, the key as item data.
void IsiCombo(QComboBox *combo, DataSet *data, const QString &Kunci, const QString &Teks)
{
    const QVariant current = combo->currentData();
    QSignalBlocker block(combo);
    combo->clear();
    if (!data->Active())
        return;
    for (int r = 0; r < data->RecordCount(); ++r)
        combo->addItem(data->ValueAt(r, data->FieldByName(Teks)->Index()).toString(),
                       data->ValueAt(r, data->FieldByName(Kunci)->Index()));
    combo->setCurrentIndex(combo->findData(current));
}
} // namespace

TfrmJadwal::TfrmJadwal(QWidget *parent, QObject *owner) : TfrmDataDtlOpt(parent, owner)
{
    setObjectName(QStringLiteral("frmJadwal"));
    setWindowTitle(QStringLiteral("Presensi - Jadwal"));
    DbConnection *con = KyDB ? KyDB->FDBCon : nullptr;
    auto makeData = [&](const char *name, const QString &sql) {
        auto *d = new DataSet(con, this);
        d->setObjectName(QLatin1String(name));
        d->SetSQL(sql);
        return d;
    };
    qryDepartemen = makeData("qryDepartemen", QStringLiteral("select * from mst_departemen order by iddepartemen"));
    qryjadwal = makeData("qryjadwal", QStringLiteral("select * from ") + JadwalProses::kDaftar);
    qryShift = makeData("qryShift", QStringLiteral("select * from att_shift"));
    qrykehadiran = makeData("qrykehadiran", QStringLiteral("select * from att_kehadiran where dijadwalkan = 1"));

    qryDaftar->SetSQL(kSQLDaftar + QStringLiteral("\nwhere false"));
    qryDaftar->SetKeyFields(QStringLiteral("idkaryawan;tanggal;idshift"));
    auto *udt = new UpdateSql(this);
    udt->setObjectName(QStringLiteral("Udt"));
    QStringList values, sets;
    for (const QString &c : kKolomTulis) {
        values << QLatin1Char('~') + c;
        sets << c + QStringLiteral(" = ~") + c;
    }
    udt->SetInsertSQL(QStringLiteral("INSERT IGNORE INTO `att_jadwal_log` (%1) VALUES (%2)")
                          .arg(kKolomTulis.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    // A posted line is never changed.
    udt->SetModifySQL(QStringLiteral("UPDATE `att_jadwal_log` SET %1 WHERE %2 AND posted = 0")
                          .arg(sets.join(QStringLiteral(", ")), kKunciLama));
    udt->SetDeleteSQL(QStringLiteral("DELETE FROM `att_jadwal_log` WHERE ") + kKunciLama);
    qryDaftar->SetUpdateObject(udt);
    qryDaftar->BeforeEdit = [this](DataSet &) { qryDaftarBeforeEdit(); };
    qryDaftar->BeforeDelete = [this](DataSet &) { qryDaftarBeforeDelete(); };
    qryDaftar->AfterInsert = [](DataSet &d) { d.FieldByName(QStringLiteral("adajadwal"))->SetValue(1); };
    dbgDaftar->setObjectName(QStringLiteral("dbgDetail"));
    // The lines are changed in place only in these four columns; each change
    // goes through the handler of its column.
    dsDaftar->SetEditableFields({QStringLiteral("kodeshift"), QStringLiteral("adajadwal"),
                                 QStringLiteral("keterangan"), QStringLiteral("idkehadiran")});
    dbgDaftar->SetCheckColumns({QStringLiteral("adajadwal")});
    dbgDaftar->SetColumnOrder({QStringLiteral("tanggal"), QStringLiteral("kodeshift"), QStringLiteral("namashift"),
                               QStringLiteral("jadwalmasuk"), QStringLiteral("jadwalpulang"), QStringLiteral("adajadwal"),
                               QStringLiteral("keterangan"), QStringLiteral("idkehadiran"), QStringLiteral("kehadiran")});
    // "Kode" drops down the department's shift codes, "Kehadiran|ID" the
    // attendance codes by name (those whose "scheduled" flag is the line's).
    dbgDaftar->SetLookupColumn(QStringLiteral("kodeshift"), qryShift, QStringLiteral("kodeshift"),
                               QStringLiteral("kodeshift"));
    dbgDaftar->SetLookupColumn(QStringLiteral("idkehadiran"), qrykehadiran, QStringLiteral("idkehadiran"),
                               QStringLiteral("kehadiran"), [this] { dbgDetailColumns7EditButtonDown(); });
    dsDaftar->OnFieldEdited = [this](DataField &Field, const QVariant &Value) {
        return dbgDetailFieldEdited(Field, Value);
    };

    // The department lookup heads the option panel.
    cbbdepartemen = new TDepartemenCombo(qryDepartemen, pnlOptTanggal);
    if (auto *grid = qobject_cast<QGridLayout *>(pnlOptTanggal->layout())) {
        grid->addWidget(new QLabel(QStringLiteral("Departemen"), pnlOptTanggal), 5, 0);
        grid->addWidget(cbbdepartemen, 5, 1, 1, 3);
    }
    lblDari->setText(QStringLiteral("Bulan"));
    lblSampai->setText(QString());
    const QLocale names(QLocale::Indonesian, QLocale::Indonesia);
    for (DatePicker *d : {dtp1, dtp2})
        d->SetLongDateFormat(QStringLiteral("MMMM yyyy"), names);
    for (QWidget *w : {static_cast<QWidget *>(btnPrevDay), static_cast<QWidget *>(btnToday),
                       static_cast<QWidget *>(btnNextDay), static_cast<QWidget *>(pnlOptButton)})
        w->hide();

    // The work list of employees under the option panel.
    actTambahKaryawan = new TKyAction(QStringLiteral("_TambahKaryawan"), QStringLiteral("Tambah"), actDaftar);
    actHapusKaryawan = new TKyAction(QStringLiteral("_HapusKaryawan"), QStringLiteral("Hapus"), actDaftar);
    auto *pnlKaryawan = new QWidget(pnlOption->Content());
    pnlKaryawan->setObjectName(QStringLiteral("pnlKaryawan"));
    auto *col = new QVBoxLayout(pnlKaryawan);
    col->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new ListGrid(pnlKaryawan);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetDataSetModel(new DataSetModel(qryjadwal, this));
    col->addWidget(DBGridEh1, 1);
    auto *row = new QHBoxLayout;
    btnTambahKaryawan = ActionToolButton(pnlKaryawan, QStringLiteral("btnTambahKaryawan"), actTambahKaryawan,
                                         Qt::ToolButtonTextBesideIcon);
    btnHapusKaryawan = ActionToolButton(pnlKaryawan, QStringLiteral("btnHapusKaryawan"), actHapusKaryawan,
                                        Qt::ToolButtonTextBesideIcon);
    btnProses = Tombol(pnlKaryawan, QStringLiteral("btnProses"), QStringLiteral("Proses"));
    for (QToolButton *b : {btnTambahKaryawan, btnHapusKaryawan, btnProses})
        row->addWidget(b);
    col->addLayout(row);
    if (auto *content = qobject_cast<QVBoxLayout *>(pnlOption->Content()->layout()))
        content->insertWidget(content->count() - 1, pnlKaryawan, 1);
    lblKaryawan = new QLabel(pnlBottom);
    lblKaryawan->setObjectName(QStringLiteral("lblKaryawan"));
    if (pnlBottom->layout())
        pnlBottom->layout()->addWidget(lblKaryawan);

    // The detail panel: shown only while a new line is entered.
    FDetailTampil = false;
    dtpTanggal = new DBDateEdit(pnlDtl);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->SetLongDateFormat(QStringLiteral("dd MMMM yyyy"), names);
    dtpTanggal->SetDataSet(qryDaftar);
    dtpTanggal->SetDataField(QStringLiteral("tanggal"));
    chkadajadwal = new DBCheckBox(pnlDtl);
    chkadajadwal->setObjectName(QStringLiteral("chkadajadwal"));
    chkadajadwal->SetDataSet(qryDaftar);
    chkadajadwal->SetDataField(QStringLiteral("adajadwal"));
    cbxShift = new QComboBox(pnlDtl);
    cbxShift->setObjectName(QStringLiteral("cbxShift"));
    btnCariShift = Tombol(pnlDtl, QStringLiteral("btnCariShift"), QString());
    for (QTimeEdit **edit : {&dtpJadwalMasuk, &dtpJadwalPulang}) {
        *edit = new TimeEdit(pnlDtl);
        (*edit)->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    dtpJadwalMasuk->setObjectName(QStringLiteral("dtpJadwalMasuk"));
    dtpJadwalPulang->setObjectName(QStringLiteral("dtpJadwalPulang"));
    cbxKehadiran = new QComboBox(pnlDtl);
    cbxKehadiran->setObjectName(QStringLiteral("cbxKehadiran"));
    btnCariKehadiran = Tombol(pnlDtl, QStringLiteral("btnCariKehadiran"), QString());
    edtKeterangan = new DBEdit(pnlDtl);
    edtKeterangan->setObjectName(QStringLiteral("edtKeterangan"));
    edtKeterangan->SetDataSet(qryDaftar);
    edtKeterangan->SetDataField(QStringLiteral("keterangan"));
    TFieldRows rows(pnlDtl);
    rows.Add(QStringLiteral("lblTanggal"), QStringLiteral("Tanggal"), dtpTanggal);
    rows.Add(QStringLiteral("lblAdaJadwal"), QStringLiteral("Ada Jadwal"), chkadajadwal);
    rows.Add(QStringLiteral("lblShift"), QStringLiteral("Nama Shift"), cbxShift, btnCariShift);
    rows.Add(QStringLiteral("lblJadwalMasuk"), QStringLiteral("Jadwal Masuk"), dtpJadwalMasuk);
    rows.Add(QStringLiteral("lblJadwalPulang"), QStringLiteral("Jadwal Pulang"), dtpJadwalPulang);
    rows.Add(QStringLiteral("lblKehadiran"), QStringLiteral("Kehadiran"), cbxKehadiran, btnCariKehadiran);
    rows.Add(QStringLiteral("lblKeterangan"), QStringLiteral("Keterangan"), edtKeterangan);
    rows.Finish();

    // The line buttons "&Tambah" and "&Hapus" stay under the list; lines are
    // changed in place, so the edit action is hidden.
    pnlButton->show();
    actEdit->setVisible(false);
    // A line changed in place has no detail panel and so no "Simpan" button
    // on screen: Ctrl+S saves it all the same.
    GuardedConnect(actPost, &QAction::triggered, this, [this](bool) {
        if (qryDaftar->State() == DataSetState::Edit && !btnPost->isVisibleTo(this))
            qryDaftar->Post();
    });
    GuardedConnect(cbbdepartemen, &QComboBox::currentIndexChanged, this, [this](int) {
        if (qryDepartemen->Active())
            qryDepartemen->Locate(QStringLiteral("iddepartemen"), cbbdepartemen->currentData());
        dsDepartemenDataChange();
    });
    GuardedConnect(dtp1, &DatePicker::UserChanged, this, [this](const QDate &) { dtp1Change(); });
    GuardedConnect(actFilter, &QAction::triggered, this, [this](bool) { actFilterExecute(); });
    GuardedConnect(actTambahKaryawan, &QAction::triggered, this, [this](bool) { actTambahKaryawanExecute(); });
    GuardedConnect(actHapusKaryawan, &QAction::triggered, this, [this](bool) { actHapusKaryawanExecute(); });
    GuardedConnect(btnProses, &QToolButton::clicked, this, [this](bool) { btnProsesClick(); });
    GuardedConnect(DBGridEh1, &QTableView::clicked, this, [this](const QModelIndex &) { DBGridEh1CellClick(); });
    GuardedConnect(cbxShift, &QComboBox::activated, this, [this](int) { cbxShiftClick(); });
    GuardedConnect(btnCariShift, &QToolButton::clicked, this, [this](bool) { btnCariShiftClick(); });
    GuardedConnect(cbxKehadiran, &QComboBox::activated, this, [this](int) { cbxKehadiranClick(); });
    GuardedConnect(btnCariKehadiran, &QToolButton::clicked, this, [this](bool) { btnCariKehadiranClick(); });
    GuardedConnect(chkadajadwal, &DBCheckBox::Changed, this, [this] { chkadajadwalClick(); });
    GuardedConnect(dtpJadwalMasuk, &QTimeEdit::userTimeChanged, this, [this](const QTime &) { dtpJadwalChange(); });
    GuardedConnect(dtpJadwalPulang, &QTimeEdit::userTimeChanged, this, [this](const QTime &) { dtpJadwalChange(); });
}

void TfrmJadwal::FormCreate()
{
    TfrmDataDtlOpt::FormCreate();
    SetJudul(pnlTitle, windowTitle(), nullptr, 0);
    SetGlyph(btnCariShift, 11);
    SetGlyph(btnCariKehadiran, 11);
    JadwalProses::BuatDaftarKaryawan();
    qryjadwal->Open();
    SetHakAkses(IdMenu);
}

void TfrmJadwal::OpenData()
{
    qryDaftar->Open();
    qryjadwal->Close();
    qryjadwal->Open();
    qrykehadiran->Open();
    qryDepartemen->Open();
    IsiPilihan();
    SetDepartemen(FIdDepartemenAwal);
    actFilterExecute();
}

void TfrmJadwal::IsiPilihan()
{
    cbbdepartemen->Isi();
    IsiCombo(cbxKehadiran, qrykehadiran, QStringLiteral("idkehadiran"), QStringLiteral("kehadiran"));
}

void TfrmJadwal::SetDepartemen(int Id)
{
    const int index = cbbdepartemen->findData(Id);
    if (index == cbbdepartemen->currentIndex())
        dsDepartemenDataChange();
    else
        cbbdepartemen->setCurrentIndex(index);
}

int TfrmJadwal::IdDepartemen() const
{
    return cbbdepartemen->currentIndex() < 0 ? 0 : cbbdepartemen->currentData().toInt();
}

int TfrmJadwal::IdKaryawan() const
{
    if (!qryjadwal->Active() || qryjadwal->IsEmpty())
        return 0;
    return qryjadwal->FieldByName(QStringLiteral("idkaryawan"))->AsInteger();
}

void TfrmJadwal::dsDepartemenDataChange()
{
    const int id = IdDepartemen();
    JadwalProses::IsiDaftarKaryawan(id);
    qryjadwal->Close();
    qryjadwal->SetSQL(QStringLiteral("select * from %1 where iddepartemen = %2")
                          .arg(JadwalProses::kDaftar, QString::number(id)));
    qryjadwal->Open();
    if (DataField *nama = qryjadwal->FindField(QStringLiteral("nama")))
        nama->SetDisplayLabel(QStringLiteral("Nama Karyawan"));
    for (const char *name : {"idkaryawan", "iddepartemen", "nik"})
        if (DataField *f = qryjadwal->FindField(QLatin1String(name)))
            f->SetVisible(false);
    qryShift->Close();
    qryShift->SetSQL(QStringLiteral("select * from att_shift where iddepartemen = %1").arg(QString::number(id)));
    qryShift->Open();
    IsiCombo(cbxShift, qryShift, QStringLiteral("idshift"), QStringLiteral("namashift"));
}

void TfrmJadwal::dtp1Change()
{
    // The server adds the month, as it does for the range elsewhere.
    const QDate sampai = KyDB->GetData(QStringLiteral("SELECT ADDDATE(%1, INTERVAL 1 MONTH)")
                                           .arg(QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp1->date())),
                                       ftDate)
                             .toDate();
    dtp2->SetDateSilently(sampai);
}

void TfrmJadwal::actTambahKaryawanExecute()
{
    const TPilihKaryawanRoutine routine = PilihKaryawanRoutine();
    if (!routine)
        return;
    const TPilihan picked =
        routine(PilihNewData, 1,
                QStringLiteral(" and idkaryawan not in (select idkaryawan from %1) ").arg(JadwalProses::kDaftar));
    if (!picked.Picked())
        return;
    JadwalProses::TambahDaftarKaryawan(picked.Key.toInt(), IdDepartemen());
    qryjadwal->Close();
    qryjadwal->Open();
}

void TfrmJadwal::actHapusKaryawanExecute()
{
    // With nothing selected there is nobody to take out of the department.
    if (!qryjadwal->Active() || qryjadwal->IsEmpty())
        return;
    JadwalProses::HapusDaftarKaryawan(IdKaryawan());
    qryjadwal->Close();
    qryjadwal->Open();
}

void TfrmJadwal::actFilterExecute()
{
    const QDate f(dtp1->date().year(), dtp1->date().month(), 1);
    const QDate l(dtp2->date().year(), dtp2->date().month(), dtp2->date().daysInMonth());
    const int karyawan = IdKaryawan();
    if (IdDepartemen() > 0)
        JadwalProses::HapusTanpaShiftDepartemen(karyawan, IdDepartemen(), f, l);
    qryDaftar->Close();
    qryDaftar->SetSQL(kSQLDaftar + QStringLiteral(" where j.idkaryawan = %1 and j.tanggal between %2 and %3")
                                       .arg(QString::number(karyawan), QuoteDate(QStringLiteral("yyyy-mm-dd"), f),
                                            QuoteDate(QStringLiteral("yyyy-mm-dd"), l)));
    qryDaftar->Open();
    lblKaryawan->setText(karyawan > 0 ? qryjadwal->FieldByName(QStringLiteral("nik"))->AsString()
                                            + QStringLiteral(" / ")
                                            + qryjadwal->FieldByName(QStringLiteral("nama"))->AsString()
                                      : QString());
}

void TfrmJadwal::DBGridEh1CellClick()
{
    if (IdKaryawan() > 0)
        actFilterExecute();
}

void TfrmJadwal::btnProsesClick()
{
    JadwalProses::ProsesJadwal(IdDepartemen(), dtp1->date(), dtp2->date());
    actRefreshExecute();
    actFilterExecute();
}

void TfrmJadwal::actInsertExecute()
{
    RequireField(cbbdepartemen, QStringLiteral(" Departemen "), IdDepartemen() <= 0);
    RequireField(DBGridEh1, QStringLiteral(" Tidak ada karyawan ! karyawan "),
                 !qryjadwal->Active() || qryjadwal->IsEmpty());
    TfrmDataDtlOpt::actInsertExecute();
}

void TfrmJadwal::actDeleteExecute()
{
    if (qryDaftar->Active() && !qryDaftar->IsEmpty()
        && qryDaftar->FieldByName(QStringLiteral("posted"))->AsInteger() == 1)
        WarningMsg(QStringLiteral("Data sudah diposting tidak dapat dihapus"), true);
    TfrmDataDtlOpt::actDeleteExecute();
}

bool TampilJadwal(int IdDepartemen)
{
    return TampilListForm(FormInstance<TfrmJadwal>(), TfrmJadwal::IdMenu, TfrmJadwal::staticMetaObject.className(),
                          [IdDepartemen]() -> TfrmData * {
                              auto *form = CreateForm<TfrmJadwal>(nullptr, qApp);
                              // OpenData runs next and chooses the department.
                              form->FIdDepartemenAwal = IdDepartemen;
                              return form;
                          });
}
