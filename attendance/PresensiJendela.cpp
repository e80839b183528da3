// Classification from the lines' own windows, for an employee whose result
// under the rules contradicts the schedule. Every line is judged on its own:
// its arrival is the first scan from two hours before its start up to the
// middle of the line, its departure the last scan from that middle up to an
// hour and a half after its end; the scans between (repeats, breaks) change
// neither. When several lines could take the same scans (every shift of the
// department on the roster every day), the line they fit best takes them:
// arrival nearest its start, departure nearest its end. Between two lines
// (a split day), two scans ten minutes or more apart are the first line's
// departure and the second's arrival, whichever of the two lines' other
// scans is missing. A mistake on one day cannot carry into the next, since
// no decision looks at another day's.

#include "HitungPresensi.h"

#include <algorithm>

using namespace Presensi;

namespace {

// The cost of a missing arrival or departure: a line with both scans within
// its windows always fits better than one with a single scan.
constexpr Detik kTanpaPasangan = 4 * 3600;

Detik Tengah(const Baris &B)
{
    return B.jadwalmasuk + (B.jadwalpulang - B.jadwalmasuk) / 2;
}

bool DalamJendela(const Baris &B, Detik T)
{
    return AdaJendela(B) && T >= B.jadwalmasuk - kDetikSebelumMulai && T <= B.jadwalpulang + kDetikSesudahAkhir;
}

// Arriving late or leaving early fits worse than arriving early or staying
// on: a scan just before a start is an arrival, one just after an end a
// departure.
Detik JarakMasuk(const Baris &B, Detik T)
{
    return T <= B.jadwalmasuk ? B.jadwalmasuk - T : 2 * (T - B.jadwalmasuk);
}

Detik JarakPulang(const Baris &B, Detik T)
{
    return T >= B.jadwalpulang ? T - B.jadwalpulang : 2 * (B.jadwalpulang - T);
}

// A scan in the first half of a line that no later scan of the line
// follows is no break: the employee left early. It lies after the line's
// start and well after the arrival (a repeat of the arrival is none).
constexpr Detik kDetikPulangAwal = 3600;

bool PulangAwal(const Baris &B, Detik Masuk, Detik T)
{
    return Masuk != kTanpaWaktu && T > B.jadwalmasuk && T - Masuk >= kDetikPulangAwal;
}

// An arrival scanned again (a finger that did not read at once) lies
// within ten minutes of the first scan.
constexpr Detik kDetikMasukLagi = 10 * 60;

bool Baru(const Scan &S)
{
    return S.proses == 0 && S.masuk == 0 && S.pulang == 0;
}


// A line the run wrote whose times contradict its schedule: a departure
// without an arrival, an arrival outside the first half of the line (from
// its early window on), a departure outside its second half (up to its late
// window), over 20 hours, or ending before it begins.
bool BarisBertentangan(const Baris &b)
{
    if (!b.ubah || !AdaJendela(b))
        return false;
    const bool masuk = b.jammasuk != kTanpaWaktu;
    const bool pulang = b.jampulang != kTanpaWaktu && b.jampulang != b.jadwalpulang;
    if (!masuk && pulang)
        return true;
    if (masuk && (b.jammasuk < b.jadwalmasuk - kDetikSebelumMulai || b.jammasuk >= Tengah(b)))
        return true;
    if (pulang && (b.jampulang < Tengah(b) || b.jampulang > b.jadwalpulang + kDetikSesudahAkhir))
        return true;
    return masuk && b.jampulang != kTanpaWaktu && (b.jampulang < b.jammasuk || b.jampulang - b.jammasuk > 20 * 3600);
}

} // namespace

