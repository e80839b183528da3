// The pay period and the payroll run's pay list (daftargajikaryawan): paid
// employees read back from their slips, extra lines applied and removed,
// the take-home pay of the list rows, against the real server.

#include "KyDBModule.h"
#include "DaftarGaji.h"
#include "HitungGaji.h"
#include "datafield.h"
#include "dataset.h"
#include "testkydb.h"

#include <QtTest>
#include <memory>

namespace {

const QString kDb = QStringLiteral("tst_penggajian_daftar");

// Runs a statement on the shared KyDB connection without reading any result.
void sql(const QString &Statement)
{
    KyDB->ExecSQL(Statement);
}

// Returns the first value of a query as text; used for single counts and concatenations.
QString nilai(const QString &Query)
{
    return KyDB->GetData(Query, ftString).toString();
}

/// The list rows: "kunci|nama|takehomepay|statusdibayarkan|idjabatan".
QStringList daftar(const QString &Filter = QString())
{
    // Wraps the DaftarGaji list query in a subquery and joins five columns per row with '|'.
    // Filter is spliced in as SQL text, such as " and statusdibayarkan = 0 ". Rows are ordered by
    // position name, then employee name, so Budi's row under Perawat comes before Ani's under
    // Staf. CONCAT_WS skips NULL values, so a NULL column drops its field rather than leaving an
    // empty one.
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(QStringLiteral("SELECT CONCAT_WS('|', kunci, namakaryawan, "
                                                               "takehomepay, statusdibayarkan, idjabatan) AS b FROM (")
                                                + DaftarGaji::SQLDaftar(QString(), QString(), Filter)
                                                + QStringLiteral(") x ORDER BY jabatan, namakaryawan")));
    QStringList out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("b"))->AsString();
    return out;
}

/// The lines of one key as the detail shows them: "nomorurut|name|amount|wajib".
QStringList detail(const QString &Kunci)
{
    // SQLDetail carries a ~kunci placeholder. It is replaced by the quoted key, such as 'x-2',
    // before the query runs.
    const QString query = DaftarGaji::SQLDetail().replace(QStringLiteral("~kunci"), QStringLiteral("'%1'").arg(Kunci));
    // Lines come back in nomorurut order, and deductions show as negative amounts.
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(
        QStringLiteral("SELECT CONCAT_WS('|', nomorurut, namaitemgaji, nominalshift, wajib) AS b FROM (") + query
        + QStringLiteral(") x ORDER BY nomorurut")));
    QStringList out;
    for (q->First(); !q->Eof(); q->Next())
        out << q->FieldByName(QStringLiteral("b"))->AsString();
    return out;
}

// The March 2024 period that every run uses; its Berikutnya flag is false.
const TPeriodeGaji kMaret{QDate(2024, 3, 1), QDate(2024, 3, 31), false};

// Computes the run for kMaret from three lists of item names, then fills the pay list. Isi comes
// after Hitung so that the list reads the new results.
void jalankan()
{
    THitungGaji(kMaret.Mulai, kMaret.Selesai, false,
                THitungGaji::DaftarNama({QStringLiteral("Gaji Pokok"), QStringLiteral("Shift Masuk"),
                                         QStringLiteral("Shift Hari Libur Nasional"), QStringLiteral("Over Shift")}),
                THitungGaji::DaftarNama({QStringLiteral("Tunjangan Fungsional")}),
                THitungGaji::DaftarNama({QStringLiteral("Potongan BPJS TK")}))
        .Hitung();
    DaftarGaji::Isi(kMaret);
}

} // namespace

/// Tests of the pay period and DaftarGaji.
class tst_PenggajianDaftar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The ALTER adds harikerjastandar, which the position rows inserted in init fill in.
        // BuatTabel creates the list's table before any test runs.
        TestDb::OpenKyDB(kDb, TestDb::Schema::Full);
        sql(QStringLiteral("ALTER TABLE mst_jabatan ADD COLUMN harikerjastandar int(11) NOT NULL DEFAULT 0"));
        DaftarGaji::BuatTabel();
    }
    void cleanupTestCase() { TestDb::CloseKyDB(kDb); }
    void init();

    void periode_data();
    void periode();
    void periodeDariTabel();
    void daftarDanTakeHomePay();
    void karyawanSudahDibayar();
    void terapkanTambahan();
    void hapusTambahan();
};

