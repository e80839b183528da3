// Times the search of a list window over 50,000 rows of ten columns: from the
// search timer firing (tmrCariTimer called after the search text is set) to
// the filtered grid shown (the call returned and the pending events, layout
// and painting among them, processed). The search filters the rows held; the
// rows' search texts are made while the window is idle after a read; the
// first key typed after a read makes those not made yet (timed apart). A
// text that matches a few rows and one that matches many, three times each,
// each time starting from the full list. Then the re-read that follows a
// settled search (after the grid was shown): the rows are read on a
// connection of their own while the window goes on, and the longest pass of
// the event loop until they are in place is what a key typed meanwhile would
// wait. Then the parts of a search, each
// on its own: the rows read by the driver alone, the data set's refresh
// without the grid (with and without the filter), the filter pass alone and
// the grid's reset alone. Prints the peak memory.
//
//   KY_TEST_DB_HOST=127.0.0.1 KY_TEST_DB_PORT=... KY_TEST_DB_USER=root
//   KY_TEST_DB_PASSWORD=... QT_QPA_PLATFORM=offscreen ./bench_listform [rows]

#include "largepages.h"
#include "DataForm.h"
#include "KyDBModule.h"
#include "MessageService.h"
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"
#include "listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString kDatabase = QStringLiteral("bench_listform");
const QString kSql = QStringLiteral("SELECT * FROM item ORDER BY id");

long PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void Report(const char *what, qint64 us, const char *target)
{
    std::printf("  %-40s %8.1f ms   (target %s)\n", what, double(us) / 1000.0, target);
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

} // namespace

/// A list window over the bench's table, as a master-data window is made: its
/// SQL on the list query, nothing else of its own. It notes when the list's
/// refresh has finished, which splits a search into the data set's part and
/// what follows it.
class TfrmDataBench : public TfrmData
{
    Q_OBJECT
public:
    explicit TfrmDataBench(QWidget *parent = nullptr, QObject *owner = qApp) : TfrmData(parent, owner)
    {
        qryDaftar->SetSQL(kSql);
        qryDaftar->SetKeyFields(QStringLiteral("id"));
        setWindowTitle(QStringLiteral("Data Barang"));
    }

    QElapsedTimer clock;
    qint64 refreshedAt = -1; // microseconds on `clock` when the refresh ended

protected:
    void qryDaftarAfterRefresh() override
    {
        refreshedAt = clock.nsecsElapsed() / 1000;
        TfrmData::qryDaftarAfterRefresh();
    }
};

namespace {

qint64 Us(const QElapsedTimer &t) { return t.nsecsElapsed() / 1000; }

void CreateTable(DbConnection &conn, int rows)
{
    conn.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase));
    conn.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8").arg(kDatabase));
    conn.Exec(QStringLiteral("USE %1").arg(kDatabase));
    conn.Exec(QStringLiteral(
        "CREATE TABLE item (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, code varchar(20), name varchar(100),"
        " address varchar(200), city varchar(50), born date, start time, amount decimal(19,4),"
        " active tinyint(1), note varchar(100))"));
    conn.Exec(QStringLiteral(
        "INSERT INTO item (code, name, address, city, born, start, amount, active, note)"
        " SELECT CONCAT('K', LPAD(seq, 6, '0')), CONCAT('Name ', MD5(seq)), CONCAT('Street ', seq % 977, ' no ', seq),"
        " ELT(1 + seq % 5, 'Jakarta', 'Bandung', 'Surabaya', 'Medan', 'Makassar'),"
        " DATE('1970-01-01') + INTERVAL (seq % 15000) DAY, SEC_TO_TIME((seq * 37) % 86400),"
        " (seq * 1234.5678) % 100000000, seq % 2, IF(seq % 7 = 0, NULL, CONCAT('note ', seq % 100))"
        " FROM seq_1_to_%1").arg(rows));
}

/// Back to the full list, as when the search box is emptied.
void ShowAll(TfrmDataBench *f)
{
    f->edtKeyword->clear();
    f->tmrCariTimer();
    f->tmrBacaUlang->stop();
    QCoreApplication::processEvents();
}

