/*
 * Drives the scan-list window TfrmDataScanLog against a test database and a simulated finger
 * terminal. initTestCase loads one department, two employees and four schedule lines once for the
 * whole run. Each test opens a fresh window through Buka, which fixes the range to March 2024, and
 * cleanup deletes that window along with the message recorder that init creates per test. The
 * tests cover the filtered rows, the printed list read back from a PDF, the download button under
 * simulated terminal faults, and the list of set-aside records.
 */
#include "AlatFinger.h"
#include "DataScanLogUnit.h"
#include "KyFunctions.h"
#include "KyReport.h"
#include "TypeUnit.h"
#include "attendancefixture.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"
#include "reportexport.h"
#include "reportrenderer.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace AttendanceFixture;

/// The scan list: one row per recorded arrival and departure of the lines of
/// the range (overnight departures at their own time), the department and
/// employee conditions, and the printed list.
class tst_ScanLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { Close(m_db); }
    void init();
    void cleanup();
    void rowsOfTheRange_data();
    void rowsOfTheRange();
    void printedList();
    void downloadFromTheScanList_data();
    void downloadFromTheScanList();
    void setAsideRecordsShown();

private:
    TfrmDataScanLog *Buka();
    const QString m_db = QStringLiteral("tst_scanlog");
    QPointer<TfrmDataScanLog> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_ScanLog::initTestCase()
{
    // The database must be open before the inserts below and before any window is created.
    Open(m_db);
    UserLogin.Hak[11] = kSemuaHak;
    UserLogin.Hak[12] = kSemuaHak;
    // Report files are taken from a reports directory two levels above the KY_FIXTURES directory.
    ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
    // Employee 400 has a complete line on 5 March and a line with no times on 6 March. Employee
    // 401 has an overnight line from 31 March 22:00 to 1 April 06:00, filed under department 1
    // although the employee's own department is 42, and a 1 April line that lies outside the
    // tested range.
    for (const char *sql :
         {"INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi')",
          "INSERT INTO mst_karyawan (idkaryawan, nik, nama, iddept, statusaktif) VALUES (400, 'K400', 'Sari', 42, "
          "'aktif'), (401, 'K401', 'Tono', 42, 'aktif')",
          "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, jadwalmasuk, jadwalpulang, jammasuk, jampulang, "
          "iddepartemen) VALUES "
          "(400, '2024-03-05', 10, '2024-03-05 07:00', '2024-03-05 15:00', '2024-03-05 07:02', '2024-03-05 15:03', 42), "
          "(400, '2024-03-06', 10, '2024-03-06 07:00', '2024-03-06 15:00', NULL, NULL, 42), "
          "(401, '2024-03-31', 11, '2024-03-31 22:00', '2024-04-01 06:00', '2024-03-31 21:58', '2024-04-01 06:04', 1), "
          "(401, '2024-04-01', 11, '2024-04-01 22:00', '2024-04-02 06:00', '2024-04-01 21:58', NULL, 1)"})
        KyDB->ExecSQL(QLatin1String(sql));
}

void tst_ScanLog::init()
{
    // A new recorder per test means Texts() and Count() hold only the messages of the current
    // test.
    m_msg = new ScriptedMessages;
}

