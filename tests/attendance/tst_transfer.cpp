// The employee transfer to and from a fingerprint terminal, against the
// device simulator and the real creation script: what a download stores (and
// rolls back), and who an upload sends.

#include "KyDBModule.h"
#include "KyGuard.h"
#include "TransferKaryawan.h"
#include "attendancefixture.h"
#include "datafield.h"
#include "dataset.h"
#include "fingerdevicesimulator.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <dbconnection.h>

using namespace AttendanceFixture;

// Tests downloading (AmbilDariAlat) and uploading (KirimKeAlat) employees between the database and
// a FingerDeviceSimulator. Prepare clears the template table and every employee and device row but
// number 1. It starts the simulator and points device 1 at it, adds employee 10 (aktif) and
// employee 11 (non aktif), and builds a TTransferHost from a window, widgets and the employee
// list. Each test loads users and templates into the simulator, gives the host a button and runs a
// transfer inside Guarded. It then compares the scripted message texts, the table contents read
// through Rows, and the simulator's own state. Tidy deletes the simulator.
class tst_Transfer : public WindowTest
{
    Q_OBJECT
public:
    tst_Transfer() : WindowTest(QStringLiteral("tst_transfer"), Open, Close) {}

private Q_SLOTS:
    void downloadStoresUsersAndTemplates();
    void downloadTwiceGivesSameRows();
    void downloadAsksBeforeReplacingNames_data();
    void downloadAsksBeforeReplacingNames();
    void downloadWithoutUsersWritesNothing();
    void downloadFailureRollsBack_data();
    void downloadFailureRollsBack();
    void downloadRefusedConnection();
    void uploadSendsActiveEmployees();
    void uploadRefusesSeveralDevicesWithSemua();
    void uploadWithoutDeviceAddress();
    void uploadBrokenOffIsReportedAndRepeatable();
    void templatesTravelFromOneTerminalToAnother();

private:
    // Runs before each test: resets the tables, starts the simulator and wires every widget and
    // the list into m_host.
    void Prepare() override;
    void Tidy() override;
    QWidget *Window() const override { return m_win; }
    // Gives the transfer the button it relabels and disables while it works.
    void Host(QPushButton *Tombol);
    // Reads a query back as one string per row, so whole tables can be compared with QCOMPARE.
    static QStringList Rows(const QString &sql);

    // Owned here, made in Prepare and deleted in Tidy; tests load it with users and templates and
    // read it back after an upload.
    FingerDeviceSimulator *m_sim = nullptr;
    // Parent of the host's widgets, its buttons and m_daftar, so all of them are freed with it.
    QWidget *m_win = nullptr;
    TTransferHost m_host;
    // The employee list the upload reads, joined to each employee's device address; RefreshData
    // must be called after direct SQL changes for an upload to see them.
    DataSet *m_daftar = nullptr;
};

