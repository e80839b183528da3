/*
 * Runs HitungPPH21 for a date over employees and pay lines seeded with the PaySlipFixture helpers
 * Karyawan and Baris, and reads back the worksheet it writes to hitungPPH21 as text. Before each
 * test, init calls Kosongkan. Lembar gives one employee's lines in print order. Nilai gives the
 * penerimaan of one labelled line, or "none" when no such line exists. The data-driven test finds
 * sections of the worksheet by anchor lines: the deduction lines between "Pengurangan" and the
 * line starting "3.", the rounded line right after the taxable income, and the bracket lines that
 * end at "PPh Pasal 21".
 */
#include "PPH21Unit.h"
#include "payslipfixture.h"

#include <QtTest>

using namespace PaySlipFixture;

// The income-tax worksheet built from the pay list: its lines, their order and
// texts, the PTKP, the taxable income and its rounding, the brackets and the
// monthly tax.
class tst_PPH21 : public QObject
{
    Q_OBJECT
    const QString Db = QStringLiteral("tst_pph21");

    // "keterangan|biaya|penerimaan" of the employee's lines in print order.
    static QStringList Lembar(int Id)
    {
        // Ordering by nik and then id gives the print order used by the expected lists.
        return Rows(QStringLiteral("SELECT keterangan, CAST(biaya AS CHAR), CAST(penerimaan AS CHAR) FROM hitungPPH21 "
                                   "WHERE idkaryawan = %1 ORDER BY nik, id")
                        .arg(Id));
    }
    static QString Nilai(int Id, const QString &Ket)
    {
        const QStringList r = Rows(QStringLiteral("SELECT CAST(penerimaan AS CHAR) FROM hitungPPH21 WHERE idkaryawan = "
                                                  "%1 AND keterangan = '%2'")
                                       .arg(Id)
                                       .arg(Ket));
        // Several matching rows are joined with commas. "none" lets a test assert that a line is
        // absent, such as the monthly tax when nothing is taxable.
        return r.isEmpty() ? QStringLiteral("none") : r.join(QLatin1Char(','));
    }

private slots:
    void initTestCase() { Open(Db); }
    void cleanupTestCase() { Close(Db); }
    void init() { Kosongkan(); }

    void worksheetLinesInOrder();
    void taxableIncomeAndTax_data();
    void taxableIncomeAndTax();
    void employeesWithoutNikKeepTheirOwnTax();
};

void tst_PPH21::worksheetLinesInOrder()
{
    // A single employee with 5,000,000, no tax allowance and no deduction; a
    // second employee of the run without a base-salary line.
    Karyawan(1, "K01", "Ani", "belum nikah", "5000000");
    Karyawan(2, "K02", "Budi", "belum nikah", "0");
    Baris(1, "Ani", 1, "Gaji Pokok", "5000000", "a_penerimaan", 1);
    Baris(1, "Ani", 2, "Tunjangan Transport", "300000", "b_tunjangan", 3);
    Baris(2, "Budi", 2, "Shift Masuk", "100000", "a_penerimaan", 1);

    HitungPPH21(QDate(2024, 3, 31));

    // Some labels contain a no-break space, so the expected strings insert that character.
    const QChar nb(0x00A0);
    // The numbers trace as follows. 5,000,000 times 12 is 60,000,000. Less the 54,000,000 PTKP,
    // that leaves 6,000,000 taxable, taxed at 5 % to 300,000 a year, or 25,000 a month.
    const QStringList expected = {
        "Gaji Pokok|0.0000|5000000.0000",
        QString("(i)%1Tunjangan Pajak|0.0000|0.0000").arg(nb),
        "Penghasilan bruto (kotor) sebulan|0.0000|5000000.0000",
        "Pengurangan|0.0000|0.0000",
        "|0.0000|0.0000",
        QString("3.%1(iv)%1JP (Jaminan Pensiun), 1% dari gaji pokok, jika ada|0.0000|0.0000").arg(nb),
        " Total Pengurangan|0.0000|0.0000",
        " Penghasilan neto (bersih) sebulan|0.0000|5000000.0000",
        "Penghasilan neto setahun |0.0000|60000000.0000",
        "Penghasilan Tidak Kena Pajak (PTKP) |54000000.0000|0.0000",
        "|0.0000|-54000000.0000",
        "Penghasilan Kena Pajak Setahun|0.0000|6000000.0000",
        "|0.0000|6000000.0000",
        QString("PPh Terutang(lihat%1Tarif PPh Pasal 21)|0.0000|0.0000").arg(nb),
        "5 % x 6.000.000|0.0000|300000.0000",
        "PPh Pasal 21|0.0000|25000.0000",
    };
    QCOMPARE(Lembar(1), expected);
    // Budi has no Gaji Pokok line, so the run writes no lines for him at all.
    QCOMPARE(Lembar(2), QStringList());
    QCOMPARE(Rows("SELECT DISTINCT CAST(tanggal AS CHAR), nik, namakaryawan FROM hitungPPH21"),
             QStringList{"2024-03-31|K01|Ani"});
    // hitungPPH21_gp holds only the base-salary line.
    QCOMPARE(Rows("SELECT keterangan, CAST(penerimaan AS CHAR) FROM hitungPPH21_gp"),
             QStringList{"Gaji Pokok|5000000.0000"});
}

