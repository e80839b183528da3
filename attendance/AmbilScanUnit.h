#pragma once

#include "AmbilScanDownload.h"
#include "BaseForm.h"

#include <QPointer>
#include <memory>

class DataSet;
class IFingerDevice;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TPresensiEngine;

/// The device-download window ("Ambil Finger"): downloads the scans of the
/// chosen fingerprint terminal into scan_log and runs the timed attendance
/// engine, by hand (btnCari) or on its own one-second counter. Opened from the
/// ribbon the counter starts at 1790, so the first run comes on the 11th tick;
/// reopened by the main window's relay it starts at 50 (first run on tick 1751).
/// Ten ticks after a run the window hands over to the relay, and closes when
/// automatic processing is on in the program settings, so that the relay opens
/// it again: one cycle of about half an hour.
///
/// Every handler is a public method so tests drive the counter tick by tick.
class TfrmAmbilDataFinger : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmAmbilDataFinger(QWidget *parent = nullptr, QObject *owner = qApp);
    ~TfrmAmbilDataFinger() override;

    DataSet *qryDevice = nullptr;
    QLabel *lblDevice = nullptr;
    QComboBox *cbxDevice = nullptr;
    QPushButton *btnCari = nullptr;
    QLabel *lbl2 = nullptr; // download status
    QLabel *lbl3 = nullptr; // engine status
    QLabel *lbl4 = nullptr; // time of the last processing run
    QLabel *lbl5 = nullptr; // counter
    /// Remarks a user must read: a terminal not reached or not cleared,
    /// records set aside, a database connection lost and re-established.
    QLabel *lblCatatan = nullptr;
    QTimer *tmr1 = nullptr;
    /// The hidden terminal control (from BuatAlatFinger).
    std::unique_ptr<IFingerDevice> sdkFP;
    /// The timed attendance engine.
    TPresensiEngine *FPresensi = nullptr;

    bool FTerkoneksi = false;
    int FWaktuTunggu = 0;
    /// What the last AmbilDataFingerSpot came to.
    THasilAmbilScan FHasilAmbil = THasilAmbilScan::TidakTerkoneksi;
    TUnduhScan FUnduh;

    /// Downloads the scans of the device chosen in cbxDevice.
    void AmbilDataFingerSpot();
    /// One second of the counter.
    void tmr1Timer();
    /// A run by hand, followed by the hand-over.
    void btnCariClick();
    /// Chooses the device with that key in cbxDevice (none when it is missing).
    void PilihDevice(const QVariant &IdDevice);
    /// Re-reads the device list into cbxDevice.
    void IsiDevice();
    /// Re-establishes a lost database connection and says so in the window;
    /// true when it stands again.
    bool SambungUlang();
    /// The server cannot be reached: the window says since when, and every
    /// tick tries again; the first that reaches it runs the cycle.
    void TandaiPutus();
    /// Since when the server cannot be reached; invalid while it can.
    static QDateTime PutusSejak();

protected:
    void FormCreate() override;
    void FormClose(QCloseEvent *Event) override;

private:
    /// The run shared by the counter (DariTimer) and the button.
    void Proses(bool DariTimer);
    /// A timed run that survives a lost database connection: the link is
    /// re-established, the window says so and the run is tried once more;
    /// whatever happens, the counter goes on.
    void JalankanSiklus(bool BaruTersambung = false);
    /// Gives the cycle back to the main window's relay.
    void SerahTerima();

    bool m_sibuk = false;
    /// A download runs (its progress box open, the window's events go on).
    bool m_mengunduh = false;
    /// What the last reconnect of this cycle came to (shown until the next cycle).
    QString m_koneksi;
};

/// The window's one instance (null while it is closed).
extern QPointer<TfrmAmbilDataFinger> frmAmbilDataFinger;

/// Opens the window, or re-arms the open one: device 1 chosen, counter at
/// 1790 (opened from the ribbon) or 50 (reopened by the relay), timer on.
/// A user without the open right on menu 21 gets the refusal and a silent abort.
void TampilAmbilDataFinger();
