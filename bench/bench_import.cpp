// Times the attendance file import as the clerk runs it: "Ambil Data
// Absensi" reads a CSV file into the window's grid, "Simpan" stores its
// scans. The file has 500 known employees and 300 distinct scans each
// (150,000 scans), every scan repeated to fill the lines asked for, in an
// order that spreads the repeats over the file. Prints, per size, the time of
// the load and of the save, the scans stored, the process's peak memory and
// the longest time the window went without handling its events.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_import [lines...]
//
// Targets: 100,000 lines within 6 s; 1,000,000 lines (34 MB) within 60 s and
// 300 MB. A size over its target, scans that are not all stored, or a count
// told that is not the count stored makes the exit status 1.

#include "AmbilPresensiFileUnit.h"
#include "KyDBModule.h"
#include "KyGuard.h"
#include "TypeUnit.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testkydb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int kKaryawan = 500;
constexpr int kScanPerKaryawan = 300;

long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

/// Writes Lines data rows after the header, line by line.
void TulisFile(const QString &Path, int Lines)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(Path));
    f.write("NIK,TANGGAL JAM,NAMA\n");
    const int scans = kKaryawan * kScanPerKaryawan;
    QByteArray line;
    for (int i = 0; i < Lines; ++i) {
        // A stride prime to the number of scans visits each scan before repeating one.
        const int s = int((qint64(i) * 7919) % scans);
        const int k = s % kKaryawan + 1, n = s / kKaryawan;
        const QDateTime t = QDateTime(QDate(2024, 3, 1), QTime(6, 0)).addSecs(qint64(n) * 4 * 3600 + k);
        line = QByteArray::number(k).rightJustified(9, '0') + ',' + t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1()
               + ",Karyawan " + QByteArray::number(k) + '\n';
        f.write(line);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLatin1(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    const QString db = QStringLiteral("bench_import");
    TestDb::OpenKyDB(db, TestDb::Schema::Full);
    UserLogin.Hak[26] = haStatus | haTambah | haUbah | haHapus | haCetak;
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    KyDB->ExecSQL(QStringLiteral("UPDATE setambilfile SET kolom_masuk2 = kolom_masuk1, kolom_pulang2 = kolom_pulang1"));
    ScriptedMessages messages;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    int status = 0;
    for (const int lines : sizes) {
        KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
        KyDB->ExecSQL(QStringLiteral("DELETE FROM att_jadwal_log"));
        KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan > 1"));
        // Known employees, each with a schedule line, so that no schedule is generated.
        QStringList karyawan, jadwal;
        for (int k = 1; k <= kKaryawan; ++k) {
            karyawan << QStringLiteral("(%1, '%2', 'Karyawan %3', 'aktif', 1)")
                            .arg(k + 1)
                            .arg(QString::number(k).rightJustified(9, QLatin1Char('0')))
                            .arg(k);
            jadwal << QStringLiteral("(%1, 1, '2024-03-01')").arg(k + 1);
        }
        KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES ")
                      + karyawan.join(QLatin1Char(',')));
        KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, iddepartemen, tanggal) VALUES ")
                      + jadwal.join(QLatin1Char(',')));
        const QString file = dir.filePath(QStringLiteral("scan%1.csv").arg(lines));
        TulisFile(file, lines);
        const int expected = qMin(lines, kKaryawan * kScanPerKaryawan);

        auto *form = CreateForm<TfrmAmbilPresensiDariFile>(nullptr, qApp);
        form->show();
        // The longest stretch without the event loop: a timer that should tick every 10 ms.
        QElapsedTimer tick;
        qint64 longest = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            longest = qMax(longest, tick.restart());
        });
        messages.Clear();
        dialogs.Answer({file});
        QElapsedTimer load;
        load.start();
        tick.start();
        timer.start(10);
        Guarded(form, [&] { form->btnPanggilFileDataClick(); });
        const qint64 loadMs = load.elapsed();
        QElapsedTimer save;
        save.start();
        Guarded(form, [&] { form->btnSimpanClick(); });
        const qint64 saveMs = save.elapsed();
        timer.stop();
        longest = qMax(longest, tick.elapsed());
        delete form;
        const int stored = KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scan_log"), ftInteger).toInt();
        const double total = (loadMs + saveMs) / 1000.0;
        const double target = lines <= 100000 ? 6.0 : 60.0;
        const long peak = PeakMb();
        // The count the window told, against the table.
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("\r\n(\\d+) scan disimpan: ")).match(messages.Texts().value(0));
        const bool toldStored = told.hasMatch() && told.captured(1).toInt() == stored;
        const bool ok = stored == expected && toldStored && total <= target && (lines < 1000000 || peak <= 300);
        std::printf("%d lines: load %.1f s, save %.1f s, total %.1f s (target %.0f s); %d of %d scans stored%s; "
                    "peak memory %ld MB%s; longest without events %lld ms; %s\n",
                    lines, loadMs / 1000.0, saveMs / 1000.0, total, target, stored, expected,
                    toldStored ? ", as told" : ", NOT as told", peak,
                    lines >= 1000000 ? " (target 300 MB)" : "", static_cast<long long>(longest), ok ? "ok" : "OVER");
        if (!messages.Texts().isEmpty())
            std::printf("  message: %s\n", qPrintable(messages.Texts().last().section(QStringLiteral("\r\n\r\n"), 0, 1)));
        std::fflush(stdout);
        if (!ok)
            status = 1;
        QFile::remove(file);
    }
    TestDb::CloseKyDB(db);
    return status;
}
