/*
 * Drives the schedule window and its line grid against a real database, then checks the stored
 * rows with SQL after each action. initTestCase opens the database, loads the procedure script and
 * sets full rights. init then reseeds the same departments, employees and shifts before every
 * test, and gives it a fresh message stub. Tests queue answers on that stub before the action that
 * asks. They then compare the texts it recorded, the dataset state and the table contents. The
 * helpers open the window for department 42 and point it at employee 10's March 2024 lines, which
 * most tests use as their starting point.
 */
#include "JadwalProses.h"
#include "JadwalUnit.h"
#include "KyFunctions.h"
#include "KyScripts.h"
#include "ShiftUnit.h"
#include "attendancefixture.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "listgrid.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QToolButton>

using namespace AttendanceFixture;

/// The schedule window against the real schema: the generation of months
/// (next-day ends, posted lines rebuilt, scans reset, employee 1 left out),
/// the work list and department membership, the four ways a line gets a
/// shift, the day-off/shift exclusivity of new lines, posted lines, changes
/// in place in the line grid, and the filter's clean-up.
class tst_Jadwal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { Close(m_db); }
    void init();
    void cleanup();
    void prosesRebuildsTheMonths();
    void workListAndMembership();
    void shiftChosenForALine_data();
    void shiftChosenForALine();
    void newLineKeepsTheDayConsistent_data();
    void newLineKeepsTheDayConsistent();
    void lineWithoutShiftKeepsTheDay();
    void postedLineIsLeftAlone();
    void lineChangedInPlace_data();
    void lineChangedInPlace();
    void dayOffReplacesTheDayOnlyWhenSaved_data();
    void dayOffReplacesTheDayOnlyWhenSaved();
    void processedDaysOpenAgain_data();
    void processedDaysOpenAgain();
    void gridOpensEditorsOnlyInItsColumns();
    void dropDownsOfferTheLinesChoices();
    void filterDropsLinesWithoutADepartmentShift();
    void newLineNeedsDepartmentAndEmployee();
    void lookAtWindow();

private:
    // Creates and shows the window for a starting department, 42 by default. The window is kept in
    // m_form so that cleanup deletes it.
    TfrmJadwal *Buka(int IdDepartemen = 42);
    /// The window showing Ani's one morning line of 5 March 2024.
    TfrmJadwal *BukaSatuBaris();
    /// The window showing Ani's lines of March 2024 (null when she is not listed).
    TfrmJadwal *BukaMaret();
    /// Enters a new line for the shown employee on the date; Shift "" makes a day off.
    void BarisBaru(TfrmJadwal *f, const QDate &Tanggal, const QString &Shift);

    // Database name passed to Open when the test case starts and to Close when it ends.
    const QString m_db = QStringLiteral("tst_jadwal");
    // A guarded pointer lets BukaMaret tell whether a window is already open. It also makes
    // cleanup's delete do nothing once the window is gone.
    QPointer<TfrmJadwal> m_form;
    // Message stub made in init and deleted in cleanup. Answer queues replies to questions, and
    // Texts returns every message shown since.
    ScriptedMessages *m_msg = nullptr;
};

void tst_Jadwal::initTestCase()
{
    Open(m_db);
    // The generation calls sp_prosesjadwal_dep of the routine script.
    KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));
    // Sets kSemuaHak on menu indexes 7, 10 and 12 of the logged-in user, once, before any window
    // is created.
    for (int menu : {7, 10, 12})
        UserLogin.Hak[menu] = kSemuaHak;
}

void tst_Jadwal::init()
{
    // Empties the line, scan and shift tables and keeps only the lowest ids of employees,
    // positions and departments. It then seeds two departments, 42 and 43, and three employees.
    // Employee 10 is active in 42, 11 is inactive in 42, and 12 is active in 43. Department 42
    // gets shifts 1 to 3, where 2 and 3 have lewathari 1 and end on the next day. Department 43
    // gets shift 4. Employee 1 is moved into department 42 as an active employee.
    for (const char *sql :
         {"DELETE FROM att_jadwal_log", "DELETE FROM scan_log", "DELETE FROM att_shift",
          "DELETE FROM mst_karyawan WHERE idkaryawan > 1", "DELETE FROM mst_jabatan WHERE idjabatan > 2",
          "DELETE FROM mst_departemen WHERE iddepartemen > 2",
          "INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi'), (43, 'Satpam')",
          "INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen) VALUES (33, 'Juru Masak', 42)",
          "UPDATE mst_karyawan SET iddept = 42, statusaktif = 'aktif' WHERE idkaryawan = 1",
          "INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept, statusaktif) VALUES "
          "(10, '010', 'Ani', 33, 42, 'aktif'), (11, '011', 'Bambang', 33, 42, 'non aktif'), "
          "(12, '012', 'Citra', 33, 43, 'aktif')",
          "INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, lewathari, "
          "makspindahshift) VALUES (1, 'P', 'Pagi', 42, '07:00', '15:00', 0, 60), "
          "(2, 'M', 'Malam', 42, '22:15', '06:45', 1, 60), (3, 'N', 'Dini', 42, '23:00', '07:00', 1, 60), "
          "(4, 'S', 'Satpam', 43, '08:00', '16:00', 0, 60)"})
        KyDB->ExecSQL(QLatin1String(sql));
    // A new stub per test keeps queued answers and recorded texts from passing to the next test.
    m_msg = new ScriptedMessages;
}

