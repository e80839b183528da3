/*
 * Implements the attendance lines window. For one department, one active employee and a date
 * range, it lists that employee's att_jadwal_log lines, joined with the employee's name and the
 * shift's times. A user can add or correct a line by hand, toggle its posting, clear its times,
 * recompute it with TPresensiEngine, or match a month through a stored procedure. The department
 * combo drives the window: a change reopens the employee list and the shift legend, then
 * actFilterExecute rebuilds the list's select. A hand-added line deletes that day's scheduled
 * lines inside a TTransaksiBaris, opened in qryDaftarBeforePost and ended in dsDaftarStateChange
 * or qryDaftarPostError.
 */
#include "DataPresensiUnit.h"

#include "AttendanceControls.h"
#include "DataScanLogUnit.h"
#include "HitungPresensi.h"
#include "KehadiranUnit.h"
#include "KyComponents.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyStoredProc.h"
#include "KyTransaction.h"
#include "MenuUtama.h"
#include "ShiftUnit.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "dbconnection.h"
#include "listgrid.h"
#include "rolloutpanel.h"
#include "updatesql.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSqlDatabase>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The fifteen columns the update object writes.
const QStringList kKolom = {QStringLiteral("idkaryawan"),  QStringLiteral("tanggal"),     QStringLiteral("idshift"),
                            QStringLiteral("kodeshift"),   QStringLiteral("namashift"),   QStringLiteral("jadwalmasuk"),
                            QStringLiteral("jammasuk"),    QStringLiteral("jadwalpulang"), QStringLiteral("jampulang"),
                            QStringLiteral("iddepartemen"), QStringLiteral("adajadwal"),  QStringLiteral("idkehadiran"),
                            QStringLiteral("keterangan"),  QStringLiteral("manual"),      QStringLiteral("posted")};
// Modify and delete find the line by its three-part key as it was before editing, the same key
// given to SetKeyFields.
const QString kKunciLama = QStringLiteral("idkaryawan = ~OLD_idkaryawan AND tanggal = ~OLD_tanggal AND idshift = ~OLD_idshift");

/// Draws the lines with an open or zero-length attendance in red bold.
class TPresensiDelegate : public ListGridDelegate
{
public:
    // The delegate reads the data set directly, treating the view's row number as the data set's
    // row number.
    TPresensiDelegate(DataSet *Data, QObject *parent) : ListGridDelegate(parent), m_data(Data) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        ListGridDelegate::initStyleOption(option, index);
        // FindField returns null instead of failing, so a list without the two time columns, or a
        // row past RecordCount, is drawn plain.
        const DataField *masuk = m_data->FindField(QStringLiteral("jammasuk"));
        const DataField *pulang = m_data->FindField(QStringLiteral("jampulang"));
        if (!masuk || !pulang || index.row() >= m_data->RecordCount())
            return;
        if (BarisMerah(m_data->ValueAt(index.row(), m_data->Fields().indexOf(masuk)),
                       m_data->ValueAt(index.row(), m_data->Fields().indexOf(pulang)))) {
            // HighlightedText is set as well, so a selected line stays red.
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
            option->font.setBold(true);
        }
    }

private:
    DataSet *m_data;
};

// The button takes its text and enabled state from the action. The expanding width gives the
// stacked option buttons one common width.
QToolButton *newButton(QWidget *parent, const QString &name, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}
} // namespace

// Seconds are dropped from both times. A leave time earlier than the arrival time falls on the
// next day: on day D, arrival 22:00 and leave 06:15 give D+1 06:15. Equal times stay on D, which
// gives the zero-length line that BarisMerah marks.
QDateTime JamPulangManual(const QDate &Tanggal, const QTime &Masuk, const QTime &Pulang)
{
    const QTime pulang(Pulang.hour(), Pulang.minute());
    const QTime masuk(Masuk.hour(), Masuk.minute());
    return QDateTime(pulang < masuk ? Tanggal.addDays(1) : Tanggal, pulang);
}

// With no arrival, the line is never red. With an arrival but no leave time, it is red. With both,
// it is red only when they are equal: arrival 07:58 with leave 07:58 is red, with leave 16:02 it
// is not.
bool BarisMerah(const QVariant &JamMasuk, const QVariant &JamPulang)
{
    if (JamMasuk.isNull() || !JamMasuk.isValid())
        return false;
    if (JamPulang.isNull() || !JamPulang.isValid())
        return true;
    return JamMasuk.toDateTime() == JamPulang.toDateTime();
}

