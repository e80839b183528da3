/*
 * Tests the attendance review window TfrmDataPresensi and the free functions JamPulangManual and
 * BarisMerah against a scratch database that loads the stored routines once. Before every test,
 * att_jadwal_log and scan_log are emptied, the login gets full rights on menu 12 and the server
 * clock is pinned to 20 March 2024 10:00. Each test then writes its own lines through Line and
 * opens the window through Buka on a date range with department 42 chosen. ScriptedMessages
 * answers the window's questions in queued order and records every message shown. A test can
 * therefore check both the texts the user saw and what reached the tables, which Row reads back as
 * joined strings.
 */
#include "DataPresensiUnit.h"
#include "HitungPresensi.h"
#include "KyFunctions.h"
#include "KyReport.h"
#include "KyScripts.h"
#include "TypeUnit.h"
#include "reportexport.h"
#include "reportrenderer.h"
#include "ReviewRoutines.h"
#include "ShowRoutines.h"
#include "attendancefixture.h"
#include "AttendanceControls.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "scriptedmessages.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QToolButton>

using namespace AttendanceFixture;

/// The attendance review window: the matching with its question, transaction
/// and month, the posting toggle and its right, the reset, the hand edit with
/// its departure across midnight and its replacement of the scheduled line,
/// the delete that keeps the row, and the processing message.
class tst_Review : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { Close(m_db); }
    void init();
    void cleanup();
    void jamPulangManual_data();
    void jamPulangManual();
    void barisMerah_data();
    void barisMerah();
    void matchAsksOnlyBeforeTheRangeEnds_data();
    void matchAsksOnlyBeforeTheRangeEnds();
    void matchUsesMonthOfFirstDay();
    void matchErrorRolledBackAndAutocommitRestored();
    void postingToggles();
    void changesNeedTheEditRight_data();
    void changesNeedTheEditRight();
    void resetAsksAndClearsTimesAndScans_data();
    void resetAsksAndClearsTimesAndScans();
    void editStoresDepartureAndManual_data();
    void editStoresDepartureAndManual();
    void newLineReplacesScheduledLine();
    void refusedNewLineKeepsTheDay_data();
    void refusedNewLineKeepsTheDay();
    void departmentActionsWaitForAChoice();
    void deleteKeepsRowAndPostsIt();
    void prosesSaysDone();
    void printedList();
    void routinesArePlugged();
    void lookAtWindow();

private:
    TfrmDataPresensi *Buka(const QDate &Dari, const QDate &Sampai);
    static void Line(const QString &Tanggal, int IdShift, const QString &Masuk, const QString &Pulang, int Posted = 0,
                     int Manual = 0);

    const QString m_db = QStringLiteral("tst_review");
    QPointer<TfrmDataPresensi> m_form;
    ScriptedMessages *m_msg = nullptr;
};

void tst_Review::initTestCase()
{
    // Month names must be Indonesian for the texts compared below, such as "20 Maret 2024" in the
    // matching question.
    SetIndonesianDateNames();
    Open(m_db);
    // Loads the stored routines that matching and processing call; "$$" is the statement delimiter
    // of the script.
    KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));
    ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi')"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, iddept, statusaktif) "
                                 "VALUES (400, 'K400', 'Sari', 42, 'aktif')"));
    // Shift 11 runs overnight, from 22:00 to 06:00 with lewathari 1, which the tests of departures
    // after midnight rely on.
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, toleransi, "
        "terlambat, hitungminlembur, nilailembur, makspindahshift) VALUES (10, 'P', 'Pagi', 42, '07:00', '15:00', 0, 10, "
        "100, 30, 200, 60), (11, 'M', 'Malam', 42, '22:00', '06:00', 1, 10, 100, 30, 200, 60)"));
}

void tst_Review::init()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_jadwal_log"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM scan_log"));
    // Set again for each test because changesNeedTheEditRight lowers it.
    UserLogin.Hak[12] = kSemuaHak;
    // Pins "today" to 20 March, which decides whether matching asks its question.
    KyDB->SetServerTime(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    m_msg = new ScriptedMessages;
}

