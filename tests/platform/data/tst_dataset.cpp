/*
 * Checks how a DataSet reads rows through a shared DbConnection from a MySQL test database that
 * initTestCase creates and cleanupTestCase drops. Before every test function, init rebuilds table
 * p with five fixed rows that mix letter case, NULLs and a repeated amount, so each test starts
 * from the same data and may change it freely. Each test builds its own DataSet on m_conn, sets a
 * statement and opens it. It then drives the cursor, parameters, bookmarks, Locate, filters,
 * sorting, held-back notifications or the aside reads, usually comparing the ids that Ids visits.
 * Each _data method feeds rows through QFETCH to the method of the same name.
 */
#include "dataset.h"
#include "dbconnection.h"
#include "dberror.h"
#include "testdb.h"
#include "updatesql.h"

#include <QSignalSpy>
#include <QtTest>

/// Reading with a DataSet: the cursor, parameters, bookmarks across a
/// re-query, Locate, filter expressions and the record filter, the client-side
/// sort and held-back notifications.
class tst_DataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cursorWalk();
    void emptyResult();
    void columnKinds_data();
    void columnKinds();
    void failedFetchIsReported();
    void parametersAreBound();
    void bookmarkAfterRefresh_data();
    void bookmarkAfterRefresh();
    void locate_data();
    void locate();
    void filterExpression_data();
    void filterExpression();
    void filterExpressionErrors();
    void recordFilterAndSearchText();
    void sort_data();
    void sort();
    void sortKeepsCurrentRowAndSurvivesRefresh();
    void disabledControlsHearNothingUntilEnabled();
    void refreshAside_data();
    void refreshAside();
    void refreshAsideRefusedOnTemporaryTable();
    void rowTextsMadeAside_data();
    void rowTextsMadeAside();

private:
    QList<int> Ids(DataSet &ds);
    // Every DataSet in these tests reads through this one connection. initTestCase opens it once
    // and cleanupTestCase closes it, so the test functions rely on it staying open between them.
    DbConnection m_conn;
};

static const QString kDb = QStringLiteral("tst_dataset");

void tst_DataSet::initTestCase()
{
    // The database is recreated before the connection is configured and opened, so the link starts
    // on an empty database that no earlier run has touched.
    TestDb::Recreate(kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
}

void tst_DataSet::cleanupTestCase()
{
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void tst_DataSet::init()
{
    // Table p is dropped and rebuilt before each test function, so edits made by one test never
    // reach the next. The rows are chosen for edge cases: names in mixed case, 'Jakarta' and
    // 'jakarta' as cities, a NULL city, born and amount, and the amount 1500.5 on both rows 1 and
    // 5.
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS p"), kDb);
    TestDb::Exec(QStringLiteral("CREATE TABLE p (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, code varchar(10),"
                                " name varchar(30), city varchar(20), born date, amount decimal(19,4),"
                                " active tinyint(1))"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO p VALUES"
                                " (1, 'K01', 'budi', 'Jakarta', '1990-05-01', 1500.5, 1),"
                                " (2, 'K02', 'Ani', 'Bandung', '1985-01-10', 200, 0),"
                                " (3, 'K03', 'citra', 'jakarta', NULL, 99.99, 1),"
                                " (4, 'K04', 'Dedi', 'Surabaya', '2000-12-31', NULL, 1),"
                                " (5, 'K05', 'eka', NULL, '1995-07-07', 1500.5, 0)"), kDb);
}

// Walks from First while Eof is false and collects each row's id. Eof turns true when Next is
// called on the last row, which stays there, so afterwards the cursor sits on the last row;
// cursorWalk relies on this.
QList<int> tst_DataSet::Ids(DataSet &ds)
{
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("id"))->AsInteger();
    return ids;
}

void tst_DataSet::cursorWalk()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    // Right after Open the cursor is on row 1 and Bof is already true, because Bof marks the first
    // row itself rather than a position before it.
    QVERIFY(ds.Bof());
    QVERIFY(!ds.Eof());
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(Ids(ds), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(ds.RecNo(), 5); // Next past the end stays on the last row
    ds.Prior();
    QCOMPARE(ds.RecNo(), 4);
    QVERIFY(!ds.Eof());
    // From row 4, a move of -10 can only go back three rows. MoveBy stops at row 1, returns -3
    // (the distance actually moved) and sets Bof.
    QCOMPARE(ds.MoveBy(-10), -3);
    QVERIFY(ds.Bof());
    QCOMPARE(ds.RecNo(), 1);
    // Last sets Eof even though the cursor stands on a real row whose fields can still be read.
    ds.Last();
    QVERIFY(ds.Eof());
    // Field names are matched without regard to case, so "CODE" finds the column code.
    QCOMPARE(ds.FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("K05"));
    // A record number beyond the count is clamped to the last row, which is 5 here.
    ds.SetRecNo(99);
    QCOMPARE(ds.RecNo(), 5);
    // FindField gives nullptr for a name that is not there, while FieldByName throws
    // std::invalid_argument, so FindField is the call to use when a column may be absent.
    QCOMPARE(ds.FindField(QStringLiteral("nothing")), nullptr);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.FieldByName(QStringLiteral("nothing")));
}

