#include "PPH21Unit.h"

#include "KyDBModule.h"

#include <QVariantMap>

// The worksheet is written statement by statement; each statement reads the
// lines the earlier ones wrote, and the order of the statements is the order
// of an employee's lines on the printed worksheet.

namespace {

const QString kCols = QStringLiteral("(tanggal, idkaryawan, nik, namakaryawan, keterangan, biaya, penerimaan)");

// Worksheet texts; three of them hold a no-break space where a blank shows.
const QString kTunjanganPajak = QStringLiteral("(i)\u00A0Tunjangan Pajak");
const QString kBruto = QStringLiteral("Penghasilan bruto (kotor) sebulan");
const QString kPengurangan = QStringLiteral("Pengurangan");
const QString kJP = QStringLiteral("3.\u00A0(iv)\u00A0JP (Jaminan Pensiun), 1% dari gaji pokok, jika ada");
const QString kTotalPengurangan = QStringLiteral(" Total Pengurangan");
const QString kNetoSebulan = QStringLiteral(" Penghasilan neto (bersih) sebulan");
const QString kNetoSetahun = QStringLiteral("Penghasilan neto setahun ");
const QString kPTKP = QStringLiteral("Penghasilan Tidak Kena Pajak (PTKP) ");
const QString kPKP = QStringLiteral("Penghasilan Kena Pajak Setahun");
const QString kTerutang = QStringLiteral("PPh Terutang(lihat\u00A0Tarif PPh Pasal 21)");
const QString kPPh21 = QStringLiteral("PPh Pasal 21");

// Bracket lines are matched by their exact start, so that no other line whose
// text happens to hold "5 ... x" is counted as tax.
const QString kBracketMatch = QStringLiteral("keterangan REGEXP '^(5|15|25) % x '");

void Exec(const QString &sql, const QVariantMap &params = {})
{
    if (params.isEmpty())
        KyDB->ExecSQL(sql);
    else
        KyDB->ExecSQL(sql, params);
}

// One line per employee of the worksheet so far: its text, cost and income
// expressions over the employee's lines (aggregates), optionally only for the
// groups that pass Having.
void PerKaryawan(const QString &keterangan, const QString &biaya, const QString &penerimaan,
                 const QVariantMap &extra = {}, const QString &having = QString())
{
    QVariantMap p = extra;
    p.insert(QStringLiteral("ket"), keterangan);
    Exec(QStringLiteral("INSERT INTO hitungPPH21 ") + kCols
             + QStringLiteral(" SELECT tanggal, idkaryawan, MAX(nik), MAX(namakaryawan), :ket, ") + biaya
             + QStringLiteral(", ") + penerimaan
             + QStringLiteral(" FROM hitungPPH21 GROUP BY tanggal, idkaryawan ")
             + (having.isEmpty() ? QString() : QStringLiteral("HAVING ") + having + QLatin1Char(' '))
             + QStringLiteral("ORDER BY MIN(id)"),
         p);
}

QString TableSql(const QString &name)
{
    // Each connection builds its own worksheet: two clients printing at the
    // same time do not overwrite each other's lines.
    return QStringLiteral("CREATE TEMPORARY TABLE ") + name
           + QStringLiteral(" (id int(11) NOT NULL AUTO_INCREMENT, tanggal date DEFAULT NULL, "
                            "idkaryawan int(11) DEFAULT NULL, nik varchar(50) DEFAULT NULL, "
                            "namakaryawan varchar(100) DEFAULT NULL, keterangan varchar(200) DEFAULT NULL, "
                            "biaya decimal(19,4) NOT NULL DEFAULT 0, penerimaan decimal(19,4) NOT NULL DEFAULT 0, "
                            "PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
}

} // namespace

void HitungPPH21(const QDate &TanggalAkhir)
{
    // 1. Fresh tables.
    for (const QString &t : {QStringLiteral("hitungPPH21"), QStringLiteral("hitungPPH21_gp")}) {
        KyDB->DropWorkTable(t);
        Exec(TableSql(t));
    }

    // 2. The base-salary lines of the run, paid and unpaid.
    Exec(QStringLiteral("INSERT INTO hitungPPH21_gp ") + kCols
             + QStringLiteral(" SELECT :tgl, idkaryawan, nikkaryawan, namakaryawan, namaitemgaji, 0, nominalshift "
                              "FROM daftargajikaryawan WHERE UPPER(namaitemgaji) LIKE '%GAJI%POKOK%'"),
         {{QStringLiteral("tgl"), TanggalAkhir}});

    // 3. The lines of each employee's latest date start the worksheet.
    Exec(QStringLiteral("INSERT INTO hitungPPH21 ") + kCols
         + QStringLiteral(" SELECT g.tanggal, g.idkaryawan, g.nik, g.namakaryawan, g.keterangan, g.biaya, g.penerimaan "
                          "FROM hitungPPH21_gp g WHERE g.tanggal = (SELECT MAX(x.tanggal) FROM hitungPPH21_gp x "
                          "WHERE x.idkaryawan = g.idkaryawan) ORDER BY g.id"));

    // 4. The tax allowance (built-in allowance 11), 0 when the employee has none.
    PerKaryawan(kTunjanganPajak, QStringLiteral("0"),
                QStringLiteral("-COALESCE((SELECT SUM(d.nilaitunjangan) FROM py_itemgaji_detail d "
                               "WHERE d.idkaryawan = hitungPPH21.idkaryawan AND d.iditemgaji = 11 "
                               "AND d.jenis = 'tunjangan'), 0)"));

    // 5. Gross monthly income: the "Gaji Pokok" line and the tax-allowance line.
    PerKaryawan(kBruto, QStringLiteral("0"),
                QStringLiteral("SUM(IF(keterangan = 'Gaji Pokok', penerimaan, 0)) + SUM(IF(keterangan = :tp, "
                               "penerimaan, 0))"),
                {{QStringLiteral("tp"), kTunjanganPajak}}, QStringLiteral("SUM(keterangan = 'Gaji Pokok') > 0"));

    // 6. Heading.
    PerKaryawan(kPengurangan, QStringLiteral("0"), QStringLiteral("0"));

    // 7. One line per deduction row of the employee: the fixed amount when
    //    positive, else the percentage of the employee's base salary.
    Exec(QStringLiteral("INSERT INTO hitungPPH21 ") + kCols
             + QStringLiteral(
                 " SELECT b.tanggal, b.idkaryawan, b.nik, b.namakaryawan, COALESCE(p.namapotongan, ''), "
                 "CASE WHEN d.iditemgaji IS NULL THEN 0 WHEN d.nilaipotonganrupiah > 0 THEN d.nilaipotonganrupiah "
                 "ELSE d.nilaipotonganpersen * COALESCE(k.gajipokok, 0) / 100 END, 0 "
                 "FROM hitungPPH21 b "
                 "LEFT JOIN py_itemgaji_detail d ON d.idkaryawan = b.idkaryawan AND d.jenis = 'potongan' "
                 "LEFT JOIN mst_potongan p ON p.idpotongan = d.iditemgaji "
                 "LEFT JOIN mst_karyawan k ON k.idkaryawan = b.idkaryawan "
                 "WHERE b.keterangan = :bruto ORDER BY b.id, d.idjabatan, d.iditemgaji"),
         {{QStringLiteral("bruto"), kBruto}});

    // 8. The pension contribution, shown as a heading only.
    PerKaryawan(kJP, QStringLiteral("0"), QStringLiteral("0"));

    // 9. - 11. Total deductions, net monthly and annual income.
    PerKaryawan(kTotalPengurangan, QStringLiteral("0"), QStringLiteral("-SUM(biaya)"));
    PerKaryawan(kNetoSebulan, QStringLiteral("0"),
                QStringLiteral("SUM(IF(keterangan = :a, penerimaan, 0)) + SUM(IF(keterangan = :b, penerimaan, 0))"),
                {{QStringLiteral("a"), kBruto}, {QStringLiteral("b"), kTotalPengurangan}});
    PerKaryawan(kNetoSetahun, QStringLiteral("0"), QStringLiteral("12 * SUM(IF(keterangan = :a, penerimaan, 0))"),
                {{QStringLiteral("a"), kNetoSebulan}});

    // 12. PTKP: single 54,000,000; married 4,500,000 more. Dependants play no part.
    PerKaryawan(kPTKP,
                QStringLiteral("IF((SELECT k.statusnikah FROM mst_karyawan k WHERE k.idkaryawan = "
                               "hitungPPH21.idkaryawan) = 'nikah', 58500000, 54000000)"),
                QStringLiteral("0"));
    // 13. The PTKP carried into the income column.
    PerKaryawan(QStringLiteral(""), QStringLiteral("0"), QStringLiteral("-SUM(IF(keterangan = :a, biaya, 0))"),
                {{QStringLiteral("a"), kPTKP}});
    // 14. Annual taxable income P.
    PerKaryawan(kPKP, QStringLiteral("0"),
                QStringLiteral("SUM(IF(keterangan = :a, penerimaan, 0)) - SUM(IF(keterangan = :b, biaya, 0))"),
                {{QStringLiteral("a"), kNetoSetahun}, {QStringLiteral("b"), kPTKP}});
    // 15. P rounded down to a multiple of 100.
    PerKaryawan(QStringLiteral(""), QStringLiteral("0"),
                QStringLiteral("SUM(IF(keterangan = :a, penerimaan, 0)) - MOD(SUM(IF(keterangan = :a, penerimaan, "
                               "0)), 100)"),
                {{QStringLiteral("a"), kPKP}});
    // 16. Heading.
    PerKaryawan(kTerutang, QStringLiteral("0"), QStringLiteral("0"));

    // 17. The tariff on P: 5 % up to 50,000,000, 15 % of the part up to
    //     250,000,000, 25 % of the part above; a line per bracket reached.
    Exec(QStringLiteral("INSERT INTO hitungPPH21 ") + kCols
             + QStringLiteral(
                 " SELECT tanggal, idkaryawan, nik, namakaryawan, CONCAT(tarif, ' % x ', FORMAT(dasar, 0, 'id_ID')), 0, "
                 "tarif * dasar / 100 FROM ("
                 "SELECT id, tanggal, idkaryawan, nik, namakaryawan, 5 AS tarif, LEAST(penerimaan, 50000000) AS dasar "
                 "FROM hitungPPH21 WHERE keterangan = :pkp AND penerimaan > 0 "
                 "UNION ALL SELECT id, tanggal, idkaryawan, nik, namakaryawan, 15, "
                 "LEAST(penerimaan, 250000000) - 50000000 "
                 "FROM hitungPPH21 WHERE keterangan = :pkp AND penerimaan > 50000000 "
                 "UNION ALL SELECT id, tanggal, idkaryawan, nik, namakaryawan, 25, penerimaan - 250000000 "
                 "FROM hitungPPH21 WHERE keterangan = :pkp AND penerimaan > 250000000"
                 ") t ORDER BY id, tarif"),
         {{QStringLiteral("pkp"), kPKP}});

    // 18. "-" where there is no taxable income.
    PerKaryawan(QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("0"),
                {{QStringLiteral("a"), kPKP}}, QStringLiteral("SUM(IF(keterangan = :a, penerimaan, 0)) <= 0"));

    // 19. Monthly tax: the annual tax of the brackets divided by 12.
    PerKaryawan(kPPh21, QStringLiteral("0"),
                QStringLiteral("SUM(IF(") + kBracketMatch + QStringLiteral(", penerimaan, 0)) / 12"), {},
                QStringLiteral("SUM(") + kBracketMatch + QStringLiteral(") > 0"));
}
