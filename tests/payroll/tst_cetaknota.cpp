/*
 * Checks the payroll's slip and tax-report output against a fixed pay list of three employees,
 * which init rebuilds before every test. Row checks wrap GetSQLNota of a given kind in an outer
 * SELECT that casts amounts to text, so decimals compare as exact strings such as 300000.0000.
 * Print checks call CetakNota with a callback that keeps the RenderedReport, then read its PDF
 * text or its laid-out items. The tests build daftargajikaryawan21cm with SlipGaji21cm before
 * reading kind 2, and run HitungPPH21 before kinds 3 to 5. CompanyInfo is set in init and read
 * again at each print.
 */
#include "CetakNota.h"
#include "KyFunctions.h"
#include "PPH21Unit.h"
#include "payslipfixture.h"
#include "reportexport.h"
#include "scriptedmessages.h"
#include "../platform/report/ziptestreader.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace PaySlipFixture;

// The payroll's slips and tax reports: the query of each kind, the side-by-side
// table of the 21 cm slip, the messages, and each template printed to PDF and
// read back.
class tst_CetakNota : public QObject
{
    Q_OBJECT
    const QString Db = QStringLiteral("tst_cetaknota");

    // Ani: 3 earnings, 2 deductions (worksheet with two deductions); Budi: 3
    // earnings, 5 deductions; Citra: 2 earnings, no deduction.
    void Daftar()
    {
        Karyawan(1, "K01", "Ani", "belum nikah", "6000000");
        Karyawan(2, "K02", "Budi", "belum nikah", "0");
        Karyawan(3, "K03", "Citra", "nikah", "0");
        // Each Baris line gives the employee, the pay item's id and name, the amount, the kind
        // and, last, the line's index. Ani's earnings sum to 6,750,000 and her deductions to
        // 90,000, the totals the 21 cm slip prints.
        Baris(1, "Ani", 1, "Gaji Pokok", "6000000", "a_penerimaan", 1);
        Baris(1, "Ani", 1, "Tunjangan Fungsional", "500000", "b_tunjangan", 3);
        Baris(1, "Ani", 31, "Bonus", "250000", "a_penerimaan", 10);
        Baris(1, "Ani", 5, "Potongan BPJS Kesehatan", "40000", "potongan", 11);
        Baris(1, "Ani", 6, "Potongan BPJS TK", "50000", "potongan", 12);
        Baris(2, "Budi", 2, "Shift Masuk", "300000", "a_penerimaan", 1);
        Baris(2, "Budi", 3, "Shift Hari Libur Nasional", "50000", "a_penerimaan", 2);
        Baris(2, "Budi", 2, "Tunjangan Transport", "50000", "b_tunjangan", 4);
        // Items 11 to 15, with amounts 1000 to 5000 and indexes 20 to 24; for i = 4 that is
        // Potongan 5, 5000, index 24.
        for (int i = 0; i < 5; ++i)
            Baris(2, "Budi", 11 + i, QStringLiteral("Potongan %1").arg(i + 1), QString::number(1000 * (i + 1)),
                  "potongan", 20 + i);
        Baris(3, "Citra", 2, "Shift Masuk", "200000", "a_penerimaan", 1);
        Baris(3, "Citra", 4, "Over Shift", "40000", "a_penerimaan", 7);
        // Position 2 rows for Ani's items 5 and 6, one with a percentage of 1 and one with 50000
        // rupiah. allowanceTotalsRenameDeductions reads 60000 for item 5, which is 1 % of 6000000,
        // and 50000 for item 6.
        KyDB->ExecSQL("INSERT INTO py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, nilaipotonganpersen, "
                      "nilaipotonganrupiah) VALUES (2, 5, 'potongan', 1, 1, 0), (2, 6, 'potongan', 1, 0, 50000)");
        // Ani's attendance in March: two days worked, one without arrival, leave, sick, absent.
        KyDB->ExecSQL("INSERT INTO att_jadwal_log (idkaryawan, tanggal, idshift, idkehadiran, jammasuk) VALUES "
                      "(1, '2024-03-01', 1, 1, '2024-03-01 07:00'), (1, '2024-03-02', 1, 1, '2024-03-02 07:00'), "
                      "(1, '2024-03-03', 1, 1, NULL), (1, '2024-03-04', 1, 4, NULL), (1, '2024-03-05', 1, 5, NULL), "
                      "(1, '2024-03-06', 1, 2, NULL), (1, '2024-04-01', 1, 1, '2024-04-01 07:00')");
        // The period texts as the payroll writes them, in the session's month names.
        KyDB->ExecSQL("UPDATE daftargajikaryawan SET tanggalgaji = CONCAT(DATE_FORMAT('2024-03-01', '%d %M %Y'), ' - ', "
                      "DATE_FORMAT('2024-03-31', '%d %M %Y'))");
    }

private slots:
    void initTestCase()
    {
        Open(Db);
        // Templates are read from the reports directory two levels above KY_FIXTURES.
        ReportPath = qEnvironmentVariable("KY_FIXTURES") + QStringLiteral("/../../reports/");
        // Set once before any init, so Daftar's DATE_FORMAT writes the period as 01 Maret 2024 -
        // 31 Maret 2024, the text the 21 cm slip prints.
        SetIndonesianDateNames(); // as the main window does
    }
    void cleanupTestCase() { Close(Db); }
    void init()
    {
        // Emptying before refilling gives every test the same lines. The company fields are reset
        // here because printsToPdf changes the name.
        Kosongkan();
        Daftar();
        // The quotes in the name and the backslash in the address must reach the PDF unchanged, as
        // printsToPdf checks.
        CompanyInfo[cpNama] = QStringLiteral("RS \"Sehat\" Sentosa");
        CompanyInfo[cpAlamat] = QStringLiteral("Jl. Merdeka 1\\2");
        CompanyInfo[cpTelp] = QStringLiteral("0274-555");
        CompanyInfo[cpHitungOtomatis] = QStringLiteral("1");
    }