// Columns are joined with '|' and SQL NULL becomes the word NULL, so a missing value and an empty
// string stay distinct; a row (12, NULL, 'Baru') reads "12|NULL|Baru".
QStringList tst_Transfer::Rows(const QString &sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    // A failing query ends the run instead of looking like an empty result.
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void tst_Transfer::Prepare()
{
    // Template rows go first; afterwards only employee 1 and device 1 are left, so every test
    // starts from the same rows plus those inserted below.
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan_detail"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan > 1"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_device WHERE iddevice > 1"));
    m_sim = new FingerDeviceSimulator;
    // The port comes from Start and is written to device 1, so the transfer connects to this
    // simulator and to no other.
    const quint16 port = m_sim->Start();
    // The address has spaces around it, yet the downloads below connect, so the transfer must trim
    // it before use.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_device SET ipaddress = ' 127.0.0.1 ', port = :p WHERE iddevice = 1"),
                  {{QStringLiteral("p"), QString::number(port)}});
    // Employee 10 is active with a nik and a start date, and employee 11 is inactive with no date;
    // the download tests check names, counts and untouched columns against these rows.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, hakakses, iddevice, "
                                 "tglmasuk) VALUES (10, '000000010', 'Lama', 'aktif', 0, 1, '2020-01-02'), "
                                 "(11, '000000011', 'Keluar', 'non aktif', 0, 1, NULL)"));
    m_win = new QWidget;
    m_host.Window = m_win;
    m_host.chkSemua = new QCheckBox(m_win);
    m_host.cbxDevice = new QComboBox(m_win);
    m_host.cbxDevice->addItem(QStringLiteral("Mesin 1"), 1);
    m_host.cbxStatus = new QComboBox(m_win);
    // Holds the same texts the employees' statusaktif column uses.
    m_host.cbxStatus->addItems({QStringLiteral("semua"), QStringLiteral("aktif"), QStringLiteral("non aktif")});
    // LEFT JOIN keeps employees without a device, and the id order gives the upload a fixed
    // sequence to send in.
    m_daftar = KyDB->GetQuery(QStringLiteral("SELECT k.idkaryawan, k.nama, k.statusaktif, k.hakakses, dv.ipaddress, "
                                             "dv.port FROM mst_karyawan k LEFT JOIN att_device dv ON dv.iddevice = "
                                             "k.iddevice ORDER BY k.idkaryawan"));
    m_daftar->setParent(m_win);
    m_host.qryDaftar = m_daftar;
    // Narrows the list to active employees; the upload tests expect only those to reach the
    // terminal, and expect the status combo to read aktif afterwards.
    m_host.cbxStatusChange = [this] {
        m_daftar->SetFilterText(QStringLiteral("statusaktif = 'aktif'"));
        m_daftar->SetFiltered(true);
    };
    ResetTransfer();
}

void tst_Transfer::Tidy()
{
    delete m_sim;
}

void tst_Transfer::Host(QPushButton *Tombol)
{
    // Parenting to m_win means a bare new QPushButton in a test needs no delete of its own.
    Tombol->setParent(m_win);
    m_host.Tombol = Tombol;
}

void tst_Transfer::downloadStoresUsersAndTemplates()
{
    // Employee 10 exists as "Lama", so the download must ask before renaming it; user 12 is new,
    // and a quote and backslash in its name test that the name is stored as written.
    m_sim->AddUser({QStringLiteral("10"), QStringLiteral("Lama Baru"), 3, true});
    // Privilege 1 and disabled: the stored row must read hakakses 1 and 'non aktif'.
    m_sim->AddUser({QStringLiteral("12"), QStringLiteral("O'Neil \\"), 1, false});
    // Seven bytes beginning with a NUL, so a template cut at the first zero byte would fail the
    // comparison below.
    m_sim->SetTemplate(QStringLiteral("12"), 0, {1, QByteArray("\0\x01TPL-A", 7)});
    m_sim->SetTemplate(QStringLiteral("12"), 6, {1, QByteArray("TPL-B")});
    auto *tombol = new QPushButton(QStringLiteral("Ambil Dari Alat"));
    Host(tombol);
    // Answers yes to the one rename question; without it the download would store nothing.
    m_msg->Answer({true});
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    QCOMPARE(m_msg->Texts(),
             (QStringList{QStringLiteral("Nama 1 karyawan akan diganti dengan nama di alat:\r\n10: Lama -> Lama Baru\r\n"
                                         "Lanjutkan?"),
                          QStringLiteral("Data berhasil disimpan\r\n1 user ditambahkan, 1 user diperbarui, 0 tidak "
                                         "berubah.")}));
    // The known employee keeps its code and dates; the unknown one gets only the five columns.
    QCOMPARE(Rows(QStringLiteral("SELECT idkaryawan, nik, nama, statusaktif, hakakses, iddevice, tglmasuk FROM "
                                 "mst_karyawan WHERE idkaryawan IN (10, 12) ORDER BY idkaryawan")),
             (QStringList{"10|000000010|Lama Baru|aktif|3|1|2020-01-02", "12|NULL|O'Neil \\|non aktif|1|1|NULL"}));
    // Binary templates are kept losslessly as base64 text.
    QCOMPARE(Rows(QStringLiteral("SELECT idkaryawan, idx, sidikjari FROM mst_karyawan_detail ORDER BY idx")),
             (QStringList{"12|0|AAFUUEwtQQ==", "12|6|VFBMLUI="}));
    // When the download ends, the button's text and enabled state are back, the terminal is
    // enabled again and no connection stays open.
    QCOMPARE(tombol->text(), QStringLiteral("Ambil Dari Alat"));
    QVERIFY(tombol->isEnabled());
    QVERIFY(m_sim->Enabled());
    QVERIFY(!AlatTerkoneksi());
}