void tst_Review::cleanup()
{
    delete m_form.data();
    delete m_msg;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Inserts one scheduled line for employee 400 in department 42 with keterangan "catatan". An empty
// Masuk or Pulang becomes SQL NULL, and Posted and Manual fill their flags.
void tst_Review::Line(const QString &Tanggal, int IdShift, const QString &Masuk, const QString &Pulang, int Posted,
                      int Manual)
{
    const QString kode = IdShift == 11 ? QStringLiteral("M") : QStringLiteral("P");
    const QString mulai = IdShift == 11 ? QStringLiteral("22:00") : QStringLiteral("07:00");
    // The night shift's scheduled end is 06:00 on the next day, computed by the server with
    // DATE_ADD; any other shift ends at 15:00 on the same day.
    const QString akhir = IdShift == 11 ? QStringLiteral("DATE_ADD('%1 06:00', INTERVAL 1 DAY)").arg(Tanggal)
                                        : QStringLiteral("'%1 15:00'").arg(Tanggal);
    auto waktu = [](const QString &t) { return t.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + t + QLatin1Char('\''); };
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                                 "jadwalmasuk, jadwalpulang, jammasuk, jampulang, iddepartemen, adajadwal, idkehadiran, "
                                 "keterangan, manual, posted) VALUES (400, '%1', %2, '%3', 'x', '%1 %4', %5, %6, %7, 42, 1, "
                                 "1, 'catatan', %8, %9)")
                      .arg(Tanggal)
                      .arg(IdShift)
                      .arg(kode, mulai, akhir, waktu(Masuk), waktu(Pulang))
                      .arg(Manual)
                      .arg(Posted));
}

// Opens the window with its data loaded, sets the range and chooses department 42. Without a
// chosen department the actions that change lines stay disabled, as
// departmentActionsWaitForAChoice shows.
TfrmDataPresensi *tst_Review::Buka(const QDate &Dari, const QDate &Sampai)
{
    m_form = CreateForm<TfrmDataPresensi>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1200, 700);
    m_form->show();
    m_form->dtp1->setDate(Dari);
    m_form->dtp2->setDate(Sampai);
    m_form->PilihDepartemen(42);
    return m_form;
}

void tst_Review::jamPulangManual_data()
{
    QTest::addColumn<QTime>("masuk");
    QTest::addColumn<QTime>("pulang");
    QTest::addColumn<QDateTime>("expected");
    // A worked example: 22:00 in and 06:00 out on 5 March gives 6 March 06:00, equal times stay on
    // the 5th, and seconds are cut, so 16:00:45 becomes 16:00.
    const QDate d(2024, 3, 5);
    QTest::newRow("departure before arrival lies on the next day") << QTime(22, 0) << QTime(6, 0) << QDateTime(d.addDays(1), QTime(6, 0));
    QTest::newRow("departure equal to arrival stays on the day") << QTime(8, 0) << QTime(8, 0) << QDateTime(d, QTime(8, 0));
    QTest::newRow("seconds are dropped") << QTime(8, 0, 30) << QTime(16, 0, 45) << QDateTime(d, QTime(16, 0));
}

void tst_Review::jamPulangManual()
{
    QFETCH(QTime, masuk);
    QFETCH(QTime, pulang);
    QFETCH(QDateTime, expected);
    QCOMPARE(JamPulangManual(QDate(2024, 3, 5), masuk, pulang), expected);
}

void tst_Review::barisMerah_data()
{
    QTest::addColumn<QVariant>("masuk");
    QTest::addColumn<QVariant>("pulang");
    QTest::addColumn<bool>("merah");
    const QDateTime a(QDate(2024, 3, 5), QTime(8, 0));
    // A line is red when it has an arrival but no later departure; a line with no times at all is
    // not red.
    QTest::newRow("arrival without departure") << QVariant(a) << QVariant() << true;
    QTest::newRow("arrival equal to departure") << QVariant(a) << QVariant(a) << true;
    QTest::newRow("complete line") << QVariant(a) << QVariant(a.addSecs(3600)) << false;
    QTest::newRow("no times at all") << QVariant() << QVariant() << false;
}