void tst_DataSet::emptyResult()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p WHERE id < 0"));
    ds.Open();
    // With no rows the data set reports record number 0 and both Bof and Eof. The seven columns of
    // p still exist as fields that read as null, Next does not fail, and the bookmark taken there
    // is null.
    QVERIFY(ds.IsEmpty());
    QVERIFY(ds.Bof() && ds.Eof());
    QCOMPARE(ds.RecNo(), 0);
    QCOMPARE(ds.FieldCount(), 7); // fields exist without rows
    QVERIFY(ds.FieldByName(QStringLiteral("name"))->IsNull());
    ds.Next();
    QVERIFY(ds.Eof());
    QVERIFY(ds.GetBookmark().IsNull());
}

// Each data row names one column of table k, built in columnKinds, and the QVariant that AsVariant
// must give for it. Every integer width, signed or unsigned, including year and bit(8), comes back
// as qlonglong through ll; 4000000000 would overflow an int. bit(1) gives a bool, decimals give
// text that keeps all four scale digits (12.34 is stored as '12.3400'), and zero dates give
// invalid QDate and QDateTime values. A time of 30 hours, which QTime cannot hold, gives text.
void tst_DataSet::columnKinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");
    const auto ll = [](qlonglong n) { return QVariant(n); };
    QTest::newRow("tinyint") << "ti" << ll(-5);
    QTest::newRow("tinyint unsigned") << "tu" << ll(250);
    QTest::newRow("smallint") << "si" << ll(-300);
    QTest::newRow("smallint unsigned") << "su" << ll(65000);
    QTest::newRow("mediumint") << "mi" << ll(-8000000);
    QTest::newRow("int") << "i" << ll(-7);
    QTest::newRow("int unsigned") << "iu" << ll(4000000000LL);
    QTest::newRow("bigint") << "bi" << ll(-9000000000000000LL);
    QTest::newRow("bigint unsigned") << "bu" << ll(123);
    QTest::newRow("year") << "y" << ll(2024);
    QTest::newRow("bit(8)") << "b8" << ll(5);
    QTest::newRow("bit(1)") << "b1" << QVariant(true);
    QTest::newRow("time") << "t" << QVariant(QTime(8, 5, 9));
    QTest::newRow("decimal") << "d" << QVariant(QStringLiteral("12.3400"));
    QTest::newRow("double") << "f" << QVariant(2.5);
    QTest::newRow("date") << "dt" << QVariant(QDate(2024, 2, 29));
    // This is an empty but non-null QString, so the row checks that '' is not read as NULL;
    // columnKinds compares the strings' null state as well.
    QTest::newRow("empty text") << "s" << QVariant(QString(QLatin1String("")));
    QTest::newRow("null int") << "ni" << QVariant();
    QTest::newRow("null time") << "nt" << QVariant();
    QTest::newRow("datetime") << "dtm" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9)));
    QTest::newRow("datetime(3)") << "dtf" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9, 120)));
    QTest::newRow("timestamp") << "ts" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    QTest::newRow("zero date") << "zd" << QVariant(QDate());
    QTest::newRow("zero datetime") << "zdt" << QVariant(QDateTime());
    QTest::newRow("four-byte text") << "u4" << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80\xC3\xA9x"));
    // The blob holds a zero byte in the middle, so the length of 3 has to be given to keep the
    // whole value.
    QTest::newRow("blob") << "bl" << QVariant(QByteArray("A\0B", 3));
    QTest::newRow("float") << "fl" << QVariant(1.5);
    QTest::newRow("negative decimal") << "dn" << QVariant(QStringLiteral("-0.0010"));
    QTest::newRow("text") << "lt" << QVariant(QStringLiteral("abc"));
    QTest::newRow("time over a day") << "tl" << QVariant(QStringLiteral("30:00:00"));
}

