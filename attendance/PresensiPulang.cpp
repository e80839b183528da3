// Departure matching and arrivals: every check-out is paired with the last
// check-in before it and written into the line the pair belongs to (a shift
// change and an overnight shift are resolved here); every check-in left over
// is written as the arrival of its line. A line keeps its first arrival and
// its last departure, so a break taken inside the line's hours changes
// neither.

#include "HitungPresensi.h"
#include "PresensiQuery.h"

#include <algorithm>

using namespace Presensi;

void Presensi::SetParameter(Baris &B, const Parameter &P)
{
    B.param[0] = QString::number(P.hitungminlembur);
    B.param[1] = QString::number(P.makspindahshift);
    B.param[2] = QString::number(P.toleransi);
    B.param[3] = QuoteStr(P.nilailembur);
    B.param[4] = QuoteStr(P.terlambat);
}

namespace {

Baris *BarisPada(Pegawai &K, int Hari, int IdShift)
{
    if (IdShift == 0)
        return nullptr;
    for (Baris &b : K.lines)
        if (b.hari == Hari && b.idshift == IdShift)
            return &b;
    return nullptr;
}

// The first line of the day (by scheduled start, then shift) starting after
// T: its shift and the whole minutes between; {0, 0} when none.
QPair<int, int> ShiftBerikut(const Pegawai &K, int Hari, Detik T)
{
    const Baris *best = nullptr;
    for (const Baris &b : K.lines) {
        if (b.jadwalmasuk == kTanpaWaktu || Presensi::Hari(b.jadwalmasuk) != Hari || b.jadwalmasuk <= T)
            continue;
        if (!best || b.jadwalmasuk < best->jadwalmasuk
            || (b.jadwalmasuk == best->jadwalmasuk && b.idshift < best->idshift))
            best = &b;
    }
    if (!best)
        return {0, 0};
    return {best->idshift, MenitSelisih(best->jadwalmasuk, T)};
}

bool Memuat(const Baris &B, Detik T)
{
    return B.jadwalmasuk != kTanpaWaktu && B.jadwalpulang != kTanpaWaktu && B.jadwalmasuk <= T && T <= B.jadwalpulang;
}

} // namespace

void TPresensiEngine::FaseKepulangan(Pegawai &K)
{
    // The check-outs by their time; held by scan number, since reading the
    // scans before the run's may insert into the employee's list.
    QVector<QPair<Detik, int>> pulang;
    for (const Scan &s : std::as_const(K.scans))
        if (s.pulang == 1 && s.proses == 0)
            pulang.append({s.t, s.absen});
    std::sort(pulang.begin(), pulang.end());
    auto indeks = [&K](int Absen) {
        return int(std::lower_bound(K.scans.cbegin(), K.scans.cend(), Absen,
                                    [](const Scan &o, int a) { return o.absen < a; })
                   - K.scans.cbegin());
    };
    for (const auto &[tp, p] : std::as_const(pulang)) {
        // Every scan stored before the first one read lies below all those
        // read: only without a flagged scan read before the check-out are
        // the ones before needed.
        if (std::none_of(K.scans.cbegin(), K.scans.cend(),
                         [p](const Scan &o) { return o.absen < p && (o.masuk == 1 || o.pulang == 1); }))
            MuatScanSebelumnya(K);
        // The check-in: the last one stored before the check-out.
        int c = -1;
        for (int j = 0; j < K.scans.size(); ++j) {
            const Scan &o = K.scans.at(j);
            if (o.absen < p && o.absen > 1 && o.masuk == 1 && (c < 0 || o.absen > K.scans.at(c).absen))
                c = j;
        }
        // A check-out after another one has no check-in of its own.
        if (c >= 0 && std::any_of(K.scans.cbegin(), K.scans.cend(), [&](const Scan &o) {
                return o.pulang == 1 && o.absen > K.scans.at(c).absen && o.absen < p;
            }))
            c = -1;
        if (c >= 0)
            CekKaryawanPulang(K, K.scans.at(c).t, tp);
        // Both scans are used, whether or not a line took them.
        for (int j : {c, indeks(p)}) {
            if (j >= 0 && K.scans.at(j).proses != 1) {
                K.scans[j].proses = 1;
                K.scans[j].ubah = true;
            }
        }
    }
}

