/*
 * Builds the device list and detail window on top of TfrmDataDtl: a select that adds three counts
 * per device, an update object that writes att_device by the row's old key, six bound edits laid
 * out with TFieldRows, and column labels set after each open. Before a post, the required fields
 * are checked and blanks are stripped from the address. PilihDataDevice reuses the same window as
 * a pick list over seven columns.
 */
#include "DataDeviceUnit.h"

#include "AttendanceControls.h"
#include "KyFunctions.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"
#include "updatesql.h"

#include <QRegularExpression>

namespace {
QString Stripped(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return QString(text).remove(blanks);
}
} // namespace

TfrmDataDevice::TfrmDataDevice(QWidget *parent, QObject *owner) : TfrmDataDtl(parent, owner)
{
    setObjectName(QStringLiteral("frmDataDevice"));
    setWindowTitle(QStringLiteral("Presensi - Data Device"));

    // Employees count when active (the enum's first value); their templates likewise.
    qryDaftar->SetSQL(QStringLiteral(
        "SELECT d.*,\n"
        " (SELECT COUNT(*) FROM `mst_karyawan` k WHERE k.`iddevice` = d.`iddevice` AND k.`statusaktif` = 1)"
        " AS `jmlkaryawan`,\n"
        " (SELECT COUNT(*) FROM `mst_karyawan` k WHERE k.`iddevice` = d.`iddevice` AND k.`statusaktif` = 1"
        " AND k.`hakakses` = 3) AS `jmlsuperadmin`,\n"
        " (SELECT COUNT(*) FROM `mst_karyawan_detail` t JOIN `mst_karyawan` k ON k.`idkaryawan` = t.`idkaryawan`"
        " WHERE k.`iddevice` = d.`iddevice` AND k.`statusaktif` = 1) AS `jmlsidikjari`\n"
        "FROM `att_device` d"));
    // iddevice is the key that ~OLD_iddevice refers to in the modify and delete statements, and
    // the pick's key column.
    qryDaftar->SetKeyFields(QStringLiteral("iddevice"));
    auto *upd = new UpdateSql(this);
    upd->setObjectName(QStringLiteral("updDaftar"));
    // Only the seven stored columns are written; jmlkaryawan, jmlsuperadmin and jmlsidikjari exist
    // only in the select.
    upd->SetInsertSQL(QStringLiteral(
        "INSERT INTO `att_device` (iddevice, devicename, serialnumber, verificationcode, activationcode, ipaddress, port)"
        " VALUES (~iddevice, ~devicename, ~serialnumber, ~verificationcode, ~activationcode, ~ipaddress, ~port)"));
    // The WHERE uses the key as it was before editing, so changing iddevice itself rewrites the
    // row found under its previous key.
    upd->SetModifySQL(QStringLiteral(
        "UPDATE `att_device` SET iddevice = ~iddevice, devicename = ~devicename, serialnumber = ~serialnumber,"
        " verificationcode = ~verificationcode, activationcode = ~activationcode, ipaddress = ~ipaddress,"
        " port = ~port WHERE iddevice = ~OLD_iddevice"));
    upd->SetDeleteSQL(QStringLiteral("DELETE FROM `att_device` WHERE iddevice = ~OLD_iddevice"));
    qryDaftar->SetUpdateObject(upd);

    edtNamaDevice = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtNamaDevice"), qryDaftar, QStringLiteral("devicename"));
    edtSerialNumber = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtSerialNumber"), qryDaftar, QStringLiteral("serialnumber"));
    edtKodeVerifikasi =
        NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtKodeVerifikasi"), qryDaftar, QStringLiteral("verificationcode"));
    edtKodeAktivasi = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtKodeAktivasi"), qryDaftar, QStringLiteral("activationcode"));
    edtIPAddress = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtIPAddress"), qryDaftar, QStringLiteral("ipaddress"));
    edtIPAddress->setInputMask(QStringLiteral("999.999.999.999"));
    edtIPAddress->setMaxLength(15);
    edtPort = NewDataControl<DBEdit>(pnlDtl, QStringLiteral("edtPort"), qryDaftar, QStringLiteral("port"));

    pnlDetail->setMinimumWidth(360);
    TFieldRows rows(pnlDtl);
    rows.Add(QStringLiteral("lblNamaDevice"), QStringLiteral("Nama Device"), edtNamaDevice);
    rows.Add(QStringLiteral("lblSerialNumber"), QStringLiteral("Serial Number"), edtSerialNumber);
    rows.Add(QStringLiteral("lblKodeVerifikasi"), QStringLiteral("Kode Verifikasi"), edtKodeVerifikasi);
    rows.Add(QStringLiteral("lblKodeAktivasi"), QStringLiteral("Kode Aktivasi"), edtKodeAktivasi);
    rows.Add(QStringLiteral("lblIPAddress"), QStringLiteral("IP Address"), edtIPAddress);
    rows.Add(QStringLiteral("lblPort"), QStringLiteral("Port"), edtPort);
    rows.Finish();
}

