// The attendance file import against the real creation script: the stored
// column mapping, matching employees by their padded code, creating missing
// ones in department 2 with a schedule, storing and re-storing scans, and the
// failures that must leave nothing behind.

#include "AmbilPresensiFileUnit.h"
#include "AmbilPresensiGrid.h"
#include "ImportRoutines.h"
#include "KyDBModule.h"
#include "KyGuard.h"
#include "KyKunci.h"
#include "KyScripts.h"
#include "ShowRoutines.h"
#include "attendancefixture.h"
#include "scripteddialogs.h"
#include "scriptedmessages.h"
#include "testdb.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <dbconnection.h>

using namespace AttendanceFixture;

// Each test drives TfrmAmbilPresensiDariFile through its handlers, buttons and keys, with file
// answers and messages scripted, and then reads scan_log, mst_karyawan, att_jadwal_log and
// setambilfile back through plain SQL; init gives every test the same two shifts of department 2,
// one known employee and the NIK, TANGGAL, NAMA mapping.
class tst_Import : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every test and every _data function, so the data rows already see the
    // database, the procedures and the fixed server clock.
    void initTestCase()
    {
        Open(m_db);
        // The creation script's statements are split on "$$", so procedure bodies that hold
        // semicolons reach the server whole.
        KyDB->ExecScript(mmoSQLCreateProcedure(), QStringLiteral("$$"));
        // showRoutineNeedsTheRight empties this same entry and sets it back to kSemuaHak, so every
        // other test runs with it as set here.
        UserLogin.Hak[26] = kSemuaHak;
        // A fixed clock makes "today" the same in every run; badRowsRefusedByNumber_data derives
        // "next year" from it.
        KyDB->SetServerTime(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    }
    void cleanupTestCase() { Close(m_db); }
    // init runs before each test function and each of its data rows, and cleanup after; neither
    // may be skipped, since both own the form and the scripted services.
    void init();
    void cleanup();

    void importMatchesCreatesAndStores();
    void importTwiceStoresNoSecondCopy();
    void savedImportSaysWhatItStored();
    void mixedFileStoresWhatItAlwaysStored();
    // Each _data slot adds rows that Qt Test runs the slot of the same name with, between one init
    // and one cleanup per row.
    void departmentWithoutShiftLeavesNothing_data();
    void departmentWithoutShiftLeavesNothing();
    void largeFileStoresEveryScan_data();
    void largeFileStoresEveryScan();
    void progressBoxEndsWithItsStep_data();
    void progressBoxEndsWithItsStep();
    void anotherWriterHoldsTheDatabase();
    void incompleteMappingNamesEveryMissingItem_data();
    void incompleteMappingNamesEveryMissingItem();
    void fileSplitOnItsHeadersSeparator_data();
    void fileSplitOnItsHeadersSeparator();
    void failingImportLeavesNothing_data();
    void failingImportLeavesNothing();
    void differentMappingsImportNothing();
    void cellTextsAreStoredAsTyped();
    void mappingSavedFromSampleFile();
    void mappingTheImportWouldRefuseIsRefused();
    void headersAreNamesNeverStatements_data();
    void headersAreNamesNeverStatements();
    void mappingChosenByKeysIsUsed();
    void codeMatchedAsWrittenOrPadded();
    void xlsFileImported_data();
    void xlsFileImported();
    void refusedFileLeavesNothingToSave();
    void showRoutineNeedsTheRight();
    void badRowsRefusedByNumber_data();
    void badRowsRefusedByNumber();

private:
    // The default name makes successive calls in one test overwrite the same file; a data function
    // writing several rows' files must give each its own name.
    QString Tulis(const QByteArray &bytes, const QString &name = QStringLiteral("scan.csv"));
    /// Loads File on the data page and saves it; returns the messages shown.
    QStringList Impor(const QString &File);
    // Every row of the result joined with '|' and a NULL written as "NULL", so a compared row
    // tells NULL apart from an empty text.
    static QStringList Kolom(const QString &sql);
    /// The first line of each message: the saved import's counts follow it.
    static QStringList Judul(const QStringList &pesan)
    {
        QStringList out;
        for (const QString &p : pesan)
            out << p.section(QStringLiteral("\r\n"), 0, 0);
        return out;
    }
    // The first value of the query's result as an integer; tests use it only for COUNT(*).
    static int Jumlah(const QString &sql) { return KyDB->GetData(sql, ftInteger).toInt(); }
    // Sets the three items' file columns for MASUK and PULANG alike; nikPulang, when given,
    // replaces PULANG's NIK column only.
    static void Peta(const QString &nik, const QString &tgl, const QString &nama, const QString &nikPulang = {});

    // Also the name a second connection opens in anotherWriterHoldsTheDatabase.
    const QString m_db = QStringLiteral("tst_import");
    // Every file Tulis writes lands here, and the directory goes away with the test object.
    QTemporaryDir m_dir;
    // Both services are made anew in init and deleted in cleanup; tests read m_msg's Texts, Kinds,
    // Count and Last and queue file names through m_dlg->Answer.
    ScriptedMessages *m_msg = nullptr;
    ScriptedDialogs *m_dlg = nullptr;
    // A QPointer turns null if the form is deleted elsewhere, and delete on null does nothing, so
    // cleanup stays harmless either way.
    QPointer<TfrmAmbilPresensiDariFile> m_form;
};

void tst_Import::init()
{
    // Employee 1 is kept on purpose: tests count employees with idkaryawan > 1, and employee 1
    // must get no schedule.
    for (const char *sql : {"DELETE FROM scan_log", "DELETE FROM att_jadwal_log", "DELETE FROM att_shift",
                            "DELETE FROM mst_karyawan WHERE idkaryawan > 1"})
        KyDB->ExecSQL(QString::fromLatin1(sql));
    // Shift 5 ends the same day; shift 6 has lewathari = 1 and ends at 07:00 the next day; both
    // belong to department 2, where the import puts new employees.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, "
                                 "lewathari) VALUES (5, 'P', 'Pagi', 2, '07:00:00', '15:00:00', 0), "
                                 "(6, 'M', 'Malam', 2, '23:00:00', '07:00:00', 1)"));
    // The known employee's code is stored padded to nine characters and sits in department 1; a
    // file code "123" matches it.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES "
                                 "(10, '000000123', 'Budi Lama', 'aktif', 1)"));
    // The mapping both grids start from: item NIK from file column NIK, item TANGGAL JAM from
    // column TANGGAL, item NAMA from column NAMA.
    Peta(QStringLiteral("NIK"), QStringLiteral("TANGGAL"), QStringLiteral("NAMA"));
    m_msg = new ScriptedMessages;
    m_dlg = new ScriptedDialogs;
    // A new form for every test, so grid rows, a loaded sample or changed choices of an earlier
    // test never carry over.
    m_form = CreateForm<TfrmAmbilPresensiDariFile>(nullptr, qApp);
}

void tst_Import::cleanup()
{
    // The form goes first, before the services it showed its dialogs and messages through.
    delete m_form;
    delete m_dlg;
    delete m_msg;
}

QString tst_Import::Tulis(const QByteArray &bytes, const QString &name)
{
    QFile f(m_dir.filePath(name));
    // An unwritable fixture stops the whole run, since no test could mean anything without its
    // file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return f.fileName();
}

void tst_Import::Peta(const QString &nik, const QString &tgl, const QString &nama, const QString &nikPulang)
{
    const QStringList item{QStringLiteral("NIK"), QStringLiteral("TANGGAL JAM"), QStringLiteral("NAMA")};
    const QStringList masuk{nik, tgl, nama};
    // setambilfile holds one row per item, found by kolom_masuk1; kolom_masuk2 and kolom_pulang2
    // name the file columns. With Peta("NIK", "TANGGAL", "NAMA", "NAMA"), MASUK takes NIK from NIK
    // but PULANG takes it from NAMA; empty strings leave every item unchosen.
    for (int i = 0; i < 3; ++i)
        KyDB->ExecSQL(QStringLiteral("UPDATE setambilfile SET kolom_masuk2 = :m, kolom_pulang2 = :p WHERE kolom_masuk1 = :i"),
                      {{QStringLiteral("m"), masuk.at(i)},
                       {QStringLiteral("p"), i == 0 && !nikPulang.isEmpty() ? nikPulang : masuk.at(i)},
                       {QStringLiteral("i"), item.at(i)}});
}

