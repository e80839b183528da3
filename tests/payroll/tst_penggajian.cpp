// The pay-line computation against the real server and the carried creation
// script: a small fixture of positions, employees, attendance lines, holidays,
// rates, allowances, deductions and extra lines, and the computed pay lines of
// slipgajikaryawan checked to the cent.

#include "KyDBModule.h"
#include "HitungGaji.h"
#include "datafield.h"
#include "dataset.h"
#include "testkydb.h"

#include <QtTest>
#include <memory>

namespace {

// Name of the test database, opened in initTestCase and closed in cleanupTestCase, so every
// statement below runs against it.
const QString kDb = QStringLiteral("tst_penggajian");

void sql(const QString &Statement)
{
    // Any result the statement returns is discarded. All fixture inserts, deletes and updates go
    // through this one connection.
    KyDB->ExecSQL(Statement);
}

QString daftarItem()
{
    // Names of the pay item lines, in the form THitungGaji::DaftarNama builds. Every run below
    // gets the same three lists, so the tests differ only in their table data and period.
    return THitungGaji::DaftarNama({QStringLiteral("Gaji Pokok"), QStringLiteral("Shift Masuk"),
                                    QStringLiteral("Shift Hari Libur Nasional"), QStringLiteral("Over Shift")});
}

QString daftarTunjangan()
{
    return THitungGaji::DaftarNama(
        {QStringLiteral("Tunjangan Fungsional"), QStringLiteral("Tunjangan Transport"),
         QStringLiteral("Tunjangan Struktural"), QStringLiteral("Tunjangan Pendidikan"),
         QStringLiteral("Tunjangan Masa Kerja"), QStringLiteral("Tunjangan Kehadiran"),
         QStringLiteral("Tunjangan BPJS Kesehatan"), QStringLiteral("Tunjangan makan(shift Malam)"),
         QStringLiteral("Tunjangan BPJS TK")});
}

QString daftarPotongan()
{
    return THitungGaji::DaftarNama({QStringLiteral("Potongan BPJS Kesehatan"), QStringLiteral("Potongan BPJS TK")});
}

void hitung(const QDate &d1, const QDate &d2, bool berikutnya = false)
{
    // Builds a temporary calculator for the period and runs it at once. The berikutnya flag is
    // true only in periodeBulanBerikutnya, where the period ends in the month after it starts.
    THitungGaji(d1, d2, berikutnya, daftarItem(), daftarTunjangan(), daftarPotongan()).Hitung();
}

void hitungMaret()
{
    // The whole of March 2024, whose last day is the reference date karyawan counts service months
    // back from.
    hitung(QDate(2024, 3, 1), QDate(2024, 3, 31));
}

/// The computed lines of one employee: "nomorurut|name|amount|count|jenis|wajib".
QStringList baris(int IdKaryawan)
{
    // The unique_ptr deletes the dataset when the function returns. CONCAT_WS skips NULL values in
    // MySQL, so a NULL column would drop its field rather than leave it empty. The ORDER BY makes
    // the list order fixed, so whole lists can be compared.
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(
        QStringLiteral("SELECT CONCAT_WS('|', nomorurut, namaitemgaji, nominalshift, jumlahshift, jenis, wajib) AS b "
                       "FROM slipgajikaryawan WHERE idkaryawan = %1 ORDER BY nomorurut, namaitemgaji")
            .arg(IdKaryawan)));
    // Stays empty when the employee has no slip lines, which is how tanpaTarif checks that nobody
    // got anything.
    QStringList out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("b"))->AsString();
    return out;
}

/// The amount of one named line of an employee, empty when there is none.
QString nominal(int IdKaryawan, const QString &Nama)
{
    // Gives the form "amount/count", for example "2200000.0000/25.0000". The name is put into the
    // SQL as given.
    return KyDB
        ->GetData(QStringLiteral("SELECT CONCAT(nominalshift, '/', jumlahshift) FROM slipgajikaryawan "
                                 "WHERE idkaryawan = %1 AND namaitemgaji = '%2'")
                      .arg(IdKaryawan)
                      .arg(Nama),
                  ftString)
        .toString();
}