bool TPresensiEngine::BertentanganJadwal(const Pegawai &K) const
{
    if (std::any_of(K.lines.cbegin(), K.lines.cend(), BarisBertentangan))
        return true;
    // Two lines in a row each with an arrival and no departure, the later
    // arrival in the earlier line's departure window: that scan may be the
    // earlier line's departure (a 24-hour line followed by another).
    auto tanpaPulang = [](const Baris &b) {
        return b.ubah && AdaJendela(b) && b.jammasuk != kTanpaWaktu
               && (b.jampulang == kTanpaWaktu || b.jampulang == b.jadwalpulang);
    };
    for (const Baris &x : K.lines)
        if (tanpaPulang(x))
            for (const Baris &y : K.lines)
                if (&y != &x && tanpaPulang(y) && y.jammasuk > x.jammasuk && y.jammasuk >= Tengah(x)
                    && y.jammasuk <= x.jadwalpulang + kDetikSesudahAkhir)
                    return true;
    // A scan left waiting although a line's window holds it; a scan taken
    // as an arrival or a departure that no line holds while a line left
    // empty has it in its window.
    auto kosong = [](const Baris &b) { return b.jammasuk == kTanpaWaktu && b.jampulang == kTanpaWaktu; };
    for (const Scan &s : K.scans) {
        const bool tanpaBaris = s.ubah && (s.masuk == 1 || s.pulang == 1) && std::none_of(K.lines.cbegin(), K.lines.cend(), [&s](const Baris &b) {
                                    return b.jammasuk == s.t || b.jampulang == s.t;
                                });
        if ((Baru(s) || tanpaBaris) && std::any_of(K.lines.cbegin(), K.lines.cend(), [&](const Baris &b) {
                return DalamJendela(b, s.t) && (Baru(s) || kosong(b));
            }))
            return true;
    }
    return false;
}

