#include "PembayaranUnit.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyTransaction.h"
#include "TypeUnit.h"

#include <QVariantMap>

int BayarGaji(int IdKaryawan, int IdJabatan, const QDate &Dari, const QDate &Sampai, const QDate &TglBayar)
{
    const QVariantMap key = {{QStringLiteral("kar"), IdKaryawan}, {QStringLiteral("jab"), IdJabatan}};
    // A list that is not fresh (another client paid meanwhile, or a list not
    // searched again) must not pay the period twice. The employee's row is locked so
    // that two clients paying the same employee wait for each other.
    const QVariantMap periode = {{QStringLiteral("kar"), IdKaryawan},
                                 {QStringLiteral("dari"), Dari},
                                 {QStringLiteral("sampai"), Sampai}};
    const QString nama = KyDB->GetData(QStringLiteral("SELECT nama FROM mst_karyawan WHERE idkaryawan = :kar FOR UPDATE"),
                                       {{QStringLiteral("kar"), IdKaryawan}}, ftString)
                             .toString();
    const int dibayar =
        KyDB->GetData(QStringLiteral("SELECT COUNT(*) FROM py_slipgaji WHERE idkaryawan = :kar AND tanggaldari = :dari "
                                     "AND tanggalsampai = :sampai AND statusdibayarkan = 'sudah dibayarkan'"),
                      periode, ftInteger)
            .toInt();
    if (dibayar > 0)
        throw TSudahDibayar(QStringLiteral("Gaji %1 untuk periode %2 - %3 sudah dibayarkan. Tidak ada pembayaran yang "
                                           "disimpan; jalankan Filter untuk memuat daftar terbaru.")
                                .arg(nama, Dari.toString(QStringLiteral("dd/MM/yyyy")),
                                     Sampai.toString(QStringLiteral("dd/MM/yyyy"))));
    QVariantMap slip = key;
    slip.insert(QStringLiteral("akhir"), Sampai);
    slip.insert(QStringLiteral("user"), UserLogin.IdUser);
    slip.insert(QStringLiteral("bayar"), TglBayar);
    slip.insert(QStringLiteral("dari"), Dari);
    slip.insert(QStringLiteral("sampai"), Sampai);
    KyDB->ExecSQL(
        QStringLiteral(
            "INSERT INTO py_slipgaji (idkaryawan, idjabatan, tanggalpembuatanslip, iduser, statusdibayarkan, "
            "tanggalpembayaran, tanggaldari, tanggalsampai, penerimaan, potongan, pajak, takehomepay) "
            "SELECT :kar, :jab, :akhir, :user, 'sudah dibayarkan', :bayar, :dari, :sampai, "
            "COALESCE(SUM(IF(jenis <> 'potongan', nominalshift, 0)), 0), "
            "COALESCE(SUM(IF(jenis = 'potongan', nominalshift, 0)), 0), 0, "
            "COALESCE(SUM(IF(jenis <> 'potongan', nominalshift, -nominalshift)), 0) "
            "FROM daftargajikaryawan WHERE idkaryawan = :kar AND idjabatan = :jab"),
        slip);
    const int idSlip = KyDB->GetData(QStringLiteral("SELECT LAST_INSERT_ID()"), ftInteger).toInt();

    // The slip's lines: the list lines of the employee and position, in their order.
    QVariantMap lines = key;
    lines.insert(QStringLiteral("slip"), idSlip);
    KyDB->ExecSQL(QStringLiteral(
                      "INSERT INTO py_slipgaji_detail (idslip, iditemgaji, jumlah, nominal, jenis, wajib, idxitem) "
                      "SELECT :slip, iditemgaji, 1, nominalshift, "
                      "CASE WHEN jenis IN ('b_tunjangan', 'tunjangan') THEN 'tunjangan' "
                      "WHEN jenis IN ('a_penerimaan', 'penerimaan') THEN 'penerimaan' ELSE 'potongan' END, "
                      "wajib, nomorurut FROM daftargajikaryawan WHERE idkaryawan = :kar AND idjabatan = :jab "
                      "ORDER BY nomorurut"),
                  lines);

    KyDB->ExecSQL(QStringLiteral("UPDATE daftargajikaryawan SET statusdibayarkan = 1, tanggalpembayaran = :bayar "
                                 "WHERE idkaryawan = :kar"),
                  {{QStringLiteral("bayar"), TglBayar}, {QStringLiteral("kar"), IdKaryawan}});
    return idSlip;
}

void BatalBayar(int IdKaryawan, int IdJabatan, const QDate &Dari, const QDate &Sampai)
{
    const QVariantMap p = {{QStringLiteral("kar"), IdKaryawan},
                           {QStringLiteral("jab"), IdJabatan},
                           {QStringLiteral("dari"), Dari},
                           {QStringLiteral("sampai"), Sampai}};
    const QString slips = QStringLiteral("SELECT idslip FROM py_slipgaji WHERE idkaryawan = :kar AND idjabatan = :jab "
                                         "AND tanggaldari = :dari AND tanggalsampai = :sampai");
    KyDB->ExecSQL(QStringLiteral("DELETE FROM py_slipgaji_detail WHERE idslip IN (") + slips + QLatin1Char(')'), p);
    KyDB->ExecSQL(QStringLiteral("DELETE FROM py_slipgaji WHERE idkaryawan = :kar AND idjabatan = :jab "
                                 "AND tanggaldari = :dari AND tanggalsampai = :sampai"),
                  p);
    KyDB->ExecSQL(QStringLiteral("UPDATE daftargajikaryawan SET statusdibayarkan = 0, tanggalpembayaran = NULL "
                                 "WHERE idkaryawan = :kar"),
                  {{QStringLiteral("kar"), IdKaryawan}});
}

void SimpanBayarBatalBayar(int Mode, const QList<TBayarBaris> &Baris, const QDate &Dari, const QDate &Sampai,
                           const QDate &TglBayar)
{
    try {
        TKyTransaction transaksi;
        for (const TBayarBaris &b : Baris) {
            if (Mode == 1 && !b.Dibayarkan)
                BatalBayar(b.IdKaryawan, b.IdJabatan, Dari, Sampai);
            else if (Mode == 0 && b.Dibayarkan)
                BayarGaji(b.IdKaryawan, b.IdJabatan, Dari, Sampai, b.TglBayar.isValid() ? b.TglBayar : TglBayar);
        }
        KyDB->ExecSQL(QStringLiteral("update py_slipgaji set takehomepay = penerimaan - potongan - pajak"));
        transaksi.Commit();
    } catch (const TSudahDibayar &e) {
        ErrorMsg(e.Pesan, true);
    }
    InfoMsg(QStringLiteral("Data Sudah Tersimpan"));
}
