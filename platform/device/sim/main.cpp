// A fingerprint terminal simulator on 127.0.0.1 for trying the program's
// device functions without a terminal. With --demo it starts with three users,
// a template each and a day of attendance records.

#include "fingerdevicesimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

// Parses the command line, checks the port, builds a FingerDeviceSimulator, optionally fills it
// with demo data, starts it and then applies the latency, lock and scan settings before running
// the Qt event loop. Argument errors in the port or record layout end with exit code 2. A Start
// that throws ends with code 1 and its message on stderr. The listening line on stdout is printed
// only after Start returned, and reports Port() as the simulator gives it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fingerprint terminal simulator (binary terminal protocol, TCP and UDP)"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP and UDP port on 127.0.0.1."),
                                        QStringLiteral("port"), QStringLiteral("4370"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Start with sample users and records."));
    const QCommandLineOption attOption(QStringLiteral("attendance-record"),
                                       QStringLiteral("Attendance record layout in bytes: 40, 16 or 8."),
                                       QStringLiteral("bytes"), QStringLiteral("40"));
    const QCommandLineOption userOption(QStringLiteral("user-record"),
                                        QStringLiteral("User record layout in bytes: 72 or 28."),
                                        QStringLiteral("bytes"), QStringLiteral("72"));
    const QCommandLineOption latencyOption(QStringLiteral("latency"),
                                           QStringLiteral("Round trip of the link in milliseconds."),
                                           QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption scanOption(QStringLiteral("scan-every"),
                                        QStringLiteral("A scan of employee 1 every so many milliseconds while the "
                                                       "scanner is free."),
                                        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption ignoreLockOption(QStringLiteral("ignore-lock"),
                                              QStringLiteral("Acknowledge the lock but go on scanning."));
    parser.addOption(latencyOption);
    parser.addOption(scanOption);
    parser.addOption(ignoreLockOption);
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(attOption);
    parser.addOption(userOption);
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    QTextStream err(stderr);
    // toInt fails on text such as "abc", and the range check rejects 0 and anything above 65535,
    // so "70000" exits with code 2 before any simulator exists.
    if (!ok || port < 1 || port > 65535) {
        err << "invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }

    FingerDeviceSimulator sim;
    try {
        // A non-numeric layout option reaches SetRecordLayout as 0 through toInt; only a
        // std::exception thrown there turns into the "invalid record layout" exit.
        sim.SetRecordLayout(parser.value(attOption).toInt(), parser.value(userOption).toInt());
    } catch (const std::exception &) {
        err << "invalid record layout" << Qt::endl;
        return 2;
    }
    if (parser.isSet(demoOption)) {
        const QDate today = QDate::currentDate();
        // Users 1 to 3 each get one 512-byte template filled with their id, plus two records on
        // today's date; user 2's are at 07:52:00 and 16:07:30.
        for (int id = 1; id <= 3; ++id) {
            const QString enroll = QString::number(id);
            sim.AddUser({enroll, QStringLiteral("Employee %1").arg(id), 0, true});
            sim.SetTemplate(enroll, 0, {1, QByteArray(512, char(id))});
            sim.AddLog({enroll, QDateTime(today, QTime(7, 50 + id, 0)), 1, 0, 0});
            sim.AddLog({enroll, QDateTime(today, QTime(16, 5 + id, 30)), 1, 1, 0});
        }
    }
    try {
        sim.Start(quint16(port));
    } catch (const std::exception &e) {
        err << e.what() << Qt::endl;
        return 1;
    }
    // These three settings are applied only after Start returned; a non-numeric latency becomes 0
    // through toInt.
    sim.SetLatency(parser.value(latencyOption).toInt());
    sim.SetIgnoreLock(parser.isSet(ignoreLockOption));
    // Scanning is switched on only for a positive interval; 0, a negative or a non-numeric value
    // leaves it off, and the scans are of user id 1.
    if (parser.value(scanOption).toInt() > 0)
        sim.SetScanning(parser.value(scanOption).toInt(), QStringLiteral("1"), QDateTime::currentDateTime());
    QTextStream(stdout) << "fingerprint simulator listening on 127.0.0.1:" << sim.Port() << Qt::endl;
    return app.exec();
}