void TPresensiEngine::KlasifikasiJendela(Pegawai &K)
{
    // The new scans by time; a repeat is merged into the scan before it.
    QVector<int> baru;
    for (int i = 0; i < K.scans.size(); ++i)
        if (Baru(K.scans.at(i)))
            baru << i;
    std::sort(baru.begin(), baru.end(), [&K](int a, int b) {
        const Scan &x = K.scans.at(a);
        const Scan &y = K.scans.at(b);
        return x.t != y.t ? x.t < y.t : x.absen < y.absen;
    });
    // Scans after the end of every line, on days without a line, belong to
    // a schedule not made yet: the first of them may still end the last line
    // (a night's departure the next morning), the others wait for their
    // lines instead of being taken as a late departure.
    auto belumTerjadwal = [&K](const Scan &s) {
        return std::none_of(K.lines.cbegin(), K.lines.cend(), [&s](const Baris &b) {
            return b.hari == s.hari || (b.jadwalpulang != kTanpaWaktu && b.jadwalpulang >= s.t);
        });
    };
    QVector<int> pakai;
    // Of those, the scan of a schedule not made yet: left to no line, it
    // waits for its own.
    QVector<bool> menunggu;
    bool adaBelumTerjadwal = false;
    for (int i : std::as_const(baru)) {
        Scan &s = K.scans[i];
        PastikanBaris(K, s.hari);
        if (GabungUlangan(K, s, kDetikUlangan))
            continue;
        if (belumTerjadwal(s)) {
            if (adaBelumTerjadwal)
                continue;
            adaBelumTerjadwal = true;
        }
        pakai << i;
        menunggu << belumTerjadwal(s);
    }
    if (pakai.isEmpty())
        return;
    QVector<Detik> t;
    t.reserve(pakai.size());
    for (int i : std::as_const(pakai))
        t << K.scans.at(i).t;
    const int n = int(t.size());

    // The cost of scans i..k (in time order) as one line's block: the first
    // is its arrival when it lies in the line's first half, the last its
    // departure when it lies in the second; the ones between are repeats
    // and breaks.
    // A line whose end has not come yet at the run's time has no departure
    // to miss: the scans after its arrival and before its end are breaks or
    // an early departure, which a later run tells apart (the download cycle
    // runs the engine during the shifts). After an arrival the line already
    // has, the block's first scan is no arrival either.
    auto sebelumAkhir = [this](const Baris &b, Detik T) { return b.jadwalpulang > m_sekarang && T < b.jadwalpulang; };
    auto biayaBlok = [&t, &sebelumAkhir](const Baris &b, int i, int k) {
        const Detik tengah = Tengah(b);
        const bool masukLama = b.jammasuk != kTanpaWaktu;
        const bool pulangLama = b.jampulang != kTanpaWaktu && b.jampulang != b.jadwalpulang;
        const Detik masuk = masukLama && b.jammasuk <= t.at(i) ? 0
                            : t.at(i) < tengah                 ? JarakMasuk(b, t.at(i))
                            : masukLama                        ? 0
                                                               : kTanpaPasangan;
        const Detik pulang = sebelumAkhir(b, t.at(k)) ? 0
                             : t.at(k) >= tengah       ? JarakPulang(b, t.at(k))
                             : pulangLama              ? 0
                                                      : kTanpaPasangan;
        // Without an arrival there is no break: the scans before the
        // departure are strays.
        const Detik liar = masuk == kTanpaPasangan ? Detik(k - i) * 2 * kTanpaPasangan : 0;
        return masuk + pulang + liar;
    };
    // The lines that can take a scan.
    QVector<int> calon;
    for (int l = 0; l < K.lines.size(); ++l) {
        const Baris &b = K.lines.at(l);
        if (AdaJendela(b) && b.jadwalpulang + kDetikSesudahAkhir >= t.first()
            && b.jadwalmasuk - kDetikSebelumMulai <= t.last())
            calon << l;
    }
    // The scans in time order split into strays and blocks of one line each,
    // at the lowest cost: every line's block is judged by its own windows,
    // and each scan belongs to the block that fits it best given its
    // neighbours (a departure followed by the next line's arrival).
    constexpr Detik kTanpaTempat = 2 * kTanpaPasangan;
    QVector<Detik> terbaik(n + 1, 0);
    QVector<int> dariBlok(n + 1, -1);
    QVector<int> barisBlok(n + 1, -1);
    for (int j = 1; j <= n; ++j) {
        // A scan of a schedule not made yet costs nothing left alone: it is
        // a late departure only for a line that has no other.
        terbaik[j] = terbaik[j - 1] + (menunggu.at(j - 1) ? 0 : kTanpaTempat);
        for (int l : std::as_const(calon)) {
            const Baris &b = K.lines.at(l);
            if (!DalamJendela(b, t.at(j - 1)))
                continue;
            for (int i = j - 1; i >= 0 && DalamJendela(b, t.at(i)); --i) {
                const Detik biaya = terbaik[i] + biayaBlok(b, i, j - 1);
                if (biaya < terbaik[j]) {
                    terbaik[j] = biaya;
                    dariBlok[j] = i;
                    barisBlok[j] = l;
                }
            }
        }
    }
    QVector<bool> diambil(n, false);
    // The blocks taken: line, first scan, arrival and departure (-1: none),
    // one past the last scan.
    struct Blok
    {
        int baris, awal, masuk, pulang, akhir;
    };
    QVector<Blok> blok;
    for (int j = n; j > 0;) {
        if (barisBlok[j] < 0) {
            --j;
            continue;
        }
        const int i = dariBlok[j];
        Baris &b = K.lines[barisBlok[j]];
        const Detik tengah = Tengah(b);
        const int masuk = t.at(i) < tengah && (b.jammasuk == kTanpaWaktu || b.jammasuk > t.at(i)) ? i : -1;
        // Before the end of a line not over yet, the scans after its
        // arrival stay new for the next run.
        // An early departure is told from a stray only once the line's
        // departure window is over: until then a later departure may come,
        // and the scans after the arrival stay new as well.
        const bool pulangAwal = t.at(j - 1) < tengah && PulangAwal(b, masuk >= 0 ? t.at(masuk) : b.jammasuk, t.at(j - 1));
        const bool tunggu = sebelumAkhir(b, t.at(j - 1)) || (pulangAwal && m_sekarang <= b.jadwalpulang + kDetikSesudahAkhir);
        const int pulang = !tunggu && (t.at(j - 1) >= tengah || pulangAwal) ? j - 1 : -1;
        for (int k = i; k < j; ++k) {
            diambil[k] = true;
            if (tunggu && k != masuk)
                continue;
            Scan &s = K.scans[pakai.at(k)];
            s.masuk = k == masuk ? 1 : 0;
            s.pulang = k == pulang ? 1 : 0;
            s.proses = 1;
            s.ubah = true;
        }
        if (!tunggu)
            blok.append({barisBlok[j], i, masuk, pulang, j});
        j = i;
        if (tunggu && masuk < 0)
            continue;
        if (masuk >= 0 && (b.jammasuk == kTanpaWaktu || t.at(masuk) < b.jammasuk))
            b.jammasuk = t.at(masuk);
        if (pulang >= 0 && PulangTerakhir(b, t.at(pulang)))
            b.jampulang = t.at(pulang);
        SetParameter(b, MuatParameter(b.idshift));
        b.ubah = true;
    }

    // Scans P and M (in time order) become a departure and an arrival.
    auto pulangLaluMasuk = [&K, &pakai](int P, int M) {
        Scan &pulang = K.scans[pakai.at(P)];
        pulang.masuk = 0;
        pulang.pulang = 1;
        Scan &masuk = K.scans[pakai.at(M)];
        masuk.masuk = 1;
        masuk.pulang = 0;
    };
    // Two scans before a line's start, further apart than one arrival
    // scanned twice, the first in the departure window of a line that ends
    // before this one begins: the employee left that line at the first
    // (its arrival not scanned) and arrived at the second. A split day of
    // 08-12 and 13-17 with 12:19, 12:38 and 17:24 is 12:19 leaving the
    // morning, 12:38..17:24 the afternoon.
    for (const Blok &k : std::as_const(blok)) {
        Baris &y = K.lines[k.baris];
        const int kedua = k.masuk + 1;
        if (k.masuk < 0 || kedua >= k.pulang || y.jammasuk != t.at(k.masuk) || t.at(kedua) >= y.jadwalmasuk
            || t.at(kedua) - t.at(k.masuk) < kDetikMasukLagi)
            continue;
        Baris *x = nullptr;
        for (Baris &b : K.lines)
            if (&b != &y && AdaJendela(b) && b.jadwalpulang <= y.jadwalmasuk && t.at(k.masuk) >= Tengah(b)
                && t.at(k.masuk) <= b.jadwalpulang + kDetikSesudahAkhir
                && (b.jampulang == kTanpaWaktu || b.jampulang == b.jadwalpulang)
                && (!x || b.jadwalpulang > x->jadwalpulang))
                x = &b;
        if (!x)
            continue;
        x->jampulang = t.at(k.masuk);
        SetParameter(*x, MuatParameter(x->idshift));
        x->ubah = true;
        y.jammasuk = t.at(kedua);
        pulangLaluMasuk(k.masuk, kedua);
    }
    // The same two scans read from the earlier line's side: after a line's
    // end, a scan and a later one before the next line's start, ten minutes
    // or more apart, are this line's departure and the next line's arrival
    // (its departure not scanned), not a stray and a late departure.
    for (const Blok &k : std::as_const(blok)) {
        Baris &x = K.lines[k.baris];
        const int pertama = k.pulang - 1;
        if (k.pulang < 0 || pertama < k.awal || pertama == k.masuk || x.jammasuk == kTanpaWaktu
            || x.jampulang != t.at(k.pulang) || t.at(pertama) < x.jadwalpulang
            || t.at(k.pulang) - t.at(pertama) < kDetikMasukLagi)
            continue;
        Baris *y = nullptr;
        for (Baris &b : K.lines)
            if (AdaJendela(b) && b.jadwalmasuk >= x.jadwalpulang && (!y || b.jadwalmasuk < y->jadwalmasuk))
                y = &b;
        if (!y || y->jammasuk != kTanpaWaktu || y->jampulang != kTanpaWaktu || t.at(k.pulang) >= y->jadwalmasuk
            || t.at(k.pulang) < y->jadwalmasuk - kDetikSebelumMulai)
            continue;
        x.jampulang = t.at(pertama);
        y->jammasuk = t.at(k.pulang);
        SetParameter(*y, MuatParameter(y->idshift));
        y->ubah = true;
        pulangLaluMasuk(pertama, k.pulang);
    }

    // What no line took: a stray is consumed and left for the review; a
    // scan after the employee's last line, on a day without a line, waits
    // for its line.
    for (int j = 0; j < n; ++j) {
        if (diambil.at(j))
            continue;
        Scan &s = K.scans[pakai.at(j)];
        if (std::any_of(K.lines.cbegin(), K.lines.cend(), [&s](const Baris &b) {
                return b.hari == s.hari || (b.jadwalmasuk != kTanpaWaktu && b.jadwalmasuk > s.t);
            })) {
            s.masuk = 1;
            s.proses = 10;
            s.ubah = true;
        }
    }
}

