#include "AmbilScanDownload.h"

#include "AlatFinger.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyKunci.h"
#include "KySQL.h"
#include "KyTransaction.h"

#include "dbconnection.h"
#include "dberror.h"

#include "fingerdevice.h"
#include "terminalcodec.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kMesin = 1;
/// Scans per statement: large logs go in several statements of one
/// transaction, each well under the server's packet limit.
constexpr int kBatch = 20000;
/// How long a second computer waits for a terminal another one downloads,
/// and for the database's writing lock, before it says who holds them (s).
constexpr int kTungguAlat = 3;
constexpr int kTungguDatabase = 5;
/// The server's number for a deadlock: another writer storing the same
/// scans at once.
constexpr int kDeadlock = 1213;
/// How long a store that met deadlocks is run again: long enough for
/// another computer's store of 100,000 scans, which takes seconds.
constexpr qint64 kCobaDeadlockMs = 60000;
/// A terminal clock further than this from the computers' is named.
constexpr qint64 kJamAlatSelisihDetik = 24 * 3600;

struct Tolak
{
    QString nomor, waktu, alasan;
};

/// One scan read, kept compactly until it is stored.
struct Scan
{
    qint32 id;
    quint16 y;
    quint8 m, d, h, n, s;
};

bool deadlock(const std::exception &e)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&e);
    return db && db->ErrorCode() == kDeadlock;
}

/// True when E says that the download's own connection cannot be used any
/// more (the server went away under it or cannot be reached).
bool hilangPada(const std::exception &E, const DbConnection &Conn)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&E);
    if (!db)
        return false;
    return db->IsConnectionLost() || db->ErrorCode() == 2002 || db->ErrorCode() == 2003 || !Conn.IsConnected();
}

/// The download stopped by the user: raised between its steps.
struct Dibatalkan : std::runtime_error
{
    Dibatalkan() : std::runtime_error("dibatalkan") {}
};

/// What the download's thread and the window's thread share.
struct Kerja
{
    // Given by the window's thread before the start.
    IFingerDevice *alat = nullptr;
    QString ip;
    int port = 0;
    bool portSah = false;
    QVariant idDevice;
    QString host, user, password, database;
    int dbPort = 0;
    QDateTime server; // the server's clock as the data module keeps it
    bool terkoneksi = false;
    std::optional<int> jumlahSebelum; // the terminal's record count before the read

    // Progress and stop, read by the window's thread while it runs.
    std::atomic<bool> batal{false};
    std::atomic<qint64> dibaca{0}, jumlah{0};
    std::mutex mutex;
    QString caption; // the latest caption asked for, under mutex
    bool captionBaru = false;

    // The outcome, read once the thread has ended.
    TUnduhScan hasil;
    /// What the window's thread does once the thread has ended, in order:
    /// messages, the host's reports, errors to show.
    std::vector<std::function<void(const TAmbilScanHost &)>> sesudah;
    std::exception_ptr lolos; // passed on to the caller after the closing steps

    void Caption(const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        caption = text;
        captionBaru = true;
    }
    void Nanti(std::function<void(const TAmbilScanHost &)> f) { sesudah.push_back(std::move(f)); }
    /// Shows E through the data module's translation, later.
    void TampilkanNanti(std::exception_ptr e)
    {
        Nanti([e](const TAmbilScanHost &host) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &x) {
                KyDB->HandleException(host.Sender, x);
            }
        });
    }
    void CekBatal() const
    {
        if (batal.load())
            throw Dibatalkan();
    }
};

/// Runs one closing step; the first error is kept for the caller, any later
/// one is shown (a lost database link, which every later statement meets
/// again, only once).
template<typename F>
void closingStep(Kerja &k, const DbConnection *conn, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        if (!k.lolos)
            k.lolos = std::current_exception();
        else if (!conn || !hilangPada(e, *conn))
            k.TampilkanNanti(std::current_exception());
    }
}

/// Stores the collected rows. scan_log's unique key on the scan decides what
/// is new: a scan read twice, stored before, or stored at the same time by
/// another client is stored once.
int simpanBatch(TKySQL &sql, DbConnection *conn)
{
    if (sql.Rows.isEmpty())
        return 0;
    KyDB->ExecSQL(sql.GetSQL(), conn);
    sql.ClearRows();
    return KyDB->GetData(QStringLiteral("SELECT ROW_COUNT()"), ftInteger, conn).toInt();
}