void tst_DataSet::columnKinds()
{
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k"), kDb);
    // An empty sql_mode is what lets MySQL accept the zero date and zero datetime inserted below.
    TestDb::Exec(QStringLiteral("SET SESSION sql_mode = ''"), kDb);
    // The table is rebuilt for every data row, because each row runs columnKinds on its own.
    TestDb::Exec(QStringLiteral("CREATE TABLE k (ti tinyint, tu tinyint unsigned, si smallint, su smallint unsigned,"
                                " mi mediumint, i int, iu int unsigned, bi bigint, bu bigint unsigned, y year,"
                                " b8 bit(8), b1 bit(1), t time, d decimal(10,4), f double, dt date, s varchar(5),"
                                " ni int, nt time, dtm datetime, dtf datetime(3), ts timestamp NULL, zd date,"
                                " zdt datetime, u4 varchar(10) CHARACTER SET utf8mb4, bl blob, fl float,"
                                " dn decimal(10,4), lt text, tl time)"), kDb);
    TestDb::Exec(QStringLiteral("INSERT INTO k VALUES (-5, 250, -300, 65000, -8000000, -7, 4000000000,"
                                " -9000000000000000, 123, 2024, b'101', b'1', '08:05:09', 12.34, 2.5,"
                                " '2024-02-29', '', NULL, NULL, '2024-03-01 07:05:09', '2024-03-01 07:05:09.12',"
                                " '2024-03-01 23:59:59', '0000-00-00', '0000-00-00 00:00:00',"
                                " _utf8mb4 X'F09F9880C3A978', X'410042', 1.5, -0.001, 'abc', '30:00:00')"), kDb);
    // With a bit column the driver's values are converted; without one the
    // stored rows are walked directly: both give the same values.
    QStringList columns;
    const QStringList all{"ti", "tu", "si", "su", "mi", "i", "iu", "bi", "bu", "y", "b8", "b1", "t", "d", "f", "dt",
                          "s", "ni", "nt", "dtm", "dtf", "ts", "zd", "zdt", "u4", "bl", "fl", "dn", "lt", "tl"};
    // Keeps every column whose name does not start with 'b', plus bi, bu and bl, so only the bit
    // columns b8 and b1 are left out of the second statement.
    for (const QString &c : all)
        if (!c.startsWith(QLatin1Char('b')) || c == QLatin1String("bi") || c == QLatin1String("bu")
            || c == QLatin1String("bl"))
            columns << c;
    // Runs both statements: the first selects the bit columns and the second selects none, so each
    // value is read along both paths described above.
    for (const QString &sql : {QStringLiteral("SELECT * FROM k"),
                               QStringLiteral("SELECT %1 FROM k").arg(columns.join(QLatin1Char(',')))}) {
        DataSet ds(&m_conn);
        ds.SetSQL(sql);
        ds.Open();
        const DataField *field = ds.FindField(column);
        // When the column asked for is b8 or b1, the second statement lacks it and that pass is
        // skipped.
        if (!field)
            continue;
        const QVariant v = field->AsVariant();
        // The type is compared first because QVariant equality can succeed across types, for
        // example a qlonglong and an int that both hold 5.
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v, expected);
        QCOMPARE(v.isNull(), expected.isNull());
        // Equal QStrings may differ in being null, since QString() equals QString(""), so for text
        // the null state is compared too.
        if (expected.typeId() == QMetaType::QString)
            QCOMPARE(v.toString().isNull(), expected.toString().isNull());
    }
}

void tst_DataSet::failedFetchIsReported()
{
    // A selected text parameter has no length the client can fetch into: the
    // data set must say so instead of opening empty.
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT :x AS col FROM p"));
    ds.SetParam(QStringLiteral("x"), QStringLiteral("teks"));
    // Either outcome passes: an Open that fetches all five rows, or an EDatabaseError thrown by
    // Open. An Open that succeeds with any other row count, such as an empty result, fails the
    // comparison inside the try.
    bool failed = false;
    try {
        ds.Open();
        QCOMPARE(ds.RecordCount(), 5); // a client that can fetch it gives every row
    } catch (const EDatabaseError &) {
        failed = true;
    }
    QVERIFY(failed || ds.RecordCount() == 5);
}

