// The schedule window's line editing: choosing a line's shift and code, the
// day-off switch, and the rules that keep a day either shift lines or one
// day-off line and never touch a posted line.

#include "JadwalUnit.h"

#include "JadwalProses.h"
#include "KehadiranUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "PresensiLangkah.h"
#include "ShiftUnit.h"
#include "datacontrols.h"
#include "datafield.h"

#include <QComboBox>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

namespace {
const QString kTanyaLibur = QStringLiteral("yakin tidak ada jadwal?");

DataField *F(DataSet *d, const char *name)
{
    return d->FieldByName(QLatin1String(name));
}
} // namespace

QDate TfrmJadwal::TanggalBaris() const
{
    const DataField *tanggal = qryDaftar->FieldByName(QStringLiteral("tanggal"));
    return tanggal->IsNull() ? KyDB->ServerTime().date() : tanggal->AsDateTime().date();
}

void TfrmJadwal::TerapkanShift(const TShiftJadwal &Shift)
{
    if (qryDaftar->State() == DataSetState::Browse)
        qryDaftar->Edit();
    const QDate tanggal = TanggalBaris();
    F(qryDaftar, "idshift")->SetValue(Shift.IdShift);
    F(qryDaftar, "kodeshift")->SetValue(Shift.KodeShift);
    F(qryDaftar, "namashift")->SetValue(Shift.NamaShift);
    F(qryDaftar, "jadwalmasuk")->SetValue(JadwalProses::JadwalMasuk(tanggal, Shift.JamMulai));
    F(qryDaftar, "jadwalpulang")->SetValue(JadwalProses::JadwalPulang(tanggal, Shift.JamSelesai, Shift.LewatHari));
    F(qryDaftar, "iddepartemen")->SetValue(IdDepartemen());
    F(qryDaftar, "adajadwal")->SetValue(1);
    F(qryDaftar, "idkehadiran")->SetValue(1);
    TampilJam();
}

TShiftJadwal TfrmJadwal::ShiftDariDaftar() const
{
    TShiftJadwal s;
    s.IdShift = F(qryShift, "idshift")->AsInteger();
    s.KodeShift = F(qryShift, "kodeshift")->AsString();
    s.NamaShift = F(qryShift, "namashift")->AsString();
    s.JamMulai = F(qryShift, "jammulai")->AsDateTime().time();
    s.JamSelesai = F(qryShift, "jamselesai")->AsDateTime().time();
    s.LewatHari = F(qryShift, "lewathari")->AsInteger() == 1;
    return s;
}

void TfrmJadwal::dbgDetailColumns1UpdateData(int IdShift)
{
    if (qryShift->Locate(QStringLiteral("idshift"), IdShift))
        TerapkanShift(ShiftDariDaftar());
}

void TfrmJadwal::cbxShiftClick()
{
    if (cbxShift->currentIndex() >= 0)
        dbgDetailColumns1UpdateData(cbxShift->currentData().toInt());
}

void TfrmJadwal::btnCariShiftClick()
{
    // The shifts of the department of the employee's position.
    const QString kondisi =
        QStringLiteral(" AND dpt.`idDepartemen` = (SELECT d.`iddepartemen`  FROM `mst_karyawan` k  LEFT JOIN "
                       "`mst_jabatan` j ON j.`idjabatan` = k.`idjabatan`  LEFT JOIN `mst_departemen` d ON "
                       "d.`idDepartemen` = j.`iddepartemen`  WHERE k.`idkaryawan` = %1) ")
            .arg(QString::number(IdKaryawan()));
    const TPilihan picked = PilihShift(kondisi, cbxShift->currentText());
    if (!picked.Picked())
        return;
    TShiftJadwal s;
    s.IdShift = picked.Value(QStringLiteral("idshift")).toInt();
    s.KodeShift = picked.Value(QStringLiteral("kodeshift")).toString();
    s.NamaShift = picked.Value(QStringLiteral("namashift")).toString();
    s.JamMulai = picked.Value(QStringLiteral("jammulai")).toTime();
    s.JamSelesai = picked.Value(QStringLiteral("jamselesai")).toTime();
    s.LewatHari = picked.Value(QStringLiteral("lewathari")).toInt() == 1;
    TerapkanShift(s);
    cbxShift->setCurrentIndex(cbxShift->findData(s.IdShift));
}