/// Stores the scans and the records set aside in one transaction (joined
/// to one the connection is in already). scan_log's unique key decides what
/// is new. Returns whether this was the outermost transaction.
bool simpan(Kerja &k, DbConnection *conn, const QList<Scan> &scans, const QList<Tolak> &tolak)
{
    TUnduhScan &Hasil = k.hasil;
    TKyTransaction transaksi(conn, TKyTransaction::Mode::Gabung);
    TKySQL sql;
    sql.TableName = QStringLiteral("scan_log");
    sql.SQLMode = TKySQL::smInsertIgnore;
    sql.SetFields({QStringLiteral("idkaryawan"), QStringLiteral("tanggal"), QStringLiteral("jam")});
    Hasil.Disimpan = 0;
    Hasil.Disisihkan.clear();
    for (const Scan &c : scans) {
        // The texts of QuoteDate("yyyy-mm-dd") and QuoteTime("hh:nn:ss"),
        // made directly: a large log has a million of them.
        sql.AddRow({QString::number(c.id), QString::asprintf("'%04d-%02d-%02d'", c.y, c.m, c.d),
                    QString::asprintf("'%02d:%02d:%02d'", c.h, c.n, c.s)});
        if (sql.Rows.size() >= kBatch) {
            k.CekBatal();
            Hasil.Disimpan += simpanBatch(sql, conn);
        }
    }
    k.CekBatal();
    Hasil.Disimpan += simpanBatch(sql, conn);
    // Records that are no scan of an employee stay where a user can see
    // them, once each.
    const QString diambil = FormatDT(QStringLiteral("yyyy-mm-dd hh:nn:ss"), k.server);
    for (const Tolak &t : tolak) {
        // The table's character set keeps no 4-byte characters (an emoji
        // typed into the terminal): they are written as U+ codes and the
        // reason says so, instead of the whole download failing.
        const QString nomor = TeksTersimpan(t.nomor);
        const QString alasan = nomor == t.nomor
                                   ? t.alasan
                                   : t.alasan + QStringLiteral("; teks memuat karakter yang tidak dapat disimpan "
                                                               "database (ditulis sebagai U+kode)");
        KyDB->ExecSQL(QStringLiteral("INSERT INTO `scan_log_tolak` (`iddevice`, `nomor`, `waktu`, `diambil`, "
                                     "`alasan`) SELECT :dev, :nomor, :waktu, :diambil, :alasan FROM DUAL "
                                     "WHERE NOT EXISTS (SELECT 1 FROM `scan_log_tolak` WHERE `iddevice` <=> :dev2 "
                                     "AND `nomor` = :nomor2 AND `waktu` = :waktu2)"),
                      {{QStringLiteral("dev"), k.idDevice},
                       {QStringLiteral("nomor"), nomor.left(50)},
                       {QStringLiteral("waktu"), t.waktu},
                       {QStringLiteral("diambil"), diambil},
                       {QStringLiteral("alasan"), alasan.left(200)},
                       {QStringLiteral("dev2"), k.idDevice},
                       {QStringLiteral("nomor2"), nomor.left(50)},
                       {QStringLiteral("waktu2"), t.waktu}},
                      conn);
        Hasil.Disisihkan << QStringLiteral("%1 (%2)").arg(nomor, t.waktu);
    }
    k.CekBatal();
    transaksi.Commit();
    return transaksi.Outermost();
}

