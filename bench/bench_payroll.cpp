// Times the payroll window's "Filter" on a generated year of data: 3,000
// employees (or the number given) of ten positions, one attendance line per
// employee and day of 2024 (1,098,000 lines), twelve pay periods (the
// calendar months) of which January to November are paid (33,000 slips with
// their lines). "Filter" is
// timed from the action to the list shown, for a paid period (June) and for
// the unpaid one (December), three times each; then the parts of a run on
// their own (computation, list fill, list query), and the slip and tax
// prints of the paid period (data prepared and report rendered, no printer).
// Targets: "Filter" <= 2 s for either period.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_payroll

#include "largepages.h"
#include "BaseForm.h"
#include "CetakNota.h"
#include "DaftarGaji.h"
#include "HitungGaji.h"
#include "KyDBModule.h"
#include "MessageService.h"
#include "PPH21Unit.h"
#include "PenggajianProsesUnit.h"
#include "TypeUnit.h"
#include "datacontrols.h"
#include "dataset.h"
#include "reportrenderer.h"
#include "dberror.h"
#include "testkydb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Name of the test database that Run opens before generating data and closes at the end.
const QString kDatabase = QStringLiteral("bench_payroll");

// Message service that writes each message's text to stderr and returns false, so a message box
// never waits for a click in the offscreen run.
class PrintedMessages : public IMessageService
{
public:
    bool Show(Kind, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return false;
    }
};