void tst_Review::barisMerah()
{
    QFETCH(QVariant, masuk);
    QFETCH(QVariant, pulang);
    QFETCH(bool, merah);
    QCOMPARE(BarisMerah(masuk, pulang), merah);
}

void tst_Review::matchAsksOnlyBeforeTheRangeEnds_data()
{
    QTest::addColumn<QDate>("sampai");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("posted");
    // Today is 20 March. A range ending on the 20th is matched without asking, one ending on the
    // 21st asks first, and answering no leaves posted at 0 with no success message.
    QTest::newRow("range ends today: no question") << QDate(2024, 3, 20) << true << false << 1;
    QTest::newRow("range ends tomorrow, yes") << QDate(2024, 3, 21) << true << true << 1;
    QTest::newRow("range ends tomorrow, no leaves the data") << QDate(2024, 3, 21) << false << true << 0;
}

void tst_Review::matchAsksOnlyBeforeTheRangeEnds()
{
    QFETCH(QDate, sampai);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, posted);
    Line(QStringLiteral("2024-03-05"), 10, QString(), QString());
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), sampai);
    m_msg->Answer({answer});
    f->actMatchData->trigger();
    const QString question = QStringLiteral(" PENTING !! Sekarang tanggal 20 Maret 2024 belum akhir bulan, \r Melanjutkan "
                                            "proses akan memposting semua data sehingga data tidak dapat diubah.\r Yakin "
                                            "akan melanjutkan?");
    QCOMPARE(m_msg->Texts().contains(question), asked);
    QCOMPARE(Row(QStringLiteral("SELECT posted FROM att_jadwal_log")).toInt(), posted);
    QCOMPARE(m_msg->Texts().contains(QStringLiteral("Data berhasil dicocokkan")), posted == 1);
    // Whether matching ran or was declined, the connection is back in autocommit and the action is
    // enabled again.
    QCOMPARE(Row(QStringLiteral("SELECT @@autocommit")), QStringLiteral("1"));
    QVERIFY(f->actMatchData->isEnabled());
}

void tst_Review::matchUsesMonthOfFirstDay()
{
    // The range runs from 25 February to 10 March, yet only the February line gets posted, so
    // matching keeps to the month of the first day. The March lines stay unposted, including the
    // hand-typed one, whose arrival is kept.
    Line(QStringLiteral("2024-02-28"), 10, QString(), QString());
    Line(QStringLiteral("2024-03-05"), 10, QString(), QString());
    Line(QStringLiteral("2024-03-06"), 10, QStringLiteral("2024-03-06 07:00"), QStringLiteral("2024-03-06 15:00"), 0, 1);
    TfrmDataPresensi *f = Buka(QDate(2024, 2, 25), QDate(2024, 3, 10));
    m_msg->Answer({true});
    f->actMatchData->trigger();
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tanggal, ':', posted, ':', IFNULL(jammasuk, '-')) ORDER BY "
                                "tanggal) FROM att_jadwal_log")),
             QStringLiteral("2024-02-28:1:-,2024-03-05:0:-,2024-03-06:0:2024-03-06 07:00:00"));
}

