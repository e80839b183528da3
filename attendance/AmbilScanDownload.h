#pragma once

#include <QString>
#include <functional>

class IFingerDevice;
class QObject;

/// What one download from a fingerprint terminal came to.
enum class THasilAmbilScan {
    AlamatKosong,    // the device row has no address or port: nothing was tried
    TidakTerkoneksi, // the terminal did not connect: nothing was transferred
    Selesai,         // the records are stored and the terminal cleared
    Gagal,           // the transfer failed and was rolled back
};

/// The window that runs a download: how it shows progress and results. The
/// device-download window and the scan list differ only in these points.
struct TAmbilScanHost
{
    QObject *Sender = nullptr;
    /// The caption of the control that started the download.
    std::function<void(const QString &)> SetCaption;
    /// Disables (false) and enables (true) that control.
    std::function<void(bool)> SetEnabled;
    /// The success report.
    std::function<void()> OnSelesai;
    /// Runs after the rollback of a failed transfer, before the error is shown.
    std::function<void()> OnGagal;
};

/// Downloads every attendance record of the terminal at IPAddress:Port (texts
/// of the chosen att_device row) into scan_log, inside one transaction, and
/// clears the terminal once they are committed. FTerkoneksi is the host's
/// "connected" flag: the connect step runs only while it is false, and it is
/// false again at the end.
///
/// Failures of the transfer are rolled back and shown through HandleException;
/// the terminal keeps its records then. An enrolment number that is not a whole
/// number fails the transfer too, instead of being stored as employee 0. The
/// closing steps (terminal enabled and disconnected, control enabled, cursor,
/// auto-commit back on) always run; an error raised while locking the terminal
/// or during the closing steps is passed on to the caller after them.
THasilAmbilScan AmbilScanDariAlat(IFingerDevice &sdkFP, bool &FTerkoneksi, const QString &IPAddress,
                                  const QString &Port, const TAmbilScanHost &Host);