void tst_PenggajianDaftar::periode_data()
{
    // ada says whether a period setting exists. mulai and selesai are its start and end days, and
    // berikutnya says whether the end falls in the next month. referensi is the date asked about,
    // and dari and sampai are the expected bounds.
    QTest::addColumn<bool>("ada");
    QTest::addColumn<int>("mulai");
    QTest::addColumn<int>("selesai");
    QTest::addColumn<bool>("berikutnya");
    QTest::addColumn<QDate>("referensi");
    QTest::addColumn<QDate>("dari");
    QTest::addColumn<QDate>("sampai");

    // Without a setting the days are ignored and the period is the calendar month of the reference
    // date.
    QTest::newRow("no setting: the calendar month") << false << 0 << 0 << false << QDate(2024, 3, 17)
                                                    << QDate(2024, 3, 1) << QDate(2024, 3, 31);
    // End day 31 in the next month is cut to that month's last day, so from 5 Jan 2024 the period
    // runs from 26 Jan to 29 Feb.
    QTest::newRow("26 to 31 of the next month, leap February") << true << 26 << 31 << true << QDate(2024, 1, 5)
                                                              << QDate(2024, 1, 26) << QDate(2024, 2, 29);
    QTest::newRow("next month across the year") << true << 26 << 31 << true << QDate(2023, 12, 1)
                                                << QDate(2023, 12, 26) << QDate(2024, 1, 31);
    QTest::newRow("1 to 31 in April: the last day") << true << 1 << 31 << false << QDate(2024, 4, 9)
                                                    << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    // With the end day before the start day and the next-month flag set, the period runs from 25
    // March to 24 April.
    QTest::newRow("25 to 24 of the next month") << true << 25 << 24 << true << QDate(2024, 3, 1)
                                                << QDate(2024, 3, 25) << QDate(2024, 4, 24);
    // Out-of-range days are clamped: 31 in April becomes the 30th, and 0 becomes the 1st in the
    // next row.
    QTest::newRow("start day beyond the month: its last day") << true << 31 << 31 << false << QDate(2024, 4, 1)
                                                              << QDate(2024, 4, 30) << QDate(2024, 4, 30);
    QTest::newRow("days below 1: the first day") << true << 0 << 0 << false << QDate(2024, 4, 1)
                                                 << QDate(2024, 4, 1) << QDate(2024, 4, 1);
}

void tst_PenggajianDaftar::periode()
{
    QFETCH(bool, ada);
    QFETCH(int, mulai);
    QFETCH(int, selesai);
    QFETCH(bool, berikutnya);
    QFETCH(QDate, referensi);
    QFETCH(QDate, dari);
    QFETCH(QDate, sampai);
    const TPeriodeGaji p = PeriodeGaji(referensi, ada, mulai, selesai, berikutnya);
    QCOMPARE(p.Mulai, dari);
    QCOMPARE(p.Selesai, sampai);
    // Berikutnya is expected only when a setting exists and asks for it.
    QCOMPARE(p.Berikutnya, ada && berikutnya);
}

void tst_PenggajianDaftar::periodeDariTabel()
{
    // With no setting row the calendar month applies, so 10 Feb 2024 gives a period that ends on
    // 29 Feb.
    sql(QStringLiteral("DELETE FROM mst_periodegaji"));
    TPeriodeGaji p = BacaPeriodeGaji(QDate(2024, 2, 10));
    QCOMPARE(p.Selesai, QDate(2024, 2, 29));
    // A single setting row with start day 21, end day 20 and next-month flag 1 moves the period to
    // 21 Feb through 20 March.
    sql(QStringLiteral("INSERT INTO mst_periodegaji VALUES (21, 20, 1)"));
    p = BacaPeriodeGaji(QDate(2024, 2, 10));
    QCOMPARE(p.Mulai, QDate(2024, 2, 21));
    QCOMPARE(p.Selesai, QDate(2024, 3, 20));
    QVERIFY(p.Berikutnya);
}