QStringList tst_Import::Kolom(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    // A faulty query stops the run at once rather than giving an empty list that a comparison
    // would misread.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList row;
        // The record's column count, so any SELECT works, SELECT * included.
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

QStringList tst_Import::Impor(const QString &File)
{
    // The open dialog that the data page's load button shows answers with this path.
    m_dlg->Answer({File});
    // The save button acts on the shown page: on the settings page it saves the mapping, so the
    // data page must be chosen first.
    m_form->pgcAmbil->setCurrentWidget(m_form->tsAmbilPresensi);
    Guarded(m_form, [&] { m_form->btnPanggilFileDataClick(); });
    Guarded(m_form, [&] { m_form->btnSimpanClick(); });
    // Every message since the last Clear, those of the load included; tests that import twice
    // clear in between.
    return m_msg->Texts();
}

void tst_Import::importMatchesCreatesAndStores()
{
    // Known code 123, new code 456 on two rows and two days, and a row of empty cells.
    const QString file = Tulis("NIK,TANGGAL,NAMA\n"
                               "123,05/03/2024 07:02:00,Nama Di File\n"
                               "456,05/03/2024 08:00:00,Siti\n"
                               ",,\n"
                               "456,06/03/2024 15:01:30,Siti\n");
    // Only the first line of the message is compared; the counts after it are checked in
    // savedImportSaysWhatItStored.
    QCOMPARE(Judul(Impor(file)), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // The blank row was dropped from the grid; a known code keeps its name.
    QCOMPARE(m_form->strngrdDataAbsensi->rowCount(), 4);
    // Code 123 matches the padded stored code and keeps its stored name and department 1; code 456
    // becomes a new employee, padded to nine characters, with the file's name, in department 2.
    QCOMPARE(Kolom(QStringLiteral("SELECT nik, nama, statusaktif, iddept FROM mst_karyawan WHERE idkaryawan > 1 ORDER BY nik")),
             (QStringList{"000000123|Budi Lama|aktif|1", "000000456|Siti|aktif|2"}));
    // Every scan stored unprocessed, proses 0.
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, s.tanggal, s.jam, s.proses FROM scan_log s JOIN mst_karyawan k "
                                  "USING (idkaryawan) ORDER BY s.tanggal, s.jam")),
             (QStringList{"000000123|2024-03-05|07:02:00|0", "000000456|2024-03-05|08:00:00|0",
                          "000000456|2024-03-06|15:01:30|0"}));
    // The new employee got department 2's schedule for the thirteen months from March 2024.
    const QString baru = QStringLiteral("(SELECT idkaryawan FROM mst_karyawan WHERE nik = '000000456')");
    QVERIFY(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idkaryawan = ") + baru) > 0);
    QCOMPARE(Kolom(QStringLiteral("SELECT DATE_FORMAT(MIN(tanggal), '%Y-%m'), DATE_FORMAT(MAX(tanggal), '%Y-%m') "
                                  "FROM att_jadwal_log WHERE idkaryawan = ") + baru),
             QStringList{QStringLiteral("2024-03|2025-03")});
    // Only the new employee gets schedule lines; employee 1 and the known employee get none.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idkaryawan = 1")), 0);
    // The night shift's lines end at 07:00 on the day after the line's day.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idshift = 6 AND "
                                   "jadwalpulang <> TIMESTAMP(DATE(tanggal) + INTERVAL 1 DAY, '07:00:00')")),
             0);
    // The day shift's lines begin at 07:00 on the line's own day.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log WHERE idshift = 5 AND "
                                   "jadwalmasuk <> TIMESTAMP(DATE(tanggal), '07:00:00')")),
             0);
}

void tst_Import::importTwiceStoresNoSecondCopy()
{
    const QString file = Tulis("NIK,TANGGAL,NAMA\n123,05/03/2024 07:02:00,Budi\n789,05/03/2024 07:03:00,Ani\n");
    Impor(file);
    // Marks both scans processed, so the second import's return of them to their defaults can be
    // seen.
    KyDB->ExecSQL(QStringLiteral("UPDATE scan_log SET proses = 1, masuk = 1"));
    // The numbers, employees, days and times after the first import, which the second must not
    // change.
    const QStringList pertama = Kolom(QStringLiteral("SELECT absen, idkaryawan, tanggal, jam FROM scan_log ORDER BY absen"));
    m_msg->Clear();
    QCOMPARE(Judul(Impor(file)), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    QCOMPARE(Kolom(QStringLiteral("SELECT absen, idkaryawan, tanggal, jam FROM scan_log ORDER BY absen")), pertama);
    // The second import turns proses and masuk back to 0 on both scans instead of adding copies.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log WHERE proses = 0 AND masuk = 0")), 2);
    // The code that was new on the first import is matched on the second, not created again.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan WHERE nik = '000000789'")), 1);
}

// After the save the clerk reads how many scans were stored, new or again,
// how many rows were set aside, and where the scans are processed.
void tst_Import::savedImportSaysWhatItStored()
{
    // The file's first row repeats this stored scan of employee 10, so it counts as already there.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (absen, idkaryawan, tanggal, jam) VALUES (7, 10, '2024-03-05', '07:02:00')"));
    // Rows: 123 at 07:02 (stored before), 456 at 08:00 three times (once written without leading
    // zeros, the same time), 456 at 09:00. That makes 3 distinct scans, 2 new and 1 already there,
    // and 2 rows set aside as copies.
    const QStringList pesan = Impor(Tulis("NIK,TANGGAL,NAMA\n123,05/03/2024 07:02:00,Budi\n456,05/03/2024 08:00:00,Siti\n"
                                          "456,05/03/2024 08:00:00,Siti\n456,5/3/2024 8:00:00,Siti\n"
                                          "456,05/03/2024 09:00:00,Siti\n"));
    // One message only, of kind Info.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Info});
    // The first two paragraphs: the title, then the counts.
    QCOMPARE(pesan.first().section(QStringLiteral("\r\n\r\n"), 0, 1),
             QStringLiteral("Data Absensi Berhasil Disimpan\r\n\r\n3 scan disimpan: 2 baru, 1 sudah ada dan akan "
                            "diproses ulang.\r\n2 baris disisihkan karena sama dengan baris lain di file (karyawan, "
                            "tanggal dan jam yang sama)."));
    // The rest of the message names where the stored scans are processed.
    QVERIFY2(pesan.first().contains(QStringLiteral("\"Ambil Finger\"")) && pesan.first().contains(QStringLiteral("Data Presensi")),
             qPrintable(pesan.first()));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 3);
}

