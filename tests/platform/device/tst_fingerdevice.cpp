#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(FingerDeviceSimulator::LogRecord)

// The network terminal client against the simulator: what travels, in which
// order, and how a terminal that stops answering or drops the link surfaces.
class tst_FingerDevice : public QObject
{
    Q_OBJECT
private:
    using Sim = FingerDeviceSimulator;

    static QStringList readAllLogs(NetFingerDevice &dev)
    {
        QStringList out;
        QString enroll;
        int verify, inout, y, m, d, h, n, s, work;
        while (dev.DeviceNextLog(1, enroll, verify, inout, y, m, d, h, n, s, work))
            out << QStringLiteral("%1 %2-%3-%4 %5:%6:%7 v%8 io%9")
                       .arg(enroll)
                       .arg(y, 4, 10, QLatin1Char('0'))
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0'))
                       .arg(h, 2, 10, QLatin1Char('0'))
                       .arg(n, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                       .arg(verify)
                       .arg(inout);
        return out;
    }

    static std::unique_ptr<NetFingerDevice> quickDevice()
    {
        auto dev = std::make_unique<NetFingerDevice>();
        dev->SetConnectTimeout(300);
        dev->SetReplyTimeout(300);
        return dev;
    }

private Q_SLOTS:
    void downloadRunsInTransferOrder()
    {
        Sim sim;
        const quint16 port = sim.Start();
        sim.AddLog({QStringLiteral("7"), QDateTime(QDate(2024, 3, 1), QTime(7, 55, 1))});
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev.DeviceRegisterEvents(1, 65535));
        QVERIFY(dev.DeviceEnable(1, false));
        QVERIFY(!sim.Enabled());
        QVERIFY(dev.DeviceReadLogs(1));
        QCOMPARE(readAllLogs(dev).size(), 1);
        QVERIFY(dev.DeviceClearLogs(1));
        QVERIFY(dev.DeviceRefresh(1));
        QVERIFY(dev.DeviceEnable(1, true));
        dev.DeviceDisconnect();
        QTRY_COMPARE(sim.Requests(), (QStringList{"CONNECT", "EVENTS 65535", "ENABLE 0", "LOGS", "CLEARLOGS",
                                                  "REFRESH", "ENABLE 1", "BYE"}));
        QVERIFY(sim.Enabled());
        QVERIFY(sim.Logs().isEmpty());
    }

