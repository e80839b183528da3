#include "AmbilScanDownload.h"

#include "AlatFinger.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KySQL.h"

#include "dbconnection.h"
#include "dberror.h"

#include "fingerdevice.h"

#include <QApplication>
#include <QDate>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

constexpr int kMesin = 1;
/// Scans per statement: large logs go in several statements of one
/// transaction, each well under the server's packet limit.
constexpr int kBatch = 20000;

/// Runs one closing step; the first error is kept for the caller, any later
/// one is shown at once so that none is lost (a lost database link, which
/// every later statement meets again, only once).
template<typename F>
void closingStep(std::exception_ptr &first, QObject *sender, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        if (!first)
            first = std::current_exception();
        else if (!LinkDatabaseHilang(e))
            KyDB->HandleException(sender, e);
    }
}

/// Stores the collected rows. scan_log's unique key on the scan decides what
/// is new: a scan read twice, stored before, or stored at the same time by
/// another client downloading the same terminal is stored once.
int simpanBatch(TKySQL &sql)
{
    if (sql.Rows.isEmpty())
        return 0;
    KyDB->ExecSQL(sql.GetSQL());
    sql.ClearRows();
    return KyDB->GetData(QStringLiteral("SELECT ROW_COUNT()"), ftInteger).toInt();
}

/// The server's number for a deadlock: two clients storing the same scans
/// at once (two computers downloading one terminal).
constexpr int kDeadlock = 1213;
/// How often a store that met a deadlock is run again.
constexpr int kCobaDeadlock = 4;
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

/// Stores the scans and the records set aside in one transaction. scan_log's
/// unique key decides what is new.
void simpan(const QList<Scan> &scans, const QList<Tolak> &tolak, const QVariant &IdDevice, TUnduhScan &Hasil)
{
    if (KyDB->GetData(QStringLiteral("select @@in_transaction"), ftInteger).toInt() == 0)
        KyDB->ExecSQL(QStringLiteral("START TRANSACTION"));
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
        if (sql.Rows.size() >= kBatch)
            Hasil.Disimpan += simpanBatch(sql);
    }
    Hasil.Disimpan += simpanBatch(sql);
    // Records that are no scan of an employee stay where a user can see
    // them, once each.
    const QString diambil = FormatDT(QStringLiteral("yyyy-mm-dd hh:nn:ss"), KyDB->ServerTime());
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
                      {{QStringLiteral("dev"), IdDevice},
                       {QStringLiteral("nomor"), nomor.left(50)},
                       {QStringLiteral("waktu"), t.waktu},
                       {QStringLiteral("diambil"), diambil},
                       {QStringLiteral("alasan"), alasan.left(200)},
                       {QStringLiteral("dev2"), IdDevice},
                       {QStringLiteral("nomor2"), nomor.left(50)},
                       {QStringLiteral("waktu2"), t.waktu}});
        Hasil.Disisihkan << QStringLiteral("%1 (%2)").arg(nomor, t.waktu);
    }
    KyDB->ExecSQL(QStringLiteral("COMMIT"));
}