// Employee 2: base salary 4,000,000, deduction 1 % and an extra item of
// 250,000; employee 3: base salary 3,000,000, paid for March as slip 19.
void tst_PenggajianDaftar::init()
{
    // Lets the deletes and inserts below run in any order without checking foreign keys.
    sql(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    // Clears every table the run reads or writes, so each test function starts from the same rows;
    // QtTest calls init before each one.
    for (const char *t : {"mst_karyawan", "att_jadwal_log", "py_itemgaji_detail", "hitungpershift",
                          "transtunjanganpotongan", "mst_tunjangan", "mst_potongan", "py_slipgaji",
                          "py_slipgaji_detail"})
        sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // Items 1 to 5 of the schema stay; only items that tests add are removed.
    sql(QStringLiteral("DELETE FROM py_itemgaji WHERE iditemgaji > 5"));
    sql(QStringLiteral("DELETE FROM mst_jabatan WHERE idjabatan IN (33, 34)"));
    sql(QStringLiteral("INSERT INTO mst_jabatan (idjabatan, nama, iddepartemen, minshift, harikerjastandar) "
                       "VALUES (33, 'Perawat', 2, 2, 22), (34, 'Staf', 2, 0, 22)"));
    sql(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, idjabatan, idstatuskaryawan, idpddkn, gajipokok, "
                       "tglmasuk) VALUES (2, 'A01', 'Ani', 34, 1, 9, 4000000, '2020-01-01'), "
                       "(3, 'B01', 'Budi', 34, 1, 9, 3000000, '2020-01-01')"));
    // Position 34 gets item 1 for everyone (idkaryawan 0). Item 6 applies only to employee 2, at 1
    // % of the base salary: 1 % of 4,000,000 is the 40,000 deduction seen in the detail.
    sql(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaipotonganpersen) "
                       "VALUES (34, 1, 'penerimaan', 0, 0), (34, 6, 'potongan', 2, 1)"));
    sql(QStringLiteral("INSERT INTO mst_potongan (idpotongan, namapotongan) VALUES (6, 'Potongan BPJS TK'), "
                       "(8, 'Potongan Koperasi')"));
    sql(QStringLiteral("INSERT INTO py_itemgaji (iditemgaji, nama) VALUES (31, 'Bonus')"));
    // Employee 2's extra line of 250,000 for item 31, which appears as Bonus.
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (2, 31, 0, 0, 250000)"));
    // Budi was paid for March while on position 33; he is on 34 now.
    sql(QStringLiteral("INSERT INTO py_slipgaji (idslip, idkaryawan, idjabatan, statusdibayarkan, tanggalpembayaran, "
                       "tanggaldari, tanggalsampai) VALUES (19, 3, 33, 'sudah dibayarkan', '2024-04-01', '2024-03-01', "
                       "'2024-03-31'), (20, 3, 33, 'sudah dibayarkan', '2024-03-01', '2024-02-01', '2024-02-29')"));
    // Slip 19 nets 2,900,000 - 15,000 = 2,885,000, which is Budi's take-home pay in the list. Slip
    // 20 covers February and stays out of the March list.
    sql(QStringLiteral("INSERT INTO py_slipgaji_detail (idslip, iditemgaji, nominal, jenis, wajib, idxitem) VALUES "
                       "('19', 1, 2900000, 'penerimaan', 1, 1), ('19', 8, 15000, 'potongan', 0, 2), "
                       "('20', 1, 1, 'penerimaan', 1, 1)"));
    jalankan();
}

void tst_PenggajianDaftar::daftarDanTakeHomePay()
{
    // Paid rows are keyed slip-employee (19-3) and keep the slip's position 33; unpaid rows are
    // keyed x-employee. Ani gets 4,000,000 + 250,000 - 40,000 = 4,210,000.
    QCOMPARE(daftar(), QStringList({QStringLiteral("19-3|Budi|2885000.0000|1|33"),
                                    QStringLiteral("x-2|Ani|4210000.0000|0|34")}));
    // The extra Bonus line sits between the computed lines, at number 7.
    QCOMPARE(detail(QStringLiteral("x-2")),
             QStringList({QStringLiteral("1|Gaji Pokok|4000000.0000|1"), QStringLiteral("7|Bonus|250000.0000|0"),
                          QStringLiteral("8|Potongan BPJS TK|-40000.0000|1")}));
    QCOMPARE(nilai(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT periodegaji) FROM daftargajikaryawan")),
             QStringLiteral("Maret 2024"));
    // The filter text narrows the list to unpaid rows.
    QCOMPARE(daftar(QStringLiteral(" and statusdibayarkan = 0 ")), QStringList({QStringLiteral("x-2|Ani|4210000.0000|0|34")}));
}