/// An employee with BulanKerja whole months of service at the end of March 2024.
void karyawan(int Id, int Jabatan, const QString &Status, const QString &Pddkn, const QString &GajiPokok,
              int BulanKerja)
{
    // The start date is 31 March 2024 minus BulanKerja months; 36 gives 2021-03-31. The nik is
    // built from the id. Status and Pddkn go in unquoted, so "NULL" stores an SQL NULL. The last
    // multi-argument arg fills placeholders %3 to %5, and %6 is filled after it.
    sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, "
                       "gajipokok, tglmasuk, statusaktif, iddept) VALUES (%1, 'K%1', 'Karyawan %1', %2, %3, %4, %5, "
                       "DATE_SUB('2024-03-31', INTERVAL %6 MONTH), 'aktif', 2)")
            .arg(Id)
            .arg(Jabatan)
            .arg(Status, Pddkn, GajiPokok)
            .arg(BulanKerja));
}

/// An attendance line on a shift code of department 2: scheduled 07:00-15:00.
void jadwal(int IdKaryawan, const QString &Tanggal, const QString &Kode, const QString &Masuk,
            const QString &Pulang, int IdShift = 1, const QString &Batas = QStringLiteral("60"))
{
    // The schedule is always 07:00 to 15:00 on the date, whatever the code. An empty Masuk or
    // Pulang becomes NULL, meaning no clock time. Batas goes into hitungminlembur unquoted, so
    // "NULL" leaves the threshold unset. The multi-argument arg fills %4 to %7 because %1 to %3
    // are already replaced.
    sql(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, jadwalmasuk, jammasuk, "
                       "jadwalpulang, jampulang, iddepartemen, hitungminlembur, toleransi) VALUES (%1, '%2', %3, '%4', "
                       "'%2 07:00:00', %5, '%2 15:00:00', %6, 2, %7, 10)")
            .arg(IdKaryawan)
            .arg(Tanggal)
            .arg(IdShift)
            .arg(Kode,
                 Masuk.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1 %2'").arg(Tanggal, Masuk),
                 Pulang.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1 %2'").arg(Tanggal, Pulang), Batas));
}

/// N attended 'P' lines from 1 March 2024 on.
void hadirMaret(int IdKaryawan, int N)
{
    // Days run one after another from 1 March, always on code P and on time. The largest N used is
    // 25, so every line stays inside March.
    for (int i = 0; i < N; ++i)
        jadwal(IdKaryawan, QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate), QStringLiteral("P"),
               QStringLiteral("07:00:00"), QStringLiteral("15:00:00"));
}

/// The two positions of department 2, pay items of the positions, the two
/// shifts of the department and no payroll values yet.
void fixtureDasar()
{
    // With the session's foreign key checks off, the tables can be emptied in this order. The
    // fixture can also insert rows, such as department 2, whose referenced rows are not inserted
    // here.
    sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    // init runs this before each test function and each of its data rows, so no row sees data left
    // by another.
    for (const char *t : {"mst_karyawan", "att_jadwal_log", "att_shift", "mst_liburnasional", "py_itemgaji_detail",
                          "hitungpershift", "transtunjanganpotongan", "mst_tunjangan", "mst_potongan"})
        sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // Pay items 1 to 5 stay for every test. Rows added by a test, such as item 31 'Bonus' in
    // contohLengkap, are removed before the next test.
    sql(QStringLiteral("DELETE FROM py_itemgaji WHERE iditemgaji > 5"));
    sql(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan IN (33, 34)"));
    // Position 33 has a standard of 3 working days and position 34 a standard of 22. shiftMasuk
    // raises 33 to 22 for its own rows.
    sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, kelompok, minshift, harikerjastandar) "
                       "VALUES (33, 'Perawat', 2, 'Medis', 1, 3), (34, 'Staf', 2, 'Non Medis', 0, 22)"));
    // Shift M runs from 23:00 to 07:00 and is marked as crossing midnight. Both shifts use a
    // 60-minute overtime threshold, and lemburIsiBatasShift lowers shift 1 to 30.
    sql(QStringLiteral("INSERT INTO att_shift (idshift, kodeshift, iddepartemen, jammulai, jamselesai, lewathari, "
                       "toleransi, hitungminlembur, makspindahshift) VALUES "
                       "(1, 'P', 2, '07:00', '15:00', 0, 10, 60, 120), (2, 'M', 2, '23:00', '07:00', 1, 10, 60, 120)"));
}