void tst_DataSet::parametersAreBound()
{
    DataSet ds(&m_conn);
    // With '~' as the parameter mark, the colons in the time literals are not taken for
    // parameters, so ParamNames lists only code.
    ds.SetParamChar(QLatin1Char('~'));
    ds.SetSQL(QStringLiteral("SELECT id FROM p WHERE code = ~code AND TIME('08:00:00') < '09:00:00' ORDER BY id"));
    QCOMPARE(ds.ParamNames(), QStringList{QStringLiteral("code")});
    // Parameter names are matched without regard to case, so "CODE" sets code.
    ds.SetParam(QStringLiteral("CODE"), QStringLiteral("K02"));
    ds.Open();
    QCOMPARE(Ids(ds), QList<int>{2});
    // Outside text in a parameter is a value, never SQL.
    ds.SetParam(QStringLiteral("code"), QStringLiteral("x' OR '1'='1"));
    ds.Refresh();
    QVERIFY(ds.IsEmpty());
    // Setting a name that the statement does not use throws instead of being ignored.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.SetParam(QStringLiteral("other"), 1));
    // A new statement keeps the values of the names it still uses.
    ds.SetParam(QStringLiteral("code"), QStringLiteral("K04"));
    // SetSQL closes the data set. code keeps its value K04 because the new statement still uses
    // it, while id is new and must be set before Open. The result is id 1 through id and id 4
    // through code.
    ds.SetSQL(QStringLiteral("SELECT id FROM p WHERE code = ~code OR id = ~id"));
    QVERIFY(!ds.Active());
    ds.SetParam(QStringLiteral("id"), 1);
    ds.Open();
    QCOMPARE(Ids(ds), (QList<int>{1, 4}));
}

// With keyFields "id" a bookmark finds its row by the key; with an empty value it must match the
// row by all its values. expectedId is the id that GotoBookmark must reach after the change and
// Refresh. Renaming row 3 to 'aaa' moves it to the front of the name order, yet the key still
// finds it. Changing its city breaks a match by all values. Deleting rows 1 and 2 shifts its
// position without losing it.
void tst_DataSet::bookmarkAfterRefresh_data()
{
    QTest::addColumn<QString>("keyFields");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expectedId"); // 0: the bookmark is gone, the cursor stays on the first row

    QTest::newRow("row still there, by key") << "id" << "" << 3;
    QTest::newRow("row still there, by all values") << "" << "" << 3;
    QTest::newRow("row moved in the order, by key") << "id" << "UPDATE p SET name = 'aaa' WHERE id = 3" << 3;
    QTest::newRow("row changed, by all values") << "" << "UPDATE p SET city = 'Bogor' WHERE id = 3" << 0;
    QTest::newRow("row deleted") << "id" << "DELETE FROM p WHERE id = 3" << 0;
    QTest::newRow("other rows deleted before it") << "id" << "DELETE FROM p WHERE id < 3" << 3;
}

void tst_DataSet::bookmarkAfterRefresh()
{
    QFETCH(QString, keyFields);
    QFETCH(QString, change);
    QFETCH(int, expectedId);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY name"));
    ds.SetKeyFields(keyFields);
    ds.Open();
    QVERIFY(ds.Locate(QStringLiteral("id"), 3));
    const DataBookmark bm = ds.GetBookmark();
    QVERIFY(ds.BookmarkValid(bm));
    if (!change.isEmpty())
        TestDb::Exec(change, kDb);
    // Refresh puts the cursor back on row 1 instead of restoring the located row; only the
    // bookmark leads back to it.
    ds.Refresh();
    QCOMPARE(ds.RecNo(), 1);
    // BookmarkValid and GotoBookmark agree, and a failed GotoBookmark leaves the cursor on row 1.
    QCOMPARE(ds.BookmarkValid(bm), expectedId != 0);
    QCOMPARE(ds.GotoBookmark(bm), expectedId != 0);
    if (expectedId)
        QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), expectedId);
    else
        QCOMPARE(ds.RecNo(), 1);
}