// A file mixing every kind of row: scans stored before (one processed), the
// same scan twice and three times, codes written as stored and padded, two
// unknown codes with several scans, and a row left blank. The stored scans
// and the rows set aside are those the import has always made of it.
void tst_Import::mixedFileStoresWhatItAlwaysStored()
{
    // An employee whose code is stored unpadded, as the file writes it.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES "
                                 "(11, '1002', 'Dewi', 'aktif', 1)"));
    // Scan 7 repeats a file row and is processed with a note; scan 8 repeats another row
    // unprocessed; scan 9 is on a day the file lacks and must stay as it is, note and flags
    // included.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (absen, idkaryawan, tanggal, jam, masuk, proses, keterangan) VALUES "
                                 "(7, 10, '2024-03-05', '07:02:00', 1, 1, 'x'), (8, 11, '2024-03-05', '16:00:00', 0, 0, NULL), "
                                 "(9, 10, '2024-03-04', '07:00:00', 1, 1, 'tetap')"));
    // Counting: 123 and 000000123 at 07:02 are one scan (scan 7); 1002 at 16:00 twice is one (scan
    // 8); 501 at 07:00 twice under two names is one; with 1002 next day, 501 at 15:00, 502 twice
    // and 123 next day that gives 8 distinct scans, 6 new, 2 stored before, and 3 rows set aside;
    // the empty row is neither.
    const QByteArray isi("NIK,TANGGAL,NAMA\n"
                         "123,05/03/2024 07:02:00,Budi\n"
                         "000000123,05/03/2024 07:02:00,Budi\n"
                         "1002,05/03/2024 16:00:00,Dewi\n"
                         "1002,05/03/2024 16:00:00,Dewi\n"
                         "1002,06/03/2024 07:01:00,Dewi\n"
                         "501,05/03/2024 07:00:00,Baru Satu\n"
                         "501,05/03/2024 07:00:00,Nama Lain\n"
                         "501,05/03/2024 15:00:00,Baru Satu\n"
                         "502,06/03/2024 23:00:00,Baru Dua\n"
                         ",,\n"
                         "502,07/03/2024 07:00:00,Baru Dua\n"
                         "123,06/03/2024 07:00:00,Budi\n");
    // A date that does not exist refuses the file whole.
    QVERIFY(Impor(Tulis(isi + "502,31/02/2024 08:00:00,Baru Dua\n")).first().contains(QStringLiteral("pada baris: 14\r\n")));
    // The refused file stored nothing: still the three scans of the setup.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 3);
    // And no employee was created: still employees 1, 10 and 11.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan")), 3);
    m_msg->Clear();
    const QString baik = Tulis(isi, QStringLiteral("baik.csv"));
    // The same rows without the impossible date.
    const QStringList pesan = Impor(baik);
    QCOMPARE(pesan.first().section(QStringLiteral("\r\n\r\n"), 0, 1),
             QStringLiteral("Data Absensi Berhasil Disimpan\r\n\r\n8 scan disimpan: 6 baru, 2 sudah ada dan akan "
                            "diproses ulang.\r\n3 baris disisihkan karena sama dengan baris lain di file (karyawan, "
                            "tanggal dan jam yang sama)."));
    // The two unknown codes become employees of department 2; 501 takes the name of its first row.
    QCOMPARE(Kolom(QStringLiteral("SELECT nik, nama, iddept FROM mst_karyawan WHERE idkaryawan > 11 ORDER BY nik")),
             (QStringList{"000000501|Baru Satu|2", "000000502|Baru Dua|2"}));
    // Stored scans keep their numbers and return to their defaults; new ones get new numbers.
    QCOMPARE(Kolom(QStringLiteral("SELECT IF(s.absen <= 9, s.absen, 'baru'), k.nik, s.tanggal, s.jam, s.masuk, s.pulang, "
                                  "s.proses, IFNULL(s.keterangan, '-') FROM scan_log s JOIN mst_karyawan k USING (idkaryawan) "
                                  "ORDER BY k.nik, s.tanggal, s.jam")),
             (QStringList{"9|000000123|2024-03-04|07:00:00|1|0|1|tetap", "7|000000123|2024-03-05|07:02:00|0|0|0|-",
                          "baru|000000123|2024-03-06|07:00:00|0|0|0|-", "baru|000000501|2024-03-05|07:00:00|0|0|0|-",
                          "baru|000000501|2024-03-05|15:00:00|0|0|0|-", "baru|000000502|2024-03-06|23:00:00|0|0|0|-",
                          "baru|000000502|2024-03-07|07:00:00|0|0|0|-", "8|1002|2024-03-05|16:00:00|0|0|0|-",
                          "baru|1002|2024-03-06|07:01:00|0|0|0|-"}));
}

// The refusal names every employee still without any schedule line and
// where each comes from, and the clerk's two ways out; an employee typed
// today has no department until the next login, which is said too.
void tst_Import::departmentWithoutShiftLeavesNothing_data()
{
    // Statements run before the import, joined by "; "; an empty string adds nothing.
    QTest::addColumn<QString>("karyawan"); // SQL adding employees before the import
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("disebut");
    QTest::addColumn<QStringList>("tidakDisebut");

    // The heading above the list of employees without any schedule line.
    const QString daftar = QStringLiteral("Karyawan berikut belum punya jadwal sama sekali:\r\n");
    const QString caraDua = QStringLiteral("2. Buat shift untuk departemen \"Karyawan\" di \"Presensi - Shift\".");
    const QString login = QStringLiteral("belum punya departemen sampai login berikutnya mengisinya dari jabatannya");
    // With no shifts at all, the known employee of department 1 has no schedule line and the
    // file's new code has none either: both are named with where each comes from, and the login
    // note is absent since neither lacks a department.
    QTest::newRow("a new code of the file and an employee of another department")
        << QString() << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n")
        << QStringList{QStringLiteral("Shift Masih Kosong pada departemen Karyawan. Tidak ada data yang disimpan.\r\n\r\n") +
                           daftar + QStringLiteral("000000123 - Budi Lama (departemen Administrasi)\r\n"
                                                   "000000456 - Siti (baru dari file ini)\r\n\r\n"),
                       QStringLiteral("membuat jadwal di departemen \"Karyawan\""),
                       QStringLiteral("1. Beri karyawan di atas jadwal: \"Jadwal Karyawan\", \"Proses Jadwal\""), caraDua,
                       QStringLiteral("Karyawan baru dari file ini belum ada di Data Karyawan")}
        << QStringList{login};
    // Employee 10 gets one schedule line, so it is no longer named; a new employee with idjabatan
    // but no iddept is named as having no department, and the login note appears.
    QTest::newRow("only known codes; an employee typed today has no department")
        << QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, iddepartemen) VALUES (10, '2024-03-01', 1); "
                          "INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, idjabatan) VALUES "
                          "(11, '000000777', 'Ani Baru', 'aktif', 1)")
        << QByteArray("NIK,TANGGAL,NAMA\n123,05/03/2024 08:00:00,Budi\n")
        << QStringList{daftar + QStringLiteral("000000777 - Ani Baru (belum punya departemen)\r\n\r\n"), caraDua, login}
        << QStringList{QStringLiteral("Budi Lama"), QStringLiteral("baru dari file ini")};
}

void tst_Import::departmentWithoutShiftLeavesNothing()
{
    QFETCH(QString, karyawan);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, disebut);
    QFETCH(QStringList, tidakDisebut);
    // No shift in any department, so no schedule can be made for anyone.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_shift"));
    // Qt::SkipEmptyParts makes the first row's empty string run no statement.
    for (const QString &sql : karyawan.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        KyDB->ExecSQL(sql);
    // Department included, so an employee given a department by the refused import would show
    // here.
    const QStringList awal = Kolom(QStringLiteral("SELECT idkaryawan, nik, IFNULL(iddept, '-') FROM mst_karyawan ORDER BY 1"));
    const int jadwal = Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log"));
    const QStringList pesan = Impor(Tulis(file));
    // The refusal is one Warning and the only message.
    QCOMPARE(pesan.size(), 1);
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Warning});
    for (const QString &teks : disebut)
        QVERIFY2(pesan.first().contains(teks), qPrintable(pesan.first() + QStringLiteral("\n--- lacks ---\n") + teks));
    for (const QString &teks : tidakDisebut)
        QVERIFY2(!pesan.first().contains(teks), qPrintable(teks));
    // No employee created, and none given a department.
    QCOMPARE(Kolom(QStringLiteral("SELECT idkaryawan, nik, IFNULL(iddept, '-') FROM mst_karyawan ORDER BY 1")), awal);
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
    // Schedule lines as before the import, the one of the second row included.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), jadwal);
}

