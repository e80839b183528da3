#include "PresensiAturan.h"

#include <algorithm>

TKeputusanScan PutuskanScan(const TFaktaScan &F)
{
    TKeputusanScan K;
    // A check-out older than the day's last check-in does not close it.
    const int lastOut = (F.LastOut >= 1 && F.LastOut < F.LastIn) ? 0 : F.LastOut;

    if (F.LastIn > 0 && lastOut == 0) {
        // The day's check-in is open: this scan closes it.
        K.Pulang = true;
        K.TanpaBaris = F.Shift == 0;
        return K;
    }
    if (F.LastIn > 0) {
        // The day already has a check-in followed by a check-out.
        K.Pulang = false;
        K.PasangkanBesok = F.LewatHari;
        K.TanpaBaris = !F.LewatHari && F.Shift == 0;
        return K;
    }

    // No check-in yet that day.
    if (F.Shift == 0) {
        K.TanpaBaris = true;
        return K;
    }
    if (F.LewatHari) {
        // An overnight line: the scan closes the overnight line of the day
        // before when it lies near that line's end (also when that night's
        // arrival was not scanned), unless this day already has its
        // check-out. The previous day's times decide, not its flags: one
        // misread scan must not turn every following night around.
        K.Pulang = !F.AdaPulangHariIni && F.MalamKemarinDekat;
        return K;
    }
    if (F.MasukKemarin == 0)
        return K;
    // The previous day's last check-in was followed by a check-out.
    if (F.AdaPulangKemarinSesudahnya)
        return K;
    // The previous day's last check-in is still open.
    if (F.MenitDariMasukKemarin <= F.BatasMenit) {
        K.Pulang = !F.AdaPulangDiAntara;
        return K;
    }
    if (F.AdaPulangHariIni)
        return K;
    K.Pulang = F.AdaShiftLewatHariHariIni && F.MenitDariMasukKemarin - F.BatasMenit < 300;
    return K;
}

int PilihShiftTujuan(int Found, int Next, int GapMinutes, int MaxMinutes)
{
    if (Next == 0)
        return Found;
    return GapMinutes > MaxMinutes ? Found : Next;
}

int JamAmbangPenutupan(TPresensiMode Mode)
{
    return Mode == pmTimed ? 4 : 6;
}

bool PerluDitutup(int JamSesudahAkhir, TPresensiMode Mode)
{
    return JamSesudahAkhir >= JamAmbangPenutupan(Mode);
}