void tst_DataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedId"); // 0: not found

    const int ci = DataSet::LocateCaseInsensitive;
    const int partial = DataSet::LocatePartialKey;
    QTest::newRow("exact text") << "name" << QVariant("Dedi") << 0 << 4;
    QTest::newRow("exact text is case-sensitive") << "name" << QVariant("dedi") << 0 << 0;
    QTest::newRow("case-insensitive") << "name" << QVariant("dedi") << ci << 4;
    QTest::newRow("exact does not match a prefix") << "name" << QVariant("De") << 0 << 0;
    QTest::newRow("partial prefix") << "name" << QVariant("ci") << partial << 3;
    QTest::newRow("partial and case-insensitive") << "name" << QVariant("CI") << (partial | ci) << 3;
    QTest::newRow("number given as text") << "id" << QVariant("5") << 0 << 5;
    QTest::newRow("decimal without trailing zeros") << "amount" << QVariant("1500.5") << 0 << 1;
    QTest::newRow("date") << "born" << QVariant(QDate(2000, 12, 31)) << 0 << 4;
    QTest::newRow("null finds null") << "born" << QVariant() << 0 << 3;
    // Several fields are separated by ';', with their values given as a QVariantList in the same
    // order. With case ignored, JAKARTA and 1 match rows 1 and 3, and the first of them is found.
    // Bandung with 1 finds nothing because row 2 has active 0.
    QTest::newRow("two fields") << "city;active" << QVariant(QVariantList{"JAKARTA", 1}) << ci << 1;
    QTest::newRow("two fields, second differs") << "city;active" << QVariant(QVariantList{"Bandung", 1}) << ci << 0;
    QTest::newRow("text in a number field finds nothing") << "id" << QVariant("abc") << 0 << 0;
}

void tst_DataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, expectedId);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    ds.SetRecNo(2);
    QCOMPARE(ds.Locate(fields, values, DataSet::LocateOptions(options)), expectedId != 0);
    QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), expectedId ? expectedId : 2);
}

// Text comparisons in a filter ignore case, so 'JAKARTA' keeps ids 1 and 3. A number, quoted or
// not, matches the decimal 1500.5000 of ids 1 and 5. A leading space is accepted, and a date is
// written as 'yyyy-MM-dd'. The NULL city of id 5 does not match '', and an empty filter keeps
// every row.
void tst_DataSet::filterExpression_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("text, any case") << "city = 'JAKARTA'" << QList<int>{1, 3};
    QTest::newRow("two terms") << "active = 1 and city = 'jakarta'" << QList<int>{1, 3};
    QTest::newRow("number against decimal") << "amount = 1500.5" << QList<int>{1, 5};
    QTest::newRow("quoted number against decimal") << "amount = '1500.5'" << QList<int>{1, 5};
    QTest::newRow("tinyint flag") << " active = 0" << QList<int>{2, 5};
    QTest::newRow("date literal") << "born = '2000-12-31'" << QList<int>{4};
    QTest::newRow("null matches nothing") << "city = ''" << QList<int>{};
    QTest::newRow("no row") << "code = 'K99'" << QList<int>{};
    QTest::newRow("empty text shows all") << "" << QList<int>{1, 2, 3, 4, 5};
}

void tst_DataSet::filterExpression()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.SetFilterText(filter); // before opening, and kept by a refresh
    ds.Open();
    QCOMPARE(Ids(ds), ids);
    // RecordCount counts only the rows that the filter lets through.
    QCOMPARE(ds.RecordCount(), ids.size());
    ds.Refresh();
    QCOMPARE(Ids(ds), ids);
    // Clearing the filter on an open data set shows all five rows again without a refresh.
    ds.SetFilterText(QString());
    QCOMPARE(ds.RecordCount(), 5);
}

void tst_DataSet::filterExpressionErrors()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    ds.SetFilterText(QStringLiteral("active = 1"));
    // A filter that names an unknown field or uses >= is refused with std::invalid_argument at the
    // moment it is set.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.SetFilterText(QStringLiteral("nofield = 1")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.SetFilterText(QStringLiteral("active >= 1")));
    // A refused filter leaves the one in force.
    QCOMPARE(ds.FilterText(), QStringLiteral("active = 1"));
    // The filter kept is active = 1, which gives ids 1, 3 and 4.
    QCOMPARE(Ids(ds), (QList<int>{1, 3, 4}));
}

