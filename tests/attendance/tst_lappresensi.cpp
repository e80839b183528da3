/*
 * Exercises the attendance report form TfrmLaporanPresensi and the LapPresensiSQL helpers against
 * a test database opened once per run. initTestCase adds a department, a position, two employees,
 * fingerprint rows and two shifts, and these stay for the whole run. init rebuilds the
 * att_jadwal_log lines of employee 400 before every test, so each test starts from the same eight
 * schedule lines. The SQL tests fill the temporary tables directly and read them back as joined
 * strings. The form tests open the window through Buka, pick a report, then prepare it and render
 * it to PDF.
 */
#include "KyFunctions.h"
#include "KyReport.h"
#include "TypeUnit.h"
#include "LapPresensiUnit.h"
#include "attendancefixture.h"
#include "datafield.h"
#include "dataset.h"
#include "reportexport.h"
#include "reportrenderer.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

using namespace AttendanceFixture;

/// The attendance reports: the lateness and overtime figures of the line
/// list (with early arrivals and early departures never fined or paid), the
/// day rule that keeps only attended lines, the resume's counts and its
/// threshold repair, the fingerprint list's department, the required
/// choices, and the three templates rendered to PDF.
class tst_LapPresensi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { Close(m_db); }
    void init();
    void cleanup();
    void dataPresensiLine_data();
    void dataPresensiLine();
    void attendedDayKeepsOnlyAttendedLines();
    void resumeCountsAndRepairsThresholds();
    void sidikJariListsPositionDepartment();
    void requiredChoices_data();
    void requiredChoices();
    void printed_data();
    void printed();
    void openedByRightOfLaporanPresensi_data();
    void openedByRightOfLaporanPresensi();

private:
    TfrmLaporanPresensi *Buka();
    const QString m_db = QStringLiteral("tst_lappresensi");
    QPointer<TfrmLaporanPresensi> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_LapPresensi::initTestCase()
{
    Open(m_db);
    // The form tests need the open right on the report menu; openedByRightOfLaporanPresensi swaps
    // the rights for its own case and puts them back.
    UserLogin.Hak[TfrmLaporanPresensi::IdMenuBuka] = kSemuaHak;
    // Templates are looked up relative to the KY_FIXTURES environment variable, so the printed
    // tests need it set.
    ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
    for (const char *sql : {
             "INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi')",
             "INSERT INTO mst_jabatan (idjabatan, nama, level, iddepartemen) VALUES (50, 'Juru Masak', 'Staf', 42)",
             "INSERT INTO mst_karyawan (idkaryawan, nik, nama, iddept, idjabatan, statusaktif, iddevice) VALUES "
             "(400, 'K400', 'Sari', 1, 50, 'aktif', 1), (401, 'K401', 'Tono', 42, 50, 'non aktif', 1)",
             "INSERT INTO mst_karyawan_detail (idkaryawan, idx, sidikjari) VALUES (400, 0, 'a'), (400, 1, 'b')",
             "INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, "
             "toleransi, terlambat, hitungminlembur, nilailembur, makspindahshift) VALUES "
             "(10, 'P', 'Pagi', 42, '07:00', '15:00', 0, 10, 100, 60, 2, 60), "
             "(11, 'S', 'Siang', 42, '15:00', '23:00', 0, 10, 100, 60, 2, 60)"})
        KyDB->ExecSQL(QLatin1String(sql));
}