/// One search as the user makes it: the text typed, then the timer fires.
/// Returns the time from the timer to the grid shown, in microseconds.
qint64 Search(TfrmDataBench *f, const QString &text)
{
    ShowAll(f);
    QElapsedTimer t;
    t.start();
    f->edtKeyword->setText(text);
    QCoreApplication::processEvents();
    const qint64 typed = Us(t);

    f->refreshedAt = -1;
    f->clock.start();
    f->tmrCariTimer();
    const qint64 returned = Us(f->clock);
    f->tmrBacaUlang->stop(); // the re-read is timed on its own
    QCoreApplication::processEvents();
    const qint64 shown = Us(f->clock);
    std::printf("  \"%s\": %d rows   text typed %.1f ms | timer: %s, call returned %.1f,"
                " grid shown %.1f ms\n",
                qPrintable(text), f->qryDaftar->RecordCount(), typed / 1000.0,
                f->refreshedAt < 0 ? "rows held filtered" : "rows read again", returned / 1000.0, shown / 1000.0);
    return shown;
}

/// The parts of a search, each measured alone with the search text in place.
void Breakdown(TfrmDataBench *f, const QString &text)
{
    DataSet *ds = f->qryDaftar;
    f->edtKeyword->setText(text);
    f->tmrCariTimer();
    QCoreApplication::processEvents();
    std::printf(" parts with \"%s\" (%d rows shown):\n", qPrintable(text), ds->RecordCount());

    QElapsedTimer t;
    t.start();
    {
        QSqlQuery q(KyDB->FDBCon->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(kSql))
            throw EDatabaseError(0, QStringLiteral("driver read failed"), kSql);
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                q.value(i);
    }
    Report("driver alone (re-query floor)", Us(t), "-");

    ds->DisableControls();
    t.start();
    ds->Refresh();
    Report("data set refresh (re-query + filter)", Us(t), "-");
    ds->SetFiltered(false);
    t.start();
    ds->Refresh();
    Report("data set refresh, no filter (re-query)", Us(t), "-");
    t.start();
    ds->SetFiltered(true);
    Report("filter pass alone", Us(t), "-");
    t.start();
    ds->EnableControls();
    const qint64 reset = Us(t);
    QCoreApplication::processEvents();
    Report("grid reset alone (signal)", reset, "-");
    Report("grid reset alone (+ layout and paint)", Us(t), "-");
}