/// Reads every record of the terminal, stores them in one transaction and
/// then clears the terminal, when it was locked for the read (Terkunci),
/// every record read is stored, its clock is near the computers' and it
/// holds no more records than were read.
void transfer(Kerja &k, DbConnection *conn, bool Terkunci)
{
    IFingerDevice &sdkFP = *k.alat;
    TUnduhScan &Hasil = k.hasil;
    // Held from the store through the clear: a restore or an import of
    // another computer waits for it, and this download for them.
    TKyKunci kunciDatabase(TKyKunci::NamaDatabase(k.database), conn);
    try {
        QList<Scan> scans;
        QList<Tolak> tolak;
        // A date-time after this is no scan yet: the computers' clocks (this
        // one, the server) plus a day of leeway for clocks that run apart.
        // The terminal's own clock never moves it: a terminal clock gone
        // astray is what it guards against. Compared as fields: a million
        // records, no time zone arithmetic each.
        const QDateTime sekarang = QDateTime::currentDateTime();
        const QDateTime komputer = std::max(sekarang, k.server);
        const QDateTime batas = komputer.addDays(1);
        sdkFP.DeviceSetLatestTime(batas);
        auto setelahBatas = [&batas](const QDate &date, const QTime &time) {
            return date > batas.date() || (date == batas.date() && time > batas.time());
        };
        // The format's zero time: what an empty or misread record decodes to.
        const QDate awal(2000, 1, 1);
        sdkFP.DeviceSetProgress([&k](qint64 done, qint64 total) {
            k.jumlah = total;
            k.dibaca = done;
            return !k.batal.load();
        });
        struct Lepas
        {
            IFingerDevice &alat;
            ~Lepas() { alat.DeviceSetProgress({}); }
        } lepas{sdkFP};
        // The count before the read: the clear below compares the count
        // after the store with it.
        const std::optional<int> sebelum = sdkFP.DeviceGetLogCount(kMesin);
        k.jumlahSebelum = sebelum;
        if (sdkFP.DeviceReadLogs(kMesin)) {
            QString enroll;
            int verify = 0, inout = 0, y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, work = 0;
            while (sdkFP.DeviceNextLog(kMesin, enroll, verify, inout, y, m, d, h, n, s, work)) {
                ++Hasil.Dibaca;
                int id = 0;
                const QDate date(y, m, d);
                const QTime time(h, n, s, 0);
                const auto waktu = [&] { return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s); };
                const bool sah = date.isValid() && time.isValid() && date >= awal
                                 && !(date == awal && time == QTime(0, 0)) && !setelahBatas(date, time);
                if (!sah) {
                    // Read wrong, or a terminal clock gone astray: kept on the
                    // terminal, which is then not cleared.
                    Hasil.TidakWajar << QStringLiteral("%1 (%2)").arg(enroll, waktu());
                    continue;
                }
                if (!NomorKaryawanValid(enroll, id)) {
                    tolak.append({enroll, waktu(), QStringLiteral("nomor karyawan tidak valid")});
                    continue;
                }
                scans.append({qint32(id), quint16(y), quint8(m), quint8(d), quint8(h), quint8(n), quint8(s)});
            }
        }
        k.dibaca = Hasil.Dibaca;
        k.CekBatal();
        // A terminal clock more than a day from both computers' clocks
        // stamps its scans wrong: they stay on the terminal until it is set.
        if (const std::optional<QDateTime> alat = sdkFP.DeviceGetTime(kMesin);
            alat && (*alat < std::min(sekarang, k.server).addSecs(-kJamAlatSelisihDetik)
                     || *alat > komputer.addSecs(kJamAlatSelisihDetik)))
            Hasil.JamAlat = FormatDT(QStringLiteral("dd/mm/yyyy hh:nn:ss"), *alat);
        k.Caption(QStringLiteral("Menyimpan..."));
        if (!kunciDatabase.Ambil(kTungguDatabase)) {
            const QString siapa = kunciDatabase.Pemegang();
            Hasil.Hasil = THasilAmbilScan::Dipakai;
            Hasil.Alasan = QStringLiteral("Database sedang dipulihkan atau dipakai oleh %1; data scan tidak disimpan "
                                          "dan data di alat tidak dihapus. Coba lagi setelah selesai.")
                               .arg(siapa);
            Hasil.TidakWajar.clear();
            Hasil.JamAlat.clear();
            return;
        }
        // Another writer storing the same scans at once may deadlock on
        // scan_log's key: the server undoes this transaction, which is run
        // again (when it is this download's own, not a caller's).
        // (A deadlock undoes a caller's whole transaction: that one is the
        // caller's to run again.)
        const bool sendiri =
            KyDB->GetData(QStringLiteral("SELECT @@in_transaction"), ftInteger, conn).toInt() == 0;
        QElapsedTimer sejak;
        sejak.start();
        for (int coba = 1;; ++coba) {
            try {
                simpan(k, conn, scans, tolak);
                break;
            } catch (const std::exception &e) {
                if (!deadlock(e) || !sendiri || sejak.elapsed() >= kCobaDeadlockMs)
                    throw;
                k.CekBatal();
                QThread::msleep(ulong(std::min(250 << std::min(coba - 1, 5), 5000)));
            }
        }
    } catch (const std::exception &e) {
        const bool hilang = hilangPada(e, *conn);
        try {
            KyDB->ExecSQL(QStringLiteral("ROLLBACK"), conn);
        } catch (const std::exception &) {
            if (!hilang)
                k.TampilkanNanti(std::current_exception());
        }
        // A server that went away is the caller's to handle (the timed
        // cycle waits for it); nothing was stored and nothing is cleared.
        if (hilang)
            throw;
        Hasil.Disimpan = 0;
        Hasil.Disisihkan.clear();
        Hasil.TidakWajar.clear();
        Hasil.JamAlat.clear();
        const QString tidakDisimpan = QStringLiteral(".\r\nData scan tidak disimpan dan data di alat tidak dihapus.");
        const auto *alat = dynamic_cast<const EDeviceError *>(&e);
        if (dynamic_cast<const Dibatalkan *>(&e) || (alat && alat->Kind() == DeviceFailure::Cancelled)) {
            Hasil.Hasil = THasilAmbilScan::Dibatalkan;
            Hasil.Alasan = QStringLiteral("Pengunduhan dibatalkan: data scan tidak disimpan dan data di alat tidak "
                                          "dihapus.");
            return;
        }
        Hasil.Hasil = THasilAmbilScan::Gagal;
        k.Nanti([](const TAmbilScanHost &host) {
            if (host.OnGagal)
                host.OnGagal();
        });
        if (alat) {
            const QString text = AlasanAlat(alat->Kind()) + tidakDisimpan;
            k.Nanti([text](const TAmbilScanHost &) { WarningMsg(text); });
        } else if (deadlock(e)) {
            const QString text = QStringLiteral("Komputer lain sedang menyimpan data scan") + tidakDisimpan
                                 + QStringLiteral(" Coba lagi sebentar lagi.");
            k.Nanti([text](const TAmbilScanHost &) { WarningMsg(text); });
        } else {
            k.TampilkanNanti(std::current_exception());
        }
        return;
    }
    // Everything read is committed: only now may the terminal forget it.
    // An empty terminal is cleared as well; a failed read raised above. A
    // record with a date-time that cannot be a scan means the log was read
    // wrong or the terminal's clock went astray: nothing is cleared then.
    if (!Hasil.TidakWajar.isEmpty()) {
        Hasil.Hasil = THasilAmbilScan::TidakDihapus;
        Hasil.Alasan = QStringLiteral("%1 catatan dengan tanggal tidak wajar; data di alat tidak dihapus")
                           .arg(Hasil.TidakWajar.size());
        return;
    }
    if (!Hasil.JamAlat.isEmpty()) {
        Hasil.Hasil = THasilAmbilScan::TidakDihapus;
        Hasil.Alasan = QStringLiteral("jam alat menunjukkan %1, jauh dari jam komputer; setel jam alat")
                           .arg(Hasil.JamAlat);
        return;
    }
    // A terminal that could not be locked may have taken scans during the
    // read, which a clear would erase unread.
    if (!Terkunci) {
        Hasil.Hasil = THasilAmbilScan::TidakDihapus;
        Hasil.Alasan = QStringLiteral("alat tidak dapat dikunci selama pengunduhan");
        return;
    }
    if (k.batal.load()) {
        Hasil.Hasil = THasilAmbilScan::TidakDihapus;
        Hasil.Alasan = QStringLiteral("pengunduhan dibatalkan sebelum data di alat dihapus");
        return;
    }
    try {
        // A terminal that acknowledged its lock and took scans all the same
        // holds more than was read: those would be erased unread. Its count
        // now must be the one it told before the read, which is the number
        // read (firmware whose count is off by a few tells the same wrong
        // count twice when nothing came meanwhile; without a count, the
        // number read is what it must still hold).
        const std::optional<int> ada = sdkFP.DeviceGetLogCount(kMesin);
        const int harus = k.jumlahSebelum.value_or(Hasil.Dibaca);
        if (!ada || *ada != harus) {
            Hasil.Hasil = THasilAmbilScan::TidakDihapus;
            Hasil.Alasan = ada ? QStringLiteral("alat kini mencatat %1 data, sedangkan %2 data dibaca; scan yang masuk "
                                                "selama pengunduhan tetap di alat")
                                     .arg(*ada)
                                     .arg(Hasil.Dibaca)
                               : QStringLiteral("jumlah data di alat tidak dapat diperiksa ulang");
            return;
        }
        if (sdkFP.DeviceClearLogs(kMesin)) {
            sdkFP.DeviceRefresh(kMesin);
            Hasil.Hasil = THasilAmbilScan::Selesai;
        } else {
            Hasil.Hasil = THasilAmbilScan::TidakDihapus;
            Hasil.Alasan = QStringLiteral("alat menolak menghapus data scan");
        }
    } catch (const EDeviceError &e) {
        Hasil.Hasil = THasilAmbilScan::TidakDihapus;
        Hasil.Alasan = AlasanAlat(e.Kind());
    }
    if (Hasil.Hasil == THasilAmbilScan::Selesai)
        k.Nanti([](const TAmbilScanHost &host) {
            if (host.OnSelesai)
                host.OnSelesai();
        });
}