void tst_ScanLog::cleanup()
{
    // m_form is a QPointer, so data() is null once the window has already gone, and deleting null
    // does nothing.
    delete m_form.data();
    delete m_msg;
    // Flushes objects queued with deleteLater, such as the download test's poll timer, before the
    // next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ScanLog::downloadFromTheScanList_data()
{
    // fault selects the simulator failure to inject. messages holds prefixes of the expected
    // message texts in order. stored is the scan_log row count afterwards, and left is the
    // simulator's LogCount.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages"); // text starts
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("left"); // records the terminal keeps
    QTest::addColumn<QString>("counts"); // what the window shows after the box
    // Both simulated records are read and stored, and none is set aside.
    const QString both = QStringLiteral("2 data dibaca dari alat, 2 scan baru disimpan, 0 disisihkan");
    QTest::newRow("stored and cleared: the success report")
        << "" << QStringList{"Data berhasil diproses"} << 2 << 0 << both;
    QTest::newRow("terminal declines the clear: no success, said so")
        << "declineclear"
        << QStringList{"Data scan sudah disimpan, tetapi data di alat tidak terhapus (alat menolak menghapus data scan)"}
        << 2 << 2 << both;
    QTest::newRow("link lost during the clear: stored, not cleared, said so")
        << "clearlost"
        << QStringList{"Data scan sudah disimpan, tetapi data di alat tidak terhapus (Transfer data dengan alat terputus)"}
        << 2 << 2 << both;
    // The simulator is stopped before the click, so the port is configured but nothing answers. No
    // counts are shown.
    QTest::newRow("nothing listens: the reason")
        << "refused" << QStringList{"gagal koneksi ke alat\r\nAlat menolak koneksi"} << 0 << 2 << "";
    // SetDropAfterData(0) cuts the link right after the data, so the stored rows are rolled back.
    QTest::newRow("link dropped: rolled back") << "dropped" << QStringList{"Transfer data dengan alat terputus"} << 0
                                               << 2 << "";
    // 30,000 more records over a slow link, "Batal" clicked while they come.
    QTest::newRow("Batal during the read: nothing stored, nothing cleared")
        << "batal" << QStringList{"Pengunduhan dibatalkan: data scan tidak disimpan dan data di alat tidak dihapus"}
        << 0 << 30002 << "";
}

void tst_ScanLog::downloadFromTheScanList()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(int, stored);
    QFETCH(int, left);
    QFETCH(QString, counts);
    // Starts from an empty scan_log so that the count checked below comes from this download
    // alone.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
    SetAlatFingerMaker([] {
        auto dev = std::make_unique<NetFingerDevice>();
        dev->SetConnectTimeout(500);
        dev->SetReplyTimeout(500);
        return dev;
    });
    FingerDeviceSimulator sim;
    const quint16 port = sim.Start();
    sim.AddLog({QStringLiteral("400"), QDateTime(QDate(2024, 3, 7), QTime(7, 1))});
    sim.AddLog({QStringLiteral("401"), QDateTime(QDate(2024, 3, 7), QTime(7, 2))});
    // Points device 1 at the simulator's local port, which Start chose at run time.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_device SET ipaddress = '127.0.0.1', port = :p WHERE iddevice = 1"),
                  {{QStringLiteral("p"), QString::number(port)}});
    sim.SetDeclineClear(fault == "declineclear");
    // Every row other than "dropped" passes -1.
    sim.SetDropAfterData(fault == "dropped" ? 0 : -1);
    if (fault == "clearlost")
        sim.SetDropOnCommand(QStringLiteral("CLEAR_ATTLOG"), 1);
    // The stop comes after the port is written, so the address stays valid but the connection is
    // refused.
    if (fault == "refused")
        sim.Stop();
    QString seen; // the progress box's text when Batal was clicked
    if (fault == "batal") {
        // 30000 extra records plus the 2 added above gives the 30002 total that the progress text
        // must report.
        sim.AddLogs(30000, 300, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        sim.SetTcpEnabled(false);
        sim.SetLatency(20);
        // Polls every 5 ms for a visible QProgressDialog whose value is above zero, meaning
        // reading has begun. It then saves the label, clicks Batal, and stops and deletes the
        // timer so that it acts only once.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, poll, [poll, &seen] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QProgressDialog *>(w);
                if (!box || !box->isVisible() || box->value() <= 0)
                    continue;
                poll->stop();
                poll->deleteLater();
                seen = box->labelText();
                for (QPushButton *b : box->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Batal"))
                        QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        });
        poll->start(5);
    }
    TfrmDataScanLog *form = Buka();
    // The click returns only after the download and its messages are done, so every check below
    // sees the final state.
    QTest::mouseClick(form->btnAmbilScan, Qt::LeftButton);
    if (fault == "batal") {
        QVERIFY2(seen.endsWith(QStringLiteral(" dari 30002 data")), qPrintable(seen));
        // QTRY_VERIFY keeps polling until the simulator reports Enabled() again.
        QTRY_VERIFY(sim.Enabled());
        QVERIFY(!sim.Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
    }
    // The message count must match exactly. Each text is then checked only for its expected start,
    // because the tail carries detail.
    QCOMPARE(m_msg->Count(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(m_msg->Texts().at(i).startsWith(messages.at(i)), qPrintable(m_msg->Texts().at(i)));
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM scan_log"), ftInteger).toInt(), stored);
    // Skipped for "refused" because the simulator was stopped before the click.
    if (fault != "refused")
        QCOMPARE(sim.LogCount(), left);
    QCOMPARE(form->lblHasilUnduh->text(), counts);
    // Whatever the outcome, the action must return to its idle text and be enabled again.
    QCOMPARE(form->actAmbilScan->text(), QStringLiteral("Ambil Scan"));
    QVERIFY(form->actAmbilScan->isEnabled());
    SetAlatFingerMaker({});
    KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
}

void tst_ScanLog::setAsideRecordsShown()
{
    // One from the device on file, a later one from a device since removed.
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO scan_log_tolak (iddevice, nomor, waktu, diambil, alasan) VALUES "
        "(1, 'ABC', '2024-03-07 07:01:00', '2024-03-07 08:00:00', 'nomor karyawan tidak valid'), "
        "(7, '-5', '2024-02-30 07:02:00', '2024-03-08 08:00:00', NULL)"));
    TfrmDataScanLog *form = Buka();
    QStringList titles, rows;
    bool closed = false;
    // Runs when TfrmScanDitolak opens modally. It copies the headers and every cell of dsDaftar,
    // checks that the add, edit and delete buttons are hidden, then closes the list.
    OnModal<TfrmScanDitolak>([&](TfrmScanDitolak *list) {
        DataSetModel *m = list->dsDaftar;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->data(m->index(r, c)).toString();
            rows << row.join(QLatin1Char('|'));
        }
        QVERIFY(!list->btnTambah->isVisible() && !list->btnUbah->isVisible() && !list->btnHapus->isVisible());
        QTest::mouseClick(list->btnClose, Qt::LeftButton);
        closed = true;
    });
    QTest::mouseClick(form->btnScanDitolak, Qt::LeftButton);
    // Proves that the modal callback actually ran, so the comparisons below are not made against
    // empty lists.
    QVERIFY(closed);
    QCOMPARE(titles, (QStringList{"Alat", "Nomor", "Waktu", "Diambil", "Alasan"}));
    // The later-taken row comes first. Device 1 is shown by its name and the missing device 7 by
    // its number. Diambil is reformatted, Waktu is not, and a NULL reason leaves an empty last
    // cell.
    QCOMPARE(rows, (QStringList{"7|-5|2024-02-30 07:02:00|08 Mar 2024 08:00|",
                                "Mesin Sidik Jari 1|ABC|2024-03-07 07:01:00|07 Mar 2024 08:00|nomor karyawan tidak valid"}));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_msg->Texts(), QStringList());
    KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log_tolak"));
}

