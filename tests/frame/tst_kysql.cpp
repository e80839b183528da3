#include "KySQL.h"

#include <QtTest>

class tst_KySQL : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void getSQL_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("expected");

        QTest::newRow("update mode with keys")
            << "tempnomor" << QStringList{"idnomor", "noakhir", "prefix", "tabel"}
            << QStringList{"idnomor", "noakhir", "prefix"} << int(TKySQL::smUpdate) << false
            << QList<QStringList>{{"1", "0", "'SG'", "'Slip'"}}
            << "INSERT INTO tempnomor \r\n\t(idnomor, noakhir, prefix, tabel)\r\n VALUES \r\n\t(1, 0, 'SG', 'Slip')"
               "\r\nON DUPLICATE KEY UPDATE \r\n\ttabel=VALUES(tabel)";
        QTest::newRow("quoted values keep null")
            << "t" << QStringList{"a", "b"} << QStringList{} << int(TKySQL::smInsert) << true
            << QList<QStringList>{{"O'Brien", "NULL"}}
            << "INSERT INTO t \r\n\t(a, b)\r\n VALUES \r\n\t('O''Brien', NULL)";
        QTest::newRow("two rows joined")
            << "t" << QStringList{"a"} << QStringList{} << int(TKySQL::smInsertIgnore) << false
            << QList<QStringList>{{"1"}, {"2"}}
            << "INSERT IGNORE INTO t \r\n\t(a)\r\n VALUES \r\n\t(1), \r\n\t(2)";
        QTest::newRow("ignore mode has no update part")
            << "t" << QStringList{"k", "n"} << QStringList{"k"} << int(TKySQL::smInsertIgnore) << false
            << QList<QStringList>{{"1", "2"}} << "INSERT IGNORE INTO t \r\n\t(k, n)\r\n VALUES \r\n\t(1, 2)";
        QTest::newRow("add mode, key matched without case")
            << "t" << QStringList{"K", "n"} << QStringList{"k"} << int(TKySQL::smUpdateAdd) << false
            << QList<QStringList>{{"1", "2"}}
            << "INSERT INTO t \r\n\t(K, n)\r\n VALUES \r\n\t(1, 2)\r\nON DUPLICATE KEY UPDATE \r\n\tn=n+VALUES(n)";
        QTest::newRow("every column a key gives a plain insert")
            << "t" << QStringList{"k"} << QStringList{"k"} << int(TKySQL::smUpdate) << false
            << QList<QStringList>{{"1"}} << "INSERT INTO t \r\n\t(k)\r\n VALUES \r\n\t(1)";
        const QString v30(30, QLatin1Char('x'));
        QTest::newRow("long row breaks after the value that crossed 50")
            << "t" << QStringList{"a", "b", "c"} << QStringList{} << int(TKySQL::smInsert) << false
            << QList<QStringList>{{v30, v30, "1"}}
            << "INSERT INTO t \r\n\t(a, b, c)\r\n VALUES \r\n\t(" + v30 + ", " + v30 + ", \r\n\t1)";
        QTest::newRow("empty table name") << " " << QStringList{"a"} << QStringList{} << 0 << false
                                          << QList<QStringList>{{"1"}} << QString();
        QTest::newRow("no columns") << "t" << QStringList{} << QStringList{} << 0 << false
                                    << QList<QStringList>{{"1"}} << QString();
        QTest::newRow("no rows") << "t" << QStringList{"a"} << QStringList{} << 0 << false << QList<QStringList>{}
                                 << QString();
    }
    void getSQL()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, keys);
        QFETCH(int, mode);
        QFETCH(bool, quote);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, expected);
        TKySQL b;
        b.Clear();
        b.TableName = table;
        b.QuoteValues = quote;
        b.SQLMode = static_cast<TKySQL::TSQLMode>(mode);
        b.SetFields(fields);
        b.SetKeyFields(keys);
        for (const QStringList &r : rows)
            b.AddRow(r);
        QCOMPARE(b.GetSQL(), expected);
    }

    void deleteRowMovesLaterRowsUp()
    {
        TKySQL b;
        b.TableName = "t";
        b.SetFields({"a"});
        b.AddRow({"1"});
        QCOMPARE(b.AddRow({"2"}), 1);
        b.AddRow({"3"});
        b.DeleteRow(0);
        QCOMPARE(b.RowCount(), 2);
        QCOMPARE(b.Rows.at(0).at(0), QString("2"));
        b.Clear();
        QCOMPARE(b.RowCount(), 0);
        QCOMPARE(b.GetSQL(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_KySQL)
#include "tst_kysql.moc"