namespace Presensi {

bool DalamJendela(const Baris &B, Detik T)
{
    return AdaJendela(B) && T >= B.jadwalmasuk - kDetikSebelumMulai && T <= B.jadwalpulang + kDetikSesudahAkhir;
}

bool DalamJendelaMasuk(const Baris &B, Detik T)
{
    return AdaJendela(B) && T >= B.jadwalmasuk - kDetikSebelumMulai && T < Tengah(B);
}

bool DalamJendelaPulang(const Baris &B, Detik T)
{
    return AdaJendela(B) && T >= Tengah(B) && T <= B.jadwalpulang + kDetikSesudahAkhir;
}

Detik JarakMasuk(const Baris &B, Detik T)
{
    return T <= B.jadwalmasuk ? B.jadwalmasuk - T : 2 * (T - B.jadwalmasuk);
}

Detik JarakPulang(const Baris &B, Detik T)
{
    return T >= B.jadwalpulang ? T - B.jadwalpulang : 2 * (B.jadwalpulang - T);
}

Detik BiayaPulang(const Baris &B, Detik T)
{
    return std::min(JarakPulang(B, T), kTanpaPasangan - 1);
}

Detik BiayaPakai(const Baris &B, Detik T, bool Pulang)
{
    if (!AdaJendela(B))
        return 2 * kTanpaPasangan;
    // Staying on after the end (overtime) is common, arriving long before
    // the start is not: a scan after a line's end fits it as its departure
    // at half the distance.
    if (Pulang && T >= B.jadwalpulang)
        return (T - B.jadwalpulang) / 2;
    return Pulang ? BiayaPulang(B, T) : JarakMasuk(B, T);
}

bool PulangAwal(const Baris &B, Detik Masuk, Detik T)
{
    return Masuk != kTanpaWaktu && AdaJendela(B) && T > B.jadwalmasuk && T < Tengah(B) && T - Masuk > kDetikPulangAwal;
}

bool SebelumAkhir(const Baris &B, Detik T, Detik Sekarang)
{
    return B.jadwalpulang > Sekarang && T < B.jadwalpulang;
}

int PilihMasuk(const Baris &B, const QVector<Detik> &T, int I, int K)
{
    Q_UNUSED(K);
    return T.at(I) < Tengah(B) && (B.jammasuk == kTanpaWaktu || B.jammasuk > T.at(I)) ? I : -1;
}

TPilihPulang PilihPulang(const Baris &B, const QVector<Detik> &T, int I, int K, int Masuk, Detik Sekarang)
{
    TPilihPulang p;
    // A departure scanned again: the first of the two.
    int k = K;
    while (k > I && k - 1 != Masuk && T.at(k) - T.at(k - 1) <= kDetikUlangan)
        --k;
    const bool awal = T.at(k) < Tengah(B) && PulangAwal(B, Masuk >= 0 ? T.at(Masuk) : B.jammasuk, T.at(k));
    p.Tunggu = SebelumAkhir(B, T.at(K), Sekarang) || (awal && Sekarang <= B.jadwalpulang + kDetikSesudahAkhir);
    if (!p.Tunggu && k != Masuk && (T.at(k) >= Tengah(B) || awal))
        p.Indeks = k;
    return p;
}

Detik BiayaBlok(const Baris &B, const QVector<Detik> &T, int I, int K, Detik Sekarang)
{
    const Detik tengah = Tengah(B);
    const bool masukLama = B.jammasuk != kTanpaWaktu;
    const bool pulangLama = B.jampulang != kTanpaWaktu && B.jampulang != B.jadwalpulang;
    const Detik masuk = masukLama && B.jammasuk <= T.at(I) ? 0
                        : T.at(I) < tengah                 ? JarakMasuk(B, T.at(I))
                        : masukLama                        ? 0
                                                           : kTanpaPasangan;
    const TPilihPulang p = PilihPulang(B, T, I, K, PilihMasuk(B, T, I, K), Sekarang);
    // Only a line with an arrival is better off with any departure: without
    // one, a scan far before the end is a stray rather than a departure.
    const Detik pulang = SebelumAkhir(B, T.at(K), Sekarang) ? 0
                         : p.Indeks >= 0 && T.at(p.Indeks) >= tengah
                             ? (masuk != kTanpaPasangan ? BiayaPulang(B, T.at(p.Indeks)) : JarakPulang(B, T.at(p.Indeks)))
                         : pulangLama ? 0
                                      : kTanpaPasangan;
    // Without an arrival there is no break: the scans before the departure
    // are strays.
    const Detik liar = masuk == kTanpaPasangan ? Detik(K - I) * 2 * kTanpaPasangan : 0;
    return masuk + pulang + liar;
}

bool PulangLaluMasuk(const Baris &X, const Baris &Y, Detik A, Detik C)
{
    return AdaJendela(X) && AdaJendela(Y) && X.jadwalpulang <= Y.jadwalmasuk && A < C && C - A >= kDetikMasukLagi
           && DalamJendelaPulang(X, A) && C < Y.jadwalmasuk && C >= Y.jadwalmasuk - kDetikSebelumMulai;
}

bool BukanUlangan(const QVector<Baris> &Lines, Detik Sebelum, Detik T)
{
    for (const Baris &x : Lines) {
        if (!DalamJendelaPulang(x, Sebelum))
            continue;
        for (const Baris &y : Lines)
            if (&y != &x && AdaJendela(y) && y.jadwalmasuk >= x.jadwalpulang && T < y.jadwalmasuk
                && T >= y.jadwalmasuk - kDetikSebelumMulai)
                return true;
    }
    return false;
}

bool PasanganLuarJadwal(const Baris &B, Detik A, Detik C)
{
    return AdaJendela(B) && C - A >= 3600 && C - A <= 16 * 3600
           && !(DalamJendelaMasuk(B, A) && DalamJendelaPulang(B, C));
}

QVector<int> SatuScanSatuBaris(QVector<Baris> &Lines, const QVector<Detik> &Scans)
{
    QVector<int> diubah;
    for (Detik t : Scans) {
        // Every use of t: line, as a departure.
        QVector<QPair<int, bool>> pakai;
        for (int i = 0; i < Lines.size(); ++i) {
            if (Lines.at(i).jammasuk == t)
                pakai.append({i, false});
            if (Lines.at(i).jampulang == t)
                pakai.append({i, true});
        }
        if (pakai.size() < 2)
            continue;
        // A line the scan makes a pair on (its other time a scan too) goes
        // before one it gives a single time; then the nearer fit.
        auto pasangan = [&Lines, &Scans](const QPair<int, bool> &u) {
            const Baris &b = Lines.at(u.first);
            const Detik lain = u.second ? b.jammasuk : b.jampulang;
            return lain != kTanpaWaktu && Scans.contains(lain);
        };
        auto lebihBaik = [&](const QPair<int, bool> &x, const QPair<int, bool> &y) {
            if (pasangan(x) != pasangan(y))
                return pasangan(x);
            return BiayaPakai(Lines.at(x.first), t, x.second) < BiayaPakai(Lines.at(y.first), t, y.second);
        };
        int terbaik = 0;
        for (int u = 1; u < pakai.size(); ++u)
            if (lebihBaik(pakai.at(u), pakai.at(terbaik)))
                terbaik = u;
        for (int u = 0; u < pakai.size(); ++u) {
            if (u == terbaik)
                continue;
            Baris &b = Lines[pakai.at(u).first];
            (pakai.at(u).second ? b.jampulang : b.jammasuk) = kTanpaWaktu;
            b.ubah = true;
            if (!diubah.contains(pakai.at(u).first))
                diubah << pakai.at(u).first;
        }
    }
    return diubah;
}

} // namespace Presensi
