#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"

class DBEdit;

/// The fingerprint devices (table att_device): name, serial number,
/// verification and activation codes, network address and port, listed with
/// the number of active employees enrolled on each, how many of them are
/// super administrators (privilege 3) and how many fingerprint templates they
/// have. Only the address and the port are used to reach a device; the other
/// values are stored and listed only.
class TfrmDataDevice : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmDataDevice(QWidget *parent = nullptr, QObject *owner = qApp);

    static constexpr int IdMenu = 9;

    DBEdit *edtNamaDevice = nullptr;
    DBEdit *edtSerialNumber = nullptr;
    DBEdit *edtKodeVerifikasi = nullptr;
    DBEdit *edtKodeAktivasi = nullptr;
    DBEdit *edtIPAddress = nullptr;
    DBEdit *edtPort = nullptr;

protected:
    void FormCreate() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
};

bool TampilDataDevice();
/// The device pick: iddevice as a value, then devicename, serialnumber,
/// verificationcode, activationcode, ipaddress and port as texts.
TPilihan PilihDataDevice(const QString &Cari);
