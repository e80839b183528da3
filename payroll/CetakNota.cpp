#include "CetakNota.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "TypeUnit.h"
#include "dataset.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace {

// The "Company" data set lives from the first print to the end of the program
// and is run again, with the current settings, at every print.
QPointer<DataSet> gCompany;

DataSet *CompanyData()
{
    DataSet *q = gCompany.data();
    const TCompanyColumns columns = {
        {QStringLiteral("NamaPerusahaan"), CompanyInfo[cpNama]},
        {QStringLiteral("AlamatPerusahaan"), CompanyInfo[cpAlamat]},
        {QStringLiteral("TelpPerusahaan"), CompanyInfo[cpTelp]},
        {QStringLiteral("FaxPerusahaan"), CompanyInfo[cpFax]},
        {QStringLiteral("Hitung"), CompanyInfo[cpHitungOtomatis]},
    };
    OpenCompanyQuery(q, KyDB, columns);
    gCompany = q;
    return q;
}

} // namespace

QString GetSQLNota(int Kind, const QString &Where)
{
    switch (Kind) {
    case 1:
        return QStringLiteral("select periodegaji, kunci,statusdibayarkan, tanggalpembayaran,idslip,idkaryawan,"
                              "nikkaryawan, namakaryawan,jabatan,iditemgaji,namaitemgaji, if(jenis = \"potongan\","
                              "-1*nominalshift,nominalshift) as nominalshift, jumlahshift,nomorurut "
                              "from daftargajikaryawan a ")
               + Where + QStringLiteral(" order by a.jabatan, a.namakaryawan,a.jenis,a.nomorurut");
    case 2:
        // The position's standard days are looked up by name, as the rows carry
        // it; a scalar lookup keeps two positions of one name from doubling rows.
        return QStringLiteral(
                   "select a.*, k.norek, k.bankrek, "
                   "(select max(j.harikerjastandar) from mst_jabatan j where j.nama = a.jabatan) as harikerjastandar, "
                   "(select count(*) from att_jadwal_log l where l.idkaryawan = a.idkaryawan and l.tanggal between "
                   "date(a.tglmulai) and date(a.tglselesai) and l.idkehadiran = 1 and l.jammasuk is not null) "
                   "as harikerjamasuk, "
                   "(select count(*) from att_jadwal_log l where l.idkaryawan = a.idkaryawan and l.tanggal between "
                   "date(a.tglmulai) and date(a.tglselesai) and l.idkehadiran = 4) as cuti, "
                   "(select count(*) from att_jadwal_log l where l.idkaryawan = a.idkaryawan and l.tanggal between "
                   "date(a.tglmulai) and date(a.tglselesai) and l.idkehadiran = 5) as sakit, "
                   "(select count(*) from att_jadwal_log l where l.idkaryawan = a.idkaryawan and l.tanggal between "
                   "date(a.tglmulai) and date(a.tglselesai) and l.idkehadiran = 2) as alpha "
                   "from daftargajikaryawan21cm a left join mst_karyawan k on k.idkaryawan = a.idkaryawan ")
               + Where + QStringLiteral(" order by a.jabatan, a.namakaryawan,a.nomorurut");
    case 3:
        return QStringLiteral("SELECT * FROM `hitungPPH21` ") + Where + QStringLiteral(" ORDER BY nik, id");
    case 4:
        // Per employee (also those without a NIK), bracket lines matched exactly.
        return QStringLiteral("SELECT a.tanggal, a.idkaryawan,a.nik, a.namakaryawan,  \"PPh Pasal 21\",0,"
                              "IF(SUM(penerimaan) IS NULL, 0,SUM(penerimaan))/ 12 as pph FROM `hitungPPH21` a "
                              "WHERE a.keterangan REGEXP '^(5|15|25) % x ' GROUP BY a.tanggal, a.idkaryawan "
                              "ORDER BY nik, a.idkaryawan");
    case 5:
        return QStringLiteral("select *,replace(keterangan,\"Potongan\",\"Tunjangan\") as namatunjangan "
                              "from hitungPPH21 where keterangan like \"potongan%\" order by keterangan,nik");
    default:
        return QString();
    }
}

