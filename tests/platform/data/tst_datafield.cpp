/*
 * Checks how DataSet fields read the columns of a MySQL table v. The checks cover which FieldType
 * each column gets, what the As... readers return, what null reads as, how SetValue converts or
 * throws, and that a post writes untouched values back unchanged. initTestCase recreates the
 * database with four rows and connects m_conn: row 1 holds ordinary values, row 2 zeros, zero
 * dates and empty text, row 3 nulls, and row 4 a negative decimal and time with midnight
 * date-times. Each test opens the row it needs through OpenRow on its own DataSet.
 */
#include "dataset.h"
#include "dateserial.h"
#include "dbconnection.h"
#include "testdb.h"
#include "updatesql.h"

#include <QtTest>

/// Field kinds and conversions as the server's columns arrive: exact decimals,
/// tinyint flags, dates with zero and null values, times, blobs; and values
/// that must survive a write back unchanged.
class tst_DataField : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void kinds_data();
    void kinds();
    void values_data();
    void values();
    void nullsReadAsDefaults();
    void setValueConverts();
    void writeBackKeepsEmptyTextAndZeroDate();

private:
    void OpenRow(DataSet &ds, int id);
    DbConnection m_conn;
};

static const QString kDb = QStringLiteral("tst_datafield");

void tst_DataField::initTestCase()
{
    TestDb::Recreate(kDb);
    TestDb::Exec(QStringLiteral(
        "CREATE TABLE v (id int NOT NULL PRIMARY KEY, flag tinyint(1), small tinyint, big bigint,"
        " money decimal(19,4), ratio double, d date, t time, dt datetime, ts timestamp NULL DEFAULT NULL,"
        " txt varchar(40) NOT NULL DEFAULT '', memo text, pic blob, b bit(1))"), kDb);
    TestDb::Exec(QStringLiteral(
        "INSERT INTO v VALUES"
        " (1, 1, -5, 9007199254740993, 123456789012345.6789, 1.5, '2024-02-29', '08:05:09',"
        "  '2024-02-29 13:45:00', '2024-02-29 00:00:00', 'Abc', 'line', x'00FF41', b'1'),"
        " (2, 0, 0, 0, 0, 0, '0000-00-00', '00:00:00', '0000-00-00 00:00:00', NULL, '', '', '', b'0'),"
        " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL, NULL),"
        " (4, 1, 1, 1, -0.0100, 2, '2024-01-01', '-01:30:00', '2024-01-01 00:00:00', NULL, 'x', NULL, NULL, b'1')"), kDb);
    TestDb::Configure(m_conn, kDb);
    m_conn.Connect();
}

void tst_DataField::cleanupTestCase()
{
    m_conn.Disconnect();
    TestDb::Drop(kDb);
}

void tst_DataField::OpenRow(DataSet &ds, int id)
{
    // The row is chosen through the :id parameter. The test fails unless exactly one row matched.
    ds.SetSQL(QStringLiteral("SELECT * FROM v WHERE id = :id"));
    ds.SetParam(QStringLiteral("id"), id);
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
}

void tst_DataField::kinds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    // A tinyint(1) flag reads as Integer, not Boolean; only bit(1) gives Boolean.
    QTest::newRow("tinyint(1) flag is a whole number") << "flag" << int(FieldType::Integer);
    QTest::newRow("tinyint") << "small" << int(FieldType::Integer);
    QTest::newRow("bigint") << "big" << int(FieldType::Integer);
    QTest::newRow("decimal(19,4)") << "money" << int(FieldType::Decimal);
    QTest::newRow("double") << "ratio" << int(FieldType::Float);
    QTest::newRow("date") << "d" << int(FieldType::Date);
    QTest::newRow("time") << "t" << int(FieldType::Time);
    QTest::newRow("datetime") << "dt" << int(FieldType::DateTime);
    QTest::newRow("timestamp") << "ts" << int(FieldType::DateTime);
    QTest::newRow("varchar") << "txt" << int(FieldType::String);
    QTest::newRow("text is text, not blob") << "memo" << int(FieldType::String);
    QTest::newRow("blob") << "pic" << int(FieldType::Blob);
    QTest::newRow("bit(1)") << "b" << int(FieldType::Boolean);
}