TfrmDataScanLog *tst_ScanLog::Buka()
{
    // The window is owned by qApp, and the QPointer lets cleanup delete it or notice that it is
    // already gone.
    m_form = CreateForm<TfrmDataScanLog>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1100, 650);
    m_form->show();
    // The range is set after OpenData and show. The overnight departure of 31 March is still
    // listed on 1 April because its line is dated 31 March.
    m_form->dtp1->setDate(QDate(2024, 3, 1));
    m_form->dtp2->setDate(QDate(2024, 3, 31));
    return m_form;
}

void tst_ScanLog::rowsOfTheRange_data()
{
    // An invalid QVariant leaves that condition on "all".
    QTest::addColumn<QVariant>("dept");
    QTest::addColumn<QVariant>("karyawan");
    QTest::addColumn<QString>("expected");
    // The 6 March line has no times and adds no rows. The 1 April line is outside the range.
    QTest::newRow("all: two rows per complete line, the overnight departure at its own date")
        << QVariant() << QVariant()
        << "K400 2024-03-05 07:02:00,K400 2024-03-05 15:03:00,K401 2024-03-31 21:58:00,K401 2024-04-01 06:04:00";
    // Department 1 is the department on 401's line, not the employee's own 42, so the condition is
    // checked against the line.
    QTest::newRow("the line's department") << QVariant(1) << QVariant()
                                           << "K401 2024-03-31 21:58:00,K401 2024-04-01 06:04:00";
    QTest::newRow("one employee") << QVariant() << QVariant(400) << "K400 2024-03-05 07:02:00,K400 2024-03-05 15:03:00";
}