void tst_DataSet::recordFilterAndSearchText()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT id, code, name, city, born, amount, active FROM p ORDER BY id"));
    ds.Open();
    ds.SetRecNo(3);
    // RecordText writes each field followed by the separator, even after the last one. It leaves
    // the NULL born of row 3 empty and writes 99.9900 as 99.99. The second argument upper-cases
    // the text.
    QCOMPARE(ds.RecordText(), QStringLiteral("3|K03|citra|jakarta||99.99|1|"));
    QCOMPARE(ds.RecordText(QLatin1Char('|'), true), QStringLiteral("3|K03|CITRA|JAKARTA||99.99|1|"));
    ds.SetRecNo(1);
    // A date is written as dd/MM/yyyy, so 1990-05-01 becomes 01/05/1990; the amount 1500.5000
    // becomes 1500.5.
    QCOMPARE(ds.RecordText(), QStringLiteral("1|K01|budi|Jakarta|01/05/1990|1500.5|1|"));

    QString key;
    // The callback reads key by reference, so changing key and calling ApplyFilter filters again
    // with the new value without installing another callback.
    ds.OnFilterRecord = [&key](DataSet &d) { return d.RecordText(QLatin1Char('|'), true).contains(key); };
    key = QStringLiteral("JAKARTA");
    // Turning Filtered on runs the callback over the rows; the upper-cased texts of ids 1 and 3
    // contain JAKARTA.
    ds.SetFiltered(true);
    QCOMPARE(Ids(ds), (QList<int>{1, 3}));
    // The record filter and the expression both apply.
    ds.SetFilterText(QStringLiteral("active = 1"));
    // Now active = 1 keeps ids 1, 3 and 4, and the text 1500 appears in ids 1 and 5, so only id 1
    // passes both.
    key = QStringLiteral("1500");
    ds.ApplyFilter();
    QCOMPARE(Ids(ds), QList<int>{1});
    ds.SetFilterText(QString());
    // With Filtered off and no expression, all five rows show again.
    ds.SetFiltered(false);
    QCOMPARE(ds.RecordCount(), 5);
}

// The sort compares text without regard to case, puts NULL first when ascending and last when
// descending, and keeps rows with equal values in their earlier order. For amount ascending the
// order is NULL (4), 99.99 (3), 200 (2), then 1500.5 for ids 1 and 5 in id order; descending also
// keeps 1 before 5. For city the order is NULL (5), Bandung (2), then Jakarta (1) and jakarta (3)
// as equals in id order, then Surabaya (4).
void tst_DataSet::sort_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("text ignores case") << "name" << true << QList<int>{2, 1, 3, 4, 5};
    QTest::newRow("text descending") << "name" << false << QList<int>{5, 4, 3, 1, 2};
    QTest::newRow("decimal, null first, ties keep order") << "amount" << true << QList<int>{4, 3, 2, 1, 5};
    QTest::newRow("decimal descending, null last") << "amount" << false << QList<int>{1, 5, 2, 3, 4};
    QTest::newRow("date, null first") << "born" << true << QList<int>{3, 2, 1, 5, 4};
    QTest::newRow("text with equal letters keeps order") << "city" << true << QList<int>{5, 2, 1, 3, 4};
    QTest::newRow("integer descending") << "id" << false << QList<int>{5, 4, 3, 2, 1};
}

void tst_DataSet::sort()
{
    QFETCH(QString, field);
    QFETCH(bool, ascending);
    QFETCH(QList<int>, ids);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    ds.SortBy(field, ascending);
    QCOMPARE(Ids(ds), ids);
}

void tst_DataSet::sortKeepsCurrentRowAndSurvivesRefresh()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    // The current row, id 3 (citra), stays current through the sort. In descending name order
    // (eka, Dedi, citra, budi, Ani) it is again record 3.
    ds.SetRecNo(3);
    ds.SortBy(QStringLiteral("name"), false);
    QCOMPARE(ds.SortedField(), QStringLiteral("name"));
    QVERIFY(!ds.SortAscending());
    QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    QCOMPARE(ds.RecNo(), 3);
    // Refresh keeps the sort but moves the cursor to the first row, which in descending name order
    // is eka, id 5.
    ds.Refresh();
    QCOMPARE(ds.FieldByName(QStringLiteral("id"))->AsInteger(), 5);
    // ClearSort returns the rows to the statement's own order.
    ds.ClearSort();
    QCOMPARE(Ids(ds), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.SortBy(QStringLiteral("nofield")));
}