void itemJabatan(int Jabatan, int Item)
{
    // Links a pay item to a position for all its employees, with idkaryawan 0. In these tests item
    // 1 goes with the "Gaji Pokok" lines, item 2 with "Shift Masuk" and item 3 with the national
    // holiday line.
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan) "
                       "VALUES (%1, %2, 'penerimaan', 0)")
            .arg(Jabatan)
            .arg(Item));
}

} // namespace

/// Tests of THitungGaji.
class tst_Penggajian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestDb::OpenKyDB(kDb, TestDb::Schema::Full);
        // The column is added once for the whole run, before the fixture inserts values into it.
        // Adding it again in init would fail in MySQL because the column would already exist.
        sql(QStringLiteral("ALTER TABLE mst_jabatan ADD COLUMN harikerjastandar int(11) NOT NULL DEFAULT 0"));
    }
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }
    // Each test function and data row starts from the same base fixture.
    void init() { fixtureDasar(); }

    void contohLengkap();
    void shiftMasuk_data();
    void shiftMasuk();
    void lembur_data();
    void lembur();
    void lemburIsiBatasShift();
    void tunjangan_data();
    void tunjangan();
    void potongan_data();
    void potongan();
    void liburNasional_data();
    void liburNasional();
    void tanpaTarif();
    void tanpaStatusHanyaTambahan();
    void periodeBulanBerikutnya();
    void tabelKerjaSementaraSaja();
};

// The run sets up its work tables as temporary tables of its connection: the
// stored tables of the same names, which a backup holds, stay.
void tst_Penggajian::tabelKerjaSementaraSaja()
{
    karyawan(2, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("4000000"), 40);
    itemJabatan(34, 1);
    jadwal(2, QStringLiteral("2024-03-01"), QStringLiteral("P"), QStringLiteral("07:00:00"), QStringLiteral("15:00:00"));
    // Two runs in a row on the same connection, so the second run meets whatever work tables the
    // first one left.
    for (int run = 0; run < 2; ++run)
        hitung(QDate(2024, 3, 1), QDate(2024, 3, 5));
    // MySQL does not list temporary tables in information_schema.TABLES. A count of 1 therefore
    // means the stored shiftmasukkaryawan is still there after both runs.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND TABLE_NAME = 'shiftmasukkaryawan'"),
                           ftInteger)
                 .toInt(),
             1);
}

