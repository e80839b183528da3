#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>

class IFingerDevice;
class QObject;

/// What one download from a fingerprint terminal came to.
enum class THasilAmbilScan {
    AlamatKosong,    // the device row has no address or port: nothing was tried
    TidakTerkoneksi, // the terminal did not connect: nothing was transferred
    Selesai,         // the records are stored and the terminal cleared
    Gagal,           // the transfer failed and was rolled back
    TidakDihapus,    // the records are stored, but the terminal was not cleared
    Dipakai,         // another computer downloads the terminal, or holds the database: nothing done
    Dibatalkan,      // the user stopped it: nothing stored, nothing cleared
};

/// The details of a download, for the host's report.
struct TUnduhScan
{
    THasilAmbilScan Hasil = THasilAmbilScan::TidakTerkoneksi;
    int Dibaca = 0;         // records read from the terminal
    int Disimpan = 0;       // new scans stored
    QStringList Disisihkan; // records set aside: "number (date time)" as read
    QStringList TidakWajar; // records with a date-time that cannot be a scan, kept on the terminal
    QString Alasan;         // why the terminal could not be used or cleared
    QString JamAlat;        // the terminal's clock where it is far from the computers'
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
    /// The success report (stored and cleared).
    std::function<void()> OnSelesai;
    /// Runs after the rollback of a failed transfer, before the error is shown.
    std::function<void()> OnGagal;
    /// Shows why the terminal could not be reached (the scan list asks in a
    /// message box; the timed window writes it into a status line).
    std::function<void(const QString &)> OnTidakTerkoneksi;
    /// Told the records read of the terminal's count while they come (on
    /// the calling thread), besides the progress box.
    std::function<void(qint64 Done, qint64 Total)> OnProgress;
};

/// Downloads every attendance record of the terminal at IPAddress:Port (texts
/// of the att_device row IdDevice) into scan_log, in batches inside one
/// transaction, and clears the terminal once they are committed. FTerkoneksi
/// is the host's "connected" flag: false again at the end.
///
/// The work runs on a thread of its own with a database connection of its
/// own, while the calling window stays painted and shows a progress box
/// (records read of the terminal's count) with "Batal"; the call returns
/// when the download has ended, and the box closes then, whatever the end.
/// A download stopped with "Batal" stores nothing and clears nothing. One
/// overall time bounds the read.
///
/// One download per terminal at a time, across computers: the download
/// holds the server lock named after the terminal's address from before
/// the connect until after the terminal is enabled again and disconnected.
/// A second computer waits a few seconds and then does nothing at all (it
/// neither connects, nor locks, nor frees the terminal) and says which
/// computer holds it. The store and the clear hold the database's writing
/// lock as well; while another computer holds it (a restore, an import),
/// nothing is stored and nothing cleared, and the result names the holder.
///
/// Only scans not yet in scan_log (same employee, date and time) are stored,
/// so a download after a clear that failed stores nothing twice. A record
/// whose enrolment number is not a positive employee number is set aside in
/// scan_log_tolak with its text as read and the reason; the valid ones are
/// stored. The terminal is cleared only when it was locked for the read,
/// every record has a plausible date-time (a real date after the format's
/// zero time 2000-01-01 00:00:00, at most a day after the computers' clocks,
/// this one's and the server's), the terminal's clock is within a day of
/// theirs, and the terminal, asked again after the store, holds as many
/// records as were read (a terminal that goes on scanning while locked
/// keeps its new scans); otherwise the plausible ones are stored, the
/// terminal keeps everything and the result says why. A declined or failed
/// clear is reported as such, never as success. A store that meets another
/// writer of scan_log (a deadlock) is run again for up to a minute, and
/// said in plain words when it still cannot be done.
///
/// Failures of the transfer are rolled back and shown (terminal failures in
/// Indonesian); the terminal keeps its records then. The closing steps
/// (terminal enabled and disconnected, control enabled, cursor) always run;
/// an error raised while locking the terminal or during the closing steps is
/// passed on to the caller after them.
TUnduhScan AmbilScanDariAlat(IFingerDevice &sdkFP, bool &FTerkoneksi, const QString &IPAddress, const QString &Port,
                             const QVariant &IdDevice, const TAmbilScanHost &Host);

/// "N data dibaca dari alat, N scan baru disimpan" for a download that read
/// the terminal; empty for one that did not.
QString RingkasanUnduh(const TUnduhScan &Hasil);

/// The remarks of a download that a user must read (records set aside, a
/// terminal that was not cleared or not reached); empty when there are none.
QString CatatanUnduh(const TUnduhScan &Hasil);

/// True when E says that the database server cannot be used any more: the
/// link was lost, the server cannot be reached, or a statement met the link
/// that a failed reconnect left closed.
bool LinkDatabaseHilang(const std::exception &E);

/// True when Text is a positive employee number (digits only, no sign, not
/// zero, within the column's range); Id receives it.
bool NomorKaryawanValid(const QString &Text, int &Id);

/// Text as the database's 3-byte character set can keep it: characters
/// beyond it (4-byte UTF-8, an emoji) written as "U+1F600".
QString TeksTersimpan(const QString &Text);