void tst_DataSet::disabledControlsHearNothingUntilEnabled()
{
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ds.Open();
    int scrolls = 0;
    // AfterScroll is counted apart from the signals to show that disabling controls holds back
    // only the signals.
    ds.AfterScroll = [&scrolls](DataSet &) { ++scrolls; };
    QSignalSpy scrolled(&ds, &DataSet::Scrolled);
    QSignalSpy reset(&ds, &DataSet::Reset);
    // DisableControls keeps a count, so two calls need two EnableControls calls before anything is
    // sent, as the first Enable shows.
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Refresh();
    ds.SortBy(QStringLiteral("name"));
    ds.EnableControls();
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(reset.count(), 0);
    ds.EnableControls();
    // The last EnableControls sends one Reset and one Scrolled for everything held back, however
    // many changes there were.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(scrolls, 2); // the data set's own event still runs: Next and Refresh
    ds.EnableControls(); // one too many does no harm
    // Extra EnableControls calls do not push the count below zero.
    QVERIFY(!ds.ControlsDisabled());
}

// Rows read again on a connection of their own: a row changed by another
// client arrives with its search text and the rows holding the needle; a
// post or a changed parameter meanwhile drops the rows read.
void tst_DataSet::refreshAside_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name2");
    // name2 is the name of id 2 afterwards: ANTON when the rows read aside replace the held ones,
    // or Ani when they are dropped as stale and the earlier rows stay.
    QTest::newRow("nothing: rows installed") << "" << int(DataSet::AsideResult::Installed) << "ANTON";
    QTest::newRow("a post: stale") << "post" << int(DataSet::AsideResult::Stale) << "Ani";
    QTest::newRow("another parameter: stale") << "param" << int(DataSet::AsideResult::Stale) << "Ani";
}

void tst_DataSet::refreshAside()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, result);
    QFETCH(QString, name2);
    DataSet ds(&m_conn);
    // The statement has a parameter so that changing it meanwhile can make the aside read stale,
    // and the update object lets Post write a changed city.
    ds.SetSQL(QStringLiteral("SELECT id, name, city FROM p WHERE id > :min ORDER BY id"));
    ds.SetParam(QStringLiteral("min"), 0);
    ds.SetKeyFields(QStringLiteral("id"));
    UpdateSql update;
    update.SetModifySQL(QStringLiteral("UPDATE p SET city = :city WHERE id = :OLD_id"));
    ds.SetUpdateObject(&update);
    ds.Open();
    // The row is changed outside the data set after Open, so only rows read again can show ANTON.
    TestDb::Exec(QStringLiteral("UPDATE p SET name = 'ANTON' WHERE id = 2"), kDb);
    int got = -1;
    // RefreshAside returns true when it starts, and the callback later receives the result.
    // JAKARTA is the needle searched for in each row's text.
    QVERIFY(ds.RefreshAside([&](DataSet::AsideResult r) { got = int(r); }, QStringLiteral("JAKARTA")));
    QVERIFY(ds.ReadingAside());
    // While one aside read runs, another is refused with false.
    QVERIFY(!ds.RefreshAside({})); // one at a time
    if (meanwhile == QLatin1String("post")) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("city"))->SetValue(QStringLiteral("Medan"));
        ds.Post();
    } else if (meanwhile == QLatin1String("param")) {
        ds.SetParam(QStringLiteral("min"), 1);
    }
    // QTRY_VERIFY_WITH_TIMEOUT processes events while it polls, for up to 10 seconds, until the
    // callback has reported.
    QTRY_VERIFY_WITH_TIMEOUT(got >= 0, 10000);
    QCOMPARE(got, result);
    QVERIFY(!ds.ReadingAside());
    QVERIFY(ds.Locate(QStringLiteral("id"), 2));
    QCOMPARE(ds.FieldByName(QStringLiteral("name"))->AsString(), name2);
    QString texts;
    std::vector<qsizetype> ends;
    QString needle;
    std::vector<char> matches;
    // TakeRowTexts hands texts over only when the rows were installed.
    QCOMPARE(ds.TakeRowTexts(texts, ends, &needle, &matches), got == int(DataSet::AsideResult::Installed));
    if (got != int(DataSet::AsideResult::Installed))
        return;
    // The texts are those RecordText gives, upper-cased.
    QCOMPARE(int(ends.size()), 5);
    ds.First();
    QCOMPARE(texts.left(ends[0]), ds.RecordText(QLatin1Char('|'), true));
    QCOMPARE(needle, QStringLiteral("JAKARTA"));
    // Once upper-cased, id 1 (Jakarta) and id 3 (jakarta) hold JAKARTA. Id 2 (Bandung), id 4
    // (Surabaya) and id 5, with a NULL city, do not.
    QCOMPARE(matches, (std::vector<char>{1, 0, 1, 0, 0}));
    QVERIFY(!ds.TakeRowTexts(texts, ends)); // handed over once
}