// Two employees over 1-5 March 2024: one paid a base salary with allowances,
// deductions and an extra item, one paid per shift with a holiday shift, a
// night shift, overtime and an extra deduction. Lines of amount 0 stay out.
void tst_Penggajian::contohLengkap()
{
    // Item 31 is reached only through the extra line for employee 2, which gives the "Bonus" row
    // with count 0 and wajib 0.
    sql(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama, jenis, macam) VALUES (31, 'Bonus', 'penerimaan', 'paten')"));
    // 40 months of service meets the 36 months 'Tunjangan Fungsional' needs, so employee 2 gets
    // the 500,000 in the employee's value row.
    karyawan(2, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("4000000"), 40);
    // The start date is 2021-04-30, so service up to 5 March 2024 is 34 whole months. That is the
    // masakerja checked below, and it is under 36, so employee 3's 300,000 Fungsional row pays
    // nothing.
    karyawan(3, 33, QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("0"), 35);
    itemJabatan(34, 1);
    itemJabatan(33, 2);
    itemJabatan(33, 3);
    // Employee 2's BPJS Kesehatan deduction is 1% of 4,000,000, which gives 40,000. The BPJS TK
    // deduction is a fixed 50,000. Employee 3's Transport value of 10,000 over 5 shifts gives
    // 50,000. Employee 2 has no Transport value row and gets no Transport line.
    sql(QStringLiteral(
        "INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaitunjangan, nilaipotonganpersen, "
        "nilaipotonganrupiah) VALUES (34, 1, 'tunjangan', 2, 500000, 0, 0), (33, 1, 'tunjangan', 3, 300000, 0, 0), "
        "(33, 2, 'tunjangan', 3, 10000, 0, 0), (34, 5, 'potongan', 2, 0, 1, 0), (34, 6, 'potongan', 2, 0, 0, 50000)"));
    // The night meal allowance pays the master's 15,000 for each of employee 3's 5 shifts, giving
    // 75,000, although that employee has no value row for it.
    sql(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai, terima, minmasakerja) VALUES "
                       "(1, 'Tunjangan Fungsional', 0, 'bulanan', 36), (2, 'Tunjangan Transport', 0, 'shift', 0), "
                       "(9, 'Tunjangan makan(shift Malam)', 15000, 'shift', 0)"));
    sql(QStringLiteral("INSERT INTO mst_potongan (idpotongan, namapotongan, persen, rupiah) VALUES "
                       "(5, 'Potongan BPJS Kesehatan', 0, 0), (6, 'Potongan BPJS TK', 0, 0), (8, 'Potongan Koperasi', 0, 0)"));
    // Rate row for status 4, education 7 and position 33: 100,000 per shift and 20,000 per
    // overtime hour or extra shift.
    sql(QStringLiteral("INSERT INTO hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, pershift, lembur) "
                       "VALUES (4, 7, '33', 100000, 20000)"));
    // Employee 3 works on 4 March, which gives one holiday line at half the shift rate: 50,000.
    sql(QStringLiteral("INSERT INTO mst_liburnasional (tanggal, keterangan) VALUES ('2024-03-04', 'Libur')"));
    // Rows are filled by position as employee, pay item, allowance, deduction and amount. The
    // results show each row becomes a line of count 0 and wajib 0.
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (2, 31, 0, 0, 250000), (3, 0, 0, 8, 25000)"));
    // Ani: one line before the period, 5, 160 and 0 minutes after the end.
    jadwal(2, QStringLiteral("2024-02-28"), QStringLiteral("P"), QStringLiteral("07:00:00"), QStringLiteral("18:00:00"));
    // Only the lines of 1, 2 and 4 March have both clock times. That gives employee 2's count of
    // 3; the 28 February line is outside the period.
    jadwal(2, QStringLiteral("2024-03-01"), QStringLiteral("P"), QStringLiteral("06:55:00"), QStringLiteral("15:05:00"));
    jadwal(2, QStringLiteral("2024-03-02"), QStringLiteral("P"), QStringLiteral("07:20:00"), QStringLiteral("17:40:00"));
    jadwal(2, QStringLiteral("2024-03-04"), QStringLiteral("P"), QStringLiteral("07:00:00"), QStringLiteral("15:00:00"));
    jadwal(2, QStringLiteral("2024-03-05"), QStringLiteral("P"), QString(), QString());
    // Budi: 50, 160 minutes, a night shift with 130 minutes, 0, and no departure.
    jadwal(3, QStringLiteral("2024-03-01"), QStringLiteral("P"), QStringLiteral("07:05:00"), QStringLiteral("15:50:00"));
    jadwal(3, QStringLiteral("2024-03-02"), QStringLiteral("P"), QStringLiteral("06:58:00"), QStringLiteral("17:40:00"));
    sql(QStringLiteral("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, jadwalmasuk, jammasuk, "
                       "jadwalpulang, jampulang, iddepartemen, hitungminlembur) VALUES (3, '2024-03-03', 2, 'M', "
                       "'2024-03-03 23:00', '2024-03-03 22:55', '2024-03-04 07:00', '2024-03-04 09:10', 2, 60)"));
    jadwal(3, QStringLiteral("2024-03-04"), QStringLiteral("P"), QStringLiteral("07:00:00"), QStringLiteral("15:00:00"));
    jadwal(3, QStringLiteral("2024-03-05"), QStringLiteral("P"), QStringLiteral("07:00:00"), QString());

    // Shift pay for employee 3: 5 lines against a standard of 3, so 3 × 100,000 = 300,000. The 2
    // extra shifts are paid at the overtime rate: 2 × 20,000 = 40,000.
    hitung(QDate(2024, 3, 1), QDate(2024, 3, 5));

    QCOMPARE(baris(2), QStringList({
                           QStringLiteral("1|Gaji Pokok|4000000.0000|3.0000|a_penerimaan|1"),
                           QStringLiteral("3|Tunjangan Fungsional|500000.0000|3.0000|b_tunjangan|1"),
                           QStringLiteral("10|Bonus|250000.0000|0.0000|a_penerimaan|0"),
                           QStringLiteral("11|Potongan BPJS Kesehatan|40000.0000|3.0000|potongan|1"),
                           QStringLiteral("12|Potongan BPJS TK|50000.0000|3.0000|potongan|1"),
                       }));
    QCOMPARE(baris(3), QStringList({
                           QStringLiteral("1|Shift Masuk|300000.0000|5.0000|a_penerimaan|1"),
                           QStringLiteral("2|Shift Hari Libur Nasional|50000.0000|1.0000|a_penerimaan|1"),
                           QStringLiteral("4|Tunjangan Transport|50000.0000|5.0000|b_tunjangan|1"),
                           QStringLiteral("5|Tunjangan makan(shift Malam)|75000.0000|5.0000|b_tunjangan|1"),
                           QStringLiteral("7|Over Shift|40000.0000|2.0000|a_penerimaan|1"),
                           QStringLiteral("8|Lembur|80000.0000|5.0000|a_penerimaan|1"),
                           QStringLiteral("14|Potongan Koperasi|25000.0000|0.0000|potongan|0"),
                       }));
    // The period name uses the Indonesian month name of the period and its year.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT DISTINCT periodegaji FROM slipgajikaryawan"), ftString).toString(),
             QStringLiteral("Maret 2024"));
    // The work table keeps the zero lines with their rate and position data;
    // the months of service are counted to the period's end (5 March).
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT CONCAT_WS('|', nominalshift, jumlahshift, minshift, nilailembur, "
                                          "masakerja, jabatan, kelompok) FROM shiftmasukkaryawan WHERE idkaryawan = 3 "
                                          "AND namaitemgaji = 'Shift Masuk'"),
                           ftString)
                 .toString(),
             QStringLiteral("100000.0000|5.0000|3|20000.0000|34|Perawat|Medis"));
    // The three zero-amount lines are kept in the work table but are not in either employee's slip
    // list above.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM shiftmasukkaryawan WHERE nominalshift = 0"), ftInteger)
                 .toInt(),
             3);
}