void TfrmDataDevice::FormCreate()
{
    // The base set-up runs first. The title comes from the main window's "_DataDevice" action only
    // when both the main window and the action exist, and the rights are those of menu 9.
    TfrmDataDtl::FormCreate();
    if (frmMenuUtama)
        if (QAction *action = frmMenuUtama->Action(QStringLiteral("_DataDevice")))
            SetJudulAction(action);
    SetHakAkses(IdMenu);
}

void TfrmDataDevice::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    // The two codes are hidden from the list only; the detail edits still show and write them.
    for (const char *name : {"verificationcode", "activationcode"})
        qryDaftar->FieldByName(QLatin1String(name))->SetVisible(false);
    for (const auto &[name, label] :
         {std::pair{"iddevice", "ID"}, std::pair{"devicename", "Nama Device"},
          std::pair{"serialnumber", "Serial Number"}, std::pair{"ipaddress", "Alamat IP"}, std::pair{"port", "Port"},
          std::pair{"jmlkaryawan", "Jumlah Karyawan"}, std::pair{"jmlsuperadmin", "Jumlah Super Admin"},
          std::pair{"jmlsidikjari", "Jumlah Sidik Jari"}})
        qryDaftar->FieldByName(QLatin1String(name))->SetDisplayLabel(QLatin1String(label));
}

void TfrmDataDevice::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    // Text made only of blanks counts as empty.
    auto empty = [this](const char *field) {
        return qryDaftar->FieldByName(QLatin1String(field))->AsString().trimmed().isEmpty();
    };
    DataField *ip = qryDaftar->FieldByName(QStringLiteral("ipaddress"));
    // Of the detail fields, only the activation code is left optional.
    RequireField(edtNamaDevice, QStringLiteral("Nama Device"), empty("devicename"));
    RequireField(edtSerialNumber, QStringLiteral("Serial Number"), empty("serialnumber"));
    RequireField(edtKodeVerifikasi, QStringLiteral("Kode Verifikasi"), empty("verificationcode"));
    // The mask keeps its dots in an untouched address: only digits make it filled in.
    RequireField(edtIPAddress, QStringLiteral("Alamat IP"),
                 Stripped(ip->AsString()).remove(QLatin1Char('.')).isEmpty());
    RequireField(edtPort, QStringLiteral("Port"), empty("port"));
    ip->SetValue(Stripped(ip->AsString()));
}

bool TampilDataDevice()
{
    // Opens the window under menu 9's rights.
    return TampilData<TfrmDataDevice>(TfrmDataDevice::IdMenu);
}

TPilihan PilihDataDevice(const QString &Cari)
{
    auto *form = CreateForm<TfrmDataDevice>(nullptr, nullptr);
    // The list's select is set back to the form's FSQLAwal before the pick runs.
    form->qryDaftar->SetSQL(form->FSQLAwal);
    TPilihan result = PilihListForm(form, TfrmDataDevice::IdMenu, Cari,
                                    {QStringLiteral("iddevice"), QStringLiteral("devicename"),
                                     QStringLiteral("serialnumber"), QStringLiteral("verificationcode"),
                                     QStringLiteral("activationcode"), QStringLiteral("ipaddress"),
                                     QStringLiteral("port")});
    // Only on a pick, every value except iddevice is turned into a QString, so a numeric port of
    // 80 comes back as "80", while iddevice keeps the type the data set gave it.
    if (result.Picked())
        for (auto it = result.Values.begin(); it != result.Values.end(); ++it)
            if (it.key() != QLatin1String("iddevice"))
                it.value() = it.value().toString();
    return result;
}
