#include "AmbilPresensiFileUnit.h"

#include "AmbilPresensiGrid.h"
#include "AmbilPresensiSimpan.h"
#include "FileDialogService.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyKunci.h"
#include "KyTransaction.h"
#include "ShowRoutines.h"
#include "TypeUnit.h"
#include "dataset.h"
#include "dbconnection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace AmbilPresensiGrid;

namespace {
constexpr int kMenuAmbilDariFile = 26;
const QString kFilter = QStringLiteral("Text File (*.txt);;CSV File (*.CSV *.csv);;Excell File (*.xls)");
} // namespace

QString BarisDitolak(const QStringList &Kolom, const AmbilPresensiSimpan::TSumberBaris &Baris, const QString &Nik,
                     const QString &Tanggal, int TahunIni)
{
    const int n = AmbilPresensiSimpan::KolomFile(Kolom, Nik), t = AmbilPresensiSimpan::KolomFile(Kolom, Tanggal);
    static const QStringList kSelSalah{QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                       QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                       QStringLiteral("#N/A"),   QStringLiteral("#ERROR!")};
    static const QRegularExpression kPola(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}) (\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    QStringList nikSalah, tanggalSalah, nikRumus, tanggalRumus;
    for (int r = 0; r < Baris.Jumlah; ++r) {
        const auto nomor = [&] { return Baris.NomorBaris(r); };
        const bool rumusNik = n >= 0 && Baris.TanpaNilai && Baris.TanpaNilai(r, n);
        const bool rumusTanggal = t >= 0 && Baris.TanpaNilai && Baris.TanpaNilai(r, t);
        if (rumusNik)
            nikRumus << nomor();
        if (rumusTanggal)
            tanggalRumus << nomor();
        if (rumusNik || rumusTanggal)
            continue;
        if (n >= 0 && kSelSalah.contains(Baris.Sel(r, n).trimmed(), Qt::CaseInsensitive))
            nikSalah << nomor();
        if (t < 0)
            continue;
        const QRegularExpressionMatch m = kPola.match(Baris.Sel(r, t).trimmed());
        const auto bagian = [&](int i) { return m.captured(i).toInt(); };
        const bool sah = m.hasMatch() && QDate(bagian(3), bagian(2), bagian(1)).isValid()
                         && QTime(bagian(4), bagian(5), bagian(6)).isValid() && bagian(3) >= 1900
                         && bagian(3) <= TahunIni + 1;
        if (!sah)
            tanggalSalah << nomor();
    }
    const auto daftar = [](const QStringList &nomor) {
        return nomor.size() > 20 ? nomor.mid(0, 20).join(QStringLiteral(", ")) + QStringLiteral(", ...")
                                 : nomor.join(QStringLiteral(", "));
    };
    QStringList pesan;
    for (const auto &[nama, nomor] : {std::pair{Nik, nikRumus}, std::pair{Tanggal, tanggalRumus}})
        if (!nomor.isEmpty())
            pesan << QStringLiteral("Kolom %1 berisi rumus yang nilainya tidak dapat dibaca dari file pada baris: %2 "
                                    "(di program lembar kerja salin kolom itu, tempel sebagai nilai (Paste Special - "
                                    "Values), simpan, lalu ambil file ini lagi)")
                         .arg(nama, daftar(nomor));
    if (!nikSalah.isEmpty())
        pesan << QStringLiteral("Kolom %1 berisi sel kesalahan (#REF!, #N/A, ...) pada baris: %2").arg(Nik, daftar(nikSalah));
    if (!tanggalSalah.isEmpty())
        pesan << QStringLiteral("Kolom %1 tidak berisi tanggal dan jam (tgl/bln/tahun jam:menit:detik, tahun 1900 "
                                "sampai %2) pada baris: %3")
                     .arg(Tanggal)
                     .arg(TahunIni + 1)
                     .arg(daftar(tanggalSalah));
    if (pesan.isEmpty())
        return {};
    return pesan.join(QStringLiteral("\r\n")) + QStringLiteral("\r\nTidak ada data yang disimpan.");
}

