#pragma once

#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

/// The employee window's transfer of users and finger templates between a
/// fingerprint terminal and mst_karyawan / mst_karyawan_detail. The window
/// hands over only the controls the transfer reads and changes, so that the
/// attendance side does not depend on the master-data windows.
struct TTransferHost
{
    QWidget *Window = nullptr;         // the employee window (focus, warnings)
    QPushButton *Tombol = nullptr;     // the pressed button ("Ambil Dari Alat" or "Kirim Ke Alat")
    QCheckBox *chkSemua = nullptr;     // "Semua": every device
    QComboBox *cbxDevice = nullptr;    // the devices; item data is iddevice
    QComboBox *cbxStatus = nullptr;    // "semua", "aktif", "non aktif"
    DataSet *qryDaftar = nullptr;      // the employee list (with the device's ipaddress and port)
    std::function<void()> cbxStatusChange; // applies the status list's filter
};

/// "Ambil Dari Alat": stores the chosen terminal's users as employees
/// (id, name, status, privilege, device) and their templates, in one
/// transaction; values are bound, and an enrolment number that is not a
/// number refuses the transfer. The terminal is read first; when stored
/// names would be replaced by the terminal's, the user sees them (old -> new)
/// and may stop with nothing stored. The closing message tells how many
/// users became employees, how many employees changed and how many stayed.
void AmbilDariAlat(const TTransferHost &Host);
/// "Kirim Ke Alat": clears the terminal's users and sends every active
/// employee of the list with its templates. A failed upload is reported with
/// how many employees reached the terminal; it can simply be repeated.
void KirimKeAlat(const TTransferHost &Host);
/// Clears the connection flag (the employee window calls it when it opens).
void ResetTransfer();
/// The flag itself: true while a transfer's connection stands.
bool AlatTerkoneksi();