void tst_Jadwal::cleanup()
{
    delete m_form.data();
    delete m_msg;
    // Clears any employee picker routine a test installed, so later tests get the default again.
    SetPilihKaryawanRoutine({});
    // Runs the deferred deletions posted while the window lived, before the next init reseeds the
    // tables.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TfrmJadwal *tst_Jadwal::Buka(int IdDepartemen)
{
    m_form = CreateForm<TfrmJadwal>(nullptr, qApp);
    // The starting department is set before OpenData opens the window's queries.
    m_form->FIdDepartemenAwal = IdDepartemen;
    m_form->OpenData();
    m_form->resize(1200, 700);
    m_form->show();
    return m_form;
}

TfrmJadwal *tst_Jadwal::BukaSatuBaris()
{
    // Adds one unposted line on 5 March for employee 10, using shift 1 of department 42.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                                 "iddepartemen, adajadwal, idkehadiran, posted) VALUES "
                                 "(10, '2024-03-05', 1, 'P', 'Pagi', 42, 1, 1, 0)"));
    TfrmJadwal *f = Buka();
    // Positions the window only once it is exposed; otherwise the helper returns null and the
    // caller's QVERIFY fails.
    return QTest::qWaitForWindowExposed(f) ? BukaMaret() : nullptr;
}

TfrmJadwal *tst_Jadwal::BukaMaret()
{
    // Reuses a window that is already open, and otherwise opens one for department 42.
    TfrmJadwal *f = m_form ? m_form.data() : Buka();
    // Null means employee 10 is not in the work list, so the caller's QVERIFY(f) stops the test.
    if (!f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10))
        return nullptr;
    // Both pickers get 1 March 2024 and the filter action reloads the line grid. For example, a
    // test that seeds lines on the 4th and 5th then expects RecordCount 2.
    f->dtp1->setDate(QDate(2024, 3, 1));
    f->dtp2->setDate(QDate(2024, 3, 1));
    f->actFilter->Execute();
    return f;
}

void tst_Jadwal::BarisBaru(TfrmJadwal *f, const QDate &Tanggal, const QString &Shift)
{
    // QCOMPARE and QVERIFY inside this void helper return only from the helper on failure. The
    // failure is recorded, but the calling test goes on running.
    f->actInsert->Execute();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QVERIFY(f->pnlDetail->isVisibleTo(f));
    f->qryDaftar->FieldByName(QStringLiteral("tanggal"))->SetValue(Tanggal);
    // An empty shift name stands for a day off. The "yes" answer is queued for the confirmation
    // that unticking Ada Jadwal asks, before the click that raises it.
    if (Shift.isEmpty()) {
        m_msg->Answer({true});
        f->chkadajadwal->click();
    } else {
        // Chooses the shift by its shown text, then calls cbxShiftClick directly so the choice
        // reaches the line as a user's pick would.
        f->cbxShift->setCurrentIndex(f->cbxShift->findText(Shift));
        f->cbxShiftClick();
    }
    f->btnPost->click();
}

void tst_Jadwal::prosesRebuildsTheMonths()
{
    // The seed has a posted 5 March line with idkehadiran 2 and note 'lama', and a posted May
    // line. It also has an unposted line on 6 March in department 43. Scans on 5 March and 2 May
    // are marked processed.
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, iddepartemen, adajadwal, idkehadiran, "
        "posted, keterangan) VALUES (10, '2024-03-05', 1, 'P', 42, 1, 2, 1, 'lama'), "
        "(10, '2024-05-02', 1, 'P', 42, 1, 1, 1, 'mei'), (10, '2024-03-06', 4, 'S', 43, 1, 1, 0, 'satpam')"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, proses) VALUES "
                                 "(10, '2024-03-05', '07:01', 1), (10, '2024-05-02', '07:01', 1)"));
    TfrmJadwal *f = Buka();
    // Employee 11 is inactive and 12 belongs to department 43, so only employees 10 and 1 are
    // listed.
    QCOMPARE(f->qryjadwal->RecordCount(), 2); // Ani and the administrator employee
    f->dtp1->setDate(QDate(2024, 3, 1));
    // dtp1Change moves the end picker one month after the start, so 1 March gives 1 April. The
    // generation then covers March and April.
    f->dtp1Change();
    QCOMPARE(f->dtp2->date(), QDate(2024, 4, 1));
    f->btnProses->click();
    // Joining the texts makes any message shown during the generation appear in the failure
    // output.
    QCOMPARE(m_msg->Texts().join('\n'), QString());

    const auto count = [](const char *where) {
        return Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE ") + QLatin1String(where)).toInt();
    };
    // Employee 10 gets one line per day per department shift: 31 days x 3 shifts = 93 in March,
    // and 30 x 3 = 90 in April.
    QCOMPARE(count("idkaryawan = 10 AND iddepartemen = 42 AND MONTH(tanggal) = 3"), 31 * 3);
    QCOMPARE(count("idkaryawan = 10 AND iddepartemen = 42 AND MONTH(tanggal) = 4"), 30 * 3);
    // Employee 1 is listed but gets no lines. The inactive employee 11 and the employee 12 of
    // department 43 get none either.
    QCOMPARE(count("idkaryawan IN (1, 11, 12)"), 0);
    // The posted line of March was rebuilt; May and the other department's line stay.
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', idkehadiran, posted, IFNULL(keterangan, '-')) FROM "
                                "att_jadwal_log WHERE idkaryawan = 10 AND tanggal = '2024-03-05' AND idshift = 1")),
             QStringLiteral("1|0|-"));
    QCOMPARE(count("keterangan IN ('mei', 'satpam')"), 2);
    // Scans come back in date order. The 5 March scan is reset to 0 by the generation, while the 2
    // May scan keeps 1.
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(proses ORDER BY tanggal) FROM scan_log")), QStringLiteral("0,1"));
    const QString waktu = QStringLiteral(
        "SELECT CONCAT_WS('|', jadwalmasuk, jadwalpulang) FROM att_jadwal_log WHERE idkaryawan = 10 "
        "AND tanggal = '%1' AND idshift = %2");
    // Shift 1 stays on its day. Shifts 2 and 3 end on the following date, crossing into April on
    // 31 March and into May on 30 April.
    QCOMPARE(Row(waktu.arg("2024-03-05").arg(1)), QStringLiteral("2024-03-05 07:00:00|2024-03-05 15:00:00"));
    QCOMPARE(Row(waktu.arg("2024-03-05").arg(2)), QStringLiteral("2024-03-05 22:15:00|2024-03-06 06:45:00"));
    QCOMPARE(Row(waktu.arg("2024-03-31").arg(3)), QStringLiteral("2024-03-31 23:00:00|2024-04-01 07:00:00"));
    QCOMPARE(Row(waktu.arg("2024-04-30").arg(2)), QStringLiteral("2024-04-30 22:15:00|2024-05-01 06:45:00"));
}