// More scans than one part of the store: each part of many rows leaves gaps
// in the numbers of the de-duplicated scans. Every scan is stored, and the
// counts told are those found in scan_log. The files are made here:
// employees 1,000 and up, each with a schedule line, so that no schedule is
// generated; some scans stored before are found again.
void tst_Import::largeFileStoresEveryScan_data()
{
    QTest::addColumn<int>("scan");      // distinct scans of the file
    QTest::addColumn<int>("kali");      // the file holds them all this many times, one run after another
    QTest::addColumn<int>("kembarTiap"); // every n-th scan has a copy on the next line (0: none)
    QTest::addColumn<int>("tersimpan"); // of them stored before
    // The number of rows one part of the store takes, read from the import code, so the rows
    // follow any change to it.
    const int bagian = AmbilPresensiSimpan::kBarisPerBagian;
    // With a part of B rows, 5B/2 distinct scans, each once.
    QTest::newRow("2.5 parts of distinct scans") << bagian * 5 / 2 << 1 << 0 << 0;
    // B/2 distinct scans written three times over, the first 1000 stored before.
    QTest::newRow("every scan three times, some stored before") << bagian / 2 << 3 << 0 << 1000;
    // Fewer scans than one part, yet their numbers run past it.
    QTest::newRow("every third scan twice in a row, some stored before") << bagian * 9 / 10 << 1 << 3 << 1000;
}

void tst_Import::largeFileStoresEveryScan()
{
    QFETCH(int, scan);
    QFETCH(int, kali);
    QFETCH(int, kembarTiap);
    QFETCH(int, tersimpan);
    // Scan s belongs to employee 1000 + s % 1000.
    constexpr int kKaryawan = 1000;
    QStringList karyawan, jadwal;
    for (int k = 0; k < kKaryawan; ++k) {
        // Codes are written padded to nine digits, as the import pads them, so the file's unpadded
        // codes match them.
        karyawan << QStringLiteral("(%1, '%2', 'K%1', 'aktif', 1)").arg(1000 + k).arg(1000 + k, 9, 10, QLatin1Char('0'));
        // One schedule line each, so the import has no employee to give a schedule.
        jadwal << QStringLiteral("(%1, '2024-03-01', 1)").arg(1000 + k);
    }
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES ") +
                  karyawan.join(QLatin1Char(',')));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, iddepartemen) VALUES ") +
                  jadwal.join(QLatin1Char(',')));
    // Scan s: employee s % 1000, a minute apart per employee.
    const auto waktu = [](int s) {
        // Scan s falls s / 1000 minutes after midnight of the first day, so no two scans share
        // employee and time; scan 2345 is employee 1345 at 00:02.
        return QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(qint64(s / kKaryawan) * 60);
    };
    QByteArray isi("NIK,TANGGAL,NAMA\n");
    int baris = 0;
    // Whole runs of the distinct scans, kali times over; baris counts every line written.
    for (int u = 0; u < kali; ++u)
        for (int s = 0; s < scan; ++s)
            for (int n = kembarTiap > 0 && s % kembarTiap == 0 ? 2 : 1; n > 0; --n, ++baris)
                isi += QByteArray::number(1000 + s % kKaryawan) + ',' +
                       waktu(s).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1() + ",K\n";
    QStringList lama;
    for (int s = 0; s < tersimpan; ++s)
        lama << QStringLiteral("(%1, %2, '%3', '%4')")
                    .arg(s + 1)
                    .arg(1000 + s % kKaryawan)
                    .arg(waktu(s).date().toString(Qt::ISODate), waktu(s).time().toString(Qt::ISODate));
    if (!lama.isEmpty())
        KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (absen, idkaryawan, tanggal, jam) VALUES ") +
                      lama.join(QLatin1Char(',')));

    // The time is only printed; no limit is checked.
    QElapsedTimer jam;
    jam.start();
    const QStringList pesan = Impor(Tulis(isi, QStringLiteral("besar.csv")));
    qInfo("%d lines (part of %d rows): %lld ms", baris, AmbilPresensiSimpan::kBarisPerBagian,
          static_cast<long long>(jam.elapsed()));
    QCOMPARE(pesan.size(), 1);
    // The stored total, the new ones and the ones stored before, as the message tells them.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\r\n(\\d+) scan disimpan: (\\d+) baru, (\\d+) sudah ada")).match(pesan.first());
    QVERIFY2(m.hasMatch(), qPrintable(pesan.first()));
    const int disebut = m.captured(1).toInt(), baru = m.captured(2).toInt(), diganti = m.captured(3).toInt();
    // Told as stored: against the table.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), disebut);
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log WHERE absen > %1").arg(tersimpan)), baru);
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log WHERE absen <= %1").arg(tersimpan)), diganti);
    // And as the file holds it.
    QCOMPARE(disebut, scan);
    QCOMPARE(diganti, tersimpan);
    // No employee, day and time stored twice.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(DISTINCT idkaryawan, tanggal, jam) FROM scan_log")), scan);
    // Every line beyond the distinct scans is a copy; with kali 3 that is 2 × scan rows.
    if (baris > scan)
        QVERIFY2(pesan.first().contains(QStringLiteral("\r\n%1 baris disisihkan").arg(baris - scan)),
                 qPrintable(pesan.first()));
}

// A progress box closes when its step ends, well or not: the window then
// takes keys again (Ctrl+Tab turns its page).
void tst_Import::progressBoxEndsWithItsStep_data()
{
    // The file loaded and then saved.
    QTest::addColumn<QByteArray>("file");
    // Whether every shift is deleted first, so the save is refused.
    QTest::addColumn<bool>("tanpaShift");
    QTest::addColumn<QString>("judul");
    QTest::newRow("stored") << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n") << false
                            << "Data Absensi Berhasil Disimpan";
    QTest::newRow("refused: department without shift")
        << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n") << true
        << "Shift Masih Kosong pada departemen Karyawan. Tidak ada data yang disimpan.";
    // Codes 456 and 0456 both pad to 000000456.
    QTest::newRow("refused: two codes padding to the same NIK")
        << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,A\n0456,05/03/2024 09:00:00,B\n") << false
        << "Terjadi duplikasi data";
}

void tst_Import::progressBoxEndsWithItsStep()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, tanpaShift);
    QFETCH(QString, judul);
    if (tanpaShift)
        KyDB->ExecSQL(QStringLiteral("DELETE FROM att_shift"));
    // The form's delay before a progress box shows, kept to be set back.
    const int tunda = TfrmAmbilPresensiDariFile::TundaProgres;
    TfrmAmbilPresensiDariFile::TundaProgres = 0; // every step shows its box
    // Puts the delay back when the test ends, even when a failing check returns early.
    const auto kembali = qScopeGuard([tunda] { TfrmAmbilPresensiDariFile::TundaProgres = tunda; });
    // Key presses reach the form only once its window is active.
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // No progress box still shown and no modal widget left open.
    const auto bebas = [this] {
        for (const QProgressDialog *kotak : m_form->findChildren<QProgressDialog *>())
            QVERIFY2(!kotak->isVisible(), qPrintable(kotak->labelText()));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    };
    m_dlg->Answer({Tulis(file)});
    m_form->btnPanggilFileData->setFocus();
    // Space on the focused button presses it, as a clerk would.
    QTest::keyClick(m_form->btnPanggilFileData, Qt::Key_Space);
    bebas();
    // Ctrl+S in the grid saves, well or refused.
    QTest::keyClick(m_form->strngrdDataAbsensi, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Judul(m_msg->Texts()), QStringList{judul});
    bebas();
    // Ctrl+Tab reaches the page control and turns to the settings page only if nothing still
    // blocks the window.
    QTest::keyClick(m_form->pgcAmbil, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(m_form->pgcAmbil->currentWidget(), m_form->tsPengaturanKolom);
}