void tst_LapPresensi::init()
{
    // Only the schedule lines are cleared; the rows inserted in initTestCase stay for every test.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_jadwal_log"));
    // (date, shift, code, arrival, departure, code of attendance, threshold)
    const char *lines[][7] = {
        {"2024-03-05", "10", "P", "'2024-03-05 06:40'", "'2024-03-05 16:59'", "1", "60"},
        {"2024-03-06", "10", "p", "'2024-03-06 07:05'", "'2024-03-06 14:50'", "1", "60"},
        {"2024-03-07", "10", "P", "'2024-03-07 07:00'", "'2024-03-07 15:00'", "1", "NULL"},
        {"2024-03-07", "11", "S", "NULL", "NULL", "1", "60"},
        {"2024-03-08", "10", "P", "NULL", "NULL", "2", "60"},
        {"2024-03-08", "11", "S", "NULL", "NULL", "2", "60"},
        {"2024-03-09", "11", "X", "'2024-03-09 15:00'", "'2024-03-09 23:00'", "1", "60"},
        {"2024-01-10", "10", "P", "'2024-01-10 07:00'", "'2024-01-10 15:00'", "1", "0"}};
    // Each arrival and departure already carries its quotes or is the bare word NULL, and the
    // threshold may be NULL or 0, so these are pasted into the SQL unquoted. The threshold fills
    // hitungminlembur, the value PerbaikiMinLembur repairs.
    for (const auto &l : lines) {
        // Shift 10 gets the 07:00–15:00 schedule and every other shift gets 15:00–23:00, matching
        // the att_shift rows.
        const bool pagi = QLatin1String(l[1]) == QLatin1String("10");
        KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                                     "jadwalmasuk, jadwalpulang, jammasuk, jampulang, iddepartemen, adajadwal, "
                                     "idkehadiran, toleransi, terlambat, hitungminlembur, nilailembur) VALUES (400, '%1', "
                                     "%2, '%3', 'Shift', '%1 %4', '%1 %5', %6, %7, 42, 1, %8, 10, 100, %9, 2)")
                          .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]),
                               pagi ? QStringLiteral("07:00") : QStringLiteral("15:00"),
                               pagi ? QStringLiteral("15:00") : QStringLiteral("23:00"), QLatin1String(l[3]),
                               QLatin1String(l[4]), QLatin1String(l[5]), QLatin1String(l[6])));
    }
    // Created fresh for each test so that Texts() holds only the messages of that test.
    m_msg = new ScriptedMessages;
}

void tst_LapPresensi::cleanup()
{
    // QPointer yields null once the form is gone, so tests that never opened a form delete nothing
    // here.
    delete m_form.data();
    delete m_msg;
    // Flushes objects scheduled with deleteLater so nothing from this test lives on into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the window on March 2024, so the January line of the fixture lies outside every range the
// form tests use.
TfrmLaporanPresensi *tst_LapPresensi::Buka()
{
    m_form = CreateForm<TfrmLaporanPresensi>(nullptr, qApp);
    m_form->resize(1200, 700);
    m_form->show();
    m_form->dtp1->setDate(QDate(2024, 3, 1));
    m_form->dtp2->setDate(QDate(2024, 3, 31));
    return m_form;
}

void tst_LapPresensi::dataPresensiLine_data()
{
    QTest::addColumn<QString>("tanggal");
    // In the first row, an arrival at 06:40 against 07:00 is 20 minutes early and a departure at
    // 16:59 against 15:00 is 119 minutes over. The expected 59 is 119 less the threshold of 60,
    // and 118 is 59 times the 2 stored in nilailembur. The early arrival brings no fine.
    QTest::addColumn<QString>("expected");
    // selisihmenitmasuk|keteranganmasuk|selisihmenitpulang|awallebihpulang|keteranganpulang|denda|lembur|kehadiran
    QTest::newRow("20 early, tolerance 10; 119 over, threshold 60")
        << "2024-03-05" << "10|Lebih Awal 20 Menit|59|119|Kelebihan 119 Menit|0|118|Masuk";
    // An arrival at 07:05 is 5 minutes late, inside the tolerance of 10, so it gets no text and no
    // fine. Leaving at 14:50 is 10 minutes early and earns neither overtime nor a fine.
    QTest::newRow("5 late within tolerance; 10 early departure")
        << "2024-03-06" << "-5||-50|-10|Pulang Awal 10 Menit|0|0|Masuk";
}

void tst_LapPresensi::dataPresensiLine()
{
    QFETCH(QString, tanggal);
    QFETCH(QString, expected);
    // Null department and employee filters take every line in March.
    LapPresensiSQL::IsiDataPresensi(QDate(2024, 3, 1), QDate(2024, 3, 31), QVariant(), QVariant());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', selisihmenitmasuk, keteranganmasuk, selisihmenitpulang, "
                                "awallebihpulang, keteranganpulang, ROUND(dendaketrelambatan), ROUND(nilailembur), "
                                "kehadiran) FROM DataPresensiTemp WHERE date(tanggal) = '%1'")
                     .arg(tanggal)),
             expected);
}