void tst_Jadwal::workListAndMembership()
{
    QString kondisi;
    // Records the condition the window builds for the picker. It returns employee 12 when called
    // with status 1, and key 0 otherwise.
    SetPilihKaryawanRoutine([&](const QString &, int status, const QString &k) {
        kondisi = k;
        TPilihan p;
        p.Key = status == 1 ? 12 : 0;
        return p;
    });
    TfrmJadwal *f = Buka();
    f->btnTambahKaryawan->click();
    // The picker is limited to employees not already in the department's work list.
    QVERIFY(kondisi.contains(QLatin1String("not in (select idkaryawan from daftarkaryawandepartement)")));
    QVERIFY(f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 12));
    // Adding employee 12 to the list does not yet change its stored department.
    QCOMPARE(Row(QStringLiteral("SELECT iddept FROM mst_karyawan WHERE idkaryawan = 12")), QStringLiteral("43"));

    f->dtp1->setDate(QDate(2024, 2, 1));
    f->dtp2->setDate(QDate(2024, 2, 1));
    // Running the generation moves employee 12 into department 42. It also makes 29 x 3 = 87 lines
    // for February 2024, a leap month.
    f->btnProses->click();
    QCOMPARE(Row(QStringLiteral("SELECT iddept FROM mst_karyawan WHERE idkaryawan = 12")), QStringLiteral("42"));
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idkaryawan = 12")),
             QString::number(29 * 3));

    QVERIFY(f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10));
    f->btnHapusKaryawan->click();
    // Removing employee 10 sets its stored department to 0 and takes it off the list.
    QCOMPARE(Row(QStringLiteral("SELECT iddept FROM mst_karyawan WHERE idkaryawan = 10")), QStringLiteral("0"));
    QVERIFY(!f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10));
}

void tst_Jadwal::shiftChosenForALine_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("grid code drop-down") << QStringLiteral("kode");
    QTest::newRow("detail shift lookup") << QStringLiteral("lookup");
    QTest::newRow("shift pick button") << QStringLiteral("pick");
    QTest::newRow("ticking Ada Jadwal on a day off") << QStringLiteral("adajadwal");
}

// Each path starts from a day off (idshift 0, adajadwal 0, idkehadiran 3) that already has an
// arrival. Every path must end with shift 2, its times, adajadwal 1 and idkehadiran 1.
void tst_Jadwal::shiftChosenForALine()
{
    QFETCH(QString, path);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, iddepartemen, adajadwal, "
                                 "idkehadiran, posted, jammasuk) VALUES (10, '2024-03-05', 0, 42, 0, 3, 0, "
                                 "'2024-03-05 07:00')"));
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    QCOMPARE(f->qryDaftar->RecordCount(), 1);
    if (path == QLatin1String("kode")) {
        // Calls the grid's code column handler with 2. The expected row below shows shift 2, "M",
        // as the result.
        f->dbgDetailColumns1UpdateData(2);
    } else if (path == QLatin1String("lookup")) {
        f->qryDaftar->Edit();
        f->cbxShift->setCurrentIndex(f->cbxShift->findText(QStringLiteral("Malam")));
        f->cbxShiftClick();
    } else {
        // OnModal registers the action for the next TfrmShift dialog: locate shift 2 and choose
        // it. Both remaining paths open that dialog.
        OnModal<TfrmShift>([](TfrmShift *s) {
            QVERIFY(s->qryDaftar->Locate(QStringLiteral("idshift"), 2));
            s->actPilih->Execute();
        });
        if (path == QLatin1String("pick")) {
            f->qryDaftar->Edit();
            f->btnCariShiftClick();
        } else {
            f->qryDaftar->Edit();
            // Ticking Ada Jadwal on a day-off line is expected to open the shift dialog, so the
            // day gets a shift.
            f->dbgDetailColumns5UpdateData(true);
        }
    }
    f->qryDaftar->Post();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', idshift, kodeshift, namashift, jadwalmasuk, jadwalpulang, "
                                "iddepartemen, adajadwal, idkehadiran) FROM att_jadwal_log WHERE idkaryawan = 10")),
             QStringLiteral("2|M|Malam|2024-03-05 22:15:00|2024-03-06 06:45:00|42|1|1"));
}

