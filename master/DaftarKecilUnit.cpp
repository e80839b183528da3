#include "DaftarKecilUnit.h"

#include "KyFunctions.h"
#include "MenuUtama.h"
#include "datacontrols.h"
#include "datafield.h"
#include "dataset.h"

namespace {

constexpr int kMenuKaryawan = 4;
constexpr int kMenuLibur = 22;

/// A list of codes with a name: its key and name columns, the name required,
/// under the employees' menu id.
TDaftarKecil KodeNama(const QString &ObjectName, const QString &Title, const QString &Select, const QString &Table,
                      const QString &Key, const QString &NameLabel, const QString &RequiredLabel)
{
    TDaftarKecil d;
    d.ObjectName = ObjectName;
    d.Title = Title;
    d.Select = Select;
    d.Table = Table;
    d.Key = Key;
    d.Insert = QStringLiteral("INSERT INTO %1 (%2, nama) VALUES (~%2, ~nama)").arg(Table, Key);
    d.Modify = QStringLiteral("UPDATE %1 SET %2 = ~%2, nama = ~nama WHERE %2 = ~OLD_%2").arg(Table, Key);
    d.Delete = QStringLiteral("DELETE FROM %1 WHERE %2 = ~OLD_%2").arg(Table, Key);
    d.Columns = {{Key, QStringLiteral("ID"), QString()}, {QStringLiteral("nama"), NameLabel, QStringLiteral("edtNama")}};
    d.Required = QStringLiteral("nama");
    d.RequiredLabel = RequiredLabel;
    d.IdMenu = kMenuKaryawan;
    return d;
}

TDaftarKecil Golongan()
{
    return KodeNama(QStringLiteral("frmGolongan"), QStringLiteral("Data Golongan Karyawan"),
                    QStringLiteral("SELECT * FROM `mst_golongan`"), QStringLiteral("mst_golongan"),
                    QStringLiteral("idgolongan"), QStringLiteral("Nama Golongan"), QStringLiteral("Golongan"));
}

TDaftarKecil StatusKaryawan()
{
    return KodeNama(QStringLiteral("frmStatusKaryawan"), QStringLiteral("Data Status Karyawan"),
                    QStringLiteral("SELECT * FROM `mst_status_karyawan` ORDER BY `idstatuskaryawan`"),
                    QStringLiteral("mst_status_karyawan"), QStringLiteral("idstatuskaryawan"),
                    QStringLiteral("Nama Status"), QStringLiteral("Status Karyawan"));
}

TDaftarKecil Pendidikan()
{
    TDaftarKecil d = KodeNama(QStringLiteral("frmPendidikan"), QStringLiteral("Data Pendidikan"),
                              QStringLiteral("SELECT * FROM `mst_pendidikan`"), QStringLiteral("mst_pendidikan"),
                              QStringLiteral("idpddkn"), QStringLiteral("Nama Pendidikan"),
                              QStringLiteral("Nama Pendidikan"));
    // Every column is named, the description too: an empty one reaches the
    // server as NULL, which the table refuses.
    d.Insert = QStringLiteral("INSERT INTO mst_pendidikan (idpddkn, nama, keterangan) "
                              "VALUES (~idpddkn, ~nama, ~keterangan)");
    d.Modify = QStringLiteral("UPDATE mst_pendidikan SET idpddkn = ~idpddkn, nama = ~nama, "
                              "keterangan = ~keterangan WHERE idpddkn = ~OLD_idpddkn");
    d.Columns << TDaftarKecil::Kolom{QStringLiteral("keterangan"), QStringLiteral("Keterangan"),
                                     QStringLiteral("edtKeterangan")};
    return d;
}

TDaftarKecil LiburNasional()
{
    TDaftarKecil d;
    d.ObjectName = QStringLiteral("frmLiburNasional");
    d.Title = QStringLiteral("Data Libur Nasional");
    d.Table = QStringLiteral("mst_liburnasional");
    d.Select = QStringLiteral("select * from mst_liburnasional group by tanggal");
    // No key: the written row is the one whose every value is the old one
    // (NULL-safe, so that a row with an empty column is found as well).
    d.Insert = QStringLiteral("INSERT INTO mst_liburnasional (tanggal, keterangan, nilai) "
                              "VALUES (~tanggal, ~keterangan, ~nilai)");
    d.Modify = QStringLiteral("UPDATE mst_liburnasional SET tanggal = ~tanggal, keterangan = ~keterangan, "
                              "nilai = ~nilai WHERE tanggal <=> ~OLD_tanggal "
                              "AND keterangan <=> ~OLD_keterangan AND nilai <=> ~OLD_nilai");
    d.Delete = QStringLiteral("DELETE FROM mst_liburnasional WHERE tanggal <=> ~OLD_tanggal "
                              "AND keterangan <=> ~OLD_keterangan AND nilai <=> ~OLD_nilai");
    d.Columns = {{QStringLiteral("tanggal"), QStringLiteral("Tanggal"), QStringLiteral("edtTanggal")},
                 {QStringLiteral("keterangan"), QStringLiteral("Keterangan"), QStringLiteral("edtKeterangan")}};
    d.Hidden = {QStringLiteral("nilai")};
    d.Required = QStringLiteral("keterangan");
    d.RequiredLabel = QStringLiteral("Keterangan");
    d.IdMenu = kMenuLibur;
    d.FocusOnEdit = false;
    return d;
}

} // namespace

