/*
 * Checks that SqlScriptSplitter::Split cuts a script into statements, each with trimmed text and
 * the line it starts on, where quotes, comments and DELIMITER commands decide where a cut may
 * fall. It also checks that bad input raises SqlScriptError carrying a line. Each _data slot fills
 * a table, and QtTest runs the matching slot once per row.
 */
#include "sqlscriptsplitter.h"

#include <QtTest>

// The splitter decides what the server receives as one statement; a wrong cut
// sends half a routine body or two statements at once.
class tst_SqlScriptSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows of script, starting delimiter, expected texts and the 1-based line each statement
    // starts on; the two lists pair up by index.
    void split_data();
    void split();
    void errors_data();
    void errors();
};

void tst_SqlScriptSplitter::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("lines");

    const QString semi = QStringLiteral(";");
    const QString dollars = QStringLiteral("$$");

    QTest::newRow("two statements, blanks trimmed")
        << "  SELECT 1 ;\n\n SELECT 2;\n" << semi
        << QStringList{"SELECT 1", "SELECT 2"} << QList<int>{1, 3};
    QTest::newRow("last statement without delimiter")
        << "SELECT 1;\nSELECT 2" << semi << QStringList{"SELECT 1", "SELECT 2"} << QList<int>{1, 2};
    QTest::newRow("delimiter inside single quotes")
        << "INSERT INTO t VALUES ('a;b');SELECT 2;" << semi
        << QStringList{"INSERT INTO t VALUES ('a;b')", "SELECT 2"} << QList<int>{1, 1};
    QTest::newRow("doubled single quote stays inside")
        << "SELECT 'it''s;';SELECT 2" << semi << QStringList{"SELECT 'it''s;'", "SELECT 2"} << QList<int>{1, 1};
    QTest::newRow("backslash-escaped single quote stays inside")
        << "SELECT 'a\\';b';SELECT 2" << semi << QStringList{"SELECT 'a\\';b'", "SELECT 2"} << QList<int>{1, 1};
    QTest::newRow("double quotes with escape and doubling")
        << "SELECT \"x\\\";\"\";\";SELECT 2" << semi
        << QStringList{"SELECT \"x\\\";\"\";\"", "SELECT 2"} << QList<int>{1, 1};
    QTest::newRow("backquotes: doubled quote inside, backslash is plain")
        << "SELECT 1 AS `a``;b`;SELECT 1 AS `c\\`;SELECT 2" << semi
        << QStringList{"SELECT 1 AS `a``;b`", "SELECT 1 AS `c\\`", "SELECT 2"} << QList<int>{1, 1, 1};
    QTest::newRow("dash comment hides delimiter and quote, stays in text")
        << "SELECT 1 -- it's; here\n;SELECT 2" << semi
        << QStringList{"SELECT 1 -- it's; here", "SELECT 2"} << QList<int>{1, 2};
    QTest::newRow("double dash without blank is arithmetic")
        << "SELECT 1--1;SELECT 2" << semi << QStringList{"SELECT 1--1", "SELECT 2"} << QList<int>{1, 1};
    QTest::newRow("hash comment hides delimiter")
        << "SELECT 1 # a;b\n;SELECT 2" << semi << QStringList{"SELECT 1 # a;b", "SELECT 2"} << QList<int>{1, 2};
    QTest::newRow("block comment over lines counts its lines")
        << "/* a\n;'\n*/ SELECT 1;\nSELECT 2;" << semi
        << QStringList{"/* a\n;'\n*/ SELECT 1", "SELECT 2"} << QList<int>{1, 4};
    QTest::newRow("comment-only and blank statements dropped")
        << "; ;\nSELECT 1;\n-- the end\n/* really */ ;\n# done" << semi
        << QStringList{"SELECT 1"} << QList<int>{2};
    QTest::newRow("version comment alone is a statement")
        << "/*!50003 DROP PROCEDURE IF EXISTS `p` */;\n/*M!100100 SELECT 1 */;" << semi
        << QStringList{"/*!50003 DROP PROCEDURE IF EXISTS `p` */", "/*M!100100 SELECT 1 */"} << QList<int>{1, 2};
    QTest::newRow("routine layout: $$ start, DELIMITER switches both ways")
        << "-- routines\n"
           "/*!50003 DROP PROCEDURE IF EXISTS `a` */$$\n"
           "/*!50003 CREATE PROCEDURE `a`()\nBEGIN\n  SELECT 1; SELECT '$$';\nEND */$$\n"
           "DELIMITER ;\n"
           "/*!50003 DROP PROCEDURE IF EXISTS `b` */;\n"
           "DELIMITER $$\n"
           "/*!50003 CREATE PROCEDURE `b`() BEGIN SELECT 3; END */$$\n"
           "DELIMITER ;\n"
        << dollars
        << QStringList{"-- routines\n/*!50003 DROP PROCEDURE IF EXISTS `a` */",
                       "/*!50003 CREATE PROCEDURE `a`()\nBEGIN\n  SELECT 1; SELECT '$$';\nEND */",
                       "/*!50003 DROP PROCEDURE IF EXISTS `b` */",
                       "/*!50003 CREATE PROCEDURE `b`() BEGIN SELECT 3; END */"}
        << QList<int>{1, 3, 8, 10};
    QTest::newRow("custom delimiter around a bare routine body")
        << "DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nCALL p();" << semi
        << QStringList{"CREATE PROCEDURE p() BEGIN SELECT 1; END", "CALL p()"} << QList<int>{2, 4};
    // DELIMITER counts as a command only where a statement begins; after "SELECT 1" it is text, so
    // ';' still cuts and the trailing "$$" stays in the second text.
    QTest::newRow("DELIMITER inside a statement is plain text")
        << "SELECT 1\nDELIMITER $$\n;SELECT 2$$" << semi
        << QStringList{"SELECT 1\nDELIMITER $$", "SELECT 2$$"} << QList<int>{1, 3};
    QTest::newRow("lower-case command, comment before it dropped")
        << "-- switch\ndelimiter $$  \nSELECT 1$$SELECT 2$$" << semi
        << QStringList{"SELECT 1", "SELECT 2"} << QList<int>{3, 3};
    QTest::newRow("a word starting with DELIMITER is no command")
        << "DELIMITERS;" << semi << QStringList{"DELIMITERS"} << QList<int>{1};
    QTest::newRow("CRLF line ends")
        << "SELECT 1;\r\nDELIMITER $$\r\nSELECT 2$$\r\n" << semi
        << QStringList{"SELECT 1", "SELECT 2"} << QList<int>{1, 3};
    // An open quote swallows the rest of the script, delimiters included, so the second text keeps
    // its final ';'.
    QTest::newRow("unterminated quote runs to the end")
        << "SELECT 1;\nSELECT 'a;\nSELECT 2;" << semi
        << QStringList{"SELECT 1", "SELECT 'a;\nSELECT 2;"} << QList<int>{1, 2};
    QTest::newRow("empty script") << "" << semi << QStringList{} << QList<int>{};
}

