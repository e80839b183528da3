/*
 * Tests the shift window TfrmShift through WindowTestOf, built with the database name tst_shift
 * and the Open and Close routines. Prepare empties the shift and schedule tables, trims employees,
 * positions and departments, and adds departments 42 and 43. It also plugs in a department pick
 * that records each search text and always answers 42 "Gizi", and Tidy unplugs it. Buka opens a
 * fresh window into m_form, and FillNew starts an insert and fills each field not skipped. Tests
 * then save, validate, delete, pick and screenshot through the window, and read the stored values
 * back with Row.
 */
#include "AttendanceControls.h"
#include "AttendanceRoutines.h"
#include "KyGuard.h"
#include "ShiftUnit.h"
#include "ShowRoutines.h"
#include "attendancefixture.h"
#include "datacontrols.h"
#include "datasetmodel.h"
#include "datafield.h"
#include "dataset.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QToolButton>

using namespace AttendanceFixture;

/// The shifts window: what a saved shift holds (the next-day rule included),
/// the required fields in their order, the department pick, empty
/// parameters saved as 0, and the shift pick with the schedule windows'
/// department condition.
class tst_Shift : public WindowTestOf<TfrmShift>
{
    Q_OBJECT
public:
    tst_Shift() : WindowTestOf(QStringLiteral("tst_shift"), Open, Close) {}

private Q_SLOTS:
    void savedShift_data();
    void savedShift();
    void typedNightShift_data();
    void typedNightShift();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void departmentPickedOnlyWhileEditing();
    void emptyParametersSavedAsZero_data();
    void emptyParametersSavedAsZero();
    void shiftInUseCanBeDeleted();
    void pickListsTheEmployeesDepartment();
    void routinesArePlugged();
    void lookAtWindow();

private:
    void Prepare() override;
    void Tidy() override;
    TfrmShift *Buka();
    /// A new row with every field but the ones named in Skip filled in.
    void FillNew(TfrmShift *f, const QStringList &Skip = {});

    // Filled by the pick routine set in Prepare. Cleared at the start of each Prepare.
    QStringList m_searches; // what the department pick was asked for
};

void tst_Shift::Prepare()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_jadwal_log"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_shift"));
    // Rows with an id of 1 or 2 and below are kept as the base data. Everything a test added is
    // removed.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan > 1"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan > 2"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_departemen WHERE iddepartemen > 2"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_departemen (iddepartemen, namadepartemen) VALUES (42, 'Gizi'), "
                                 "(43, 'Satpam')"));
    m_searches.clear();
    // Whatever text is searched, the answer is department 42, so a saved shift's iddepartemen is
    // 42 whenever the pick ran.
    SetPilihDepartemenRoutine([this](const QString &cari) {
        m_searches << cari;
        TPilihan p;
        p.Key = 42;
        p.Nama = QStringLiteral("Gizi");
        return p;
    });
}

void tst_Shift::Tidy()
{
    SetPilihDepartemenRoutine({});
}

TfrmShift *tst_Shift::Buka()
{
    m_form = CreateForm<TfrmShift>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1100, 650);
    m_form->show();
    return m_form;
}