int Run(int rows)
{
    {
        DbConnection setup;
        setup.SetHostName(qEnvironmentVariable("KY_TEST_DB_HOST", QStringLiteral("127.0.0.1")));
        setup.SetPort(qEnvironmentVariableIntValue("KY_TEST_DB_PORT"));
        setup.SetUser(qEnvironmentVariable("KY_TEST_DB_USER", QStringLiteral("root")));
        setup.SetPassword(qEnvironmentVariable("KY_TEST_DB_PASSWORD"));
        setup.Connect();
        CreateTable(setup, rows);
    }

    KyDB = new TKyDB;
    KyDB->FTimer->stop();
    DbConnection &c = *KyDB->FDBCon;
    c.SetHostName(qEnvironmentVariable("KY_TEST_DB_HOST", QStringLiteral("127.0.0.1")));
    c.SetPort(qEnvironmentVariableIntValue("KY_TEST_DB_PORT"));
    c.SetUser(qEnvironmentVariable("KY_TEST_DB_USER", QStringLiteral("root")));
    c.SetPassword(qEnvironmentVariable("KY_TEST_DB_PASSWORD"));
    c.SetDatabase(kDatabase);
    if (!KyDB->ConnectDB())
        throw std::runtime_error("cannot connect to the server");

    const long before = PeakMb();
    QElapsedTimer t;
    // Opened three times, as a user opens the window again after closing it;
    // the last one stays open for the searches.
    TfrmDataBench *f = nullptr;
    for (int i = 0; i < 3; ++i) {
        if (f) {
            delete f;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        t.start();
        f = CreateForm<TfrmDataBench>(nullptr, qApp);
        const qint64 made = Us(t);
        f->OpenData();
        const qint64 opened = Us(t);
        f->resize(1000, 600);
        f->show();
        QCoreApplication::processEvents();
        Report("window opened and shown", Us(t), "<= 1000 ms at 150,000 rows");
        std::printf("  (window made %.1f ms, rows read and shown in the grid %.1f ms, shown and painted %.1f ms)\n",
                    made / 1000.0, (opened - made) / 1000.0, (Us(t) - opened) / 1000.0);
    }
    std::printf("  rows %d, columns %d\n", f->qryDaftar->RecordCount(), f->qryDaftar->FieldCount());

    // The first key typed after the rows were read: the rows' search texts
    // are made while the window is idle, in short slices. Typed at once after
    // the read (the key is handled, the slices go on, the search timer
    // filters) and after the user has looked at the list for 300 ms.
    std::printf("first key typed after the rows are read (target < 100 ms):\n");
    for (const int pause : {0, 300}) {
        KyDB->RefreshData(f->qryDaftar, 0);
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < pause)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        t.start();
        f->edtKeyword->setText(QStringLiteral("k01"));
        QCoreApplication::sendPostedEvents();
        const qint64 key = Us(t);
        // Until the search timer fires, the window is idle.
        while (f->tmrCari->isActive() && t.elapsed() < f->tmrCari->interval())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        f->clock.start();
        f->tmrCariTimer();
        f->tmrBacaUlang->stop();
        QCoreApplication::processEvents();
        const qint64 shown = Us(f->clock);
        std::printf("  after %3d ms idle: key handled %6.1f ms, timer to grid shown %6.1f ms (%d rows): %s\n",
                    pause, key / 1000.0, shown / 1000.0, f->qryDaftar->RecordCount(),
                    key < 100000 && shown < 100000 ? "met" : "MISSED");
        ShowAll(f);
    }

    // A code matches ten rows, a town a fifth of them; typed in lower case.
    const QStringList texts{QStringLiteral("k01234"), QStringLiteral("bandung")};
    std::printf("searches (timer to grid shown, target < 100 ms):\n");
    for (const QString &text : texts) {
        qint64 best = -1;
        for (int i = 0; i < 3; ++i) {
            const qint64 us = Search(f, text);
            best = best < 0 ? us : qMin(best, us);
        }
        std::printf("  -> \"%s\" best %.1f ms: %s\n", qPrintable(text), best / 1000.0,
                    best < 100000 ? "met" : "MISSED");
    }
    std::printf("re-read after a settled search (the window must answer keys throughout, target < 100 ms):\n");
    for (int i = 0; i < 3; ++i) {
        // The re-read a settled search starts, with the search in place: the
        // rows are read aside while the event loop runs; the longest single
        // pass of the loop is the longest a key typed meanwhile would wait.
        f->edtKeyword->setText(texts.last());
        f->tmrCariTimer();
        QCoreApplication::processEvents();
        const quint64 generation = f->qryDaftar->Generation();
        f->clock.start();
        f->tmrBacaUlangTimer();
        const qint64 returned = Us(f->clock);
        qint64 longest = returned;
        while (f->qryDaftar->Generation() == generation && f->clock.elapsed() < 60000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = qMax(longest, Us(pass));
            QThread::msleep(1);
        }
        const qint64 installed = Us(f->clock);
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents(); // the grid painted with the new rows
        longest = qMax(longest, Us(pass));
        std::printf("  timer call returned %.1f ms, rows in place after %.1f ms (%s), %d rows shown; "
                    "longest the window was held %.1f ms: %s\n",
                    returned / 1000.0, installed / 1000.0,
                    f->qryDaftar->Generation() == generation ? "NOT read" : "read",
                    f->qryDaftar->RecordCount(), longest / 1000.0, longest < 100000 ? "met" : "MISSED");
    }
    for (const QString &text : texts)
        Breakdown(f, text);

    std::printf("peak memory %ld MB (before the window %ld MB)\n", PeakMb(), before);
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KyDB->FDBCon->Exec(QStringLiteral("DROP DATABASE %1").arg(kDatabase));
    delete KyDB;
    KyDB = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the heap on large pages where the system allows.
    UseLargePages(argv);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    if (rows < 1) {
        std::fprintf(stderr, "usage: bench_listform [rows]\n");
        return 2;
    }
    PrintedMessages messages;
    SetMessageService(&messages);
    try {
        return Run(rows);
    } catch (const EDatabaseError &e) {
        std::fprintf(stderr, "database error %d: %s\n", e.ErrorCode(), qPrintable(e.Message()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}

#include "bench_listform.moc"