void tst_Penggajian::shiftMasuk_data()
{
    QTest::addColumn<int>("hadir");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QString>("over");

    // The extra amount is 3 × 50,000, the overtime rate of this test's rate row.
    QTest::newRow("25 shifts over a standard of 22: paid up to 22, 3 extra")
        << 25 << "2200000.0000/25.0000" << "150000.0000/3.0000";
    QTest::newRow("18 shifts under the standard: every shift paid, no extra")
        << 18 << "1800000.0000/18.0000" << "";
    QTest::newRow("exactly the standard") << 22 << "2200000.0000/22.0000" << "";
    // Unlike the zero lines in contohLengkap, this "Shift Masuk" line is in the slip, with amount
    // and count both 0.
    QTest::newRow("no shift worked: the line stays with amount 0") << 0 << "0.0000/0.0000" << "";
}

void tst_Penggajian::shiftMasuk()
{
    QFETCH(int, hadir);
    QFETCH(QString, shift);
    QFETCH(QString, over);
    // Sets position 33 to the standard of 22 that the data rows are built around.
    sql(QStringLiteral("UPDATE mst_jabatan SET harikerjastandar = 22 WHERE idjabatan = 33"));
    karyawan(5, 33, QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("0"), 12);
    itemJabatan(33, 2);
    // The idjabatan value '12,33' is a comma-separated list, and this row still matches position
    // 33.
    sql(QStringLiteral("INSERT INTO hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, pershift, lembur) "
                       "VALUES (4, 7, '12,33', 100000, 50000)"));
    hadirMaret(5, hadir);
    hitungMaret();
    QCOMPARE(nominal(5, QStringLiteral("Shift Masuk")), shift);
    QCOMPARE(nominal(5, QStringLiteral("Over Shift")), over);
}

void tst_Penggajian::lembur_data()
{
    QTest::addColumn<QString>("kode");
    QTest::addColumn<QString>("pulang");
    QTest::addColumn<int>("jam");

    QTest::newRow("160 minutes after the end: 2 hours") << "P" << "17:40:00" << 2;
    QTest::newRow("50 minutes, under the 60-minute threshold: none") << "P" << "15:50:00" << 0;
    // 17:40:59 gives the same 160 minutes as 17:40:00, so the result is 2 hours.
    QTest::newRow("seconds are ignored") << "P" << "17:40:59" << 2;
    QTest::newRow("left early: none") << "P" << "14:30:00" << 0;
    // 15:00 to 18:00 is 180 minutes, which is 3 hours. The lower-case code "sr" still counts.
    QTest::newRow("shift code compared upper-cased") << "sr" << "18:00:00" << 3;
    QTest::newRow("other shift codes give no overtime") << "X" << "18:00:00" << 0;
}

