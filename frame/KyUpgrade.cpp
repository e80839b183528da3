// The schema's history as one ordered list of named steps.
//
// A database made by an earlier release, or restored from its backup, lacks
// what later releases added: each addition is a step here, in the order it
// came, and the login and the restore run the same list. The tables and
// columns the steps add are also what a backup of an earlier release may
// lack: the restore takes that from this list, not from a list of its own.

#include "KyUpgrade.h"

#include "KyDBModule.h"
#include "KyFunctions.h"

#include "dbconnection.h"
#include "dberror.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

const QString kLangkahHakLaporanPresensi = QStringLiteral("hak laporan presensi");

namespace {

QStringList firstColumn(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString().toLower();
    return out;
}

bool hasRow(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        ThrowSqlError(q.lastError(), sql);
    return q.next();
}

void addColumns(const QString &table, const QList<QPair<QString, QString>> &columns)
{
    const QStringList have = firstColumn(QStringLiteral("DESC ") + table);
    for (const auto &[name, definition] : columns)
        if (!have.contains(name))
            KyDB->ExecSQL(QStringLiteral("ALTER TABLE %1  ADD COLUMN %2 %3").arg(table, name, definition));
}

QList<TUpgradeLangkah> makeSteps()
{
    QList<TUpgradeLangkah> steps;
    // Where the steps are recorded (a login of the release that brought it
    // made it outside the creation script).
    steps.append({QStringLiteral("tabel upgrade_langkah"), {QStringLiteral("upgrade_langkah")}, {}, false, true, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "CREATE TABLE IF NOT EXISTS upgrade_langkah (langkah varchar(50) NOT NULL, tanggal datetime "
                          "DEFAULT NULL, PRIMARY KEY (langkah)) ENGINE=InnoDB DEFAULT CHARSET=utf8"));
                  }});
    // Bank name and account number of the employees.
    steps.append({QStringLiteral("kolom bank karyawan"), {},
                  {QStringLiteral("mst_karyawan.bankrek"), QStringLiteral("mst_karyawan.norek")}, false, true, [] {
                      addColumns(QStringLiteral("mst_karyawan"), {{QStringLiteral("bankrek"), QStringLiteral("varchar(50)")},
                                                                  {QStringLiteral("norek"), QStringLiteral("varchar(50)")}});
                  }});
    // Standard working days of the positions.
    steps.append({QStringLiteral("hari kerja standar jabatan"), {}, {QStringLiteral("mst_jabatan.harikerjastandar")}, false, true, [] {
                      addColumns(QStringLiteral("mst_jabatan"),
                                 {{QStringLiteral("harikerjastandar"), QStringLiteral("int(11) not null default 0")}});
                  }});
    // Employees without a department get the department of their position
    // (0 for a position without one), at every run. The server joins the two
    // tables itself: no stored value becomes part of the statement's text.
    steps.append({QStringLiteral("departemen dari jabatan"), {}, {}, false, false, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "update mst_karyawan k join mst_jabatan j on j.idjabatan = k.idjabatan "
                          "set k.iddept = ifnull(j.iddepartemen, 0) where k.iddept is null"));
                  }});
    // The mark of the last scan processing.
    steps.append({QStringLiteral("tabel prosesscan"), {QStringLiteral("prosesscan")}, {}, false, true, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "create table if not exists prosesscan (tanggal datetime, primary key (tanggal))"));
                      if (!hasRow(QStringLiteral("select * from prosesscan")))
                          KyDB->ExecSQL(QStringLiteral("replace prosesscan (tanggal) values (")
                                        + QuoteDateTime(KyDB->ServerTime()) + QLatin1Char(')'));
                  }});
    // The indexes the attendance engine, the downloads and the payroll read by.
    steps.append({QStringLiteral("indeks presensi"), {}, {}, false, true, [] { KyDB->EnsureAttendanceIndexes(); }});
    // The column mapping of attendance imports.
    steps.append({QStringLiteral("tabel setambilfile"), {QStringLiteral("setambilfile")}, {}, false, true, [] {
                      if (hasRow(QStringLiteral("SHOW TABLES LIKE 'setambilfile'")))
                          return;
                      KyDB->ExecSQL(QStringLiteral(
                          "CREATE TABLE setambilfile (kolom_masuk1 varchar(50) DEFAULT NULL, kolom_masuk2 varchar(50) "
                          "DEFAULT NULL, kolom_pulang1 varchar(50) DEFAULT NULL, kolom_pulang2 varchar(50) DEFAULT NULL)"
                          " ENGINE=InnoDB DEFAULT CHARSET=utf8"));
                      KyDB->ExecSQL(QStringLiteral(
                          "INSERT INTO setambilfile (kolom_masuk1, kolom_masuk2, kolom_pulang1, kolom_pulang2) VALUES"
                          " ('NIK', NULL, 'NIK', NULL), ('TANGGAL JAM', NULL, 'TANGGAL JAM', NULL), ('NAMA', NULL, "
                          "'NAMA', NULL)"));
                  }});
    // The setting rows the program settings dialog reads.
    steps.append({QStringLiteral("baris setting"), {}, {}, false, false, [] {
                      if (!hasRow(QStringLiteral("select * from setting")))
                          KyDB->ExecSQL(QStringLiteral(
                              "REPLACE INTO setting (nama, nilai) VALUES ('company', ''), ('logo', ''), ('numeric', '')"));
                  }});
    // The duplicate check of downloaded scans is a unique key, so that two
    // clients downloading at once store a scan once: an older database's
    // repeated scans are merged first (one row per employee, date and time
    // keeps the marks of all of them; distinct scans are untouched).
    steps.append({QStringLiteral("cek scan unik"), {}, {}, false, false, [] {
                      if (KyDB->GetData(QStringLiteral(
                                            "select count(*) from information_schema.statistics where table_schema = "
                                            "database() and table_name = 'scan_log' and index_name = 'scan_log_cek' "
                                            "and non_unique = 0"),
                                        ftInteger)
                              .toInt()
                          > 0)
                          return;
                      const QString dobel = QStringLiteral(
                          "(select idkaryawan, tanggal, jam, min(absen) as absen, max(masuk) as masuk, max(pulang) as "
                          "pulang, max(proses) as proses, max(keterangan) as keterangan from scan_log group by "
                          "idkaryawan, tanggal, jam having count(*) > 1)");
                      KyDB->ExecSQL(QStringLiteral("update scan_log s join %1 d on s.absen = d.absen set s.masuk = "
                                                   "d.masuk, s.pulang = d.pulang, s.proses = d.proses, "
                                                   "s.keterangan = coalesce(s.keterangan, d.keterangan)")
                                        .arg(dobel));
                      KyDB->ExecSQL(QStringLiteral("delete s from scan_log s join %1 d on s.idkaryawan = "
                                                   "d.idkaryawan and s.tanggal = d.tanggal and s.jam = d.jam and "
                                                   "s.absen <> d.absen")
                                        .arg(dobel));
                      KyDB->ExecSQL(
                          QStringLiteral("alter table scan_log %1add unique key scan_log_cek (idkaryawan, tanggal, jam)")
                              .arg(hasRow(QStringLiteral("show index from scan_log where key_name = 'scan_log_cek'"))
                                       ? QStringLiteral("drop index scan_log_cek, ")
                                       : QString()));
                  }});
    // The records a download sets aside.
    steps.append({QStringLiteral("tabel scan_log_tolak"), {QStringLiteral("scan_log_tolak")}, {}, false, true, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "CREATE TABLE IF NOT EXISTS scan_log_tolak (id int(11) NOT NULL AUTO_INCREMENT, iddevice "
                          "int(11) DEFAULT NULL, nomor varchar(50) NOT NULL DEFAULT '', waktu varchar(19) NOT NULL "
                          "DEFAULT '', diambil datetime DEFAULT NULL, alasan varchar(200) DEFAULT NULL, PRIMARY KEY "
                          "(id), KEY scan_log_tolak_cek (iddevice, nomor, waktu)) ENGINE=InnoDB DEFAULT CHARSET=utf8"));
                  }});
    // Why a record was set aside.
    steps.append({QStringLiteral("alasan scan_log_tolak"), {}, {QStringLiteral("scan_log_tolak.alasan")}, false, true, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "ALTER TABLE scan_log_tolak ADD COLUMN IF NOT EXISTS alasan varchar(200) DEFAULT NULL"));
                  }});
    // The date index the payroll run reads the paid slips of a period by.
    steps.append({QStringLiteral("indeks slip periode"), {}, {}, false, true, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "CREATE INDEX IF NOT EXISTS py_slipgaji_periode ON py_slipgaji (tanggaldari, tanggalsampai)"));
                  }});
    // Until then the schedules' right (menu 10) opened the attendance
    // reports: every level that may open the schedules gets its rights of
    // menu 10 on menu 13 as well, once, so that no level loses a report it
    // could print; rights taken away later stay taken away.
    steps.append({kLangkahHakLaporanPresensi, {}, {}, true, false, [] {
                      KyDB->ExecSQL(QStringLiteral(
                          "update user_hakakses t join user_hakakses s on s.idlevel = t.idlevel and s.idmenu = 10 and "
                          "s.status = 1 set t.status = 1, t.tambah = greatest(t.tambah, s.tambah), t.ubah = "
                          "greatest(t.ubah, s.ubah), t.hapus = greatest(t.hapus, s.hapus), t.cetak = "
                          "greatest(t.cetak, s.cetak) where t.idmenu = 13"));
                      KyDB->ExecSQL(QStringLiteral(
                          "insert ignore into user_hakakses (idlevel, idmenu, status, tambah, ubah, hapus, cetak) "
                          "select idlevel, 13, 1, tambah, ubah, hapus, cetak from user_hakakses where idmenu = 10 and "
                          "status = 1"));
                  }});
    // Tables of the creation script the database lacks (a work table an
    // older version dropped), with the script's rows for them.
    steps.append({QStringLiteral("tabel dari skrip"), {}, {}, false, true, [] { KyDB->CreateMissingTables(); }});
    // Routines of the routine script the database lacks (a restore stopped
    // between the exchange of the tables and the routines).
    steps.append({QStringLiteral("rutin dari skrip"), {}, {}, false, false, [] { KyDB->CreateMissingRoutines(); }});
    return steps;
}

} // namespace