void tst_Review::matchErrorRolledBackAndAutocommitRestored()
{
    Line(QStringLiteral("2024-03-05"), 10, QString(), QString());
    // A second rules row makes the routine's SELECT ... INTO fail.
    KyDB->ExecSQL(QStringLiteral("CREATE TABLE att_rules_simpan AS SELECT * FROM att_rules"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_rules (scanmasukawal) VALUES (5)"));
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 10));
    // No answer is queued because the range ends on 10 March, before today, so no question is
    // asked.
    f->actMatchData->trigger();
    // The rules are restored before the checks so that a failure here does not spoil later tests.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_rules"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_rules SELECT * FROM att_rules_simpan"));
    KyDB->ExecSQL(QStringLiteral("DROP TABLE att_rules_simpan"));
    QVERIFY(!m_msg->Texts().contains(QStringLiteral("Data berhasil dicocokkan")));
    QCOMPARE(m_msg->Texts().size(), 1); // the translated server error
    // The line stays unposted after the error.
    QCOMPARE(Row(QStringLiteral("SELECT posted FROM att_jadwal_log")), QStringLiteral("0"));
    QCOMPARE(Row(QStringLiteral("SELECT @@autocommit")), QStringLiteral("1"));
    QVERIFY(f->actMatchData->isEnabled());
}

void tst_Review::postingToggles()
{
    // The line starts out posted.
    Line(QStringLiteral("2024-03-05"), 10, QString(), QString(), 1);
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    // Each trigger flips posted on the current row and writes it to the table, so the second
    // trigger brings back 1.
    f->actPosting->trigger();
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("posted"))->AsInteger(), 0);
    f->actPosting->trigger();
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("posted"))->AsInteger(), 1);
    QCOMPARE(Row(QStringLiteral("SELECT posted FROM att_jadwal_log")), QStringLiteral("1"));
}

void tst_Review::changesNeedTheEditRight_data()
{
    QTest::addColumn<int>("hak");
    QTest::addColumn<bool>("boleh");
    QTest::newRow("open right only: the buttons that change lines are disabled") << int(haStatus) << false;
    QTest::newRow("open and edit rights: they can be used") << int(haStatus | haUbah) << true;
}

// Processing, reset and posting change the lines; a level without the edit
// right on the menu finds their buttons disabled, and clicking them changes
// nothing and says nothing.
void tst_Review::changesNeedTheEditRight()
{
    QFETCH(int, hak);
    QFETCH(bool, boleh);
    // One scan is processed and one is not; their flags show below that nothing reprocessed or
    // reset them.
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, masuk, proses) VALUES "
                                 "(400, '2024-03-05', '07:01', 1, 1), (400, '2024-03-05', '15:02', 0, 0)"));
    UserLogin.Hak[12] = THakSet::fromInt(hak);
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The window must be exposed for mouse clicks to reach the buttons.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    const QStringList tombol{QStringLiteral("btnProsesPresensi"), QStringLiteral("btnUlangPresensi"),
                             QStringLiteral("btnPosting")};
    for (const QString &name : tombol) {
        auto *b = f->findChild<QToolButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->isEnabled(), boleh);
    }
    // The edit action follows the same right as the three buttons.
    QCOMPARE(f->actEdit->isEnabled(), boleh);
    if (boleh)
        return;
    const QString sebelum = Row(QStringLiteral("SELECT CONCAT_WS('|', jammasuk, jampulang, posted) FROM att_jadwal_log"));
    // Three yes answers are queued so that any question would be answered; the empty Texts() below
    // proves that none was asked.
    m_msg->Answer({true, true, true});
    for (const QString &name : tombol)
        QTest::mouseClick(f->findChild<QToolButton *>(name), Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', jammasuk, jampulang, posted) FROM att_jadwal_log")), sebelum);
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(proses ORDER BY jam) FROM scan_log")), QStringLiteral("1,0"));
}

void tst_Review::resetAsksAndClearsTimesAndScans_data()
{
    QTest::addColumn<bool>("yakin");
    QTest::newRow("Ya clears the range") << true;
    QTest::newRow("Tidak leaves everything") << false;
}

