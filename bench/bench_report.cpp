// Times a list report of 10,000 rows: the pages rendered by the report engine
// and written to PDF, along three paths a list window's print takes:
//
//   memory   the rows in a MemoryDataSource (the engine and the PDF writer alone)
//   dataset  the rows in a DataSet read from the server, seen through DataSetSource
//   wrapper  the same DataSet printed through TKyReport (srPrint) with a print
//            handler that writes the PDF, as a window's print button does
//
// Each path runs in a process of its own (the program starts itself once per
// path) so that its peak memory is its own. The last row is looked for on the
// last page of the PDF with pdftotext.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... ./bench_report [rows] [memory|dataset|wrapper] [keep-folder]
//
// With a keep folder the PDFs are left there (to turn a few pages into pictures
// and look at them); otherwise they go to a temporary folder that is removed.

#include "largepages.h"
#include "KyReport.h"
#include "MessageService.h"
#include "TypeUnit.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"
#include "reportdatasource.h"
#include "reportengine.h"
#include "reportexport.h"
#include "datasetsource.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString kDatabase = QStringLiteral("bench_report");
const QString kAlias = QStringLiteral("Karyawan");

long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void Report(const char *what, qint64 ms, const char *target)
{
    std::printf("  %-30s %7lld ms   (target %s)\n", what, static_cast<long long>(ms), target);
}

/// Writes a list template of ten columns on A4 landscape (title with the
/// company, column header, one band per row with a growing name, page footer
/// with the page number, summary with the count and the sum of the salaries)
/// and the program's style file beside it.
QString WriteTemplate(const QString &folder)
{
    const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1">
  <page size="A4" orientation="landscape" left="10" top="10" right="10" bottom="10"/>
  <band type="title" height="20">
    <text left="0" top="0" width="277" height="6" style="Title" align="left">[Company."NamaPerusahaan"]</text>
    <text left="0" top="6" width="277" height="5" style="Subtitle" align="left">[Company."AlamatPerusahaan"]</text>
    <text left="0" top="12" width="277" height="7" style="Title" size="12">[Judul]</text>
  </band>
  <band type="columnheader" height="6">
    <text left="0" top="0" width="10" height="6" style="Header" align="right">No</text>
    <text left="10" top="0" width="20" height="6" style="Header">NIK</text>
    <text left="30" top="0" width="45" height="6" style="Header">Nama</text>
    <text left="75" top="0" width="32" height="6" style="Header">Departemen</text>
    <text left="107" top="0" width="30" height="6" style="Header">Jabatan</text>
    <text left="137" top="0" width="20" height="6" style="Header">Tgl Masuk</text>
    <text left="157" top="0" width="8" height="6" style="Header">L/P</text>
    <text left="165" top="0" width="50" height="6" style="Header">Alamat</text>
    <text left="215" top="0" width="24" height="6" style="Header">Kota</text>
    <text left="239" top="0" width="28" height="6" style="Header" align="right">Gaji</text>
    <text left="267" top="0" width="10" height="6" style="Header">Aktif</text>
  </band>
  <band type="masterdata" dataset="Karyawan" height="5">
    <text left="0" top="0" width="10" height="5" style="Data" align="right">[Line]</text>
    <text left="10" top="0" width="20" height="5" style="Data">[Karyawan."nik"]</text>
    <text left="30" top="0" width="45" height="5" style="Data" stretch="1">[Karyawan."nama"]</text>
    <text left="75" top="0" width="32" height="5" style="Data">[Karyawan."namadepartemen"]</text>
    <text left="107" top="0" width="30" height="5" style="Data">[Karyawan."namajabatan"]</text>
    <text left="137" top="0" width="20" height="5" style="Data" format="dd/mm/yyyy">[Karyawan."tglmasuk"]</text>
    <text left="157" top="0" width="8" height="5" style="Data" align="center">[Karyawan."jeniskelamin"]</text>
    <text left="165" top="0" width="50" height="5" style="Data" wrap="0">[Karyawan."alamat"]</text>
    <text left="215" top="0" width="24" height="5" style="Data">[Karyawan."kota"]</text>
    <text left="239" top="0" width="28" height="5" style="Data" align="right" format="#,##0">[Karyawan."gaji"]</text>
    <rect left="267" top="0" width="10" height="5" style="Data"/>
    <checkbox left="270" top="1" width="3" height="3" expression="Karyawan.&quot;aktif&quot;"/>
  </band>
  <band type="summary" height="8">
    <text left="30" top="1" width="209" height="6" style="Total">Jumlah: [COUNT()] karyawan</text>
    <text left="239" top="1" width="28" height="6" style="Total" align="right" format="#,##0">[SUM(Karyawan."gaji")]</text>
  </band>
  <band type="pagefooter" height="6">
    <text left="0" top="1" width="140" height="5" style="Footer">Dicetak oleh [NamaUser], [Date] [Time]</text>
    <text left="140" top="1" width="137" height="5" style="Footer" align="right">Halaman [Page] dari [TotalPages]</text>
  </band>
</report>
)");
    const QString file = folder + QStringLiteral("/DataKaryawan.fr3");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml.toUtf8()) < 0)
        throw std::runtime_error("cannot write the template " + file.toStdString());
    out.close();
    const QString style = QStringLiteral(KY_REPORTS_DIR "/style.fs3");
    const QString styleCopy = folder + QStringLiteral("/style.fs3");
    QFile::remove(styleCopy);
    if (!QFile::copy(style, styleCopy))
        throw std::runtime_error("cannot copy " + style.toStdString());
    return file;
}

