// Number and date formats, and the expressions of templates, over tables of cases.

#include "reportexpression.h"
#include "reportformat.h"
#include "reporttemplate.h"

#include <QtTest>

namespace {

// Fills all four name lists the formatter uses for dates. The day lists start at Sunday, because
// dates_data expects Sunday, 3 March 2024 to print as "Ahad" and "Ahd".
ReportNames IndonesianNames()
{
    ReportNames n;
    n.LongMonths = {"Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli",
                    "Agustus", "September", "Oktober", "November", "Desember"};
    n.ShortMonths = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    n.LongDays = {"Ahad", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
    n.ShortDays = {"Ahd", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"};
    return n;
}

// A context with one current row per data set and a few variables.
class FakeContext : public ReportExpressionContext
{
public:
    // Keys are lower case because FieldValue lowers both the data set and the field name before
    // looking them up. That is how "[karyawan.NAMA]" and "[Karyawan.\"nama\"]" reach the same
    // value. An unknown data set or field gives an invalid QVariant.
    QMap<QString, QVariantMap> rows; // lower-case data set -> field -> value
    QVariantMap variables;           // lower-case name -> value
    QList<QVariantMap> scopeRows;    // rows of "Gaji" an aggregate runs over
    ReportFormatter formatter;
    // Points at the scope row an aggregate is evaluating at the moment. Only Aggregate sets it,
    // and it is null at all other times.
    QVariantMap *current = nullptr;

    // While current is set, fields of "Gaji" (any case) come from that scope row. Every other
    // lookup goes to rows, so an expression inside SUM can still read other data sets.
    QVariant FieldValue(const QString &ds, const QString &field) override
    {
        if (current && ds.compare("Gaji", Qt::CaseInsensitive) == 0)
            return current->value(field.toLower());
        return rows.value(ds.toLower()).value(field.toLower());
    }
    QVariant Variable(const QString &name) override { return variables.value(name.toLower()); }
    // Evaluates arg once for each scope row, with current pointing at that row. With no argument,
    // each row gives 1. Values that ToNumber cannot convert are left out of both the sum and the
    // count. With the rows 100, "200.0000" and 50, SUM(Gaji.nominal) gives 350 and COUNT() gives
    // 3. Any function name other than "COUNT" returns the sum.
    QVariant Aggregate(const QString &fn, const ReportExpr &arg) override
    {
        double sum = 0;
        int count = 0;
        for (QVariantMap &row : scopeRows) {
            current = &row;
            const QVariant v = arg ? ReportExpression::Evaluate(arg, *this) : QVariant(1);
            // Cleared after each row, so that field reads outside an aggregate go back to rows.
            current = nullptr;
            double d;
            if (ReportFormatter::ToNumber(v, &d)) {
                sum += d;
                ++count;
            }
        }
        // COUNT comes back as an int and everything else as a double; ToText in the test then
        // prints them.
        return fn == "COUNT" ? QVariant(count) : QVariant(sum);
    }
    const ReportFormatter &Formatter() const override { return formatter; }
};

} // namespace

// Each *_data slot fills a table of rows, and the slot of the same name without "_data" runs once
// for each row.
class tst_ReportFormat : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void expressions_data();
    void expressions();
    void badExpressions_data();
    void badExpressions();
};

void tst_ReportFormat::numbers_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("indonesian");
    QTest::addColumn<QString>("expected");

