/*
 * Builds the attendance reports: a report form with department, employee and device choices, and
 * SQL routines that fill the temporary work tables the reports read. The menu entries set the
 * report kind, which decides the visible options. actPrepareDatasetExecute checks the choices,
 * then fills DataPresensiTemp for the data report, or DataResumeTempa for the summary after
 * PerbaikiMinLembur writes missing overtime thresholds into att_jadwal_log. It then hands the
 * report its select, file and alias. Each choice keeps its key as a property of its read-only line
 * edit, and an empty variant means all. TampilLaporanPresensi keeps one form open and raises it.
 */
#include "LapPresensiUnit.h"

#include "AttendanceControls.h"
#include "DataDeviceUnit.h"
#include "DataPresensiUnit.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyReport.h"
#include "MenuUtama.h"
#include "TypeUnit.h"
#include "datafield.h"
#include "dataset.h"
#include "rolloutpanel.h"
#include "ShowRoutines.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Name of the dynamic property that holds a choice's key on its line edit.
const char *const kKey = "kyKey";

/// Whole minutes between two date-times, without sign (seconds ignored).
QString Menit(const QString &A, const QString &B)
{
    // Example: 08:12:40 against 08:00:00 gives 0*60 + 12 = 12, and swapping the arguments gives
    // the same 12, so callers compare the times themselves to learn the direction.
    return QStringLiteral("(HOUR(TIMEDIFF(%1, %2))*60 + MINUTE(TIMEDIFF(%1, %2)))").arg(A, B);
}

bool Ada(const QVariant &Key)
{
    return Key.isValid() && !Key.isNull();
}

QString SqlKey(const QVariant &Key)
{
    // An absent key becomes the SQL word null; an equality with it matches no row, so the filters
    // that must then pass all rows pair it with a flag.
    return Ada(Key) ? QString::number(Key.toLongLong()) : QStringLiteral("null");
}

// A date read back from the server's own rows, for a statement run once a row
// (as text: a bound value would cost each row a prepare as well).
QString Tanggal(const QDate &D)
{
    return QuoteDate(QStringLiteral("yyyy-mm-dd"), D);
}
} // namespace

