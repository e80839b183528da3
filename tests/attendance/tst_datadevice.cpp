/*
 * Tests the device window against a live database. Prepare trims the employee and device tables to
 * fixed rows, and Buka opens a fresh form on a chosen device. Each test then drives the form
 * through its actions, edit boxes and buttons, and checks the scripted message texts, the dataset
 * state and rows read back with SQL. m_form and m_msg come from the fixture base, and each Buka
 * call replaces m_form. The pick test instead reaches the form modally through PilihDataDevice.
 */
#include "DataDeviceUnit.h"
#include "KyGuard.h"
#include "attendancefixture.h"
#include "datacontrols.h"
#include "datasetmodel.h"
#include "datafield.h"
#include "dataset.h"
#include "scriptedmessages.h"
#include "windowtest.h"

#include <QComboBox>
#include <QToolButton>

using namespace AttendanceFixture;

/// The devices window: the per-device counts, the required fields in their
/// order, the address saved without blanks, the server's refusal of a device
/// in use, and the pick's result.
class tst_DataDevice : public WindowTestOf<TfrmDataDevice>
{
    Q_OBJECT
public:
    tst_DataDevice() : WindowTestOf(QStringLiteral("tst_datadevice"), Open, Close) {}

private Q_SLOTS:
    void countsPerDevice();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void addressSavedWithoutBlanks();
    void deviceInUseIsKept();
    void pickReturnsTheDevice();
    void lookAtWindow();

private:
    void Prepare() override;
    TfrmDataDevice *Buka(int id);
};

// Employee details go first, then employees and devices above id 1. This leaves employee 1 and
// device 1 as the rows the counts and the delete test rely on. Device 2, 'Lobi', is reinserted
// with the fixed values the other tests compare against.
void tst_DataDevice::Prepare()
{
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan_detail"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM mst_karyawan WHERE idkaryawan > 1"));
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_device WHERE iddevice > 1"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_device (iddevice, devicename, serialnumber, verificationcode, "
                                 "ipaddress, port) VALUES (2, 'Lobi', 'SN2', 'KV2', '10.0.0.2', '4370')"));
}

// Creates and shows a new form, opens its data, then moves the list to the row with the given
// iddevice so the edit, delete and post steps act on that device.
TfrmDataDevice *tst_DataDevice::Buka(int id)
{
    m_form = CreateForm<TfrmDataDevice>(nullptr, qApp);
    m_form->OpenData();
    m_form->resize(1100, 500);
    m_form->show();
    m_form->qryDaftar->Locate(QStringLiteral("iddevice"), id);
    return m_form;
}

// Two active employees on device 2, one of them a super administrator, with
// three templates between them; an inactive one with a template does not count.
void tst_DataDevice::countsPerDevice()
{
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nik, nama, statusaktif, hakakses, iddevice) "
                                 "VALUES (2, '02', 'A', 'aktif', 3, 2), (3, '03', 'B', 'aktif', 0, 2), "
                                 "(4, '04', 'C', 'non aktif', 3, 2)"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan_detail (idkaryawan, idx, sidikjari) VALUES "
                                 "(2, 0, 'x'), (2, 1, 'x'), (3, 6, 'x'), (4, 0, 'x')"));
    TfrmDataDevice *f = Buka(2);
    QStringList counts;
    // Walks every listed device. For device 2, employees 2 and 3 are active, so the count is 2.
    // Only employee 2 has access level 3, so the super admin count is 1. Templates are 2 + 1 = 3,
    // because employee 4 is inactive and their template is not counted.
    for (f->qryDaftar->First(); !f->qryDaftar->Eof(); f->qryDaftar->Next()) {
        QStringList row;
        for (const char *name : {"iddevice", "jmlkaryawan", "jmlsuperadmin", "jmlsidikjari"})
            row << f->qryDaftar->FieldByName(QLatin1String(name))->AsString();
        counts << row.join(QLatin1Char('|'));
    }
    QCOMPARE(counts, (QStringList{"1|1|0|0", "2|2|1|3"}));
    QStringList titles;
    for (int c = 0; c < f->dsDaftar->columnCount(); ++c)
        titles << f->dsDaftar->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"ID", "Nama Device", "Serial Number", "Alamat IP", "Port", "Jumlah Karyawan",
                                  "Jumlah Super Admin", "Jumlah Sidik Jari"}));
}

// Each row blanks several fields but expects just one message, the first field in the form's check
// order. For example, name and port both blank yield only the name message.
void tst_DataDevice::requiredFieldsInOrder_data()
{
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<QString>("message");
    QTest::newRow("name first") << QStringList{"devicename", "port"} << "Nama Device harus diisi";
    QTest::newRow("serial number") << QStringList{"serialnumber", "verificationcode"} << "Serial Number harus diisi";
    QTest::newRow("verification code of blanks") << QStringList{"verificationcode"} << "Kode Verifikasi harus diisi";
    QTest::newRow("address of dots and blanks") << QStringList{"ipaddress", "port"} << "Alamat IP harus diisi";
    QTest::newRow("port") << QStringList{"port"} << "Port harus diisi";
}