    void slipLinesOfOneEmployee();
    void slip21cmSideBySide_data();
    void slip21cmSideBySide();
    void slip21cmAttendanceCounts();
    void slip21cmAmountsAreNumbersInSpreadsheet();
    void allowanceTotalsRenameDeductions();
    void messages();
    void printsToPdf_data();
    void printsToPdf();
    void signatureLineHoldsLongName_data();
    void signatureLineHoldsLongName();
};

// Kind 1 holds one row per pay line. Budi's five deductions of 1000 to 5000 come back negated,
// -1000.0000 to -5000.0000.
void tst_CetakNota::slipLinesOfOneEmployee()
{
    // Earnings before allowances before deductions, deductions negative.
    const QString w = QStringLiteral(" where true  and a.idkaryawan = '2' ");
    const QStringList rows = Rows(QStringLiteral("SELECT namaitemgaji, CAST(nominalshift AS CHAR) FROM (")
                                  + GetSQLNota(1, w) + QStringLiteral(") s"));
    QCOMPARE(rows, (QStringList{"Shift Masuk|300000.0000", "Shift Hari Libur Nasional|50000.0000",
                                "Tunjangan Transport|50000.0000", "Potongan 1|-1000.0000", "Potongan 2|-2000.0000",
                                "Potongan 3|-3000.0000", "Potongan 4|-4000.0000", "Potongan 5|-5000.0000"}));
}

// Each row puts an earning's number, name and amount beside a deduction's number, name and amount,
// numbered from 1 on each side.
void tst_CetakNota::slip21cmSideBySide_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("more earnings than deductions")
        << 1
        << QStringList{"1|Gaji Pokok|6000000.0000|1|Potongan BPJS Kesehatan|40000.0000",
                       "2|Tunjangan Fungsional|500000.0000|2|Potongan BPJS TK|50000.0000",
                       "3|Bonus|250000.0000|NULL|NULL|NULL"};
    // Where the earnings run out, the earning's number and name read NULL but its amount reads
    // 0.0000. A missing deduction leaves all three of its columns NULL. Budi's Tunjangan Transport
    // counts on the earning side.
    QTest::newRow("three earnings, five deductions: rows 4 and 5 without earning")
        << 2
        << QStringList{"1|Shift Masuk|300000.0000|1|Potongan 1|1000.0000",
                       "2|Shift Hari Libur Nasional|50000.0000|2|Potongan 2|2000.0000",
                       "3|Tunjangan Transport|50000.0000|3|Potongan 3|3000.0000",
                       "NULL|NULL|0.0000|4|Potongan 4|4000.0000", "NULL|NULL|0.0000|5|Potongan 5|5000.0000"};
    QTest::newRow("no deductions: empty deduction columns")
        << 3 << QStringList{"1|Shift Masuk|200000.0000|NULL|NULL|NULL", "2|Over Shift|40000.0000|NULL|NULL|NULL"};
}