// Overtime hours through the "Lembur" line: overtime rate 20,000 per hour.
void tst_Penggajian::lembur()
{
    QFETCH(QString, kode);
    QFETCH(QString, pulang);
    QFETCH(int, jam);
    karyawan(5, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("1000000"), 12);
    itemJabatan(34, 1);
    sql(QStringLiteral("INSERT INTO hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, pershift, lembur) "
                       "VALUES (1, 9, '34', 0, 20000)"));
    // There is one attendance line only, so the "Lembur" count is 1 and the amount is the hours ×
    // 20,000; for 2 hours that is "40000.0000/1.0000".
    jadwal(5, QStringLiteral("2024-03-04"), kode, QStringLiteral("07:00:00"), pulang);
    hitungMaret();
    // COALESCE gives 0 when the resume table has no rows.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT COALESCE(SUM(jamlembur), 0) FROM DataResumeTempa"), ftInteger).toInt(),
             jam);
    QCOMPARE(nominal(5, QStringLiteral("Lembur")),
             jam ? QStringLiteral("%1.0000/1.0000").arg(jam * 20000) : QString());
}

// A line of the period without a threshold takes its shift's threshold, and
// lines of the same shift, department and date with it; lines outside the
// period are left alone.
void tst_Penggajian::lemburIsiBatasShift()
{
    // 30 minutes is the threshold that the lines of the period without their own threshold should
    // take.
    sql(QStringLiteral("UPDATE att_shift SET hitungminlembur = 30 WHERE idshift = 1"));
    karyawan(5, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("1000000"), 12);
    karyawan(6, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("1000000"), 12);
    // This 2023 line is outside the period, so its NULL threshold must stay NULL.
    jadwal(6, QStringLiteral("2023-01-10"), QStringLiteral("P"), QStringLiteral("07:00:00"),
           QStringLiteral("16:00:00"), 1, QStringLiteral("NULL"));
    jadwal(5, QStringLiteral("2024-03-10"), QStringLiteral("P"), QStringLiteral("07:00:00"),
           QStringLiteral("16:00:00"), 1, QStringLiteral("NULL"));
    // Employee 6 has no clock times, and this line's threshold of 90 is still replaced, because it
    // shares the shift, department and date of employee 5's NULL line.
    jadwal(6, QStringLiteral("2024-03-10"), QStringLiteral("P"), QString(), QString(), 1, QStringLiteral("90"));
    // A threshold of 0 is replaced by 30 as well, as the expected "30" for this earlier date
    // shows.
    jadwal(5, QStringLiteral("2024-03-04"), QStringLiteral("P"), QStringLiteral("07:00:00"),
           QStringLiteral("15:45:00"), 1, QStringLiteral("0"));
    hitungMaret();
    // Ordered by date and then employee, the lines are 2023, 4 March, and 10 March for employees 5
    // and 6.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT GROUP_CONCAT(IFNULL(hitungminlembur, 'NULL') ORDER BY tanggal, "
                                          "idkaryawan) FROM att_jadwal_log"),
                           ftString)
                 .toString(),
             QStringLiteral("NULL,30,30,30"));
    // 45 minutes now reach the shift's 30-minute threshold: 0 whole hours;
    // 60 minutes: 1 hour.
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(jumlahlembur, '/', jamlembur) ORDER BY tanggal) "
                                          "FROM DataResumeTempa"),
                           ftString)
                 .toString(),
             QStringLiteral("1/0,1/1"));
}

void tst_Penggajian::tunjangan_data()
{
    QTest::addColumn<QString>("terima");
    QTest::addColumn<int>("minMasaKerja");
    QTest::addColumn<int>("bulanKerja");
    QTest::addColumn<bool>("adaNilai");
    QTest::addColumn<QString>("hasil");

    // Service counted to the period's end: March 2024 run again years later
    // still pays only what was due at 31 March 2024.
    QTest::newRow("monthly, 35 of 36 months: no line") << "bulanan" << 36 << 35 << true << "";
    QTest::newRow("monthly, 36 of 36 months: the amount") << "bulanan" << 36 << 36 << true << "10000.0000/20.0000";
    // 10,000 from the value row times 20 attended shifts gives 200,000.
    QTest::newRow("per shift: amount times the base count") << "shift" << 0 << 12 << true << "200000.0000/20.0000";
    QTest::newRow("no value row of the employee: no line") << "bulanan" << 0 << 12 << false << "";
}