// Another computer writing to the same database (a restore, a terminal
// download) holds its write lock: the import waits briefly, then refuses
// naming that computer and stores nothing; once it is free, the same save
// stores the file.
void tst_Import::anotherWriterHoldsTheDatabase()
{
    // A second connection to the same test database, standing for the other computer.
    DbConnection lain;
    TestDb::Configure(lain, m_db);
    lain.Connect();
    const QString file = Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n123,05/03/2024 08:01:00,Budi\n");
    {
        // A lock named after the database and held through the other connection; Ambil(0) takes it
        // without waiting.
        TKyKunci kunci(TKyKunci::NamaDatabase(KyDB->FDBCon->Database()), &lain);
        QVERIFY(kunci.Ambil(0));
        // The save waits and then refuses while the lock is held.
        const QStringList pesan = Impor(file);
        QCOMPARE(pesan.size(), 1);
        // The refusal names the lock's holder as TKyKunci reports it.
        QVERIFY2(pesan.first().startsWith(QStringLiteral("Data absensi belum dapat disimpan: database sedang dipakai oleh ") +
                                          kunci.Pemegang() + QStringLiteral(" (")),
                 qPrintable(pesan.first()));
        QVERIFY2(pesan.first().endsWith(QStringLiteral("Tidak ada data yang disimpan.")), qPrintable(pesan.first()));
        QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
        // Only employee 10 beyond employee 1: the new code was not created.
        QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan WHERE idkaryawan > 1")), 1);
        QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), 0);
    }
    m_msg->Clear();
    // The lock object lived only in the block above; the save runs again on the rows still loaded
    // in the grid, with no new load.
    QTest::mouseClick(m_form->btnSimpan, Qt::LeftButton);
    QCOMPARE(Judul(m_msg->Texts()), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 2);
    // The import gave the lock back: the other computer gets it at once.
    QVERIFY(TKyKunci(TKyKunci::NamaDatabase(KyDB->FDBCon->Database()), &lain).Ambil(0));
    // The other connection is closed before the test ends.
    lain.Disconnect();
}

// A mapping with items left empty names each of them, for MASUK and for
// PULANG, and says that date and time are one column; on the import and on
// the save of the settings page, and nothing is stored.
void tst_Import::incompleteMappingNamesEveryMissingItem_data()
{
    QTest::addColumn<QStringList>("masuk");
    QTest::addColumn<QStringList>("pulang");
    QTest::addColumn<QString>("daftar");
    // Every item empty for both: each listed for MASUK and for PULANG.
    QTest::newRow("nothing chosen, as on a new database")
        << QStringList{"", "", ""} << QStringList{"", "", ""}
        << "\r\n- MASUK: NIK, TANGGAL JAM, NAMA\r\n- PULANG: NIK, TANGGAL JAM, NAMA\r\n\r\n";
    // Date and time may not come from two columns: TANGGAL JAM unchosen for both.
    QTest::newRow("date and time in two columns: no TANGGAL JAM")
        << QStringList{"NIK", "", "NAMA"} << QStringList{"NIK", "", "NAMA"}
        << "\r\n- MASUK: TANGGAL JAM\r\n- PULANG: TANGGAL JAM\r\n\r\n";
    // Only PULANG's NAMA missing, so the list names that one alone.
    QTest::newRow("PULANG only, its name") << QStringList{"NIK", "TANGGAL", "NAMA"} << QStringList{"NIK", "TANGGAL", ""}
                                            << "belum dipilih untuk:\r\n- PULANG: NAMA\r\n\r\n";
}

void tst_Import::incompleteMappingNamesEveryMissingItem()
{
    QFETCH(QStringList, masuk);
    QFETCH(QStringList, pulang);
    QFETCH(QString, daftar);
    const QStringList item{QStringLiteral("NIK"), QStringLiteral("TANGGAL JAM"), QStringLiteral("NAMA")};
    // As Peta does, but MASUK and PULANG get their own columns.
    for (int i = 0; i < 3; ++i)
        KyDB->ExecSQL(QStringLiteral("UPDATE setambilfile SET kolom_masuk2 = :m, kolom_pulang2 = :p WHERE kolom_masuk1 = :i"),
                      {{QStringLiteral("m"), masuk.at(i)}, {QStringLiteral("p"), pulang.at(i)}, {QStringLiteral("i"), item.at(i)}});
    // The whole mapping before anything, compared after the settings page's refused save.
    const QStringList tersimpan = Kolom(QStringLiteral("SELECT * FROM setambilfile ORDER BY kolom_masuk1"));
    // The refusal begins with its title, lists the missing items and says that one column holds
    // date and time.
    const auto periksa = [&](const QString &pesan) {
        QVERIFY2(pesan.startsWith(QStringLiteral("Pengaturan kolom belum lengkap.")), qPrintable(pesan));
        QVERIFY2(pesan.contains(daftar), qPrintable(pesan));
        QVERIFY2(pesan.contains(QStringLiteral("satu kolom file, yang dipilih untuk \"TANGGAL JAM\", berisi "
                                               "dd/mm/yyyy hh:nn:ss")),
                 qPrintable(pesan));
    };
    const QString file = Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n");
    const QStringList pesan = Impor(file);
    QCOMPARE(pesan.size(), 1);
    periksa(pesan.first());
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan WHERE idkaryawan > 1")), 1);

    // The same choice saved on the settings page.
    m_msg->Clear();
    m_dlg->Answer({file});
    m_form->pgcAmbil->setCurrentWidget(m_form->tsPengaturanKolom);
    // Loading a sample on the settings page shows no message even with the mapping incomplete.
    Guarded(m_form, [&] { m_form->btnPanggilFileClick(); });
    QCOMPARE(m_msg->Count(), 0);
    for (int r = 0; r < 3; ++r) {
        // Chooses row r's file column in each grid as the failed import had it.
        TfrmAmbilPresensiDariFile::SetItemFile(m_form->dbgmasuk, r, masuk.at(r));
        TfrmAmbilPresensiDariFile::SetItemFile(m_form->dbgpulang, r, pulang.at(r));
    }
    // The settings page's save meets the same incomplete mapping and must refuse it the same way.
    QTest::mouseClick(m_form->btnSimpan, Qt::LeftButton);
    QCOMPARE(m_msg->Count(), 1);
    periksa(m_msg->Last());
    // The refused save left the stored mapping unchanged.
    QCOMPARE(Kolom(QStringLiteral("SELECT * FROM setambilfile ORDER BY kolom_masuk1")), tersimpan);
}

// Files as spreadsheets save them: split on the separator the header row
// uses, on the sample page (its names offered) and on import.
void tst_Import::fileSplitOnItsHeadersSeparator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    // Semicolons and CRLF line ends, fields quoted; a comma in an unquoted name stays in the name,
    // since the header splits on semicolons.
    QTest::newRow("semicolons, as saved with Indonesian settings")
        << "indonesia.csv"
        << QByteArray("NIK;TANGGAL;NAMA\r\n456;05/03/2024 08:00:00;\"Siti; S.Kep\"\r\n"
                      "\"123\";\"05/03/2024 08:01:00\";Budi, A\r\n");
    // Tabs in a .csv file: the header decides the separator, not the file's extension.
    QTest::newRow("tabs in a CSV file")
        << "tab.csv" << QByteArray("NIK\tTANGGAL\tNAMA\n456\t05/03/2024 08:00:00\tSiti; S.Kep\n123\t05/03/2024 08:01:00\tBudi, A\n");
    // Commas in a .txt file, with a quoted name that holds a comma.
    QTest::newRow("commas in a text file")
        << "koma.txt" << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti; S.Kep\n123,05/03/2024 08:01:00,\"Budi, A\"\n");
}