void tst_LapPresensi::attendedDayKeepsOnlyAttendedLines()
{
    // With department 42 and employee 400, on 7 March only the attended morning line survives and
    // the unattended night line is dropped. On 8 March both lines carry code 2 and no times, and
    // both stay with kehadiran "-".
    LapPresensiSQL::IsiDataPresensi(QDate(2024, 3, 1), QDate(2024, 3, 31), 42, 400);
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(date(tanggal), '/', idshift, '/', kehadiran) ORDER BY "
                                "tanggal, idshift) FROM DataPresensiTemp WHERE date(tanggal) IN ('2024-03-07', "
                                "'2024-03-08')")),
             QStringLiteral("2024-03-07/10/Masuk,2024-03-08/10/-,2024-03-08/11/-"));
    // The department comes out as Gizi, the department of the lines and of the position, although
    // Sari's own iddept is 1.
    QCOMPARE(Row(QStringLiteral("SELECT namadepartemen FROM DataPresensiTemp LIMIT 1")), QStringLiteral("Gizi"));
}

void tst_LapPresensi::resumeCountsAndRepairsThresholds()
{
    // The 7 March morning line has a NULL threshold and the January line has 0. After the repair
    // both are expected to hold 60, the hitungminlembur of shift 10.
    LapPresensiSQL::PerbaikiMinLembur();
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(hitungminlembur ORDER BY tanggal) FROM att_jadwal_log WHERE "
                                "tanggal IN ('2024-01-10', '2024-03-07') AND idshift = 10")),
             QStringLiteral("60,60"));
    LapPresensiSQL::IsiResume(QDate(2024, 3, 1), QDate(2024, 3, 31), QVariant(), QVariant());
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(LapPresensiSQL::SQLResume()));
    // There is one record because only employee 400 has lines in March.
    QCOMPARE(q->RecordCount(), 1);
    QStringList got;
    // terlambat stays 0 because the 6 March arrival, 5 minutes late, is inside the tolerance of
    // 10.
    for (const char *f : {"namadepartemen", "namakaryawan", "pagi", "siang", "sore", "malam", "tepatwaktu", "terlambat",
                          "lembur", "overtime"})
        got << q->FieldByName(QLatin1String(f))->AsString();
    // Lower-case "p" counts; code "X" does not; 119 minutes over a threshold of 60 is one overtime hour.
    QCOMPARE(got.join(QLatin1Char('|')), QStringLiteral("Gizi|Sari|3|0|0|0|3|0|1|1"));
}

void tst_LapPresensi::sidikJariListsPositionDepartment()
{
    // Three null filters list every active employee.
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(LapPresensiSQL::SQLSidikJari(QVariant(), QVariant(), QVariant())));
    QCOMPARE(q->RecordCount(), 2); // the built-in employee 1 and Sari; Tono is not active
    QVERIFY(q->Locate(QStringLiteral("idkaryawan"), 400));
    QCOMPARE(q->FieldByName(QStringLiteral("namadepartemen"))->AsString(), QStringLiteral("Gizi"));
    // Sari has two fingerprint rows, idx 0 and 1.
    QCOMPARE(q->FieldByName(QStringLiteral("jmlsidikjari"))->AsInteger(), 2);
    QCOMPARE(q->FieldByName(QStringLiteral("adasidikjari"))->AsInteger(), 1);
    // Filtering by department 1, Sari's own iddept, still leaves her out, so this filter matches
    // the department of her position (42), not iddept.
    std::unique_ptr<DataSet> dept(KyDB->GetROQuery(LapPresensiSQL::SQLSidikJari(1, QVariant(), QVariant())));
    QVERIFY(!dept->Locate(QStringLiteral("idkaryawan"), 400));
}

void tst_LapPresensi::requiredChoices_data()
{
    QTest::addColumn<int>("jenis");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::newRow("department") << 0 << "chkOptAllDepartemen" << "Departemen harus diisi";
    QTest::newRow("employee") << 2 << "chkOptAllKaryawan" << "Karyawan harus diisi";
    QTest::newRow("device for the fingerprint list") << 1 << "chkOptAllDevice" << "Device harus diisi";
}

