#include "AlatFinger.h"
#include "AmbilScanDownload.h"
#include "AmbilScanRoutines.h"
#include "AmbilScanUnit.h"
#include "HitungPresensi.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyKunci.h"
#include "MenuUtama.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"

#include "fingerdevicesimulator.h"
#include "netfingerdevice.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "testkydb.h"

#include "dbconnection.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QProgressDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <thread>

// A TCP relay in front of the test's database server, on a thread of its own
// (the program's statements block the test's thread): down, it cuts every
// connection and refuses new ones, as a stopped server does.
class DbRelay
{
public:
    DbRelay(const QString &host, quint16 port) : m_host(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host), m_port(port)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        SetUp(true);
    }
    ~DbRelay()
    {
        SetUp(false);
        QMetaObject::invokeMethod(&m_context, [this] { m_context.moveToThread(qApp->thread()); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 Port() const { return m_listenPort; }
    void SetUp(bool up)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, up] {
                if (!up) {
                    delete m_server;
                    m_server = nullptr;
                    for (QTcpSocket *s : m_context.findChildren<QTcpSocket *>())
                        s->abort(), s->deleteLater();
                    return;
                }
                m_server = new QTcpServer(&m_context);
                m_server->listen(QHostAddress::LocalHost, m_listenPort);
                m_listenPort = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, &m_context, [this] {
                    while (QTcpSocket *in = m_server->nextPendingConnection()) {
                        in->setParent(&m_context);
                        auto *out = new QTcpSocket(&m_context);
                        out->connectToHost(m_host, m_port);
                        QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                        QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                        QObject::connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
                        QObject::connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
                    }
                });
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QString m_host;
    quint16 m_port;
    quint16 m_listenPort = 0;
    QThread m_thread;
    QObject m_context;
    QTcpServer *m_server = nullptr;
};

// The device-download window against the terminal simulator and a database
// built by the creation script: what lands in scan_log, what the terminal
// keeps after a failure, the counter's runs and hand-overs, and the relay.
class tst_AmbilScan : public QObject
{
    Q_OBJECT
private:
    const QString m_db = QStringLiteral("tst_ambilscan");
    const QDateTime m_now = QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30));
    FingerDeviceSimulator *m_sim = nullptr;
    static constexpr int kSiklus = 1801;
    /// How long the server stays away (KY_OUTAGE_MS; two minutes when set
    /// so, a few seconds by default: the same ticks and the same code path).
    const int kOutageMs = qEnvironmentVariableIntValue("KY_OUTAGE_MS") > 0 ? qEnvironmentVariableIntValue("KY_OUTAGE_MS")
                                                                          : 3000;
    ScriptedMessages *m_msgs = nullptr;
    TfrmMenuUtama *m_main = nullptr;

    static QString scans()
    {
        return KyDB
            ->GetData(QStringLiteral("select ifnull(group_concat(concat(idkaryawan, ' ', tanggal, ' ', jam) "
                                     "order by absen separator '|'), '') from scan_log"),
                      ftString)
            .toString();
    }
    static int autocommit() { return KyDB->GetData(QStringLiteral("select @@autocommit"), ftInteger).toInt(); }
    static QString prosesscan()
    {
        return KyDB->GetData(QStringLiteral("select cast(tanggal as char) from prosesscan"), ftString).toString();
    }
    void setAddress(const QString &ip, const QString &port)
    {
        KyDB->ExecSQL(QStringLiteral("update att_device set ipaddress = :ip, port = :port where iddevice = 1"),
                      {{QStringLiteral("ip"), ip}, {QStringLiteral("port"), port}});
    }
    static void addLog(FingerDeviceSimulator &sim, const QString &enroll, const QString &when)
    {
        sim.AddLog({enroll, QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    }
    /// Opens the window as the ribbon or the relay does.
    TfrmAmbilDataFinger *open(bool manual)
    {
        m_main->FAmbilFingerManual = manual ? 1 : 0;
        TampilAmbilDataFinger();
        TfrmAmbilDataFinger *form = frmAmbilDataFinger;
        return form;
    }
    static void ticks(TfrmAmbilDataFinger *form, int n)
    {
        for (int i = 0; i < n && form; ++i)
            form->tmr1Timer();
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    /// The download's progress box, while it is shown.
    static QProgressDialog *progressBox()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(w); box && box->isVisible())
                return box;
        return nullptr;
    }
    /// Clicks "Batal" on the progress box once it shows records coming in;
    /// Label receives what the box said then.
    static void batalSaatMengunduh(QObject *context, QString *Label)
    {
        auto *poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, Label] {
            QProgressDialog *box = progressBox();
            if (!box || box->value() <= 0)
                return;
            poll->stop();
            poll->deleteLater();
            const auto buttons = box->findChildren<QPushButton *>();
            for (QPushButton *b : buttons)
                if (b->text() == QStringLiteral("Batal")) {
                    *Label = box->labelText();
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        });
        poll->start(5);
    }
    /// Every scan the terminal took is in scan_log or still on the terminal.
    static int scansOfDay(const QString &day)
    {
        return KyDB->GetData(QStringLiteral("select count(distinct idkaryawan, tanggal, jam) from scan_log where "
                                            "tanggal = :d"),
                             {{QStringLiteral("d"), day}}, ftInteger)
            .toInt();
    }

