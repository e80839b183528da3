/*
 * Checks two text parsers that need no database server: SqlParams::Parse, which turns named
 * parameters led by a given marker into ? placeholders and lists the names in order, and
 * FilterExpression::Parse, which accepts only name = value terms joined by AND. Each is driven by
 * a data table; filter rows expecting -1 terms must throw std::invalid_argument.
 */
#include "filterexpression.h"
#include "sqlparams.h"

#include <QtTest>

/// Parameter markers in statements, and the filter expressions' syntax: pure
/// text rules, no server.
class tst_SqlParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void filterSyntax_data();
    void filterSyntax();
};

void tst_SqlParams::parse_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    // Names are listed in order of appearance and may contain digits and underscores.
    QTest::newRow("colon parameters") << "select * from t where a = :a and b=:b_2" << ":"
                                      << "select * from t where a = ? and b=?" << QStringList{"a", "b_2"};
    // Every occurrence gets its own placeholder, so a repeated name is listed once per use.
    QTest::newRow("a name used twice is bound twice") << "x = ~id or y = ~id" << "~" << "x = ? or y = ?"
                                                      << QStringList{"id", "id"};
    QTest::newRow("time literal is no parameter") << "where jam > '08:00:00' and d = :d" << ":"
                                                  << "where jam > '08:00:00' and d = ?" << QStringList{"d"};
    QTest::newRow("other marker leaves colons alone") << "select time('08:00') , ^id, 10:30" << "^"
                                                      << "select time('08:00') , ?, 10:30" << QStringList{"id"};
    // Single-quoted text with doubled quotes, double-quoted text with backslash escapes and
    // backtick names are all copied unchanged.
    QTest::newRow("quoted marker with escapes") << R"(select 'it''s :x', "a\":y", `c:z` where k=:k)" << ":"
                                                << R"(select 'it''s :x', "a\":y", `c:z` where k=?)"
                                                << QStringList{"k"};
    QTest::newRow("comments are skipped") << "select 1 -- :a\n, 2 # :b\n, /* :c */ :d" << ":"
                                          << "select 1 -- :a\n, 2 # :b\n, /* :c */ ?" << QStringList{"d"};
    // Outside quotes a doubled marker becomes one marker character; inside quotes it is kept as
    // written.
    QTest::newRow("doubled marker is the character") << "select '::' , a::b" << ":" << "select '::' , a:b"
                                                     << QStringList{};
    // A marker followed by a blank or a digit starts no name and is left in place.
    QTest::newRow("marker without a name stays") << "select ~ 5, :1" << "~" << "select ~ 5, :1" << QStringList{};
    // Text left unclosed simply runs to the end of the statement, which is then returned
    // unchanged.
    QTest::newRow("unterminated text does not hang") << "select 'abc :x" << ":" << "select 'abc :x" << QStringList{};
}

void tst_SqlParams::parse()
{
    QFETCH(QString, sql);
    QFETCH(QString, marker);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    // Only the first character of the marker column is used.
    const SqlParams p = SqlParams::Parse(sql, marker.at(0));
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
}

void tst_SqlParams::filterSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("terms"); // -1: refused
    // A text of blanks only gives zero terms rather than an error.
    QTest::newRow("empty") << "   " << 0;
    QTest::newRow("quoted text") << "statusaktif = 'aktif'" << 1;
    QTest::newRow("leading blank and number") << " adajadwal = 1" << 1;
    QTest::newRow("joined by AND in any case") << "a='x' AND b = 2 and c = 'it''s'" << 3;
    QTest::newRow("no spaces") << "a='x'" << 1;
    QTest::newRow("unclosed text") << "a = 'x" << -1;
    // An unquoted value must be a number, so a bare word is refused.
    QTest::newRow("word that is no number") << "a = aktif" << -1;
    QTest::newRow("or is not supported") << "a = 1 or b = 2" << -1;
    QTest::newRow("missing value") << "a =" << -1;
    QTest::newRow("other operator") << "a > 1" << -1;
}

void tst_SqlParams::filterSyntax()
{
    QFETCH(QString, text);
    QFETCH(int, terms);
    // Refused rows only check the exception type, not its message.
    if (terms < 0) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FilterExpression::Parse(text));
        return;
    }
    QCOMPARE(FilterExpression::Parse(text).Terms().size(), terms);
}

QTEST_APPLESS_MAIN(tst_SqlParams)
#include "tst_sqlparams.moc"