// The reset asks first, saying how many lines lose their times and how many
// of them were typed by hand (counted from the table); then it clears the
// range's times, posted and manual lines too, and sends the scans back.
void tst_Review::resetAsksAndClearsTimesAndScans()
{
    QFETCH(bool, yakin);
    // In the range: a posted hand-typed line, a hand-corrected departure
    // ("lupa scan pulang"), a processed line, a hand-typed line without times.
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"), 1, 1);
    Line(QStringLiteral("2024-03-06"), 10, QStringLiteral("2024-03-06 07:00"), QStringLiteral("2024-03-06 15:30"), 0, 1);
    Line(QStringLiteral("2024-03-07"), 10, QStringLiteral("2024-03-07 06:58"), QStringLiteral("2024-03-07 15:05"));
    Line(QStringLiteral("2024-03-08"), 10, QString(), QString(), 0, 1);
    // The 15 March line and its scan lie outside the range of 1–10 March and must survive the
    // reset.
    Line(QStringLiteral("2024-03-15"), 10, QStringLiteral("2024-03-15 07:01"), QStringLiteral("2024-03-15 15:02"), 0, 1);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, proses) VALUES "
                                 "(400, '2024-03-05', '07:01', 1), (400, '2024-03-15', '07:01', 1)"));
    // Counts the lines in the range that have at least one time, narrowed further by kondisi.
    const auto hitung = [](const char *kondisi) {
        return Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE tanggal BETWEEN '2024-03-01' AND "
                                  "'2024-03-10' AND (jammasuk IS NOT NULL OR jampulang IS NOT NULL) AND ")
                   + QLatin1String(kondisi));
    };
    const QString baris = hitung("TRUE");
    const QString manual = hitung("manual = 1");
    // Three lines have times (5, 6 and 7 March), and two of them are hand-typed. The 8 March line
    // has no times and the 15th is outside the range.
    QCOMPARE(baris + QLatin1Char('/') + manual, QStringLiteral("3/2"));
    const QString semula = Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tanggal, ':', IFNULL(jammasuk, '-'), ':', "
                                              "IFNULL(jampulang, '-'), ':', posted, manual) ORDER BY tanggal) FROM "
                                              "att_jadwal_log"));
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 10));
    QVERIFY(QTest::qWaitForWindowExposed(f));
    m_msg->Answer({yakin});
    QTest::mouseClick(f->findChild<QToolButton *>(QStringLiteral("btnUlangPresensi")), Qt::LeftButton);
    // Exactly one confirmation is shown, and its text carries the counts found above.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Confirm});
    QCOMPARE(m_msg->Last(),
             QStringLiteral("Reset Presensi mengosongkan jam masuk dan jam pulang Sari dari 01 Maret 2024 sampai "
                            "10 Maret 2024: %1 baris, %2 di antaranya diisi manual.\r\nScan tanggal tersebut akan "
                            "diproses ulang. Yakin akan melanjutkan?")
                 .arg(baris, manual));
    const QString sesudah = Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(tanggal, ':', IFNULL(jammasuk, '-'), ':', "
                                               "IFNULL(jampulang, '-'), ':', posted, manual) ORDER BY tanggal) FROM "
                                               "att_jadwal_log"));
    if (!yakin) {
        QCOMPARE(sesudah, semula);
        QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(proses ORDER BY tanggal) FROM scan_log")), QStringLiteral("1,1"));
        return;
    }
    // After yes, every line in the range loses both times while posted and manual keep their
    // values (the last two digits). The 15 March line keeps its times.
    QCOMPARE(sesudah, QStringLiteral("2024-03-05:-:-:11,2024-03-06:-:-:01,2024-03-07:-:-:00,2024-03-08:-:-:01,"
                                     "2024-03-15:2024-03-15 07:01:00:2024-03-15 15:02:00:01"));
    // The 5 March scan is set back to 0 so it is processed again; the 15 March scan stays at 1.
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(proses ORDER BY tanggal) FROM scan_log")), QStringLiteral("0,1"));
    // The list is read again, so its current row shows the cleared arrival.
    QVERIFY(f->qryDaftar->FieldByName(QStringLiteral("jammasuk"))->IsNull());
}