void tst_Jadwal::newLineKeepsTheDayConsistent_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("day");
    // The tuples follow the column list above: employee, date, idshift, kodeshift, adajadwal,
    // idkehadiran, posted.
    const QString libur = QStringLiteral("(10, '2024-03-05', 0, NULL, 0, 3, 0)");
    const QString pagi = QStringLiteral("(10, '2024-03-05', 1, 'P', 1, 1, 0)");
    const QString pagiPosted = QStringLiteral("(10, '2024-03-05', 1, 'P', 1, 1, 1)");
    // Each expected day is idshift:kodeshift:idkehadiran per line, ordered by idshift, with "-"
    // standing for a null code.
    QTest::newRow("shift line replaces the day off") << libur << QStringLiteral("Malam") << QStringList()
                                                     << QStringLiteral("2:M:1");
    QTest::newRow("second shift joins the first") << pagi << QStringLiteral("Malam") << QStringList()
                                                  << QStringLiteral("1:P:1,2:M:1");
    // Saving a day off asks for confirmation and leaves just one line, "0:-:3", in place of the
    // day's shift lines.
    QTest::newRow("day off replaces the shift lines")
        << pagi << QString() << QStringList{QStringLiteral("yakin tidak ada jadwal?")} << QStringLiteral("0:-:3");
    // The day already has a posted line, so the new line is refused with a message and the day
    // keeps its one line.
    QTest::newRow("posted day refuses a new line") << pagiPosted << QStringLiteral("Malam")
                                                   << QStringList{QStringLiteral("Data sudah diposting")}
                                                   << QStringLiteral("1:P:1");
}

void tst_Jadwal::newLineKeepsTheDayConsistent()
{
    QFETCH(QString, existing);
    QFETCH(QString, shift);
    QFETCH(QStringList, messages);
    QFETCH(QString, day);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, adajadwal, "
                                 "idkehadiran, posted) VALUES ") + existing);
    TfrmJadwal *f = Buka();
    QVERIFY(f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10));
    BarisBaru(f, QDate(2024, 3, 5), shift);
    QCOMPARE(m_msg->Texts(), messages);
    // The window returns to browsing in every case, including the refused one.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', idshift, IFNULL(kodeshift, '-'), idkehadiran) "
                                "ORDER BY idshift) FROM att_jadwal_log WHERE idkaryawan = 10")),
             day);
}

void tst_Jadwal::lineWithoutShiftKeepsTheDay()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, adajadwal, "
                                 "idkehadiran, posted) VALUES (10, '2024-03-05', 1, 'P', 1, 1, 0)"));
    TfrmJadwal *f = Buka();
    QVERIFY(f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10));
    f->actInsert->Execute();
    f->qryDaftar->FieldByName(QStringLiteral("tanggal"))->SetValue(QDate(2024, 3, 5));
    // Cleared without going through the day-off question: no shift at all.
    f->qryDaftar->FieldByName(QStringLiteral("adajadwal"))->SetValue(0);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral(" Shift  harus diisi")});
    // The refusal keeps the line in insert mode and writes nothing. The existing 1:P line stays as
    // it was.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', idshift, kodeshift)) FROM att_jadwal_log")),
             QStringLiteral("1:P"));
    // @@in_transaction is 0 once no transaction is open on the connection, so the refused post
    // left none behind.
    QCOMPARE(Row(QStringLiteral("SELECT @@in_transaction")), QStringLiteral("0"));
}

void tst_Jadwal::postedLineIsLeftAlone()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, adajadwal, "
                                 "idkehadiran, posted, jammasuk) VALUES (10, '2024-03-05', 1, 'P', 1, 1, 1, "
                                 "'2024-03-05 07:00'), (10, '2024-03-06', 1, 'P', 1, 1, 0, '2024-03-06 07:00')"));
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("tanggal"), QDate(2024, 3, 5)));
    f->actEdit->Execute();
    f->actDelete->Execute();
    // Both actions are refused on the posted line, and each shows its own message in the order
    // tried.
    QCOMPARE(m_msg->Texts(), (QStringList{QStringLiteral("Data sudah diposting tidak dapat diubah"),
                                          QStringLiteral("Data sudah diposting tidak dapat dihapus")}));
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);

    // A line posted behind the window's back is not overwritten by its edit.
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("tanggal"), QDate(2024, 3, 6)));
    // The line is marked posted in the table only, after the window loaded it as unposted.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_jadwal_log SET posted = 1 WHERE tanggal = '2024-03-06'"));
    f->qryDaftar->Edit();
    f->qryDaftar->FieldByName(QStringLiteral("keterangan"))->SetValue(QStringLiteral("ubah"));
    f->qryDaftar->Post();
    // Neither the note nor an extra row reaches the table: the count of lines stays 2.
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE keterangan IS NOT NULL")),
             QStringLiteral("0"));
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), QStringLiteral("2"));
}

