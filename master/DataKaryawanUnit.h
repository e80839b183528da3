#pragma once

#include "DataDtlForm.h"
#include "DataRoutines.h"
#include "MasterControls.h"

#include <QStyledItemDelegate>
#include <functional>

class DBComboBox;
class DBLookupComboBox;
class DBMemo;
class QCheckBox;
class QComboBox;
class QPushButton;

/// Draws the rows of employees whose registration certificate expires within
/// 180 days, or has expired, in red and bold (`reminderstr`, the days left).
class TReminderDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TReminderDelegate(DataSet *List, QObject *parent);
    /// Whether the shown row (0-based) is one to warn about.
    bool Peringatan(int Row) const;
    /// The look a cell gets (what paint draws with).
    QStyleOptionViewItem StyleOf(const QModelIndex &Index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    DataSet *m_list;
};

class TfrmDataKaryawan;

/// The device transfer of the employee window (buttons "Ambil Dari Alat" and
/// "Kirim Ke Alat"), which the device side plugs in; Reset clears its
/// connection flag whenever the window is opened. Until it is plugged in the
/// two buttons do not show.
struct TTransferKaryawan
{
    std::function<void(TfrmDataKaryawan *Form)> Ambil;
    std::function<void(TfrmDataKaryawan *Form)> Kirim;
    std::function<void()> Reset;
};
void SetTransferKaryawan(const TTransferKaryawan &Transfer);

/// The employees: identity, education, position, status, fingerprint device,
/// registration certificate and practice licence, bank account. The list
/// shows active employees of every device at first; the search panel narrows
/// it by status and by device. Rows of employees whose certificate is due are
/// drawn red and bold. The bank number and bank name are plain boxes written
/// after the row itself; the extra positions have a window of their own.
class TfrmDataKaryawan : public TfrmDataDtl
{
    Q_OBJECT
public:
    explicit TfrmDataKaryawan(QWidget *parent = nullptr, QObject *owner = qApp);

    /// The list statement with an extra condition (beginning with "and")
    /// after its "WHERE TRUE", sorted by employee code.
    static QString ListSQL(const QString &Extra = QString());

    // The search panel.
    QComboBox *cbxStatus = nullptr;   // "semua", "aktif", "non aktif"
    QComboBox *cbxDevice = nullptr;   // the devices of qryDevice
    QCheckBox *chkSemua = nullptr;    // every device
    DataSet *qryDevice = nullptr;     // the search panel's devices; its row is the chosen one
    QPushButton *btnAmbil = nullptr;  // "Ambil Dari Alat"
    QPushButton *btnKirim = nullptr;  // "Kirim Ke Alat"

    // The detail panel.
    DataSet *qryDeviceDtl = nullptr;  // the devices of the detail's lookup
    DataSet *qryHakAkses = nullptr;   // the two device privileges
    DBEdit *edtNIK = nullptr, *edtNama = nullptr, *edtTptLahir = nullptr, *edtTglLahir = nullptr;
    DBEdit *edtIdPddkn = nullptr, *edtPendidikan = nullptr, *edtJurPddkn = nullptr, *edtPerguruanTinggi = nullptr;
    DBMemo *mmoAlamat = nullptr;
    DBComboBox *cbxStatusNikah = nullptr;
    DBEdit *edtJmlAnak = nullptr, *edtTglMasuk = nullptr;
    DBComboBox *cbxPeriodeGaji = nullptr;
    DBEdit *edtIdJabatan = nullptr, *edtJabatan = nullptr, *edtNamaDepartemen = nullptr;
    DBEdit *edtIdGolongan = nullptr, *edtGolongan = nullptr;
    DBEdit *edtIdStatusKaryawan = nullptr, *edtStatusKaryawan = nullptr;
    DBComboBox *cbxStatusAktif = nullptr;
    DBLookupComboBox *cbxHakAkses = nullptr;
    DBComboBox *cbxJnsKelamin = nullptr;
    DBLookupComboBox *cbxDeviceKaryawan = nullptr;
    DBEdit *edtNoKTP = nullptr, *edtNoTelp = nullptr, *edtNoSTR = nullptr, *edtTglTerbitSTR = nullptr;
    DBEdit *edtTglHabisSTR = nullptr, *edtNoSIP = nullptr, *edtTglSIP = nullptr, *edtSIPKe = nullptr;
    QToolButton *btnPendidikan = nullptr, *btnJabatan = nullptr, *btnGolongan = nullptr;
    QToolButton *btnStatusKaryawan = nullptr;
    QLineEdit *edtNoRek = nullptr;    // "No Rek", outside the binding
    QLineEdit *edtBank = nullptr;     // "Bank", outside the binding
    QPushButton *btnJabatanTambahan = nullptr;
    TReminderDelegate *FReminder = nullptr;

    void OpenData() override;
    /// The list's filter from the status list ("semua" clears it).
    void cbxStatusChange();
    /// "Semua" ticked: every device; not ticked: only the chosen device's employees.
    void chkSemuaClick();
    void cbxDeviceChange();
    void btnPendidikanClick();
    void btnJabatanClick();
    void btnGolonganClick();
    void btnStatusKaryawanClick();
    void btnJabatanTambahanClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void qryDaftarAfterOpen() override;
    void qryDaftarBeforePost() override;
    void qryDaftarAfterPost() override;
    void dsDaftarStateChange() override;
    void dsDaftarDataChange(DataField *Field) override;
    /// The record buttons keep their own width: as wide as the two-column
    /// detail panel, they would push the search row past a laptop's screen.
    void pnlDetailResize() override {}

private:
    void BuildSearchPanel();
    void BuildDetail();
    /// The date boxes that get a picker, in the order the pickers are made.
    QList<DBEdit *> TanggalEdits() const;
    /// Tab order of the detail: every field in reading order, read-only
    /// boxes left out.
    void AturUrutanTab();
    void FillDeviceList();
    QString FieldText(const char *Name) const;

    TColumnDefaults FDefaults{QStringLiteral("mst_karyawan")};
    bool FWasEditing = false;
    QString FNoRek;
    QString FBank;
};

/// The employees window under menu 4, one maximised instance in the main window.
bool TampilDataKaryawan();
/// Picks an employee from the list of the given status (0 "semua", 1 "aktif",
/// 2 "non aktif"), with Extra appended to the list statement's conditions;
/// the result holds `idkaryawan`, `nik`, `nama` and `statusaktif`.
TPilihan PilihDataKaryawan(const QString &Cari, int StatusIndex = 1, const QString &Extra = QString());