void tst_PPH21::taxableIncomeAndTax_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("gaji");
    QTest::addColumn<QString>("tunjanganPajak"); // empty: no row
    QTest::addColumn<QStringList>("potongan");   // "rupiah/persen" per deduction row
    QTest::addColumn<QStringList>("potonganLines");
    QTest::addColumn<QString>("pkp");
    QTest::addColumn<QString>("dibulatkan");
    QTest::addColumn<QStringList>("tarif");
    QTest::addColumn<QString>("pph");

    QTest::newRow("single 5,000,000") << "belum nikah" << "5000000" << "" << QStringList() << QStringList{"|0.0000"}
                                      << "6000000.0000" << "6000000.0000"
                                      << QStringList{"5 % x 6.000.000|300000.0000"} << "25000.0000";
    // 60,000,000 less the 58,500,000 PTKP gives 1,500,000. At 5 % that is 75,000 a year, or 6,250
    // a month.
    QTest::newRow("married: PTKP 58,500,000")
        << "nikah" << "5000000" << "" << QStringList() << QStringList{"|0.0000"} << "1500000.0000" << "1500000.0000"
        << QStringList{"5 % x 1.500.000|75000.0000"} << "6250.0000";
    // 48,000,000 a year less 54,000,000 is -6,000,000. The bracket line becomes "-" and no PPh
    // Pasal 21 line is written.
    QTest::newRow("no taxable income: '-' and no monthly tax")
        << "belum nikah" << "4000000" << "" << QStringList() << QStringList{"|0.0000"} << "-6000000.0000"
        << "-6000000.0000" << QStringList{"-|0.0000"} << "none";
    // 5,000,004.1667 times 12 is 60,000,050.0004, so taxable income is 6,000,050.0004. The rounded
    // line shows 6,000,000, but the bracket uses 6,000,050: 300,002.50 a year, or 25,000.2083 a
    // month.
    QTest::newRow("6,000,050: rounded line drops 50, brackets keep it")
        << "belum nikah" << "5000004.1667" << "" << QStringList() << QStringList{"|0.0000"} << "6000050.0004"
        << "6000000.0000" << QStringList{"5 % x 6.000.050|300002.5000"} << "25000.2083";
    // The deductions are 50,000 fixed plus 2 % of 4,000,000, which is 80,000. Net is 3,870,000 a
    // month and 46,440,000 a year, giving -7,560,000.
    QTest::newRow("two deductions: fixed 50,000 and 2 % of 4,000,000")
        << "belum nikah" << "4000000" << "" << QStringList{"50000/0", "0/2"}
        << QStringList{"Potongan BPJS Kesehatan|50000.0000", "Potongan BPJS TK|80000.0000"} << "-7560000.0000"
        << "-7560000.0000" << QStringList{"-|0.0000"} << "none";
    // Given both 50,000 and 1 %, only the 50,000 counts. Net is 9,950,000 times 12, which is
    // 119,400,000, less 54,000,000 gives 65,400,000. The tax is 2,500,000 plus 2,310,000, divided
    // by 12: 400,833.3333.
    QTest::newRow("fixed amount wins over the percentage")
        << "belum nikah" << "10000000" << "" << QStringList{"50000/1"}
        << QStringList{"Potongan BPJS Kesehatan|50000.0000"} << "65400000.0000" << "65400000.0000"
        << QStringList{"5 % x 50.000.000|2500000.0000", "15 % x 15.400.000|2310000.0000"} << "400833.3333";
    // The 100,000 allowance lowers the gross to 9,900,000. 118,800,000 less 54,000,000 is
    // 64,800,000, taxed at 2,500,000 plus 2,220,000, which divided by 12 is 393,333.3333.
    QTest::newRow("tax allowance lowers the gross")
        << "belum nikah" << "10000000" << "100000" << QStringList() << QStringList{"|0.0000"} << "64800000.0000"
        << "64800000.0000" << QStringList{"5 % x 50.000.000|2500000.0000", "15 % x 14.800.000|2220000.0000"}
        << "393333.3333";
    // 360,000,000 less 54,000,000 is 306,000,000. It fills 50,000,000 at 5 %, 200,000,000 at 15 %
    // and 56,000,000 at 25 %, for 46,500,000 a year, or 3,875,000 a month.
    QTest::newRow("all three brackets")
        << "belum nikah" << "30000000" << "" << QStringList() << QStringList{"|0.0000"} << "306000000.0000"
        << "306000000.0000"
        << QStringList{"5 % x 50.000.000|2500000.0000", "15 % x 200.000.000|30000000.0000",
                       "25 % x 56.000.000|14000000.0000"}
        << "3875000.0000";
}