TfrmAmbilPresensiDariFile::TfrmAmbilPresensiDariFile(QWidget *parent, QObject *owner)
    : TfrmTransaksi(parent, owner)
{
    setObjectName(QStringLiteral("frmAmbilPresensiDariFile"));
    setWindowTitle(QStringLiteral("Ambil Absensi Dari File"));
    resize(800, 550);
    btnBatal->setText(QStringLiteral("Tutup"));

    auto *layout = new QVBoxLayout(pnlTrans);
    pgcAmbil = new QTabWidget(pnlTrans);
    pgcAmbil->setObjectName(QStringLiteral("pgcAmbil"));
    layout->addWidget(pgcAmbil);

    tsAmbilPresensi = new QWidget(pgcAmbil);
    tsAmbilPresensi->setObjectName(QStringLiteral("tsAmbilPresensi"));
    auto *ambil = new QVBoxLayout(tsAmbilPresensi);
    btnPanggilFileData = new QPushButton(QStringLiteral("Ambil Data Absensi"), tsAmbilPresensi);
    btnPanggilFileData->setObjectName(QStringLiteral("btnPanggilFileData"));
    ambil->addWidget(btnPanggilFileData, 0, Qt::AlignLeft);
    strngrdDataAbsensi = BuatGrid(QStringLiteral("strngrdDataAbsensi"), tsAmbilPresensi);
    ambil->addWidget(strngrdDataAbsensi, 1);
    pgcAmbil->addTab(tsAmbilPresensi, QStringLiteral("Ambil Presensi"));

    tsPengaturanKolom = new QWidget(pgcAmbil);
    tsPengaturanKolom->setObjectName(QStringLiteral("tsPengaturanKolom"));
    auto *atur = new QVBoxLayout(tsPengaturanKolom);
    btnPanggilFile = new QPushButton(QStringLiteral("Ambil Contoh File"), tsPengaturanKolom);
    btnPanggilFile->setObjectName(QStringLiteral("btnPanggilFile"));
    atur->addWidget(btnPanggilFile, 0, Qt::AlignLeft);
    strngrdsetting = BuatGrid(QStringLiteral("strngrdsetting"), tsPengaturanKolom);
    atur->addWidget(strngrdsetting, 1);
    auto *peta = new QHBoxLayout;
    for (auto [grid, nama, judul] : {std::tuple{&dbgmasuk, QStringLiteral("dbgmasuk"), QStringLiteral("MASUK")},
                                     std::tuple{&dbgpulang, QStringLiteral("dbgpulang"), QStringLiteral("PULANG")}}) {
        auto *kolom = new QVBoxLayout;
        kolom->addWidget(new QLabel(judul, tsPengaturanKolom));
        *grid = new QTableWidget(0, 2, tsPengaturanKolom);
        (*grid)->setObjectName(nama);
        (*grid)->setHorizontalHeaderLabels({QStringLiteral("Item Database"), QStringLiteral("Item File")});
        (*grid)->horizontalHeader()->setStretchLastSection(true);
        (*grid)->verticalHeader()->hide();
        kolom->addWidget(*grid);
        peta->addLayout(kolom);
    }
    atur->addLayout(peta, 1);
    pgcAmbil->addTab(tsPengaturanKolom, QStringLiteral("Pengaturan Kolom"));

    GuardedConnect(btnPanggilFileData, &QPushButton::clicked, this, [this](bool) { btnPanggilFileDataClick(); });
    GuardedConnect(btnPanggilFile, &QPushButton::clicked, this, [this](bool) { btnPanggilFileClick(); });
    GuardedConnect(btnSimpan, &QPushButton::clicked, this, [this](bool) { btnSimpanClick(); });
}

