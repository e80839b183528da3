// Times the data set on a list of 50,000 rows of ten columns: open, one pass
// of the list windows' search filter, a sort by a text column and a refresh
// that keeps the current row. Prints the times and the peak memory.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... ./bench_dataset [rows]

#include "largepages.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Returns the process's peak resident size from getrusage; the callers divide it by 1024 to print
// megabytes, since Linux reports this field in kilobytes.
long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Prints one aligned line with the step, its milliseconds and the target; the target is only
// shown, never compared, so a slow step does not change the exit status.
void Report(const char *what, qint64 ms, const char *target)
{
    std::printf("%-34s %7lld ms   (target %s)\n", what, static_cast<long long>(ms), target);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QCoreApplication app(argc, argv);
    // The first argument sets the row count; without one the list has 50,000 rows.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const QString database = QStringLiteral("bench_dataset");
    try {
        DbConnection conn;
        conn.SetHostName(qEnvironmentVariable("KY_TEST_DB_HOST", QStringLiteral("127.0.0.1")));
        conn.SetPort(qEnvironmentVariableIntValue("KY_TEST_DB_PORT"));
        conn.SetUser(qEnvironmentVariable("KY_TEST_DB_USER", QStringLiteral("root")));
        conn.SetPassword(qEnvironmentVariable("KY_TEST_DB_PASSWORD"));
        conn.Connect();
        conn.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        conn.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8").arg(database));
        conn.Exec(QStringLiteral("USE %1").arg(database));
        conn.Exec(QStringLiteral(
            "CREATE TABLE item (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, code varchar(20), name varchar(100),"
            " address varchar(200), city varchar(50), born date, start time, amount decimal(19,4),"
            " active tinyint(1), note varchar(100))"));
        // The rows are made on the server from MariaDB's seq_1_to_N sequence table, so each column
        // follows from seq alone and every run fills the same data; every seventh row's note is
        // NULL.
        conn.Exec(QStringLiteral(
            "INSERT INTO item (code, name, address, city, born, start, amount, active, note)"
            " SELECT CONCAT('K', LPAD(seq, 6, '0')), CONCAT('Name ', MD5(seq)), CONCAT('Street ', seq % 977, ' no ', seq),"
            " ELT(1 + seq % 5, 'Jakarta', 'Bandung', 'Surabaya', 'Medan', 'Makassar'),"
            " DATE('1970-01-01') + INTERVAL (seq % 15000) DAY, SEC_TO_TIME((seq * 37) % 86400),"
            " (seq * 1234.5678) % 100000000, seq % 2, IF(seq % 7 = 0, NULL, CONCAT('note ', seq % 100))"
            " FROM seq_1_to_%1").arg(rows));

        // Taken before the data set exists, so the difference from the later reading is roughly
        // the data set's share of the peak.
        const long before = PeakKb();
        DataSet ds(&conn);
        ds.SetSQL(QStringLiteral("SELECT * FROM item"));
        ds.SetKeyFields(QStringLiteral("id"));
        QElapsedTimer t;

        // The driver alone, for comparison: the same rows read and dropped.
        t.start();
        {
            // A forward-only read with every value fetched and dropped is the baseline the data
            // set's open is set against.
            QSqlQuery q(conn.Db());
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.exec(QStringLiteral("SELECT * FROM item"));
            while (q.next())
                for (int i = 0; i < 10; ++i)
                    q.value(i);
        }
        Report("driver alone (for comparison)", t.elapsed(), "-");

        t.start();
        ds.Open();
        Report("open", t.elapsed(), "< 500 ms");
        std::printf("  rows %d, fields %d\n", ds.RecordCount(), ds.FieldCount());

        // The list windows' search: every field's text, each followed by "|",
        // upper-cased, searched for the upper-cased text.
        const QString needle = QStringLiteral("STREET 5 NO");
        // Paired with EnableControls after both filter passes.
        ds.DisableControls();
        ds.OnFilterRecord = [&needle](DataSet &d) {
            return d.RecordText(QLatin1Char('|'), true).contains(needle);
        };
        t.start();
        ds.SetFiltered(true);
        Report("filter pass (RecordText)", t.elapsed(), "< 50 ms");
        std::printf("  rows shown %d\n", ds.RecordCount());
        // The filter is cleared so that the second pass starts from the full list again.
        ds.SetFiltered(false);

        // The same test, built from each field's AsString and upper-cased afterwards, to compare
        // the cost against RecordText.
        ds.OnFilterRecord = [&needle](DataSet &d) {
            QString all;
            for (const DataField *f : d.Fields())
                all += f->AsString() + QLatin1Char('|');
            return all.toUpper().contains(needle);
        };
        t.start();
        ds.SetFiltered(true);
        Report("filter pass (AsString per field)", t.elapsed(), "for comparison");
        std::printf("  rows shown %d\n", ds.RecordCount());
        ds.SetFiltered(false);
        ds.EnableControls();

        t.start();
        ds.SortBy(QStringLiteral("name"));
        Report("sort by a text column", t.elapsed(), "< 100 ms");
        t.start();
        // Sorts the same column a second time, now in descending order.
        ds.SortBy(QStringLiteral("name"), false);
        Report("sort again, descending", t.elapsed(), "< 100 ms");

        // The middle row of the descending order; its id is kept to check that the refresh returns
        // to this same row.
        ds.SetRecNo(rows / 2);
        const qlonglong id = ds.FieldByName(QStringLiteral("id"))->AsLargeInt();
        t.start();
        // The bookmark is taken before the refresh, and the check below needs both a successful
        // GotoBookmark and the same id.
        const DataBookmark bm = ds.GetBookmark();
        ds.Refresh();
        const bool back = ds.GotoBookmark(bm);
        Report("refresh keeping the position", t.elapsed(), "open + sort");
        std::printf("  back on the row: %s\n",
                    back && ds.FieldByName(QStringLiteral("id"))->AsLargeInt() == id ? "yes" : "NO");

        const long after = PeakKb();
        std::printf("peak memory %ld MB (data set about %ld MB)   (target < 100 MB)\n", after / 1024,
                    (after - before) / 1024);
        ds.Close();
        // The database is dropped only after the data set is closed, so each run starts from an
        // empty server.
        conn.Exec(QStringLiteral("DROP DATABASE %1").arg(database));
    } catch (const EDatabaseError &e) {
        // A database error prints its code and message, and the run exits with status 1.
        std::fprintf(stderr, "database error %d: %s\n", e.ErrorCode(), qPrintable(e.Message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