void tst_Transfer::downloadTwiceGivesSameRows()
{
    m_sim->AddUser({QStringLiteral("12"), QStringLiteral("Baru"), 0, true});
    m_sim->SetTemplate(QStringLiteral("12"), 1, {1, QByteArray("T1")});
    Host(new QPushButton);
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    const QStringList pertama = Rows(QStringLiteral("SELECT * FROM mst_karyawan_detail"));
    const int karyawan = Rows(QStringLiteral("SELECT idkaryawan FROM mst_karyawan")).size();
    // The same terminal content a second time: no duplicate template or employee rows, and the
    // closing counts move user 12 from added to unchanged.
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    QCOMPARE(Rows(QStringLiteral("SELECT * FROM mst_karyawan_detail")), pertama);
    QCOMPARE(Rows(QStringLiteral("SELECT idkaryawan FROM mst_karyawan")).size(), karyawan);
    QCOMPARE(m_msg->Texts(),
             (QStringList{QStringLiteral("Data berhasil disimpan\r\n1 user ditambahkan, 0 user diperbarui, 0 tidak berubah."),
                          QStringLiteral("Data berhasil disimpan\r\n0 user ditambahkan, 0 user diperbarui, 1 tidak berubah.")}));
}

void tst_Transfer::downloadAsksBeforeReplacingNames_data()
{
    // Each entry is enrolment|name|privilege|enabled, with 1 for enabled.
    QTest::addColumn<QStringList>("users"); // enrolment|name|privilege|enabled
    QTest::addColumn<bool>("yakin");
    QTest::addColumn<QString>("question"); // the names listed, "" when nothing is asked
    QTest::addColumn<QString>("counts");   // added/updated/unchanged; "" when nothing is stored
    // 10 gets a new name, 11 keeps its name and stays disabled, and 12 and 13 are new, so the
    // counts are 2 added (12, 13), 1 updated (10) and 1 unchanged (11).
    const QStringList campur{"10|Employee 10|0|1", "11|Keluar|0|0", "12|Employee 12|0|1", "13|Employee 13|3|1"};
    QTest::newRow("Ya: names replaced, users added") << campur << true << QStringLiteral("10: Lama -> Employee 10")
                                                   << QStringLiteral("2/1/1");
    // Saying no to the question leaves both tables as they were.
    QTest::newRow("Tidak: nothing stored") << campur << false << QStringLiteral("10: Lama -> Employee 10") << QString();
    QTest::newRow("two typed names listed")
        << QStringList{"10|Employee 10|0|1", "11|Employee 11|0|0"} << true
        << QStringLiteral("10: Lama -> Employee 10\r\n11: Keluar -> Employee 11") << QStringLiteral("0/2/0");
    QTest::newRow("names kept, status and privilege changed: nothing asked")
        << QStringList{"10|Lama|3|1", "11|Keluar|0|1"} << false << QString() << QStringLiteral("0/2/0");
}