void tst_Import::fileSplitOnItsHeadersSeparator()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    const QString path = Tulis(file, name);
    m_dlg->Answer({path});
    m_form->pgcAmbil->setCurrentWidget(m_form->tsPengaturanKolom);
    Guarded(m_form, [&] { m_form->btnPanggilFileClick(); });
    // The combo of row 1, item TANGGAL JAM, offers the sample's headers.
    auto *combo = qobject_cast<QComboBox *>(m_form->dbgmasuk->cellWidget(1, 1));
    QVERIFY(combo);
    QStringList pilihan;
    for (int i = 0; i < combo->count(); ++i)
        pilihan << combo->itemText(i);
    // Exactly the three headers, so the header row was split right.
    QCOMPARE(pilihan, (QStringList{"NIK", "TANGGAL", "NAMA"}));
    QCOMPARE(Judul(Impor(path)), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // The new code keeps a semicolon in its name; the known code keeps its stored name, not the
    // file's.
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, k.nama, s.tanggal, s.jam FROM scan_log s JOIN mst_karyawan k "
                                  "USING (idkaryawan) ORDER BY s.jam")),
             (QStringList{"000000456|Siti; S.Kep|2024-03-05|08:00:00", "000000123|Budi Lama|2024-03-05|08:01:00"}));
}

void tst_Import::failingImportLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // Both codes pad to 000000456; matched without regard to case.
    QTest::newRow("two codes padding to the same NIK")
        << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,A\n0456,05/03/2024 09:00:00,B\n") << "Duplicate";
    // The mapped header TANGGAL appears twice in the file.
    QTest::newRow("the same mapped header twice")
        << QByteArray("NIK,TANGGAL,NAMA,TANGGAL\n456,05/03/2024 08:00:00,A,x\n") << "TANGGAL\" ada dua kali";
    // The mapping's TANGGAL is missing from a file that names the column WAKTU.
    QTest::newRow("mapped column missing from the file") << QByteArray("NIK,WAKTU,NAMA\n456,05/03/2024 08:00:00,A\n")
                                                         << "TANGGAL";
    // An empty text is contained in any message, so only the refusal itself and the unchanged
    // tables are checked.
    QTest::newRow("header row only") << QByteArray("NIK,TANGGAL,NAMA\n") << "";
    // Row 3 holds a word, row 4 all zeros, row 5 an impossible day of the month; rows are counted
    // from the header as row 1.
    QTest::newRow("date-time cells that are no date and time")
        << QByteArray("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,A\n457,kemarin,B\n458,00/00/0000 00:00:00,C\n"
                      "459,31/02/2024 08:00:00,D\n460,05/03/2024 08:01,E\n")
        << "pada baris: 3, 4, 5\r\n";
}

void tst_Import::failingImportLeavesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // A scan stored before the import, which must stay the only one.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO scan_log (absen, idkaryawan, tanggal, jam) VALUES (1, 10, '2024-03-01', '07:00:00')"));
    const QStringList pesan = Impor(Tulis(file));
    QCOMPARE(pesan.size(), 1);
    // The refusal is not an Info message.
    QVERIFY(m_msg->Kinds().first() != IMessageService::Info);
    QVERIFY2(pesan.first().contains(message, Qt::CaseInsensitive), qPrintable(pesan.first()));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan WHERE idkaryawan > 1")), 1);
    // Only the scan stored before: nothing added, nothing removed.
    QCOMPARE(Kolom(QStringLiteral("SELECT absen FROM scan_log")), QStringList{QStringLiteral("1")});
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM att_jadwal_log")), 0);
}