/// The download on its own thread: the terminal's lock, the connect, the
/// transfer and the closing steps, on a database connection of its own
/// (the server's locks belong to the connection that takes them).
void unduh(Kerja &k)
{
    DbConnection conn;
    conn.SetHostName(k.host);
    conn.SetPort(k.dbPort);
    conn.SetUser(k.user);
    conn.SetPassword(k.password);
    conn.SetDatabase(k.database);
    try {
        conn.Connect();
    } catch (...) {
        k.lolos = std::current_exception();
        return;
    }
    IFingerDevice &sdkFP = *k.alat;
    // The terminal's own address names its lock: "127.000.000.001" is the
    // terminal at "127.0.0.1".
    const QHostAddress address = TerminalCodec::ParseAddress(k.ip);
    const QString alamat = (address.isNull() ? k.ip : address.toString()) + QLatin1Char(':') + QString::number(k.port);
    TKyKunci kunciAlat(TKyKunci::NamaAlat(alamat), &conn);
    bool kunciAda = false;
    try {
        k.Caption(QStringLiteral("Menunggu alat..."));
        kunciAda = kunciAlat.Ambil(kTungguAlat);
        if (!kunciAda) {
            // Another computer downloads this terminal: nothing here may
            // touch it, not even to free it.
            const QString siapa = kunciAlat.Pemegang();
            k.hasil.Hasil = THasilAmbilScan::Dipakai;
            k.hasil.Alasan = QStringLiteral("Alat %1 sedang diunduh oleh %2; pengunduhan ini tidak dijalankan. Coba "
                                            "lagi setelah selesai.")
                                 .arg(alamat, siapa);
            return;
        }
        k.Caption(QStringLiteral("Mengkoneksikan..."));
        bool diberitahu = false;
        try {
            if (!k.portSah) {
                k.hasil.Alasan = AlasanAlat(DeviceFailure::BadAddress);
                throw std::invalid_argument("port is not a number");
            }
            k.terkoneksi = sdkFP.DeviceConnect(k.ip, k.port);
            if (!k.terkoneksi)
                k.hasil.Alasan = AlasanGagalKoneksi(sdkFP);
            sdkFP.DeviceRegisterEvents(kMesin, 65535);
        } catch (const std::exception &) {
            k.Nanti([](const TAmbilScanHost &) { WarningMsg(QStringLiteral("gagal koneksi ke alat")); });
            diberitahu = true;
        }
        if (!k.terkoneksi && !diberitahu) {
            const QString alasan = k.hasil.Alasan;
            k.Nanti([alasan](const TAmbilScanHost &host) {
                if (host.OnTidakTerkoneksi)
                    host.OnTidakTerkoneksi(alasan);
            });
        }
        if (k.terkoneksi) {
            k.hasil.Alasan.clear();
            k.Caption(QStringLiteral("Mengunduh..."));
            const bool terkunci = sdkFP.DeviceEnable(kMesin, false);
            transfer(k, &conn, terkunci);
        }
    } catch (...) {
        k.lolos = std::current_exception();
    }
    if (kunciAda) {
        closingStep(k, &conn, [&] { k.Caption(QStringLiteral("Mengaktifkan...")); });
        // Freed only by the computer that holds the terminal's lock.
        closingStep(k, &conn, [&] { sdkFP.DeviceEnable(kMesin, true); });
        closingStep(k, &conn, [&] { k.Caption(QStringLiteral("Disconecting...")); });
        closingStep(k, &conn, [&] { sdkFP.DeviceDisconnect(); });
        closingStep(k, &conn, [&] { kunciAlat.Lepas(); });
    }
}

} // namespace