// The download reads the terminal first; when it would replace stored names
// it lists them (old -> new) and asks, and "Tidak" stores nothing. The
// closing message's counts are those of the table.
void tst_Transfer::downloadAsksBeforeReplacingNames()
{
    QFETCH(QStringList, users);
    QFETCH(bool, yakin);
    QFETCH(QString, question);
    QFETCH(QString, counts);
    for (const QString &u : users) {
        const QStringList f = u.split(QLatin1Char('|'));
        m_sim->AddUser({f[0], f[1], f[2].toInt(), f[3] == QLatin1String("1")});
        // One template per user at index 1, so the template table should end with exactly
        // users.size() rows.
        m_sim->SetTemplate(f[0], 1, {1, f[0].toLatin1()});
    }
    const QString karyawan = QStringLiteral("SELECT idkaryawan, nama, statusaktif, hakakses, iddevice FROM mst_karyawan "
                                            "ORDER BY idkaryawan");
    const QStringList sebelum = Rows(karyawan);
    Host(new QPushButton);
    m_msg->Answer({yakin});
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    const QStringList sesudah = Rows(karyawan);

    QStringList expected;
    if (!question.isEmpty())
        expected << QStringLiteral("Nama %1 karyawan akan diganti dengan nama di alat:\r\n%2\r\nLanjutkan?")
                        .arg(question.count(QStringLiteral("->")))
                        .arg(question);
    // Empty counts marks a refused download: only the question was shown, and neither table
    // changed.
    if (counts.isEmpty()) {
        QCOMPARE(m_msg->Texts(), expected);
        QCOMPARE(sesudah, sebelum);
        QCOMPARE(Rows(QStringLiteral("SELECT * FROM mst_karyawan_detail")), QStringList());
        return;
    }
    // The counts as the table tells them: new ids, and old ids whose row changed.
    QMap<QString, QString> lama;
    for (const QString &r : sebelum)
        lama.insert(r.section(QLatin1Char('|'), 0, 0), r);
    int baru = 0, diperbarui = 0;
    for (const QString &r : sesudah) {
        const QString id = r.section(QLatin1Char('|'), 0, 0);
        if (!lama.contains(id))
            ++baru;
        else if (lama.value(id) != r)
            ++diperbarui;
    }
    // Unchanged is derived from the terminal's users, not from the table; in the first row that
    // gives 4 - 2 - 1 = 1, and employee 1 is never counted.
    const int tetap = int(users.size()) - baru - diperbarui;
    QCOMPARE(QStringLiteral("%1/%2/%3").arg(baru).arg(diperbarui).arg(tetap), counts);
    expected << QStringLiteral("Data berhasil disimpan\r\n%1 user ditambahkan, %2 user diperbarui, %3 tidak berubah.")
                    .arg(baru)
                    .arg(diperbarui)
                    .arg(tetap);
    QCOMPARE(m_msg->Texts(), expected);
    QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM mst_karyawan_detail")).value(0), QString::number(users.size()));
    QVERIFY(m_sim->Enabled());
}

void tst_Transfer::downloadWithoutUsersWritesNothing()
{
    const QStringList sebelum = Rows(QStringLiteral("SELECT * FROM mst_karyawan"));
    Host(new QPushButton);
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    QCOMPARE(m_msg->Texts(),
             QStringList{QStringLiteral("Data berhasil disimpan\r\n0 user ditambahkan, 0 user diperbarui, 0 tidak berubah.")});
    QCOMPARE(Rows(QStringLiteral("SELECT * FROM mst_karyawan")), sebelum);
}

void tst_Transfer::downloadFailureRollsBack_data()
{
    QTest::addColumn<QString>("enroll");
    QTest::addColumn<QString>("failOn");
    // The simulator breaks the link the first time the template command arrives; the second row
    // fails on a non-numeric enrolment without any drop.
    QTest::newRow("link dropped during the template pass") << "12" << "DATA_WRRQ templates";
    QTest::newRow("enrolment number that is not a number") << "12x" << "";
}

