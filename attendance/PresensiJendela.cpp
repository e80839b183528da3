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
    // The new scans by time; a repeat is merged into the scan before it,
    // unless the two are a split day's departure and arrival.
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
        const bool pisah = !pakai.isEmpty() && K.scans.at(pakai.last()).t >= s.t - kDetikUlangan
                           && BukanUlangan(K.lines, K.scans.at(pakai.last()).t, s.t);
        if (!pisah && GabungUlangan(K, s, kDetikUlangan))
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

    // The lines that can take a scan.
    QVector<int> calon;
    for (int l = 0; l < K.lines.size(); ++l) {
        const Baris &b = K.lines.at(l);
        if (AdaJendela(b) && b.jadwalpulang + kDetikSesudahAkhir >= t.first()
            && b.jadwalmasuk - kDetikSebelumMulai <= t.last())
            calon << l;
    }
    // The scans in time order split into strays and blocks of one line each,
    // at the lowest cost: every line's block is judged by its own windows
    // (BiayaBlok), and each scan belongs to the block that fits it best
    // given its neighbours (a departure followed by the next line's arrival).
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
                const Detik biaya = terbaik[i] + BiayaBlok(b, t, i, j - 1, m_sekarang);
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
        const int masuk = PilihMasuk(b, t, i, j - 1);
        // Before the end of a line not over yet, and before an early
        // departure is told from a stray, the scans after its arrival stay
        // new for the next run.
        const TPilihPulang p = PilihPulang(b, t, i, j - 1, masuk, m_sekarang);
        const int pulang = p.Indeks;
        for (int k = i; k < j; ++k) {
            diambil[k] = true;
            if (p.Tunggu && k != masuk)
                continue;
            Scan &s = K.scans[pakai.at(k)];
            s.masuk = k == masuk ? 1 : 0;
            s.pulang = k == pulang ? 1 : 0;
            s.proses = 1;
            s.ubah = true;
        }
        if (!p.Tunggu)
            blok.append({barisBlok[j], i, masuk, pulang, j});
        j = i;
        if (p.Tunggu && masuk < 0)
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
    // Split day, from the later line's side: its arrival and the next scan
    // both before its start, the first in the departure window of a line
    // that ends before this one begins and has no departure: the employee
    // left that line at the first (its arrival not scanned) and arrived at
    // the second. A split day of 08-12 and 13-17 with 12:19, 12:38 and 17:24
    // is 12:19 leaving the morning, 12:38..17:24 the afternoon.
    for (const Blok &k : std::as_const(blok)) {
        Baris &y = K.lines[k.baris];
        const int kedua = k.masuk + 1;
        if (k.masuk < 0 || kedua >= k.pulang || y.jammasuk != t.at(k.masuk))
            continue;
        Baris *x = nullptr;
        for (Baris &b : K.lines)
            if (&b != &y && PulangLaluMasuk(b, y, t.at(k.masuk), t.at(kedua))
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
    // Split day, from the earlier line's side: its departure and the scan
    // before it both after its end, the later one before the next line's
    // start while that line has nothing: this line's departure and the next
    // line's arrival (its departure not scanned), not a stray and a late
    // departure.
    for (const Blok &k : std::as_const(blok)) {
        Baris &x = K.lines[k.baris];
        const int pertama = k.pulang - 1;
        if (k.pulang < 0 || pertama < k.awal || pertama == k.masuk || x.jammasuk == kTanpaWaktu
            || x.jampulang != t.at(k.pulang) || t.at(pertama) < x.jadwalpulang)
            continue;
        Baris *y = nullptr;
        for (Baris &b : K.lines)
            if (AdaJendela(b) && b.jadwalmasuk >= x.jadwalpulang && (!y || b.jadwalmasuk < y->jadwalmasuk))
                y = &b;
        if (!y || y->jammasuk != kTanpaWaktu || y->jampulang != kTanpaWaktu
            || !PulangLaluMasuk(x, *y, t.at(pertama), t.at(k.pulang)))
            continue;
        x.jampulang = t.at(pertama);
        y->jammasuk = t.at(k.pulang);
        SetParameter(*y, MuatParameter(y->idshift));
        y->ubah = true;
        pulangLaluMasuk(pertama, k.pulang);
    }

    // A shift worked off the roster: once its day is over, a day whose new
    // scans are two, a plausible pair (an hour to sixteen hours apart) that
    // no line's windows hold as arrival and departure, gives the pair to the
    // day's only line, unless another line's windows hold either scan or the
    // day's line has other times. The rules' shift-change reading does the
    // same; without it the pair would be a departure and a stray.
    {
        QHash<int, QVector<int>> perHari;
        for (int j = 0; j < n; ++j)
            if (!menunggu.at(j))
                perHari[K.scans.at(pakai.at(j)).hari] << j;
        for (auto it = perHari.cbegin(); it != perHari.cend(); ++it) {
            const QVector<int> &h = it.value();
            if (h.size() != 2 || m_sekarang < Detik(it.key() + 1) * 86400)
                continue;
            const Detik a = t.at(h.first());
            const Detik c = t.at(h.last());
            Baris *hariIni = nullptr;
            bool lainMemuat = false;
            int jumlah = 0;
            for (Baris &b : K.lines) {
                if (b.hari == it.key() && AdaJendela(b)) {
                    hariIni = &b;
                    ++jumlah;
                } else if (DalamJendela(b, a) || DalamJendela(b, c)) {
                    lainMemuat = true;
                }
            }
            if (jumlah != 1 || lainMemuat || !PasanganLuarJadwal(*hariIni, a, c))
                continue;
            Baris &b = *hariIni;
            const bool milikSendiri = (b.jammasuk == kTanpaWaktu || b.jammasuk == a || b.jammasuk == c)
                                      && (b.jampulang == kTanpaWaktu || b.jampulang == a || b.jampulang == c
                                          || b.jampulang == b.jadwalpulang);
            if (!milikSendiri)
                continue;
            b.jammasuk = a;
            b.jampulang = c;
            SetParameter(b, MuatParameter(b.idshift));
            b.ubah = true;
            for (int j : h) {
                Scan &s = K.scans[pakai.at(j)];
                s.masuk = j == h.first() ? 1 : 0;
                s.pulang = j == h.last() ? 1 : 0;
                s.proses = 1;
                s.ubah = true;
                diambil[j] = true;
            }
        }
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
               + (pulang ? BiayaPulang(b, b.jampulang) : kTanpaPasangan);
    };
    // Lines that took the rules' times, with the departure the windows had
    // given them.
    QVector<QPair<int, Detik>> diganti;
    // And the arrival the windows had given them.
    QVector<QPair<int, Detik>> masukJendela;
    // One scan is never on two lines: the rules' times are taken for a line
    // only where the lines that hold any of their scans in the windows'
    // result fit those scans worse than this line fits the rules' times;
    // those lines then give the scans up.
    QSet<Detik> waktuScan;
    waktuScan.reserve(K.scans.size());
    for (const Scan &s : std::as_const(K.scans))
        waktuScan.insert(s.t);
    auto adalahScan = [&waktuScan](Detik t) { return t != kTanpaWaktu && waktuScan.contains(t); };
    auto pemegangLain = [&K, &adalahScan](int i, const Baris &a) {
        QVector<int> out;
        for (int j = 0; j < K.lines.size(); ++j) {
            const Baris &o = K.lines.at(j);
            if (j == i)
                continue;
            for (Detik t : {a.jammasuk, a.jampulang})
                if (adalahScan(t) && (o.jammasuk == t || o.jampulang == t) && !out.contains(j))
                    out << j;
        }
        return out;
    };
    for (const Baris &a : Aturan.lines) {
        if (!a.ubah || BarisBertentangan(a))
            continue;
        for (int i = 0; i < K.lines.size(); ++i) {
            Baris &b = K.lines[i];
            if (b.hari == a.hari && b.idshift == a.idshift) {
                if (biaya(a) >= biaya(b))
                    break;
                // Each scan the rules give this line stays where it fits
                // better: as this line's time, or as the other line's.
                const QVector<int> lain = pemegangLain(i, a);
                // A line on which the scan makes a pair goes first, as in
                // SatuScanSatuBaris.
                auto lebihCocokLain = [&](int j) {
                    const Baris &o = K.lines.at(j);
                    for (const auto &[t, pulang] : {std::pair{a.jammasuk, false}, std::pair{a.jampulang, true}}) {
                        if (t == kTanpaWaktu || (o.jammasuk != t && o.jampulang != t))
                            continue;
                        const bool oPulang = o.jampulang == t;
                        const bool oPasangan = adalahScan(oPulang ? o.jammasuk : o.jampulang);
                        const bool aPasangan = adalahScan(pulang ? a.jammasuk : a.jampulang);
                        if (oPasangan != aPasangan ? oPasangan
                                                   : BiayaPakai(o, t, oPulang) <= BiayaPakai(b, t, pulang))
                            return true;
                    }
                    return false;
                };
                if (std::any_of(lain.cbegin(), lain.cend(), lebihCocokLain))
                    break;
                for (int j : lain) {
                    Baris &o = K.lines[j];
                    for (Detik t : {a.jammasuk, a.jampulang}) {
                        if (o.jammasuk == t)
                            o.jammasuk = kTanpaWaktu;
                        if (o.jampulang == t)
                            o.jampulang = kTanpaWaktu;
                    }
                    o.ubah = true;
                }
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