void tst_Review::editStoresDepartureAndManual_data()
{
    QTest::addColumn<QTime>("masuk");
    QTest::addColumn<QTime>("pulang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("night: departure on the next day") << QTime(22, 0) << QTime(6, 0)
                                                      << QStringLiteral("2024-03-05 22:00:00|2024-03-06 06:00:00|1");
    QTest::newRow("arrival equal to departure on the day") << QTime(8, 0) << QTime(8, 0)
                                                            << QStringLiteral("2024-03-05 08:00:00|2024-03-05 08:00:00|1");
}

void tst_Review::editStoresDepartureAndManual()
{
    QFETCH(QTime, masuk);
    QFETCH(QTime, pulang);
    QFETCH(QString, expected);
    Line(QStringLiteral("2024-03-05"), 10, QString(), QString());
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Editing puts the dataset in Edit state and disables the shift search, so the edited line
    // keeps its shift.
    f->actEdit->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    QVERIFY(!f->btnCariShift->isEnabled());
    f->dtpJamMasuk->setTime(masuk);
    f->dtpJamPulang->setTime(pulang);
    // 22:00 to 06:00 is stored with the departure on 6 March, equal times stay on the 5th, and
    // manual becomes 1.
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', jammasuk, jampulang, manual) FROM att_jadwal_log")), expected);
    // A hand-edited line keeps its values through a later matching.
    m_msg->Answer({true});
    // The range ends on 31 March, after today, so the queued yes answers the matching question.
    f->actMatchData->trigger();
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', jammasuk, jampulang, manual) FROM att_jadwal_log")), expected);
}

void tst_Review::newLineReplacesScheduledLine()
{
    Line(QStringLiteral("2024-03-20"), 10, QString(), QString());
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    f->actInsert->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    // Fills the fields of a night-shift line on 20 March with adajadwal 0, on a day that already
    // holds a scheduled morning line.
    for (const auto &[name, value] : {std::pair{"idshift", QVariant(11)}, std::pair{"kodeshift", QVariant("M")},
                                      std::pair{"namashift", QVariant("Malam")}, std::pair{"iddepartemen", QVariant(42)},
                                      std::pair{"adajadwal", QVariant(0)}, std::pair{"idkehadiran", QVariant(1)},
                                      std::pair{"tanggal", QVariant(QDate(2024, 3, 20))}})
        f->qryDaftar->FieldByName(QLatin1String(name))->SetValue(value);
    f->dtpJamMasuk->setTime(QTime(22, 5));
    f->dtpJamPulang->setTime(QTime(6, 1));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // Only the new line remains: the scheduled shift 10 line of the same day is gone, and the
    // departure at 06:01 is stored on 21 March.
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', idkaryawan, tanggal, idshift, jammasuk, jampulang, "
                                "manual, adajadwal)) FROM att_jadwal_log")),
             QStringLiteral("400|2024-03-20|11|2024-03-20 22:05:00|2024-03-21 06:01:00|1|0"));
}

void tst_Review::refusedNewLineKeepsTheDay_data()
{
    QTest::addColumn<QVariant>("shift");
    QTest::addColumn<QString>("message");
    QTest::newRow("no shift: refused before anything is deleted") << QVariant() << QStringLiteral("Shift harus diisi");
    // A line of the night shift already stands on the day; the scheduled
    // morning line is deleted, then the write is refused as a duplicate.
    QTest::newRow("duplicate: the delete is rolled back") << QVariant(11) << QString();
}