void tst_Penggajian::tunjangan()
{
    QFETCH(QString, terima);
    QFETCH(int, minMasaKerja);
    QFETCH(int, bulanKerja);
    QFETCH(bool, adaNilai);
    QFETCH(QString, hasil);
    karyawan(5, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("3000000"), bulanKerja);
    itemJabatan(34, 1);
    // 20 attended lines give the count of 20 in both the allowance line and "Gaji Pokok".
    hadirMaret(5, 20);
    // The master value of 999 appears in no expected result; the 10,000 in the employee's value
    // row is what gets paid.
    sql(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, nilai, terima, minmasakerja) "
                       "VALUES (7, 'Tunjangan Kehadiran', 999, '%1', %2)")
            .arg(terima)
            .arg(minMasaKerja));
    if (adaNilai)
        sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaitunjangan) "
                           "VALUES (34, 7, 'tunjangan', 5, 10000)"));
    hitungMaret();
    QCOMPARE(nominal(5, QStringLiteral("Tunjangan Kehadiran")), hasil);
    QCOMPARE(nominal(5, QStringLiteral("Gaji Pokok")), QStringLiteral("3000000.0000/20.0000"));
}

void tst_Penggajian::potongan_data()
{
    QTest::addColumn<QString>("gajiPokok");
    QTest::addColumn<QString>("persen");
    QTest::addColumn<QString>("rupiah");
    QTest::addColumn<QString>("hasil");

    // 1% of 4,000,000 is 40,000, and the fixed 50,000 is ignored.
    QTest::newRow("the percentage wins when set") << "4000000" << "1" << "50000" << "40000.0000";
    QTest::newRow("no percentage: the fixed amount") << "4000000" << "0" << "50000" << "50000.0000";
    // 1.5% of 3,333,333.3333 is 49,999.9999995, which rounds at the fourth decimal to 50,000.0000.
    QTest::newRow("rounded at the fourth decimal") << "3333333.3333" << "1.5" << "0" << "50000.0000";
    QTest::newRow("neither: no line") << "4000000" << "0" << "0" << "";
}

void tst_Penggajian::potongan()
{
    QFETCH(QString, gajiPokok);
    QFETCH(QString, persen);
    QFETCH(QString, rupiah);
    QFETCH(QString, hasil);
    karyawan(5, 34, QStringLiteral("1"), QStringLiteral("9"), gajiPokok, 12);
    itemJabatan(34, 1);
    // The master row carries no values; the percentage and amount come only from the employee's
    // value row.
    sql(QStringLiteral("INSERT INTO mst_potongan (idpotongan, namapotongan) VALUES (6, 'Potongan BPJS TK')"));
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaipotonganpersen, "
                       "nilaipotonganrupiah) VALUES (34, 6, 'potongan', 5, %1, %2)")
            .arg(persen, rupiah));
    hitungMaret();
    // Compares only the amount part before the '/'.
    QCOMPARE(nominal(5, QStringLiteral("Potongan BPJS TK")).section(QLatin1Char('/'), 0, 0), hasil);
}

void tst_Penggajian::liburNasional_data()
{
    QTest::addColumn<QString>("tarif");
    QTest::addColumn<int>("hariLibur");
    QTest::addColumn<QString>("hasil");

    // Two holiday days at half of 100,000 each give 100,000 with a count of 2.
    QTest::newRow("two holiday shifts at half the rate") << "100000" << 2 << "100000.0000/2.0000";
    QTest::newRow("no holiday shift: no line") << "100000" << 0 << "";
    // Half of 33,333.3333 is 16,666.66665, which rounds to 16,666.6667.
    QTest::newRow("half a rate rounded at the fourth decimal") << "33333.3333" << 1 << "16666.6667/1.0000";
}