void TPresensiEngine::PertahankanAturan(Pegawai &K, const Pegawai &Aturan)
{
    // How well a line's times fit its schedule (lower is better). A
    // departure, however early, fits better than none.
    auto biaya = [](const Baris &b) {
        const bool pulang = b.jampulang != kTanpaWaktu && b.jampulang != b.jadwalpulang;
        return (b.jammasuk != kTanpaWaktu ? JarakMasuk(b, b.jammasuk) : kTanpaPasangan)
               + (pulang ? std::min(JarakPulang(b, b.jampulang), kTanpaPasangan - 1) : kTanpaPasangan);
    };
    // Lines that took the rules' times, with the departure the windows had
    // given them.
    QVector<QPair<int, Detik>> diganti;
    // And the arrival the windows had given them.
    QVector<QPair<int, Detik>> masukJendela;
    // One scan is never both another line's departure and the arrival the
    // rules gave this line. (A rules' departure the windows gave the next
    // line as its arrival is handed back below.)
    auto pulangBarisLain = [&K](int i, Detik t) {
        for (int j = 0; j < K.lines.size(); ++j) {
            const Baris &o = K.lines.at(j);
            if (j != i && t != kTanpaWaktu && o.jampulang == t && o.jampulang != o.jadwalpulang)
                return true;
        }
        return false;
    };
    for (const Baris &a : Aturan.lines) {
        if (!a.ubah || BarisBertentangan(a))
            continue;
        for (int i = 0; i < K.lines.size(); ++i) {
            Baris &b = K.lines[i];
            if (b.hari == a.hari && b.idshift == a.idshift) {
                if (biaya(a) >= biaya(b) || pulangBarisLain(i, a.jammasuk))
                    break;
                diganti.append({i, b.jampulang});
                masukJendela.append({i, b.jammasuk});
                b.jammasuk = a.jammasuk;
                b.jampulang = a.jampulang;
                for (int p = 0; p < 5; ++p)
                    b.param[p] = a.param[p];
                b.ubah = true;
                break;
            }
        }
    }
    // A departure given up for the rules' earlier one frees its scan. Where
    // that scan lies in the arrival window of the next line, before the
    // arrival the windows gave it, it is now that line's first scan: its
    // arrival (a break between two lines of a day: 12:29 leaves the first,
    // 12:36 arrives at the second, 12:43 is the break's other scan).
    auto dipakai = [&K](Detik t) {
        return std::any_of(K.lines.cbegin(), K.lines.cend(),
                           [t](const Baris &b) { return b.jammasuk == t || b.jampulang == t; });
    };
    // An earlier arrival the windows had given a line, in its arrival
    // window and left unused by every line, stays its arrival: a line keeps
    // its first arrival. Unless the rules read that scan as the departure
    // of a line whose departure window holds it (an earlier line's arrival
    // not scanned); a departure they read far outside its window (the day
    // before's arrival paired with this one) does not count.
    auto pulangAturan = [&Aturan](Detik t) {
        return std::any_of(Aturan.lines.cbegin(), Aturan.lines.cend(), [t](const Baris &a) {
            return a.jampulang == t && AdaJendela(a) && t >= Tengah(a) && t <= a.jadwalpulang + kDetikSesudahAkhir;
        });
    };
    for (const auto &[i, masuk] : std::as_const(masukJendela)) {
        Baris &b = K.lines[i];
        if (masuk != kTanpaWaktu && b.jammasuk != kTanpaWaktu && masuk < b.jammasuk
            && masuk >= b.jadwalmasuk - kDetikSebelumMulai && !dipakai(masuk) && !pulangAturan(masuk)) {
            b.jammasuk = masuk;
            b.ubah = true;
        }
    }
    for (const auto &[i, lepas] : std::as_const(diganti)) {
        const Baris &b = K.lines.at(i);
        if (lepas == kTanpaWaktu || b.jampulang == kTanpaWaktu || b.jampulang >= lepas || dipakai(lepas))
            continue;
        int berikut = -1;
        for (int j = 0; j < K.lines.size(); ++j) {
            const Baris &n = K.lines.at(j);
            if (AdaJendela(n) && n.jadwalmasuk > b.jadwalmasuk
                && (berikut < 0 || n.jadwalmasuk < K.lines.at(berikut).jadwalmasuk))
                berikut = j;
        }
        if (berikut < 0 || std::any_of(diganti.cbegin(), diganti.cend(), [berikut](const auto &d) { return d.first == berikut; }))
            continue;
        Baris &n = K.lines[berikut];
        if (n.jammasuk != kTanpaWaktu && lepas < n.jammasuk && lepas >= n.jadwalmasuk - kDetikSebelumMulai
            && lepas < Tengah(n)) {
            n.jammasuk = lepas;
            n.ubah = true;
        }
    }
}