QString Nik(int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); }

/// The same rows as the server's table below, built in memory.
std::shared_ptr<MemoryDataSource> MemoryRows(int rows)
{
    static const char *towns[] = {"Jakarta", "Bandung", "Surabaya", "Medan", "Makassar"};
    auto ds = std::make_shared<MemoryDataSource>(
        kAlias, QStringList{"nik", "nama", "namadepartemen", "namajabatan", "tglmasuk", "jeniskelamin", "alamat",
                            "kota", "gaji", "aktif"});
    for (int i = 1; i <= rows; ++i)
        ds->AppendRow({Nik(i),
                       i % 50 == 0 ? QStringLiteral("Karyawan %1 dengan nama yang panjang sekali sampai dua baris").arg(i)
                                   : QStringLiteral("Karyawan %1").arg(i),
                       QStringLiteral("Departemen %1").arg(i % 12), QStringLiteral("Jabatan %1").arg(i % 20),
                       QDate(1990, 1, 1).addDays(i % 12000), i % 3 ? QStringLiteral("L") : QStringLiteral("P"),
                       QStringLiteral("Jl. Merdeka %1 no %2").arg(i % 977).arg(i),
                       QLatin1String(towns[i % 5]), QStringLiteral("%1.5000").arg(3000000 + i * 125),
                       i % 4 ? 1 : 0});
    return ds;
}

void ConnectServer(DbConnection &conn, const QString &database)
{
    conn.SetHostName(qEnvironmentVariable("KY_TEST_DB_HOST", QStringLiteral("127.0.0.1")));
    conn.SetPort(qEnvironmentVariableIntValue("KY_TEST_DB_PORT"));
    conn.SetUser(qEnvironmentVariable("KY_TEST_DB_USER", QStringLiteral("root")));
    conn.SetPassword(qEnvironmentVariable("KY_TEST_DB_PASSWORD"));
    conn.SetDatabase(database);
    conn.Connect();
}