void tst_Shift::FillNew(TfrmShift *f, const QStringList &Skip)
{
    // The insert action must leave qryDaftar in Insert state, or the typing below would not go
    // into a new row.
    f->actInsert->trigger();
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    const std::pair<DBEdit *, const char *> texts[] = {
        {f->edtKodeShift, "P"},          {f->edtNamaShift, "Pagi"},       {f->edtToleransi, "10"},
        {f->edtTerlambat, "1500.5"},     {f->edtNilaiLembur, "2500.75"}, {f->edtHitungMinLembur, "30"},
        {f->edtMaksPindahShift, "120"}};
    // Each edit is focused and fully selected before typing, so the typed text replaces any
    // default. Skip is matched against the edit's objectName.
    for (const auto &[edit, text] : texts) {
        if (Skip.contains(edit->objectName()))
            continue;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Clicking the button goes through the pick routine from Prepare, which sets department 42.
    if (!Skip.contains(QStringLiteral("btnDepartemen")))
        f->btnDepartemen->click();
    if (!Skip.contains(QStringLiteral("dtpJamMulai")))
        f->dtpJamMulai->setTime(QTime(7, 0));
    if (!Skip.contains(QStringLiteral("dtpJamSelesai")))
        f->dtpJamSelesai->setTime(QTime(15, 0));
}

void tst_Shift::savedShift_data()
{
    QTest::addColumn<QTime>("mulai");
    QTest::addColumn<QTime>("selesai");
    // ticked is the box's state just before saving. lewathari is what gets stored. For example,
    // 22:00 to 06:00 with the box clear is saved as 1, while 08:00 to 08:00 stays 0.
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("lewathari");
    QTest::newRow("night shift saved with the box clear crosses midnight") << QTime(22, 0) << QTime(6, 0) << false << 1;
    QTest::newRow("day shift saved with the box ticked keeps it") << QTime(7, 0) << QTime(15, 0) << true << 1;
    QTest::newRow("day shift with the box clear") << QTime(7, 0) << QTime(15, 0) << false << 0;
    QTest::newRow("end equal to the start leaves the box") << QTime(8, 0) << QTime(8, 0) << false << 0;
}

void tst_Shift::savedShift()
{
    QFETCH(QTime, mulai);
    QFETCH(QTime, selesai);
    QFETCH(bool, ticked);
    QFETCH(int, lewathari);
    TfrmShift *f = Buka();
    FillNew(f);
    f->mmoKeterangan->setPlainText(QStringLiteral("shift baru"));
    f->dtpJamMulai->setTime(mulai);
    f->dtpJamSelesai->setTime(selesai);
    // Setting the opposite state first makes the click land on ticked, so the change arrives
    // through a real click.
    f->chkLewatHari->setChecked(!ticked);
    f->chkLewatHari->click();
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    // Decimal parameters are stored with four places, so the typed 1500.5 reads back as 1500.5000.
    QCOMPARE(Row(QStringLiteral(
                 "SELECT CONCAT_WS('|', kodeshift, namashift, keterangan, iddepartemen, TIME_FORMAT(jammulai, '%H:%i'), "
                 "TIME_FORMAT(jamselesai, '%H:%i'), lewathari, toleransi, terlambat, hitungminlembur, nilailembur, "
                 "makspindahshift) FROM att_shift")),
             QStringLiteral("P|Pagi|shift baru|42|%1|%2|%3|10|1500.5000|30|2500.7500|120")
                 .arg(mulai.toString(QStringLiteral("HH:mm")), selesai.toString(QStringLiteral("HH:mm")))
                 .arg(lewathari));
    // After posting, the looked-up department name is available on the row.
    QCOMPARE(f->qryDaftar->FieldByName(QStringLiteral("namaDepartemen"))->AsString(), QStringLiteral("Gizi"));
}

void tst_Shift::typedNightShift_data()
{
    QTest::addColumn<QString>("mulai");
    QTest::addColumn<QString>("selesai");
    QTest::newRow("four digits each") << "2100" << "0700";
    QTest::newRow("with colons") << "21:00" << "7:00";
}

// The clerk types the hours into the empty time boxes and clicks Simpan
// (a button that takes no focus from the box).
void tst_Shift::typedNightShift()
{
    QFETCH(QString, mulai);
    QFETCH(QString, selesai);
    TfrmShift *f = Buka();
    // The window must be active before typing, or key clicks may not reach the time boxes.
    QVERIFY(QTest::qWaitForWindowActive(f));
    FillNew(f, {QStringLiteral("dtpJamMulai"), QStringLiteral("dtpJamSelesai")});
    f->dtpJamMulai->setFocus();
    QTest::keyClicks(f->dtpJamMulai, qPrintable(mulai));
    // Tab leaves the first box so that its typed time is committed before the second box gets
    // focus.
    QTest::keyClick(f->dtpJamMulai, Qt::Key_Tab);
    f->dtpJamSelesai->setFocus();
    QTest::keyClicks(f->dtpJamSelesai, qPrintable(selesai));
    QTest::mouseClick(f->btnPost, Qt::LeftButton);
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    // Both "0700" and "7:00" must store 07:00. Since 21:00 is later than 07:00, lewathari comes
    // out as 1.
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', TIME_FORMAT(jammulai, '%H:%i'), TIME_FORMAT(jamselesai, '%H:%i'), "
                                "lewathari) FROM att_shift")),
             QStringLiteral("21:00|07:00|1"));
}

void tst_Shift::requiredFieldsInOrder_data()
{
    // skip can leave several fields empty. message is the only one expected, for the first failing
    // check, and focus is where the window puts the cursor.
    QTest::addColumn<QStringList>("skip");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name, no department: the name first")
        << QStringList{"edtNamaShift", "btnDepartemen"} << "Shift harus diisi" << "edtNamaShift";
    QTest::newRow("no department: focus on the pick button")
        << QStringList{"btnDepartemen", "dtpJamMulai"} << "Departemen harus diisi" << "btnDepartemen";
    QTest::newRow("no start") << QStringList{"dtpJamMulai", "dtpJamSelesai"} << "Jam Mulai harus diisi"
                              << "dtpJamMulai";
    QTest::newRow("no end") << QStringList{"dtpJamSelesai"} << "Jam Selesai harus diisi" << "dtpJamSelesai";
}