private:
    /// Starts this test program again as another computer's download of the
    /// terminal at Port, which begins once the file Go exists.
    bool startSecondComputer(QProcess &second, quint16 Port, const QString &Go)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KY_UNDUH_KEDUA"), QStringLiteral("%1 %2 %3").arg(m_db).arg(Port).arg(Go));
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationFilePath(), {});
        return second.waitForStarted();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestDb::OpenKyDB(m_db, TestDb::Schema::Full);
        KyDB->SetServerTime(m_now);
        RegisterDeviceRoutines();
        // The windows get their terminal from the one factory: a network
        // terminal with short timeouts, talking to the simulator.
        SetAlatFingerMaker([] {
            auto dev = std::make_unique<NetFingerDevice>();
            dev->SetConnectTimeout(500);
            dev->SetReplyTimeout(500);
            return dev;
        });
    }
    void cleanupTestCase()
    {
        SetAlatFingerMaker({});
        ShowRoutines::Clear();
        TestDb::CloseKyDB(m_db);
    }
    void init()
    {
        m_msgs = new ScriptedMessages;
        m_sim = new FingerDeviceSimulator;
        const quint16 port = m_sim->Start();
        m_main = new TfrmMenuUtama;
        frmMenuUtama = m_main;
        m_main->tmr1->stop();
        UserLogin = TUser();
        UserLogin.IdUser = 1;
        UserLogin.Hak[21] = haStatus;
        CompanyInfo[cpHitungOtomatis] = QStringLiteral("1");
        KyDB->ExecSQL(QStringLiteral("delete from scan_log"));
        KyDB->ExecSQL(QStringLiteral("delete from att_jadwal_log"));
        KyDB->ExecSQL(QStringLiteral("delete from prosesscan"));
        KyDB->ExecSQL(QStringLiteral("insert into prosesscan (tanggal) values ('2024-01-02 03:04:05')"));
        // Zero-padded groups, as the address mask of the device window gives
        // them, mean 127.0.0.1 (not octal); port: varchar(5).
        setAddress(QStringLiteral("127.000.000.001"), QString::number(port));
    }
    void cleanup()
    {
        if (frmAmbilDataFinger)
            delete frmAmbilDataFinger.data();
        flushDeletes();
        delete m_main;
        frmMenuUtama = nullptr;
        delete m_sim;
        delete m_msgs;
    }

    void downloadStoresEveryRecord_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two employees, dates and times as read")
            << QStringList{"12|2024-05-06 07:58:09", "3|2024-05-06 17:02:00"}
            << "12 2024-05-06 07:58:09|3 2024-05-06 17:02:00";
        QTest::newRow("midnight and the last second of a year")
            << QStringList{"1|2023-12-31 23:59:59", "1|2024-01-01 00:00:00"}
            << "1 2023-12-31 23:59:59|1 2024-01-01 00:00:00";
        QTest::newRow("a scan read twice is stored once")
            << QStringList{"5|2024-05-06 08:00:00", "5|2024-05-06 08:00:00"} << "5 2024-05-06 08:00:00";
        QTest::newRow("leading zeros of the enrolment number")
            << QStringList{"007|2024-05-06 08:00:00"} << "7 2024-05-06 08:00:00";
        QTest::newRow("terminal without records") << QStringList{} << "";
    }
    void downloadStoresEveryRecord()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, stored);
        for (const QString &r : records)
            addLog(*m_sim, r.section('|', 0, 0), r.section('|', 1));
        TfrmAmbilDataFinger *form = open(true);
        QVERIFY(form);
        form->tmr1->stop();
        m_sim->ClearCommands();

        form->AmbilDataFingerSpot();

        QCOMPARE(scans(), stored);
        QCOMPARE(m_msgs->Texts(), QStringList());
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger Selesai......."));
        // What was read and what was new, as the scan list says it.
        QCOMPARE(form->lblCatatan->text(), QStringLiteral("%1 data dibaca dari alat, %2 scan baru disimpan")
                                               .arg(records.size())
                                               .arg(stored.isEmpty() ? 0 : stored.count(QLatin1Char('|')) + 1));
        QVERIFY(m_sim->Logs().isEmpty()); // cleared after the commit, also when it was empty
        QTRY_COMPARE(m_sim->Commands(),
                     (QStringList{"CONNECT", "OPTIONS_WRQ", "REG_EVENT", "DISABLEDEVICE", "GET_FREE_SIZES",
                                  "GET_FREE_SIZES", "DATA_WRRQ attendance", "GET_TIME", "GET_FREE_SIZES",
                                  "CLEAR_ATTLOG", "REFRESHDATA", "ENABLEDEVICE", "EXIT"}));
        QVERIFY(m_sim->Enabled());
        QVERIFY(!form->FTerkoneksi);
        QVERIFY(form->btnCari->isEnabled());
        QCOMPARE(form->btnCari->text(), QStringLiteral("Ambil Scan"));
        QCOMPARE(form->FWaktuTunggu, 1500);
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(autocommit(), 1);
    }

    void secondDownloadStoresOnlyNewRecords()
    {
        addLog(*m_sim, "4", "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        form->AmbilDataFingerSpot();
        addLog(*m_sim, "4", "2024-05-06 16:00:00");
        form->AmbilDataFingerSpot();
        QCOMPARE(scans(), QStringLiteral("4 2024-05-06 07:00:00|4 2024-05-06 16:00:00"));
    }

    void declinedClearIsReportedAndNothingStoredTwice()
    {
        // Records already in scan_log (same employee, date and time) from an
        // earlier download or import.
        KyDB->ExecSQL(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (4, '2024-05-06', '07:00:00')"));
        addLog(*m_sim, "4", "2024-05-06 07:00:00");
        addLog(*m_sim, "4", "2024-05-06 16:00:00");
        m_sim->SetDeclineClear(true);
        TfrmAmbilDataFinger *form = open(true);
        for (int run = 0; run < 2; ++run) {
            form->AmbilDataFingerSpot();
            QCOMPARE(scans(), QStringLiteral("4 2024-05-06 07:00:00|4 2024-05-06 16:00:00"));
            QCOMPARE(form->FHasilAmbil, THasilAmbilScan::TidakDihapus);
            QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger ......."));
            QVERIFY2(form->lblCatatan->text().contains(QStringLiteral("tidak terhapus")),
                     qPrintable(form->lblCatatan->text()));
        }
        QCOMPARE(m_sim->LogCount(), 2);
        QCOMPARE(m_msgs->Texts(), QStringList());
    }

    void invalidEnrolmentNumbersAreSetAside()
    {
        // Ids as long as the record carries: stored when they are an
        // employee number, else set aside whole, never cut into another id.
        for (const char *id : {"12", "0", "-5", "+5", "A1", "007", "1234567890", "2147483648",
                               "123456789012345678901234", "12\xF0\x9F\x98\x80"})
            addLog(*m_sim, QString::fromUtf8(id), "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        for (int run = 0; run < 2; ++run) {
            for (const char *id : {"0", "A1"})
                addLog(*m_sim, QString::fromLatin1(id), "2024-05-06 07:00:00");
            form->AmbilDataFingerSpot();
        }
        QCOMPARE(scans(), QStringLiteral("12 2024-05-06 07:00:00|7 2024-05-06 07:00:00|1234567890 2024-05-06 07:00:00"));
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        QCOMPARE(m_sim->LogCount(), 0);
        // Kept once each with the text the terminal gave, where a user can see them.
        // An emoji the table cannot keep is written as its code, with the reason.
        QCOMPARE(KyDB->GetData(QStringLiteral("select group_concat(concat(iddevice, ' ', nomor, ' ', waktu, ' ', "
                                              "alasan) order by id separator '|') from scan_log_tolak"),
                               ftString)
                     .toString(),
                 QStringLiteral("1 0 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 -5 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 +5 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 A1 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 2147483648 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 123456789012345678901234 2024-05-06 07:00:00 nomor karyawan tidak valid|"
                                "1 12U+1F600 2024-05-06 07:00:00 nomor karyawan tidak valid; teks memuat karakter "
                                "yang tidak dapat disimpan database (ditulis sebagai U+kode)"));
        // The second run read the two records added again, both set aside.
        QVERIFY2(form->lblCatatan->text().startsWith(QStringLiteral("2 data dibaca dari alat, 0 scan baru disimpan\r\n"
                                                                    "2 data scan dengan nomor karyawan")),
                 qPrintable(form->lblCatatan->text()));
        KyDB->ExecSQL(QStringLiteral("delete from scan_log_tolak"));
    }

    // The terminal is cleared only when every record read can be a scan and
    // its clock is near the computers': otherwise the plausible records are
    // stored and the terminal keeps everything. The server's clock is the
    // fixture's 2024-05-06 10:20:30; the computer's is today's.
    void implausibleDatesKeepTheTerminal_data()
    {
        QTest::addColumn<QString>("terminalClock");
        QTest::addColumn<QString>("odd"); // a second record, "id|date time"
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("catatan"); // how the remarks begin, after the counts
        QTest::newRow("a date years after both clocks: nothing cleared")
            << "2024-05-06T10:00:00" << "2|2090-01-02 07:00:00" << "1 2024-05-06 07:00:00"
            << "1 catatan dengan tanggal tidak wajar; data di alat tidak dihapus: 2 (2090-01-02 07:00:00)";
        QTest::newRow("the format's zero time: not a scan, nothing cleared")
            << "2024-05-06T10:00:00" << "2|2000-01-01 00:00:00" << "1 2024-05-06 07:00:00"
            << "1 catatan dengan tanggal tidak wajar; data di alat tidak dihapus: 2 (2000-01-01 00:00:00)";
        QTest::newRow("the terminal's clock years ahead: its scans kept there, the clock named")
            << "2090-01-01T07:30:00" << "2|2090-01-01 07:00:00" << "1 2024-05-06 07:00:00"
            << "1 catatan dengan tanggal tidak wajar; data di alat tidak dihapus: 2 (2090-01-01 07:00:00). Scan "
               "lainnya sudah disimpan; periksa jam alat.\r\nJam alat menunjukkan 01/01/2090 07:30:00";
        QTest::newRow("the terminal's clock years behind: stored, not cleared, the clock named")
            << "2019-01-01T08:00:00" << "2|2019-01-01 07:00:00" << "1 2024-05-06 07:00:00|2 2019-01-01 07:00:00"
            << "Data scan sudah disimpan, tetapi data di alat tidak terhapus (jam alat menunjukkan "
               "01/01/2019 08:00:00, jauh dari jam komputer; setel jam alat)";
    }
    void implausibleDatesKeepTheTerminal()
    {
        QFETCH(QString, terminalClock);
        QFETCH(QString, odd);
        QFETCH(QString, stored);
        QFETCH(QString, catatan);
        m_sim->SetClock(QDateTime::fromString(terminalClock, Qt::ISODate));
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        addLog(*m_sim, odd.section('|', 0, 0), odd.section('|', 1));
        TfrmAmbilDataFinger *form = open(true);
        for (int run = 0; run < 2; ++run) {
            form->AmbilDataFingerSpot();
            QCOMPARE(scans(), stored);
        }
        QCOMPARE(m_sim->LogCount(), 2);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::TidakDihapus);
        const QString counts = QStringLiteral("2 data dibaca dari alat, 0 scan baru disimpan\r\n");
        QVERIFY2(form->lblCatatan->text().startsWith(counts + catatan), qPrintable(form->lblCatatan->text()));
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger ......."));
        QCOMPARE(m_msgs->Texts(), QStringList());
    }

    // Faults of the network and of older firmware: the download is exact or
    // changes nothing. Each row states what is stored and whether the
    // terminal is cleared; 300 records of employees 1 to 3, one minute apart
    // from 2024-05-01 00:00, make a list of several pieces.
    void terminalFaultsStoreExactlyOrNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("said"); // the start of the message or of the remarks after the counts
        QTest::newRow("UDP, datagrams out of order: all stored, cleared") << "reorder" << 300 << true << "";
        QTest::newRow("UDP, 5 % of datagrams lost: all stored, cleared") << "loss" << 300 << true << "";
        QTest::newRow("UDP, datagrams twice: all stored once, cleared") << "duplicate" << 300 << true << "";
        QTest::newRow("UDP, prepare packets lost: all stored, cleared") << "prepare" << 300 << true << "";
        QTest::newRow("chunks answered at once with data: all stored, cleared") << "asdata" << 300 << true << "";
        QTest::newRow("8-byte log without record count: all stored, cleared") << "nocount8" << 300 << true << "";
        QTest::newRow("8-byte log, record count one off: all stored, cleared") << "offcount8" << 300 << true << "";
        QTest::newRow("layout that cannot be told: nothing stored, nothing cleared, said why")
            << "nolayout" << 0 << false << "Susunan data scan dari alat tidak dapat dipastikan";
        QTest::newRow("terminal not locked: all stored, not cleared")
            << "nolock" << 300 << false
            << "Data scan sudah disimpan, tetapi data di alat tidak terhapus (alat tidak dapat dikunci";
    }
    void terminalFaultsStoreExactlyOrNothing()
    {
        QFETCH(QString, fault);
        QFETCH(int, stored);
        QFETCH(bool, cleared);
        QFETCH(QString, said);
        m_sim->AddUser({QStringLiteral("1"), QStringLiteral("Ani")});
        m_sim->AddUser({QStringLiteral("2"), QStringLiteral("Budi")});
        m_sim->AddUser({QStringLiteral("3"), QStringLiteral("Cahya")});
        // Records after both clocks decode as nothing plausible under any layout.
        m_sim->AddLogs(300, 3,
                       fault == "nolayout" ? QDateTime(QDate(2090, 5, 1), QTime(0, 0))
                                           : QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        if (fault == "reorder" || fault == "loss" || fault == "duplicate" || fault == "prepare")
            m_sim->SetTcpEnabled(false);
        m_sim->SetUdpReorder(fault == "reorder" ? 3 : 0);
        m_sim->SetUdpLoss(fault == "loss" ? 5 : 0, 7);
        m_sim->SetUdpDuplicate(fault == "duplicate" ? 2 : 0);
        m_sim->SetLosePrepare(fault == "prepare" ? 2 : 0);
        m_sim->SetChunkAsData(fault == "asdata");
        if (fault == "nocount8" || fault == "offcount8") {
            m_sim->SetRecordLayout(8, 72);
            m_sim->SetLogCountTold(fault == "offcount8", 1);
        }
        if (fault == "nolayout")
            m_sim->SetLogCountTold(false);
        m_sim->SetDeclineDisable(fault == "nolock");
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        form->AmbilDataFingerSpot();

        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log"), ftInteger).toInt(), stored);
        if (stored > 0) {
            QCOMPARE(KyDB->GetData(QStringLiteral("select concat(min(tanggal), ' ', min(jam), ' / ', max(tanggal), "
                                                  "' ', max(jam), ' / ', count(distinct idkaryawan, tanggal, jam)) "
                                                  "from scan_log"),
                                   ftString)
                         .toString(),
                     QStringLiteral("2024-05-01 00:00:00 / 2024-05-01 04:59:00 / 300"));
            QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log where idkaryawan not in (1, 2, 3)"),
                                   ftInteger)
                         .toInt(),
                     0);
        }
        QCOMPARE(m_sim->LogCount(), cleared ? 0 : 300);
        QCOMPARE(form->FHasilAmbil, cleared ? THasilAmbilScan::Selesai
                                    : stored > 0 ? THasilAmbilScan::TidakDihapus
                                                 : THasilAmbilScan::Gagal);
        const QString shown = m_msgs->Texts().join(QLatin1Char('|'));
        if (stored == 0) {
            QVERIFY2(shown.startsWith(said), qPrintable(shown));
        } else {
            QCOMPARE(shown, QString());
            const QString counts = QStringLiteral("300 data dibaca dari alat, 300 scan baru disimpan");
            QVERIFY2(form->lblCatatan->text().startsWith(said.isEmpty() ? counts : counts + "\r\n" + said),
                     qPrintable(form->lblCatatan->text()));
        }
    }

    // Older firmware without a record count, its clock three days ahead for
    // part of its log (or one record of the zero time): the records that can
    // be scans are stored, the others named, the terminal kept, and the
    // clock named when it is the cause.
    void oldFirmwareStoresWhatFitsAndNamesTheRest_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("clockAhead");
        QTest::addColumn<int>("odd");
        QTest::newRow("8 bytes, clock three days ahead, 272 of 1,272") << 8 << true << 272;
        QTest::newRow("40 bytes, clock three days ahead, 272 of 1,272") << 40 << true << 272;
        QTest::newRow("16 bytes, one record of the zero time") << 16 << false << 1;
    }
    void oldFirmwareStoresWhatFitsAndNamesTheRest()
    {
        QFETCH(int, layout);
        QFETCH(bool, clockAhead);
        QFETCH(int, odd);
        m_sim->SetRecordLayout(layout, 72);
        m_sim->SetLogCountTold(false);
        m_sim->AddUser({QStringLiteral("1"), QStringLiteral("Ani")});
        // A thousand scans of the two days before today, by the computer's clock.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime from(now.date().addDays(-2), QTime(6, 0));
        m_sim->AddLogs(1000, 1, from);
        const QDateTime ahead = now.addDays(3);
        for (int i = 0; i < odd; ++i)
            m_sim->AddLog({QStringLiteral("1"), clockAhead ? ahead.addSecs(i) : QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
        if (clockAhead)
            m_sim->SetClock(ahead.addSecs(odd));
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        form->AmbilDataFingerSpot();
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::TidakDihapus);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log where idkaryawan = 1"), ftInteger).toInt(),
                 1000);
        QCOMPARE(m_sim->LogCount(), 1000 + odd);
        const QString catatan = form->lblCatatan->text();
        QVERIFY2(catatan.contains(QStringLiteral("%1 catatan dengan tanggal tidak wajar").arg(odd)), qPrintable(catatan));
        QCOMPARE(catatan.contains(QStringLiteral("Jam alat menunjukkan")), clockAhead);
        QCOMPARE(m_msgs->Texts(), QStringList());
    }

    // Two clients downloading the same terminal's records at the same time
    // (the other one a process of its own) store every scan once.
    void twoDownloadsAtOnceStoreEachScanOnce()
    {
        FingerDeviceSimulator other;
        const quint16 otherPort = other.Start();
        for (FingerDeviceSimulator *sim : {m_sim, &other})
            sim->AddLogs(20000, 300, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        QProcess second;
        QVERIFY(startSecondComputer(second, otherPort, go));
        // Both wait for the same moment, connected and ready.
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        QTest::qWait(300);
        QFile(go).open(QIODevice::WriteOnly);
        form->AmbilDataFingerSpot();
        // (The download keeps the window live: the end may have been seen already.)
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log"), ftInteger).toInt(), 20000);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(distinct idkaryawan, tanggal, jam) from scan_log"),
                               ftInteger)
                     .toInt(),
                 20000);
        QCOMPARE(m_sim->LogCount() + other.LogCount(), 0);
    }

    // Another computer storing the same scans holds the last one and then
    // wants the first, which this download holds: the server undoes this
    // download (the smaller transaction). It is run again, and once the
    // other commits every scan is there once and the terminal is cleared.
    void deadlockWithAnotherDownloadIsRunAgain()
    {
        m_sim->AddLogs(300, 3, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        const TestDb::Server server = TestDb::Settings();
        QSemaphore ready;
        QStringList errors;
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("other"));
                db.setHostName(server.host);
                db.setPort(server.port);
                db.setUserName(server.user);
                db.setPassword(server.password);
                db.setDatabaseName(m_db);
                db.open();
                QSqlQuery q(db);
                const auto run = [&](const QString &sql) {
                    if (!q.exec(sql))
                        errors << q.lastError().text();
                };
                run(QStringLiteral("START TRANSACTION"));
                run(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam) SELECT 9000 + seq, "
                                   "'2020-01-01', '00:00:00' FROM seq_1_to_3000"));
                run(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam) "
                                   "VALUES (3, '2024-05-01', '04:59:00')"));
                ready.release();
                QThread::msleep(1500); // the download now waits for that scan
                run(QStringLiteral("INSERT INTO scan_log (idkaryawan, tanggal, jam) "
                                   "VALUES (1, '2024-05-01', '00:00:00')"));
                QThread::msleep(500);
                run(QStringLiteral("COMMIT"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        ready.acquire();
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        form->AmbilDataFingerSpot();
        other.join();
        QCOMPARE(errors, QStringList());
        QCOMPARE(m_msgs->Texts(), QStringList());
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(distinct idkaryawan, tanggal, jam) from scan_log "
                                              "where tanggal = '2024-05-01'"),
                               ftInteger)
                     .toInt(),
                 300);
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        QVERIFY2(
            form->lblCatatan->text().startsWith(QStringLiteral("300 data dibaca dari alat, 298 scan baru disimpan")),
            qPrintable(form->lblCatatan->text()));
        QCOMPARE(m_sim->LogCount(), 0);
    }

    void largeLogGoesInBatches()
    {
        // More scans than one statement carries; all in one transaction.
        m_sim->AddLogs(12000, 40, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        TfrmAmbilDataFinger *form = open(true);
        form->AmbilDataFingerSpot();
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log"), ftInteger).toInt(), 12000);
        QCOMPARE(form->FUnduh.Disimpan, 12000);
        QCOMPARE(m_sim->LogCount(), 0);
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("messages"); // "<kind>:<text start>"
        QTest::addColumn<QString>("lbl2");
        QTest::addColumn<QString>("catatan");
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("readTried");
        const QString gagal = QStringLiteral("Proses Ambil Data Scan Finger .......");
        QTest::newRow("device row without address: plain box, no counter restart")
            << "noaddress" << QStringList{"1:Kesalahan terjadi, setting ulang device"} << "" << "" << 7 << false;
        QTest::newRow("device row without port") << "noport"
                                                 << QStringList{"1:Kesalahan terjadi, setting ulang device"} << ""
                                                 << "" << 7 << false;
        QTest::newRow("port that is not a number: connect warning")
            << "badport" << QStringList{"2:gagal koneksi ke alat"} << "" << "Gagal koneksi ke alat: Alamat IP"
            << 1500 << false;
        QTest::newRow("nothing answers: no box, the reason in the window")
            << "refused" << QStringList{} << "" << "Gagal koneksi ke alat: Alat menolak koneksi" << 1500 << false;
        QTest::newRow("terminal wants a communication key")
            << "commkey" << QStringList{} << "" << "Gagal koneksi ke alat: Alat meminta kunci komunikasi" << 1500
            << false;
        QTest::newRow("link dropped mid-transfer: rolled back, terminal keeps its records")
            << "dropped" << QStringList{"2:Transfer data dengan alat terputus"} << gagal << "" << 1500 << true;
        QTest::newRow("damaged packets: rolled back")
            << "checksum" << QStringList{"2:Paket data dari alat rusak"} << gagal << "" << 1500 << true;
    }
    void downloadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, messages);
        QFETCH(QString, lbl2);
        QFETCH(QString, catatan);
        QFETCH(int, counter);
        QFETCH(bool, readTried);
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        addLog(*m_sim, "2", "2024-05-06 07:01:00");
        addLog(*m_sim, "3", "2024-05-06 07:02:00");
        if (kind == "noaddress")
            setAddress(QStringLiteral("  "), QString::number(m_sim->Port()));
        else if (kind == "noport")
            setAddress(QStringLiteral("127.0.0.1"), QString());
        else if (kind == "badport")
            setAddress(QStringLiteral("127.0.0.1"), QStringLiteral("43x"));
        else if (kind == "refused")
            m_sim->Stop();
        else if (kind == "commkey")
            m_sim->SetCommKey(1234);
        else if (kind == "dropped")
            m_sim->SetDropAfterData(0);
        else if (kind == "checksum")
            m_sim->SetBadChecksum(true);
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        form->FWaktuTunggu = 7;
        m_sim->ClearCommands();

        form->AmbilDataFingerSpot();

        QStringList shown;
        for (int i = 0; i < m_msgs->Count(); ++i)
            shown << QString::number(int(m_msgs->Kinds().at(i))) + QLatin1Char(':') + m_msgs->Texts().at(i);
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(shown.at(i).startsWith(messages.at(i)), qPrintable(shown.at(i)));
        QVERIFY2(catatan.isEmpty() ? form->lblCatatan->text().isEmpty() : form->lblCatatan->text().startsWith(catatan),
                 qPrintable(form->lblCatatan->text()));
        QCOMPARE(scans(), QString());
        QCOMPARE(m_sim->LogCount(), 3);
        QCOMPARE(m_sim->Commands().contains(QStringLiteral("DATA_WRRQ attendance")), readTried);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        QCOMPARE(form->lbl2->text(), lbl2);
        QVERIFY(!progressBox()); // closed with the download, whatever its end
        QCOMPARE(form->FWaktuTunggu, counter);
        QCOMPARE(form->tmr1->isActive(), counter == 1500);
        QVERIFY(form->btnCari->isEnabled());
        QCOMPARE(form->btnCari->text(), QStringLiteral("Ambil Scan"));
        QVERIFY(!form->FTerkoneksi);
        QCOMPARE(autocommit(), 1);
    }

    // A terminal that acknowledges its lock but goes on scanning: the scans
    // taken after the read are not erased; what was read is stored, the
    // terminal is left as it is and the window says so.
    void lockIgnoringTerminalKeepsItsLateScans()
    {
        m_sim->AddLogs(3000, 30, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        m_sim->SetIgnoreLock(true);
        m_sim->SetLatency(5);
        m_sim->SetScanning(20);
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        form->AmbilDataFingerSpot();
        m_sim->SetScanning(0);
        const int taken = m_sim->ScansTaken();
        QVERIFY(taken > 0);
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::TidakDihapus);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        QCOMPARE(m_sim->LogCount(), 3000 + taken);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log where tanggal < '2024-06-01'"), ftInteger)
                     .toInt(),
                 3000);
        QVERIFY2(form->lblCatatan->text().contains(QStringLiteral("scan yang masuk selama pengunduhan tetap di alat")),
                 qPrintable(form->lblCatatan->text()));
        QVERIFY(m_sim->Enabled());
    }

    // Two computers downloading one terminal while people scan: one at a
    // time, the second waits or is told who holds the terminal, and every
    // scan the terminal took is stored or still on the terminal.
    void twoComputersOnOneTerminalLoseNothing()
    {
        m_sim->AddLogs(20000, 300, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        m_sim->SetScanning(10);
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        QProcess second;
        QVERIFY(startSecondComputer(second, m_sim->Port(), go));
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        QTest::qWait(300);
        QFile(go).open(QIODevice::WriteOnly);
        QTest::qWait(20); // the other one first, most times
        form->AmbilDataFingerSpot();
        // (The download keeps the window live: the end may have been seen already.)
        QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(60000));
        // 0 stored and cleared, 3 told the terminal was in use.
        QVERIFY2(second.exitCode() == 0 || second.exitCode() == 3, qPrintable(QString::number(second.exitCode())));
        if (form->FHasilAmbil == THasilAmbilScan::Dipakai)
            QVERIFY2(form->lblCatatan->text().contains(QStringLiteral("sedang diunduh oleh")),
                     qPrintable(form->lblCatatan->text()));
        else
            QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        // A last download by this computer alone, the scanning stopped: what
        // the terminal took meanwhile is all there.
        m_sim->SetScanning(0);
        form->AmbilDataFingerSpot();
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        QCOMPARE(scansOfDay(QStringLiteral("2024-06-01")) + m_sim->LogCount(), m_sim->ScansTaken());
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(distinct idkaryawan, tanggal, jam) from scan_log "
                                              "where tanggal < '2024-06-01'"),
                               ftInteger)
                     .toInt(),
                 20000);
        QCOMPARE(m_sim->LogCount(), 0);
    }

    // Another computer holds the terminal (its download under way): this
    // one does not touch the terminal at all, not even to free it, and
    // says who holds it. Another holds the database (a restore): the
    // terminal is read, nothing is stored, nothing cleared, and the holder
    // is named.
    void heldByAnotherComputer_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("said");
        QTest::newRow("the terminal") << "alat" << "sedang diunduh oleh";
        QTest::newRow("the database") << "database" << "Database sedang dipulihkan atau dipakai oleh";
    }
    void heldByAnotherComputer()
    {
        QFETCH(QString, held);
        QFETCH(QString, said);
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        addLog(*m_sim, "2", "2024-05-06 07:01:00");
        DbConnection lain;
        TestDb::Configure(lain, m_db);
        lain.Connect();
        const QString nama = held == "alat"
                                 ? TKyKunci::NamaAlat(QStringLiteral("127.0.0.1:%1").arg(m_sim->Port()))
                                 : TKyKunci::NamaDatabase(m_db);
        TKyKunci kunci(nama, &lain);
        QVERIFY(kunci.Ambil(0));
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        m_sim->ClearCommands();
        form->AmbilDataFingerSpot();
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Dipakai);
        QCOMPARE(scans(), QString());
        QCOMPARE(m_sim->LogCount(), 2);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        if (held == "alat")
            QCOMPARE(m_sim->Commands(), QStringList());
        QVERIFY2(form->lblCatatan->text().contains(said), qPrintable(form->lblCatatan->text()));
        QVERIFY2(form->lblCatatan->text().contains(kunci.Pemegang()), qPrintable(form->lblCatatan->text()));
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger ......."));
        QCOMPARE(m_msgs->Texts(), QStringList()); // the unattended cycle waits for no click
        QVERIFY(m_sim->Enabled());
        kunci.Lepas();
        lain.Disconnect();
    }

    // A restore of the database started while a terminal's scans wait to be
    // downloaded, the download run while the restore holds the database:
    // nothing is stored into the data the restore replaces and nothing is
    // cleared from the terminal, the window says the database is being
    // restored; the restored database is the backup, and the next download
    // stores every scan and clears the terminal.
    void downloadDuringRestoreLosesNoScan()
    {
        constexpr int kScans = 500;
        KyDB->ExecSQL(QStringLiteral("insert into scan_log (idkaryawan, tanggal, jam) values (7, '2024-03-01', "
                                     "'07:00:00'), (8, '2024-03-01', '07:05:00')"));
        const QString backedUp = scans();
        const TestDb::Server s = TestDb::Settings();
        QTemporaryDir dir;
        const QString dump = dir.filePath(QStringLiteral("cadangan.sql"));
        QVERIFY(KyDB->BackupDatabase(dump, s.host, s.user, s.password, m_db, s.port, false));
        m_sim->AddLogs(kScans, 50, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        m_sim->ClearCommands();
        int calls = 0;
        THasilAmbilScan during = THasilAmbilScan::Selesai;
        QString said;
        int keptOnTerminal = -1;
        const bool restored =
            KyDB->RestoreDatabase(dump, s.host, s.user, s.password, m_db, s.port, nullptr, [&](int) {
                if (calls++ == 0) {
                    form->AmbilDataFingerSpot();
                    during = form->FHasilAmbil;
                    said = form->lblCatatan->text();
                    keptOnTerminal = m_sim->LogCount();
                }
                return true;
            });
        QVERIFY(restored);
        QVERIFY(calls > 0);
        QCOMPARE(keptOnTerminal, kScans);
        QCOMPARE(m_sim->LogCount(), kScans);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        // The restored database is the backup: no scan of the terminal in it.
        QCOMPARE(scans(), backedUp);
        QCOMPARE(during, THasilAmbilScan::Dipakai);
        QVERIFY2(said.contains(QStringLiteral("Database sedang dipulihkan atau dipakai oleh")), qPrintable(said));
        QTRY_VERIFY(m_sim->Enabled());
        QCOMPARE(m_msgs->Texts(), QStringList());

        form->AmbilDataFingerSpot();
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Selesai);
        QCOMPARE(m_sim->LogCount(), 0);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(distinct idkaryawan, tanggal, jam) from scan_log where "
                                              "tanggal >= '2024-04-01'"),
                               ftInteger)
                     .toInt(),
                 kScans);
        QCOMPARE(KyDB->GetData(QStringLiteral("select count(*) from scan_log"), ftInteger).toInt(), kScans + 2);
        QVERIFY2(form->lblCatatan->text().startsWith(
                     QStringLiteral("%1 data dibaca dari alat, %1 scan baru disimpan").arg(kScans)),
                 qPrintable(form->lblCatatan->text()));
    }

    // "Batal" during the read: nothing stored, nothing cleared, the terminal
    // freed, the progress box gone; it showed the records read of the count.
    void cancelStoresNothingAndClearsNothing()
    {
        m_sim->AddLogs(30000, 300, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        m_sim->SetTcpEnabled(false);
        m_sim->SetLatency(20);
        TfrmAmbilDataFinger *form = open(true);
        form->tmr1->stop();
        QString label;
        batalSaatMengunduh(this, &label);
        form->AmbilDataFingerSpot();
        QVERIFY2(label.startsWith(QStringLiteral("Mengunduh data scan: ")) && label.endsWith(" dari 30000 data"),
                 qPrintable(label));
        QCOMPARE(form->FHasilAmbil, THasilAmbilScan::Dibatalkan);
        QCOMPARE(scans(), QString());
        QCOMPARE(m_sim->LogCount(), 30000);
        QVERIFY(!m_sim->Commands().contains(QStringLiteral("CLEAR_ATTLOG")));
        QTRY_VERIFY(m_sim->Enabled());
        QVERIFY(!progressBox());
        QVERIFY2(form->lblCatatan->text().startsWith(QStringLiteral("Pengunduhan dibatalkan")),
                 qPrintable(form->lblCatatan->text()));
        QCOMPARE(m_msgs->Texts(), QStringList());
        QVERIFY(form->btnCari->isEnabled());
    }

    void openedFromRibbonRunsOnEleventhTickThenHandsOver()
    {
        TfrmAmbilDataFinger *form = open(true);
        QCOMPARE(form->FWaktuTunggu, 1790);
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(form->cbxDevice->currentData().toInt(), 1);
        QCOMPARE(form->lbl4->text(), QStringLiteral("Presensi Telah Diproses Pada Pukul : '2024-01-02 03:04:05'"));
        ticks(form, 10);
        QCOMPARE(form->lbl3->text(), QString());
        QCOMPARE(form->lbl5->text(), QStringLiteral("Waktu Tunggu Proses : 1800"));
        ticks(form, 1);
        QCOMPARE(form->lbl3->text(), QStringLiteral("Proses Hitung Presensi Selesai......."));
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger Selesai......."));
        QCOMPARE(form->btnCari->text(), QStringLiteral("Ambil Data Scan Finger"));
        QCOMPARE(form->lbl4->text(), QStringLiteral("Presensi Telah Diproses Pada Pukul : 06/05/2024 10:20:30"));
        QCOMPARE(prosesscan(), QStringLiteral("2024-05-06 10:20:30"));
        QCOMPARE(form->FWaktuTunggu, 0);
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(m_main->FSiklusAmbilFinger, 0);

        ticks(form, 9);
        QCOMPARE(m_main->FSiklusAmbilFinger, 0);
        ticks(form, 1);
        QCOMPARE(m_main->FSiklusAmbilFinger, 1);
        QCOMPARE(m_main->FAmbilFingerManual, 0);
        QVERIFY(m_main->tmr1->isActive());
        flushDeletes();
        QVERIFY(!frmAmbilDataFinger); // automatic processing on: the window closed
    }

    void relayReopensWithCountFifty()
    {
        // The main window's relay reopens the window after a hand-over.
        m_main->FSiklusAmbilFinger = 1;
        m_main->FAmbilFingerManual = 0;
        m_main->tmr1Timer();
        TfrmAmbilDataFinger *form = frmAmbilDataFinger;
        QVERIFY(form);
        QCOMPARE(form->FWaktuTunggu, 50);
        ticks(form, 1750);
        QCOMPARE(form->lbl3->text(), QString());
        ticks(form, 1);
        QCOMPARE(form->lbl3->text(), QStringLiteral("Proses Hitung Presensi Selesai......."));
    }

    void automaticOffKeepsWindowAndRepeatsHandOver()
    {
        CompanyInfo[cpHitungOtomatis] = QStringLiteral("0");
        TfrmAmbilDataFinger *form = open(false);
        form->FWaktuTunggu = 0;
        for (int round = 0; round < 3; ++round) {
            m_main->FSiklusAmbilFinger = 0;
            ticks(form, 10);
            QCOMPARE(m_main->FSiklusAmbilFinger, 1);
            QCOMPARE(form->FWaktuTunggu, 0);
        }
        flushDeletes();
        QCOMPARE(frmAmbilDataFinger.data(), form);
        QCOMPARE(form->lbl3->text(), QString());
    }

    void reopeningRearmsTheOpenWindow()
    {
        KyDB->ExecSQL(QStringLiteral("insert into att_device (iddevice, devicename, ipaddress, port) "
                                     "values (2, 'Alat Dua', '127.0.0.1', '1')"));
        TfrmAmbilDataFinger *form = open(true);
        form->PilihDevice(2);
        form->FWaktuTunggu = 333;
        form->FTerkoneksi = true;
        form->tmr1->stop();
        QCOMPARE(open(false), form);
        QCOMPARE(form->FWaktuTunggu, 50);
        QCOMPARE(form->cbxDevice->currentData().toInt(), 1);
        QCOMPARE(form->cbxDevice->count(), 2);
        QVERIFY(!form->FTerkoneksi);
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(open(true)->FWaktuTunggu, 1790);
        KyDB->ExecSQL(QStringLiteral("delete from att_device where iddevice = 2"));
    }

    void buttonRunsAndHandsOver()
    {
        CompanyInfo[cpHitungOtomatis] = QStringLiteral("0");
        addLog(*m_sim, "9", "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        form->lbl2->setText(QStringLiteral("old"));
        form->btnCariClick();
        // Employee 9 has no schedule line: named, and the scan stays new.
        QCOMPARE(m_msgs->Texts(),
                 QStringList{QStringLiteral("Terdapat Karyawan Yang Belum Terjadwalkan\r\nID Karyawan : 9")});
        QCOMPARE(scans(), QStringLiteral("9 2024-05-06 07:00:00"));
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger Selesai......."));
        QCOMPARE(form->btnCari->text(), QStringLiteral("Ambil Data Scan Finger"));
        QCOMPARE(prosesscan(), QStringLiteral("2024-05-06 10:20:30"));
        QCOMPARE(m_main->FSiklusAmbilFinger, 1);
        QCOMPARE(form->FWaktuTunggu, 0);
        QVERIFY(form->tmr1->isActive()); // left on by the download
    }

    void timedRunGoesOnAfterFailedDownload()
    {
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        m_sim->SetDropAfterData(0);
        TfrmAmbilDataFinger *form = open(true);
        ticks(form, 11);
        QCOMPARE(form->lbl2->text(), QStringLiteral("Proses Ambil Data Scan Finger ......."));
        QCOMPARE(form->lbl3->text(), QStringLiteral("Proses Hitung Presensi Selesai......."));
        QCOMPARE(prosesscan(), QStringLiteral("2024-05-06 10:20:30"));
        QCOMPARE(m_sim->Logs().size(), 1);
        QVERIFY(form->tmr1->isActive());
    }

    void timedRunSurvivesALostDatabaseConnection()
    {
        // The server drops the program's connection between two runs (a
        // restart, an administrator's KILL): the next run reconnects, says so
        // and goes on, and so does the counter.
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        const QString id = KyDB->GetData(QStringLiteral("select connection_id()"), ftString).toString();
        TestDb::Exec(QStringLiteral("KILL ") + id);
        ticks(form, 11);
        QVERIFY2(form->lblCatatan->text().startsWith(QStringLiteral("Koneksi ke server database tersambung kembali")),
                 qPrintable(form->lblCatatan->text()));
        QCOMPARE(form->lbl3->text(), QStringLiteral("Proses Hitung Presensi Selesai......."));
        // The reconnect read the server's clock again: the run is stamped with it.
        QVERIFY(prosesscan() != QStringLiteral("2024-01-02 03:04:05"));
        QCOMPARE(scans(), QStringLiteral("1 2024-05-06 07:00:00"));
        QCOMPARE(m_sim->LogCount(), 0);
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(form->FWaktuTunggu, 0);
        ticks(form, 10);
        QCOMPARE(m_main->FSiklusAmbilFinger, 1); // the hand-over follows as always
        KyDB->SetServerTime(m_now);
    }

    // The database server away for a while during the timed cycle (every
    // connection cut, nothing listening, as when it is stopped), then back:
    // the window keeps trying at each tick, says since when the server is
    // away, shows no box, and the first tick that reaches it processes
    // every scan.
    void timedCycleOutlivesAServerOutage()
    {
        DbRelay relay(KyDB->FDBCon->HostName(), quint16(KyDB->FDBCon->Port()));
        const int port = KyDB->FDBCon->Port();
        KyDB->FDBCon->SetPort(relay.Port());
        KyDB->FDBCon->Reconnect();
        struct Back
        {
            int port;
            QDateTime now;
            ~Back()
            {
                KyDB->FDBCon->SetPort(port);
                KyDB->FDBCon->Reconnect();
                KyDB->SetServerTime(now);
            }
        } back{port, m_now};
        KyDB->SetServerTime(m_now);
        addLog(*m_sim, "1", "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        ticks(form, 11);
        QCOMPARE(scans(), QStringLiteral("1 2024-05-06 07:00:00"));
        QCOMPARE(prosesscan(), QStringLiteral("2024-05-06 10:20:30"));

        // (The engine's own remarks on the employees without schedules are
        // the same before and after.)
        const qsizetype before = m_msgs->Texts().size();
        relay.SetUp(false);
        addLog(*m_sim, "2", "2024-05-06 07:05:00");
        addLog(*m_sim, "3", "2024-05-06 07:06:00");
        form->FWaktuTunggu = kSiklus - 1;
        QElapsedTimer away;
        away.start();
        while (away.elapsed() < kOutageMs) {
            ticks(form, 1);
            QTest::qWait(50);
        }
        QVERIFY(TfrmAmbilDataFinger::PutusSejak().isValid());
        QVERIFY2(form->lblCatatan->text().startsWith(QStringLiteral("Server database tidak dapat dihubungi sejak ")),
                 qPrintable(form->lblCatatan->text()));
        QVERIFY(form->tmr1->isActive());
        QCOMPARE(m_msgs->Texts().size(), before); // no box waits for a click
        QCOMPARE(m_sim->LogCount(), 2); // nothing cleared that was not stored

        relay.SetUp(true);
        ticks(form, 1);
        QVERIFY(!TfrmAmbilDataFinger::PutusSejak().isValid());
        QVERIFY2(form->lblCatatan->text().startsWith(QStringLiteral("Koneksi ke server database tersambung kembali")),
                 qPrintable(form->lblCatatan->text()));
        QCOMPARE(scans(), QStringLiteral("1 2024-05-06 07:00:00|2 2024-05-06 07:05:00|3 2024-05-06 07:06:00"));
        // The engine ran on them and stamped the run with the server's clock.
        QVERIFY(prosesscan() != QStringLiteral("2024-05-06 10:20:30"));
        QCOMPARE(m_sim->LogCount(), 0);
        QCOMPARE(form->lbl3->text(), QStringLiteral("Proses Hitung Presensi Selesai......."));
        for (const QString &text : m_msgs->Texts().mid(before))
            QVERIFY2(text.startsWith(QStringLiteral("Terdapat Karyawan Yang Belum Terjadwalkan")), qPrintable(text));
        ticks(form, 10);
        QCOMPARE(m_main->FSiklusAmbilFinger, 1); // and the cycle goes on as always
    }

    void ticksDuringARunNeverStartAnother()
    {
        // A message box of the engine left open for more than 300 seconds:
        // the restarted counter passes 1801 inside the run.
        struct TickingMessages : ScriptedMessages
        {
            int warnings = 0;
            bool Show(Kind kind, const QString &text) override
            {
                if (kind == Warning && ++warnings == 1)
                    ticks(frmAmbilDataFinger, 400);
                return ScriptedMessages::Show(kind, text);
            }
        };
        delete m_msgs;
        auto *msgs = new TickingMessages;
        m_msgs = msgs;
        addLog(*m_sim, "9", "2024-05-06 07:00:00");
        TfrmAmbilDataFinger *form = open(true);
        ticks(form, 11);
        QCOMPARE(msgs->warnings, 1);
        QCOMPARE(form->FWaktuTunggu, 0);
    }

    void refusedRight()
    {
        UserLogin.Hak[21] = THakSet();
        QVERIFY_THROWS_EXCEPTION(EAbort, TampilAmbilDataFinger());
        QCOMPARE(m_msgs->Texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
        QVERIFY(!frmAmbilDataFinger);
    }
};

// The second client of twoDownloadsAtOnceStoreEachScanOnce: this program
// started again with KY_UNDUH_KEDUA="<database> <terminal port> <go file>",
// on a connection of its own to the same database.
static int unduhKedua(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = qEnvironmentVariable("KY_UNDUH_KEDUA").split(QLatin1Char(' '));
    KyDB = new TKyDB;
    KyDB->FTimer->stop();
    TestDb::Configure(*KyDB->FDBCon, args.value(0));
    KyDB->ConnectDB();
    ScriptedMessages messages;
    NetFingerDevice dev;
    bool connected = false;
    QDeadlineTimer wait(10000);
    while (!QFile::exists(args.value(2)) && !wait.hasExpired())
        QThread::msleep(2);
    const TUnduhScan hasil =
        AmbilScanDariAlat(dev, connected, QStringLiteral("127.0.0.1"), args.value(1), 1, TAmbilScanHost{});
    for (const QString &m : messages.Texts())
        qWarning("second client: %s", qPrintable(m));
    delete KyDB;
    return hasil.Hasil == THasilAmbilScan::Selesai ? 0 : hasil.Hasil == THasilAmbilScan::Dipakai ? 3 : 1;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("KY_UNDUH_KEDUA"))
        return unduhKedua(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_AmbilScan tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_ambilscan.moc"