    // "indonesian" switches to '.' for thousands and ',' for decimals; otherwise the formatter's
    // own separators apply, as in the English row.
    QTest::newRow("thousands, Indonesian separators") << QVariant(4750000.0) << "#,##0" << true << "4.750.000";
    QTest::newRow("two decimals, Indonesian") << QVariant(1234.5) << "#,##0.00" << true << "1.234,50";
    QTest::newRow("two decimals, English") << QVariant(1234.5) << "#,##0.00" << false << "1,234.50";
    // Ties round away from zero, so 2.5 becomes 3 and not the even 2.
    QTest::newRow("rounds half away from zero") << QVariant(2.5) << "#,##0" << true << "3";
    QTest::newRow("negative gets a sign") << QVariant(-1500.0) << "#,##0" << true << "-1.500";
    // Sections are positive;negative;zero. The negative section prints no minus sign of its own,
    // so the parentheses stand in for it.
    QTest::newRow("negative section in parentheses") << QVariant(-1500.0) << "#,#0;(#,#0);#,#0" << true << "(1.500)";
    QTest::newRow("zero section") << QVariant(0.0) << "#,##0;(#,##0);-" << true << "-";
    // The section is chosen after rounding. 0.0004 shown with no decimals is 0, so the zero
    // section "-" is used.
    QTest::newRow("tiny value rounds into zero section") << QVariant(0.0004) << "#,##0;(#,##0);-" << true << "-";
    // -0.2 rounds to 0 and prints as "0", without "-0".
    QTest::newRow("rounded negative zero has no sign") << QVariant(-0.2) << "#,##0" << true << "0";
    // Text holding a number is parsed as a number before formatting, as a decimal column read as
    // text would be.
    QTest::newRow("decimal column as text") << QVariant("4660000.0000") << "#,##0" << true << "4.660.000";
    // "#" decimals are optional: 12.5 against "0.##" drops the unused second place and keeps
    // "12,5".
    QTest::newRow("optional decimals trimmed") << QVariant(12.5) << "#,##0.##" << true << "12,5";
    QTest::newRow("prefix and suffix literals") << QVariant(250000) << "Rp #,##0 ,-" << true << "Rp 250.000 ,-";
    QTest::newRow("quoted literal") << QVariant(7) << "0 'hari'" << true << "7 hari";
    QTest::newRow("leading zeros") << QVariant(42) << "0000" << true << "0042";
    // No separator appears while there are at most three integer digits.
    QTest::newRow("below a million stays ungrouped where short") << QVariant(999) << "#,##0" << true << "999";
    QTest::newRow("large money value") << QVariant(123456789012.35) << "#,##0.00" << true << "123.456.789.012,35";
    // Text that is not a number is returned unchanged whatever the pattern is, and a null value
    // gives an empty string.
    QTest::newRow("text is left alone") << QVariant("Ani") << "#,##0" << true << "Ani";
    QTest::newRow("null shows nothing") << QVariant() << "#,##0" << true << "";
}

void tst_ReportFormat::numbers()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(bool, indonesian);
    QFETCH(QString, expected);
    ReportFormatter f;
    // The first argument is the thousands separator and the second is the decimal separator, as
    // the "1.234,50" row shows.
    if (indonesian)
        f.SetSeparators('.', ',');
    QCOMPARE(f.Format(value, pattern), expected);
}

void tst_ReportFormat::dates_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QDate d(2024, 3, 3); // a Sunday
    QTest::newRow("day/month/year") << QVariant(d) << "dd/mm/yyyy" << "03/03/2024";
    QTest::newRow("long month name") << QVariant(d) << "dd mmmm yyyy" << "03 Maret 2024";
    QTest::newRow("Sunday is Ahad") << QVariant(d) << "dddd, d mmmm yyyy" << "Ahad, 3 Maret 2024";
    QTest::newRow("short names") << QVariant(d) << "ddd d mmm yy" << "Ahd 3 Mar 24";
    // A double is read as a day number: 45354 is 3 March 2024. Its fraction is the time of day, so
    // .75 of a day is 18:00.
    QTest::newRow("serial day number as date") << QVariant(45354.0) << "dd mmmm yyyy" << "03 Maret 2024";
    QTest::newRow("serial with a time") << QVariant(45354.75) << "dd/mm/yyyy HH:nn" << "03/03/2024 18:00";
    // "mm" right after an hour field means minutes, while in "dd/mm/yyyy" it means the month.
    QTest::newRow("mm after an hour is minutes") << QVariant(QDateTime(d, QTime(7, 5))) << "hh:mm" << "07:05";
    QTest::newRow("time value") << QVariant(QTime(8, 30, 15)) << "HH:nn:ss" << "08:30:15";
    QTest::newRow("quoted literal in a date") << QVariant(d) << "'Tanggal' d" << "Tanggal 3";
    // An empty pattern falls back to day/month/four-digit year.
    QTest::newRow("no pattern uses the default") << QVariant(d) << "" << "03/03/2024";
}

void tst_ReportFormat::dates()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    ReportFormatter f;
    f.SetNames(IndonesianNames());
    QCOMPARE(f.Format(value, pattern), expected);
}