void tst_Import::differentMappingsImportNothing()
{
    // MASUK takes NIK from column NIK while PULANG takes it from NAMA.
    Peta(QStringLiteral("NIK"), QStringLiteral("TANGGAL"), QStringLiteral("NAMA"), QStringLiteral("NAMA"));
    const QStringList pesan = Impor(Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n"));
    // The two sides disagree, so the import warns and stores nothing.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Warning});
    QVERIFY(!pesan.contains(QStringLiteral("Data Absensi Berhasil Disimpan")));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
}

void tst_Import::cellTextsAreStoredAsTyped()
{
    // An apostrophe and a backslash before an apostrophe, which must reach the table as typed.
    const QString nama = QStringLiteral("O'Neil \\' Jr");
    // A tab-separated .txt with a ten-character code.
    QByteArray file = "NIK\tTANGGAL\tNAMA\n1234567890\t05/03/2024 08:00:00\t" + nama.toUtf8() + "\n";
    QCOMPARE(Judul(Impor(Tulis(file, QStringLiteral("scan.txt")))), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // A code longer than nine characters is cut to its first nine.
    QCOMPARE(Kolom(QStringLiteral("SELECT nik, nama FROM mst_karyawan WHERE idkaryawan > 10")),
             QStringList{QStringLiteral("123456789|") + nama});
}

void tst_Import::mappingSavedFromSampleFile()
{
    // Saving before a sample file is loaded fails and changes nothing.
    m_form->pgcAmbil->setCurrentWidget(m_form->tsPengaturanKolom);
    // The settings page is shown, so Simpan saves the mapping; with no sample loaded it refuses.
    Guarded(m_form, [&] { m_form->btnSimpanClick(); });
    QCOMPARE(m_msg->Count(), 1);
    QVERIFY(m_msg->Kinds().first() != IMessageService::Info);
    m_msg->Clear();

    // The second header is empty.
    m_dlg->Answer({Tulis("ID_PEG,,WAKTU,NAMA_PEG\n1,x,05/03/2024 08:00:00,A\n")});
    Guarded(m_form, [&] { m_form->btnPanggilFileClick(); });
    QCOMPARE(m_msg->Count(), 0);
    // One row per item, whatever the sample's column count.
    QCOMPARE(m_form->dbgmasuk->rowCount(), 3);
    QCOMPARE(m_form->dbgmasuk->item(2, 0)->text(), QStringLiteral("NAMA"));
    // The empty header is not offered: three of the four columns.
    auto *combo = qobject_cast<QComboBox *>(m_form->dbgmasuk->cellWidget(0, 1));
    QVERIFY(combo);
    QStringList pilihan;
    for (int i = 0; i < combo->count(); ++i)
        pilihan << combo->itemText(i);
    QCOMPARE(pilihan, (QStringList{"ID_PEG", "WAKTU", "NAMA_PEG"}));

    const QStringList masuk{"ID_PEG", "WAKTU", "NAMA_PEG"};
    // MASUK in the offered order, PULANG reversed: its NIK from NAMA_PEG, its TANGGAL JAM from
    // WAKTU, its NAMA from ID_PEG.
    for (int r = 0; r < 3; ++r) {
        TfrmAmbilPresensiDariFile::SetItemFile(m_form->dbgmasuk, r, masuk.at(r));
        TfrmAmbilPresensiDariFile::SetItemFile(m_form->dbgpulang, r, masuk.at(2 - r));
    }
    Guarded(m_form, [&] { m_form->btnSimpanClick(); });
    // One Info message that does not say scans were stored.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Info});
    QVERIFY2(!m_msg->Last().contains(QStringLiteral("Berhasil")), qPrintable(m_msg->Last()));
    // Each item row holds its own MASUK and PULANG column.
    QCOMPARE(Kolom(QStringLiteral("SELECT kolom_masuk1, kolom_masuk2, kolom_pulang1, kolom_pulang2 FROM setambilfile")),
             (QStringList{"NIK|ID_PEG|NIK|NAMA_PEG", "TANGGAL JAM|WAKTU|TANGGAL JAM|WAKTU", "NAMA|NAMA_PEG|NAMA|ID_PEG"}));
}

// Saving a mapping that names a column the import cannot use is refused at
// once; the stored mapping stays as it was.
void tst_Import::mappingTheImportWouldRefuseIsRefused()
{
    // A header of 51 characters.
    const QString panjang = QStringLiteral("JAM MASUK ") + QString(41, QLatin1Char('X'));
    m_dlg->Answer({Tulis("NIK," + panjang.toUtf8() + ",NAMA\n1,05/03/2024 08:00:00,A\n")});
    m_form->pgcAmbil->setCurrentWidget(m_form->tsPengaturanKolom);
    Guarded(m_form, [&] { m_form->btnPanggilFileClick(); });
    QCOMPARE(m_msg->Count(), 0);
    // The same mapping in both grids, so PULANG's choice cannot be what refuses it.
    for (QTableWidget *grid : {m_form->dbgmasuk, m_form->dbgpulang}) {
        TfrmAmbilPresensiDariFile::SetItemFile(grid, 0, QStringLiteral("NIK"));
        TfrmAmbilPresensiDariFile::SetItemFile(grid, 1, panjang);
        TfrmAmbilPresensiDariFile::SetItemFile(grid, 2, QStringLiteral("NAMA"));
    }
    QTest::mouseClick(m_form->btnSimpan, Qt::LeftButton);
    // One message, and it names the header that cannot be used.
    QCOMPARE(m_msg->Count(), 1);
    QVERIFY2(m_msg->Last().contains(panjang), qPrintable(m_msg->Last()));
    QVERIFY(m_msg->Kinds().first() != IMessageService::Info);
    // The mapping init stored, in item order: NAMA, NIK, TANGGAL JAM.
    QCOMPARE(Kolom(QStringLiteral("SELECT kolom_masuk2, kolom_pulang2 FROM setambilfile ORDER BY kolom_masuk1")),
             (QStringList{"NAMA|NAMA", "NIK|NIK", "TANGGAL|TANGGAL"}));
}

// Any header the server can hold as a column name is a name: blanks, a
// backquote or statement text inside it change no statement, and a column
// that is not mapped is never looked at.
void tst_Import::headersAreNamesNeverStatements_data()
{
    QTest::addColumn<QString>("tanggal");
    QTest::addColumn<QString>("nama");
    // A file header that equals the item's own name.
    QTest::newRow("the program's own item name") << "TANGGAL JAM" << "NAMA";
    // A name header holding a backquote, a statement and a trailing blank.
    QTest::newRow("statement text as the name column")
        << "TANGGAL JAM" << "x` varchar(9)); DROP TABLE scan_log; -- ";
    // A backquote and a dot in the date-time header, two backquotes in the name header.
    QTest::newRow("backquotes and a dot") << "`tgl`.jam" << "nama``";
    // Percent signs with numbers in both headers.
    QTest::newRow("placeholders of a statement's text") << "TGL %6" << "NAMA %1 %7";
}

void tst_Import::headersAreNamesNeverStatements()
{
    QFETCH(QString, tanggal);
    QFETCH(QString, nama);
    // The mapping holds the name header without its trailing blank while the file's header keeps
    // it; the import must still match them.
    Peta(QStringLiteral("NIK"), tanggal, nama.trimmed());
    // Quotes a cell for CSV, doubling any quote inside it.
    const auto csv = [](const QString &sel) -> QString { return QLatin1Char('"') + QString(sel).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    // A fourth column, never mapped, whose header holds statement text as well.
    const QString file = QStringLiteral("NIK,%1,%2,\"KOLOM LAIN `; DROP TABLE mst_karyawan\"\n"
                                        "456,05/03/2024 08:00:00,Siti,x\n")
                             .arg(csv(tanggal), csv(nama));
    // The file splits into the four headers and one data row.
    QCOMPARE(Judul(Impor(Tulis(file.toUtf8()))), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // Exactly one scan stored, and both tables still answer the query.
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, k.nama, s.tanggal, s.jam FROM scan_log s JOIN mst_karyawan k "
                                  "USING (idkaryawan)")),
             QStringList{QStringLiteral("000000456|Siti|2024-03-05|08:00:00")});
}

// The clerk's way by keyboard: a sample whose header is "TANGGAL JAM", the
// mapping chosen in the drop-down lists and saved with Ctrl+S, then the data
// file saved with Ctrl+S on the other page. Saving the settings says that no
// scan was stored; a mapping changed but not saved stops the import.
void tst_Import::mappingChosenByKeysIsUsed()
{
    const QString file = Tulis("NIK,TANGGAL JAM,NAMA\n456,05/03/2024 08:00:00,Siti\n457,05/03/2024 08:05:00,Ani\n");
    // Every item unchosen, as a new database has them.
    Peta({}, {}, {}); // as a new database has it
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // Ctrl+Tab turns from the data page to the settings page.
    QTest::keyClick(m_form->pgcAmbil, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(m_form->pgcAmbil->currentWidget(), m_form->tsPengaturanKolom);
    m_dlg->Answer({file});
    m_form->btnPanggilFile->setFocus();
    // Space presses the focused load button, which takes the queued file.
    QTest::keyClick(m_form->btnPanggilFile, Qt::Key_Space);
    // Loading the sample shows no message.
    QCOMPARE(m_msg->Texts(), QStringList());
    // Chooses by keys only: Home goes to the first entry, then one Down per step; "NAMA" at index
    // 2 takes two presses. A missing text gives no presses and the comparison fails.
    const auto pilih = [](QTableWidget *grid, int row, const char *teks) {
        auto *combo = qobject_cast<QComboBox *>(grid->cellWidget(row, 1));
        QVERIFY(combo);
        // The lists allow only the file's headers; nothing can be typed.
        QVERIFY(!combo->isEditable());
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = combo->findText(QString::fromLatin1(teks)); i > 0; --i)
            QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QString::fromLatin1(teks));
    };
    for (QTableWidget *grid : {m_form->dbgmasuk, m_form->dbgpulang}) {
        pilih(grid, 0, "NIK");
        pilih(grid, 1, "TANGGAL JAM");
        pilih(grid, 2, "NAMA");
    }
    // Ctrl+S in the PULANG grid saves the settings.
    QTest::keyClick(m_form->dbgpulang, Qt::Key_S, Qt::ControlModifier);
    // One message, which does not say scans were stored.
    QCOMPARE(m_msg->Count(), 1);
    QVERIFY2(!m_msg->Last().contains(QStringLiteral("Berhasil")), qPrintable(m_msg->Last()));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);

    // Changed and not saved: the import refuses rather than use another mapping.
    pilih(m_form->dbgmasuk, 2, "NIK");
    // Ctrl+Tab turns back to the data page.
    QTest::keyClick(m_form->pgcAmbil, Qt::Key_Tab, Qt::ControlModifier);
    m_dlg->Answer({file});
    m_form->btnPanggilFileData->setFocus();
    QTest::keyClick(m_form->btnPanggilFileData, Qt::Key_Space);
    // Cleared after the load, so only the save's messages are read.
    m_msg->Clear();
    QTest::keyClick(m_form->strngrdDataAbsensi, Qt::Key_S, Qt::ControlModifier);
    // The save refuses with a Warning that the mapping is not saved.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Warning});
    QVERIFY2(m_msg->Last().contains(QStringLiteral("belum disimpan")), qPrintable(m_msg->Last()));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);

    // The choice set back to the saved one: nothing unsaved is left, and the same save goes
    // through.
    pilih(m_form->dbgmasuk, 2, "NAMA");
    m_msg->Clear();
    QTest::keyClick(m_form->strngrdDataAbsensi, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(Judul(m_msg->Texts()), QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // Both new codes stored padded, each with its scan.
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, s.jam FROM scan_log s JOIN mst_karyawan k USING (idkaryawan) ORDER BY s.jam")),
             (QStringList{"000000456|08:00:00", "000000457|08:05:00"}));
}

// An employee entered with the code as the file writes it ("1002") is found,
// as is one stored padded ("000000123"); only a code that is neither becomes
// a new employee.
void tst_Import::codeMatchedAsWrittenOrPadded()
{
    // A code stored unpadded, as the file writes it.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, iddept) VALUES "
                                 "(11, '1002', 'Dewi', 'aktif', 1)"));
    // 1002 matches as written, 123 matches padded, 77 is neither.
    QCOMPARE(Judul(Impor(Tulis("NIK,TANGGAL,NAMA\n1002,05/03/2024 07:00:00,Dewi\n123,05/03/2024 07:05:00,Budi\n"
                         "77,05/03/2024 07:10:00,Baru\n"))),
             QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    // Ordered by id, so the new employee comes last; only it is stored padded.
    QCOMPARE(Kolom(QStringLiteral("SELECT nik, nama FROM mst_karyawan WHERE idkaryawan > 1 ORDER BY idkaryawan")),
             (QStringList{"000000123|Budi Lama", "1002|Dewi", "000000077|Baru"}));
    // Each scan goes to the employee its code matched.
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, s.jam FROM scan_log s JOIN mst_karyawan k USING (idkaryawan) ORDER BY s.jam")),
             (QStringList{"1002|07:00:00", "000000123|07:05:00", "000000077|07:10:00"}));
}