TfrmDataPresensi::TfrmDataPresensi(QWidget *parent, QObject *owner) : TfrmDataDtlOpt(parent, owner)
{
    setObjectName(QStringLiteral("frmDataPresensi"));
    setWindowTitle(QStringLiteral("Presensi - Data Presensi"));
    // Without KyDB, the data sets are created with no connection.
    DbConnection *con = KyDB ? KyDB->FDBCon : nullptr;

    qryDepartemen = new DataSet(con, this);
    qryDepartemen->setObjectName(QStringLiteral("qryDepartemen"));
    qryDepartemen->SetSQL(QStringLiteral("select * from mst_departemen"));
    qryKaryawan = new DataSet(con, this);
    qryKaryawan->setObjectName(QStringLiteral("qryKaryawan"));
    qryKaryawan->SetSQL(QStringLiteral("SELECT * FROM `mst_karyawan` k\nWHERE k.statusaktif=1 and k.iddept = ~iddept"));
    qryKaryawan->SetParamChar(QLatin1Char('~'));
    // The employee list starts with a null department parameter; cbbdepartemenChange sets the real
    // one.
    qryKaryawan->SetParam(QStringLiteral("iddept"), QVariant());
    qryDaftarDtl = new DataSet(con, this);
    qryDaftarDtl->setObjectName(QStringLiteral("qryDaftarDtl"));
    qryDaftarDtl->SetSQL(QStringLiteral("SELECT * FROM `att_shift` WHERE iddepartemen = ~iddepartemen"));
    qryDaftarDtl->SetParamChar(QLatin1Char('~'));
    qryDaftarDtl->SetParam(QStringLiteral("iddepartemen"), QVariant());
    qryKehadiran = new DataSet(con, this);
    qryKehadiran->setObjectName(QStringLiteral("qryKehadiran"));
    qryKehadiran->SetSQL(QStringLiteral("SELECT * FROM `att_kehadiran`"));

    // The line's own columns come last in the select, so a joined column of the
    // same name never hides the line's value.
    m_sqlDaftar = QStringLiteral("SELECT k.nik, k.nama, s.jammulai, s.jamselesai, s.lewathari, jl.*\n"
                                 "FROM att_jadwal_log jl\n"
                                 "LEFT JOIN mst_karyawan k ON k.idkaryawan = jl.idkaryawan\n"
                                 "LEFT JOIN att_shift s ON s.idshift = jl.idshift");
    // "where false" opens the list with all its columns and no rows, so the fields exist before
    // the first filter.
    qryDaftar->SetSQL(m_sqlDaftar + QStringLiteral(" where false"));
    qryDaftar->SetKeyFields(QStringLiteral("idkaryawan;tanggal;idshift"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("ZUpdateSQL1"));
    QStringList values, sets;
    // Builds "~idkaryawan, ~tanggal, …" for the insert and "idkaryawan = ~idkaryawan, …" for the
    // modify from kKolom, so both follow the same column order.
    for (const QString &c : kKolom) {
        values << QLatin1Char('~') + c;
        sets << c + QStringLiteral(" = ~") + c;
    }
    upd->SetInsertSQL(QStringLiteral("INSERT INTO att_jadwal_log (%1) VALUES (%2)")
                          .arg(kKolom.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    upd->SetModifySQL(QStringLiteral("UPDATE att_jadwal_log SET %1 WHERE %2").arg(sets.join(QStringLiteral(", ")), kKunciLama));
    // Deleting never removes the row. It clears both times and the remark, sets idkehadiran to 1
    // when adajadwal is 1 and to 3 otherwise, clears manual and sets posted.
    upd->SetDeleteSQL(QStringLiteral("UPDATE att_jadwal_log SET jammasuk = NULL, jampulang = NULL, keterangan = '', "
                                     "idkehadiran = IF(adajadwal = 1, 1, 3), manual = 0, posted = 1 WHERE ") + kKunciLama);
    qryDaftar->SetUpdateObject(upd);

    Engine = new TPresensiEngine(pmReview, this);
    Engine->OnProgress = KemajuanPadaLabel(lbl4);

    // Actions of the option panel.
    auto action = [this](const char *name, const QString &caption) {
        auto *a = new TKyAction(QLatin1String(name), caption, actDaftar);
        return a;
    };
    actAmbilScan = action("_ambilScan", QStringLiteral("Ambil Scan"));
    actMatchData = action("_matchData", QStringLiteral("Match Data"));
    actPosting = action("_Posting", QStringLiteral("&Posting"));
    actUlangPresensi = action("_UlangPresensi", QStringLiteral("Reset Presensi"));
    actProsesPresensi = action("_ProsesPresensi", QStringLiteral("Proses Presensi"));
    GuardedConnect(actAmbilScan, &QAction::triggered, this, [this](bool) { actambilScanExecute(); });
    GuardedConnect(actMatchData, &QAction::triggered, this, [this](bool) { actmatchDataExecute(); });
    GuardedConnect(actPosting, &QAction::triggered, this, [this](bool) { actPostingExecute(); });
    GuardedConnect(actUlangPresensi, &QAction::triggered, this, [this](bool) { actUlangPresensiExecute(); });
    GuardedConnect(actProsesPresensi, &QAction::triggered, this, [this](bool) { actProsesPresensiExecute(); });
    GuardedConnect(actFilter, &QAction::triggered, this, [this](bool) { actFilterExecute(); });

    // Department choice at the top of the option panel, extra buttons below.
    cbbdepartemen = new TDepartemenCombo(qryDepartemen, pnlOption->Content());
    // When the date panel has a grid, the department row goes into its row 5, spanning three
    // columns; otherwise the combo goes to the top of the option panel.
    if (auto *grid = qobject_cast<QGridLayout *>(pnlOptTanggal->layout())) {
        grid->addWidget(new QLabel(QStringLiteral("Departemen"), pnlOptTanggal), 5, 0);
        grid->addWidget(cbbdepartemen, 5, 1, 1, 3);
    } else if (auto *box = qobject_cast<QBoxLayout *>(pnlOption->Content()->layout())) {
        box->insertWidget(0, cbbdepartemen);
    }
    // The first date is captioned "Bulan" because the match passes dtp1's date as _bulan.
    lblDari->setText(QStringLiteral("Bulan"));
    lblSampai->setText(QStringLiteral("Sampai"));
    if (auto *box = qobject_cast<QBoxLayout *>(pnlOptButton->layout())) {
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnOptLayout"), actLayout));
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnAmbilScan"), actAmbilScan));
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnMatchData"), actMatchData));
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnPosting"), actPosting));
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnUlangPresensi"), actUlangPresensi));
        box->addWidget(newButton(pnlOptButton, QStringLiteral("btnProsesPresensi"), actProsesPresensi));
    }
    // activated fires only on a user's choice, so the refills done by Isi and the index set by
    // PilihDepartemen do not trigger it; PilihDepartemen calls cbbdepartemenChange itself.
    GuardedConnect(cbbdepartemen, &QComboBox::activated, this, [this](int) { cbbdepartemenChange(); });

    // Employee list and shift legend on the left.
    auto *kiri = new QWidget(this);
    kiri->setObjectName(QStringLiteral("pnlKiri"));
    auto *kiriLayout = new QVBoxLayout(kiri);
    kiriLayout->setContentsMargins(0, 0, 0, 0);
    dsKaryawan = new DataSetModel(qryKaryawan, this);
    dbgKaryawan = new ListGrid(kiri);
    dbgKaryawan->setObjectName(QStringLiteral("dbgKaryawan"));
    dbgKaryawan->SetDataSetModel(dsKaryawan);
    dsDaftarDtl = new DataSetModel(qryDaftarDtl, this);
    dbgDetail = new ListGrid(kiri);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->SetDataSetModel(dsDaftarDtl);
    lbl4 = new QLabel(kiri);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    kiriLayout->addWidget(dbgKaryawan, 2);
    kiriLayout->addWidget(dbgDetail, 1);
    kiriLayout->addWidget(lbl4);
    kiri->setFixedWidth(260);
    DataLayout()->insertWidget(0, kiri);
    lblNama = new QLabel(kiri);
    lblNama->setObjectName(QStringLiteral("lblNama"));
    lblNama->setWordWrap(true); // a long code and name take a second line in the narrow column
    kiriLayout->insertWidget(0, lblNama);
    GuardedConnect(dbgKaryawan, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { dbgKaryawanCellClick(); });
    // The name label follows the employee list's current row, showing "NIK / Nama : " with the
    // code and the name.
    connect(qryKaryawan, &DataSet::Scrolled, this, [this](int) {
        lblNama->setText(QStringLiteral("NIK / Nama : ") + qryKaryawan->FieldByName(QStringLiteral("nik"))->AsString() +
                         QStringLiteral(" / ") + qryKaryawan->FieldByName(QStringLiteral("nama"))->AsString());
    });
    dbgDaftar->SetGridDelegate(new TPresensiDelegate(qryDaftar, dbgDaftar));
    dbgDaftar->SetCheckColumns({QStringLiteral("posted"), QStringLiteral("manual")});
    dbgDaftar->SetColumnOrder({QStringLiteral("tanggal"), QStringLiteral("kodeshift"), QStringLiteral("namashift"),
                               QStringLiteral("jadwalmasuk"), QStringLiteral("jadwalpulang"), QStringLiteral("jammasuk"),
                               QStringLiteral("jampulang"), QStringLiteral("keterangan"), QStringLiteral("posted"),
                               QStringLiteral("manual")});
    // The employee list shows the names, the legend its four columns.
    qryKaryawan->AfterOpen = [this](DataSet &d) {
        // Every column is hidden, then only the name is shown, under its own caption.
        for (DataField *f : d.Fields())
            f->SetVisible(false);
        DataField *nama = d.FieldByName(QStringLiteral("nama"));
        nama->SetDisplayLabel(QStringLiteral("Nama Karyawan"));
        nama->SetVisible(true);
    };
    qryDaftarDtl->AfterOpen = [](DataSet &d) {
        for (DataField *f : d.Fields())
            f->SetVisible(false);
        const std::pair<const char *, const char *> kolom[] = {
            {"kodeshift", "Kode"}, {"namashift", "Nama Shift"}, {"jammulai", "Mulai"}, {"jamselesai", "Selesai"}};
        for (const auto &[name, label] : kolom) {
            DataField *f = d.FieldByName(QLatin1String(name));
            f->SetDisplayLabel(QLatin1String(label));
            f->SetVisible(true);
        }
        // The legend's start and end times show as hours and minutes.
        SetDisplayFormats(d, {QStringLiteral("jammulai"), QStringLiteral("jamselesai")},
                          {QStringLiteral("hh:nn"), QStringLiteral("hh:nn")});
        UseDisplayFormats(d);
    };

    // Detail panel.
    dtpTanggal = new DBDateEdit(pnlDtl);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->SetDataSet(qryDaftar);
    dtpTanggal->SetDataField(QStringLiteral("tanggal"));
    dtpTanggal->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    edtKodeShift = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtKodeShift"), qryDaftar, QStringLiteral("kodeshift"));
    edtNamaShift = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtNamaShift"), qryDaftar, QStringLiteral("namashift"));
    btnCariShift = new QToolButton(pnlDtl);
    btnCariShift->setObjectName(QStringLiteral("btnCariShift"));
    dtpJadwalMasuk = NewDataControl<DBTimeEdit>(pnlDtl, QStringLiteral("dtpJadwalMasuk"), qryDaftar, QStringLiteral("jadwalmasuk"));
    dtpJadwalPulang = NewDataControl<DBTimeEdit>(pnlDtl, QStringLiteral("dtpJadwalPulang"), qryDaftar, QStringLiteral("jadwalpulang"));
    // The two attendance times are plain time edits bound to no field. TampilJam fills them from
    // the line, and qryDaftarBeforePost copies them into jammasuk and jampulang.
    for (QTimeEdit **edit : {&dtpJamMasuk, &dtpJamPulang}) {
        *edit = new TimeEdit(pnlDtl);
        (*edit)->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    dtpJamMasuk->setObjectName(QStringLiteral("dtpJamMasuk"));
    dtpJamPulang->setObjectName(QStringLiteral("dtpJamPulang"));
    cbbKehadiran = new DBLookupComboBox(pnlDtl);
    cbbKehadiran->setObjectName(QStringLiteral("cbbKehadiran"));
    cbbKehadiran->SetDataSet(qryDaftar);
    cbbKehadiran->SetDataField(QStringLiteral("idkehadiran"));
    cbbKehadiran->SetListSource(qryKehadiran, QStringLiteral("idkehadiran"), QStringLiteral("kehadiran"));
    btnCariKehadiran = new QToolButton(pnlDtl);
    btnCariKehadiran->setObjectName(QStringLiteral("btnCariKehadiran"));
    edtKeterangan = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtKeterangan"), qryDaftar, QStringLiteral("keterangan"));
    TFieldRows rows(pnlDtl);
    rows.Add(QStringLiteral("lblTanggal"), QStringLiteral("Tanggal"), dtpTanggal);
    rows.Add(QStringLiteral("lblKodeShift"), QStringLiteral("Kode Shift"), edtKodeShift);
    rows.Add(QStringLiteral("lblNamaShift"), QStringLiteral("Shift"), edtNamaShift, btnCariShift);
    rows.Add(QStringLiteral("lblJadwalMasuk"), QStringLiteral("Jadwal Masuk"), dtpJadwalMasuk);
    rows.Add(QStringLiteral("lblJadwalPulang"), QStringLiteral("Jadwal Pulang"), dtpJadwalPulang);
    rows.Add(QStringLiteral("lblJamMasuk"), QStringLiteral("Presensi Masuk"), dtpJamMasuk);
    rows.Add(QStringLiteral("lblJamPulang"), QStringLiteral("Presensi Pulang"), dtpJamPulang);
    rows.Add(QStringLiteral("lblKehadiran"), QStringLiteral("Kehadiran"), cbbKehadiran, btnCariKehadiran);
    rows.Add(QStringLiteral("lblKeterangan"), QStringLiteral("Keterangan"), edtKeterangan);
    rows.Finish();
    pnlDetail->setMinimumWidth(340);
    // The detail panel starts hidden.
    pnlDetail->hide();
    GuardedConnect(btnCariShift, &QToolButton::clicked, this, [this](bool) { btnCariShiftClick(); });
    GuardedConnect(btnCariKehadiran, &QToolButton::clicked, this, [this](bool) { btnCariKehadiranClick(); });
}

void TfrmDataPresensi::FormCreate()
{
    TfrmDataDtlOpt::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_DataPresensi")))
            SetJudulAction(action);
    SetHakAkses(IdMenu);
    SetGlyph(btnCariShift, 11);
    SetGlyph(btnCariKehadiran, 11);
    // The attendance report's "DataPresensi.fr3" prints the report's own data
    // set (lateness, overtime, remarks); this list has the lines' columns and
    // prints with a template of its own, under the same alias.
    SetLaporan(ReportPath + QStringLiteral("DataPresensiJadwal.fr3"), QStringLiteral("DataPresensi"));
    AturAksiDepartemen();
    // Each of the three day-step buttons is hidden only when it exists.
    for (QToolButton *b : {btnPrevDay, btnToday, btnNextDay})
        if (b)
            b->hide();
}

// The lookups open first, because cbbdepartemen->Isi fills its items from qryDepartemen. qryDaftar
// opens last, with its empty "where false" select.
void TfrmDataPresensi::OpenData()
{
    qryDepartemen->Open();
    qryKaryawan->Open();
    qryDaftarDtl->Open();
    qryKehadiran->Open();
    cbbdepartemen->Isi();
    qryDaftar->Open();
}

QVariant TfrmDataPresensi::Departemen() const
{
    // Null while no department is chosen (index -1).
    return cbbdepartemen->currentIndex() < 0 ? QVariant() : cbbdepartemen->currentData();
}

int TfrmDataPresensi::Karyawan() const
{
    // 0 when the employee list is closed or empty; the filter then asks for idkaryawan = 0.
    if (!qryKaryawan->Active() || qryKaryawan->IsEmpty())
        return 0;
    return qryKaryawan->FieldByName(QStringLiteral("idkaryawan"))->AsInteger();
}

void TfrmDataPresensi::PilihDepartemen(const QVariant &IdDepartemen)
{
    // findData gives -1 for a missing key, which leaves no department chosen; the change then runs
    // as if none were picked.
    cbbdepartemen->setCurrentIndex(cbbdepartemen->findData(IdDepartemen));
    cbbdepartemenChange();
}

void TfrmDataPresensi::cbbdepartemenChange()
{
    const QVariant dept = Departemen();
    // Keeps qryDepartemen's current row on the chosen department.
    if (!dept.isNull())
        qryDepartemen->Locate(QStringLiteral("iddepartemen"), dept);
    // Each list is closed before its parameter is set and opened again, so both are re-read for
    // the new department. The filter then uses the first employee of the new list.
    qryKaryawan->Close();
    qryKaryawan->SetParam(QStringLiteral("iddept"), dept);
    qryKaryawan->Open();
    qryDaftarDtl->Close();
    qryDaftarDtl->SetParam(QStringLiteral("iddepartemen"), dept);
    qryDaftarDtl->Open();
    actFilterExecute();
    AturAksiDepartemen();
}

void TfrmDataPresensi::AturAksiDepartemen()
{
    // Returns while the option panel's actions are not yet created.
    if (!actPosting)
        return;
    // Matching needs only a department. Posting, reset and processing also need FUbah: with a
    // department but no edit right, only Match Data stays enabled.
    const bool ada = !Departemen().isNull();
    actMatchData->setEnabled(ada);
    // Posting, reset and processing change the lines: only a level with the
    // edit right may use them.
    for (QAction *a : {static_cast<QAction *>(actPosting), static_cast<QAction *>(actUlangPresensi),
                       static_cast<QAction *>(actProsesPresensi)})
        a->setEnabled(ada && FUbah);
}

void TfrmDataPresensi::UpdateActions()
{
    TfrmDataDtlOpt::UpdateActions();
    AturAksiDepartemen();
}

bool TfrmDataPresensi::BolehUbah()
{
    // Changes are allowed only with both the status right and the edit right on this menu.
    if (CekHakAkses(IdMenu, haStatus | haUbah))
        return true;
    WarningMsg(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"));
    return false;
}

void TfrmDataPresensi::dbgKaryawanCellClick()
{
    actFilterExecute();
}

void TfrmDataPresensi::actFilterExecute()
{
    const QVariant dept = Departemen();
    qryDaftar->Close();
    // The select is rebuilt on every filter from the employee's number, the department's number
    // and the two dates quoted as yyyy-mm-dd. With no department, the filter becomes "iddepartemen
    // = null", which matches no row in SQL.
    qryDaftar->SetSQL(m_sqlDaftar + QStringLiteral(" where jl.idkaryawan = ") + QString::number(Karyawan()) +
                      QStringLiteral(" and jl.iddepartemen = ") +
                      (dept.isNull() ? QStringLiteral("null") : QString::number(dept.toInt())) +
                      QStringLiteral(" and jl.tanggal between ") + QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp1->date()) +
                      QStringLiteral(" and ") + QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp2->date()));
    qryDaftar->Open();
}

void TfrmDataPresensi::qryDaftarAfterOpen()
{
    TfrmDataDtlOpt::qryDaftarAfterOpen();
    // Formats first: the grid fits its columns when the titles change.
    qryDaftar->FieldByName(QStringLiteral("jadwalmasuk"))->SetDisplayFormat(QStringLiteral("hh:nn"));
    qryDaftar->FieldByName(QStringLiteral("jadwalpulang"))->SetDisplayFormat(QStringLiteral("hh:nn"));
    qryDaftar->FieldByName(QStringLiteral("jammasuk"))->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    qryDaftar->FieldByName(QStringLiteral("jampulang"))->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
    // Every column is hidden, then the ten listed columns are shown with their captions.
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    const std::pair<const char *, const char *> kolom[] = {
        {"tanggal", "Tanggal"},           {"kodeshift", "Kode"},           {"namashift", "Shift"},
        {"jadwalmasuk", "Jadwal|Masuk"},  {"jadwalpulang", "Jadwal|Pulang"}, {"jammasuk", "Presensi|Masuk"},
        {"jampulang", "Presensi|Pulang"}, {"keterangan", "Keterangan"},   {"posted", "Posting"},
        {"manual", "Isi Manual"}};
    for (const auto &[name, label] : kolom) {
        DataField *f = qryDaftar->FieldByName(QLatin1String(name));
        f->SetDisplayLabel(QLatin1String(label));
        f->SetVisible(true);
    }
}

void TfrmDataPresensi::dsDaftarDataChange(DataField *Field)
{
    TfrmDataDtlOpt::dsDaftarDataChange(Field);
    // After the base handler, Edit and Delete follow the window's edit and delete rights.
    actEdit->setEnabled(FUbah);
    actDelete->setEnabled(FHapus);
    actPosting->setText(QStringLiteral("&Posting"));
    // While a line is being edited, the time edits keep what the user typed.
    if (!Editing())
        TampilJam();
}

void TfrmDataPresensi::TampilJam()
{
    const bool ada = qryDaftar->Active() && !qryDaftar->IsEmpty();
    // With no line, both edits show 00:00.
    dtpJamMasuk->setTime(ada ? qryDaftar->FieldByName(QStringLiteral("jammasuk"))->AsDateTime().time() : QTime(0, 0));
    dtpJamPulang->setTime(ada ? qryDaftar->FieldByName(QStringLiteral("jampulang"))->AsDateTime().time() : QTime(0, 0));
}

void TfrmDataPresensi::dsDaftarStateChange()
{
    // The state is read before the base handler runs, and it is compared with m_lastState to act
    // only on a change of state.
    const DataSetState state = qryDaftar->State();
    // Back in browse after a post: the line is written.
    if (state == DataSetState::Browse)
        m_tulis.Selesai();
    TfrmDataDtlOpt::dsDaftarStateChange();
    // On entering Edit, the shift controls are disabled so an existing line keeps its shift. On
    // entering Insert, the shift pick is enabled again.
    if (state == DataSetState::Edit && m_lastState != DataSetState::Edit) {
        // An existing line keeps its shift.
        for (QWidget *w : std::initializer_list<QWidget *>{edtKodeShift, edtNamaShift, btnCariShift, dtpJadwalMasuk,
                                                          dtpJadwalPulang})
            w->setEnabled(false);
    } else if (state == DataSetState::Insert && m_lastState != DataSetState::Insert) {
        btnCariShift->setEnabled(true);
    }
    m_lastState = state;
}

void TfrmDataPresensi::actProsesPresensiExecute()
{
    // Runs only with a department chosen and the edit right. The engine computes for the current
    // employee (0 when none), then the list is read again.
    if (Departemen().isNull() || !BolehUbah())
        return;
    Engine->SetKaryawan(Karyawan());
    Engine->HitungPresensi();
    InfoMsg(QStringLiteral("Proses Presensi Selesai"));
    actFilterExecute();
}

void TfrmDataPresensi::actmatchDataExecute()
{
    // Only the department the user chose is matched.
    const QVariant departemen = Departemen();
    if (departemen.isNull())
        return;
    // Both dates are formatted as yyyy-mm-dd, so comparing the strings compares the dates; an end
    // date after today's server date asks for confirmation first.
    const QString today = FormatDT(QStringLiteral("yyyy-mm-dd"), KyDB->ServerTime());
    const QString akhir = FormatDT(QStringLiteral("yyyy-mm-dd"), dtp2->date());
    if (akhir > today &&
        !ConfirmMsg(QStringLiteral(" PENTING !! Sekarang tanggal ") +
                    FormatDT(QStringLiteral("dd mmmm yyyy"), KyDB->ServerTime()) + QStringLiteral(" belum akhir bulan, ") +
                    QLatin1Char('\r') +
                    QStringLiteral(" Melanjutkan proses akan memposting semua data sehingga data tidak dapat diubah.") +
                    QLatin1Char('\r') + QStringLiteral(" Yakin akan melanjutkan?")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // restore runs on success and on failure alike: it re-enables the button, turns autocommit
    // back on and restores the cursor.
    const auto restore = [&] {
        actMatchData->setEnabled(true);
        KyDB->ExecSQL(QStringLiteral("SET autocommit = 1"));
        QApplication::restoreOverrideCursor();
    };
    // Rolled back first; a failure of the rollback is reported after the cause.
    bool rollbackGagal = false;
    QString rollbackPesan;
    try {
        KyDB->ExecSQL(QStringLiteral("SET autocommit = 0"));
        actMatchData->setEnabled(false);
        TKyTransaction transaksi;
        // A failing rollback only records its message, so the exception that caused it is reported
        // first and the rollback's failure after it.
        transaksi.OnRollbackError = [&](const std::exception &R) {
            rollbackGagal = true;
            rollbackPesan = QString::fromUtf8(R.what());
        };
        // The shared stored procedure gets the chosen department and dtp1's date as the month.
        KyDB->FProc->SetStoredProcName(QStringLiteral("sp_matchpresensi"));
        KyDB->FProc->SetParam(QStringLiteral("_iddepartemen"), departemen);
        KyDB->FProc->SetParam(QStringLiteral("_bulan"), dtp1->date());
        KyDB->FProc->ExecProc();
        transaksi.Commit();
        restore();
        InfoMsg(QStringLiteral("Data berhasil dicocokkan"));
    } catch (const std::exception &E) {
        restore();
        KyDB->HandleException(this, E);
        if (rollbackGagal)
            ErrorMsg(QStringLiteral("Rollback gagal: ") + rollbackPesan);
    }
}

void TfrmDataPresensi::actPostingExecute()
{
    if (!BolehUbah())
        return;
    if (qryDaftar->IsEmpty())
        return;
    // Toggles posting: a line with posted 1 becomes 0, and any other value becomes 1.
    const int posted = qryDaftar->FieldByName(QStringLiteral("posted"))->AsInteger() == 1 ? 0 : 1;
    // Writes straight to the table by the line's three-part key, then reads the list again to show
    // the new value.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log SET posted = %1 WHERE idkaryawan = %2 AND tanggal = %3 AND idshift = %4")
                      .arg(posted)
                      .arg(qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger())
                      .arg(QuoteDate(QStringLiteral("yyyy-mm-dd"), qryDaftar->FieldByName(QStringLiteral("tanggal"))->AsDateTime()))
                      .arg(qryDaftar->FieldByName(QStringLiteral("idshift"))->AsInteger()));
    actFilterExecute();
}

void TfrmDataPresensi::actUlangPresensiExecute()
{
    if (Departemen().isNull() || !BolehUbah())
        return;
    const QString karyawan = QString::number(Karyawan());
    const QString antara = QStringLiteral(" between ") + QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp1->date()) +
                           QStringLiteral(" and ") + QuoteDate(QStringLiteral("yyyy-mm-dd"), dtp2->date());
    // The reset clears hand corrections too: say how many lines lose their
    // times, and how many of them were typed by hand, before anything changes.
    const QVariantList jumlah =
        KyDB->GetData(QStringLiteral("SELECT COUNT(*), IFNULL(SUM(manual = 1), 0) FROM att_jadwal_log WHERE "
                                     "idkaryawan = ") + karyawan + QStringLiteral(" AND tanggal") + antara +
                          QStringLiteral(" AND (jammasuk IS NOT NULL OR jampulang IS NOT NULL)"),
                      ftInteger)
            .toList();
    const QString nama = qryKaryawan->Active() && !qryKaryawan->IsEmpty()
                             ? qryKaryawan->FieldByName(QStringLiteral("nama"))->AsString()
                             : QString();
    if (!ConfirmMsg(QStringLiteral("Reset Presensi mengosongkan jam masuk dan jam pulang %1 dari %2 sampai %3: "
                                   "%4 baris, %5 di antaranya diisi manual.\r\nScan tanggal tersebut akan diproses "
                                   "ulang. Yakin akan melanjutkan?")
                        .arg(nama, FormatDT(QStringLiteral("dd mmmm yyyy"), dtp1->date()),
                             FormatDT(QStringLiteral("dd mmmm yyyy"), dtp2->date()))
                        .arg(jumlah.value(0).toInt())
                        .arg(jumlah.value(1).toInt())))
        return;
    // Marking the range's scans as unprocessed before clearing the times lets the next engine run
    // read those scans again.
    KyDB->ExecSQL(QStringLiteral("UPDATE scan_log SET proses = 0 WHERE idkaryawan = ") + karyawan +
                  QStringLiteral(" AND tanggal") + antara);
    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log SET jammasuk = NULL, jampulang = NULL WHERE idkaryawan = ") +
                  karyawan + QStringLiteral(" AND tanggal") + antara);
    actFilterExecute();
}

void TfrmDataPresensi::actambilScanExecute()
{
    TampilDataScanLog();
}

void TfrmDataPresensi::actInsertExecute()
{
    TfrmDataDtlOpt::actInsertExecute();
    // When the base insert did not enter Insert, nothing is filled.
    if (qryDaftar->State() != DataSetState::Insert)
        return;
    const QDateTime now = KyDB->ServerTime();
    // A new line starts with the current employee, the server's date, and the server's time for
    // both schedule values and both time edits.
    qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->SetValue(Karyawan());
    qryDaftar->FieldByName(QStringLiteral("tanggal"))->SetValue(now.date());
    for (const char *name : {"jadwalmasuk", "jadwalpulang"})
        qryDaftar->FieldByName(QLatin1String(name))->SetValue(now);
    dtpTanggal->SetDateSilently(now.date());
    dtpJamMasuk->setTime(now.time());
    dtpJamPulang->setTime(now.time());
}

void TfrmDataPresensi::actEditExecute()
{
    TfrmDataDtlOpt::actEditExecute();
}

void TfrmDataPresensi::btnCariShiftClick()
{
    RequireField(cbbdepartemen, QStringLiteral(" Departemen "), Departemen().isNull());
    RequireField(cbbdepartemen, QStringLiteral(" Tidak ada karyawan ! karyawan "), Karyawan() == 0);
    // The shift pick is limited to the department of the employee's job, found through
    // mst_jabatan, not to the department chosen in the combo.
    const QString kondisi =
        QStringLiteral(" AND dpt.`idDepartemen` = (SELECT d.`idDepartemen`  FROM `mst_karyawan` k  LEFT JOIN `mst_jabatan` j "
                       "ON j.`idjabatan` = k.`idjabatan`  LEFT JOIN `mst_departemen` d ON d.`idDepartemen` = "
                       "j.`idDepartemen`  WHERE k.`idKaryawan` = ") +
        QString::number(Karyawan()) + QStringLiteral(") ");
    const TPilihan p = PilihShift(kondisi, edtNamaShift->text());
    // A pick made while the line is not being edited writes nothing.
    if (!p.Picked() || !Editing())
        return;
    const QDate hari = dtpTanggal->date();
    const QTime mulai = p.Value(QStringLiteral("jammulai")).toTime();
    const QTime selesai = p.Value(QStringLiteral("jamselesai")).toTime();
    const bool lewat = p.Value(QStringLiteral("lewathari")).toInt() == 1;
    qryDaftar->FieldByName(QStringLiteral("idshift"))->SetValue(p.Key);
    qryDaftar->FieldByName(QStringLiteral("namashift"))->SetValue(p.Value(QStringLiteral("namashift")));
    qryDaftar->FieldByName(QStringLiteral("kodeshift"))->SetValue(p.Value(QStringLiteral("kodeshift")));
    // The schedule is built on the line's date with the shift's hours and minutes; the end moves
    // to the next day when lewathari is 1. Example: shift 22:00–06:00 with lewathari 1 on day D
    // gives D 22:00 to D+1 06:00.
    qryDaftar->FieldByName(QStringLiteral("jadwalmasuk"))->SetValue(QDateTime(hari, QTime(mulai.hour(), mulai.minute())));
    qryDaftar->FieldByName(QStringLiteral("jadwalpulang"))
        ->SetValue(QDateTime(lewat ? hari.addDays(1) : hari, QTime(selesai.hour(), selesai.minute())));
    qryDaftar->FieldByName(QStringLiteral("iddepartemen"))->SetValue(Departemen());
    // adajadwal 0 keeps the hand-added line out of the "adajadwal = 1" delete in
    // qryDaftarBeforePost, and makes a later delete set its idkehadiran to 3.
    qryDaftar->FieldByName(QStringLiteral("adajadwal"))->SetValue(0);
}

void TfrmDataPresensi::btnCariKehadiranClick()
{
    const TPilihan p = PilihKehadiran(cbbKehadiran->currentText());
    if (p.Picked() && Editing())
        qryDaftar->FieldByName(QStringLiteral("idkehadiran"))->SetValue(p.Key);
}

void TfrmDataPresensi::qryDaftarBeforePost()
{
    TfrmDataDtlOpt::qryDaftarBeforePost();
    DataField *tanggal = qryDaftar->FieldByName(QStringLiteral("tanggal"));
    // A line with no date takes the server's date.
    if (tanggal->IsNull())
        tanggal->SetValue(KyDB->ServerTime().date());
    const QDate hari = tanggal->AsDateTime().date();
    const QTime masuk = dtpJamMasuk->time();
    const QTime pulang = dtpJamPulang->time();
    // Every post, insert or edit, rewrites both times from the time edits without seconds and sets
    // manual to 1; the leave time goes through JamPulangManual.
    qryDaftar->FieldByName(QStringLiteral("jammasuk"))->SetValue(QDateTime(hari, QTime(masuk.hour(), masuk.minute())));
    qryDaftar->FieldByName(QStringLiteral("jampulang"))->SetValue(JamPulangManual(hari, masuk, pulang));
    qryDaftar->FieldByName(QStringLiteral("manual"))->SetValue(1);
    // Edits stop here; only an insert deletes the day's scheduled lines.
    if (qryDaftar->State() != DataSetState::Insert)
        return;
    // A line without a shift cannot be stored: refuse it before the day's
    // scheduled lines are deleted, and delete them in the transaction of the
    // line's own write, so that a refused write gives them back.
    RequireField(btnCariShift, QStringLiteral("Shift"), qryDaftar->FieldByName(QStringLiteral("idshift"))->IsNull());
    m_tulis.Mulai();
    try {
        KyDB->ExecSQL(QStringLiteral("DELETE FROM att_jadwal_log WHERE adajadwal = 1 AND idkaryawan = ") +
                      QString::number(qryDaftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger()) +
                      QStringLiteral(" AND tanggal = ") + QuoteDate(QStringLiteral("yyyy-mm-dd"), hari));
    } catch (...) {
        // When the delete fails, the transaction is rolled back and the error is thrown again, so
        // the post does not go on.
        m_tulis.Batal();
        throw;
    }
}

void TfrmDataPresensi::qryDaftarPostError(const EDatabaseError &E)
{
    // The transaction is rolled back before the base handler reports the error, which gives back
    // the deleted scheduled lines.
    m_tulis.Batal();
    TfrmDataDtlOpt::qryDaftarPostError(E);
}

void TfrmDataPresensi::qryDaftarAfterDelete()
{
    TfrmDataDtlOpt::qryDaftarAfterDelete();
    // A delete only clears the line's values, so the list is read again to show the row in its
    // reset form.
    actFilterExecute();
}

bool TampilDataPresensi()
{
    // Opens the window under this window's menu rights.
    return TampilData<TfrmDataPresensi>(TfrmDataPresensi::IdMenu);
}