void tst_Jadwal::lineChangedInPlace_data()
{
    QTest::addColumn<int>("posted");
    QTest::addColumn<QStringList>("edits"); // "field=value"; a check box takes 0 or 1
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("line");
    // The 5th's line as seeded. Rows expecting this one must leave the stored line unchanged.
    const QString pagi = QStringLiteral("1|P|Pagi|2024-03-05 07:00:00|2024-03-05 15:00:00|1|1|-");
    // The lowercase code "m" is expected to select shift 2, "M", with its times, and the note is
    // stored as typed.
    QTest::newRow("code takes the shift, note written as typed")
        << 0 << QStringList{QStringLiteral("kodeshift=m"), QStringLiteral("keterangan=lembur")} << QStringList()
        << QStringLiteral("2|M|Malam|2024-03-05 22:15:00|2024-03-06 06:45:00|1|1|lembur");
    // S belongs to department 43, so the code is not taken and the line keeps shift 1.
    QTest::newRow("code of no department shift leaves the line")
        << 0 << QStringList{QStringLiteral("kodeshift=S")} << QStringList() << pagi;
    // After the confirmation, every shift field is cleared, adajadwal becomes 0 and idkehadiran
    // becomes 3.
    QTest::newRow("unticking Ada Jadwal makes a day off")
        << 0 << QStringList{QStringLiteral("adajadwal=0")} << QStringList{QStringLiteral("yakin tidak ada jadwal?")}
        << QStringLiteral("0|-|-|-|-|0|3|-");
    QTest::newRow("attendance code through its handler")
        << 0 << QStringList{QStringLiteral("idkehadiran=7")} << QStringList()
        << QStringLiteral("1|P|Pagi|2024-03-05 07:00:00|2024-03-05 15:00:00|1|7|-");
    // Code 3 is what a day off carries, and a line with a shift keeps its code 1 instead.
    QTest::newRow("day-off code not offered for a scheduled line")
        << 0 << QStringList{QStringLiteral("idkehadiran=3")} << QStringList() << pagi;
    QTest::newRow("posted line refuses the change")
        << 1 << QStringList{QStringLiteral("keterangan=ubah")}
        << QStringList{QStringLiteral("Data sudah diposting tidak dapat diubah")} << pagi;
}

void tst_Jadwal::lineChangedInPlace()
{
    QFETCH(int, posted);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, messages);
    QFETCH(QString, line);
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                                 "jadwalmasuk, jadwalpulang, iddepartemen, adajadwal, idkehadiran, posted) VALUES "
                                 "(10, '2024-03-04', 1, 'P', 'Pagi', '2024-03-04 07:00', '2024-03-04 15:00', 42, 1, 1, "
                                 "0), (10, '2024-03-05', 1, 'P', 'Pagi', '2024-03-05 07:00', '2024-03-05 15:00', 42, 1, "
                                 "1, %1)")
                      .arg(posted));
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    QCOMPARE(f->qryDaftar->RecordCount(), 2);
    DataSetModel *model = f->dbgDaftar->GetDataSetModel();
    // The cursor starts on the 4th's line. Model row 1 is the 5th's, and the edits go there.
    QCOMPARE(f->qryDaftar->RecNo(), 1); // the edit moves the cursor to the 5th's line
    // The shift name column must not be editable in the grid.
    QVERIFY(!(model->flags(model->index(1, model->ColumnOf(QStringLiteral("namashift")))) & Qt::ItemIsEditable));
    if (posted == 0)
        m_msg->Answer({true});
    for (const QString &edit : edits) {
        const QString field = edit.section(QLatin1Char('='), 0, 0);
        const QString value = edit.section(QLatin1Char('='), 1);
        const QModelIndex cell = model->index(1, model->ColumnOf(field));
        // The check box column is set through CheckStateRole; every other field is set through the
        // default edit role.
        if (field == QLatin1String("adajadwal"))
            model->setData(cell, value == QLatin1String("1") ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        else
            model->setData(cell, value);
    }
    QCOMPARE(f->qryDaftar->RecNo(), 2);
    // CheckBrowseMode ends the pending edit, so the row read back afterwards shows what the edit
    // stored.
    f->qryDaftar->CheckBrowseMode();
    QCOMPARE(m_msg->Texts(), messages);
    QCOMPARE(Row(QStringLiteral(
                 "SELECT CONCAT_WS('|', idshift, IFNULL(kodeshift, '-'), IFNULL(namashift, '-'), "
                 "IFNULL(jadwalmasuk, '-'), IFNULL(jadwalpulang, '-'), adajadwal, idkehadiran, IFNULL(keterangan, '-')) "
                 "FROM att_jadwal_log WHERE idkaryawan = 10 AND tanggal = '2024-03-05'")),
             line);
}

void tst_Jadwal::dayOffReplacesTheDayOnlyWhenSaved_data()
{
    // The key column packs the key and its modifiers into one int, so Ctrl+S is Qt::CTRL |
    // Qt::Key_S.
    QTest::addColumn<bool>("yakin");     // the answer to "yakin tidak ada jadwal?"
    QTest::addColumn<int>("key");        // the key that ends the change (0: none)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("day");    // the day's lines afterwards: shift/scheduled/arrival
    // The day as seeded: shift 1 scheduled with arrival 06:55, and shift 2 scheduled with no
    // arrival.
    const QString asItWas = QStringLiteral("1/1/06:55,2/1/-");
    const QString tanya = QStringLiteral("yakin tidak ada jadwal?");
    // Moving up to the other line saves the unticked one. That leaves a single day-off line, and
    // shift 1's line is removed along with its arrival.
    QTest::newRow("moving to the next line saves the day off, the worked line gives way")
        << true << int(Qt::Key_Up) << QStringList{tanya} << QStringLiteral("0/0/-");
    QTest::newRow("Ctrl+S saves the day off") << true << int(Qt::CTRL | Qt::Key_S) << QStringList{tanya}
                                             << QStringLiteral("0/0/-");
    // Escape asks MsgBatalkanPerubahan, and the second queued answer accepts it. The change is
    // discarded and both lines stay.
    QTest::newRow("Esc cancels the change: the day as it was")
        << true << int(Qt::Key_Escape) << QStringList{tanya, MsgBatalkanPerubahan} << asItWas;
    QTest::newRow("Tidak keeps the line scheduled") << false << 0 << QStringList{tanya} << asItWas;
}