void tst_LapPresensi::requiredChoices()
{
    QFETCH(int, jenis);
    QFETCH(QString, box);
    QFETCH(QString, message);
    TfrmLaporanPresensi *f = Buka();
    // jenis picks the report: 0 is the line list, 1 the fingerprint list and 2 the resume.
    f->mniLapDataPresensiClick(jenis == 1 ? f->mniLapSidikJari : jenis == 2 ? f->mniLapResume : f->mniLapDataPresensi);
    auto *chk = f->findChild<QCheckBox *>(box);
    QVERIFY(chk);
    // Unchecking the "all" box leaves that choice empty, which preparing must refuse with EAbort
    // and exactly one message.
    chk->click();
    QVERIFY_THROWS_EXCEPTION(EAbort, f->actPrepareDatasetExecute());
    QCOMPARE(m_msg->Texts(), QStringList{message});
}

void tst_LapPresensi::printed_data()
{
    QTest::addColumn<int>("jenis");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("line list") << 0
                               << QStringList{"Data Presensi", "Periode", "Sari", "Lebih Awal 20 Menit",
                                              "Kelebihan 119 Menit", "Pulang Awal 10 Menit"};
    QTest::newRow("resume") << 2 << QStringList{"Resume Finger Print", "Gizi", "Sari"};
    QTest::newRow("fingerprints") << 1 << QStringList{"Laporan Sidik Jari", "Juru Masak", "Sari"};
}

void tst_LapPresensi::printed()
{
    QFETCH(int, jenis);
    QFETCH(QStringList, texts);
    TfrmLaporanPresensi *f = Buka();
    f->mniLapDataPresensiClick(jenis == 1 ? f->mniLapSidikJari : jenis == 2 ? f->mniLapResume : f->mniLapDataPresensi);
    // Preparing must leave the report's template file in place before it is rendered.
    f->actPrepareDatasetExecute();
    QVERIFY(QFile::exists(f->Laporan()->FileName));
    RenderedReport printed;
    f->Laporan()->ShowFor = srPrint;
    // The handler keeps the rendered pages instead of sending them to a printer.
    f->Laporan()->PrintHandler = [&](const RenderedReport &r, const QString &) { printed = r; };
    f->Laporan()->Execute();
    // Warnings list template problems; any one of them fails the test and shows its text.
    QVERIFY2(printed.Warnings.isEmpty(), qPrintable(printed.Warnings.join("; ")));
    const QString pdf = QDir::temp().filePath(QStringLiteral("lappresensi-%1.pdf").arg(jenis));
    ReportExport::ToPdf(printed, pdf);
    QProcess p;
    // pdftotext must be on PATH; -layout keeps the columns in order and "-" sends the text to
    // standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &expected : texts)
        QVERIFY2(text.contains(expected), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(expected, text)));
}

QTEST_MAIN(tst_LapPresensi)
// The window opens for the right "Laporan Presensi" (13), whatever the level
// may do with the schedules (10).
void tst_LapPresensi::openedByRightOfLaporanPresensi_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Laporan Presensi") << 13 << true;
    QTest::newRow("Jadwal only") << 10 << false;
}

void tst_LapPresensi::openedByRightOfLaporanPresensi()
{
    QFETCH(int, menu);
    QFETCH(bool, opens);
    // The rights are put back before any check, so a failing comparison does not leave the login
    // with the reduced set.
    const THakAkses semula = UserLogin.Hak;
    ClearHakAkses(UserLogin.Hak);
    // The login gets only haStatus, on a single menu.
    UserLogin.Hak[menu] = THakSet(haStatus);
    const bool dibuka = TampilLaporanPresensi();
    UserLogin.Hak = semula;
    TfrmLaporanPresensi *form = nullptr;
    // The window is looked for among the top-level widgets because TampilLaporanPresensi returns
    // only a flag.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfrmLaporanPresensi *>(w))
            form = f;
    const bool ada = form != nullptr;
    // Deleted here because m_form does not track a window opened this way.
    delete form;
    QCOMPARE(dibuka, opens);
    QCOMPARE(ada, opens);
    QCOMPARE(m_msg->Texts(), opens ? QStringList() : QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

#include "tst_lappresensi.moc"