void tst_Shift::requiredFieldsInOrder()
{
    QFETCH(QStringList, skip);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmShift *f = Buka();
    QVERIFY(QTest::qWaitForWindowActive(f));
    FillNew(f, skip);
    // The name is set to three spaces, so a name made only of blanks must count as missing.
    if (skip.contains(QStringLiteral("edtNamaShift"))) {
        f->edtNamaShift->setFocus();
        QTest::keyClicks(f->edtNamaShift, "   ");
    }
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{message});
    // A failed check keeps the row in Insert state, and the count below confirms that nothing was
    // saved.
    QCOMPARE(f->qryDaftar->State(), DataSetState::Insert);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_shift")), QStringLiteral("0"));
}

void tst_Shift::departmentPickedOnlyWhileEditing()
{
    // Shift 5 belongs to department 43, whose name is what the pick is then asked for.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_shift (idshift, namashift, iddepartemen, jammulai, jamselesai, "
                                 "makspindahshift) VALUES (5, 'Jaga', 43, '08:00', '16:00', 0)"));
    TfrmShift *f = Buka();
    QVERIFY(!f->btnDepartemen->isEnabled());
    // Called directly while browsing, the handler must not run the pick, so m_searches stays
    // empty.
    f->btnDepartemenClick();
    QCOMPARE(m_searches, QStringList());
    f->actEdit->trigger();
    QVERIFY(f->btnDepartemen->isEnabled());
    f->btnDepartemen->click();
    // In edit mode the pick is searched with the current department's name. Its answer, 42,
    // replaces 43 on save.
    QCOMPARE(m_searches, QStringList{"Satpam"});
    f->btnPost->click();
    QCOMPARE(Row(QStringLiteral("SELECT iddepartemen FROM att_shift")), QStringLiteral("42"));
}

void tst_Shift::emptyParametersSavedAsZero_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("saved");
    QTest::newRow("tolerance") << "edtToleransi" << "0|1500.5000|2500.7500|120";
    QTest::newRow("fine") << "edtTerlambat" << "10|0.0000|2500.7500|120";
    QTest::newRow("overtime value") << "edtNilaiLembur" << "10|1500.5000|0.0000|120";
    // Each row empties one parameter and expects 0 in its slot. Decimal fields read 0.0000.
    QTest::newRow("shift-change limit without a column default") << "edtMaksPindahShift" << "10|1500.5000|2500.7500|0";
}

// A parameter left empty, or emptied by the user, is saved as 0.
void tst_Shift::emptyParametersSavedAsZero()
{
    QFETCH(QString, emptied);
    QFETCH(QString, saved);
    TfrmShift *f = Buka();
    // FillNew skips the field, and the select-and-Delete below then clears anything the new row
    // had put there.
    FillNew(f, {emptied});
    auto *edit = f->findChild<DBEdit *>(emptied);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(f->qryDaftar->State(), DataSetState::Browse);
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', toleransi, terlambat, nilailembur, makspindahshift) FROM att_shift")),
             saved);
}

void tst_Shift::shiftInUseCanBeDeleted()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_shift (idshift, namashift, iddepartemen, makspindahshift) "
                                 "VALUES (5, 'Jaga', 43, 0)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, iddepartemen, idkehadiran) "
                                 "VALUES (1, '2024-02-05', 5, 43, 1)"));
    TfrmShift *f = Buka();
    // Scripts a yes to the confirmation, so the delete goes ahead.
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_shift")), QStringLiteral("0"));
    // The schedule line that refers to shift 5 stays after its shift is deleted.
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), QStringLiteral("1"));
}

