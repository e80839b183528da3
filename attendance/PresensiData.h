#pragma once

// What one run of the attendance engine holds in memory: the scans and the
// schedule lines of the employees it works on, and every shift. Times are
// whole seconds counted as the server's TO_SECONDS counts them, days as its
// TO_DAYS, so that a day is a time divided by 86,400 and the values travel
// between the server and the engine without any calendar arithmetic.

#include <QHash>
#include <QString>
#include <QVector>
#include <climits>
#include <cstdint>

namespace Presensi {

using Detik = qint64;
/// A missing (NULL) date-time: compares false with everything below.
constexpr Detik kTanpaWaktu = std::numeric_limits<qint64>::min();
/// A missing (NULL) department: equal to no department id.
constexpr int kTanpaDept = INT_MIN;

inline int Hari(Detik T)
{
    return int(T / 86400);
}

/// Whole minutes of the server's HOUR(TIMEDIFF(a, b))*60 + MINUTE(TIMEDIFF(a, b)):
/// the size of the difference, capped where TIMEDIFF saturates (838:59:59).
inline int MenitSelisih(Detik A, Detik B)
{
    Detik d = A > B ? A - B : B - A;
    if (d > 838 * 3600 + 59 * 60 + 59)
        d = 838 * 3600 + 59 * 60 + 59;
    return int(d / 60);
}

/// The five shift parameters a line receives, as the statement texts that
/// write them (NULL where a line has none).
struct Parameter
{
    int hitungminlembur = 0;
    int makspindahshift = 0;
    int toleransi = 0;
    QString nilailembur = QStringLiteral("0");
    QString terlambat = QStringLiteral("0");
};

struct Scan
{
    int absen = 0;
    int hari = 0;
    Detik t = 0;
    qint8 masuk = 0;
    qint8 pulang = 0;
    qint8 proses = 0;
    /// Flags changed by this run: written back at its end.
    bool ubah = false;
};

struct Baris
{
    int hari = 0;
    int idshift = 0;
    Detik jadwalmasuk = kTanpaWaktu;
    Detik jadwalpulang = kTanpaWaktu;
    Detik jammasuk = kTanpaWaktu;
    Detik jampulang = kTanpaWaktu;
    /// hitungminlembur, makspindahshift, toleransi, nilailembur, terlambat
    /// as SQL literals ("NULL" for none).
    QString param[5];
    bool ubah = false;
};

struct Shift
{
    int idshift = 0;
    int iddepartemen = kTanpaDept;
    /// Start and end as seconds of the day, -1 when missing.
    int mulai = -1;
    int selesai = -1;
    bool lewathari = false;
    Parameter param;
};

struct Pegawai
{
    int id = 0;
    /// mst_karyawan.iddept, 0 when the employee is not on file or has none.
    int iddept = 0;
    /// The department of the employee's position (kTanpaDept when none).
    int deptJabatan = kTanpaDept;
    /// Ordered by absen.
    QVector<Scan> scans;
    /// Ordered by day, then shift (the table's key order).
    QVector<Baris> lines;
    /// Lines are loaded from this day on.
    int barisDari = 0;
    /// The last check-in and check-out before the scans read are loaded.
    bool scanSebelumnya = false;
    /// The lowest scan number read for the employee: every scan of theirs
    /// stored from it on was read.
    int absenAwal = INT_MAX;
};

/// The line's scheduled start and end make a window (both known, the end
/// after the start).
inline bool AdaJendela(const Baris &B)
{
    return B.jadwalmasuk != kTanpaWaktu && B.jadwalpulang != kTanpaWaktu && B.jadwalpulang > B.jadwalmasuk;
}

/// A departure filled in from the scheduled end gives way to any real one;
/// otherwise a line takes a later departure.
inline bool PulangTerakhir(const Baris &B, Detik T)
{
    return B.jampulang == kTanpaWaktu || (B.jadwalpulang != kTanpaWaktu && B.jampulang == B.jadwalpulang)
           || T > B.jampulang;
}

/// A new scan within Detik seconds after another scan of the employee (or at
/// the same time and stored later) is that scan repeated: it is merged into
/// it (processed without a flag).
inline bool GabungUlangan(const Pegawai &K, Scan &S, int Detik)
{
    for (const Scan &o : K.scans)
        if (o.absen != S.absen && o.t >= S.t - Detik && o.t <= S.t && (o.t < S.t || o.absen < S.absen)) {
            S.proses = 1;
            S.ubah = true;
            return true;
        }
    return false;
}

/// Writes the shift's five parameters into the line.
void SetParameter(Baris &B, const Parameter &P);

} // namespace Presensi