void TfrmJadwal::JadikanLibur()
{
    F(qryDaftar, "adajadwal")->SetValue(0);
    F(qryDaftar, "idshift")->SetValue(0);
    for (const char *name : {"kodeshift", "namashift", "jadwalmasuk", "jadwalpulang"})
        F(qryDaftar, name)->SetNull();
    F(qryDaftar, "idkehadiran")->SetValue(3);
    TampilJam();
}

void TfrmJadwal::dbgDetailColumns5UpdateData(bool AdaJadwal)
{
    const bool sebelumnya = F(qryDaftar, "adajadwal")->AsInteger() == 1;
    if (sebelumnya && !AdaJadwal) {
        if (!ConfirmMsg(kTanyaLibur)) {
            qryDaftar->Cancel();
            Abort();
        }
        if (qryDaftar->State() == DataSetState::Browse)
            qryDaftar->Edit();
        // The day's other shift lines give way to the day off when the line
        // is saved (qryDaftarBeforePost); until then cancelling the change
        // leaves the day as it was.
        JadikanLibur();
    } else if (!sebelumnya && AdaJadwal) {
        btnCariShiftClick();
    }
}

void TfrmJadwal::chkadajadwalClick()
{
    if (qryDaftar->State() != DataSetState::Insert || chkadajadwal->isChecked())
        return;
    if (!ConfirmMsg(kTanyaLibur)) {
        qryDaftar->Cancel();
        Abort();
    }
    JadikanLibur();
}

void TfrmJadwal::dbgDetailColumns7EditButtonDown()
{
    qrykehadiran->SetFilterText(QStringLiteral(" adajadwal = ") + QString::number(F(qryDaftar, "adajadwal")->AsInteger()));
    qrykehadiran->SetFiltered(true);
}

void TfrmJadwal::dbgDetailColumns7UpdateData(int IdKehadiran)
{
    if (qryDaftar->State() == DataSetState::Browse)
        qryDaftar->Edit();
    F(qryDaftar, "idkehadiran")->SetValue(IdKehadiran);
}

void TfrmJadwal::cbxKehadiranClick()
{
    if (cbxKehadiran->currentIndex() >= 0)
        dbgDetailColumns7UpdateData(cbxKehadiran->currentData().toInt());
}

void TfrmJadwal::btnCariKehadiranClick()
{
    const TPilihan picked = PilihKehadiran(cbxKehadiran->currentText());
    if (!picked.Picked())
        return;
    dbgDetailColumns7UpdateData(picked.Key.toInt());
    cbxKehadiran->setCurrentIndex(cbxKehadiran->findData(picked.Key.toInt()));
}

bool TfrmJadwal::dbgDetailFieldEdited(DataField &Field, const QVariant &Value)
{
    const QString name = Field.Name().toLower();
    if (name == QLatin1String("kodeshift")) {
        // The grid's drop-down offers the department's shift codes only; a
        // code that is not one of them leaves the line as it was.
        const QString kode = Value.toString().trimmed();
        if (!kode.isEmpty() && qryShift->Locate(QStringLiteral("kodeshift"), kode, DataSet::LocateCaseInsensitive))
            dbgDetailColumns1UpdateData(F(qryShift, "idshift")->AsInteger());
        return false;
    }
    if (name == QLatin1String("adajadwal")) {
        if (qryDaftar->State() == DataSetState::Browse)
            qryDaftar->Edit();
        dbgDetailColumns5UpdateData(Value.toBool());
        return false;
    }
    if (name == QLatin1String("idkehadiran")) {
        // The codes offered are those whose "scheduled" flag matches the line's.
        dbgDetailColumns7EditButtonDown();
        if (!Value.isNull() && qrykehadiran->Locate(QStringLiteral("idkehadiran"), Value.toInt()))
            dbgDetailColumns7UpdateData(Value.toInt());
        return false;
    }
    return true;
}