void tst_CetakNota::slip21cmSideBySide()
{
    QFETCH(int, id);
    QFETCH(QStringList, rows);
    // The side-by-side rows exist only after the 21 cm table is built for the period.
    SlipGaji21cm(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(Rows(QStringLiteral("SELECT nomorurutpendapatan, namaitemgajipendapatan, CAST(nominalpendapatan AS CHAR), "
                                 "nomorurutpotongan, namaitemgajipotongan, CAST(nominalpotongan AS CHAR) FROM (")
                  + GetSQLNota(2, QStringLiteral(" where a.idkaryawan = %1 ").arg(id)) + QStringLiteral(") s")),
             rows);
    // Every row of one employee carries the same key, name and period, so DISTINCT leaves one. For
    // id 2 that row is x-2|Budi|2024-03-01 00:00:00|2024-03-31 00:00:00, with the dates held as
    // midnight datetimes.
    QCOMPARE(Rows(QStringLiteral("SELECT DISTINCT kunci, namakaryawan, CAST(tglmulai AS CHAR), CAST(tglselesai AS CHAR) "
                                 "FROM daftargajikaryawan21cm WHERE idkaryawan = %1")
                      .arg(id)),
             QStringList{QStringLiteral("x-%1|%2|2024-03-01 00:00:00|2024-03-31 00:00:00")
                             .arg(id)
                             .arg(id == 1 ? "Ani" : id == 2 ? "Budi" : "Citra")});
}

void tst_CetakNota::slip21cmAttendanceCounts()
{
    // Account, bank and standard days are set before the table is built, so they show in its rows
    // next to the attendance counts.
    KyDB->ExecSQL("UPDATE mst_karyawan SET norek = '123-456', bankrek = 'BRI' WHERE idkaryawan = 1");
    KyDB->ExecSQL("UPDATE mst_jabatan SET harikerjastandar = 22 WHERE idjabatan = 2");
    SlipGaji21cm(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // From Ani's March log the slip counts 2 days worked and 1 each of the other three states. The
    // April row lies outside the period and adds nothing.
    QCOMPARE(Rows(QStringLiteral("SELECT DISTINCT norek, bankrek, harikerjastandar, harikerjamasuk, cuti, sakit, alpha "
                                 "FROM (")
                  + GetSQLNota(2, QStringLiteral(" where a.idkaryawan = 1 ")) + QStringLiteral(") s")),
             QStringList{"123-456|BRI|22|2|1|1|1"});
}

// Exported to a spreadsheet, the 21 cm slip's amounts are numbers a sheet can
// add, each shown with thousands separators; a line of amount 0 is the number 0.
void tst_CetakNota::slip21cmAmountsAreNumbersInSpreadsheet()
{
    // Zeroing Budi's Shift Masuk gives a line of amount 0, the first number expected below.
    KyDB->ExecSQL("UPDATE daftargajikaryawan SET nominalshift = 0, jumlahshift = 0 "
                  "WHERE idkaryawan = 2 AND namaitemgaji = 'Shift Masuk'");
    SlipGaji21cm(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ScriptedMessages msg;
    RenderedReport printed;
    // The callback receives the rendered report in place of a printer, so the test can export it.
    CetakNota(2, QStringLiteral(" where a.idkaryawan = 2 "), 1,
              [&](const RenderedReport &r, const QString &) { printed = r; });
    QCOMPARE(printed.PageCount(), 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.xlsx"));
    ReportExport::ToXlsx(printed, file);
    const QString sheet = QString::fromUtf8(ZipTestReader::Member(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(!sheet.isEmpty());
    // A number cell has no type (a text cell is t="s") and its value.
    QStringList numbers;
    // Matches only cells without a t attribute, with or without a style, and captures the value.
    const QRegularExpression cell(QStringLiteral("<c r=\"[A-Z]+\\d+\"(?: s=\"\\d+\")?><v>([-0-9.]+)</v></c>"));
    for (auto m = cell.globalMatch(sheet); m.hasNext();)
        numbers << m.next().captured(1);
    // removeOne takes one match per amount, so 50000 must appear as two cells. 100000 and 15000
    // are Budi's totals: 0 + 50000 + 50000, and 1000 + 2000 + 3000 + 4000 + 5000.
    for (const char *amount : {"0", "50000", "50000", "1000", "2000", "3000", "4000", "5000", "100000", "15000"})
        QVERIFY2(numbers.removeOne(QLatin1String(amount)),
                 qPrintable(QStringLiteral("%1 is not a number cell in:\n%2").arg(QLatin1String(amount), sheet)));
    const QString strings = QString::fromUtf8(ZipTestReader::Member(file, QStringLiteral("xl/sharedStrings.xml")));
    // Neither grouping style may appear as text, so the separators must come from the number
    // format that styles.xml holds.
    QVERIFY2(!strings.contains(QStringLiteral("50.000")) && !strings.contains(QStringLiteral("50,000")),
             qPrintable(strings));
    QVERIFY(ZipTestReader::Member(file, QStringLiteral("xl/styles.xml")).contains("#,##0"));
}

void tst_CetakNota::allowanceTotalsRenameDeductions()
{
    // Kind 5 is read after the March tax run. Only Ani has detail rows, so only K01 appears, with
    // her two deduction items listed under Tunjangan names.
    HitungPPH21(QDate(2024, 3, 31));
    QCOMPARE(Rows(QStringLiteral("SELECT namatunjangan, nik, CAST(biaya AS CHAR) FROM (") + GetSQLNota(5, QString())
                  + QStringLiteral(") s")),
             (QStringList{"Tunjangan BPJS Kesehatan|K01|60000.0000", "Tunjangan BPJS TK|K01|50000.0000"}));
}

void tst_CetakNota::messages()
{
    // ScriptedMessages records each message, so the test reads the texts instead of showing
    // dialogs.
    ScriptedMessages msg;
    int printed = 0;
    const auto count = [&](const RenderedReport &, const QString &) { ++printed; };
    // Kind 6 prints nothing and gives exactly that one message.
    CetakNota(6, QString(), 1, count);
    QCOMPARE(msg.Texts(), QStringList{"Setting nota belum tersedia"});
    CetakNota(1, QStringLiteral(" where true  and a.idkaryawan = '99' "), 1, count);
    QCOMPARE(msg.Last(), QStringLiteral("Data tidak ditemukan"));
    msg.Clear();
    // With 2 as the third argument, an empty result shows no message. The callback is never called
    // in any of the three prints.
    CetakNota(1, QStringLiteral(" where true  and a.idkaryawan = '99' "), 2, count);
    QCOMPARE(msg.Count(), 0);
    QCOMPARE(printed, 0);
}

void tst_CetakNota::printsToPdf_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("texts");
    // Three pages, one per employee. Ani's take-home pay of 6.660.000 is 6,750,000 of earnings
    // less 90,000 of deductions. Deductions print in parentheses, with dots grouping thousands.
    QTest::newRow("slip 12 cm, one sheet per employee")
        << 1 << QString(" where true ") << 3
        << QStringList{"SLIP GAJI", "Periode Maret 2024", "Ani", "Gaji Pokok", "6.000.000", "(40.000)",
                       "Take Home Pay", "6.660.000", "Belum dibayarkan", "Budi", "(5.000)"};
    QTest::newRow("slip 21 cm with attendance")
        << 2 << QString(" where a.idkaryawan = 1 ") << 1
        << QStringList{"SLIP GAJI", "01 Maret 2024 - 31 Maret 2024", "Pendapatan", "Potongan", "Gaji Pokok",
                       "Potongan BPJS TK", "Total Pendapatan", "6.750.000", "90.000", "6.660.000", "2 hari"};
    // Worksheet amounts carry two decimals after a comma. The tax of 69.500,00 is one twelfth of 5
    // % of 16.680.000, that is 834.000 / 12.
    QTest::newRow("tax worksheet, one page per employee")
        << 3 << QString() << 1
        << QStringList{"PERHITUNGAN PPh PASAL 21", "Maret 2024", "K01", "Penghasilan bruto (kotor) sebulan",
                       "Potongan BPJS Kesehatan", "Penghasilan Tidak Kena Pajak (PTKP)", "54.000.000,00",
                       "5 % x 16.680.000", "PPh Pasal 21", "69.500,00"};
    QTest::newRow("monthly tax per employee")
        << 4 << QString() << 1 << QStringList{"DAFTAR PPh PASAL 21 KARYAWAN", "K01", "Ani", "69.500,00"};
    // The total of 110.000 is the sum of the two allowance lines, 60.000 and 50.000.
    QTest::newRow("allowance totals")
        << 5 << QString() << 1
        << QStringList{"REKAP TUNJANGAN KARYAWAN", "Tunjangan BPJS Kesehatan", "Tunjangan BPJS TK", "60.000",
                       "Total Tunjangan", "110.000"};
}

void tst_CetakNota::printsToPdf()
{
    QFETCH(int, kind);
    QFETCH(QString, where);
    QFETCH(int, pages);
    QFETCH(QStringList, texts);
    // Builds only what the kind reads: the 21 cm table for kind 2, and the tax run for kinds 3 to
    // 5.
    if (kind == 2)
        SlipGaji21cm(QDate(2024, 3, 1), QDate(2024, 3, 31));
    if (kind >= 3)
        HitungPPH21(QDate(2024, 3, 31));

    ScriptedMessages msg;
    RenderedReport printed;
    CetakNota(kind, where, 1, [&](const RenderedReport &r, const QString &) { printed = r; });
    QCOMPARE(msg.Count(), 0);
    QCOMPARE(printed.PageCount(), pages);
    // Any warning from laying out the template fails the row and is listed in the failure text.
    QVERIFY2(printed.Warnings.isEmpty(), qPrintable(printed.Warnings.join("; ")));
    const QString text = PdfText(printed, QStringLiteral("payroll-nota-%1").arg(kind));
    // The company name and address are checked on every kind, with their quote and backslash
    // intact.
    texts << QStringLiteral("RS \"Sehat\" Sentosa") << QStringLiteral("Jl. Merdeka 1\\2");
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(t, text)));

    // A changed company name shows at the next print.
    CompanyInfo[cpNama] = QStringLiteral("Klinik Baru");
    // Printing again after the change must show the new name, so the company fields are read at
    // each print rather than kept from the first one.
    CetakNota(kind, where, 1, [&](const RenderedReport &r, const QString &) { printed = r; });
    QVERIFY(PdfText(printed, QStringLiteral("payroll-nota-%1b").arg(kind)).contains(QStringLiteral("Klinik Baru")));
}

void tst_CetakNota::signatureLineHoldsLongName_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("slip 12 cm: the name wraps under the signature") << 1;
    QTest::newRow("slip 21 cm") << 2;
}

void tst_CetakNota::signatureLineHoldsLongName()
{
    QFETCH(int, kind);
    // The longest name an employee row holds (40 characters).
    const QString name = QStringLiteral("Raden Ajeng Kartika Sari Dewi Kusumawati");
    QCOMPARE(name.size(), 40);
    // For kind 2 the 21 cm table is built after this update, so it carries the long name too.
    KyDB->ExecSQL(QStringLiteral("UPDATE daftargajikaryawan SET namakaryawan = :n WHERE idkaryawan = 1"),
                  {{QStringLiteral("n"), name}});
    if (kind == 2)
        SlipGaji21cm(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ScriptedMessages msg;
    RenderedReport printed;
    CetakNota(kind, QStringLiteral(" where a.idkaryawan = 1 "), 1,
              [&](const RenderedReport &r, const QString &) { printed = r; });
    QCOMPARE(printed.PageCount(), 1);
    // The signature's text, laid out in its box at 100 dots per millimetre,
    // takes no more room than the box gives it.
    QImage page(10, 10, QImage::Format_RGB32);
    // 100000 dots per metre is 100 per millimetre, so the room below multiplies the item's
    // millimetres by 100.
    page.setDotsPerMeterX(100000);
    page.setDotsPerMeterY(100000);
    int signatures = 0;
    for (const RenderedItem &item : printed.Pages.at(0).Items) {
        // The signature is the one item whose text is the name in parentheses, "( name )".
        if (item.Text != QStringLiteral("( ") + name + QStringLiteral(" )"))
            continue;
        ++signatures;
        // The box less its padding on both sides, in dots; a box 50 mm wide gives (50 - 2 ×
        // PaddingX) × 100.
        const QRectF room(0, 0, (item.Rect.width() - 2 * RenderedReport::PaddingX) * 100,
                          (item.Rect.height() - 2 * RenderedReport::PaddingY) * 100);
        const QRectF used = QFontMetricsF(RenderedReport::FontOf(item.Style), &page)
                                .boundingRect(room, RenderedReport::AlignmentOf(item.Style, item.WordWrap), item.Text);
        // One dot of slack allows for rounding in the font metrics.
        QVERIFY2(used.width() <= room.width() + 1 && used.height() <= room.height() + 1,
                 qPrintable(QStringLiteral("%1x%2 of %3x%4").arg(used.width()).arg(used.height())
                                .arg(room.width()).arg(room.height())));
    }
    // The signature item must be found exactly once, so the loop cannot pass by checking nothing.
    QCOMPARE(signatures, 1);
}

QTEST_MAIN(tst_CetakNota)
#include "tst_cetaknota.moc"