void tst_ReportFormat::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Each row is template text whose bracketed parts are evaluated against the context filled in
    // expressions(). Numbers print with Indonesian separators.
    QTest::newRow("quoted field") << "[Karyawan.\"nama\"]" << "Ani";
    QTest::newRow("bare field, other case") << "[karyawan.NAMA]" << "Ani";
    QTest::newRow("field in angle brackets") << "[<Karyawan.\"nik\">]" << "K001";
    QTest::newRow("data set name with a space") << "[Sidik Jari.\"jml\"]" << "2";
    // A quoted field name may be all digits, as a day-of-month column is.
    QTest::newRow("day column named by a number") << "[Jadwal.\"1\"]" << "P";
    QTest::newRow("variable without regard to case") << "[judul]" << "Daftar Karyawan";
    QTest::newRow("literal text around values") << "NIK: [Karyawan.nik] / [Karyawan.nama]" << "NIK: K001 / Ani";
    // "[[" stands for a literal "[" and does not open an expression.
    QTest::newRow("double bracket is a literal") << "[[x] [Karyawan.nik]" << "[x] K001";
    // Gaji is 5000000, so 5000000 * 2 - 1000 = 9999000.
    QTest::newRow("arithmetic") << "[Karyawan.gaji * 2 - 1000]" << "9999000";
    // Multiplication and division bind tighter than addition: (1 + 2) * 3 + 4 / 2 = 9 + 2 = 11.
    QTest::newRow("precedence and parentheses") << "[(1 + 2) * 3 + 4 / 2]" << "11";
    // "+" joins the values as text when they are text.
    QTest::newRow("text concatenation") << "[Karyawan.nama + ' (' + Karyawan.nik + ')']" << "Ani (K001)";
    QTest::newRow("IIF true branch") << "[IIF(Karyawan.gaji > 1000, 'besar', 'kecil')]" << "besar";
    QTest::newRow("IIF with and/not") << "[IIF(not (Karyawan.gaji > 1000) and true, 'a', 'b')]" << "b";
    QTest::newRow("comparison of texts") << "[IIF(Karyawan.nama = 'Ani', 'ya', 'tidak')]" << "ya";
    QTest::newRow("FORMAT function") << "[FORMAT(Karyawan.gaji, '#,##0')]" << "5.000.000";
    QTest::newRow("UPPER and TRIM") << "[UPPER(TRIM('  ani '))]" << "ANI";
    // 2.345 rounded to 2 places is 2.35, and ToText prints it with the decimal comma set in
    // expressions().
    QTest::newRow("ROUND") << "[ROUND(2.345, 2)]" << "2,35";
    // 100 + 200 + 50 = 350. The text "200.0000" counts because ToNumber accepts it.
    QTest::newRow("SUM over the scope") << "[SUM(<Gaji.\"nominal\">)]" << "350";
    QTest::newRow("SUM of an expression") << "[SUM(Gaji.nominal * 2)]" << "700";
    // With no argument, every one of the three scope rows counts as 1.
    QTest::newRow("COUNT of rows") << "[COUNT()]" << "3";
    // Division by zero yields a value that ToText turns into an empty string; no exception is
    // raised.
    QTest::newRow("division by zero gives nothing") << "[1 / 0]" << "";
    // A ']' inside a quoted string does not end the expression.
    QTest::newRow("quotes inside an expression") << "[IIF(1 = 1, 'a]b', '')]" << "a]b";
}

// ParseText splits the text into literal parts and expression parts. Literals are copied as they
// are, and each expression is evaluated against ctx and turned into text by the same formatter.
// The names list is how the parser recognizes data set names, including "Sidik Jari", which
// contains a space.
void tst_ReportFormat::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    FakeContext ctx;
    ctx.formatter.SetSeparators('.', ',');
    ctx.rows["karyawan"] = {{"nik", "K001"}, {"nama", "Ani"}, {"gaji", 5000000}};
    ctx.rows["sidik jari"] = {{"jml", 2}};
    ctx.rows["jadwal"] = {{"1", "P"}};
    ctx.variables["judul"] = "Daftar Karyawan";
    // Three rows that SUM and COUNT run over. The middle value is text, so that number conversion
    // is exercised too.
    ctx.scopeRows = {{{"nominal", 100}}, {{"nominal", "200.0000"}}, {{"nominal", 50}}};
    const QStringList names = {"Karyawan", "Sidik Jari", "Jadwal", "Gaji"};
    QString out;
    for (const ReportTextPart &p : ReportExpression::ParseText(text, names))
        out += p.Expression ? ctx.formatter.ToText(ReportExpression::Evaluate(p.Expression, ctx)) : p.Literal;
    QCOMPARE(out, expected);
}

// Each row must already fail in ParseText, before any evaluation.
void tst_ReportFormat::badExpressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unclosed bracket") << "Total [SUM(Gaji.nominal)";
    // A function that the expression language does not know is rejected when parsing, not passed
    // through.
    QTest::newRow("unknown function") << "[SYSTEM('rm')]";
    QTest::newRow("missing parenthesis") << "[(1 + 2]";
    QTest::newRow("field name missing") << "[Karyawan.]";
    QTest::newRow("unterminated quote") << "[Karyawan.\"nama]";
}

void tst_ReportFormat::badExpressions()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportExpression::ParseText(text, {"Karyawan", "Gaji"}));
}

QTEST_GUILESS_MAIN(tst_ReportFormat)
#include "tst_reportformat.moc"