void tst_Transfer::downloadFailureRollsBack()
{
    QFETCH(QString, enroll);
    QFETCH(QString, failOn);
    // A pending rename of 10 gives the rollback something already changed to undo.
    m_sim->AddUser({QStringLiteral("10"), QStringLiteral("Ganti"), 0, true});
    m_sim->AddUser({enroll, QStringLiteral("Baru"), 0, true});
    m_sim->SetTemplate(enroll, 0, {1, QByteArray("T")});
    // The count 1 drops the link on the first such command.
    if (!failOn.isEmpty())
        m_sim->SetDropOnCommand(failOn, 1);
    const QStringList sebelum = Rows(QStringLiteral("SELECT * FROM mst_karyawan"));
    Host(new QPushButton);
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    // Exactly one message, and not an Info one: the error alone, with no question and no success
    // report.
    QCOMPARE(m_msg->Count(), 1);
    QVERIFY(m_msg->Kinds().first() != IMessageService::Info);
    // Neither table changes, and the connection is closed again after the failure.
    QCOMPARE(Rows(QStringLiteral("SELECT * FROM mst_karyawan")), sebelum);
    QCOMPARE(Rows(QStringLiteral("SELECT * FROM mst_karyawan_detail")), QStringList());
    QVERIFY(!AlatTerkoneksi());
}

void tst_Transfer::downloadRefusedConnection()
{
    // Nothing listens on the port any more, so the connection is refused.
    m_sim->Stop();
    Host(new QPushButton);
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    QCOMPARE(m_msg->Count(), 1);
    QCOMPARE(m_msg->Texts().first(), QStringLiteral("Terjadi kesalahan ketika koneksi ke alat\r\nAlat menolak koneksi: "
                                                    "tidak ada alat yang melayani pada alamat dan port ini"));
}

void tst_Transfer::uploadSendsActiveEmployees()
{
    KyDB->ExecSQL(QStringLiteral("UPDATE mst_karyawan SET hakakses = 3 WHERE idkaryawan = 10"));
    // Templates for 10 at index 2 and for 11 at index 0; only the active employee's should arrive.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan_detail VALUES (10, 2, 'VFBMLTEw'), (11, 0, 'VFBMLTEx')"));
    // Reloads the list so the upload sees the privilege change.
    KyDB->RefreshData(m_daftar, 2);
    // A user already on the terminal, which the upload is expected to remove.
    m_sim->AddUser({QStringLiteral("99"), QStringLiteral("Lama di alat"), 0, true});
    // Semua sends every listed employee instead of one.
    m_host.chkSemua->setChecked(true);
    Host(new QPushButton);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Data selesai dikirim")});
    QCOMPARE(m_host.cbxStatus->currentText(), QStringLiteral("aktif"));
    QStringList users;
    for (const auto &u : m_sim->Users())
        users << QStringLiteral("%1|%2|%3").arg(u.EnrollNumber, u.Name).arg(u.Privilege);
    users.sort();
    // Employee 1 and 10 are active; 11 is not, and the terminal's old user was cleared.
    QVERIFY2(users.contains(QStringLiteral("10|Lama|3")), qPrintable(users.join(',')));
    QVERIFY(!users.join(',').contains(QStringLiteral("11|")));
    QVERIFY(!users.join(',').contains(QStringLiteral("99|")));
    const auto tmpl = m_sim->Templates();
    // The template arrives under the same enrolment and index it was stored with.
    QCOMPARE(tmpl.value({QStringLiteral("10"), 2}).Data, QByteArray("TPL-10"));
    QVERIFY(!tmpl.contains({QStringLiteral("11"), 0}));
}

void tst_Transfer::uploadRefusesSeveralDevicesWithSemua()
{
    // A second device with Semua checked is refused before any connection: the terminal keeps its
    // single user.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_device (iddevice, devicename) VALUES (2, 'Mesin 2')"));
    m_sim->AddUser({QStringLiteral("99"), QStringLiteral("Tetap"), 0, true});
    m_host.chkSemua->setChecked(true);
    Host(new QPushButton);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("terdeteksi lebih dari 1 alat, silahkan transfer per Alat")});
    QCOMPARE(m_sim->Users().size(), 1);
}