void TPresensiEngine::CekKaryawanPulang(Pegawai &K, Detik Tc, Detik Tp)
{
    const int hariMasuk = Hari(Tc);
    const int hariPulang = Hari(Tp);
    PastikanBaris(K, hariMasuk);
    const int dept = K.iddept;

    auto tulis = [&](int target, const Parameter *param) {
        Baris *b = BarisPada(K, hariMasuk, target);
        if (!b)
            return;
        if (b->jammasuk == kTanpaWaktu || Tc < b->jammasuk)
            b->jammasuk = Tc;
        if (PulangTerakhir(*b, Tp))
            b->jampulang = Tp;
        if (param)
            SetParameter(*b, *param);
        b->ubah = true;
    };

    // Lines of the check-in's day that start at or after the check-in.
    QVector<const Baris *> kandidat;
    for (const Baris &b : K.lines)
        if (b.jadwalmasuk != kTanpaWaktu && Hari(b.jadwalmasuk) == hariMasuk && b.jadwalmasuk >= Tc)
            kandidat << &b;

    if (kandidat.isEmpty()) {
        // The employee arrived after every start of that day.
        Detik m = kTanpaWaktu;
        for (const Baris &b : K.lines)
            if (b.hari == hariMasuk && b.jadwalpulang != kTanpaWaktu && b.jadwalpulang >= Tc
                && (m == kTanpaWaktu || b.jadwalpulang < m))
                m = b.jadwalpulang;
        int target = 0;
        if (m != kTanpaWaktu) {
            // The check-in lies inside a line of that day, after its start.
            for (const Baris &b : K.lines)
                if (b.jadwalpulang == m) {
                    target = b.idshift;
                    break;
                }
        } else {
            // Every line of that day had ended before the check-in.
            for (const Baris &b : K.lines)
                if (b.jadwalpulang != kTanpaWaktu && Hari(b.jadwalpulang) == hariPulang)
                    target = std::max(target, b.idshift);
        }
        // The parameters of such a line are filled by the run's repair step.
        tulis(target, nullptr);
        return;
    }

    // The values a candidate needs, taken before any write changes a line.
    struct Calon
    {
        int hari;
        Detik jadwalpulang;
    };
    QVector<Calon> calon;
    for (const Baris *b : kandidat)
        calon.append({b->hari, b->jadwalpulang});

    for (const Calon &l : calon) {
        int s = 0;
        const Baris *dalam = nullptr;
        for (const Baris &b : K.lines)
            if (b.hari == hariMasuk && Memuat(b, Tc)) {
                dalam = &b;
                break;
            }
        if (dalam) {
            // The check-in lies inside a line of that day.
            s = dalam->idshift;
            const Parameter param = MuatParameter(dept, s);
            const int gap = l.jadwalpulang == kTanpaWaktu ? 0 : MenitSelisih(l.jadwalpulang, Tc);
            if (gap <= param.makspindahshift) {
                // Close to the line's end: the department's next shift by time of day.
                const int jamMasuk = int(Tc - Detik(hariMasuk) * 86400);
                const Shift *t2 = nullptr;
                for (const Shift &sh : std::as_const(m_shift))
                    if (sh.iddepartemen == dept && sh.mulai >= 0 && sh.mulai > jamMasuk
                        && (!t2 || sh.mulai < t2->mulai || (sh.mulai == t2->mulai && sh.idshift < t2->idshift)))
                        t2 = &sh;
                if (t2 && t2->idshift != 0)
                    s = t2->idshift;
                tulis(s, &param);
            }
        } else {
            // The check-in lies before the lines of that day: the line is the
            // last one that ended on the check-out's day before it, or the
            // one holding the check-out.
            Detik m = kTanpaWaktu;
            for (const Baris &b : K.lines)
                if (b.jadwalpulang != kTanpaWaktu && Hari(b.jadwalpulang) == hariPulang && b.jadwalpulang <= Tp
                    && (m == kTanpaWaktu || b.jadwalpulang > m))
                    m = b.jadwalpulang;
            for (const Baris &b : K.lines) {
                const bool cocok = m != kTanpaWaktu ? b.jadwalpulang == m
                                                    : b.jadwalpulang != kTanpaWaktu && Hari(b.jadwalpulang) == hariPulang
                                                          && Memuat(b, Tp);
                if (cocok)
                    s = std::max(s, b.idshift);
            }
        }

        // Main write: the line found, or the next shift when the employee
        // arrived within its shift-change window.
        const Parameter param = MuatParameter(dept, s);
        QPair<int, int> berikut{0, 0};
        if (m_mode == pmTimed) {
            berikut = ShiftBerikut(K, hariMasuk, Tc);
        } else if (K.deptJabatan != kTanpaDept) {
            // The shifts of the department of the employee's position, placed
            // on the candidate line's day.
            const Shift *best = nullptr;
            for (const Shift &sh : std::as_const(m_shift))
                if (sh.iddepartemen == K.deptJabatan && sh.mulai >= 0 && Detik(l.hari) * 86400 + sh.mulai > Tc
                    && (!best || sh.mulai < best->mulai || (sh.mulai == best->mulai && sh.idshift < best->idshift)))
                    best = &sh;
            if (best)
                berikut = {best->idshift, MenitSelisih(Detik(l.hari) * 86400 + best->mulai, Tc)};
        }
        tulis(PilihShiftTujuan(s, berikut.first, berikut.second, param.makspindahshift), &param);
    }
}