// Unticking "Ada Jadwal" on one of a day's two lines makes it a day off; the
// day's other line (worked, with its arrival) is deleted only by the save of
// the unticked line, in its transaction.
void tst_Jadwal::dayOffReplacesTheDayOnlyWhenSaved()
{
    QFETCH(bool, yakin);
    QFETCH(int, key);
    QFETCH(QStringList, messages);
    QFETCH(QString, day);
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, jadwalmasuk, jadwalpulang, "
        "jammasuk, iddepartemen, adajadwal, idkehadiran, posted) VALUES "
        "(10, '2024-03-05', 1, 'P', 'Pagi', '2024-03-05 07:00', '2024-03-05 15:00', '2024-03-05 06:55', 42, 1, 1, 0), "
        "(10, '2024-03-05', 2, 'M', 'Malam', '2024-03-05 22:15', '2024-03-06 06:45', NULL, 42, 1, 1, 0)"));
    const QString lines = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS('/', idshift, adajadwal, IFNULL(TIME_FORMAT(jammasuk, '%H:%i'), '-')) "
        "ORDER BY idshift) FROM att_jadwal_log WHERE idkaryawan = 10 AND tanggal = '2024-03-05'");
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    // The shift 2 line is the one unticked, and its save is what must remove shift 1's worked
    // line.
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idshift"), 2));
    ListGrid *grid = f->dbgDaftar;
    DataSetModel *model = grid->GetDataSetModel();
    grid->setFocus();
    // Model rows count from 0 and RecNo counts from 1, hence the minus one.
    grid->setCurrentIndex(model->index(f->qryDaftar->RecNo() - 1, model->ColumnOf(QStringLiteral("adajadwal"))));
    // The first answer goes to the day-off question. The second goes to the cancel prompt, which
    // only the Escape row raises.
    m_msg->Answer({yakin, true});
    QTest::keyClick(grid, Qt::Key_Space);
    // Nothing is written before the save: the worked line is still there.
    QCOMPARE(Row(lines), QStringLiteral("1/1/06:55,2/1/-"));
    if (key)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(m_msg->Texts(), messages);
    QCOMPARE(Row(lines), day);
    QCOMPARE(Row(QStringLiteral("SELECT @@in_transaction")), QStringLiteral("0"));
    // The grid shows what is stored.
    QCOMPARE(f->qryDaftar->RecordCount(), int(day.count(QLatin1Char(',')) + 1));
    // After a saved day off, the only line has idshift 0 and adajadwal 0. Otherwise the shift 2
    // line is still there and still ticked.
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("idshift"), day.startsWith(QLatin1Char('0')) ? 0 : 2));
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("adajadwal"))->AsInteger(), day.startsWith(QLatin1Char('0')) ? 0 : 1);
}

void tst_Jadwal::processedDaysOpenAgain_data()
{
    QTest::addColumn<QString>("change"); // a grid edit "field=value" of the 5th's line, "delete", "new 7"
    QTest::addColumn<QString>("lines");  // days whose lines keep their times
    QTest::addColumn<QString>("scans");  // scans still processed or flagged
    // Every scan flagged by the seed, for rows where nothing is reset.
    const QString semua = QStringLiteral("03 06:50,03 15:01,04 07:30,05 06:55,05 14:52,05 23:06,06 06:58,06 15:02,"
                                         "07 09:10,08 06:57,08 15:00,09 06:59");
    // Changing the 5th's line resets the scans of the 5th, 6th and 7th, including the 23:06 and
    // 09:10 strays. Scans of the 3rd, 4th, 8th and 9th stay flagged.
    const QString hari5 = QStringLiteral("03 06:50,03 15:01,04 07:30,08 06:57,08 15:00,09 06:59");
    // The lines of the 5th and 6th lose their times, while the hand-edited 4th keeps 07:30.
    QTest::newRow("shift changed in place") << QStringLiteral("kodeshift=m") << QStringLiteral("3,4,8,9") << hari5;
    QTest::newRow("line deleted") << QStringLiteral("delete") << QStringLiteral("3,4,8,9") << hari5;
    // A new line on the 7th resets the scans of the 6th, 7th and 8th, and clears the times of the
    // 6th's and 8th's lines.
    QTest::newRow("line made on a day off")
        << QStringLiteral("new 7") << QStringLiteral("3,4,5,9")
        << QStringLiteral("03 06:50,03 15:01,04 07:30,05 06:55,05 14:52,05 23:06,09 06:59");
    // A note change resets nothing, so every line keeps its time and every scan stays flagged.
    QTest::newRow("note changed") << QStringLiteral("keterangan=tukar") << QStringLiteral("3,4,5,6,8,9") << semua;
}