void CetakNota(int Kind, const QString &Where, int Mode, const TKyReport::TPrintHandler &PrintHandler)
{
    const QString sql = GetSQLNota(Kind, Where);
    if (sql.isEmpty()) {
        WarningMsg(QStringLiteral("Setting nota belum tersedia"));
        return;
    }
    // The wrapper and the query live for this print only.
    std::unique_ptr<TKyReport> report = std::make_unique<TKyReport>();
    std::unique_ptr<DataSet> query(KyDB->GetROQuery(sql));
    if (!query)
        throw std::logic_error("CetakNota: the program has no database connection");
    query->setObjectName(QStringLiteral("Nota"));
    report->Alias = QStringLiteral("Nota");
    report->Dataset = query.get();
    report->FileName = ReportPath + NotaTemplates[Kind];
    report->PrintHandler = PrintHandler;
    report->SetVariables({QStringLiteral("NamaPerusahaan"), QStringLiteral("AlamatPerusahaan"),
                          QStringLiteral("TelpPerusahaan"), QStringLiteral("hitung")},
                         {CompanyInfo[cpNama], CompanyInfo[cpAlamat], CompanyInfo[cpTelp],
                          CompanyInfo[cpHitungOtomatis]});
    report->AddDataset(CompanyData(), QStringLiteral("Company"));
    report->ShowFor = Mode == 1 ? srPrint : Mode == 2 ? srDesign : srPreview;

    query->First();
    if (query->IsEmpty()) {
        if (Mode != 2)
            WarningMsg(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    report->Execute();
}

void SlipGaji21cm(const QDate &Mulai, const QDate &Selesai)
{
    KyDB->DropWorkTable(QStringLiteral("daftargajikaryawan21cm"));
    KyDB->ExecSQL(QStringLiteral(
        "create temporary table daftargajikaryawan21cm (nomorurut int(11) NOT NULL AUTO_INCREMENT, "
        "periodegaji varchar(100) DEFAULT NULL, tanggalgaji varchar(100) DEFAULT NULL, kunci varchar(200) DEFAULT NULL, "
        "statusdibayarkan int(11) NOT NULL DEFAULT 0, tanggalpembayaran date DEFAULT NULL, "
        "idslip int(11) NOT NULL DEFAULT 0, idkaryawan int(11) NOT NULL DEFAULT 0, nikkaryawan varchar(200) DEFAULT NULL, "
        "namakaryawan varchar(200) DEFAULT NULL, jabatan varchar(200) DEFAULT NULL, "
        "nomorurutpendapatan int(11) DEFAULT NULL, namaitemgajipendapatan varchar(200) DEFAULT NULL, "
        "nominalpendapatan decimal(19,4) DEFAULT 0, nomorurutpotongan int(11) DEFAULT NULL, "
        "namaitemgajipotongan varchar(200) DEFAULT NULL, nominalpotongan decimal(19,4) DEFAULT NULL, "
        "idjabatan int(11) NOT NULL DEFAULT 0, tglmulai datetime DEFAULT NULL, tglselesai datetime DEFAULT NULL, "
        "PRIMARY KEY (nomorurut)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));

    // Per key, the longer list (earnings when they are at least as many as the
    // deductions) makes the rows; the other list is written into them by number.
    const QString banyak = QStringLiteral(
        "select kunci from daftargajikaryawan group by kunci having sum(jenis = 'potongan') %1 sum(jenis <> 'potongan')");
    struct Side
    {
        QString rows, fill, cmp, nrRows, nameRows, amountRows, nrFill, nameFill, amountFill;
    };
    const Side sides[] = {
        {QStringLiteral("jenis <> 'potongan'"), QStringLiteral("jenis = 'potongan'"), QStringLiteral("<="),
         QStringLiteral("nomorurutpendapatan"), QStringLiteral("namaitemgajipendapatan"),
         QStringLiteral("nominalpendapatan"), QStringLiteral("nomorurutpotongan"),
         QStringLiteral("namaitemgajipotongan"), QStringLiteral("nominalpotongan")},
        {QStringLiteral("jenis = 'potongan'"), QStringLiteral("jenis <> 'potongan'"), QStringLiteral(">"),
         QStringLiteral("nomorurutpotongan"), QStringLiteral("namaitemgajipotongan"), QStringLiteral("nominalpotongan"),
         QStringLiteral("nomorurutpendapatan"), QStringLiteral("namaitemgajipendapatan"),
         QStringLiteral("nominalpendapatan")},
    };
    for (const Side &s : sides) {
        const QString keys = banyak.arg(s.cmp);
        KyDB->ExecSQL(
            QStringLiteral("insert into daftargajikaryawan21cm (periodegaji, tanggalgaji, kunci, statusdibayarkan, "
                           "tanggalpembayaran, idslip, idkaryawan, nikkaryawan, namakaryawan, jabatan, %1, %2, %3, "
                           "idjabatan) select periodegaji, tanggalgaji, kunci, statusdibayarkan, tanggalpembayaran, "
                           "idslip, idkaryawan, nikkaryawan, namakaryawan, jabatan, "
                           "row_number() over (partition by kunci order by nomorurut), namaitemgaji, nominalshift, "
                           "idjabatan from daftargajikaryawan where %4 and kunci in (%5) order by kunci, nomorurut")
                .arg(s.nrRows, s.nameRows, s.amountRows, s.rows, keys));
        KyDB->ExecSQL(QStringLiteral("update daftargajikaryawan21cm r join (select kunci, row_number() over "
                                     "(partition by kunci order by nomorurut) as nr, namaitemgaji, nominalshift "
                                     "from daftargajikaryawan where %1 and kunci in (%2)) f "
                                     "on f.kunci = r.kunci and f.nr = r.%3 set r.%4 = f.nr, r.%5 = f.namaitemgaji, "
                                     "r.%6 = f.nominalshift")
                          .arg(s.fill, keys, s.nrRows, s.nrFill, s.nameFill, s.amountFill));
    }

    KyDB->ExecSQL(QStringLiteral(
        "update daftargajikaryawan21cm set tanggalpembayaran = null where year(tanggalpembayaran) = 1899"));
    KyDB->ExecSQL(QStringLiteral("update daftargajikaryawan21cm set tglmulai = :mulai, tglselesai = :selesai"),
                  {{QStringLiteral("mulai"), QDateTime(Mulai, QTime(0, 0))},
                   {QStringLiteral("selesai"), QDateTime(Selesai, QTime(0, 0))}});
}
