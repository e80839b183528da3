#include "KyDBModule.h"
#include "SettingDBUnit.h"
#include "dbconnection.h"
#include "inifile.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The bundled server seen from the database settings dialog: whether other
// computers can reach it, and changing its password, against a bundled server
// of its own (started as ./run.sh --lan starts it, so that root exists for this
// computer and for the network).
class tst_BundledServer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_server{QStringLiteral("/tmp/kypw.XXXXXX")};
    QTemporaryDir m_program, m_config;
    int m_port = 0;
    const QString m_first = QStringLiteral("awal-47");
    ScriptedMessages *m_msgs = nullptr;

    /// A port nobody listens on: the one the system gives a fresh socket.
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t len = sizeof a;
        int port = -1;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }
    static QString dbserver() { return qEnvironmentVariable("KY_FIXTURES") + "/../../tools/dbserver.sh"; }
    static bool runServer(const QStringList &args, const QString &password = QString())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KY_DB_ROOT_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(dbserver(), args);
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    /// Root logins over TCP on this computer with the password; -1 when refused.
    int rootHostsNotUsing(const QString &password)
    {
        const QString name = QStringLiteral("pwcheck");
        int result = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
            db.setHostName("127.0.0.1");
            db.setPort(m_port);
            db.setUserName("root");
            db.setPassword(password);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare("select count(*) from mysql.user where User = 'root' and authentication_string <> "
                          "password(?)");
                q.addBindValue(password);
                if (q.exec() && q.next())
                    result = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }
    TfrmSettingDB *openDialog()
    {
        auto *form = new TfrmSettingDB;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->LoadFromConnection();
        form->show();
        if (!form->chkServerDefault->isChecked())
            QTest::mouseClick(form->chkServerDefault, Qt::LeftButton);
        return form;
    }
    void typePasswords(TfrmSettingDB *form, const QString &first, const QString &again)
    {
        QTest::keyClicks(form->edtPasswordBaru, first);
        QTest::keyClicks(form->edtUlangiPassword, again);
        QTest::mouseClick(form->btnGantiPassword, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_port = freePort();
        QVERIFY(m_port > 0);
        QVERIFY(runServer({"start", m_server.path(), QString::number(m_port), "--lan"}, m_first));
        // The program's shipped values name this server.
        IniFile builtin(m_program.filePath("builtin.ini"));
        builtin.WriteString("database", "server", "localhost");
        builtin.WriteInteger("database", "port", m_port);
        builtin.WriteString("database", "databasename", "kw_lumor_umum");
        builtin.WriteString("database", "username", "root");
        builtin.WriteString("database", "password", m_first);
        QVERIFY(builtin.Save());
    }
    void cleanupTestCase() { runServer({"stop", m_server.path()}); }
    void init()
    {
        KyDB = new TKyDB;
        KyDB->FTimer->stop();
        KyDB->SetAppFolder(m_program.path(), m_config.path());
        m_msgs = new ScriptedMessages;
    }
    void cleanup()
    {
        delete m_msgs;
        delete KyDB;
        KyDB = nullptr;
    }

    // Typed twice and confirmed: every root account of the server takes the
    // new password, the user's builtin.ini keeps it (owner-only) beside the
    // other built-in values, the shipped file stays, and the dialog opened
    // again recognises the built-in server with it.
    void changeTakesServerAndProgram()
    {
        QFile shipped(m_program.filePath("builtin.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray shippedBytes = shipped.readAll();
        QCOMPARE(rootHostsNotUsing(m_first), 0);
        QPointer<TfrmSettingDB> form = openDialog();
        typePasswords(form, "baru'\\47", "baru'\\47");
        const QString changed = QStringLiteral("baru'\\47");
        QVERIFY2(form->StatusLines().contains("Mengganti password server bawaan... Selesai"),
                 qPrintable(form->StatusLines().join('\n')));
        QVERIFY(m_msgs->Last().startsWith("Password server bawaan sudah diganti."));
        QCOMPARE(form->edtPassword->text(), changed);
        QVERIFY(form->edtPasswordBaru->text().isEmpty());
        QCOMPARE(rootHostsNotUsing(changed), 0);
        QCOMPARE(rootHostsNotUsing(m_first), -1);

        const IniFile own(m_config.filePath("builtin.ini"));
        QCOMPARE(own.ReadString("database", "password"), changed);
        QCOMPARE(own.ReadInteger("database", "port", 0), m_port);
        QCOMPARE(QFile::permissions(own.FileName()) & 0x0077, QFileDevice::Permissions());
        shipped.seek(0);
        QCOMPARE(shipped.readAll(), shippedBytes);
        form->close();

        // The next start connects with the new password.
        {
            TKyDB restarted;
            restarted.FTimer->stop();
            restarted.SetAppFolder(m_program.path(), m_config.path());
            QCOMPARE(restarted.FDBCon->Password(), changed);
        }

        // Back to the first password for the other cases.
        form = openDialog();
        typePasswords(form, m_first, m_first);
        QCOMPARE(rootHostsNotUsing(m_first), 0);
        form->close();
    }

    void refusedBeforeTheServer_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty") << "" << "" << "Password baru belum diisi";
        QTest::newRow("not the same") << "satu" << "dua" << "Password baru dan ulangannya tidak sama";
        // The settings file is read back trimmed: the server would keep a blank the program loses.
        QTest::newRow("a blank at the end") << "rahasia " << "rahasia " << "Password tidak boleh diawali atau diakhiri spasi";
        QTest::newRow("a blank at the start") << " rahasia" << " rahasia" << "Password tidak boleh diawali atau diakhiri spasi";
    }
    void refusedBeforeTheServer()
    {
        QFETCH(QString, first);
        QFETCH(QString, again);
        QFETCH(QString, warning);
        QPointer<TfrmSettingDB> form = openDialog();
        typePasswords(form, first, again);
        QCOMPARE(m_msgs->Last(), warning);
        QCOMPARE(rootHostsNotUsing(m_first), 0);
        QVERIFY(!QFile::exists(m_config.filePath("builtin.ini")) || IniFile(m_config.filePath("builtin.ini"))
                                                                           .ReadString("database", "password")
                                                                       == m_first);
        form->close();
    }

    // "Buat Database" tells how other computers connect only when the server
    // listens on the network.
    void listensOnNetwork_data()
    {
        QTest::addColumn<QString>("bind");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("network");
        QTest::newRow("bundled default") << "127.0.0.1" << false << false;
        QTest::newRow("loopback list") << "127.0.0.1,::1" << false << false;
        QTest::newRow("localhost") << "localhost" << false << false;
        QTest::newRow("--lan") << "0.0.0.0" << false << true;
        QTest::newRow("not set") << "" << false << true;
        QTest::newRow("every address") << "*" << false << true;
        QTest::newRow("one network address") << "127.0.0.1,192.168.1.5" << false << true;
        QTest::newRow("networking off") << "0.0.0.0" << true << false;
    }
    void listensOnNetwork()
    {
        QFETCH(QString, bind);
        QFETCH(bool, skip);
        QFETCH(bool, network);
        QCOMPARE(ListensOnNetwork(bind, skip), network);
        QCOMPARE(BuatDatabaseMessage(true, "KANTOR"),
                 QStringLiteral("Database berhasil dibuat.\r\nAgar komputer lain bisa terkoneksi dengan database "
                                "ini,\r\nsetting Nama Server diisi dengan KANTOR"));
    }

    // A first start, with or without --lan: while root has no password yet,
    // the server takes no connection over the network. A local user who
    // polls the port all through the start never gets in as root without a
    // password; once started, root logs in with the given one.
    void firstStartTakesNoEmptyPassword_data()
    {
        QTest::addColumn<bool>("lan");
        QTest::newRow("this computer only") << false;
        QTest::newRow("--lan") << true;
    }
    void firstStartTakesNoEmptyPassword()
    {
        QFETCH(bool, lan);
        QTemporaryDir folder(QStringLiteral("/tmp/kyfirst.XXXXXX"));
        const int port = freePort();
        QVERIFY(port > 0);
        QStringList args{"start", folder.path(), QString::number(port)};
        if (lan)
            args << "--lan";
        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KY_DB_ROOT_PASSWORD"), m_first);
        start.setProcessEnvironment(env);
        start.start(dbserver(), args);
        QVERIFY(start.waitForStarted());
        const auto logsIn = [port](const QString &password) {
            const QString name = QStringLiteral("poll");
            bool in = false;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
                db.setHostName("127.0.0.1");
                db.setPort(port);
                db.setUserName("root");
                db.setPassword(password);
                db.setConnectOptions("MYSQL_OPT_CONNECT_TIMEOUT=1");
                in = db.open();
            }
            QSqlDatabase::removeDatabase(name);
            return in;
        };
        int polls = 0, emptyLogins = 0;
        while (start.state() != QProcess::NotRunning) {
            ++polls;
            emptyLogins += logsIn(QString()) ? 1 : 0;
            start.waitForFinished(5);
        }
        QCOMPARE(start.exitCode(), 0);
        QVERIFY2(polls > 20, qPrintable(QString::number(polls)));
        QCOMPARE(emptyLogins, 0);
        QVERIFY(!logsIn(QString()));
        QVERIFY(logsIn(m_first));
        QVERIFY(runServer({"stop", folder.path()}));
    }

    // Only the built-in server's password is changed here.
    void onlyWithTheBuiltinServer()
    {
        QPointer<TfrmSettingDB> form = openDialog();
        QTest::mouseClick(form->chkServerDefault, Qt::LeftButton);
        QVERIFY(!form->btnGantiPassword->isEnabled());
        QVERIFY(!form->edtPasswordBaru->isEnabled());
        form->close();
    }
};

QTEST_MAIN(tst_BundledServer)
#include "tst_bundledserver.moc"