void tst_DataField::kinds()
{
    QFETCH(QString, field);
    QFETCH(int, kind);
    DataSet ds(&m_conn);
    // Every kind is read from row 1, where no column is null.
    OpenRow(ds, 1);
    QCOMPARE(int(ds.FieldByName(field)->Type()), kind);
}

void tst_DataField::values_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<qlonglong>("asLargeInt");
    QTest::addColumn<bool>("asBoolean");

    QTest::newRow("flag 1") << 1 << "flag" << "1" << 1LL << true;
    QTest::newRow("flag 0") << 2 << "flag" << "0" << 0LL << false;
    QTest::newRow("negative tinyint") << 1 << "small" << "-5" << -5LL << true;
    // 9007199254740993 is 2^53+1, which a double can't hold, so the bigint must keep its exact
    // digits.
    QTest::newRow("bigint beyond a double's precision") << 1 << "big" << "9007199254740993" << 9007199254740993LL << true;
    // As a whole number the decimal rounds 0.6789 up to 123456789012346, and -0.01 becomes 0 while
    // AsBoolean stays true because the value isn't zero. The double 1.5 likewise rounds to 2.
    QTest::newRow("decimal text without trailing zeros") << 1 << "money" << "123456789012345.6789"
                                                         << 123456789012346LL << true;
    QTest::newRow("decimal zero") << 2 << "money" << "0" << 0LL << false;
    QTest::newRow("negative decimal fraction") << 4 << "money" << "-0.01" << 0LL << true;
    QTest::newRow("double") << 1 << "ratio" << "1.5" << 2LL << true;
    // Dates read as day numbers: 29/02/2024 gives 45351, and 01/01/2024 gives 45292, which is 59
    // days earlier.
    QTest::newRow("date") << 1 << "d" << "29/02/2024" << 45351LL << true;
    QTest::newRow("zero date shows nothing") << 2 << "d" << "" << 0LL << false;
    QTest::newRow("time") << 1 << "t" << "08:05:09" << 0LL << true;
    QTest::newRow("negative time stays text") << 4 << "t" << "-01:30:00" << 0LL << true;
    QTest::newRow("datetime with time") << 1 << "dt" << "29/02/2024 13:45:00" << 45351LL << true;
    QTest::newRow("datetime at midnight shows the date") << 4 << "dt" << "01/01/2024" << 45292LL << true;
    QTest::newRow("bit(1) true") << 1 << "b" << "True" << 1LL << true;
    QTest::newRow("bit(1) false") << 2 << "b" << "False" << 0LL << false;
    QTest::newRow("empty text") << 2 << "txt" << "" << 0LL << false;
}

void tst_DataField::values()
{
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, asString);
    QFETCH(qlonglong, asLargeInt);
    QFETCH(bool, asBoolean);
    DataSet ds(&m_conn);
    OpenRow(ds, id);
    const DataField *f = ds.FieldByName(field);
    QVERIFY(!f->IsNull());
    QCOMPARE(f->AsString(), asString);
    // Time fields skip AsLargeInt, and date and time fields skip AsBoolean, so those expected
    // values are never compared.
    if (f->Type() != FieldType::Time)
        QCOMPARE(f->AsLargeInt(), asLargeInt);
    if (f->Type() != FieldType::Time && f->Type() != FieldType::Date && f->Type() != FieldType::DateTime)
        QCOMPARE(f->AsBoolean(), asBoolean);
}