void Sql(const QString &Statement)
{
    KyDB->ExecSQL(Statement);
}

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void Generate(int Employees)
{
    QElapsedTimer t;
    t.start();
    // The added columns use IF NOT EXISTS, so running the benchmark again on the same schema does
    // not fail.
    Sql(QStringLiteral("ALTER TABLE mst_jabatan ADD COLUMN IF NOT EXISTS harikerjastandar int(11) NOT NULL DEFAULT 0"));
    Sql(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS bankrek varchar(50)"));
    Sql(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS norek varchar(50)"));
    Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char *t : {"mst_karyawan", "mst_karyawanjabatan", "py_itemgaji_detail", "hitungpershift", "att_shift",
                          "att_jadwal_log", "py_slipgaji", "py_slipgaji_detail", "transtunjanganpotongan"})
        Sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    Sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, minshift, harikerjastandar) "
                       "SELECT 100 + seq, CONCAT('Jabatan ', seq), 2, 0, 22 FROM seq_1_to_10"));
    // Each employee gets position 101 + seq % 10 and a base pay of 5,000,000 plus 500,000 times
    // (seq % 7); for example, seq 3 gets position 104 and 6,500,000, and seq 7 gets position 108
    // and 5,000,000.
    Sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, "
                       "gajipokok, tglmasuk, statusaktif, iddept) SELECT seq, CONCAT('K', LPAD(seq, 5, '0')), "
                       "CONCAT('Karyawan ', seq), 101 + seq % 10, 1, 9, 5000000 + (seq % 7) * 500000, "
                       "'2019-01-01' + INTERVAL (seq % 1500) DAY, 'aktif', 2 FROM seq_1_to_%1").arg(Employees));
    Sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                       "SELECT 100 + seq, 1, 'penerimaan', 0 FROM seq_1_to_10 UNION ALL "
                       "SELECT 100 + seq, 2, 'penerimaan', 0 FROM seq_1_to_10"));
    // One per-shift rate row for status 1 and education 9, which match every generated employee,
    // covering positions 101 to 105.
    Sql(QStringLiteral("INSERT INTO hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, pershift, lembur) "
                       "VALUES (1, 9, '101,102,103,104,105', 100000, 25000)"));
    // Each employee gets an allowance of 500,000 on item 1, and the next statement adds a 1
    // percent deduction on item 5.
    Sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaitunjangan) "
                       "SELECT idjabatan, 1, 'tunjangan', idkaryawan, 500000 FROM mst_karyawan"));
    Sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                       "nilaipotonganpersen) SELECT idjabatan, 5, 'potongan', idkaryawan, 1 FROM mst_karyawan"));
    Sql(QStringLiteral("INSERT INTO att_shift (idshift, kodeshift, iddepartemen, jammulai, jamselesai, lewathari, "
                       "toleransi, hitungminlembur, makspindahshift) VALUES (1, 'P', 2, '07:00', '15:00', 0, 10, 60, "
                       "120)"));
    // Gives every employee one line for each of the 366 days (seq 0 to 365, since 2024 is a leap
    // year), so 3,000 employees make 1,098,000 lines. Clock-out is 15:00 plus (employee + day) %
    // 150 minutes; for example, employee 10 on day 5 leaves at 15:15.
    Sql(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, idkehadiran, jadwalmasuk, jammasuk, "
        "jadwalpulang, jampulang, iddepartemen, hitungminlembur, toleransi) "
        "SELECT k.seq, d.tgl, 1, 'P', 1, d.tgl + INTERVAL 7 HOUR, d.tgl + INTERVAL 7 HOUR, d.tgl + INTERVAL 15 HOUR, "
        "d.tgl + INTERVAL (15 * 60 + (k.seq + d.n) % 150) MINUTE, 2, 60, 10 FROM seq_1_to_%1 k "
        "JOIN (SELECT seq AS n, DATE('2024-01-01') + INTERVAL seq DAY AS tgl FROM seq_0_to_365) d").arg(Employees));
    // January to November paid: one slip per employee and month, two lines each.
    Sql(QStringLiteral(
        "INSERT INTO py_slipgaji (idkaryawan, idjabatan, tanggalpembuatanslip, iduser, statusdibayarkan, "
        "tanggalpembayaran, tanggaldari, tanggalsampai, penerimaan, potongan, pajak, takehomepay) "
        "SELECT k.idkaryawan, k.idjabatan, LAST_DAY(m.awal), 1, 'sudah dibayarkan', LAST_DAY(m.awal) + INTERVAL 1 DAY, "
        "m.awal, LAST_DAY(m.awal), k.gajipokok, k.gajipokok / 100, 0, k.gajipokok * 0.99 FROM mst_karyawan k "
        "JOIN (SELECT DATE('2024-01-01') + INTERVAL seq MONTH AS awal FROM seq_0_to_10) m ORDER BY m.awal, "
        "k.idkaryawan"));
    // Adds two detail lines per slip, one earning and one deduction, so 33,000 slips give 66,000
    // lines.
    Sql(QStringLiteral("INSERT INTO py_slipgaji_detail (idslip, iditemgaji, jumlah, nominal, jenis, wajib, idxitem) "
                       "SELECT idslip, 1, 1, penerimaan, 'penerimaan', 1, 1 FROM py_slipgaji UNION ALL "
                       "SELECT idslip, 5, 1, potongan, 'potongan', 1, 20 FROM py_slipgaji"));
    Sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    // Refreshes the table statistics after the bulk load, so queries are planned on the real table
    // sizes.
    Sql(QStringLiteral("ANALYZE TABLE att_jadwal_log, py_slipgaji, py_slipgaji_detail, mst_karyawan"));
    std::printf("data generated in %.0f ms: %s attendance lines, %s slips\n", Ms(t),
                qPrintable(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log"), ftString).toString()),
                qPrintable(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM py_slipgaji"), ftString).toString()));
}

/// "Filter" pressed for the month of Day: from the action to the list shown.
double Filter(TfrmPenggajianProses *Form, const QDate &Day)
{
    // The date is set before the timer starts, so only the action and the events it queues are
    // measured.
    Form->dtp1->SetDateSilently(Day);
    QElapsedTimer t;
    t.start();
    Form->actFilter->trigger();
    // Processes the queued events so the list is shown before the time is read.
    QCoreApplication::processEvents();
    return Ms(t);
}

void Parts(TfrmPenggajianProses *Form, const QDate &Day)
{
    // Sets the form's period first; Periode() then supplies the start, end and next dates that
    // each computation takes.
    Form->SetPeriode(Day);
    const TPeriodeGaji p = Form->Periode();
    QElapsedTimer t;
    t.start();
    // Each stage gets a fresh THitungGaji, so the overtime resume is timed alone and then the
    // whole computation from the start.
    THitungGaji(p.Mulai, p.Selesai, p.Berikutnya, Form->FItemGaji, Form->FTunjangan, Form->FPotongan).ResumeLembur();
    const double resume = Ms(t);
    t.start();
    THitungGaji(p.Mulai, p.Selesai, p.Berikutnya, Form->FItemGaji, Form->FTunjangan, Form->FPotongan).Hitung();
    const double hitung = Ms(t);
    t.start();
    DaftarGaji::Isi(p);
    const double isi = Ms(t);
    t.start();
    // BuatFilter plus the event processing measures the list query and the grid fill together.
    Form->BuatFilter();
    QCoreApplication::processEvents();
    const double daftar = Ms(t);
    std::printf("  parts for %s: overtime resume %.0f ms, whole computation %.0f ms, list fill %.0f ms, "
                "list query and grid %.0f ms (%d rows)\n",
                qPrintable(p.Mulai.toString(Qt::ISODate)), resume, hitung, isi, daftar,
                Form->qryDaftar->RecordCount());
}

// The timer is not restarted after Prepare, so the second figure covers data preparation plus
// rendering. Kind selects the report, and the page count comes from the rendered report passed to
// the callback, so no printer is used.
void Print(const char *What, const std::function<void()> &Prepare, int Kind, const QString &Where)
{
    QElapsedTimer t;
    t.start();
    Prepare();
    const double prepared = Ms(t);
    int pages = 0;
    // pages is captured by reference and stays 0 if the callback is never called.
    CetakNota(Kind, Where, 1, [&](const RenderedReport &r, const QString &) { pages = r.PageCount(); });
    std::printf("  %-34s data %.0f ms, data and report %.0f ms, %d pages\n", What, prepared, Ms(t), pages);
}

int Run(int Employees)
{
    TestDb::OpenKyDB(kDatabase, TestDb::Schema::Full);
    Generate(Employees);
    UserLogin = TUser();
    // Grants every right on the payroll form's menu, so the filter and print actions are allowed.
    UserLogin.Hak[TfrmPenggajianProses::IdMenu] = haStatus | haTambah | haUbah | haHapus | haCetak;
    ReportPath = QStringLiteral(KY_REPORTS_DIR) + QLatin1Char('/');
    // Fixes the server clock at 20 December 2024 at 09:00, so every run sees the same date.
    KyDB->SetServerTime(QDateTime(QDate(2024, 12, 20), QTime(9, 0)));

    // The form is opened, sized and shown, and its events are drained before any timing, so the
    // first Filter does not include the cost of showing the window.
    auto *f = CreateForm<TfrmPenggajianProses>(nullptr, qApp);
    f->OpenData();
    f->resize(1366, 768);
    f->show();
    QCoreApplication::processEvents();

    const QDate paid(2024, 6, 15);
    const QDate unpaid(2024, 12, 15);
    std::printf("\"Filter\" (target <= 2000 ms each):\n");
    // Alternates the paid and unpaid periods three times. The paid row count is read before the
    // second Filter replaces the list.
    for (int i = 0; i < 3; ++i) {
        const double a = Filter(f, paid);
        const int rowsPaid = f->qryDaftar->RecordCount();
        const double b = Filter(f, unpaid);
        std::printf("  run %d: paid period (June) %.0f ms, %d rows | unpaid period (December) %.0f ms, %d rows\n",
                    i + 1, a, rowsPaid, b, f->qryDaftar->RecordCount());
    }
    Parts(f, paid);
    Parts(f, unpaid);

    std::printf("prints of the paid period (June, all employees):\n");
    // Filters June again so that Periode() below returns the paid period used by the prints.
    Filter(f, paid);
    const TPeriodeGaji p = f->Periode();
    // The 12 cm slip needs no preparation, and " where true " selects every slip.
    Print("pay slip 12 cm", [] {}, 1, QStringLiteral(" where true "));
    Print("pay slip 21 cm", [&] { SlipGaji21cm(p.Mulai, p.Selesai); }, 2, QStringLiteral(" where true "));
    // The tax calculation is repeated before each of kinds 3 to 5, so each print's data time
    // includes it.
    Print("income-tax worksheet", [&] { HitungPPH21(p.Selesai); }, 3, QString());
    Print("monthly tax per employee", [&] { HitungPPH21(p.Selesai); }, 4, QString());
    Print("allowance totals", [&] { HitungPPH21(p.Selesai); }, 5, QString());
    // The form is deleted before the database is closed.
    delete f;
    TestDb::CloseKyDB(kDatabase);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QApplication app(argc, argv);
    PrintedMessages messages;
    SetMessageService(&messages);
    // A non-numeric argument converts to 0, which the check below rejects with the usage message.
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 3000;
    if (employees < 1) {
        std::fprintf(stderr, "usage: bench_payroll [employees]\n");
        return 2;
    }
    // Run returns 0 on success; a database error or any other exception is printed and gives exit
    // status 1.
    try {
        return Run(employees);
    } catch (const EDatabaseError &e) {
        std::fprintf(stderr, "database error %d: %s\n", e.ErrorCode(), qPrintable(e.Message()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}