    void logsKeepDatesAndTimes_data()
    {
        QTest::addColumn<QList<Sim::LogRecord>>("records");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two employees, morning and evening")
            << QList<Sim::LogRecord>{{"12", QDateTime(QDate(2024, 1, 5), QTime(7, 58, 9)), 1, 0},
                                     {"3", QDateTime(QDate(2024, 1, 5), QTime(17, 2, 0)), 15, 1}}
            << QStringList{"12 2024-01-05 07:58:09 v1 io0", "3 2024-01-05 17:02:00 v15 io1"};
        QTest::newRow("midnight, year end and leap day")
            << QList<Sim::LogRecord>{{"1", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
                                     {"1", QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))},
                                     {"2", QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0))}}
            << QStringList{"1 2023-12-31 23:59:59 v1 io0", "1 2024-01-01 00:00:00 v1 io0",
                           "2 2024-02-29 12:00:00 v1 io0"};
        QTest::newRow("same scan twice stays two records")
            << QList<Sim::LogRecord>{{"5", QDateTime(QDate(2024, 6, 1), QTime(8, 0, 0))},
                                     {"5", QDateTime(QDate(2024, 6, 1), QTime(8, 0, 0))}}
            << QStringList{"5 2024-06-01 08:00:00 v1 io0", "5 2024-06-01 08:00:00 v1 io0"};
        QTest::newRow("enrolment number that is not a number travels as it is")
            << QList<Sim::LogRecord>{{"A 1'\\", QDateTime(QDate(2024, 6, 1), QTime(8, 0, 0))}}
            << QStringList{"A 1'\\ 2024-06-01 08:00:00 v1 io0"};
    }
    void logsKeepDatesAndTimes()
    {
        QFETCH(QList<Sim::LogRecord>, records);
        QFETCH(QStringList, expected);
        Sim sim;
        const quint16 port = sim.Start();
        for (const auto &r : records)
            sim.AddLog(r);
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev.DeviceReadLogs(1));
        QCOMPARE(readAllLogs(dev), expected);
        QCOMPARE(readAllLogs(dev), QStringList()); // stays at the end
    }

    void emptyTerminalReadsFalseAndStaysConnected()
    {
        Sim sim;
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), sim.Start()));
        QVERIFY(!dev.DeviceReadLogs(1));
        QCOMPARE(readAllLogs(dev), QStringList());
        QVERIFY(dev.DeviceClearLogs(1));
        QVERIFY(dev.IsConnected());
    }

    void usersAndTemplatesRoundTrip()
    {
        Sim sim;
        const quint16 port = sim.Start();
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(dev.DeviceClearData(1, 5));
        const QString oddName = QStringLiteral("Siti Nur'aini - 100% \\ é\nx");
        QVERIFY(dev.DeviceSetUser(1, "10", oddName, QString(), 14, true));
        QVERIFY(dev.DeviceSetUser(1, "11", QStringLiteral("-"), QString(), 0, false));
        QVERIFY(dev.DeviceSetTemplate(1, "10", 0, 0, QStringLiteral("TPL+/=A0 zz")));
        QVERIFY(dev.DeviceSetTemplate(1, "10", 9, 0, QString(2000, QLatin1Char('Q'))));
        QVERIFY(!dev.DeviceSetTemplate(1, "99", 0, 0, QStringLiteral("x"))); // unknown user
        QVERIFY(dev.DeviceReadUsers(1));
        QStringList users;
        QString enroll, name, password = QStringLiteral("stale");
        int privilege = -1;
        bool enabled = false;
        while (dev.DeviceNextUser(1, enroll, name, password, privilege, enabled)) {
            users << QStringLiteral("%1|%2|%3|%4").arg(enroll, name).arg(privilege).arg(enabled);
            QCOMPARE(password, QString());
        }
        QCOMPARE(users, (QStringList{"10|" + oddName + "|14|1", "11|-|0|0"}));

        QVERIFY(dev.DeviceReadTemplates(1));
        int flag = -1, length = -1;
        QString tmpl;
        QVERIFY(dev.DeviceGetTemplate(1, "10", 0, flag, tmpl, length));
        QCOMPARE(tmpl, QStringLiteral("TPL+/=A0 zz"));
        QCOMPARE(length, 11);
        QVERIFY(dev.DeviceGetTemplate(1, "10", 9, flag, tmpl, length));
        QCOMPARE(tmpl.size(), 2000);
        QVERIFY(!dev.DeviceGetTemplate(1, "10", 1, flag, tmpl, length));
        QVERIFY(!dev.DeviceGetTemplate(1, "11", 0, flag, tmpl, length));

        QVERIFY(dev.DeviceClearData(1, 5));
        QVERIFY(!dev.DeviceClearData(1, 77));
        QVERIFY(sim.Users().isEmpty());
        QVERIFY(sim.Templates().isEmpty());
    }

    void keypadPasswordNeverTravels()
    {
        Sim sim;
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), sim.Start()));
        QVERIFY_THROWS_EXCEPTION(EDeviceError, dev.DeviceSetUser(1, "1", "A", "1234", 0, true));
        QVERIFY(sim.Users().isEmpty());
    }

    void notConnectedAnswersFalse()
    {
        NetFingerDevice dev;
        QString s;
        int i = 0;
        bool b = false;
        QVERIFY(!dev.DeviceRegisterEvents(1, 65535));
        QVERIFY(!dev.DeviceEnable(1, true));
        QVERIFY(!dev.DeviceReadLogs(1));
        QVERIFY(!dev.DeviceNextLog(1, s, i, i, i, i, i, i, i, i, i));
        QVERIFY(!dev.DeviceClearLogs(1));
        QVERIFY(!dev.DeviceReadUsers(1));
        QVERIFY(!dev.DeviceNextUser(1, s, s, s, i, b));
        QVERIFY(!dev.DeviceGetTemplate(1, "1", 0, i, s, i));
        dev.DeviceDisconnect();
    }

    void connectFailsWithoutHanging_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing listens on the port") << "closed";
        QTest::newRow("terminal accepts but never greets") << "silent";
        QTest::newRow("port out of range") << "badport";
    }
    void connectFailsWithoutHanging()
    {
        QFETCH(QString, kind);
        Sim sim;
        int port = 0;
        if (kind == "closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        } else if (kind == "silent") {
            sim.SetSilent(true);
            port = sim.Start();
        } else {
            port = 70000;
        }
        auto dev = quickDevice();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dev->DeviceConnect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(!dev->LastConnectError().isEmpty());
        QVERIFY(!dev->IsConnected());
        QVERIFY2(clock.elapsed() < 5000, "connect waited far beyond its timeout");
        QVERIFY(!dev->DeviceEnable(1, true));
    }

    void terminalThatStopsAnsweringRaises()
    {
        Sim sim;
        sim.AddLog({"1", QDateTime(QDate(2024, 1, 1), QTime(8, 0))});
        sim.SetStallOn(QStringLiteral("LOGS"));
        auto dev = quickDevice();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), sim.Start()));
        QVERIFY(dev->DeviceEnable(1, false));
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(EDeviceError, dev->DeviceReadLogs(1));
        QVERIFY2(clock.elapsed() < 5000, "read waited far beyond its timeout");
        // The broken link is gone: the closing steps answer at once.
        QVERIFY(!dev->IsConnected());
        clock.restart();
        QVERIFY(!dev->DeviceEnable(1, true));
        dev->DeviceDisconnect();
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(sim.Logs().size(), 1);
    }

    void linkDroppedMidTransferRaisesAndKeepsRecords()
    {
        Sim sim;
        for (int i = 0; i < 5; ++i)
            sim.AddLog({QString::number(i + 1), QDateTime(QDate(2024, 1, 2), QTime(8, i))});
        sim.SetDropAfterLogs(2);
        auto dev = quickDevice();
        QVERIFY(dev->DeviceConnect(QStringLiteral("127.0.0.1"), sim.Start()));
        QVERIFY_THROWS_EXCEPTION(EDeviceError, dev->DeviceReadLogs(1));
        // Nothing of the partial answer is handed out as if it were complete.
        QCOMPARE(readAllLogs(*dev), QStringList());
        QVERIFY(!dev->DeviceClearLogs(1));
        QCOMPARE(sim.Logs().size(), 5);
    }

    void terminalErrorRaisesWithItsText()
    {
        Sim sim;
        sim.SetFailOn(QStringLiteral("CLEARLOGS"), QStringLiteral("memory busy"));
        NetFingerDevice dev;
        QVERIFY(dev.DeviceConnect(QStringLiteral("127.0.0.1"), sim.Start()));
        try {
            dev.DeviceClearLogs(1);
            QFAIL("no error raised");
        } catch (const EDeviceError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("memory busy")), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(tst_FingerDevice)
#include "tst_fingerdevice.moc"
