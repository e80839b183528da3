// The attendance engine's driver: the order of a run, what it reads at its
// start and what it writes at its end.

#include "HitungPresensi.h"
#include "PresensiLangkah.h"
#include "PresensiQuery.h"
#include "KyKunci.h"
#include "KyTransaction.h"

#include "dbconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

using namespace Presensi;
using namespace PresensiQuery;

Q_LOGGING_CATEGORY(lcPresensi, "ky.engine", QtWarningMsg)

namespace {

Detik Waktu(const QVariant &V)
{
    return V.isNull() ? kTanpaWaktu : V.toLongLong();
}

// Employees of a run sharing the day of their first new scan, below which
// their scans are read through the employee key.
constexpr int kKelompokKecil = 50;

// The Julian day of the server's day 0 (TO_DAYS counts from it).
constexpr qint64 kHariNolJulian = 1721060;

// A time as a statement literal; a day count from the server's day 0.
QString Teks(Detik T)
{
    if (T == kTanpaWaktu)
        return QStringLiteral("NULL");
    const QDate d = QDate::fromJulianDay(Hari(T) + kHariNolJulian);
    const int s = int(T - Detik(Hari(T)) * 86400);
    return QStringLiteral("'%1 %2:%3:%4'")
        .arg(d.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

const char *const kBarisKolom = "idkaryawan, to_days(tanggal), idshift, to_seconds(jadwalmasuk), to_seconds(jadwalpulang), "
                                "to_seconds(jammasuk), to_seconds(jampulang), hitungminlembur, makspindahshift, toleransi, "
                                "cast(nilailembur as char), cast(terlambat as char)";

const char *const kScanKolom = "s.idkaryawan, s.absen, to_days(s.tanggal), to_seconds(timestamp(s.tanggal, s.jam)), "
                                "s.masuk, s.pulang, s.proses";

Scan BacaScan(const QSqlQuery &q)
{
    Scan s;
    s.absen = q.value(1).toInt();
    s.hari = q.value(2).toInt();
    s.t = q.value(3).toLongLong();
    s.masuk = qint8(q.value(4).toInt());
    s.pulang = qint8(q.value(5).toInt());
    s.proses = qint8(q.value(6).toInt());
    return s;
}

Baris BacaBaris(const QSqlQuery &q)
{
    Baris b;
    b.hari = q.value(1).toInt();
    b.idshift = q.value(2).toInt();
    b.jadwalmasuk = Waktu(q.value(3));
    b.jadwalpulang = Waktu(q.value(4));
    b.jammasuk = Waktu(q.value(5));
    b.jampulang = Waktu(q.value(6));
    for (int i = 0; i < 5; ++i) {
        const QVariant v = q.value(7 + i);
        b.param[i] = v.isNull() ? QStringLiteral("NULL")
                     : i < 3   ? QString::number(v.toLongLong())
                               : QuoteStr(v.toString());
    }
    return b;
}

} // namespace

TPresensiEngine::TPresensiEngine(TPresensiMode Mode, QObject *parent)
    : QObject(parent), m_mode(Mode)
{
}

bool TPresensiEngine::HitungPresensi()
{
    m_tertunda.clear();
    // The window keeps painting and its timers run during a run: a run that
    // a timer would start meanwhile (the download cycle) waits for the next
    // turn instead of sharing the connection's transaction.
    static bool berjalan = false;
    if (berjalan)
        return false;
    berjalan = true;
    struct Selesai
    {
        ~Selesai() { berjalan = false; }
    } selesai;
    (void)selesai;

    // Every writer of the database's scans and attendance (a download, an
    // import, a restore on another computer) takes the database's lock for
    // its writing step; the run holds it until its end.
    TKyKunci kunci(TKyKunci::NamaDatabase(KyDB->FDBCon->Database()));
    if (!kunci.Ambil(kDetikTungguKunci)) {
        const QString siapa = kunci.Pemegang();
        // The timed engine runs again at the next cycle by itself: its
        // window says so on its label instead of a message box each cycle.
        // A run the user asked for is refused with a message.
        if (m_mode == pmTimed) {
            m_tertunda = QStringLiteral("Database sedang dipakai oleh %1 (restore atau pengambilan scan); "
                                        "proses presensi dicoba lagi pada siklus berikutnya.")
                             .arg(siapa);
            qCDebug(lcPresensi).noquote() << "run put off:" << m_tertunda;
            return false;
        }
        throw std::runtime_error(QStringLiteral("Database sedang dipakai oleh %1 (restore atau pengambilan scan); "
                                                "proses presensi tidak dijalankan, coba lagi nanti.")
                                     .arg(siapa)
                                     .toStdString());
    }

    // The server's time counted as its TO_SECONDS counts.
    const QDateTime sekarang = KyDB->ServerTime();
    m_sekarang = (sekarang.date().toJulianDay() - kHariNolJulian) * 86400 + sekarang.time().msecsSinceStartOfDay() / 1000;
    QElapsedTimer jam;
    jam.start();
    qCDebug(lcPresensi).noquote() << "run start:"
                                  << (m_mode == pmTimed ? QStringLiteral("timed,")
                                                        : QStringLiteral("review of employee %1,").arg(m_karyawan))
                                  << "server time" << sekarang.toString(Qt::ISODate);
    QList<int> tanpaJadwal;
    QList<int> semuaTanpaJadwal;
    QStringList mustahil;
    QStringList tanpaTanggal;
    // The run's statements name these indexes (outside the transaction: an
    // index change would end it).
    KyDB->EnsureAttendanceIndexes();
    TKyTransaction transaksi;
    try {
        PresensiLangkah::HapusBarisTanpaShift();
        PresensiLangkah::BukaScanKaryawanBaru(m_mode, m_karyawan);
        if (m_mode == pmTimed) {
            semuaTanpaJadwal = PresensiLangkah::KaryawanTanpaJadwal(&m_berjadwal);
            tanpaJadwal = PresensiLangkah::BelumDisebut(semuaTanpaJadwal, m_disebut);
            // Named now, they are not read again until their employee exists.
            PresensiLangkah::SisihkanTanpaKaryawan(semuaTanpaJadwal);
        }
        mustahil = PresensiLangkah::SisihkanTanggalMustahil(m_mode, m_karyawan);
        if (m_mode == pmTimed)
            tanpaTanggal = PresensiLangkah::TanggalTanpaJadwalBaru(m_tanggalDisebut, semuaTanpaJadwal);
        // Every new scan is classified afresh. Repeats merged into the scan
        // before them (proses 1 without a flag) stay merged; any other scan
        // without a flag becomes new again.
        // Written as the index ranges it means: the scans waiting without a
        // flag (0, 0, 0) are neither read nor locked.
        KyDB->ExecSQL(QStringLiteral("update scan_log force index (scan_log_proses) set masuk = 0, pulang = 0 "
                                     "where proses = 0 and (masuk <> 0 or (masuk = 0 and pulang <> 0))"));
        if (m_mode == pmTimed)
            // Set-aside strays (10 with a check-in flag) lie outside the
            // index ranges named here, so the run neither reads nor locks
            // those of past months.
            KyDB->ExecSQL(QStringLiteral("update scan_log force index (scan_log_proses) set proses = 0 "
                                         "where masuk = 0 and pulang = 0 and (proses < 0 or (proses > 1 and "
                                         "proses < 10) or proses > 10 or (proses = 10 and masuk = 0 and pulang = 0)) "
                                         "and tanggal >= '%1'")
                              .arg(QLatin1String(PresensiLangkah::kTanggalMungkin)));
        qCDebug(lcPresensi) << "checks:" << semuaTanpaJadwal.size() << "employees without lines,"
                            << mustahil.size() << "impossible dates set aside," << tanpaTanggal.size()
                            << "days without lines named," << jam.elapsed() << "ms";
        Muat();
        const int jumlah = int(m_karyawanList.size());
        if (lcPresensi().isDebugEnabled()) {
            qsizetype scans = 0;
            qsizetype lines = 0;
            for (const Pegawai &k : std::as_const(m_karyawanList)) {
                scans += k.scans.size();
                lines += k.lines.size();
            }
            qCDebug(lcPresensi) << "read:" << jumlah << "employees," << scans << "scans," << lines << "lines,"
                                << m_shift.size() << "shifts," << jam.elapsed() << "ms";
        }
        QList<int> jendela;
        for (int i = 0; i < jumlah; ++i) {
            Pegawai &k = m_karyawanList[i];
            // The rules first; where their result contradicts the schedule,
            // the employee's new scans are classified from the lines' own
            // windows instead.
            const Pegawai asal = k;
            Klasifikasi(k);
            FaseKepulangan(k);
            FaseKedatangan(k);
            if (BertentanganJadwal(k)) {
                const Pegawai aturan = k;
                k = asal;
                KlasifikasiJendela(k);
                PertahankanAturan(k, aturan);
                jendela << k.id;
            }
            // Whichever decided, one scan stays on one line: the line it
            // fits best keeps it.
            QVector<Detik> waktu;
            waktu.reserve(k.scans.size());
            for (const Scan &sc : std::as_const(k.scans))
                waktu << sc.t;
            SatuScanSatuBaris(k.lines, waktu);
            if (OnProgress)
                OnProgress(i + 1, jumlah);
        }
        qCDebug(lcPresensi).noquote() << QStringLiteral("classified: %1 employees by the rules, %2 from the lines' windows%3,")
                                                 .arg(jumlah - jendela.size())
                                                 .arg(jendela.size())
                                                 .arg(jendela.isEmpty() ? QString()
                                                                        : QStringLiteral(" (%1%2)").arg(
                                                                              Daftar(jendela.mid(0, 20)),
                                                                              jendela.size() > 20 ? QStringLiteral(", ...") : QString()))
                                      << jam.elapsed() << "ms";
        Simpan();
        qCDebug(lcPresensi) << "written:" << jam.elapsed() << "ms";
        PresensiLangkah::TutupBarisTerbuka(m_mode);
        PresensiLangkah::PerbaikiParameter(m_mode, m_karyawan);
        transaksi.Commit();
        qCDebug(lcPresensi) << "open lines closed, parameters repaired, committed:" << jam.elapsed() << "ms";
    } catch (...) {
        qCDebug(lcPresensi) << "run failed, rolled back:" << jam.elapsed() << "ms";
        m_karyawanList.clear();
        m_tetap.clear();
        throw;
    }
    // Given back before any message: a message box waits for the user.
    kunci.Lepas();
    if (m_mode == pmTimed)
        IngatMenunggu();
    m_karyawanList.clear();
    m_shift.clear();
    // Named after the transaction: the warning waits for the user.
    PresensiLangkah::SebutTanpaJadwal(tanpaJadwal);
    PresensiLangkah::SebutTanggalMustahil(mustahil);
    // Scans still waiting on a day off of an employee with lines.
    const QStringList libur = m_mode == pmTimed ? PresensiLangkah::HariLiburBaru(m_liburDisebut, semuaTanpaJadwal, m_tanggalDisebut)
                                                : QStringList();
    PresensiLangkah::SebutTanggalTanpaJadwal(tanpaTanggal, libur);
    return true;
}

// Reads the run's data: the employees with new scans, their scans from the
// day before their first new scan on, the scans stored after those, the last
// check-in stored before them (a check-out pairs with it), their lines from
// two days before, every shift.
void TPresensiEngine::Muat()
{
    m_karyawanList.clear();
    m_shift.clear();
    {
        QSqlQuery q = Baca(QStringLiteral(
            "select idshift, iddepartemen, time_to_sec(jammulai), time_to_sec(jamselesai), ifnull(lewathari, 0), "
            "ifnull(hitungminlembur, 0), ifnull(makspindahshift, 0), ifnull(toleransi, 0), "
            "cast(ifnull(nilailembur, 0) as char), cast(ifnull(terlambat, 0) as char) from att_shift"));
        while (q.next()) {
            Shift s;
            s.idshift = q.value(0).toInt();
            s.iddepartemen = q.value(1).isNull() ? kTanpaDept : q.value(1).toInt();
            s.mulai = q.value(2).isNull() ? -1 : q.value(2).toInt();
            s.selesai = q.value(3).isNull() ? -1 : q.value(3).toInt();
            s.lewathari = q.value(4).toInt() == 1;
            s.param.hitungminlembur = q.value(5).toInt();
            s.param.makspindahshift = q.value(6).toInt();
            s.param.toleransi = q.value(7).toInt();
            s.param.nilailembur = q.value(8).toString();
            s.param.terlambat = q.value(9).toString();
            m_shift.insert(s.idshift, s);
        }
    }

    QString where = QStringLiteral("proses = 0 and masuk = 0 and pulang = 0");
    where += m_mode == pmTimed ? QStringLiteral(" and idkaryawan <> 0") : QStringLiteral(" and idkaryawan = %1").arg(m_karyawan);
    QList<int> ids;
    QList<int> hariAwal;
    // Per employee, the first new scan and a mark of the set of new scans
    // (their number, sum and exclusive or of their row numbers), all from the
    // new scans' index.
    QHash<int, Menunggu> menunggu;
    {
        QSqlQuery q = Baca(QStringLiteral("select idkaryawan, to_days(min(tanggal)), "
                                          "to_seconds(min(timestamp(tanggal, jam))), count(*), sum(absen), "
                                          "bit_xor(absen) from scan_log force index (scan_log_proses) where %1 "
                                          "group by idkaryawan order by idkaryawan")
                               .arg(where));
        while (q.next()) {
            ids << q.value(0).toInt();
            hariAwal << q.value(1).toInt();
            if (m_mode == pmTimed)
                menunggu.insert(ids.constLast(), Menunggu{q.value(1).toInt(), q.value(2).toLongLong(),
                                                          {q.value(3).toLongLong(), q.value(4).toLongLong(),
                                                           q.value(5).toLongLong()}});
        }
    }
    if (ids.isEmpty()) {
        m_tetap.clear();
        return;
    }
    if (m_mode == pmTimed) {
        const QSet<int> tetap = TetapMenunggu(menunggu);
        for (qsizetype i = ids.size() - 1; i >= 0; --i)
            if (tetap.contains(ids.at(i))) {
                ids.removeAt(i);
                hariAwal.removeAt(i);
            }
        if (ids.isEmpty())
            return;
    }
    QHash<int, int> pos;
    m_karyawanList.resize(ids.size());
    // Employees by the day of their first new scan: each is read from the
    // day before it, whatever the others wait for.
    QMap<int, QList<int>> perHari;
    for (int i = 0; i < ids.size(); ++i) {
        m_karyawanList[i].id = ids.at(i);
        m_karyawanList[i].barisDari = hariAwal.at(i) - 2;
        pos.insert(ids.at(i), i);
        perHari[hariAwal.at(i)] << ids.at(i);
    }
    for (const QString &bagian : DaftarBagian(ids)) {
        QSqlQuery q = Baca(QStringLiteral("select k.idkaryawan, ifnull(k.iddept, 0), j.iddepartemen from mst_karyawan k "
                                          "left join mst_jabatan j on j.idjabatan = k.idjabatan "
                                          "where k.idkaryawan in (%1)")
                               .arg(bagian));
        while (q.next()) {
            Pegawai &k = m_karyawanList[pos.value(q.value(0).toInt())];
            k.iddept = q.value(1).toInt();
            k.deptJabatan = q.value(2).isNull() ? kTanpaDept : q.value(2).toInt();
        }
    }

    const QString scanKolom = QLatin1String(kScanKolom);
    for (auto g = perHari.cbegin(); g != perHari.cend(); ++g) {
        const int dari = g.key() - 1;
        const QStringList daftar = DaftarBagian(g.value());
        int absenAwal = INT_MAX;
        auto tambahScan = [&](QSqlQuery &q) {
            while (q.next()) {
                const Scan s = BacaScan(q);
                m_karyawanList[pos.value(q.value(0).toInt())].scans.append(s);
                absenAwal = std::min(absenAwal, s.absen);
            }
        };
        // A few employees reading from an older day go through their own
        // key; the many reading the recent days through the date.
        const QLatin1String indeks(g.value().size() < kKelompokKecil ? "scan_log_cek" : "scan_log_tanggal");
        for (const QString &bagian : daftar) {
            QSqlQuery q = Baca(QStringLiteral("select %1 from scan_log s force index (%4) "
                                              "where s.tanggal >= from_days(%2) "
                                              "and s.idkaryawan in (%3)")
                                   .arg(scanKolom)
                                   .arg(dari)
                                   .arg(bagian, indeks));
            tambahScan(q);
        }
        if (absenAwal != INT_MAX) {
            const int batas = absenAwal;
            // Older days stored after the first scan read (an import of an
            // old file): they lie between the scans read in storage order.
            for (const QString &bagian : daftar) {
                QSqlQuery q = Baca(QStringLiteral("select %1 from scan_log s where s.absen >= %2 "
                                                  "and s.tanggal < from_days(%3) and s.idkaryawan in (%4)")
                                       .arg(scanKolom)
                                       .arg(batas)
                                       .arg(dari)
                                       .arg(bagian));
                tambahScan(q);
            }
        }
        for (int id : g.value())
            m_karyawanList[pos.value(id)].absenAwal = absenAwal;
        for (const QString &bagian : daftar) {
            QSqlQuery q = Baca(QStringLiteral("select %1 from att_jadwal_log force index (PRIMARY) where tanggal >= from_days(%2) "
                                              "and idkaryawan in (%3) order by idkaryawan, tanggal, idshift")
                                   .arg(QLatin1String(kBarisKolom))
                                   .arg(dari - 1)
                                   .arg(bagian));
            while (q.next())
                m_karyawanList[pos.value(q.value(0).toInt())].lines.append(BacaBaris(q));
        }
    }
    for (Pegawai &k : m_karyawanList)
        std::sort(k.scans.begin(), k.scans.end(), [](const Scan &a, const Scan &b) { return a.absen < b.absen; });

}

// The employees of the timed engine whose new scans would all be left new
// by the classification, so that a run would change nothing of theirs: no
// scan of theirs is a repeat of another one, and none can find a line. A
// scan finds none when no line the run would read (from two days before the
// employee's first new scan) starts or ends at or after the employee's first
// new scan, and, for a scan after a check-out of its day, its day has no
// line. Such employees are not read at all: a run after a download without
// new scans of theirs does not read again, employee by employee, the scans
// waiting for lines that are not there yet.
//
// An employee found waiting keeps the mark of those new scans: while they
// are the same and no line of theirs is dated on or after their first
// waiting day, the next runs look at their lines only (one entry) and not at
// their scans again.
QSet<int> TPresensiEngine::TetapMenunggu(const QHash<int, Menunggu> &Baru)
{
    const QString baru = QStringLiteral("w.proses = 0 and w.masuk = 0 and w.pulang = 0 and w.idkaryawan <> 0");
    const QString waktu = QStringLiteral("timestamp(w.tanggal, w.jam)");
    QList<int> urut = Baru.keys();
    std::sort(urut.begin(), urut.end());
    QSet<int> out(urut.cbegin(), urut.cend());
    // Found waiting before with the same new scans.
    QSet<int> dikenal;
    for (int id : std::as_const(urut)) {
        const auto t = m_tetap.constFind(id);
        if (t != m_tetap.cend() && t->tanda == Baru.value(id).tanda)
            dikenal.insert(id);
    }
    {
        // Through the lines' key, one line of the employee from two days
        // before the first new scan's day on that starts or ends at or after
        // that scan. Each look stops at the first such line, so scans waiting
        // since long ago cost no more than recent ones: the lines in between
        // are not read. For an employee found waiting before, also a line
        // dated on or after that day: with it, the employee is read again.
        const QSet<int> adaBaris = DitemukanPerId(urut, [&Baru, &dikenal](int Id) {
            const Menunggu m = Baru.value(Id);
            return QStringLiteral("select idkaryawan from att_jadwal_log force index (PRIMARY) "
                                  "where idkaryawan = %1 and tanggal >= from_days(%2) "
                                  "and (jadwalmasuk >= %3 or jadwalpulang >= %3%4) limit 1")
                .arg(Id)
                .arg(m.hari - 2)
                .arg(Teks(m.waktu), dikenal.contains(Id) ? QStringLiteral(" or tanggal >= from_days(%1)").arg(m.hari)
                                                         : QString());
        });
        for (int id : adaBaris)
            out.remove(id);
    }
    QList<int> calon;
    for (int id : std::as_const(urut))
        if (out.contains(id) && !dikenal.contains(id))
            calon << id;
    // Repeats: a scan of the employee at most kDetikUlangan before (times of
    // day stay inside their day: it lies on the same day or the one before).
    // After a check-out of the same day: the day's lines.
    const QString ulangan = QStringLiteral(
        "select straight_join distinct w.idkaryawan from scan_log w force index (scan_log_proses) "
        "join scan_log o force index (scan_log_cek) on o.idkaryawan = w.idkaryawan and o.tanggal = %5 "
        "where %1 and w.idkaryawan in (%3) and o.absen <> w.absen "
        "and timestamp(o.tanggal, o.jam) between %2 - interval %4 second and %2 "
        "and (timestamp(o.tanggal, o.jam) < %2 or o.absen < w.absen)");
    for (const QString &bagian : DaftarBagian(calon)) {
        QSqlQuery q = Baca(
            ulangan.arg(baru, waktu, bagian).arg(kDetikUlangan).arg(QStringLiteral("w.tanggal"))
            + QStringLiteral(" union ")
            + ulangan.arg(baru, waktu, bagian).arg(kDetikUlangan).arg(QStringLiteral("w.tanggal - interval 1 day"))
            + QStringLiteral(" union select straight_join distinct w.idkaryawan from scan_log w force index "
                             "(scan_log_proses) join scan_log o force index (scan_log_cek) on o.idkaryawan = "
                             "w.idkaryawan and o.tanggal = w.tanggal join att_jadwal_log j on j.idkaryawan = "
                             "w.idkaryawan and j.tanggal = w.tanggal where %1 and w.idkaryawan in (%2) "
                             "and o.pulang = 1 and o.absen < w.absen")
                  .arg(baru, bagian));
        while (q.next())
            out.remove(q.value(0).toInt());
    }
    m_tetap.clear();
    for (int id : std::as_const(out))
        m_tetap.insert(id, Baru.value(id));
    return out;
}

// The employees this run read and left with new scans: the classification
// found no line for those scans and no scan they repeat, so the next run
// need not look at them again while they stay the same (see TetapMenunggu).
void TPresensiEngine::IngatMenunggu()
{
    for (const Pegawai &k : std::as_const(m_karyawanList)) {
        Menunggu m;
        qint64 jumlah = 0;
        for (const Scan &s : k.scans) {
            if (s.proses != 0 || s.masuk != 0 || s.pulang != 0)
                continue;
            if (jumlah == 0 || s.t < m.waktu) {
                m.hari = s.hari;
                m.waktu = s.t;
            }
            ++jumlah;
            m.tanda[1] += s.absen;
            m.tanda[2] ^= s.absen;
        }
        m.tanda[0] = jumlah;
        if (jumlah > 0)
            m_tetap.insert(k.id, m);
    }
}

void TPresensiEngine::MuatScanSebelumnya(Pegawai &K)
{
    if (K.scanSebelumnya)
        return;
    K.scanSebelumnya = true;
    // The last check-in and the last check-out stored before the scans read:
    // a check-out with no flagged scan read before it pairs with that
    // check-in unless that check-out follows it.
    for (const char *flag : {"masuk", "pulang"}) {
        QSqlQuery q = Baca(QStringLiteral("select %1 from scan_log s where s.absen = (select max(absen) from scan_log "
                                          "where idkaryawan = %2 and %3 = 1 and absen < %4) and s.idkaryawan = %2")
                               .arg(QLatin1String(kScanKolom))
                               .arg(K.id)
                               .arg(QLatin1String(flag))
                               .arg(K.absenAwal));
        while (q.next()) {
            const Scan s = BacaScan(q);
            if (std::none_of(K.scans.cbegin(), K.scans.cend(), [&s](const Scan &o) { return o.absen == s.absen; }))
                K.scans.insert(std::lower_bound(K.scans.begin(), K.scans.end(), s,
                                                [](const Scan &a, const Scan &b) { return a.absen < b.absen; }),
                               s);
        }
    }
}

void TPresensiEngine::MuatBaris(Pegawai &K, int DariHari, int SampaiHari)
{
    QVector<Baris> lama;
    QSqlQuery q = Baca(QStringLiteral("select %1 from att_jadwal_log where idkaryawan = %2 and tanggal >= from_days(%3) "
                                      "and tanggal <= from_days(%4) order by tanggal, idshift")
                           .arg(QLatin1String(kBarisKolom))
                           .arg(K.id)
                           .arg(DariHari)
                           .arg(SampaiHari));
    while (q.next())
        lama.append(BacaBaris(q));
    K.lines = lama + K.lines;
}

void TPresensiEngine::PastikanBaris(Pegawai &K, int Hari)
{
    // The lookups around a day reach the day before it (an overnight line).
    if (Hari - 1 < K.barisDari) {
        MuatBaris(K, Hari - 1, K.barisDari - 1);
        K.barisDari = Hari - 1;
    }
}

const Shift *TPresensiEngine::ShiftById(int IdShift) const
{
    auto it = m_shift.constFind(IdShift);
    return it == m_shift.constEnd() ? nullptr : &it.value();
}

Parameter TPresensiEngine::MuatParameter(int IdShift) const
{
    const Shift *s = ShiftById(IdShift);
    return s ? s->param : Parameter();
}

Parameter TPresensiEngine::MuatParameter(int IdDepartemen, int IdShift) const
{
    const Shift *s = ShiftById(IdShift);
    return s && s->iddepartemen == IdDepartemen ? s->param : Parameter();
}

// Writes the changed flags and lines, a few statements for the whole run.
void TPresensiEngine::Simpan()
{
    QHash<int, QList<int>> perFlag;
    for (const Pegawai &k : m_karyawanList)
        for (const Scan &s : k.scans)
            if (s.ubah)
                perFlag[s.masuk * 10000 + s.pulang * 100 + s.proses] << s.absen;
    // The counts are made only when they are logged: the run walks every
    // line once more for them.
    if (lcPresensi().isDebugEnabled()) {
        qsizetype flagged = 0;
        for (const QList<int> &all : std::as_const(perFlag))
            flagged += all.size();
        qsizetype changed = 0;
        for (const Pegawai &k : std::as_const(m_karyawanList))
            changed += std::count_if(k.lines.cbegin(), k.lines.cend(), [](const Baris &b) { return b.ubah; });
        qCDebug(lcPresensi) << "writing:" << flagged << "scan flags," << changed << "lines";
    }
    for (auto it = perFlag.cbegin(); it != perFlag.cend(); ++it) {
        const QList<int> &all = it.value();
        for (qsizetype i = 0; i < all.size(); i += 2000)
            KyDB->ExecSQL(QStringLiteral("update scan_log set masuk = %1, pulang = %2, proses = %3 where absen in (%4)")
                              .arg(it.key() / 10000)
                              .arg(it.key() / 100 % 100)
                              .arg(it.key() % 100)
                              .arg(Daftar(all.mid(i, 2000))));
    }

    QStringList rows;
    auto kirim = [&rows]() {
        if (rows.isEmpty())
            return;
        KyDB->ExecSQL(QStringLiteral("insert into presensi_hasil values ") + rows.join(QLatin1Char(',')));
        rows.clear();
    };
    bool ada = false;
    for (const Pegawai &k : m_karyawanList) {
        for (const Baris &b : k.lines) {
            if (!b.ubah)
                continue;
            if (!ada) {
                KyDB->DropWorkTable(QStringLiteral("presensi_hasil"));
                KyDB->ExecSQL(QStringLiteral(
                    "create temporary table presensi_hasil (idkaryawan int(11) not null, tanggal date not null, "
                    "idshift int(11) not null, jammasuk datetime, jampulang datetime, hitungminlembur int(11), "
                    "makspindahshift int(11), toleransi int(11), nilailembur decimal(19,4), terlambat decimal(19,4), "
                    "primary key (idkaryawan, tanggal, idshift))"));
                ada = true;
            }
            rows << QStringLiteral("(%1, from_days(%2), %3, %4, %5, %6, %7, %8, %9, %10)")
                        .arg(k.id)
                        .arg(b.hari)
                        .arg(b.idshift)
                        .arg(Teks(b.jammasuk), Teks(b.jampulang), b.param[0], b.param[1], b.param[2], b.param[3],
                             b.param[4]);
            if (rows.size() >= 1000)
                kirim();
        }
    }
    if (!ada)
        return;
    kirim();
    KyDB->ExecSQL(QStringLiteral(
        "update att_jadwal_log a join presensi_hasil h on h.idkaryawan = a.idkaryawan and h.tanggal = a.tanggal "
        "and h.idshift = a.idshift set a.jammasuk = h.jammasuk, a.jampulang = h.jampulang, "
        "a.hitungminlembur = h.hitungminlembur, a.makspindahshift = h.makspindahshift, a.toleransi = h.toleransi, "
        "a.nilailembur = h.nilailembur, a.terlambat = h.terlambat"));
    KyDB->DropWorkTable(QStringLiteral("presensi_hasil"));
}

std::function<void(int, int)> KemajuanPadaLabel(QLabel *Label)
{
    QPointer<QLabel> label(Label);
    return [label](int Selesai, int Jumlah) {
        if (label)
            label->setText(QStringLiteral("%1 dari %2").arg(Selesai).arg(Jumlah));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