void tst_Review::refusedNewLineKeepsTheDay()
{
    QFETCH(QVariant, shift);
    QFETCH(QString, message);
    Line(QStringLiteral("2024-03-20"), 10, QString(), QString());
    Line(QStringLiteral("2024-03-20"), 11, QString(), QString());
    // The day now holds the scheduled morning line and an unscheduled night line.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log SET adajadwal = 0 WHERE idshift = 11"));
    const QString before = Row(QStringLiteral("SELECT GROUP_CONCAT(idshift ORDER BY idshift) FROM att_jadwal_log"));
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    f->actInsert->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    f->qryDaftar->FieldByName(QStringLiteral("tanggal"))->SetValue(QDate(2024, 3, 20));
    f->qryDaftar->FieldByName(QStringLiteral("iddepartemen"))->SetValue(42);
    f->qryDaftar->FieldByName(QStringLiteral("idshift"))->SetValue(shift);
    f->btnPost->click();
    // Either way exactly one message appears: the missing-shift text, or the server's duplicate
    // error, whose text is not compared.
    QCOMPARE(m_msg->Count(), 1);
    if (!message.isEmpty())
        QCOMPARE(m_msg->Last(), message);
    // The dataset stays in Insert state, so the entry can still be corrected.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(idshift ORDER BY idshift) FROM att_jadwal_log")), before);
    // No transaction is left open after the refusal.
    QCOMPARE(Row(QStringLiteral("SELECT @@in_transaction")), QStringLiteral("0"));
}

void tst_Review::departmentActionsWaitForAChoice()
{
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, proses) VALUES (400, '2024-03-05', "
                                 "'07:01', 1)"));
    // Opened by hand rather than through Buka, so no department is chosen.
    m_form = CreateForm<TfrmDataPresensi>(nullptr, qApp);
    m_form->OpenData();
    m_form->show();
    m_form->dtp1->setDate(QDate(2024, 3, 1));
    m_form->dtp2->setDate(QDate(2024, 3, 10));
    // Filling the department list leaves no department chosen, and nothing
    // that acts on one may run.
    QCOMPARE(m_form->cbbdepartemen->currentIndex(), -1);
    // Disabled actions ignore trigger(), so these triggers must change nothing.
    for (QAction *a : {m_form->actMatchData, m_form->actUlangPresensi, m_form->actProsesPresensi, m_form->actPosting}) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        a->trigger();
    }
    // Calling the handlers directly also changes nothing, so the handlers themselves refuse to act
    // without a department.
    m_form->actmatchDataExecute();
    m_form->actUlangPresensiExecute();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', posted, jammasuk) FROM att_jadwal_log")),
             QStringLiteral("0|2024-03-05 07:01:00"));
    QCOMPARE(Row(QStringLiteral("SELECT proses FROM scan_log")), QStringLiteral("1"));

    m_form->PilihDepartemen(42);
    for (QAction *a : {m_form->actMatchData, m_form->actUlangPresensi, m_form->actProsesPresensi, m_form->actPosting})
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // The range ends on 10 March, before today, so matching runs without a question and posts the
    // line.
    m_form->actMatchData->trigger();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Data berhasil dicocokkan")});
    QCOMPARE(Row(QStringLiteral("SELECT posted FROM att_jadwal_log")), QStringLiteral("1"));
}

void tst_Review::deleteKeepsRowAndPostsIt()
{
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"));
    // Marks the line with code 5 and as hand-typed, so the delete below must reset both.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log SET idkehadiran = 5, manual = 1"));
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    m_msg->Answer({true});
    // One yes answers the delete confirmation.
    f->actDelete->trigger();
    // Deleting keeps the row: the times and keterangan are emptied, idkehadiran goes back to 1 and
    // manual to 0, posted is 1, and the list still shows the row.
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(jammasuk, '-'), IFNULL(jampulang, '-'), "
                                "CONCAT('[', keterangan, ']'), idkehadiran, manual, posted) FROM att_jadwal_log")),
             QStringLiteral("-|-|[]|1|0|1"));
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
}

void tst_Review::prosesSaysDone()
{
    // Shift 0 has no att_shift row. After processing, the test expects no line to be left and the
    // list to be empty.
    Line(QStringLiteral("2024-03-05"), 0, QString(), QString());
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    f->actProsesPresensi->trigger();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Proses Presensi Selesai")});
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), QStringLiteral("0"));
    // The list shows what the run left.
    QCOMPARE(f->qryDaftar->RecordCount(), 0);
}