bool LinkDatabaseHilang(const std::exception &E)
{
    const auto *db = dynamic_cast<const EDatabaseError *>(&E);
    if (!db)
        return false;
    // 2002/2003: the server cannot be reached; 0 with the link closed: a
    // statement on a connection whose reconnect failed.
    return db->IsConnectionLost() || db->ErrorCode() == 2002 || db->ErrorCode() == 2003
           || !KyDB->FDBCon->IsConnected();
}

bool NomorKaryawanValid(const QString &Text, int &Id)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Beyond the column's range the number is refused whole, never cut.
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<qint32>::max())
        return false;
    Id = int(n);
    return true;
}

QString TeksTersimpan(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (const char32_t c : Text.toUcs4()) {
        if (c > 0xFFFF)
            out += QStringLiteral("U+") + QString::number(quint32(c), 16).toUpper();
        else
            out += QChar(char16_t(c));
    }
    return out;
}

QString RingkasanUnduh(const TUnduhScan &Hasil)
{
    if (Hasil.Hasil != THasilAmbilScan::Selesai && Hasil.Hasil != THasilAmbilScan::TidakDihapus)
        return QString();
    return QStringLiteral("%1 data dibaca dari alat, %2 scan baru disimpan").arg(Hasil.Dibaca).arg(Hasil.Disimpan);
}