// A paid employee shows only the slip's lines, with the slip's position,
// payment date and the position's minimum shifts as count.
void tst_PenggajianDaftar::karyawanSudahDibayar()
{
    // Slip 20's line of 1 is absent; only slip 19's lines appear, numbered by idxitem.
    QCOMPARE(detail(QStringLiteral("19-3")), QStringList({QStringLiteral("1|Gaji Pokok|2900000.0000|1"),
                                                          QStringLiteral("2|Potongan Koperasi|-15000.0000|0")}));
    // Budi has two rows, one per slip line. They carry the slip's payment date and id, Perawat
    // from position 33, and that position's minshift of 2.
    QCOMPARE(nilai(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(tanggalpembayaran), MAX(idslip), MAX(jabatan), "
                                  "MAX(jumlahshift)) FROM daftargajikaryawan WHERE idkaryawan = 3")),
             QStringLiteral("2|2024-04-01|19|Perawat|2.0000"));
}

// Extra lines entered after the run are applied with the next numbers; the
// earlier extra lines are replaced, not doubled.
void tst_PenggajianDaftar::terapkanTambahan()
{
    // Changes the existing extra line and adds one for deduction 8, which mst_potongan names
    // Potongan Koperasi.
    sql(QStringLiteral("UPDATE transtunjanganpotongan SET nilai = 300000 WHERE idkaryawan = 2"));
    sql(QStringLiteral("INSERT INTO transtunjanganpotongan VALUES (2, 0, 0, 8, 12345.6789)"));
    // Reapplies only employee 2's extra lines for March, without a full run.
    DaftarGaji::TerapkanTransTunjanganPotongan(2, kMaret);
    // Bonus and the new deduction take numbers 2 and 3 after the base salary, replacing the
    // earlier Bonus line at 7. Take-home pay is 4,000,000 + 300,000 - 12,345.6789 - 40,000 =
    // 4,247,654.3211.
    QCOMPARE(detail(QStringLiteral("x-2")),
             QStringList({QStringLiteral("1|Gaji Pokok|4000000.0000|1"), QStringLiteral("2|Bonus|300000.0000|0"),
                          QStringLiteral("3|Potongan Koperasi|-12345.6789|0"),
                          QStringLiteral("8|Potongan BPJS TK|-40000.0000|1")}));
    QCOMPARE(daftar(QStringLiteral(" and statusdibayarkan = 0 ")),
             QStringList({QStringLiteral("x-2|Ani|4247654.3211|0|34")}));
}

void tst_PenggajianDaftar::hapusTambahan()
{
    // Item 1 is a computed line, not an extra one, so this call leaves all three lines in place.
    DaftarGaji::HapusBarisTambahan(2, 1, QStringLiteral("a_penerimaan"));
    QCOMPARE(detail(QStringLiteral("x-2")).size(), 3); // a computed line stays
    // Removing item 31 drops the Bonus line from the detail.
    DaftarGaji::HapusBarisTambahan(2, 31, QStringLiteral("a_penerimaan"));
    QCOMPARE(detail(QStringLiteral("x-2")), QStringList({QStringLiteral("1|Gaji Pokok|4000000.0000|1"),
                                                         QStringLiteral("8|Potongan BPJS TK|-40000.0000|1")}));
    // The extra line's source row is deleted too, and no Bonus row is left in shiftmasukkaryawan.
    QCOMPARE(nilai(QStringLiteral("SELECT COUNT(*) FROM transtunjanganpotongan")), QStringLiteral("0"));
    QCOMPARE(nilai(QStringLiteral("SELECT COUNT(*) FROM shiftmasukkaryawan WHERE namaitemgaji = 'Bonus'")),
             QStringLiteral("0"));
}

QTEST_MAIN(tst_PenggajianDaftar)
#include "tst_penggajian_daftar.moc"