// A line changed, deleted or made after its day's scans were processed
// sends that day's scans and those of the days around it back to new,
// strays included, and clears the times of the lines around it (not those
// edited by hand), in one transaction with the line's write.
void tst_Jadwal::processedDaysOpenAgain()
{
    QFETCH(QString, change);
    QFETCH(QString, lines);
    QFETCH(QString, scans);
    // Each line holds its day's first scan; the 4th's was edited by hand.
    // 23:06 and 09:10 are strays.
    QStringList baris;
    // Lines exist on the 3rd, 4th, 5th, 6th, 8th and 9th, each with its first scan as jammasuk.
    // Only the 4th's line is marked manual, and the 7th has no line.
    for (const QString &w : QStringLiteral("03 06:50,04 07:30,05 06:55,06 06:58,08 06:57,09 06:59").split(QLatin1Char(',')))
        baris << QStringLiteral("(10, '2024-03-%1', 1, 'P', 'Pagi', '2024-03-%1 07:00', '2024-03-%1 15:00', "
                                "'2024-03-%1 %2', 42, 1, 1, %3)")
                     .arg(w.left(2), w.mid(3), w.startsWith(QLatin1String("04")) ? QStringLiteral("1") : QStringLiteral("0"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                                 "jadwalmasuk, jadwalpulang, jammasuk, iddepartemen, adajadwal, idkehadiran, manual) "
                                 "VALUES ") + baris.join(QLatin1Char(',')));
    QStringList scan;
    // Each scan is stored with masuk 1, pulang 0 and proses 1. The two strays carry proses 10, and
    // employee 12 has one scan on the 5th.
    for (const QString &w : QStringLiteral("03 06:50,03 15:01,04 07:30,05 06:55,05 14:52,06 06:58,06 15:02,"
                                           "08 06:57,08 15:00,09 06:59")
                                .split(QLatin1Char(',')))
        scan << QStringLiteral("(10, '2024-03-%1', '%2', 1, 0, 1)").arg(w.left(2), w.mid(3));
    scan << QStringLiteral("(10, '2024-03-05', '23:06', 1, 0, 10)") << QStringLiteral("(10, '2024-03-07', '09:10', 1, 0, 10)")
         << QStringLiteral("(12, '2024-03-05', '07:00', 1, 0, 1)");
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam, masuk, pulang, proses) VALUES ")
                  + scan.join(QLatin1Char(',')));
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    QVERIFY(f->qryDaftar->Locate(QStringLiteral("tanggal"), QDate(2024, 3, 5)));
    if (change == QLatin1String("delete")) {
        // The yes answers the delete confirmation.
        m_msg->Answer({true});
        f->actDelete->Execute();
    } else if (change.startsWith(QLatin1String("new "))) {
        BarisBaru(f, QDate(2024, 3, change.mid(4).toInt()), QStringLiteral("Pagi"));
    } else {
        DataSetModel *model = f->dbgDaftar->GetDataSetModel();
        const QModelIndex cell = model->index(f->qryDaftar->RecNo() - 1,
                                              model->ColumnOf(change.section(QLatin1Char('='), 0, 0)));
        model->setData(cell, change.section(QLatin1Char('='), 1));
        f->qryDaftar->CheckBrowseMode();
    }
    // Confirmation texts may appear here. Only a "harus" refusal would mean the change was not
    // saved.
    QCOMPARE(m_msg->Texts().filter(QStringLiteral("harus")), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Row(QStringLiteral("SELECT @@in_transaction")), QStringLiteral("0"));
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(DAY(tanggal) ORDER BY tanggal) FROM att_jadwal_log "
                                "WHERE idkaryawan = 10 AND jammasuk IS NOT NULL")),
             lines);
    // A scan counts as still processed or flagged while any of proses, masuk or pulang is
    // non-zero.
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(DATE_FORMAT(TIMESTAMP(tanggal, jam), '%d %H:%i') ORDER BY "
                                "tanggal, jam) FROM scan_log WHERE idkaryawan = 10 AND (proses <> 0 OR masuk <> 0 "
                                "OR pulang <> 0)")),
             scans);
    // Another employee's scans are not touched.
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('/', masuk, pulang, proses) FROM scan_log WHERE idkaryawan = 12")),
             QStringLiteral("1/0/1"));
}

void tst_Jadwal::gridOpensEditorsOnlyInItsColumns()
{
    TfrmJadwal *f = BukaSatuBaris();
    QVERIFY(f);
    ListGrid *grid = f->dbgDaftar;
    DataSetModel *model = grid->GetDataSetModel();
    grid->setFocus();

    grid->setCurrentIndex(model->index(0, model->ColumnOf(QStringLiteral("namashift"))));
    QTest::keyClick(grid, Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), grid); // a column outside the four opens no editor

    // The note column opens an editor inside the grid. Return then leaves the typed text in the
    // dataset, still in edit mode, until Post writes it.
    grid->setCurrentIndex(model->index(0, model->ColumnOf(QStringLiteral("keterangan"))));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("cuti"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    f->qryDaftar->Post();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT keterangan FROM att_jadwal_log WHERE idkaryawan = 10")),
             QStringLiteral("cuti"));
}

