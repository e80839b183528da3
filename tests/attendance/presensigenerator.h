#pragma once

// Generated months of attendance for the engine's tests and benchmark: shifts
// of one department, schedule lines with shift changes and days off, and the
// scans the employees give, with their mistakes (repeated scans, missing
// scans, breaks, scans on days without lines, employees not on file). Random
// but seeded: one seed always gives the same month. Every scan records the
// role it was meant to have, so that a test can tell which pair each line
// should receive.

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "PresensiAturan.h"

namespace PresensiGenerator {

/// The shifts (department 2): id, code, start, end, next day, parameters.
struct ShiftDef
{
    int id;
    const char *kode;
    int mulai; // minutes of the day
    int selesai;
    bool lewat;
    int toleransi;
    int maks;
};

inline const QVector<ShiftDef> &Shifts()
{
    static const QVector<ShiftDef> s{
        {1, "P", 7 * 60, 15 * 60, false, 10, 30},  {2, "S", 15 * 60, 23 * 60, false, 10, 30},
        {3, "M", 22 * 60, 6 * 60, true, 15, 30},   {4, "A", 8 * 60, 12 * 60, false, 0, 30},
        {5, "B", 13 * 60, 17 * 60, false, 5, 15},
    };
    return s;
}

/// What a scan was meant to be.
enum class Peran : char {
    Masuk = 'A',   // the arrival of its line
    Pulang = 'D',  // the departure of its line
    Ulang = 'R',   // the same scan repeated
    Istirahat = 'B', // a break taken inside the line's hours
    Liar = 'X',    // on a day without a line, or far from every shift
    Asing = 'U',   // an employee without lines
    Mustahil = 'I', // an impossible date from a terminal whose clock was reset
};

/// What a month holds besides the default.
struct Opsi
{
    /// Every shift's line on every day, as the department's schedule
    /// generation makes them; the employee works one of them (or two on a
    /// split day) and leaves the others empty.
    bool semuaShift = false;
    /// Stray scans hours before or after a shift, breaks after midnight on
    /// night shifts, repeats just over the merge interval, impossible dates.
    bool pola = false;
};

struct Scan
{
    int emp;
    QDateTime t;
    Peran peran;
    /// The line it belongs to (Masuk, Pulang): its day and shift.
    QDate hari;
    int shift = 0;
};

struct Baris
{
    int emp;
    QDate tanggal;
    int shift;
};

struct Bulan
{
    QVector<Baris> lines;
    QVector<Scan> scans;
    QVector<int> employees;
};

/// A month (Days days from First) of Employees employees (ids from FirstId).
inline Bulan Bangkitkan(quint32 Seed, int Employees, QDate First, int Days, int FirstId = 100, Opsi O = {})
{
    QRandomGenerator rng(Seed);
    auto p = [&rng](double prob) { return rng.generateDouble() < prob; };
    auto detik = [&rng](int lo, int hi) { return lo + int(rng.bounded(hi - lo + 1)); };
    Bulan b;
    const auto &shifts = Shifts();
    for (int e = 0; e < Employees; ++e) {
        const int emp = FirstId + e;
        b.employees << emp;
        // Blocks of one kind of day (morning, afternoon, night, split) with
        // days off between: every change of block is a change of shift.
        int day = -int(rng.bounded(4));
        while (day < Days) {
            const int jenis = int(rng.bounded(4));
            const int panjang = 2 + int(rng.bounded(5));
            for (int i = 0; i < panjang && day < Days; ++i, ++day) {
                if (day < 0)
                    continue;
                const QDate d = First.addDays(day);
                QVector<int> ids;
                if (jenis == 3)
                    ids = {4, 5};
                else
                    ids = {jenis + 1};
                if (O.semuaShift)
                    for (const ShiftDef &s : shifts)
                        b.lines.append({emp, d, s.id});
                for (int id : ids) {
                    if (!O.semuaShift)
                        b.lines.append({emp, d, id});
                    const ShiftDef &s = shifts.at(id - 1);
                    const QDateTime mulai(d, QTime(0, 0).addSecs(s.mulai * 60));
                    const QDateTime selesai(s.lewat ? d.addDays(1) : d, QTime(0, 0).addSecs(s.selesai * 60));
                    if (!p(0.04)) {
                        const QDateTime t = mulai.addSecs(-detik(0, 25 * 60));
                        b.scans.append({emp, t, Peran::Masuk, d, id});
                        if (p(0.06))
                            b.scans.append({emp, t.addSecs(detik(20, 180)), Peran::Ulang, d, id});
                        if (O.pola && p(0.03))
                            b.scans.append({emp, t.addSecs(detik(kDetikUlangan + 1, 420)), Peran::Ulang, d, id});
                    }
                    if (O.pola && p(0.03))
                        b.scans.append({emp, mulai.addSecs(-detik(3 * 3600, 4 * 3600)), Peran::Liar, QDate(), 0});
                    if (O.pola && s.lewat && p(0.15)) {
                        const QDateTime keluar = QDateTime(d.addDays(1), QTime(2, 0)).addSecs(detik(0, 90 * 60));
                        b.scans.append({emp, keluar, Peran::Istirahat, d, id});
                        b.scans.append({emp, keluar.addSecs(detik(30 * 60, 60 * 60)), Peran::Istirahat, d, id});
                    }
                    if (!s.lewat && s.selesai - s.mulai >= 8 * 60 && p(0.14)) {
                        const QDateTime keluar = mulai.addSecs(4 * 3600 + detik(-20 * 60, 20 * 60));
                        b.scans.append({emp, keluar, Peran::Istirahat, d, id});
                        if (!p(0.2))
                            b.scans.append({emp, keluar.addSecs(detik(30 * 60, 60 * 60)), Peran::Istirahat, d, id});
                    }
                    if (!p(0.05)) {
                        const QDateTime t = selesai.addSecs(detik(-5 * 60, 40 * 60));
                        b.scans.append({emp, t, Peran::Pulang, d, id});
                        if (p(0.04))
                            b.scans.append({emp, t.addSecs(detik(20, 180)), Peran::Ulang, d, id});
                    }
                    if (O.pola && p(0.02))
                        b.scans.append({emp, selesai.addSecs(detik(2 * 3600, 3 * 3600)), Peran::Liar, QDate(), 0});
                }
            }
            // Days off: now and then a scan all the same.
            const int libur = 1 + int(rng.bounded(2));
            for (int i = 0; i < libur && day < Days; ++i, ++day)
                if (day >= 0 && p(0.05))
                    b.scans.append({emp, QDateTime(First.addDays(day), QTime(9, 0).addSecs(detik(0, 3600))), Peran::Liar,
                                    QDate(), 0});
        }
        if (O.pola && p(0.1))
            b.scans.append({emp, QDateTime(QDate(1970, 1, 1), QTime(0, 0).addSecs(detik(0, 86399))), Peran::Mustahil,
                            QDate(), 0});
        // The first day after the month has no lines yet.
        if (p(0.3))
            b.scans.append({emp, QDateTime(First.addDays(Days), QTime(6, 40).addSecs(detik(0, 1800))), Peran::Liar,
                            QDate(), 0});
    }
    // Employees without lines: enrolment 0 (a test finger) and one not on file.
    for (int i = 0; i < 1 + Employees / 20; ++i) {
        const QDate d = First.addDays(int(rng.bounded(Days)));
        b.scans.append({i % 2 ? 0 : 99999, QDateTime(d, QTime(8, 0).addSecs(detik(0, 7200))), Peran::Asing, QDate(), 0});
    }
    // A device stores the scans in the order they were made.
    std::stable_sort(b.scans.begin(), b.scans.end(), [](const Scan &x, const Scan &y) { return x.t < y.t; });
    // A reset clock's scan is stored among the real ones.
    for (qsizetype i = 0; i < b.scans.size(); ++i)
        if (b.scans.at(i).peran == Peran::Mustahil && i < b.scans.size() - 1) {
            const Scan m = b.scans.takeAt(i);
            b.scans.insert(i + 1 + qsizetype(rng.bounded(int(b.scans.size() - i))), m);
        }
    return b;
}

/// The statements that store the shifts (department 2) and the employees.
inline QStringList PernyataanDasar(const Bulan &B)
{
    QStringList sql;
    QStringList rows;
    for (const ShiftDef &s : Shifts())
        rows << QStringLiteral("(%1, '%2', 'Shift %2', 2, '%3', '%4', %5, %6, 500, 60, 15000.5, %7)")
                    .arg(s.id)
                    .arg(QLatin1String(s.kode))
                    .arg(QTime(0, 0).addSecs(s.mulai * 60).toString(QStringLiteral("HH:mm")))
                    .arg(QTime(0, 0).addSecs(s.selesai * 60).toString(QStringLiteral("HH:mm")))
                    .arg(s.lewat ? 1 : 0)
                    .arg(s.toleransi)
                    .arg(s.maks);
    sql << QStringLiteral("insert into att_shift (idshift, kodeshift, namashift, iddepartemen, jammulai, jamselesai, "
                          "lewathari, toleransi, terlambat, hitungminlembur, nilailembur, makspindahshift) values ")
               + rows.join(QLatin1Char(','));
    rows.clear();
    for (int emp : B.employees)
        rows << QStringLiteral("(%1, 'G%1', 'Karyawan %1', 2, 2)").arg(emp);
    for (qsizetype i = 0; i < rows.size(); i += 1000)
        sql << QStringLiteral("insert into mst_karyawan (idkaryawan, nik, nama, idjabatan, iddept) values ")
                   + rows.mid(i, 1000).join(QLatin1Char(','));
    return sql;
}

/// The statements that store the schedule lines as the schedule generation
/// builds them (an overnight end on the next day).
inline QStringList PernyataanBaris(const QVector<Baris> &Lines)
{
    QStringList sql;
    QStringList rows;
    for (const Baris &l : Lines) {
        const ShiftDef &s = Shifts().at(l.shift - 1);
        const QString d = l.tanggal.toString(QStringLiteral("yyyy-MM-dd"));
        const QString e = (s.lewat ? l.tanggal.addDays(1) : l.tanggal).toString(QStringLiteral("yyyy-MM-dd"));
        rows << QStringLiteral("(%1, '%2', %3, '%4', 'Shift %4', '%2 %5', '%6 %7', 2, 1, 1)")
                    .arg(l.emp)
                    .arg(d)
                    .arg(l.shift)
                    .arg(QLatin1String(s.kode))
                    .arg(QTime(0, 0).addSecs(s.mulai * 60).toString(QStringLiteral("HH:mm")), e,
                         QTime(0, 0).addSecs(s.selesai * 60).toString(QStringLiteral("HH:mm")));
    }
    for (qsizetype i = 0; i < rows.size(); i += 1000)
        sql << QStringLiteral("insert into att_jadwal_log (idkaryawan, tanggal, idshift, kodeshift, namashift, "
                              "jadwalmasuk, jadwalpulang, iddepartemen, adajadwal, idkehadiran) values ")
                   + rows.mid(i, 1000).join(QLatin1Char(','));
    return sql;
}

/// The statements that store scans as a download stores them.
inline QStringList PernyataanScan(const QVector<Scan> &Scans, int Proses = 0)
{
    QStringList sql;
    QStringList rows;
    for (const Scan &s : Scans)
        rows << QStringLiteral("(%1, '%2', '%3', %4)")
                    .arg(s.emp)
                    .arg(s.t.date().toString(QStringLiteral("yyyy-MM-dd")), s.t.time().toString(QStringLiteral("HH:mm:ss")))
                    .arg(Proses);
    // Two scans of one employee in the same second are one scan to the table
    // (its check key), as to a terminal.
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        sql << QStringLiteral("insert ignore into scan_log (idkaryawan, tanggal, jam, proses) values ")
                   + rows.mid(i, 2000).join(QLatin1Char(','));
    return sql;
}

/// The pair each line was meant to receive: "emp|yyyy-MM-dd|shift" to
/// "yyyy-MM-dd HH:mm:ss|yyyy-MM-dd HH:mm:ss", for the lines whose arrival and
/// departure were both scanned.
inline QHash<QString, QString> PasanganDimaksud(const Bulan &B)
{
    QHash<QString, QString> masuk, pulang, out;
    auto kunci = [](const Scan &s) {
        return QStringLiteral("%1|%2|%3").arg(s.emp).arg(s.hari.toString(QStringLiteral("yyyy-MM-dd"))).arg(s.shift);
    };
    for (const Scan &s : B.scans) {
        const QString t = s.t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (s.peran == Peran::Masuk)
            masuk.insert(kunci(s), t);
        else if (s.peran == Peran::Pulang)
            pulang.insert(kunci(s), t);
    }
    for (auto it = masuk.cbegin(); it != masuk.cend(); ++it)
        if (pulang.contains(it.key()))
            out.insert(it.key(), it.value() + QLatin1Char('|') + pulang.value(it.key()));
    return out;
}


/// Every schedule line with the times and parameters an engine run writes,
/// one text per line in key order: what two runs are compared by.
inline QStringList BarisJadwal(const QSqlDatabase &Db)
{
    QStringList out;
    QSqlQuery q(Db);
    q.exec(QStringLiteral("select concat_ws('|', idkaryawan, tanggal, idshift, ifnull(jammasuk, '-'), "
                          "ifnull(jampulang, '-'), ifnull(hitungminlembur, '-'), ifnull(makspindahshift, '-'), "
                          "ifnull(toleransi, '-'), ifnull(nilailembur, '-'), ifnull(terlambat, '-')) "
                          "from att_jadwal_log order by idkaryawan, tanggal, idshift"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace PresensiGenerator