/// The rows of MemoryRows as a table on the server.
void CreateTable(DbConnection &conn, int rows)
{
    conn.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
    conn.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8").arg(kDatabase));
    conn.Exec(QStringLiteral("USE %1").arg(kDatabase));
    conn.Exec(QStringLiteral(
        "CREATE TABLE karyawan (nik varchar(10) PRIMARY KEY, nama varchar(100), namadepartemen varchar(50),"
        " namajabatan varchar(50), tglmasuk date, jeniskelamin char(1), alamat varchar(200), kota varchar(50),"
        " gaji decimal(19,4), aktif tinyint(1))"));
    conn.Exec(QStringLiteral(
        "INSERT INTO karyawan SELECT CONCAT('K', LPAD(seq, 5, '0')),"
        " IF(seq % 50 = 0, CONCAT('Karyawan ', seq, ' dengan nama yang panjang sekali sampai dua baris'),"
        " CONCAT('Karyawan ', seq)), CONCAT('Departemen ', seq % 12), CONCAT('Jabatan ', seq % 20),"
        " DATE('1990-01-01') + INTERVAL (seq % 12000) DAY, IF(seq % 3, 'L', 'P'),"
        " CONCAT('Jl. Merdeka ', seq % 977, ' no ', seq),"
        " ELT(1 + seq % 5, 'Jakarta', 'Bandung', 'Surabaya', 'Medan', 'Makassar'),"
        " 3000000 + seq * 125 + 0.5, IF(seq % 4, 1, 0) FROM seq_1_to_%1").arg(rows));
}

/// Looks for the last row on the last page of the PDF.
void CheckPdf(const QString &pdf, int pages, int rows)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"),
                                          QString::number(pages), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  last row in the PDF: cannot read it (%s)\n", qPrintable(p.errorString()));
        return;
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const bool found = text.contains(Nik(rows)) && text.contains(QStringLiteral("Karyawan %1").arg(rows)) &&
                       text.contains(QStringLiteral("Halaman %1 dari %1").arg(pages));
    std::printf("  last row on the last page: %s\n", found ? "ok" : "missing");
    std::printf("  PDF %lld KB\n", static_cast<long long>(QFileInfo(pdf).size() / 1024));
}

void SetUpEngine(ReportEngine &engine)
{
    engine.AddDataSource(std::make_shared<MemoryDataSource>(
                             QStringLiteral("Company"), QStringList{"NamaPerusahaan", "AlamatPerusahaan"},
                             QList<QVariantList>{{"PT Maju Jaya", "Jl. Merdeka 1, Bandung"}}),
                         QStringLiteral("Company"));
    engine.SetVariable(QStringLiteral("Judul"), QStringLiteral("Daftar Karyawan"));
    engine.SetVariable(QStringLiteral("NamaUser"), QStringLiteral("Admin"));
    engine.Formatter().SetSeparators(QLatin1Char('.'), QLatin1Char(','));
}

/// Renders through the engine and writes the PDF; `source` is the master rows.
void RunEngine(const QString &templateFile, std::shared_ptr<const ReportDataSource> source, const QString &pdf,
               int rows)
{
    ReportEngine engine;
    if (!engine.LoadTemplate(templateFile))
        throw std::runtime_error("the template is missing");
    engine.SetMasterDataSource(std::move(source), kAlias);
    SetUpEngine(engine);
    QElapsedTimer t;
    t.start();
    const RenderedReport report = engine.Render();
    const qint64 render = t.restart();
    ReportExport::ToPdf(report, pdf, QStringLiteral("Daftar Karyawan"));
    const qint64 write = t.elapsed();
    Report("render", render, "-");
    Report("PDF", write, "-");
    Report("render + PDF", render + write, "< 5000 ms");
    std::printf("  pages %d, warnings %lld\n", report.PageCount(), static_cast<long long>(report.Warnings.size()));
    for (const QString &w : report.Warnings.mid(0, 3))
        std::printf("    warning: %s\n", qPrintable(w));
    CheckPdf(pdf, report.PageCount(), rows);
}

