#pragma once

// The database the tax, payment and slip tests share: the carried creation
// script, the columns the login's upgrade adds, the payroll run's pay list
// (`daftargajikaryawan`, which the payroll window creates) and helpers that
// write employees, deduction rows and pay lines.

#include "KyDBModule.h"
#include "TypeUnit.h"
#include "testdb.h"
#include "testkydb.h"

#include "dbconnection.h"
#include "reportexport.h"
#include "reportrenderer.h"

#include <QDir>
#include <QProcess>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <QtTest>

namespace PaySlipFixture {

inline void Open(const QString &Database)
{
    TestDb::OpenKyDB(Database, TestDb::Schema::Full);
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS bankrek varchar(50)"));
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS norek varchar(50)"));
    KyDB->ExecSQL(QStringLiteral(
        "ALTER TABLE mst_jabatan ADD COLUMN IF NOT EXISTS harikerjastandar int(11) not null default 0"));
    KyDB->ExecSQL(QStringLiteral("drop table if exists daftargajikaryawan"));
    KyDB->ExecSQL(QStringLiteral(
        "create table daftargajikaryawan (periodegaji varchar(100), tanggalgaji varchar(100), kunci varchar(200), "
        "statusdibayarkan int not null default 0, tanggalpembayaran date, idslip int not null default 0, "
        "idkaryawan int not null default 0, nikkaryawan varchar(200), namakaryawan varchar(200), "
        "jabatan varchar(200), iditemgaji int not null default 0, namaitemgaji varchar(200), "
        "nominalshift decimal(19,4) not null default 0, jumlahshift decimal(19,4) not null default 0, "
        "jenis varchar(30) not null default 'a_penerimaan', wajib int(1) not null default 1, "
        "nomorurut int not null default 0, idjabatan int not null default 0) DEFAULT CHARSET=utf8"));
}

inline void Close(const QString &Database)
{
    TestDb::CloseKyDB(Database);
    UserLogin = TUser();
}

/// Empties what one case writes.
inline void Kosongkan()
{
    for (const char *t : {"daftargajikaryawan", "py_itemgaji_detail", "py_slipgaji_detail", "py_slipgaji",
                          "att_jadwal_log"})
        KyDB->ExecSQL(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan"));
}

/// An employee of position 2 ("Karyawan"); an empty NIK is stored as NULL.
inline void Karyawan(int Id, const QString &Nik, const QString &Nama, const QString &StatusNikah,
                     const QString &GajiPokok, int IdJabatan = 2)
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusnikah, gajipokok, idjabatan) "
                                 "VALUES (:id, NULLIF(:nik, ''), :nama, :st, :gp, :jab)"),
                  {{QStringLiteral("id"), Id},
                   {QStringLiteral("nik"), Nik},
                   {QStringLiteral("nama"), Nama},
                   {QStringLiteral("st"), StatusNikah},
                   {QStringLiteral("gp"), GajiPokok},
                   {QStringLiteral("jab"), IdJabatan}});
}

/// One pay line of the run for employee Id (unpaid, key "x-Id" unless given).
inline void Baris(int Id, const QString &Nama, int IdItem, const QString &NamaItem, const QString &Nominal,
                  const QString &Jenis, int NomorUrut, int IdJabatan = 2, const QString &Jabatan = "Karyawan",
                  int Wajib = 1)
{
    KyDB->ExecSQL(QStringLiteral(
                      "INSERT INTO daftargajikaryawan (periodegaji, kunci, statusdibayarkan, idslip, idkaryawan, "
                      "nikkaryawan, namakaryawan, jabatan, iditemgaji, namaitemgaji, nominalshift, jumlahshift, jenis, "
                      "wajib, nomorurut, idjabatan) VALUES (DATE_FORMAT('2024-03-01', '%M %Y'), CONCAT('x-', :id), 0, 0, :id, "
                      "(SELECT nik FROM mst_karyawan WHERE idkaryawan = :id), :nama, :jab, :item, :namaitem, :nom, 0, "
                      ":jenis, :wajib, :urut, :idjab)"),
                  {{QStringLiteral("id"), Id},
                   {QStringLiteral("nama"), Nama},
                   {QStringLiteral("jab"), Jabatan},
                   {QStringLiteral("item"), IdItem},
                   {QStringLiteral("namaitem"), NamaItem},
                   {QStringLiteral("nom"), Nominal},
                   {QStringLiteral("jenis"), Jenis},
                   {QStringLiteral("wajib"), Wajib},
                   {QStringLiteral("urut"), NomorUrut},
                   {QStringLiteral("idjab"), IdJabatan}});
}

/// The rows of a query as "a|b|c" texts (values read as text on the server side).
inline QStringList Rows(const QString &Sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    if (!q.exec(Sql))
        qFatal("%s: %s", qPrintable(Sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

/// The text of a rendered report, written to PDF and read back with pdftotext.
inline QString PdfText(const RenderedReport &Report, const QString &Name)
{
    const QString pdf = QDir::temp().filePath(Name + QStringLiteral(".pdf"));
    ReportExport::ToPdf(Report, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace PaySlipFixture