// Only this connection sees its temporary tables: such a statement is read here.
void tst_DataSet::refreshAsideRefusedOnTemporaryTable()
{
    // The table is created through m_conn itself, so the temporary table belongs to the data set's
    // own connection.
    m_conn.Exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS `kerja` (id int)"));
    DataSet ds(&m_conn);
    // The table is written KERJA here and `kerja` above, yet it is still recognised, so
    // RefreshAside refuses and returns false.
    ds.SetSQL(QStringLiteral("SELECT p.id FROM p JOIN KERJA k ON k.id = p.id"));
    ds.Open();
    QVERIFY(!ds.RefreshAside({}));
    ds.Close();
    // The name occurs only inside a string literal, so it is not taken for a table and the aside
    // read is allowed.
    ds.SetSQL(QStringLiteral("SELECT id FROM p WHERE name <> 'kerjanya'"));
    ds.Open();
    QVERIFY(ds.RefreshAside({}));
    // The test ends only after the aside read has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!ds.ReadingAside(), 10000);
}

QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_dataset.moc"

void tst_DataSet::rowTextsMadeAside_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("handed");
    QTest::newRow("nothing: texts of the rows held") << "" << true;
    QTest::newRow("a row deleted before: its text is empty") << "deleted before" << true;
    QTest::newRow("a post meanwhile: dropped") << "post" << false;
    QTest::newRow("a read meanwhile: dropped") << "refresh" << false;
}

void tst_DataSet::rowTextsMadeAside()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, handed);
    DataSet ds(&m_conn);
    ds.SetSQL(QStringLiteral("SELECT id, code, name, city, born, amount, active FROM p ORDER BY id"));
    ds.SetKeyFields(QStringLiteral("id"));
    UpdateSql update;
    update.SetModifySQL(QStringLiteral("UPDATE p SET city = :city WHERE id = :OLD_id"));
    update.SetDeleteSQL(QStringLiteral("DELETE FROM p WHERE id = :OLD_id"));
    ds.SetUpdateObject(&update);
    ds.Open();
    // Deleting row 2 before MakeRowTextsAside starts still lets the texts be handed over; the data
    // row says its text is empty.
    if (meanwhile == QLatin1String("deleted before")) {
        ds.SetRecNo(2);
        ds.Delete();
    }
    // Starts building the upper-cased text of every stored row. A Post or a Refresh before
    // TakeRowTexts makes the built texts be dropped, as the data rows show.
    ds.MakeRowTextsAside();
    if (meanwhile == QLatin1String("post")) {
        ds.SetRecNo(1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("city"))->SetValue(QStringLiteral("Medan"));
        ds.Post();
    } else if (meanwhile == QLatin1String("refresh")) {
        ds.Refresh();
    }
    QString texts;
    std::vector<qsizetype> ends;
    QCOMPARE(ds.TakeRowTexts(texts, ends, nullptr, nullptr, true), handed);
    if (!handed)
        return;
    // Each stored row's text as the window makes it on this thread.
    QString expected;
    std::vector<qsizetype> expectedEnds;
    // The expected texts are built on this thread from the same stored rows. Each row is appended
    // and then upper-cased from its own start, so earlier rows are not touched again.
    for (int row = 0; row < ds.StoredRowCount(); ++row) {
        const qsizetype from = expected.size();
        ds.AppendStoredRowText(row, expected);
        DataSet::UpperCaseAscii(expected, from);
        expectedEnds.push_back(expected.size());
    }
    QCOMPARE(texts, expected);
    QCOMPARE(ends, expectedEnds);
    // The first row shows the text form: the date as dd/MM/yyyy, the decimal without trailing
    // zeros, and every field followed by '|'.
    QVERIFY(texts.startsWith(QStringLiteral("1|K01|BUDI|JAKARTA|01/05/1990|1500.5|1|")));
    QVERIFY(!ds.TakeRowTexts(texts, ends, nullptr, nullptr, true)); // handed over once
}