TTeksGrid *TfrmAmbilPresensiDariFile::BuatGrid(const QString &Name, QWidget *Parent)
{
    auto *grid = new TTeksGrid(Parent);
    grid->setObjectName(Name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QString TfrmAmbilPresensiDariFile::ItemFile(const QTableWidget *Grid, int Row)
{
    const auto *combo = qobject_cast<const QComboBox *>(Grid->cellWidget(Row, 1));
    return combo ? combo->currentText() : QString();
}

void TfrmAmbilPresensiDariFile::SetItemFile(QTableWidget *Grid, int Row, const QString &Name)
{
    if (auto *combo = qobject_cast<QComboBox *>(Grid->cellWidget(Row, 1)))
        combo->setCurrentText(Name);
}

QString TfrmAmbilPresensiDariFile::PilihFile()
{
    const QString file = AskOpenFile(this, QStringLiteral("Ambil File"), kFilter);
    if (file.isEmpty()) // cancelled
        return {};
    if (file.trimmed().isEmpty()) {
        InfoMsg(QStringLiteral("Anda Belum Memilih File yang akan di Import !!"));
        return {};
    }
    if (!KyDB->Connected())
        return {};
    return file;
}

void TfrmAmbilPresensiDariFile::BukaItemPengaturan(QTableWidget *Grid, const QString &Tabel, const QStringList &Pilihan)
{
    std::unique_ptr<DataSet> q(KyDB->GetROQuery(QStringLiteral("select kolom1, kolom2 from %1 order by nomor").arg(Tabel)));
    Grid->clearContents();
    Grid->setRowCount(0);
    if (!q)
        return;
    int row = 0;
    for (q->First(); !q->Eof(); q->Next(), ++row) {
        Grid->insertRow(row);
        auto *item = new QTableWidgetItem(q->FieldByName(QStringLiteral("kolom1"))->AsString());
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(row, 0, item);
        auto *combo = new QComboBox(Grid);
        combo->setObjectName(QStringLiteral("kolom2"));
        combo->addItems(Pilihan);
        const QString tersimpan = q->FieldByName(QStringLiteral("kolom2"))->AsString();
        const int idx = combo->findText(tersimpan);
        if (idx >= 0 || tersimpan.isEmpty())
            combo->setCurrentIndex(idx); // nothing chosen yet: an empty choice
        else {
            // A stored name the sample file lacks is shown as it is stored.
            combo->setEditable(true);
            combo->setCurrentText(tersimpan);
        }
        Grid->setCellWidget(row, 1, combo);
    }
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
}

void TfrmAmbilPresensiDariFile::BacaFile(const QString &File, TTeksGrid *Grid)
{
    // A refused file leaves the grid empty: nothing of an earlier file stays
    // to be saved in its place.
    QString sheet;
    const auto selesai = qScopeGuard([this] { SelesaiProgres(); });
    Progres(QStringLiteral("Membaca file"), 0, 0);
    LoadFromXLFile(File, 1, sheet, Grid, [this](int baris) {
        Progres(QStringLiteral("Membaca file: %1 baris").arg(QLocale(QLocale::Indonesian).toString(baris)), 0, 0);
    });
}

void TfrmAmbilPresensiDariFile::SelesaiProgres()
{
    // The box goes with its step, whether the step ended well or not: a box
    // left open would keep every key and click from the window.
    if (m_progres) {
        m_progres->hide();
        delete m_progres;
        m_progres = nullptr;
    }
}

void TfrmAmbilPresensiDariFile::Progres(const QString &Langkah, int Selesai, int Total)
{
    if (!m_progres) {
        m_progres = new QProgressDialog(this);
        m_progres->setObjectName(QStringLiteral("dlgProgres"));
        m_progres->setWindowTitle(windowTitle());
        m_progres->setWindowModality(Qt::WindowModal);
        m_progres->setCancelButton(nullptr);
        m_progres->setMinimumDuration(TundaProgres);
        m_progres->setAutoReset(false);
        m_progres->setAutoClose(false);
    }
    m_progres->setLabelText(Langkah + QStringLiteral("..."));
    m_progres->setMaximum(Total > 0 ? Total : 0);
    if (Total > 0)
        m_progres->setValue(Selesai);
    // The window is painted and answers (input is kept back): the work runs
    // on in this handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmAmbilPresensiDariFile::btnPanggilFileClick()
{
    const QString file = PilihFile();
    if (file.isEmpty())
        return;
    // The file is read first: a refused file leaves neither a half-built
    // sample nor mapping grids without their choices.
    QString sheet;
    BacaFile(file, strngrdsetting);
    AmbilPresensiSimpan::BuatItemPengaturan();
    BuildHeader(strngrdsetting, true);
    strngrdsetting->resizeColumnsToContents();
    const QStringList nama = HeaderNames(strngrdsetting);
    BukaItemPengaturan(dbgmasuk, QStringLiteral("itemmasuk"), nama);
    BukaItemPengaturan(dbgpulang, QStringLiteral("itempulang"), nama);
}

void TfrmAmbilPresensiDariFile::btnPanggilFileDataClick()
{
    const QString file = PilihFile();
    if (file.isEmpty())
        return;
    BacaFile(file, strngrdDataAbsensi);
    BuildHeader(strngrdDataAbsensi, false);
    strngrdDataAbsensi->HapusBarisJika([this](int r) {
        return Cell(strngrdDataAbsensi, 2, r).isEmpty() && !TanpaNilai(strngrdDataAbsensi, 2, r);
    });
    strngrdDataAbsensi->resizeColumnsToContents(); // measured on the first rows only
}

void TfrmAmbilPresensiDariFile::SimpanPengaturanKolom()
{
    if (dbgmasuk->rowCount() == 0 || dbgpulang->rowCount() == 0)
        throw std::runtime_error("Pengaturan kolom belum dibuka: ambil contoh file terlebih dahulu");
    QStringList masuk, pulang;
    for (int r = 0; r < AmbilPresensiSimpan::kItemDatabase.size(); ++r) {
        masuk << ItemFile(dbgmasuk, r);
        pulang << ItemFile(dbgpulang, r);
    }
    AmbilPresensiSimpan::SimpanPengaturan(masuk, pulang);
}

void TfrmAmbilPresensiDariFile::SimpanPresensi()
{
    QStringList kolom;
    int akhir = strngrdDataAbsensi->columnCount();
    for (int c = 1; c < strngrdDataAbsensi->columnCount(); ++c) {
        // A formula whose value the file does not give is a cell, not the
        // end of the columns: its rows are refused by name below.
        if (Cell(strngrdDataAbsensi, c, 1).trimmed().isEmpty() && !TanpaNilai(strngrdDataAbsensi, c, 1)) {
            akhir = c;
            break;
        }
        kolom << Cell(strngrdDataAbsensi, c, 0);
    }
    if (strngrdDataAbsensi->rowCount() == 0) {
        WarningMsg(QStringLiteral("Belum ada data absensi: ambil file data absensi terlebih dahulu"));
        Abort();
    }
    // The rows are read from the grid where they are, never copied whole.
    AmbilPresensiSimpan::TSumberBaris baris;
    baris.Jumlah = strngrdDataAbsensi->rowCount() - 1;
    baris.Sel = [this, akhir](int r, int c) { return c + 1 < akhir ? Cell(strngrdDataAbsensi, c + 1, r + 1) : QString(); };
    baris.Nomor = [this](int r) { return Cell(strngrdDataAbsensi, 0, r + 1); };
    baris.TanpaNilai = [this](int r, int c) { return TanpaNilai(strngrdDataAbsensi, c + 1, r + 1); };
    const AmbilPresensiSimpan::TPengaturanKolom p = AmbilPresensiSimpan::BacaPengaturan();
    if (dbgmasuk->rowCount() > 0) {
        // A mapping chosen on the settings page but not saved is not what the
        // import would use: the user saves it first.
        const QStringList tersimpanMasuk{p.NikMasuk, p.TanggalMasuk, p.NamaMasuk};
        const QStringList tersimpanPulang{p.NikPulang, p.TanggalPulang, p.NamaPulang};
        for (int r = 0; r < AmbilPresensiSimpan::kItemDatabase.size(); ++r)
            if (ItemFile(dbgmasuk, r).trimmed() != tersimpanMasuk.at(r)
                || ItemFile(dbgpulang, r).trimmed() != tersimpanPulang.at(r)) {
                WarningMsg(QStringLiteral("Pengaturan kolom yang dipilih belum disimpan: buka halaman \"Pengaturan "
                                          "Kolom\" dan tekan Simpan, lalu simpan data absensi lagi.\r\n"
                                          "Tidak ada data yang disimpan."));
                Abort();
            }
    }
    if (const QString kurang = AmbilPresensiSimpan::PesanPengaturanKurang(p); !kurang.isEmpty()) {
        WarningMsg(kurang + QStringLiteral("\r\nTidak ada data yang disimpan."));
        Abort();
    }
    const QString ditolak =
        BarisDitolak(kolom, baris, p.NikMasuk, p.TanggalMasuk, KyDB->ServerTime().date().year());
    if (!ditolak.isEmpty()) {
        WarningMsg(ditolak);
        Abort();
    }
    const QDate mulai = FirstDayOfMonth(KyDB->ServerTime()).date();
    using AmbilPresensiSimpan::THasilImport;
    const auto selesai = qScopeGuard([this] { SelesaiProgres(); });
    const auto progres = [this](const QString &langkah, int n, int total) { Progres(langkah, n, total); };
    m_kunci.emplace(TKyKunci::NamaDatabase(KyDB->FDBCon->Database()));
    switch (AmbilPresensiSimpan::ImportPresensi(kolom, baris, mulai, &m_jumlah, progres, &*m_kunci)) {
    case THasilImport::Tersimpan:
        return;
    // Told once the transaction has ended and the lock is given back, so
    // that nobody waits on the lock while the clerk reads.
    case THasilImport::ShiftKosong:
        m_peringatan = AmbilPresensiSimpan::PesanShiftKosong();
        Abort();
    case THasilImport::PengaturanBerbeda:
        m_peringatan = QStringLiteral("Kolom NIK dan TANGGAL JAM pada pengaturan MASUK dan PULANG harus sama");
        Abort();
    }
}

void TfrmAmbilPresensiDariFile::btnSimpanClick()
{
    // The database's write lock, taken by the import, is given back once its
    // transaction has ended, however it ends (m_kunci.reset() below).
    try {
        TKyTransaction transaksi;
        transaksi.OnRollbackError = [this](const std::exception &e) { HandleAppException(this, e); };
        const bool pengaturan = pgcAmbil->currentWidget() == tsPengaturanKolom;
        if (pengaturan)
            SimpanPengaturanKolom();
        else
            SimpanPresensi();
        transaksi.Commit();
        m_kunci.reset();
        // The settings page stores no scan: its message says so, so that
        // nobody takes it for an import.
        InfoMsg(pengaturan ? QStringLiteral("Pengaturan kolom disimpan. Belum ada data absensi yang disimpan: ambil "
                                            "file data pada halaman \"Ambil Presensi\", lalu tekan Simpan.")
                           : AmbilPresensiSimpan::PesanTersimpan(m_jumlah));
    } catch (...) {
        m_kunci.reset();
        KyDB->ExecSQL(QStringLiteral("SET autocommit = 1"));
        if (!m_peringatan.isEmpty())
            WarningMsg(std::exchange(m_peringatan, QString()));
        throw;
    }
    KyDB->ExecSQL(QStringLiteral("SET autocommit = 1"));
}

void TfrmAmbilPresensiDariFile::btnBatalClick()
{
    TfrmTransaksi::btnBatalClick();
}

void TampilAmbilPresensiDariFile()
{
    if (!CekHakAkses(kMenuAmbilDariFile, haStatus))
        ErrorMsg(MsgTidakBerhak, true);
    auto *form = CreateForm<TfrmAmbilPresensiDariFile>(nullptr, qApp);
    form->exec();
}