void tst_SqlScriptSplitter::split()
{
    QFETCH(QString, script);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, lines);

    const QList<SqlScriptStatement> statements = SqlScriptSplitter::Split(script, delimiter);
    QStringList gotTexts;
    QList<int> gotLines;
    for (const SqlScriptStatement &s : statements) {
        gotTexts << s.Text;
        gotLines << s.Line;
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotLines, lines);
}

void tst_SqlScriptSplitter::errors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("line");

    QTest::newRow("DELIMITER without a delimiter") << "SELECT 1;\n\nDELIMITER   \nSELECT 2;" << ";" << 3;
    QTest::newRow("empty starting delimiter") << "SELECT 1" << "" << 0;
}

void tst_SqlScriptSplitter::errors()
{
    QFETCH(QString, script);
    QFETCH(QString, delimiter);
    QFETCH(int, line);

    try {
        SqlScriptSplitter::Split(script, delimiter);
        // Reached only if Split returned; an exception other than SqlScriptError leaves the slot
        // and fails the row as well.
        QFAIL("no error raised");
    } catch (const SqlScriptError &e) {
        QCOMPARE(e.Line(), line);
    }
}

QTEST_APPLESS_MAIN(tst_SqlScriptSplitter)
#include "tst_sqlscriptsplitter.moc"