TfrmDaftarKecil::TfrmDaftarKecil(const TDaftarKecil &Daftar, QWidget *parent, QObject *owner)
    : TfrmDataDtl(parent, owner), FDaftar(Daftar), FDefaults(Daftar.Table)
{
    setObjectName(FDaftar.ObjectName);
    setWindowTitle(FDaftar.Title);
    qryDaftar->SetSQL(FDaftar.Select);
    auto *update = new UpdateSql(this);
    update->SetInsertSQL(FDaftar.Insert);
    update->SetModifySQL(FDaftar.Modify);
    update->SetDeleteSQL(FDaftar.Delete);
    qryDaftar->SetUpdateObject(update);
    if (!FDaftar.Key.isEmpty())
        qryDaftar->SetKeyFields(FDaftar.Key);
    qryDaftar->OnNewRecord = [this](DataSet &data) { FDefaults.Fill(data); };

    TDetailRows rows(pnlDtl);
    for (const TDaftarKecil::Kolom &k : FDaftar.Columns) {
        if (k.Edit.isEmpty())
            continue;
        DBEdit *edit = NewDBEdit(pnlDtl, k.Edit, qryDaftar, k.Field);
        FEdits.insert(k.Field, edit);
        if (!FFirstEdit)
            FFirstEdit = edit;
        rows.Add(k.Label, edit);
    }
    rows.Finish();
}

void TfrmDaftarKecil::FormCreate()
{
    TfrmDataDtl::FormCreate();
    SetHakAkses(FDaftar.IdMenu);
}

void TfrmDaftarKecil::qryDaftarAfterOpen()
{
    TfrmDataDtl::qryDaftarAfterOpen();
    for (const TDaftarKecil::Kolom &k : FDaftar.Columns)
        qryDaftar->FieldByName(k.Field)->SetDisplayLabel(k.Label);
    for (const QString &field : FDaftar.Hidden)
        qryDaftar->FieldByName(field)->SetVisible(false);
}

void TfrmDaftarKecil::dsDaftarStateChange()
{
    TfrmDataDtl::dsDaftarStateChange();
    if (!FDaftar.FocusOnEdit)
        return;
    const bool editing = Editing();
    if (editing && !FWasEditing && isVisible() && FFirstEdit)
        FFirstEdit->setFocus();
    FWasEditing = editing;
}

void TfrmDaftarKecil::qryDaftarBeforePost()
{
    TfrmDataDtl::qryDaftarBeforePost();
    RequireField(EditOf(FDaftar.Required), FDaftar.RequiredLabel,
                 qryDaftar->FieldByName(FDaftar.Required)->AsString().trimmed().isEmpty());
}

TfrmGolongan::TfrmGolongan(QWidget *parent, QObject *owner)
    : TfrmDaftarKecil(Golongan(), parent, owner), edtNama(EditOf(QStringLiteral("nama")))
{
}

TfrmStatusKaryawan::TfrmStatusKaryawan(QWidget *parent, QObject *owner)
    : TfrmDaftarKecil(StatusKaryawan(), parent, owner), edtNama(EditOf(QStringLiteral("nama")))
{
}

TfrmPendidikan::TfrmPendidikan(QWidget *parent, QObject *owner)
    : TfrmDaftarKecil(Pendidikan(), parent, owner), edtNama(EditOf(QStringLiteral("nama"))),
      edtKeterangan(EditOf(QStringLiteral("keterangan")))
{
}

TfrmLiburNasional::TfrmLiburNasional(QWidget *parent, QObject *owner)
    : TfrmDaftarKecil(LiburNasional(), parent, owner), edtTanggal(EditOf(QStringLiteral("tanggal"))),
      edtKeterangan(EditOf(QStringLiteral("keterangan")))
{
}

void TfrmLiburNasional::FormCreate()
{
    TfrmDaftarKecil::FormCreate();
    SetDatePicker({edtTanggal});
    if (frmMenuUtama)
        SetJudulAction(frmMenuUtama->Action(QStringLiteral("_HariLiburNasional")));
}

TPilihan PilihGolongan(const QString &Cari)
{
    return PilihData<TfrmGolongan>(Cari, kMenuKaryawan, {QStringLiteral("idgolongan"), QStringLiteral("nama")});
}

TPilihan PilihStatusKaryawan(const QString &Cari)
{
    return PilihData<TfrmStatusKaryawan>(Cari, kMenuKaryawan,
                                         {QStringLiteral("idstatuskaryawan"), QStringLiteral("nama")});
}

TPilihan PilihPendidikan(const QString &Cari)
{
    return PilihData<TfrmPendidikan>(Cari, kMenuKaryawan,
                                     {QStringLiteral("idpddkn"), QStringLiteral("nama"), QStringLiteral("keterangan")});
}

bool TampilLiburNasional()
{
    return TampilData<TfrmLiburNasional>(kMenuLibur);
}