void tst_DataDevice::requiredFieldsInOrder()
{
    QFETCH(QStringList, empty);
    QFETCH(QString, message);
    TfrmDataDevice *f = Buka(2);
    f->actEdit->trigger();
    // The address gets the mask's dots with blanks, which must still count as empty; other fields
    // get only spaces.
    for (const QString &name : empty)
        f->qryDaftar->FieldByName(name)->SetValue(name == QLatin1String("ipaddress") ? QStringLiteral(" .  . . ")
                                                                                    : QStringLiteral("   "));
    // After a refused post, the record must stay in Edit with nothing written, so the stored row
    // still holds Prepare's values.
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList{message});
    QCOMPARE(f->qryDaftar->State(), DataSetState::Edit);
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', devicename, serialnumber, verificationcode, ipaddress, port) "
                                "FROM att_device WHERE iddevice = 2")),
             QStringLiteral("Lobi|SN2|KV2|10.0.0.2|4370"));
}

void tst_DataDevice::addressSavedWithoutBlanks()
{
    TfrmDataDevice *f = Buka(2);
    QCOMPARE(f->edtIPAddress->text(), QStringLiteral("10.0.0.2"));
    f->actEdit->trigger();
    f->qryDaftar->FieldByName(QStringLiteral("ipaddress"))->SetValue(QStringLiteral("192.168.  1. 20"));
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    QCOMPARE(Row(QStringLiteral("SELECT ipaddress FROM att_device WHERE iddevice = 2")), QStringLiteral("192.168.1.20"));
    QCOMPARE(f->edtIPAddress->text(), QStringLiteral("192.168.1.20"));

    // A new device typed through the masked address box.
    f->actInsert->trigger();
    const std::pair<DBEdit *, const char *> typed[] = {{f->edtNamaDevice, "Gudang"},
                                                       {f->edtSerialNumber, "SN3"},
                                                       {f->edtKodeVerifikasi, "KV3"},
                                                       {f->edtIPAddress, "10.1.2.3"},
                                                       {f->edtPort, "4370"}};
    for (const auto &[edit, text] : typed) {
        edit->setFocus();
        // Moves the cursor to the start without selecting, so the key clicks fill the masked box
        // from its first position.
        edit->home(false);
        QTest::keyClicks(edit, text);
    }
    f->btnPost->click();
    QCOMPARE(m_msg->Texts(), QStringList());
    // iddevice > 2 picks out only the newly inserted row, whose id the database assigns.
    QCOMPARE(Row(QStringLiteral("SELECT CONCAT_WS('|', devicename, ipaddress, port) FROM att_device WHERE iddevice > 2")),
             QStringLiteral("Gudang|10.1.2.3|4370"));
}

void tst_DataDevice::deviceInUseIsKept()
{
    TfrmDataDevice *f = Buka(1);
    // Scripts a yes to the delete confirmation. The two messages are that question and the
    // server's refusal, and the count of two devices shows device 1 is kept.
    m_msg->Answer({true});
    f->actDelete->trigger();
    QCOMPARE(m_msg->Count(), 2);
    QCOMPARE(m_msg->Last(), QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    QCOMPARE(Row(QStringLiteral("SELECT COUNT(*) FROM att_device")), QStringLiteral("2"));
}

void tst_DataDevice::pickReturnsTheDevice()
{
    // The handler is registered before PilihDataDevice so it runs when the form opens modally. The
    // filter "lobi" must leave exactly one row, 'Lobi', which the pick action then returns.
    OnModal<TfrmDataDevice>([](TfrmDataDevice *f) {
        QCOMPARE(f->qryDaftar->RecordCount(), 1);
        f->actPilih->Execute();
    });
    const TPilihan p = PilihDataDevice(QStringLiteral("lobi"));
    QCOMPARE(p.Key.toInt(), 2);
    QCOMPARE(p.Nama, QStringLiteral("Lobi"));
    QCOMPARE(p.Value(QStringLiteral("ipaddress")), QVariant(QStringLiteral("10.0.0.2")));
    QCOMPARE(p.Value(QStringLiteral("port")), QVariant(QStringLiteral("4370")));
    // Prepare sets no activation code, so that value comes back as an empty string, while the pick
    // still carries seven values in all.
    QCOMPARE(p.Value(QStringLiteral("activationcode")), QVariant(QString()));
    QCOMPARE(p.Values.size(), 7);
}

void tst_DataDevice::lookAtWindow()
{
    TfrmDataDevice *f = Buka(2);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->actEdit->trigger();
    // Saves a screenshot of the form in edit mode to the temp folder, then Cancel discards the
    // edit.
    QVERIFY(f->grab().save(QDir::temp().filePath(QStringLiteral("attendance-device.png"))));
    f->btnCancel->click();
}

QTEST_MAIN(tst_DataDevice)
#include "tst_datadevice.moc"
