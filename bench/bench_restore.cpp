// Times the restore of a backup of about 100 MB: a database of the system's
// schema with 1,800,000 scans and 400,000 attendance lines is backed up into
// an archive (".kwb", as the settings dialog makes it), then restored over a
// second database three times. Prints the dump's size and each restore's time.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... ./bench_restore [scans]

#include "largepages.h"
#include "KyDBModule.h"
#include "KyScripts.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QCoreApplication app(argc, argv);
    const int scans = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1800000;
    const QString src = QStringLiteral("bench_restore");
    const QString dst = QStringLiteral("bench_restore_target");
    QTemporaryDir dir;
    qputenv("TEMP", dir.path().toLocal8Bit());
    const TestDb::Server s = TestDb::Settings();
    TestDb::OpenKyDB(src, TestDb::Schema::Full);
    KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));

    QElapsedTimer t;
    t.start();
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, keterangan, masuk, pulang, proses) "
                                 "SELECT 1 + seq % 1000, '2023-01-01' + INTERVAL (seq DIV 2000) DAY, "
                                 "SEC_TO_TIME(21600 + seq % 2000 * 20), 'finger 01', seq % 2, 1 - seq % 2, 1 "
                                 "FROM seq_1_to_%1")
                      .arg(scans));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift) "
                                 "SELECT 1 + seq % 1000, '2023-01-01' + INTERVAL (seq DIV 1000) DAY, 1 "
                                 "FROM seq_1_to_%1")
                      .arg(scans / 4 * 1));
    std::printf("data generated in %.1f s\n", t.elapsed() / 1000.0);

    const QString target = dir.filePath(QStringLiteral("bench.sql"));
    t.restart();
    KyDB->BackupDatabase(target, s.host, s.user, s.password, src, s.port, false);
    std::printf("backup: %.1f MB in %.1f s\n", QFileInfo(target).size() / 1e6, t.elapsed() / 1000.0);
    KyDB->BackupDatabase(target, s.host, s.user, s.password, src, s.port, true);

    int status = 0;
    for (int run = 1; run <= 3; ++run) {
        t.restart();
        try {
            KyDB->RestoreDatabase(target + QStringLiteral(".kwb"), s.host, s.user, s.password, dst, s.port);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "restore failed: %s\n", e.what());
            status = 1;
            break;
        }
        std::printf("restore %d: %.2f s\n", run, t.elapsed() / 1000.0);
    }
    TestDb::Drop(dst);
    TestDb::CloseKyDB(src);
    return status;
}