// A real .xls file: its date-time cells come in the import's pattern, a row
// without its second column is dropped, a code typed as a number matches. A
// workbook of a few kilobytes, kept in the file's mini stream, reads alike.
void tst_Import::xlsFileImported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("scan");
    // A workbook of 4 KB and more: two scans, one with a code typed as a number.
    QTest::newRow("a workbook of 4 KB and more") << "scan.xls"
                                                 << QStringList{"000000123|2024-03-05|07:02:00", "000001002|2024-03-06|16:30:15"};
    // A smaller workbook, kept in the mini stream, with one scan.
    QTest::newRow("a smaller workbook in the mini stream") << "scan-kecil.xls"
                                                           << QStringList{"000000123|2024-03-05|07:02:00"};
}

void tst_Import::xlsFileImported()
{
    QFETCH(QString, file);
    QFETCH(QStringList, scan);
    // The workbooks come from the directory in KY_FIXTURES, not from Tulis.
    QCOMPARE(Judul(Impor(qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/") + file)),
             QStringList{QStringLiteral("Data Absensi Berhasil Disimpan")});
    QCOMPARE(Kolom(QStringLiteral("SELECT k.nik, s.tanggal, s.jam FROM scan_log s JOIN mst_karyawan k USING (idkaryawan) "
                                  "ORDER BY s.tanggal")),
             scan);
}

// A file the reader refuses leaves no earlier file's rows behind to be saved
// in its place: "Simpan" then says there is nothing to save.
void tst_Import::refusedFileLeavesNothingToSave()
{
    m_dlg->Answer({Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,Siti\n")});
    Guarded(m_form, [&] { m_form->btnPanggilFileDataClick(); });
    // The grid holds the header row and one data row.
    QCOMPARE(m_form->strngrdDataAbsensi->rowCount(), 2);
    // Tab-separated text saved as .xls, which the reader refuses.
    m_dlg->Answer({Tulis("NIK\tNAMA\n", QStringLiteral("bukan.xls"))});
    QTest::mouseClick(m_form->btnPanggilFileData, Qt::LeftButton);
    // The refusal names the file's full path.
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("File %1 bukan file Excel yang dapat dibaca")
                                             .arg(m_dir.filePath(QStringLiteral("bukan.xls")))});
    // The refusal also emptied the grid of the first file's rows.
    QCOMPARE(m_form->strngrdDataAbsensi->rowCount(), 0);
    QTest::mouseClick(m_form->btnSimpan, Qt::LeftButton);
    // The refusal first, then Simpan's note that nothing is loaded.
    QCOMPARE(m_msg->Texts().mid(1),
             QStringList{QStringLiteral("Belum ada data absensi: ambil file data absensi terlebih dahulu")});
    // Nothing stored from either file.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
}

void tst_Import::showRoutineNeedsTheRight()
{
    // The routine is found by its name once the import routines are registered.
    RegisterImportRoutines();
    QVERIFY(ShowRoutines::Has(QStringLiteral("_AmbilDariFile")));
    // Every right of index 26 taken away.
    UserLogin.Hak[26] = THakSet();
    Guarded(qApp, [] { TampilAmbilPresensiDariFile(); });
    // Set back before the check, so a failing comparison leaves no later test without the right.
    UserLogin.Hak[26] = kSemuaHak;
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

// QTEST_MAIN gives main; the .moc include brings in the meta-object code the Q_OBJECT class
// declared in this .cpp needs.
QTEST_MAIN(tst_Import)
#include "tst_import.moc"

// Rows whose code is a spreadsheet error or whose date-time is no real one of
// 1900 to next year refuse the save, naming the rows the grid shows; the
// boundary years themselves are good.
void tst_Import::badRowsRefusedByNumber_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // "Next year" follows the server clock fixed in initTestCase; the message names this year as
    // the limit.
    const QByteArray next = QByteArray::number(KyDB->ServerTime().date().year() + 1);
    const QByteArray after = QByteArray::number(KyDB->ServerTime().date().year() + 2);
    // All rows' files are written when the data rows are made, before any runs, so each has its
    // own name; rows 3 and 4 hold error cells as codes.
    QTest::newRow("error cells as codes")
        << Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024 08:00:00,A\n#REF!,05/03/2024 08:00:00,B\n#N/A,05/03/2024 09:00:00,C\n",
                 "kode.csv")
        << "Kolom NIK berisi sel kesalahan (#REF!, #N/A, ...) pada baris: 3, 4\r\n";
    // Rows 2 and 3 are the first and last moments of the allowed years and pass; rows 4 to 7 (year
    // 1, year 9999, a second before 1900, the start of the year after next) are refused.
    QTest::newRow("years outside 1900 to next year")
        << Tulis("NIK,TANGGAL,NAMA\n456,01/01/1900 00:00:00,A\n457,31/12/" + next + " 23:59:59,B\n458,01/01/0001 07:00:00,C\n"
                 "459,31/12/9999 07:00:00,D\n460,31/12/1899 23:59:59,E\n461,01/01/" + after + " 00:00:00,F\n",
                 "tahun.csv")
        << "pada baris: 4, 5, 6, 7\r\n";
    // Row 2 has a date alone, rows 3 and 4 text after the time; row 5, with blanks around the
    // date-time, is good.
    QTest::newRow("a date alone, text after the time")
        << Tulis("NIK,TANGGAL,NAMA\n456,05/03/2024,A\n457,05/03/2024 08:00:00 lembur,B\n458,05/03/2024 08:00:00x,C\n"
                 "459, 05/03/2024 08:00:00 ,D\n",
                 "ekor.csv")
        << "pada baris: 2, 3, 4\r\n";
    // The spreadsheet's own error cells and day-0 dates, which the
    // spreadsheet library would read as code 1 and 1 January 1900.
    QTest::newRow("xls: error cells, day 0 and before, a date cell, text dates")
        << qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/sel-salah.xls")
        << "Kolom NIK berisi sel kesalahan (#REF!, #N/A, ...) pada baris: 3\r\nKolom TANGGAL tidak berisi tanggal dan jam "
           "(tgl/bln/tahun jam:menit:detik, tahun 1900 sampai " + QString::fromLatin1(next) +
           ") pada baris: 4, 5, 6, 7, 8, 9, 10\r\nTidak ada data yang disimpan.";
    // Date-times saved as formulas without their result: the second column
    // looks empty, yet the rows are no blank rows to drop.
    QTest::newRow("xls: formulas saved without their result")
        << qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/rumus-tanpa-nilai.xls")
        << "Kolom TANGGAL berisi rumus yang nilainya tidak dapat dibaca dari file pada baris: 3, 4 (";
    // Formulas saved with their results, which the .xls library does not
    // read: the first data row's among them, so the column looks empty.
    QTest::newRow("xls: formulas with their results, in the first data row too")
        << qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/sheet/rumus-dengan-nilai.xls")
        << "Kolom TANGGAL berisi rumus yang nilainya tidak dapat dibaca dari file pada baris: 2, 3 (di program lembar "
           "kerja salin kolom itu, tempel sebagai nilai";
}

// Each row's file or workbook is imported on its own.
void tst_Import::badRowsRefusedByNumber()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QStringList pesan = Impor(file);
    QCOMPARE(pesan.size(), 1);
    // One Warning, and nothing more.
    QCOMPARE(m_msg->Kinds(), QList<IMessageService::Kind>{IMessageService::Warning});
    QVERIFY2(pesan.first().contains(message), qPrintable(pesan.first()));
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM scan_log")), 0);
    // Nothing stored and no employee created beyond employee 10.
    QCOMPARE(Jumlah(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan WHERE idkaryawan > 1")), 1);
}