void tst_ScanLog::rowsOfTheRange()
{
    QFETCH(QVariant, dept);
    QFETCH(QVariant, karyawan);
    QFETCH(QString, expected);
    TfrmDataScanLog *f = Buka();
    if (dept.isValid()) {
        // The click toggles the all-departments box before a single department is set.
        f->chkOptAllDepartemen->click();
        f->SetDepartemen(dept, QStringLiteral("x"));
    }
    if (karyawan.isValid()) {
        f->chkOptAllKaryawan->click();
        f->SetKaryawan(karyawan, QStringLiteral("x"));
    }
    // The filter action runs the query. All rows are then read from qryDaftar as "nik date time".
    f->actFilter->trigger();
    QStringList rows;
    for (f->qryDaftar->First(); !f->qryDaftar->Eof(); f->qryDaftar->Next())
        rows << f->qryDaftar->FieldByName(QStringLiteral("nik"))->AsString() + QLatin1Char(' ') +
                    f->qryDaftar->FieldByName(QStringLiteral("tanggal"))->AsDateTime().date().toString(Qt::ISODate) +
                    QLatin1Char(' ') + f->qryDaftar->FieldByName(QStringLiteral("jam"))->AsString();
    QCOMPARE(rows.join(QLatin1Char(',')), expected);
    QCOMPARE(m_msg->Texts(), QStringList());
}

void tst_ScanLog::printedList()
{
    TfrmDataScanLog *f = Buka();
    // The filter must have created FLaporan before it can be inspected.
    f->actFilter->trigger();
    QVERIFY(f->FLaporan);
    QCOMPARE(f->FLaporan->Alias, QStringLiteral("DataScan"));
    RenderedReport printed;
    f->FLaporan->ShowFor = srPrint;
    // The handler keeps the rendered report in printed so that it can be checked and exported.
    f->FLaporan->PrintHandler = [&](const RenderedReport &r, const QString &) { printed = r; };
    f->FLaporan->Execute();
    QVERIFY2(printed.Warnings.isEmpty(), qPrintable(printed.Warnings.join("; ")));
    const QString pdf = QDir::temp().filePath(QStringLiteral("scanlog.pdf"));
    ReportExport::ToPdf(printed, pdf);
    QProcess p;
    // pdftotext -layout writes the PDF's text to standard output, where the expected strings are
    // searched for.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // "Jumlah scan: 4" matches the four rows of the unfiltered range.
    for (const char *expected : {"Data Scan Karyawan", "K400", "Sari", "07:02:00", "06:04:00", "Jumlah scan: 4"})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(QLatin1String(expected), text)));
}

QTEST_MAIN(tst_ScanLog)
#include "tst_scanlog.moc"