/// Reads every record of the terminal, stores them in one transaction and
/// then clears the terminal, when it was locked for the read (Terkunci),
/// every record read is stored and its clock is near the computers'.
void transfer(IFingerDevice &sdkFP, bool Terkunci, const QVariant &IdDevice, const TAmbilScanHost &Host,
              TUnduhScan &Hasil)
{
    try {
        QList<Scan> scans;
        QList<Tolak> tolak;
        // A date-time after this is no scan yet: the computers' clocks (this
        // one, the server) plus a day of leeway for clocks that run apart.
        // The terminal's own clock never moves it: a terminal clock gone
        // astray is what it guards against. Compared as fields: a million
        // records, no time zone arithmetic each.
        const QDateTime sekarang = QDateTime::currentDateTime();
        const QDateTime server = KyDB->ServerTime();
        const QDateTime komputer = std::max(sekarang, server);
        const QDateTime batas = komputer.addDays(1);
        sdkFP.DeviceSetLatestTime(batas);
        auto setelahBatas = [&batas](const QDate &date, const QTime &time) {
            return date > batas.date() || (date == batas.date() && time > batas.time());
        };
        // The format's zero time: what an empty or misread record decodes to.
        const QDate awal(2000, 1, 1);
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
        // A terminal clock more than a day from both computers' clocks
        // stamps its scans wrong: they stay on the terminal until it is set.
        if (const std::optional<QDateTime> alat = sdkFP.DeviceGetTime(kMesin);
            alat && (*alat < std::min(sekarang, server).addSecs(-kJamAlatSelisihDetik)
                     || *alat > komputer.addSecs(kJamAlatSelisihDetik)))
            Hasil.JamAlat = FormatDT(QStringLiteral("dd/mm/yyyy hh:nn:ss"), *alat);
        // Two computers storing the same scans at once may deadlock on
        // scan_log's key: the server undoes one, which is run again.
        for (int coba = 1;; ++coba) {
            try {
                simpan(scans, tolak, IdDevice, Hasil);
                break;
            } catch (const std::exception &e) {
                if (!deadlock(e) || coba >= kCobaDeadlock)
                    throw;
                KyDB->ExecSQL(QStringLiteral("ROLLBACK"));
                QThread::msleep(ulong(100 * coba));
            }
        }
    } catch (const std::exception &e) {
        const bool hilang = LinkDatabaseHilang(e);
        try {
            KyDB->ExecSQL(QStringLiteral("ROLLBACK"));
        } catch (const std::exception &rollbackError) {
            if (!hilang && !LinkDatabaseHilang(rollbackError))
                KyDB->HandleException(Host.Sender, rollbackError);
        }
        // A server that went away is the caller's to handle (the timed
        // cycle waits for it); nothing was stored and nothing is cleared.
        if (hilang)
            throw;
        Hasil.Hasil = THasilAmbilScan::Gagal;
        Hasil.Disimpan = 0;
        Hasil.Disisihkan.clear();
        Hasil.TidakWajar.clear();
        Hasil.JamAlat.clear();
        if (Host.OnGagal)
            Host.OnGagal();
        const QString tidakDisimpan = QStringLiteral(".\r\nData scan tidak disimpan dan data di alat tidak dihapus.");
        if (const auto *alat = dynamic_cast<const EDeviceError *>(&e))
            WarningMsg(AlasanAlat(alat->Kind()) + tidakDisimpan);
        else if (deadlock(e))
            WarningMsg(QStringLiteral("Komputer lain sedang menyimpan data scan dari alat yang sama") + tidakDisimpan
                       + QStringLiteral(" Coba lagi sebentar lagi."));
        else
            KyDB->HandleException(Host.Sender, e);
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
    try {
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
    if (Hasil.Hasil == THasilAmbilScan::Selesai && Host.OnSelesai)
        Host.OnSelesai();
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
    TUnduhScan hasil;
    std::exception_ptr lolos;
    try {
        KyDB->ExecSQL(QStringLiteral("SET autocommit = 0"));
        if (Host.SetEnabled)
            Host.SetEnabled(false);
        const QString ip = IPAddress.trimmed();
        const QString port = Port.trimmed();
        if (ip.isEmpty() || port.isEmpty()) {
            InfoMsg(QStringLiteral("Kesalahan terjadi, setting ulang device"));
            hasil.Hasil = THasilAmbilScan::AlamatKosong;
        } else {
            if (!FTerkoneksi) {
                caption(QStringLiteral("Mengkoneksikan..."));
                bool ok = false;
                const int portNumber = port.toInt(&ok);
                bool diberitahu = false;
                try {
                    if (!ok) {
                        hasil.Alasan = AlasanAlat(DeviceFailure::BadAddress);
                        throw std::invalid_argument("port is not a number");
                    }
                    FTerkoneksi = sdkFP.DeviceConnect(ip, portNumber);
                    if (!FTerkoneksi)
                        hasil.Alasan = AlasanGagalKoneksi(sdkFP);
                    sdkFP.DeviceRegisterEvents(kMesin, 65535);
                } catch (const std::exception &) {
                    WarningMsg(QStringLiteral("gagal koneksi ke alat"));
                    diberitahu = true;
                }
                if (!FTerkoneksi && !diberitahu && Host.OnTidakTerkoneksi)
                    Host.OnTidakTerkoneksi(hasil.Alasan);
            }
            if (FTerkoneksi) {
                hasil.Alasan.clear();
                caption(QStringLiteral("Mengunduh..."));
                const bool terkunci = sdkFP.DeviceEnable(kMesin, false);
                transfer(sdkFP, terkunci, IdDevice, Host, hasil);
            }
        }
    } catch (...) {
        lolos = std::current_exception();
    }

    closingStep(lolos, Host.Sender, [&] { caption(QStringLiteral("Mengaktifkan...")); });
    closingStep(lolos, Host.Sender, [&] { sdkFP.DeviceEnable(kMesin, true); });
    closingStep(lolos, Host.Sender, [&] { caption(QStringLiteral("Disconecting...")); });
    closingStep(lolos, Host.Sender, [&] { sdkFP.DeviceDisconnect(); });
    FTerkoneksi = false;
    closingStep(lolos, Host.Sender, [&] {
        if (Host.SetEnabled)
            Host.SetEnabled(true);
        caption(QStringLiteral("Ambil Scan"));
    });
    QApplication::restoreOverrideCursor();
    closingStep(lolos, Host.Sender, [&] { KyDB->ExecSQL(QStringLiteral("SET autocommit = 1")); });
    if (lolos) {
        // A terminal failure outside the transfer is shown in Indonesian too.
        try {
            std::rethrow_exception(lolos);
        } catch (const EDeviceError &e) {
            throw std::runtime_error(AlasanAlat(e.Kind()).toStdString());
        }
    }
    return hasil;
}