void tst_Review::printedList()
{
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"));
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The report object exists once the window is open and is bound to the DataPresensi alias.
    QVERIFY(f->FLaporan);
    QCOMPARE(f->FLaporan->Alias, QStringLiteral("DataPresensi"));
    RenderedReport printed;
    f->FLaporan->ShowFor = srPrint;
    f->FLaporan->PrintHandler = [&](const RenderedReport &r, const QString &) { printed = r; };
    f->FLaporan->Execute();
    // The list prints the columns it has; nothing in the template is missing.
    QVERIFY2(printed.Warnings.isEmpty(), qPrintable(printed.Warnings.join(QStringLiteral("; "))));
    const QString pdf = QDir::temp().filePath(QStringLiteral("review-datapresensi.pdf"));
    ReportExport::ToPdf(printed, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The expected texts include the headings, both times, the note and the footer's row count of
    // 1.
    for (const char *expected : {"Data Presensi", "K400", "Sari", "07:01:00", "15:02:00", "Jadwal", "Presensi",
                                 "catatan", "Posting", "Jumlah baris: 1"})
        QVERIFY2(text.contains(QLatin1String(expected)),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(QLatin1String(expected), text)));
}

void tst_Review::routinesArePlugged()
{
    // After registration, each of the three routine names must be known to ShowRoutines.
    RegisterReviewRoutines();
    for (const char *name : {"_DataPresensi", "_DataScan", "_LaporanPresensi"})
        QVERIFY2(ShowRoutines::Has(QLatin1String(name)), name);
}

void tst_Review::lookAtWindow()
{
    // The lines are a posted morning line and an unposted, hand-typed night line without a
    // departure.
    Line(QStringLiteral("2024-03-05"), 10, QStringLiteral("2024-03-05 07:01"), QStringLiteral("2024-03-05 15:02"), 1);
    Line(QStringLiteral("2024-03-06"), 11, QStringLiteral("2024-03-06 22:00"), QString(), 0, 1);
    TfrmDataPresensi *f = Buka(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The employee list and the legend show only their own columns.
    QCOMPARE(f->dsKaryawan->columnCount(), 1);
    QCOMPARE(f->dsKaryawan->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nama Karyawan"));
    QStringList legend;
    for (int c = 0; c < f->dsDaftarDtl->columnCount(); ++c)
        legend << f->dsDaftarDtl->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(legend, (QStringList{"Kode", "Nama Shift", "Mulai", "Selesai"}));
    // Row 0, column 2 of the legend is the start of the first shift, 07:00.
    QCOMPARE(f->dsDaftarDtl->index(0, 2).data().toString(), QStringLiteral("07:00"));
    QCOMPARE(f->lblDari->text(), QStringLiteral("Bulan"));
    QVERIFY(f->findChild<QToolButton *>(QStringLiteral("btnOptLayout")));
    // The columns in their order, the times under their two headings.
    QStringList shown;
    // Columns are read in visual order through logicalIndex, so a moved section would change the
    // list.
    QHeaderView *titles = f->dbgDaftar->horizontalHeader();
    for (int v = 0; v < titles->count(); ++v)
        shown << f->dsDaftar->headerData(titles->logicalIndex(v), Qt::Horizontal).toString();
    QCOMPARE(shown, (QStringList{"Tanggal", "Kode", "Shift", "Jadwal|Masuk", "Jadwal|Pulang", "Presensi|Masuk",
                                 "Presensi|Pulang", "Keterangan", "Posting", "Isi Manual"}));
    // "Posting" and "Isi Manual" are check boxes.
    const int posted = f->dsDaftar->ColumnOf(QStringLiteral("posted"));
    // Row 0 is the posted 5 March line, so its Posting box is checked.
    QCOMPARE(f->dsDaftar->index(0, posted).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Saves a screenshot to the temp directory so the layout can be inspected.
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-review.png"))));
}

QTEST_MAIN(tst_Review)
#include "tst_review.moc"