void TfrmJadwal::TampilJam()
{
    const DataField *masuk = F(qryDaftar, "jadwalmasuk");
    const DataField *pulang = F(qryDaftar, "jadwalpulang");
    QSignalBlocker blockMasuk(dtpJadwalMasuk);
    QSignalBlocker blockPulang(dtpJadwalPulang);
    dtpJadwalMasuk->setTime(masuk->IsNull() ? QTime(0, 0) : masuk->AsDateTime().time());
    dtpJadwalPulang->setTime(pulang->IsNull() ? QTime(0, 0) : pulang->AsDateTime().time());
}

void TfrmJadwal::dtpJadwalChange()
{
    if (qryDaftar->State() != DataSetState::Insert)
        return;
    const QDate tanggal = TanggalBaris();
    const QTime masuk = dtpJadwalMasuk->time();
    const QTime pulang = dtpJadwalPulang->time();
    F(qryDaftar, "jadwalmasuk")->SetValue(JadwalProses::JadwalMasuk(tanggal, masuk));
    F(qryDaftar, "jadwalpulang")->SetValue(JadwalProses::JadwalPulang(tanggal, pulang, pulang < masuk));
}

void TfrmJadwal::qryDaftarAfterOpen()
{
    TfrmDataDtlOpt::qryDaftarAfterOpen();
    // Formats first: the grid fits its columns when the titles change.
    for (const char *name : {"jadwalmasuk", "jadwalpulang"})
        F(qryDaftar, name)->SetDisplayFormat(QStringLiteral("HH:nn"));
    for (DataField *f : qryDaftar->Fields())
        f->SetVisible(false);
    const std::pair<const char *, const char *> kolom[] = {
        {"tanggal", "Tanggal"},           {"kodeshift", "Kode"},        {"namashift", "Shift"},
        {"jadwalmasuk", "Jadwal|Masuk"},  {"jadwalpulang", "Jadwal|Pulang"}, {"adajadwal", "Ada Jadwal"},
        {"keterangan", "Keterangan"},     {"idkehadiran", "Kehadiran|ID"}, {"kehadiran", "Kehadiran|Status"}};
    for (const auto &[name, label] : kolom) {
        DataField *f = F(qryDaftar, name);
        f->SetDisplayLabel(QLatin1String(label));
        f->SetVisible(true);
    }
}

void TfrmJadwal::dsDaftarStateChange()
{
    // Back in browse after a post: the line is written.
    if (qryDaftar->State() == DataSetState::Browse)
        m_tulis.Selesai();
    TfrmDataDtlOpt::dsDaftarStateChange();
    const bool inserting = qryDaftar->State() == DataSetState::Insert;
    pnlDetail->setVisible(inserting);
    if (inserting) {
        DataField *tanggal = F(qryDaftar, "tanggal");
        if (tanggal->IsNull())
            tanggal->SetValue(KyDB->ServerTime().date());
        F(qryDaftar, "idkaryawan")->SetValue(IdKaryawan());
        cbxShift->setCurrentIndex(-1);
        cbxKehadiran->setCurrentIndex(-1);
        TampilJam();
    }
    for (QWidget *w : {static_cast<QWidget *>(cbxShift), static_cast<QWidget *>(btnCariShift),
                       static_cast<QWidget *>(dtpJadwalMasuk), static_cast<QWidget *>(dtpJadwalPulang),
                       static_cast<QWidget *>(cbxKehadiran), static_cast<QWidget *>(btnCariKehadiran)})
        w->setEnabled(inserting);
}

void TfrmJadwal::qryDaftarBeforeEdit()
{
    if (F(qryDaftar, "posted")->AsInteger() == 1)
        WarningMsg(QStringLiteral("Data sudah diposting tidak dapat diubah"), true);
    m_shiftLama = F(qryDaftar, "idshift")->AsInteger();
    m_adaJadwalLama = F(qryDaftar, "adajadwal")->AsInteger() == 1;
}