void tst_DataField::nullsReadAsDefaults()
{
    DataSet ds(&m_conn);
    OpenRow(ds, 3);
    // All the nullable columns of row 3, each read through every reader, give empty text, 0, false
    // and 30/12/1899 00:00.
    for (const char *name : {"flag", "small", "money", "ratio", "d", "t", "dt", "ts", "memo", "pic", "b"}) {
        const DataField *f = ds.FieldByName(QLatin1String(name));
        QVERIFY2(f->IsNull(), name);
        QCOMPARE(f->AsString(), QString());
        QCOMPARE(f->AsInteger(), 0);
        QCOMPARE(f->AsFloat(), 0.0);
        QCOMPARE(f->AsBoolean(), false);
        QCOMPARE(f->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }
    // A null decimal reads as the text '0', not as empty text.
    QCOMPARE(ds.FieldByName(QStringLiteral("money"))->AsDecimal(), QStringLiteral("0"));

    // Exact decimal text, time-of-day on 30/12/1899, zero date as the zero date-time, blob bytes.
    OpenRow(ds, 1);
    QCOMPARE(ds.FieldByName(QStringLiteral("money"))->AsDecimal(), QStringLiteral("123456789012345.6789"));
    QCOMPARE(ds.FieldByName(QStringLiteral("t"))->AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(8, 5, 9)));
    QCOMPARE(ds.FieldByName(QStringLiteral("pic"))->AsVariant().toByteArray(), QByteArray("\x00\xff\x41", 3));
    ds.Close();
    OpenRow(ds, 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("d"))->AsDateTime(), DateSerial::Zero());
    QCOMPARE(ds.FieldByName(QStringLiteral("t"))->AsFloat(), 0.0);
    ds.Close();
    OpenRow(ds, 4);
    // The time -01:30:00 is -1.5 hours, which is the day fraction -1.5/24.
    QCOMPARE(ds.FieldByName(QStringLiteral("t"))->AsFloat(), -1.5 / 24);
}

void tst_DataField::setValueConverts()
{
    DataSet ds(&m_conn);
    OpenRow(ds, 1);
    DataField *money = ds.FieldByName(QStringLiteral("money"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, money->SetValue(QStringLiteral("1"))); // browsing
    ds.Edit();
    // A decimal with more digits than a double keeps them when it is set from text.
    money->SetValue(QStringLiteral("98765432109876.5432"));
    QCOMPARE(money->AsDecimal(), QStringLiteral("98765432109876.5432"));
    // Text with a comma decimal is refused with invalid_argument rather than converted.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, money->SetValue(QStringLiteral("12,5")));
    DataField *flag = ds.FieldByName(QStringLiteral("flag"));
    flag->SetValue(true);
    QCOMPARE(flag->AsInteger(), 1);
    DataField *d = ds.FieldByName(QStringLiteral("d"));
    d->SetValue(QStringLiteral("2023-12-31"));
    QCOMPARE(d->AsDateTime(), QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    d->SetValue(45351.0); // a date as a day number
    QCOMPARE(d->AsString(), QStringLiteral("29/02/2024"));
    // An empty string sets the field to null.
    ds.FieldByName(QStringLiteral("small"))->SetValue(QString());
    QVERIFY(ds.FieldByName(QStringLiteral("small"))->IsNull());
    ds.Cancel();
    // Cancel drops every edit, and money reads the server's value again.
    QCOMPARE(money->AsDecimal(), QStringLiteral("123456789012345.6789"));
}

void tst_DataField::writeBackKeepsEmptyTextAndZeroDate()
{
    // Row 2 holds an empty NOT NULL text and zero dates: editing another column
    // must write them back as they were, not as NULL.
    UpdateSql upd;
    // The statement also writes txt, d and dt, which are never edited, so their read values are
    // what goes back.
    upd.SetModifySQL(QStringLiteral("UPDATE v SET txt = :txt, d = :d, dt = :dt, money = :money, small = :small"
                                    " WHERE id = :OLD_id"));
    DataSet ds(&m_conn);
    ds.SetUpdateObject(&upd);
    OpenRow(ds, 2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("small"))->SetValue(7);
    ds.FieldByName(QStringLiteral("money"))->SetValue(QStringLiteral("99999999999999.9999"));
    ds.Post();
    // txt IS NULL gives 0, and d and dt are still zero dates. money keeps all four decimals of the
    // fourteen-digit value.
    QCOMPARE(TestDb::Exec(QStringLiteral("SELECT CONCAT(small, '|', txt IS NULL, '|', d, '|', dt, '|', money)"
                                         " FROM v WHERE id = 2"), kDb)
                 .toString(),
             QStringLiteral("7|0|0000-00-00|0000-00-00 00:00:00|99999999999999.9999"));
}

// Runs the tests without a GUI application, because nothing here shows a window.
QTEST_GUILESS_MAIN(tst_DataField)
#include "tst_datafield.moc"
