// The first stage of an engine run: every new scan becomes a check-in or a
// check-out, judged from the employee's lines and from the employee's other
// scans of the same and of the previous day. A scan a few minutes after
// another one is the same scan repeated and is merged into it; a scan for
// which no line is found stays new until a line exists.

#include "HitungPresensi.h"

#include <algorithm>

using namespace Presensi;


void TPresensiEngine::Klasifikasi(Pegawai &K)
{
    // The new scans in the order of their day and time.
    QVector<int> urut;
    for (int i = 0; i < K.scans.size(); ++i) {
        const Scan &s = K.scans.at(i);
        if (s.proses == 0 && s.masuk == 0 && s.pulang == 0)
            urut << i;
    }
    std::sort(urut.begin(), urut.end(), [&K](int a, int b) {
        const Scan &x = K.scans.at(a);
        const Scan &y = K.scans.at(b);
        if (x.hari != y.hari)
            return x.hari < y.hari;
        if (x.t != y.t)
            return x.t < y.t;
        return x.absen < y.absen;
    });

    for (int i : urut) {
        Scan &s = K.scans[i];
        // Flagged meanwhile as the check-out of an overnight shift.
        if (s.proses != 0 || s.masuk != 0 || s.pulang != 0)
            continue;
        if (GabungUlangan(K, s, kDetikUlangan))
            continue;
        const TFaktaScan f = FaktaScan(K, s);
        const TKeputusanScan k = PutuskanScan(f);
        if (k.TanpaBaris)
            continue;
        (k.Pulang ? s.pulang : s.masuk) = 1;
        s.ubah = true;
        if (k.PasangkanBesok) {
            // The overnight shift's check-out is the first scan of the next day.
            Scan *besok = nullptr;
            for (Scan &o : K.scans)
                if (o.hari == s.hari + 1 && (!besok || o.absen < besok->absen))
                    besok = &o;
            if (besok) {
                besok->pulang = 1;
                besok->ubah = true;
            }
        }
    }
}

TFaktaScan TPresensiEngine::FaktaScan(const Pegawai &K, const Scan &S)
{
    TFaktaScan f;
    const Detik t = S.t;
    const int d = S.hari;
    const Baris *ditemukan = nullptr;
    auto ambil = [&](const Baris *b) {
        ditemukan = b;
        f.Shift = b ? b->idshift : 0;
        const Shift *sh = b ? ShiftById(b->idshift) : nullptr;
        f.LewatHari = sh && sh->lewathari;
        const int panjang = sh && sh->mulai >= 0 && sh->selesai >= 0 ? std::abs(sh->selesai - sh->mulai) / 60 : 0;
        f.BatasMenit = panjang + 300;
    };

    // The line found for the scan: the next line to start (in the table's
    // key order); after a check-out of the same day, the line holding the
    // scan.
    {
        const Baris *b = nullptr;
        for (const Baris &l : K.lines)
            if (l.jadwalmasuk != kTanpaWaktu && l.jadwalmasuk >= t) {
                b = &l;
                break;
            }
        ambil(b);
    }
    const bool pulangSebelum = std::any_of(K.scans.cbegin(), K.scans.cend(), [&](const Scan &o) {
        return o.hari == d && o.pulang == 1 && o.absen < S.absen;
    });
    if (pulangSebelum) {
        const Baris *b = nullptr;
        for (const Baris &l : K.lines)
            if (l.jadwalmasuk != kTanpaWaktu && l.jadwalpulang != kTanpaWaktu && l.jadwalmasuk <= t && t <= l.jadwalpulang) {
                b = &l;
                break;
            }
        // Past the end of every line: the day's line that started last, so
        // that a departure after a break is still taken as one.
        if (!b)
            for (const Baris &l : K.lines)
                if (l.hari == d && l.jadwalmasuk != kTanpaWaktu && l.jadwalmasuk <= t
                    && (!b || l.jadwalmasuk > b->jadwalmasuk))
                    b = &l;
        ambil(b);
    }
    if (f.Shift == 0) {
        int shift = 0;
        bool ada = false;
        for (const Baris &l : K.lines)
            if (l.hari == d && l.jadwalmasuk != kTanpaWaktu && l.jadwalmasuk > t && (!ada || l.idshift < shift)) {
                shift = l.idshift;
                ada = true;
            }
        f.Shift = shift;
    }

    // The day's history up to the scan.
    for (const Scan &o : K.scans) {
        if (o.hari != d || o.t > t)
            continue;
        if (o.masuk == 1)
            f.LastIn = std::max(f.LastIn, o.absen);
        if (o.pulang == 1)
            f.LastOut = std::max(f.LastOut, o.absen);
    }
    if (f.LastIn > 0 || f.Shift == 0)
        return f;

    // The first scan of its day: what the previous day left open.
    const Scan *masukKemarin = nullptr;
    for (const Scan &o : K.scans) {
        if (o.masuk == 1 && o.hari == d - 1 && (!masukKemarin || o.absen > masukKemarin->absen))
            masukKemarin = &o;
        if (o.pulang == 1 && o.hari == d)
            f.AdaPulangHariIni = true;
    }
    f.MasukKemarin = masukKemarin ? masukKemarin->absen : 0;
    if (f.LewatHari) {
        const Detik mulai = ditemukan ? ditemukan->jadwalmasuk : kTanpaWaktu;
        f.MalamKemarinDekat = mulai != kTanpaWaktu && std::any_of(K.lines.cbegin(), K.lines.cend(), [&](const Baris &l) {
            return l.hari == d - 1 && l.jadwalpulang != kTanpaWaktu && Hari(l.jadwalpulang) == d
                   && t - l.jadwalpulang < mulai - t;
        });
        return f;
    }
    if (!masukKemarin)
        return f;
    f.AdaPulangKemarinSesudahnya = std::any_of(K.scans.cbegin(), K.scans.cend(), [&](const Scan &o) {
        return o.pulang == 1 && o.hari == d - 1 && o.absen > f.MasukKemarin;
    });
    f.MenitDariMasukKemarin = MenitSelisih(t, masukKemarin->t);
    f.AdaPulangDiAntara = std::any_of(K.scans.cbegin(), K.scans.cend(), [&](const Scan &o) {
        return o.pulang == 1 && o.absen >= f.MasukKemarin && o.absen <= S.absen;
    });
    f.AdaShiftLewatHariHariIni = std::any_of(K.lines.cbegin(), K.lines.cend(), [&](const Baris &l) {
        const Shift *sh = l.hari == d ? ShiftById(l.idshift) : nullptr;
        return sh && sh->lewathari;
    });
    return f;
}