/// Prints through the frame's wrapper: Execute with srPrint, the print handler
/// writing the PDF.
void RunWrapper(const QString &templateFile, DataSet *data, DataSet *company, const QString &pdf, int rows)
{
    TKyReport report;
    report.FileName = templateFile;
    report.Dataset = data;
    report.Alias = kAlias;
    report.ShowFor = srPrint;
    UserLogin.Nama = QStringLiteral("Admin");
    report.SetListVariables(QStringLiteral("Daftar Karyawan"));
    report.AddDataset(company, QStringLiteral("Company"));
    QElapsedTimer t;
    qint64 render = -1, write = -1;
    int pages = 0;
    report.PrintHandler = [&](const RenderedReport &rendered, const QString &documentName) {
        render = t.restart();
        ReportExport::ToPdf(rendered, pdf, documentName);
        write = t.elapsed();
        pages = rendered.PageCount();
    };
    t.start();
    report.Execute();
    if (render < 0)
        throw std::runtime_error("the wrapper printed nothing");
    Report("prepare + render", render, "-");
    Report("PDF", write, "-");
    Report("render + PDF", render + write, "< 5000 ms");
    std::printf("  pages %d\n", pages);
    CheckPdf(pdf, pages, rows);
}

/// Message boxes of the frame print to stderr instead of waiting for a click.
class PrintedMessages : public IMessageService
{
public:
    bool Show(Kind, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return false;
    }
};

int RunPath(const QString &path, int rows, const QString &keep)
{
    QTemporaryDir temp;
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make " + folder.toStdString());
    const QString templateFile = WriteTemplate(folder);
    const QString pdf = folder + QStringLiteral("/bench_report_%1.pdf").arg(path);
    std::printf("%s (%d rows)\n", qPrintable(path), rows);
    const long before = PeakMb();

    if (path == QLatin1String("memory")) {
        QElapsedTimer t;
        t.start();
        auto source = MemoryRows(rows);
        Report("rows built in memory", t.elapsed(), "-");
        RunEngine(templateFile, source, pdf, rows);
    } else {
        DbConnection conn;
        ConnectServer(conn, QString());
        CreateTable(conn, rows);
        DataSet data(&conn);
        data.setObjectName(QStringLiteral("qryDaftar"));
        data.SetSQL(QStringLiteral("SELECT * FROM karyawan ORDER BY nik"));
        QElapsedTimer t;
        t.start();
        data.Open();
        Report("data set opened", t.elapsed(), "-");
        if (path == QLatin1String("dataset")) {
            RunEngine(templateFile, std::make_shared<DataSetSource>(&data, kAlias), pdf, rows);
        } else {
            DataSet company(&conn);
            company.SetSQL(QStringLiteral(
                "SELECT 'PT Maju Jaya' AS NamaPerusahaan, 'Jl. Merdeka 1, Bandung' AS AlamatPerusahaan"));
            RunWrapper(templateFile, &data, &company, pdf, rows);
        }
        data.Close();
        conn.Exec(QStringLiteral("DROP DATABASE %1").arg(kDatabase));
    }
    std::printf("  peak memory %ld MB (started at %ld MB)   (target < 300 MB)\n", PeakMb(), before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : 10000;
    if (rows < 1) {
        std::fprintf(stderr, "usage: bench_report [rows] [memory|dataset|wrapper] [keep-folder]\n");
        return 2;
    }
    const QString path = args.value(2);
    const QString keep = args.value(3);
    if (!path.isEmpty() && path != QLatin1String("memory") && path != QLatin1String("dataset") &&
        path != QLatin1String("wrapper")) {
        std::fprintf(stderr, "unknown path %s: memory, dataset or wrapper\n", qPrintable(path));
        return 2;
    }

    if (path.isEmpty()) {
        // Each path in a process of its own, so that each peak memory is its own.
        int failed = 0;
        for (const QString &p : {QStringLiteral("memory"), QStringLiteral("dataset"), QStringLiteral("wrapper")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::number(rows), p, keep});
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                std::fprintf(stderr, "the %s path failed\n", qPrintable(p));
                ++failed;
            }
        }
        return failed ? 1 : 0;
    }

    PrintedMessages messages;
    SetMessageService(&messages);
    try {
        return RunPath(path, rows, keep);
    } catch (const EDatabaseError &e) {
        std::fprintf(stderr, "database error %d: %s\n", e.ErrorCode(), qPrintable(e.Message()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}