void TPresensiEngine::FaseKedatangan(Pegawai &K)
{
    QVector<int> masuk;
    for (int i = 0; i < K.scans.size(); ++i)
        if (K.scans.at(i).masuk == 1 && K.scans.at(i).proses == 0)
            masuk << i;
    std::sort(masuk.begin(), masuk.end(), [&K](int a, int b) {
        const Scan &x = K.scans.at(a);
        const Scan &y = K.scans.at(b);
        return x.hari != y.hari ? x.hari < y.hari : x.absen < y.absen;
    });
    for (int i : masuk) {
        const Detik t = K.scans.at(i).t;
        const int d = K.scans.at(i).hari;

        // The line found for the arrival. A day compared with a time matches
        // only a scan at midnight.
        int s = 0;
        const bool tengahMalam = t == Detik(d) * 86400;
        const bool dalam = tengahMalam && std::any_of(K.lines.cbegin(), K.lines.cend(), [&](const Baris &b) {
                               return Memuat(b, t) && Hari(b.jadwalmasuk) == d;
                           });
        if (dalam) {
            for (const Baris &b : K.lines)
                if (b.jammasuk != kTanpaWaktu && Hari(b.jammasuk) == d && Memuat(b, t)) {
                    s = b.idshift;
                    break;
                }
        } else {
            Detik mulai = kTanpaWaktu;
            for (const Baris &b : K.lines)
                if (b.jadwalmasuk != kTanpaWaktu && Hari(b.jadwalmasuk) == d && b.jadwalmasuk <= t
                    && (mulai == kTanpaWaktu || b.jadwalmasuk > mulai))
                    mulai = b.jadwalmasuk;
            if (mulai == kTanpaWaktu)
                for (const Baris &b : K.lines)
                    if (b.jadwalmasuk != kTanpaWaktu && Hari(b.jadwalmasuk) == d && b.jadwalmasuk >= t
                        && (mulai == kTanpaWaktu || b.jadwalmasuk < mulai))
                        mulai = b.jadwalmasuk;
            if (mulai != kTanpaWaktu)
                for (const Baris &b : K.lines)
                    if (b.jadwalmasuk == mulai) {
                        s = b.idshift;
                        break;
                    }
        }

        // The next shift of the day, and the line the arrival counts for.
        const auto [n, gap] = ShiftBerikut(K, d, t);
        const Parameter nParam = n != 0 ? MuatParameter(n) : Parameter();
        int target = PilihShiftTujuan(s, n, gap, nParam.makspindahshift);
        // A scan after the end of the line found and before the day's next
        // line is that line's early arrival.
        if (target == s && n != 0) {
            const Baris *found = BarisPada(K, d, s);
            if (found && found->jadwalpulang != kTanpaWaktu && found->jadwalpulang < t)
                target = n;
        }
        const Parameter param = (n != 0 && target == n) ? nParam : MuatParameter(s);
        if (Baris *b = BarisPada(K, d, target)) {
            // A line keeps its first arrival; a later check-in on a line that
            // already has one, or one after the line's scheduled end, is its
            // departure when it is the latest.
            const bool sesudahAkhir = b->jadwalpulang != kTanpaWaktu && t > b->jadwalpulang;
            const bool sebagaiPulang = b->jammasuk != kTanpaWaktu ? t > b->jammasuk : sesudahAkhir;
            if (sebagaiPulang) {
                if (PulangTerakhir(*b, t))
                    b->jampulang = t;
            } else if (b->jammasuk == kTanpaWaktu || t < b->jammasuk) {
                b->jammasuk = t;
            }
            SetParameter(*b, param);
            b->ubah = true;
        }
        K.scans[i].proses = 1;
        K.scans[i].ubah = true;
    }
}