QString CatatanUnduh(const TUnduhScan &Hasil)
{
    QStringList lines;
    if (Hasil.Hasil == THasilAmbilScan::Dipakai || Hasil.Hasil == THasilAmbilScan::Dibatalkan)
        lines << Hasil.Alasan;
    if (Hasil.Hasil == THasilAmbilScan::TidakTerkoneksi && !Hasil.Alasan.isEmpty())
        lines << QStringLiteral("Gagal koneksi ke alat: ") + Hasil.Alasan;
    if (Hasil.Hasil == THasilAmbilScan::TidakDihapus && !Hasil.TidakWajar.isEmpty()) {
        QStringList shown = Hasil.TidakWajar.mid(0, 10);
        if (Hasil.TidakWajar.size() > 10)
            shown << QStringLiteral("...");
        lines << Hasil.Alasan + QStringLiteral(": %1. Scan lainnya sudah disimpan; periksa jam alat.")
                                    .arg(shown.join(QStringLiteral(", ")));
    } else if (Hasil.Hasil == THasilAmbilScan::TidakDihapus) {
        lines << QStringLiteral("Data scan sudah disimpan, tetapi data di alat tidak terhapus (%1). Scan yang sama "
                                "tidak akan disimpan dua kali.")
                     .arg(Hasil.Alasan);
    }
    if (Hasil.Hasil == THasilAmbilScan::TidakDihapus && !Hasil.TidakWajar.isEmpty() && !Hasil.JamAlat.isEmpty())
        lines << QStringLiteral("Jam alat menunjukkan %1, jauh dari jam komputer; setel jam alat.").arg(Hasil.JamAlat);
    if (!Hasil.Disisihkan.isEmpty()) {
        QStringList shown = Hasil.Disisihkan.mid(0, 10);
        if (Hasil.Disisihkan.size() > 10)
            shown << QStringLiteral("...");
        lines << QStringLiteral("%1 data scan dengan nomor karyawan atau waktu tidak valid disisihkan "
                                "(tabel scan_log_tolak): %2")
                     .arg(Hasil.Disisihkan.size())
                     .arg(shown.join(QStringLiteral(", ")));
    }
    return lines.join(QStringLiteral("\r\n"));
}