void tst_PPH21::taxableIncomeAndTax()
{
    QFETCH(QString, status);
    QFETCH(QString, gaji);
    QFETCH(QString, tunjanganPajak);
    QFETCH(QStringList, potongan);
    QFETCH(QStringList, potonganLines);
    QFETCH(QString, pkp);
    QFETCH(QString, dibulatkan);
    QFETCH(QStringList, tarif);
    QFETCH(QString, pph);

    Karyawan(1, "K01", "Ani", status, gaji);
    Baris(1, "Ani", 1, "Gaji Pokok", gaji, "a_penerimaan", 1);
    if (!tunjanganPajak.isEmpty())
        KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                     "nilaitunjangan) VALUES (2, 11, 'tunjangan', 1, %1)")
                          .arg(tunjanganPajak));
    // Each deduction row takes the next id from 5 onward, so the table supports at most two
    // deduction rows.
    int idPotongan = 5; // the built-in deductions 5 and 6
    for (const QString &p : potongan) {
        const QStringList v = p.split(QLatin1Char('/'));
        KyDB->ExecSQL(QStringLiteral("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, "
                                     "nilaipotonganrupiah, nilaipotonganpersen) VALUES (2, %1, 'potongan', 1, %2, %3)")
                          .arg(idPotongan++)
                          .arg(v[0], v[1]));
    }

    HitungPPH21(QDate(2024, 3, 31));

    const QStringList lines = Lembar(1);
    // Deduction lines run from just after "Pengurangan" up to the line starting "3.". With no
    // deduction, that section is the single empty line "|0.0000".
    const int from = lines.indexOf(QStringLiteral("Pengurangan|0.0000|0.0000")) + 1;
    QStringList deductions;
    for (int i = from; !lines[i].startsWith(QStringLiteral("3.")); ++i)
        deductions << lines[i].section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + lines[i].section(QLatin1Char('|'), 1, 1);
    QCOMPARE(deductions, potonganLines);

    QCOMPARE(Nilai(1, "Penghasilan Kena Pajak Setahun"), pkp);
    const int at = lines.indexOf(QRegularExpression(QStringLiteral("^Penghasilan Kena Pajak Setahun\\|.*")));
    // The rounded taxable income sits on the line after "Penghasilan Kena Pajak Setahun", in its
    // penerimaan field.
    QCOMPARE(lines[at + 1].section(QLatin1Char('|'), 2), dibulatkan);
    QStringList brackets;
    // The brackets start three lines below that label, after the rounded line and the "PPh
    // Terutang" heading, and run up to the "PPh Pasal 21" line.
    for (int i = at + 3; i < lines.size() && !lines[i].startsWith(QStringLiteral("PPh Pasal 21")); ++i)
        brackets << lines[i].section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + lines[i].section(QLatin1Char('|'), 2);
    QCOMPARE(brackets, tarif);
    QCOMPARE(Nilai(1, "PPh Pasal 21"), pph);
}

void tst_PPH21::employeesWithoutNikKeepTheirOwnTax()
{
    // Both employees have an empty nik, yet each must get their own PTKP and tax: 25,000 single
    // and 6,250 married.
    Karyawan(1, "", "Ani", "belum nikah", "5000000");
    Karyawan(2, "", "Budi", "nikah", "5000000");
    Baris(1, "Ani", 1, "Gaji Pokok", "5000000", "a_penerimaan", 1);
    Baris(2, "Budi", 1, "Gaji Pokok", "5000000", "a_penerimaan", 1);

    HitungPPH21(QDate(2024, 3, 31));

    QCOMPARE(Nilai(1, "PPh Pasal 21"), QStringLiteral("25000.0000"));
    QCOMPARE(Nilai(2, "PPh Pasal 21"), QStringLiteral("6250.0000"));
    QCOMPARE(Rows("SELECT COUNT(*) FROM hitungPPH21 WHERE keterangan = 'Penghasilan Tidak Kena Pajak (PTKP) '"),
             QStringList{"2"});
}

QTEST_MAIN(tst_PPH21)
#include "tst_pph21.moc"