// A line deleted, made or given another shift after its day's scans were
// processed: those scans and the ones around them are classified again by
// the next run (PresensiLangkah::BukaUlangHari), in the transaction of the
// line's own write.
void TfrmJadwal::BukaUlangHariBaris()
{
    m_tulis.Mulai();
    try {
        PresensiLangkah::BukaUlangHari(F(qryDaftar, "idkaryawan")->AsInteger(), TanggalBaris());
    } catch (...) {
        m_tulis.Batal();
        throw;
    }
}

void TfrmJadwal::qryDaftarBeforeDelete()
{
    BukaUlangHariBaris();
}

void TfrmJadwal::qryDaftarAfterDelete()
{
    m_tulis.Selesai();
    TfrmDataDtlOpt::qryDaftarAfterDelete();
}

void TfrmJadwal::qryDaftarBeforePost()
{
    TfrmDataDtlOpt::qryDaftarBeforePost();
    const bool adaJadwal = F(qryDaftar, "adajadwal")->AsInteger() == 1;
    if (adaJadwal)
        RequireField(cbxShift, QStringLiteral(" Shift "), F(qryDaftar, "kodeshift")->AsString().isEmpty());
    // A line needs a shift id (0 for a day off) before anything is deleted.
    RequireField(cbxShift, QStringLiteral(" Shift "), F(qryDaftar, "idshift")->IsNull());
    if (qryDaftar->State() != DataSetState::Insert) {
        if (F(qryDaftar, "idshift")->AsInteger() == m_shiftLama)
            return;
        // The times the engine wrote belong to the old shift; a line edited
        // by hand keeps its own.
        if (F(qryDaftar, "manual")->AsInteger() == 0)
            for (const char *name : {"jammasuk", "jampulang"})
                F(qryDaftar, name)->SetNull();
        BukaUlangHariBaris();
        if (m_adaJadwalLama && !adaJadwal) {
            // A scheduled line made a day off: the day's other shift lines
            // give way to it, in the transaction of the line's own write.
            try {
                KyDB->ExecSQL(QStringLiteral("DELETE FROM `att_jadwal_log` WHERE idkaryawan = :karyawan AND "
                                             "tanggal = :tanggal AND idshift <> :shift AND idshift <> 0"),
                              {{QStringLiteral("karyawan"), F(qryDaftar, "idkaryawan")->AsInteger()},
                               {QStringLiteral("tanggal"), TanggalBaris()},
                               {QStringLiteral("shift"), m_shiftLama}});
            } catch (...) {
                m_tulis.Batal();
                throw;
            }
        }
        return;
    }
    const QString karyawan = QString::number(F(qryDaftar, "idkaryawan")->AsInteger());
    const QString tanggal = QuoteDate(QStringLiteral("yyyy-mm-dd"), TanggalBaris());
    const int posted = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM `att_jadwal_log` WHERE idkaryawan = %1 "
                                                    "AND tanggal = %2 AND posted = 1")
                                         .arg(karyawan, tanggal),
                                     ftInteger)
                           .toInt();
    if (posted > 0) {
        WarningMsg(QStringLiteral("Data sudah diposting"));
        qryDaftar->Cancel();
        Abort();
    }
    // A day holds shift lines or one day-off line, never both. The lines
    // that give way are deleted in the transaction of the new line's write,
    // so a refused write gives them back.
    m_tulis.Mulai();
    try {
        KyDB->ExecSQL(QStringLiteral("DELETE FROM `att_jadwal_log` WHERE idkaryawan = %1 AND tanggal = %2 AND idshift %3")
                          .arg(karyawan, tanggal, adaJadwal ? QStringLiteral("= 0") : QStringLiteral("<> 0")));
        PresensiLangkah::BukaUlangHari(F(qryDaftar, "idkaryawan")->AsInteger(), TanggalBaris());
    } catch (...) {
        m_tulis.Batal();
        throw;
    }
}

void TfrmJadwal::qryDaftarPostError(const EDatabaseError &E)
{
    m_tulis.Batal();
    TfrmDataDtlOpt::qryDaftarPostError(E);
}