void tst_Jadwal::dropDownsOfferTheLinesChoices()
{
    TfrmJadwal *f = BukaSatuBaris();
    QVERIFY(f);
    ListGrid *grid = f->dbgDaftar;
    DataSetModel *model = grid->GetDataSetModel();
    // Opens the cell's editor with F2 and returns the visible combo box in the viewport, or null
    // when none is visible.
    const auto dropDown = [&](const char *field) -> QComboBox * {
        grid->setFocus();
        grid->setCurrentIndex(model->index(0, model->ColumnOf(QLatin1String(field))));
        QTest::keyClick(grid, Qt::Key_F2);
        // The editor now open (a closed one may wait for its deletion).
        for (QComboBox *combo : grid->viewport()->findChildren<QComboBox *>())
            if (combo->isVisible())
                return combo;
        return static_cast<QComboBox *>(nullptr);
    };
    const auto items = [](QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };

    // "Kode": the department's shift codes; the chosen one sets the line's shift and times.
    QComboBox *kode = dropDown("kodeshift");
    QVERIFY(kode);
    // Only department 42's codes are listed, in the order P, M, N. Department 43's S is absent.
    QCOMPARE(items(kode), (QStringList{"P", "M", "N"}));
    QTest::keyClicks(kode, "M");
    // QTRY_COMPARE runs the event loop until the typed choice reaches idshift, or until it times
    // out.
    QTRY_COMPARE(f->qryDaftar->FieldByName(QStringLiteral("idshift"))->AsInteger(), 2);
    f->qryDaftar->Post();
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', idshift, kodeshift, jadwalmasuk, jadwalpulang) FROM att_jadwal_log")),
             QStringLiteral("2|M|2024-03-05 22:15:00|2024-03-06 06:45:00"));

    // "Kehadiran|ID": the codes by name, only those for a scheduled line; the key is written.
    const QString hadir = Row(QStringLiteral("SELECT kehadiran FROM att_kehadiran WHERE idkehadiran = 7"));
    const QString libur = Row(QStringLiteral("SELECT kehadiran FROM att_kehadiran WHERE idkehadiran = 3"));
    QComboBox *kehadiran = dropDown("idkehadiran");
    QVERIFY(kehadiran);
    QVERIFY(items(kehadiran).contains(hadir));
    // The name of code 3 is expected to be absent from the list for a scheduled line.
    QVERIFY(!items(kehadiran).contains(libur));
    kehadiran->setCurrentIndex(kehadiran->findText(hadir));
    // setCurrentIndex does not emit activated; only user interaction does. The signal is therefore
    // sent by hand, as a user's choice would send it.
    Q_EMIT kehadiran->activated(kehadiran->currentIndex());
    QTRY_COMPARE(f->qryDaftar->FieldByName(QStringLiteral("idkehadiran"))->AsInteger(), 7);
    f->qryDaftar->Post();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT idkehadiran FROM att_jadwal_log")), QStringLiteral("7"));
}

void tst_Jadwal::filterDropsLinesWithoutADepartmentShift()
{
    // March holds a day off on the 1st and two department 43 lines on the 2nd and 3rd, only the
    // 3rd with an arrival. It also holds a department 42 line on the 4th. April holds one more day
    // off.
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, adajadwal, idkehadiran, jammasuk) "
        "VALUES (10, '2024-03-01', 0, NULL, 0, 3, NULL), (10, '2024-03-02', 4, 'S', 1, 1, NULL), "
        "(10, '2024-03-03', 4, 'S', 1, 1, '2024-03-03 08:00'), (10, '2024-03-04', 1, 'P', 1, 1, NULL), "
        "(10, '2024-04-01', 0, NULL, 0, 3, NULL)"));
    TfrmJadwal *f = BukaMaret();
    QVERIFY(f);
    // After the filter, the 1st and 2nd are gone from the table. The 3rd stays because it has an
    // arrival, and the 4th stays because it has a department shift.
    QCOMPARE(Row(QStringLiteral("SELECT GROUP_CONCAT(DAY(tanggal) ORDER BY tanggal) FROM att_jadwal_log "
                                "WHERE MONTH(tanggal) = 3")),
             QStringLiteral("3,4"));
    QCOMPARE(f->qryDaftar->RecordCount(), 2);
    // The April day off lies outside the filtered month and is kept.
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE MONTH(tanggal) = 4")), QStringLiteral("1"));
}

void tst_Jadwal::newLineNeedsDepartmentAndEmployee()
{
    // Department 0 starts the window with no department, so the first insert is refused.
    TfrmJadwal *f = Buka(0);
    f->actInsert->Execute();
    f->SetDepartemen(43);
    // Employee 12 is the only one in department 43. Once it is inactive, the switch to 42 and back
    // reloads an empty list, and the second insert is refused too.
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_karyawan SET statusaktif = 'non aktif' WHERE idkaryawan = 12"));
    f->SetDepartemen(42);
    f->SetDepartemen(43);
    f->actInsert->Execute();
    QCOMPARE(m_msg->Texts(), (QStringList{QStringLiteral(" Departemen  harus diisi"),
                                          QStringLiteral(" Tidak ada karyawan ! karyawan  harus diisi")}));
    // Both refusals leave the line grid browsing.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
}

// Saves screenshots of the processed grid and of insert mode to the temporary directory for
// viewing. The checks are only that both files save and that no message appears.
void tst_Jadwal::lookAtWindow()
{
    TfrmJadwal *f = Buka();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->qryjadwal->Locate(QStringLiteral("idkaryawan"), 10));
    f->dtp1->setDate(QDate(2024, 3, 1));
    f->dtp1Change();
    f->btnProses->click();
    // Calls the grid's cell click handler directly after the generation, before the first
    // screenshot.
    f->DBGridEh1CellClick();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-jadwal-browse.png"))));
    f->actInsert->Execute();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-jadwal-insert.png"))));
    f->btnCancel->click();
    QCOMPARE(m_msg->Texts(), QStringList());
}

QTEST_MAIN(tst_Jadwal)
#include "tst_jadwal.moc"
