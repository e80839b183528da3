#pragma once

#include "AmbilPresensiSimpan.h"
#include "KyKunci.h"
#include "TransaksiForm.h"

#include <optional>


class QProgressDialog;
class QPushButton;
class TTeksGrid;
class QTableWidget;
class QTabWidget;
class QWidget;

/// The window that imports attendance scans exported by other software
/// ("Ambil Absensi Dari File"). Page "Ambil Presensi" reads a file into
/// strngrdDataAbsensi and "Simpan" stores its scans; page "Pengaturan Kolom"
/// reads a sample file into strngrdsetting so that the file's header names
/// can be mapped to the logical fields NIK, TANGGAL JAM and NAMA for
/// check-in (dbgmasuk) and check-out (dbgpulang) files, and "Simpan" stores
/// that mapping. Opened modally; a new window each time.
class TfrmAmbilPresensiDariFile : public TfrmTransaksi
{
    Q_OBJECT
public:
    explicit TfrmAmbilPresensiDariFile(QWidget *parent = nullptr, QObject *owner = qApp);

    QTabWidget *pgcAmbil = nullptr;
    QWidget *tsAmbilPresensi = nullptr;
    QWidget *tsPengaturanKolom = nullptr;
    QPushButton *btnPanggilFileData = nullptr;
    QPushButton *btnPanggilFile = nullptr;
    TTeksGrid *strngrdDataAbsensi = nullptr;
    TTeksGrid *strngrdsetting = nullptr;
    QTableWidget *dbgmasuk = nullptr;
    QTableWidget *dbgpulang = nullptr;

    /// "Item File" of a mapping grid's row (0 = NIK, 1 = TANGGAL JAM, 2 = NAMA).
    static QString ItemFile(const QTableWidget *Grid, int Row);
    static void SetItemFile(QTableWidget *Grid, int Row, const QString &Name);

    /// Milliseconds a step runs before its progress box shows (tests set 0).
    static inline int TundaProgres = 500;

public Q_SLOTS:
    void btnPanggilFileClick();
    void btnPanggilFileDataClick();
    void btnSimpanClick();
    void btnBatalClick() override;

private:
    /// Asks for the file to read; empty when there is nothing to do.
    QString PilihFile();
    /// Reads File into Grid; a refused file leaves Grid empty and throws.
    void BacaFile(const QString &File, TTeksGrid *Grid);
    void BukaItemPengaturan(QTableWidget *Grid, const QString &Tabel, const QStringList &Pilihan);
    void SimpanPengaturanKolom();
    void SimpanPresensi();
    TTeksGrid *BuatGrid(const QString &Name, QWidget *Parent);
    /// Shows what a long read or save does, the window kept painted.
    void Progres(const QString &Langkah, int Selesai, int Total);
    void SelesaiProgres();
    QProgressDialog *m_progres = nullptr;

    AmbilPresensiSimpan::TJumlahImport m_jumlah; // of the last import stored
    std::optional<TKyKunci> m_kunci;             // the database's write lock during a save
    QString m_peringatan;                        // a refusal told after the rollback
};

/// Why an import refuses rows of a file, naming them by their numbers (the row
/// numbers the user sees); empty when every row may be saved. Kolom are the
/// file's header names, Nik and Tanggal the names mapped to NIK and TANGGAL
/// JAM (a name not among Kolom is left to the import's own message). Refused:
/// a code that is a spreadsheet error (#REF!, #N/A, ...), and a date-time that
/// is not exactly "tgl/bln/tahun jam:menit[:detik]" of a real day and time with
/// a year from 1900 to the year after TahunIni (no date alone, nothing after it),
/// and a cell of a formula the file holds without its result.
QString BarisDitolak(const QStringList &Kolom, const AmbilPresensiSimpan::TSumberBaris &Baris, const QString &Nik,
                     const QString &Tanggal, int TahunIni);

/// Opens the import window modally when the user may open menu 26.
void TampilAmbilPresensiDariFile();
