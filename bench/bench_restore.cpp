// Times the restore of a backup of about 100 MB: a database of the system's
// schema with 1,800,000 scans and 400,000 attendance lines is backed up into
// an archive (".kwb", as the settings dialog makes it), then restored over a
// second database three times. Prints the dump's size, each restore's time
// next to the plain load of the same dump (gunzip | mariadb), and the time of
// the packed backup next to the server's tool piped into gzip -9 on the same
// database, alternately three times each.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... ./bench_restore [scans] [restores]

#include "largepages.h"
#include "KyDBModule.h"
#include "KyScripts.h"
#include "KyUpgrade.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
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
    // As a logged-in program leaves it: the schema's history run.
    JalankanUpgrade();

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
    const double dumpSize = QFileInfo(target).size();
    std::printf("plain dump: %.1f MB in %.1f s\n", dumpSize / 1e6, t.elapsed() / 1000.0);

    // The packed backup side by side with the server's tool piped into
    // gzip -9 (same options), alternately, three times each.
    const QString cnf = dir.filePath(QStringLiteral("bench.cnf"));
    {
        QFile f(cnf);
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\nprotocol=TCP\n")
                    .arg(s.host)
                    .arg(s.port)
                    .arg(s.user, s.password)
                    .toUtf8());
    }
    const QString pipeline =
        QStringLiteral("mysqldump --defaults-extra-file='%1' --routines --quick --single-transaction "
                       "--skip-comments -- %2 | gzip -9 > '%3'")
            .arg(cnf, src, dir.filePath(QStringLiteral("pipe.sql.gz")));
    double ours = 0, theirs = 0;
    for (int run = 1; run <= 3; ++run) {
        t.restart();
        KyDB->BackupDatabase(target, s.host, s.user, s.password, src, s.port, true);
        const double a = t.elapsed() / 1000.0;
        t.restart();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"),
                                                   QStringLiteral("-c"), pipeline});
        const double b = t.elapsed() / 1000.0;
        ours += a;
        theirs += b;
        std::printf("backup %d: archive %.2f s, mysqldump | gzip -9 %.2f s (%.2fx)\n", run, a, b, a / b);
    }
    std::printf("backup: %.2fx of mysqldump | gzip -9 over three runs; archive %.1f MB (dump / archive %.1f)\n",
                ours / theirs, QFileInfo(target + QStringLiteral(".kwb")).size() / 1e6,
                dumpSize / QFileInfo(target + QStringLiteral(".kwb")).size());

    // The restore side by side with the plain load of the same dump
    // (gunzip | mariadb into an empty database), alternately.
    const QString plainDb = QStringLiteral("bench_restore_plain");
    const QString load = QStringLiteral("gunzip < '%1' | mariadb --defaults-extra-file='%2' %3")
                             .arg(dir.filePath(QStringLiteral("pipe.sql.gz")), cnf, plainDb);
    int status = 0;
    double restored = 0, loaded = 0;
    const int restores = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;
    for (int run = 1; run <= restores; ++run) {
        t.restart();
        try {
            KyDB->RestoreDatabase(target + QStringLiteral(".kwb"), s.host, s.user, s.password, dst, s.port);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "restore failed: %s\n", e.what());
            status = 1;
            break;
        }
        const double a = t.elapsed() / 1000.0;
        TestDb::Recreate(plainDb);
        t.restart();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"),
                                                   QStringLiteral("-c"), load});
        const double b = t.elapsed() / 1000.0;
        restored += a;
        loaded += b;
        std::printf("restore %d: %.2f s, gunzip | mariadb %.2f s (%.2fx)\n", run, a, b, a / b);
    }
    if (status == 0 && loaded > 0)
        std::printf("restore: %.2fx of gunzip | mariadb over %d runs (%d scans)\n", restored / loaded, restores,
                    scans);
    TestDb::Drop(plainDb);
    TestDb::Drop(dst);
    TestDb::CloseKyDB(src);
    return status;
}
