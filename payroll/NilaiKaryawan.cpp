#include "NilaiKaryawan.h"

#include "KyDBModule.h"
#include "KyTransaction.h"

#include <QVariantMap>

void TNilaiKaryawan::Isi(const QVariant &Id) const
{
    // A temporary table of the connection, so that clients do not share it.
    KyDB->DropWorkTable(Tabel);
    QStringList kolom;
    for (const QString &k : Kolom)
        kolom << k + QStringLiteral(" decimal(19,4) default null");
    KyDB->ExecSQL(QStringLiteral("create temporary table %1 (idkaryawan int(11), nik varchar(100), nama varchar(100), "
                                 "idjabatan int(11), %2)")
                      .arg(Tabel, kolom.join(QStringLiteral(", "))));
    // A row without an id (new, or an empty list) matches no stored value.
    const QVariantMap p{{QStringLiteral("id"), Id.isValid() ? Id : QVariant(-1)}, {QStringLiteral("jenis"), Jenis}};
    QStringList nilai;
    for (const QString &k : Kolom)
        nilai << QStringLiteral("d.") + k;
    const QString kolomTabel = QStringLiteral("(idkaryawan, nik, nama, idjabatan, %1)").arg(Kolom.join(QStringLiteral(", ")));
    // Main positions, then the extra positions of mst_karyawanjabatan.
    KyDB->ExecSQL(QStringLiteral("insert into %1 %2 select k.idkaryawan, k.nik, k.nama, k.idjabatan, %3 "
                                 "from mst_karyawan k left join py_itemgaji_detail d on d.idjabatan = k.idjabatan "
                                 "and d.iditemgaji = :id and d.jenis = :jenis and d.idkaryawan = k.idkaryawan "
                                 "where k.idjabatan is not null union all "
                                 "select j.idkaryawan, k.nik, k.nama, j.idjabatan, %3 "
                                 "from mst_karyawanjabatan j left join mst_karyawan k on k.idkaryawan = j.idkaryawan "
                                 "left join py_itemgaji_detail d on d.idjabatan = j.idjabatan and d.iditemgaji = :id "
                                 "and d.jenis = :jenis and d.idkaryawan = j.idkaryawan")
                      .arg(Tabel, kolomTabel, nilai.join(QStringLiteral(", "))),
                  p);
}

void TNilaiKaryawan::IsiBawaan(const QVariant &IdJabatan, const QStringList &Defaults) const
{
    for (int i = 0; i < Kolom.size(); ++i)
        KyDB->ExecSQL(QStringLiteral("update %1 set %2 = :nilai where idjabatan = :jabatan and %2 is null")
                          .arg(Tabel, Kolom.at(i)),
                      {{QStringLiteral("nilai"), Defaults.value(i, QStringLiteral("0"))},
                       {QStringLiteral("jabatan"), IdJabatan}});
}

void TNilaiKaryawan::Simpan(const QVariant &Id, const QList<int> &Jabatan) const
{
    QStringList terisi;
    QStringList bawaan;
    QStringList set;
    QStringList nilai;
    for (int i = 0; i < Kolom.size(); ++i) {
        terisi << Kolom.at(i) + QStringLiteral(" is not null");
        bawaan << QStringLiteral("cast(if(%1 is null, 0, %1) as char)").arg(KolomItem.at(i));
        set << QStringLiteral("%1 = :n%2").arg(Kolom.at(i)).arg(i);
        nilai << QStringLiteral("ifnull(w.%1, 0)").arg(Kolom.at(i));
    }
    // The ticked positions as bound values: a derived table of one row each,
    // in the selector's order.
    QVariantMap jabatan;
    QStringList daftar;
    QStringList pilihan;
    for (int i = 0; i < Jabatan.size(); ++i) {
        const QString name = QStringLiteral("j%1").arg(i);
        jabatan.insert(name, Jabatan.at(i));
        daftar << QLatin1Char(':') + name;
        pilihan << QStringLiteral("select cast(:%1 as signed) as idjabatan, %2 as urut").arg(name).arg(i);
    }
    if (!Jabatan.isEmpty()
        && KyDB->GetData(QStringLiteral("select count(*) from %1 where %2").arg(Tabel, terisi.join(QStringLiteral(" and "))),
                         ftInteger)
                   .toInt()
            == 0) {
        // Nobody has values yet: every employee of a ticked position gets the item's defaults.
        const QVariant row =
            KyDB->GetData(QStringLiteral("select %1 from %2 where %3 = :id")
                              .arg(bawaan.join(QStringLiteral(", ")), TabelItem, IdItem),
                          {{QStringLiteral("id"), Id}}, ftString);
        const QVariantList values = Kolom.size() == 1 ? QVariantList{row} : row.toList();
        Isi(Id);
        QVariantMap p = jabatan;
        for (int i = 0; i < Kolom.size(); ++i)
            p.insert(QStringLiteral("n%1").arg(i), values.value(i, QStringLiteral("0")).isNull()
                                                       ? QVariant(QStringLiteral("0"))
                                                       : values.value(i, QStringLiteral("0")));
        KyDB->ExecSQL(QStringLiteral("update %1 set %2 where idjabatan in (%3)")
                          .arg(Tabel, set.join(QStringLiteral(", ")), daftar.join(QStringLiteral(", "))),
                      p);
    }
    // The item's rows are replaced whole, or not at all.
    TKyTransaction transaksi;
    const QVariantMap id{{QStringLiteral("id"), Id}, {QStringLiteral("jenis"), Jenis}};
    KyDB->ExecSQL(QStringLiteral("delete from py_itemgaji_detail where iditemgaji = :id and jenis = :jenis"), id);
    if (!Jabatan.isEmpty()) {
        QVariantMap p = jabatan;
        p.insert(id);
        KyDB->ExecSQL(QStringLiteral("insert into py_itemgaji_detail (idjabatan, iditemgaji, jenis, idkaryawan, %1) "
                                     "select p.idjabatan, :id, :jenis, ifnull(w.idkaryawan, 0), %2 from (%3) p "
                                     "left join %4 w on w.idjabatan = p.idjabatan order by p.urut")
                          .arg(Kolom.join(QStringLiteral(", ")), nilai.join(QStringLiteral(", ")),
                               pilihan.join(QStringLiteral(" union all ")), Tabel),
                      p);
    }
    transaksi.Commit();
}