// The schedule windows limit the pick to the department of the employee's
// position; the result carries the shift's values in their kinds.
void tst_Shift::pickListsTheEmployeesDepartment()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen) VALUES (33, 'Juru Masak', 42)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept, statusaktif) "
                                 "VALUES (2, '02', 'Budi', 33, 42, 'aktif')"));
    KyDB->ExecSQL(QStringLiteral(
        "INSERT INTO att_shift (idshift, kodeshift, namashift, keterangan, iddepartemen, jammulai, jamselesai, lewathari,"
        " toleransi, terlambat, hitungminlembur, nilailembur, makspindahshift) VALUES"
        " (1, 'P', 'Pagi', 'dapur', 42, '07:00', '15:00', 0, 10, 1500.5, 30, 2500.75, 120),"
        " (2, 'M', 'Malam', NULL, 42, '22:00', '06:00', 1, 5, 0, NULL, 0, 60),"
        " (3, 'P', 'Pagi Satpam', NULL, 43, '07:00', '15:00', 0, 0, 0, NULL, 0, 60)"));
    // Appended to the pick's query. It limits dpt.idDepartemen to the department of employee 2's
    // position, which is 33 and maps to 42. That lists shifts 1 and 2 and leaves out 3, which is
    // in 43.
    const QString kondisi = QStringLiteral(
        " AND dpt.`idDepartemen` = (SELECT j.`iddepartemen` FROM `mst_karyawan` k"
        " JOIN `mst_jabatan` j ON j.`idjabatan` = k.`idjabatan` WHERE k.`idkaryawan` = 2)");
    QStringList listed;
    // When the pick window opens modally, the callback lists every shift name and then chooses the
    // first row.
    OnModal<TfrmShift>([&](TfrmShift *f) {
        for (f->qryDaftar->First(); !f->qryDaftar->Eof(); f->qryDaftar->Next())
            listed << f->qryDaftar->FieldByName(QStringLiteral("namashift"))->AsString();
        f->qryDaftar->First();
        f->actPilih->Execute();
    });
    const TPilihan p = PilihShift(kondisi, QString());
    QCOMPARE(listed, (QStringList{"Pagi", "Malam"}));
    // Key comes back as the id in text form, and Nama holds the shift code, not its name.
    QCOMPARE(p.Key, QVariant(QStringLiteral("1")));
    QCOMPARE(p.Nama, QStringLiteral("P"));
    QCOMPARE(p.Value(QStringLiteral("namaShift")), QVariant(QStringLiteral("Pagi")));
    QCOMPARE(p.Value(QStringLiteral("keterangan")), QVariant(QStringLiteral("dapur")));
    QCOMPARE(p.Value(QStringLiteral("lewathari")), QVariant(0));
    QCOMPARE(p.Value(QStringLiteral("jammulai")), QVariant(QTime(7, 0)));
    QCOMPARE(p.Value(QStringLiteral("jamselesai")), QVariant(QTime(15, 0)));
    QCOMPARE(p.Value(QStringLiteral("toleransi")), QVariant(10));
    QCOMPARE(p.Value(QStringLiteral("hitungminlembur")), QVariant(30));
    QCOMPARE(p.Value(QStringLiteral("makspindahshift")), QVariant(120));
    // The stored 1500.5 comes back as the integer 1501, while nilailembur stays a four-place text.
    QCOMPARE(p.Value(QStringLiteral("terlambat")), QVariant(qlonglong(1501)));
    QCOMPARE(p.Value(QStringLiteral("nilailembur")), QVariant(QStringLiteral("2500.7500")));
}

void tst_Shift::routinesArePlugged()
{
    // Starting from an empty registry makes the count of exactly four reflect
    // RegisterAttendanceRoutines alone.
    ShowRoutines::Clear();
    RegisterAttendanceRoutines();
    QCOMPARE(ShowRoutines::Names().size(), 4);
    for (const char *name : {"_Shift", "_Kehadiran", "_PengaturanPresensi", "_DataDevice"})
        QVERIFY2(ShowRoutines::Has(QLatin1String(name)), name);
    // With Hak[7] emptied, Run must refuse and show MsgTidakBerhak. Hak[7] is then restored and
    // the registry cleared for the next tests.
    UserLogin.Hak[7] = THakSet();
    QVERIFY(!ShowRoutines::Run(QStringLiteral("_Shift"), 7));
    QCOMPARE(m_msg->Texts(), QStringList{MsgTidakBerhak});
    UserLogin.Hak[7] = kSemuaHak;
    ShowRoutines::Clear();
}

void tst_Shift::lookAtWindow()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, "
                                 "jamselesai, lewathari, makspindahshift) VALUES (1, 'P', 'Pagi', 42, '07:00', "
                                 "'15:00', 0, 60), (2, 'M', 'Malam', 42, '22:00', '06:00', 1, 60)"));
    TfrmShift *f = Buka();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // The shot is taken in edit mode with two shifts listed. Cancel afterwards leaves the window
    // out of edit mode before it is deleted.
    f->actEdit->trigger();
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-shift.png"))));
    f->btnCancel->click();
}

QTEST_MAIN(tst_Shift)
#include "tst_shift.moc"
