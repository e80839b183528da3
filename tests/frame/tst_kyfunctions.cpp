#include "KyFunctions.h"
#include "scriptedmessages.h"

#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

class tst_KyFunctions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { SetIndonesianDateNames(); }
    void cleanupTestCase() { SetDefaultDateNames(); }

    void quoteStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote doubled") << "O'Brien" << "'O''Brien'";
        QTest::newRow("empty") << "" << "''";
        QTest::newRow("backslash doubled") << "a\\b" << "'a\\\\b'";
        QTest::newRow("backslash before quote") << "\\'; drop table x; -- " << "'\\\\''; drop table x; -- '";
        QTest::newRow("line break kept") << "a\r\nb" << "'a\r\nb'";
    }
    void quoteStr()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QuoteStr(text), expected);
    }

    void formatDT_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        const QDateTime d(QDate(2024, 3, 5), QTime(14, 7, 9));
        QTest::newRow("long month name") << "dd mmmm yyyy" << d << "05 Maret 2024";
        QTest::newRow("sql date-time") << "yyyy-mm-dd hh:nn:ss" << d << "2024-03-05 14:07:09";
        QTest::newRow("minutes after hour") << "hh:mm" << d << "14:07";
        QTest::newRow("upper-case hour pattern") << "HH:nn" << d << "14:07";
        QTest::newRow("sunday is Ahad") << "dddd" << QDateTime(QDate(2024, 3, 3), QTime()) << "Ahad";
        QTest::newRow("short month") << "MMM yyyy" << QDateTime(QDate(2024, 8, 17), QTime()) << "Agu 2024";
        QTest::newRow("month and year") << "MMMM yyyy" << QDateTime(QDate(2024, 12, 1), QTime()) << "Desember 2024";
        QTest::newRow("quoted literal") << "dd 'mm' yy" << d << "05 mm 24";
        QTest::newRow("single digits") << "d/m/yyyy h:n" << QDateTime(QDate(2024, 1, 2), QTime(3, 4)) << "2/1/2024 3:4";
    }
    void formatDT()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatDT(pattern, value), expected);
    }

    void quoting()
    {
        const QDateTime d(QDate(2024, 3, 5), QTime(14, 7, 9));
        QCOMPARE(QuoteDateTime(d), QString("'2024-03-05 14:07:09'"));
        QCOMPARE(QuoteDate("yyyy-mm-dd", d), QString("'2024-03-05'"));
        QCOMPARE(QuoteTime("hh:nn:ss", d), QString("'14:07:09'"));
        QCOMPARE(FormatDateOnly("yyyy-mm-dd hh:nn", d), QString("2024-03-05 00:00"));
        QCOMPARE(FormatTimeOnly("yyyy-mm-dd hh:nn", d), QString("1899-12-30 14:07"));
    }

    void floatToSQLUnderCommaLocale_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("display");
        QTest::newRow("fraction") << 1234.5 << "1234.5" << "1234,5";
        QTest::newRow("whole") << 100.0 << "100" << "100";
        QTest::newRow("negative") << -0.25 << "-0.25" << "-0,25";
        QTest::newRow("fifteen digits") << 0.1 + 0.2 << "0.3" << "0,3";
        QTest::newRow("very large") << 1e20 << "1E+20" << "1E+20";
    }
    void floatToSQLUnderCommaLocale()
    {
        QFETCH(double, value);
        QFETCH(QString, sql);
        QFETCH(QString, display);
        const QLocale old;
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        const QString gotSql = FloatToSQL(value);
        const QString gotDisplay = FloatStr(value);
        QLocale::setDefault(old);
        QCOMPARE(gotSql, sql);
        QCOMPARE(QuoteFloat(value), QuoteStr(sql));
        QCOMPARE(gotDisplay, display);
    }

    void monthBounds_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("last");
        QTest::newRow("leap february keeps time")
            << QDateTime(QDate(2024, 2, 10), QTime(10, 0)) << QDateTime(QDate(2024, 2, 1), QTime(10, 0))
            << QDateTime(QDate(2024, 2, 29), QTime(10, 0));
        QTest::newRow("31 january to 28 february")
            << QDateTime(QDate(2023, 1, 31), QTime(7, 15)) << QDateTime(QDate(2023, 1, 1), QTime(7, 15))
            << QDateTime(QDate(2023, 1, 31), QTime(7, 15));
        QTest::newRow("august")
            << QDateTime(QDate(2024, 8, 17), QTime(8, 30)) << QDateTime(QDate(2024, 8, 1), QTime(8, 30))
            << QDateTime(QDate(2024, 8, 31), QTime(8, 30));
        QTest::newRow("december into next year")
            << QDateTime(QDate(2024, 12, 31), QTime()) << QDateTime(QDate(2024, 12, 1), QTime())
            << QDateTime(QDate(2024, 12, 31), QTime());
    }
    void monthBounds()
    {
        QFETCH(QDateTime, value);
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, last);
        QCOMPARE(FirstDayOfMonth(value), first);
        QCOMPARE(LastDayOfMonth(value), last);
    }

    void lastDayOfJanuary31IsFebruary28()
    {
        // The month after 31 January is February, not March.
        QCOMPARE(LastDayOfMonth(QDateTime(QDate(2023, 2, 15), QTime(9, 0))), QDateTime(QDate(2023, 2, 28), QTime(9, 0)));
        QCOMPARE(AddSeconds(86400 + 61, QDateTime(QDate(2024, 2, 28), QTime(23, 59))),
                 QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)));
    }

    void bytesAndDigests()
    {
        QCOMPARE(InvertBytes("abc"), QByteArray("\x9e\x9d\x9c"));
        QCOMPARE(InvertBytes(QByteArray()), QByteArray());
        QCOMPARE(InvertBytes(InvertBytes("ombak47")), QByteArray("ombak47"));
        QCOMPARE(MD5Hex(""), QString("D41D8CD98F00B204E9800998ECF8427E"));
        QCOMPARE(MD5Hex("admin"), QString("21232F297A57A5A743894A0E4A801FC3"));
        QCOMPARE(BoolToInt(true), 1);
        QCOMPARE(BoolToInt(false), 0);
    }

    void messagesAndAbort()
    {
        ScriptedMessages msgs;
        msgs.Answer({true, false});
        QVERIFY(ConfirmMsg("Lanjut?"));
        QVERIFY(!ConfirmMsg("Lanjut lagi?"));
        InfoMsg("info");
        WarningMsg("peringatan");
        QVERIFY_THROWS_EXCEPTION(EAbort, ErrorMsg("salah", true));
        QCOMPARE(msgs.Texts(), QStringList({"Lanjut?", "Lanjut lagi?", "info", "peringatan", "salah"}));
        QCOMPARE(msgs.Kinds().last(), IMessageService::Error);
    }

    void requireField()
    {
        ScriptedMessages msgs;
        QWidget page;
        auto *edit = new QLineEdit(&page);
        page.hide();
        QVERIFY(RequireField(edit, "Nama", false));
        QCOMPARE(msgs.Count(), 0);
        QVERIFY_THROWS_EXCEPTION(EAbort, RequireField(edit, "Nama", true));
        QCOMPARE(msgs.Texts(), QStringList({"Nama harus diisi"}));
        QCOMPARE(msgs.Kinds(), QList<IMessageService::Kind>({IMessageService::Warning}));
        QVERIFY(page.isVisible());
    }

    void shellRun()
    {
        // A program that cannot start raises the system's text.
        bool raised = false;
        try {
            ShellRun("/nonexistent/program-xyz", {}, true);
        } catch (const std::runtime_error &e) {
            raised = true;
            QVERIFY(!QString::fromUtf8(e.what()).isEmpty());
        }
        QVERIFY(raised);

        // Arguments are passed as they are, with no shell; timers run during the wait.
        int ticks = 0;
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&] { ++ticks; });
        t.start(20);
        QCOMPARE(ShellRun("/bin/sh", {"-c", "sleep 0.3; exit 3"}, true), 3);
        QVERIFY(ticks >= 3);
        QCOMPARE(ShellRun("/bin/sh", {"-c", "test \"$KY_SECRET\" = 'a b;c'"}, true, {"KY_SECRET=a b;c"}), 0);
        QCOMPARE(ShellRun("/bin/echo", {"$(touch /tmp/ky-never)"}, true), 0);
        QVERIFY(!QFile::exists("/tmp/ky-never"));
    }

    void environment()
    {
        qputenv("KY_SOME_VAR", "nilai");
        QCOMPARE(GetEnvVar("KY_SOME_VAR"), QString("nilai"));
        QCOMPARE(GetEnvVar("KY_NOT_SET_ANYWHERE"), QString());
        qunsetenv("COMPUTERNAME");
        QVERIFY(!GetComputerNameEnv().isEmpty());
        qputenv("COMPUTERNAME", "KASIR-01");
        QCOMPARE(GetComputerNameEnv(), QString("KASIR-01"));
    }
};

QTEST_MAIN(tst_KyFunctions)
#include "tst_kyfunctions.moc"