namespace LapPresensiSQL {

void IsiDataPresensi(const QDate &Dari, const QDate &Sampai, const QVariant &Dept, const QVariant &Karyawan)
{
    // The work table is rebuilt on each run, so it holds only the latest period and choices.
    KyDB->DropWorkTable(QStringLiteral("DataPresensiTemp"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table DataPresensiTemp (nik varchar(100), nama varchar(100), namajabatan varchar(100), "
        "namadepartemen varchar(100), tanggal datetime, kodeshift varchar(20), namashift varchar(50), idshift int(11), "
        "jadwalmasuk datetime, jadwalpulang datetime, jammasuk datetime, jampulang datetime, adajadwal int(11), "
        "keterangan varchar(200), selisihmenitmasuk int(11), keteranganmasuk varchar(200), selisihmenitpulang int(11), "
        "awallebihpulang int(11), awallebihmasuk int(11), hitungminlembur int(11), keteranganpulang varchar(200), "
        "kehadiran varchar(50), dendaketrelambatan decimal(19,4), nilailembur decimal(19,4), idkaryawan int(11))"));
    // Minutes between arrival and scheduled start, and between departure and scheduled end, both
    // without sign; the IF tests around them give the direction.
    const QString mMasuk = Menit(QStringLiteral("a.jammasuk"), QStringLiteral("a.jadwalmasuk"));
    const QString mPulang = Menit(QStringLiteral("a.jampulang"), QStringLiteral("a.jadwalpulang"));
    // selisihmenitmasuk subtracts the tolerance from the unsigned arrival minutes, so an early
    // arrival also gives a positive number once it passes the tolerance. awallebihpulang alone
    // carries a sign, negative when the employee left before the scheduled end. kehadiran shows
    // '-' for a line with a code but no arrival and no note. Example: arriving 12 minutes late
    // with tolerance 5 and rate 1000 gives a fine of CEILING(7 * 1000) = 7000. Leaving 90 minutes
    // past the end with threshold 60 and rate 500 gives 30 * 500 = 15000.
    const QString sql =
        QStringLiteral(
            "insert into DataPresensiTemp select b.nik, b.nama, c.nama, d.namadepartemen, a.tanggal, a.kodeshift, "
            "a.namashift, a.idshift, a.jadwalmasuk, a.jadwalpulang, a.jammasuk, a.jampulang, a.adajadwal, a.keterangan, "
            "%1 - a.toleransi, "
            "IF(a.jammasuk < a.jadwalmasuk, IF(%1 = 0, '', CONCAT('Lebih Awal ', %1, ' Menit')), "
            "IF(%1 > a.toleransi, CONCAT('Terlambat ', %1, ' Menit'), '')), "
            "%2 - a.hitungminlembur, "
            "IF(a.jampulang < a.jadwalpulang, -%2, %2), "
            "%3, e.hitungminlembur, "
            "IF(a.jampulang > a.jadwalpulang, CONCAT('Kelebihan ', %2, ' Menit'), IF(a.jampulang = a.jadwalpulang, '', "
            "CONCAT('Pulang Awal ', %2, ' Menit'))), "
            "IF(a.idkehadiran > 0 AND a.jammasuk IS NULL AND IFNULL(a.keterangan, '') = '', '-', kh.kehadiran), "
            // Only lateness beyond the tolerance is fined and only time past the
            // scheduled end beyond the threshold is paid: an early arrival or an
            // early departure counts as zero minutes, never as a positive amount.
            "CEILING(GREATEST(IF(a.jammasuk > a.jadwalmasuk, %1, 0) - a.toleransi, 0) * a.terlambat), "
            "CEILING(GREATEST(IF(a.jampulang > a.jadwalpulang, %2, 0) - a.hitungminlembur, 0) * a.nilailembur), "
            "a.idkaryawan "
            "from att_jadwal_log a "
            "left join mst_karyawan b on b.idkaryawan = a.idkaryawan "
            "left join mst_jabatan c on c.idjabatan = b.idjabatan "
            "left join mst_departemen d on d.iddepartemen = c.iddepartemen "
            "left join att_shift e on e.idshift = a.idshift "
            "left join att_kehadiran kh on kh.idkehadiran = a.idkehadiran "
            "where a.tanggal between :dari and :sampai")
            .arg(mMasuk, mPulang, Menit(QStringLiteral("a.jadwalmasuk"), QStringLiteral("a.jammasuk"))) +
        QStringLiteral(" AND (%1=1 or a.`iddepartemen` = %2)").arg(Ada(Dept) ? 0 : 1).arg(SqlKey(Dept)) +
        QStringLiteral(" AND (%1=1 or a.`idkaryawan` = %2)").arg(Ada(Karyawan) ? 0 : 1).arg(SqlKey(Karyawan)) +
        QStringLiteral(" order by a.idkaryawan, a.jadwalmasuk");
    // The filters are inlined: with no department the test reads (1=1 or ...) and passes every
    // row, and with department 4 it reads (0=1 or a.iddepartemen = 4). Only the period is bound.
    KyDB->ExecSQL(sql, {{QStringLiteral("dari"), Dari}, {QStringLiteral("sampai"), Sampai}});
    // A day with an attended line keeps only its attended lines.
    std::unique_ptr<DataSet> hadir(KyDB->GetROQuery(
        QStringLiteral("select distinct idkaryawan, date(tanggal) as tgl from DataPresensiTemp where jammasuk is not null")));
    // For each employee and day with at least one arrival, the lines of that day without an
    // arrival are deleted; a day with no arrival at all keeps all its lines.
    for (hadir->First(); !hadir->Eof(); hadir->Next())
        KyDB->ExecSQL(QStringLiteral("delete from DataPresensiTemp where jammasuk is null and idkaryawan = ") +
                      QString::number(hadir->FieldByName(QStringLiteral("idkaryawan"))->AsInteger()) +
                      QStringLiteral(" and tanggal = ") + Tanggal(hadir->FieldByName(QStringLiteral("tgl"))->AsDateTime().date()));
}

void PerbaikiMinLembur()
{
    // Selects lines with both times but no positive overtime threshold. The fix writes to
    // att_jadwal_log itself, so it lasts beyond this report.
    std::unique_ptr<DataSet> baris(KyDB->GetROQuery(QStringLiteral(
        "select iddepartemen,idshift,tanggal from att_jadwal_log where (hitungminlembur <= 0 or hitungminlembur is null) "
        "and jammasuk is not null and jampulang is not null order by iddepartemen,idshift")));
    for (baris->First(); !baris->Eof(); baris->Next()) {
        const QString shift = QString::number(baris->FieldByName(QStringLiteral("idshift"))->AsInteger());
        const QString dept = SqlKey(baris->FieldByName(QStringLiteral("iddepartemen"))->AsVariant());
        // The threshold comes from the shift row of the same shift and department, and an empty
        // result converts to 0, which is then written. A line without a department compares with
        // null, finds no shift row and updates no row.
        const int minimal = KyDB->GetData(QStringLiteral("select hitungminlembur from att_shift where idshift = ") + shift +
                                              QStringLiteral(" and iddepartemen = ") + dept,
                                          ftInteger)
                                .toInt();
        // The update covers all lines of that shift, department and date, not only the row just
        // read.
        KyDB->ExecSQL(QStringLiteral("update att_jadwal_log set hitungminlembur = ") + QString::number(minimal) +
                      QStringLiteral(" where idshift = ") + shift + QStringLiteral(" and iddepartemen = ") + dept +
                      QStringLiteral(" and tanggal = ") +
                      Tanggal(baris->FieldByName(QStringLiteral("tanggal"))->AsDateTime().date()));
    }
}

void IsiResume(const QDate &Dari, const QDate &Sampai, const QVariant &Dept, const QVariant &Karyawan)
{
    // Unlike the data report, the summary adds the choices as plain conditions, and only for the
    // keys given.
    QString kondisi;
    if (Ada(Dept))
        kondisi += QStringLiteral(" and a.iddepartemen = ") + SqlKey(Dept);
    if (Ada(Karyawan))
        kondisi += QStringLiteral(" and a.idkaryawan = ") + SqlKey(Karyawan);
    KyDB->DropWorkTable(QStringLiteral("DataResumeTempa"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table DataResumeTempa (idkaryawan int(11), iddepartemen int(11), idshift int(11), "
        "tanggal datetime, kodeshift varchar(4), namadepartemen varchar(100), namakaryawan varchar(100), "
        "jumlahshiftpagi decimal(19,4) not null default 0, jumlahshiftsiang decimal(19,4) not null default 0, "
        "jumlahshiftsore decimal(19,4) not null default 0, jumlahshiftmalam decimal(19,4) not null default 0, "
        "tepatwaktu int(11) not null default 0, terlambat int(11) not null default 0, totalmenitjadwal int(11), "
        "totallembur decimal(19,4) not null default 0, jumlahlembur int(1) not null default 0, hitungminlembur int(11), "
        "tglmulai datetime, tglselesai datetime, jamlembur int(11) not null default 0)"));
    const QString mMasuk = Menit(QStringLiteral("a.jammasuk"), QStringLiteral("a.jadwalmasuk"));
    const QString mPulang = Menit(QStringLiteral("a.jampulang"), QStringLiteral("a.jadwalpulang"));
    // One insert runs per shift code; a line whose code, in upper case, is none of these four is
    // left out of the summary.
    const QStringList kode = {QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("SR"), QStringLiteral("M")};
    for (const QString &k : kode) {
        QStringList hitung;
        for (const QString &j : kode)
            hitung << (j == k ? QStringLiteral("1") : QStringLiteral("0"));
        // tepatwaktu takes the signed arrival difference plus the tolerance: 4 minutes late with
        // tolerance 5 gives -4 + 5 = 1, not below 0, so the line counts as on time. terlambat
        // needs an arrival after the start and more minutes than the tolerance. totallembur is the
        // signed departure difference, negative for an early leave, and totalmenitjadwal is the
        // scheduled length in minutes. Only lines with both times enter.
        KyDB->ExecSQL(
            QStringLiteral(
                "insert into DataResumeTempa (idkaryawan, iddepartemen, idshift, tanggal, kodeshift, namadepartemen, "
                "namakaryawan, jumlahshiftpagi, jumlahshiftsiang, jumlahshiftsore, jumlahshiftmalam, tepatwaktu, "
                "terlambat, totalmenitjadwal, totallembur, hitungminlembur, tglmulai, tglselesai, jamlembur) "
                "select a.idkaryawan, a.iddepartemen, a.idshift, a.tanggal, a.kodeshift, d.namadepartemen, k.nama, %1, "
                // A line without tolerance counts as zero tolerance.
                "IFNULL(IF(IF(a.jammasuk <= a.jadwalmasuk, %2, -%2) + a.toleransi >= 0, 1, 0), 0), "
                "IFNULL(IF(a.jammasuk > a.jadwalmasuk AND %2 > a.toleransi, 1, 0), 0), "
                "%3, IF(a.jampulang < a.jadwalpulang, -%4, %4), a.hitungminlembur, :mulai, :selesai, 0 "
                "from att_jadwal_log a left join mst_departemen d on d.iddepartemen = a.iddepartemen "
                "left join mst_karyawan k on k.idkaryawan = a.idkaryawan "
                "where a.tanggal between :dari and :sampai and UPPER(a.kodeshift) = '%5' "
                "and a.jammasuk is not null and a.jampulang is not null")
                .arg(hitung.join(QStringLiteral(", ")), mMasuk,
                     Menit(QStringLiteral("a.jadwalpulang"), QStringLiteral("a.jadwalmasuk")), mPulang, k) +
                kondisi,
            // A value binds to one place only: the period is given twice.
            {{QStringLiteral("mulai"), Dari},
             {QStringLiteral("selesai"), Sampai},
             {QStringLiteral("dari"), Dari},
             {QStringLiteral("sampai"), Sampai}});
    }
    // Computes whole overtime hours per line: 135 minutes with threshold 60 gives jumlahlembur 1
    // and jamlembur 2. A line with a null threshold matches neither update and keeps the default
    // zeros.
    KyDB->ExecSQL(QStringLiteral("update DataResumeTempa set jumlahlembur = 1, jamlembur = totallembur div 60 "
                                 "where totallembur >= hitungminlembur"));
    KyDB->ExecSQL(QStringLiteral("update DataResumeTempa set jumlahlembur = 0, jamlembur = 0 "
                                 "where totallembur < hitungminlembur"));
}

QString SQLResume()
{
    // One row per employee: overtime counts the lines that reached overtime, and lembur sums their
    // whole hours; the names and the period come from the employee's rows.
    return QStringLiteral("select namadepartemen, namakaryawan, sum(jumlahshiftpagi) as pagi, sum(jumlahshiftsiang) as siang, "
                          "sum(jumlahshiftsore) as sore, sum(jumlahshiftmalam) as malam, sum(tepatwaktu) as tepatwaktu, "
                          "sum(jamlembur) as lembur, sum(terlambat) as terlambat, sum(jumlahlembur) as overtime, "
                          "tglmulai, tglselesai from DataResumeTempa group by idkaryawan "
                          "order by namadepartemen, namakaryawan");
}

QString SQLSidikJari(const QVariant &Dept, const QVariant &Karyawan, const QVariant &Device)
{
    // With no key the test reads 1=(1 or ...) and passes every row; with key 7 it reads 1=(0 or
    // column = 7).
    auto syarat = [](const QString &kolom, const QVariant &key) {
        return QStringLiteral(" and 1=(%1 or %2 = %3)").arg(Ada(key) ? 0 : 1).arg(kolom, SqlKey(key));
    };
    // Only active employees are listed. adasidikjari is 1 when mst_karyawan_detail has any row for
    // the employee, and jmlsidikjari counts those rows.
    return QStringLiteral(
               "select k.*, IF(EXISTS(select 1 from mst_karyawan_detail kd where kd.idkaryawan = k.idkaryawan), 1, 0) "
               "as adasidikjari, (select count(*) from mst_karyawan_detail kd where kd.idkaryawan = k.idkaryawan) "
               "as jmlsidikjari, dv.devicename, dv.serialnumber, dv.verificationcode, dv.activationcode, dv.ipaddress, "
               "dv.port, j.nama as namajabatan, j.level, dp.iddepartemen, dp.namadepartemen "
               "from mst_karyawan k left join att_device dv on dv.iddevice = k.iddevice "
               "left join mst_jabatan j on j.idjabatan = k.idjabatan "
               "left join mst_departemen dp on dp.iddepartemen = j.iddepartemen where k.statusaktif = 1") +
           syarat(QStringLiteral("`dp`.`iddepartemen`"), Dept) + syarat(QStringLiteral("`k`.`idkaryawan`"), Karyawan) +
           syarat(QStringLiteral("`dv`.`iddevice`"), Device) + QStringLiteral(" order by dp.iddepartemen, k.idkaryawan");
}

} // namespace LapPresensiSQL

TfrmLaporanPresensi::TfrmLaporanPresensi(QWidget *parent, QObject *owner) : TfrmLap(parent, owner)
{
    setObjectName(QStringLiteral("frmLaporanPresensi"));
    setWindowTitle(QStringLiteral("Laporan Presensi"));
    mniLapDataPresensi = pmLaporan->addAction(QStringLiteral("Laporan Data Presensi"));
    mniLapDataPresensi->setObjectName(QStringLiteral("mniLapDataPresensi"));
    mniLapSidikJari = pmLaporan->addAction(QStringLiteral("Laporan Sidik Jari"));
    mniLapSidikJari->setObjectName(QStringLiteral("mniLapSidikJari"));
    mniLapResume = pmLaporan->addAction(QStringLiteral("Resume Finger Print"));
    mniLapResume->setObjectName(QStringLiteral("mniLapResume"));
    // All three entries share one handler, which tells them apart by the action passed in.
    for (QAction *a : {mniLapDataPresensi, mniLapSidikJari, mniLapResume})
        GuardedConnect(a, &QAction::triggered, this, [this, a](bool) { mniLapDataPresensiClick(a); });

    // Builds one choice group: the 'all' box starts checked, and the read-only edit and its search
    // button start disabled, so each choice begins as all. The reference parameters set the form's
    // members for the group.
    auto group = [this](const QString &name, const QString &title, QLineEdit *&edit, QCheckBox *&chk, QToolButton *&btn,
                        const QString &suffix) {
        auto *box = new QGroupBox(title, pnlOptTanggal->parentWidget());
        box->setObjectName(name);
        auto *layout = new QVBoxLayout(box);
        auto *row = new QHBoxLayout;
        edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("edtOpt") + suffix);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        btn = new QToolButton(box);
        btn->setObjectName(QStringLiteral("btnOptCari") + suffix);
        btn->setEnabled(false);
        chk = new QCheckBox(QStringLiteral("Semua ") + suffix, box);
        chk->setObjectName(QStringLiteral("chkOptAll") + suffix);
        chk->setChecked(true);
        row->addWidget(edit);
        row->addWidget(btn);
        layout->addWidget(chk);
        layout->addLayout(row);
        // The box joins the option column just before the button panel; if that layout is not a
        // box layout, the box is not placed.
        if (auto *l = qobject_cast<QBoxLayout *>(pnlOptTanggal->parentWidget()->layout()))
            l->insertWidget(l->indexOf(pnlOptButton), box);
        // The lambda captures the box pointer itself, not the reference to the member it was
        // written into.
        QCheckBox *c = chk;
        GuardedConnect(chk, &QCheckBox::clicked, this, [this, c](bool) { chkOptAllClick(c); });
        return box;
    };
    grpDepartemen = group(QStringLiteral("grpDepartemen"), QStringLiteral("Departemen"), edtOptDepartemen,
                          chkOptAllDepartemen, btnOptCariDepartemen, QStringLiteral("Departemen"));
    grpKaryawan = group(QStringLiteral("grpKaryawan"), QStringLiteral("Karyawan"), edtOptKaryawan, chkOptAllKaryawan,
                        btnOptCariKaryawan, QStringLiteral("Karyawan"));
    grpDevice = group(QStringLiteral("grpDevice"), QStringLiteral("Device"), edtOptDevice, chkOptAllDevice,
                      btnOptCariDevice, QStringLiteral("Device"));
    GuardedConnect(btnOptCariDepartemen, &QToolButton::clicked, this, [this](bool) { btnOptCariDepartemenClick(); });
    GuardedConnect(btnOptCariKaryawan, &QToolButton::clicked, this, [this](bool) { btnOptCariKaryawanClick(); });
    GuardedConnect(btnOptCariDevice, &QToolButton::clicked, this, [this](bool) { btnOptCariDeviceClick(); });
}

void TfrmLaporanPresensi::FormShow()
{
    TfrmLap::FormShow();
    // Each show starts on the data report, with the options set for it.
    mniLapDataPresensiClick(mniLapDataPresensi);
}

void TfrmLaporanPresensi::mniLapDataPresensiClick(QAction *Sender)
{
    FJenis = Sender == mniLapSidikJari ? lpSidikJari : Sender == mniLapResume ? lpResume : lpDataPresensi;
    SetNamaLaporan(Sender->text());
    // The fingerprint report has no period, and only that report filters by device.
    pnlOptTanggal->setVisible(FJenis != lpSidikJari);
    grpDevice->setVisible(FJenis == lpSidikJari);
}

void TfrmLaporanPresensi::SetPilihan(QLineEdit *Edit, const QVariant &Key, const QString &Nama)
{
    // An invalid variant clears the choice, which Ada then reads as absent.
    Edit->setProperty(kKey, Key);
    Edit->setText(Nama);
}

QVariant TfrmLaporanPresensi::Kunci(const QLineEdit *Edit)
{
    return Edit->property(kKey);
}

void TfrmLaporanPresensi::chkOptAllClick(QCheckBox *Box)
{
    QLineEdit *edit = Box == chkOptAllDepartemen ? edtOptDepartemen : Box == chkOptAllKaryawan ? edtOptKaryawan : edtOptDevice;
    QToolButton *btn = Box == chkOptAllDepartemen ? btnOptCariDepartemen
                       : Box == chkOptAllKaryawan ? btnOptCariKaryawan
                                                  : btnOptCariDevice;
    edit->setEnabled(!Box->isChecked());
    btn->setEnabled(!Box->isChecked());
    // Checking 'all' drops the stored key and name; clearing it only enables the controls, and the
    // choice stays empty until a search.
    if (Box->isChecked())
        SetPilihan(edit, QVariant(), QString());
}

void TfrmLaporanPresensi::btnOptCariDepartemenClick()
{
    const TPilihDepartemenRoutine routine = PilihDepartemenRoutine();
    // Without a registered pick routine, the button does nothing.
    if (!routine)
        return;
    const TPilihan p = routine(edtOptDepartemen->text());
    if (!p.Picked())
        return;
    SetPilihan(edtOptDepartemen, p.Key, p.Nama);
    // A new department drops the employee choice and sets employees back to all, since the old
    // employee may not belong to it. setChecked does not emit clicked, so the handler is called
    // here to disable the controls.
    SetPilihan(edtOptKaryawan, QVariant(), QString());
    chkOptAllKaryawan->setChecked(true);
    chkOptAllClick(chkOptAllKaryawan);
}

void TfrmLaporanPresensi::btnOptCariKaryawanClick()
{
    const TPilihKaryawanRoutine routine = PilihKaryawanRoutine();
    if (!routine)
        return;
    // Limits the employee pick to the chosen department unless all departments are chosen; with
    // department 4 the text reads ' AND (1=0 or dept.iddepartemen=4)'.
    const QString kondisi = QStringLiteral(" AND (1=") + (chkOptAllDepartemen->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) +
                            QStringLiteral(" or dept.iddepartemen=") + SqlKey(Kunci(edtOptDepartemen)) + QStringLiteral(")");
    const TPilihan p = routine(edtOptKaryawan->text(), 1, kondisi);
    if (p.Picked())
        SetPilihan(edtOptKaryawan, p.Key, p.Nama);
}

void TfrmLaporanPresensi::btnOptCariDeviceClick()
{
    const TPilihan p = PilihDataDevice(edtOptDevice->text());
    if (p.Picked())
        SetPilihan(edtOptDevice, p.Key, p.Nama);
}

void TfrmLaporanPresensi::actPrepareDatasetExecute()
{
    // Required choices: a group whose "all" box is clear needs a choice.
    const auto wajib = [](QCheckBox *Box, QLineEdit *Edit, QToolButton *Btn, const QString &Caption) {
        if (!Box->isChecked() && !Ada(Kunci(Edit))) {
            // The condition passed is always true here, because the test above has already
            // decided.
            RequireField(Btn, Caption, true);
        }
    };
    wajib(chkOptAllDepartemen, edtOptDepartemen, btnOptCariDepartemen, QStringLiteral("Departemen"));
    wajib(chkOptAllKaryawan, edtOptKaryawan, btnOptCariKaryawan, QStringLiteral("Karyawan"));
    // The device choice counts only for the fingerprint report, where its group is shown.
    if (FJenis == lpSidikJari)
        wajib(chkOptAllDevice, edtOptDevice, btnOptCariDevice, QStringLiteral("Device"));
    TfrmLap::actPrepareDatasetExecute();
    // A checked 'all' box sends an empty variant whatever the edit holds.
    const QVariant dept = chkOptAllDepartemen->isChecked() ? QVariant() : Kunci(edtOptDepartemen);
    const QVariant karyawan = chkOptAllKaryawan->isChecked() ? QVariant() : Kunci(edtOptKaryawan);
    switch (FJenis) {
    case lpDataPresensi:
        LapPresensiSQL::IsiDataPresensi(dtp1->date(), dtp2->date(), dept, karyawan);
        SetSQLLaporan(QStringLiteral("select * from DataPresensiTemp"));
        SetFileLaporan(ReportPath + QStringLiteral("DataPresensi.fr3"));
        SetAliasLaporan(QStringLiteral("DataPresensi"));
        break;
    case lpResume:
        // Missing thresholds are written into att_jadwal_log first, since the summary's overtime
        // test reads hitungminlembur from each line.
        LapPresensiSQL::PerbaikiMinLembur();
        LapPresensiSQL::IsiResume(dtp1->date(), dtp2->date(), dept, karyawan);
        SetSQLLaporan(LapPresensiSQL::SQLResume());
        SetFileLaporan(ReportPath + QStringLiteral("ResumeFingerPrint.fr3"));
        SetAliasLaporan(QStringLiteral("DataPresensi"));
        break;
    case lpSidikJari:
        SetSQLLaporan(LapPresensiSQL::SQLSidikJari(
            dept, karyawan, chkOptAllDevice->isChecked() ? QVariant() : Kunci(edtOptDevice)));
        SetFileLaporan(ReportPath + QStringLiteral("LapSidikJari.fr3"));
        SetAliasLaporan(QStringLiteral("Sidik Jari"));
        break;
    }
}

bool TampilLaporanPresensi()
{
    // QPointer turns null when the form is destroyed, so a closed form is built anew on the next
    // call, while an open one is only shown and raised.
    static QPointer<TfrmLaporanPresensi> instance;
    // Rights are checked on every call, before any form is made.
    if (!CekHakTampil(TfrmLaporanPresensi::IdMenuBuka))
        return false;
    if (!instance) {
        instance = CreateForm<TfrmLaporanPresensi>(nullptr, qApp);
        instance->SetWindowState(Qt::WindowMaximized);
        if (frmMenuUtama)
            frmMenuUtama->AddMdiChild(instance);
    }
    instance->show();
    instance->raise();
    return true;
}