void tst_Penggajian::liburNasional()
{
    QFETCH(QString, tarif);
    QFETCH(int, hariLibur);
    QFETCH(QString, hasil);
    karyawan(5, 33, QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("0"), 12);
    itemJabatan(33, 3);
    sql(QStringLiteral("INSERT INTO hitungpershift (idstatuskaryawan, idpendidikan, idjabatan, pershift, lembur) "
                       "VALUES (4, 7, '33', %1, 0)")
            .arg(tarif));
    // Attendance covers 1 to 5 March, so every holiday inserted below falls on a worked day.
    hadirMaret(5, 5);
    // This holiday is outside the period and must not count.
    sql(QStringLiteral("INSERT INTO mst_liburnasional (tanggal) VALUES ('2024-02-01')"));
    for (int i = 0; i < hariLibur; ++i)
        sql(QStringLiteral("INSERT INTO mst_liburnasional (tanggal) VALUES ('2024-03-0%1')").arg(i + 1));
    hitungMaret();
    QCOMPARE(nominal(5, QStringLiteral("Shift Hari Libur Nasional")), hasil);
}

// Without any rate row nobody gets "Shift Masuk"; the base salary, its
// allowances and deductions are still computed.
void tst_Penggajian::tanpaTarif()
{
    // Employee 5 matches no rate row, so even the position-linked "Shift Masuk" line is missing
    // and the slip list is empty.
    karyawan(5, 33, QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("0"), 12);
    karyawan(6, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("2000000"), 12);
    itemJabatan(33, 2);
    itemJabatan(34, 1);
    hadirMaret(5, 10);
    hadirMaret(6, 10);
    // The Transport master row has no value of its own, so employee 6's 5,000 value row × 10
    // shifts gives 50,000.
    sql(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan, terima) VALUES (2, 'Tunjangan Transport', 'shift')"));
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaitunjangan) "
                       "VALUES (34, 2, 'tunjangan', 6, 5000)"));
    hitungMaret();
    QCOMPARE(baris(5), QStringList());
    QCOMPARE(baris(6), QStringList({QStringLiteral("1|Gaji Pokok|2000000.0000|10.0000|a_penerimaan|1"),
                                    QStringLiteral("3|Tunjangan Transport|50000.0000|10.0000|b_tunjangan|1")}));
}

// An employee without status or education gets only the extra lines.
void tst_Penggajian::tanpaStatusHanyaTambahan()
{
    // "NULL" goes in unquoted, so the status is an SQL NULL. The 2,000,000 base salary then gives
    // no line.
    karyawan(5, 34, QStringLiteral("NULL"), QStringLiteral("9"), QStringLiteral("2000000"), 12);
    itemJabatan(34, 1);
    hadirMaret(5, 10);
    sql(QStringLiteral("INSERT INTO mst_tunjangan (idtunjangan, namatunjangan) VALUES (11, 'Tunjangan Pajak')"));
    sql(QStringLiteral("INSERT INTO mst_potongan (idpotongan, namapotongan) VALUES (8, 'Potongan Koperasi')"));
    // The extra amounts are kept to four decimals: 20000.5 appears as 20000.5000. Pay item 5 shows
    // up as the "Lembur" line.
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (5, 5, 0, 0, 70000), (5, 0, 11, 0, 100000), "
                       "(5, 0, 0, 8, 20000.5)"));
    hitungMaret();
    QCOMPARE(baris(5), QStringList({QStringLiteral("5|Tunjangan Pajak|100000.0000|0.0000|b_tunjangan|0"),
                                    QStringLiteral("8|Lembur|70000.0000|0.0000|a_penerimaan|0"),
                                    QStringLiteral("10|Potongan Koperasi|20000.5000|0.0000|potongan|0")}));
}

// A period that ends in the next month is named after the end month.
void tst_Penggajian::periodeBulanBerikutnya()
{
    karyawan(5, 34, QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("1000000"), 12);
    itemJabatan(34, 1);
    // The period runs from 26 January to 25 February, with the flag for a period ending in the
    // next month. No attendance lines are inserted, yet a slip row with the period name is
    // expected.
    hitung(QDate(2024, 1, 26), QDate(2024, 2, 25), true);
    QCOMPARE(KyDB->GetData(QStringLiteral("SELECT periodegaji FROM slipgajikaryawan"), ftString).toString(),
             QStringLiteral("Februari 2024"));
}

// QTEST_MAIN supplies main and runs the private slots. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Penggajian)
#include "tst_penggajian.moc"