TUnduhScan AmbilScanDariAlat(IFingerDevice &sdkFP, bool &FTerkoneksi, const QString &IPAddress, const QString &Port,
                             const QVariant &IdDevice, const TAmbilScanHost &Host)
{
    auto caption = [&](const QString &text) {
        if (Host.SetCaption)
            Host.SetCaption(text);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Kerja k;
    k.alat = &sdkFP;
    try {
        if (Host.SetEnabled)
            Host.SetEnabled(false);
        const QString ip = IPAddress.trimmed();
        const QString port = Port.trimmed();
        if (ip.isEmpty() || port.isEmpty()) {
            InfoMsg(QStringLiteral("Kesalahan terjadi, setting ulang device"));
            k.hasil.Hasil = THasilAmbilScan::AlamatKosong;
        } else {
            // The link is opened on the download's thread: one left open
            // here is closed first.
            if (FTerkoneksi)
                sdkFP.DeviceDisconnect();
            FTerkoneksi = false;
            k.ip = ip;
            k.port = port.toInt(&k.portSah);
            k.idDevice = IdDevice;
            const DbConnection *con = KyDB->FDBCon;
            k.host = con->HostName();
            k.dbPort = con->Port();
            k.user = con->User();
            k.password = con->Password();
            k.database = con->Database();
            k.server = KyDB->ServerTime();

            // The progress box: records read of the terminal's count, and
            // "Batal". It closes with this scope, whatever the end.
            QWidget *parent = qobject_cast<QWidget *>(Host.Sender);
            QProgressDialog box(parent);
            box.setObjectName(QStringLiteral("dlgUnduhScan"));
            box.setWindowTitle(QStringLiteral("Ambil Scan"));
            box.setLabelText(QStringLiteral("Menghubungi alat..."));
            box.setCancelButtonText(QStringLiteral("Batal"));
            box.setWindowModality(Qt::ApplicationModal);
            box.setAutoClose(false);
            box.setAutoReset(false);
            box.setMinimumDuration(0);
            box.setRange(0, 0);
            QObject::connect(&box, &QProgressDialog::canceled, &box, [&k, &box] {
                k.batal = true;
                box.setLabelText(QStringLiteral("Membatalkan..."));
            });
            box.show();
            QTimer tampil;
            tampil.setInterval(100);
            const auto perbarui = [&] {
                QString text;
                bool baru = false;
                {
                    std::lock_guard<std::mutex> lock(k.mutex);
                    baru = k.captionBaru;
                    text = k.caption;
                    k.captionBaru = false;
                }
                if (baru)
                    caption(text);
                const qint64 total = k.jumlah.load(), done = k.dibaca.load();
                if (total > 0 && !k.batal.load()) {
                    box.setRange(0, int(std::min<qint64>(total, std::numeric_limits<int>::max())));
                    box.setValue(int(std::min(done, total)));
                    box.setLabelText(QStringLiteral("Mengunduh data scan: %1 dari %2 data").arg(done).arg(total));
                    if (Host.OnProgress)
                        Host.OnProgress(done, total);
                }
            };
            QObject::connect(&tampil, &QTimer::timeout, &box, perbarui);
            tampil.start();
            QEventLoop loop;
            std::unique_ptr<QThread> thread(QThread::create([&k] { unduh(k); }));
            QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
            thread->start();
            // Input reaches only the progress box meanwhile (it is modal).
            loop.exec();
            thread->wait();
            tampil.stop();
            perbarui();
        }
    } catch (...) {
        k.lolos = std::current_exception();
    }
    FTerkoneksi = false;
    // The messages and reports of the download, in the order it gave them.
    for (const auto &f : k.sesudah) {
        try {
            f(Host);
        } catch (const std::exception &e) {
            if (!k.lolos)
                k.lolos = std::current_exception();
            else
                KyDB->HandleException(Host.Sender, e);
        }
    }
    try {
        if (Host.SetEnabled)
            Host.SetEnabled(true);
        caption(QStringLiteral("Ambil Scan"));
    } catch (...) {
        if (!k.lolos)
            k.lolos = std::current_exception();
    }
    QApplication::restoreOverrideCursor();
    if (k.lolos) {
        // A terminal failure outside the transfer is shown in Indonesian too.
        try {
            std::rethrow_exception(k.lolos);
        } catch (const EDeviceError &e) {
            throw std::runtime_error(AlasanAlat(e.Kind()).toStdString());
        }
    }
    return k.hasil;
}