const QList<TUpgradeLangkah> &UpgradeLangkah()
{
    static const QList<TUpgradeLangkah> steps = makeSteps();
    return steps;
}

QStringList JalankanUpgrade()
{
    QSet<QString> done;
    bool marksRead = false;
    const auto readMarks = [&] {
        if (marksRead || !hasRow(QStringLiteral("SHOW TABLES LIKE 'upgrade_langkah'")))
            return;
        for (const QString &name : firstColumn(QStringLiteral("select langkah from upgrade_langkah")))
            done.insert(name);
        marksRead = true;
    };
    QStringList ranNow;
    for (const TUpgradeLangkah &step : UpgradeLangkah()) {
        readMarks();
        if (step.Sekali && done.contains(step.Nama))
            continue;
        step.Jalankan();
        readMarks(); // the first step makes the table of the marks
        if (!marksRead || done.contains(step.Nama))
            continue;
        KyDB->ExecSQL(QStringLiteral("insert ignore into upgrade_langkah (langkah, tanggal) values (:langkah, now())"),
                      QVariantMap{{QStringLiteral("langkah"), step.Nama}});
        done.insert(step.Nama);
        if (step.Sekali)
            ranNow << step.Nama;
    }
    return ranNow;
}

void JalankanUpgradeSkema()
{
    for (const TUpgradeLangkah &step : UpgradeLangkah())
        if (step.Struktur)
            step.Jalankan();
}

QStringList TabelDariUpgrade()
{
    QStringList out;
    for (const TUpgradeLangkah &step : UpgradeLangkah())
        for (const QString &t : step.Tabel)
            out << t.toLower();
    return out;
}

QStringList KolomDariUpgrade()
{
    QStringList out;
    for (const TUpgradeLangkah &step : UpgradeLangkah())
        for (const QString &c : step.Kolom)
            out << c.toLower();
    return out;
}