void tst_Transfer::uploadWithoutDeviceAddress()
{
    // An empty address gives the device-settings error, and the button reads "Kirim Ke Alat"
    // again.
    KyDB->ExecSQL(QStringLiteral("UPDATE att_device SET ipaddress = '' WHERE iddevice = 1"));
    KyDB->RefreshData(m_daftar, 2);
    auto *tombol = new QPushButton;
    Host(tombol);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    QCOMPARE(m_msg->Texts(), QStringList{QStringLiteral("Kesalahan terjadi, setting ulang device")});
    QCOMPARE(tombol->text(), QStringLiteral("Kirim Ke Alat"));
}

void tst_Transfer::uploadBrokenOffIsReportedAndRepeatable()
{
    // With employees 1 and 10 this makes five active employees to send.
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, hakakses, iddevice) "
                                 "VALUES (20, '20', 'A', 'aktif', 0, 1), (21, '21', 'B', 'aktif', 0, 1), "
                                 "(22, '22', 'C', 'aktif', 0, 1)"));
    KyDB->RefreshData(m_daftar, 2);
    m_host.chkSemua->setChecked(true);
    m_sim->SetDropOnCommand(QStringLiteral("USER_WRQ"), 3); // the link breaks at the third user
    Host(new QPushButton);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    // Employees 1, 10, 20, 21 and 22 are active: two reached the terminal.
    QCOMPARE(m_msg->Texts(),
             QStringList{QStringLiteral("Pengiriman ke alat gagal: Transfer data dengan alat terputus.\r\n"
                                        "2 dari 5 karyawan sudah terkirim. Silahkan ulangi Kirim Ke Alat.")});
    QCOMPARE(m_sim->Users().size(), 2);
    QVERIFY(!AlatTerkoneksi());
    // Turns the drop off; the repeat must send all five and end with five users on the terminal.
    m_sim->SetDropOnCommand(QString(), 0);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    QCOMPARE(m_msg->Texts().last(), QStringLiteral("Data selesai dikirim"));
    QCOMPARE(m_sim->Users().size(), 5);
}

void tst_Transfer::templatesTravelFromOneTerminalToAnother()
{
    QByteArray binary;
    // 600 bytes from i * 13 wrapping in char, so nearly every byte value appears.
    for (int i = 0; i < 600; ++i)
        binary.append(char(i * 13));
    m_sim->AddUser({QStringLiteral("10"), QStringLiteral("Lama"), 0, true});
    m_sim->SetTemplate(QStringLiteral("10"), 3, {1, binary});
    Host(new QPushButton);
    Guarded(m_win, [&] { AmbilDariAlat(m_host); });
    // A second terminal, empty, takes the place of the first.
    FingerDeviceSimulator other;
    const quint16 port = other.Start();
    // The upload must reach this terminal over UDP.
    other.SetTcpEnabled(false); // an older one, on UDP
    KyDB->ExecSQL(QStringLiteral("UPDATE att_device SET port = :p WHERE iddevice = 1"),
                  {{QStringLiteral("p"), QString::number(port)}});
    KyDB->RefreshData(m_daftar, 2);
    m_host.chkSemua->setChecked(true);
    Guarded(m_win, [&] { KirimKeAlat(m_host); });
    QCOMPARE(m_msg->Texts().last(), QStringLiteral("Data selesai dikirim"));
    // The template must come out byte for byte as it went in, after being stored by the download
    // and sent again by the upload.
    QCOMPARE(other.Templates().value({QStringLiteral("10"), 3}).Data, binary);
}

QTEST_MAIN(tst_Transfer)
#include "tst_transfer.moc"
