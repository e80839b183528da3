// The detail panel of the employee window: its controls and their layout.

#include "DataKaryawanUnit.h"

#include "KyGuard.h"
#include "datacontrols.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Creates each detail control on pnlDtl, bound to a qryDaftar column except the two bank boxes and
// the extra-position button. It lays the controls out in two label columns and wires the pick
// buttons and the extra-position button to their handlers. The constructor runs it, and the
// pointers it fills are used by the handlers, TanggalEdits and AturUrutanTab.
void TfrmDataKaryawan::BuildDetail()
{
    // Two columns of fields: the person on the left, the employment on the right.
    pnlDetail->setFixedWidth(660);
    // pnlDetail is made wide enough for both columns. The header's empty pnlDetailResize keeps the
    // record buttons from taking this 660-pixel width.
    pnlDtl->setFixedHeight(500);

    // Each helper creates its control with pnlDtl as parent and binds it to one column of
    // qryDaftar.
    auto edit = [this](const char *name, const char *field) {
        return NewDBEdit(pnlDtl, QLatin1String(name), qryDaftar, QLatin1String(field));
    };
    // idEdit captures edit by reference, so it is only valid inside this function. It narrows a
    // code box to 60 pixels, leaving the row to the name box beside it.
    auto idEdit = [&](const char *name, const char *field) {
        DBEdit *e = edit(name, field);
        e->setMaximumWidth(60);
        return e;
    };
    // Items are added before the binding. Matching ignores case, so a stored value such as the
    // new-row default "aktif" can still meet the item "Aktif".
    auto combo = [this](const char *name, const char *field, const QStringList &items) {
        auto *c = new DBComboBox(pnlDtl);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        c->SetDataSet(qryDaftar);
        c->SetDataField(QLatin1String(field));
        c->SetMatchIgnoringCase(true);
        return c;
    };
    // Stores the list's key column in field and shows the list's column nama. qryHakAkses supplies
    // exactly hakakses and nama.
    auto lookup = [this](const char *name, const char *field, DataSet *list, const char *key) {
        auto *c = new DBLookupComboBox(pnlDtl);
        c->setObjectName(QLatin1String(name));
        c->SetDataSet(qryDaftar);
        c->SetDataField(QLatin1String(field));
        c->SetListSource(list, QLatin1String(key), QStringLiteral("nama"));
        return c;
    };

    edtNIK = edit("edtNIK", "nik");
    edtNama = edit("edtNama", "nama");
    edtTptLahir = edit("edtTptLahir", "tptlahir");
    edtTglLahir = edit("edtTglLahir", "tgllahir");
    edtIdPddkn = idEdit("edtIdPddkn", "idpddkn");
    edtPendidikan = edit("edtPendidikan", "pendidikan");
    // Pick buttons have no binding of their own. Their handlers write both the code column and the
    // name column after a pick.
    btnPendidikan = NewPickButton(pnlDtl, QStringLiteral("btnPendidikan"));
    edtJurPddkn = edit("edtJurPddkn", "jurpddkn");
    edtPerguruanTinggi = edit("edtPerguruanTinggi", "perguruantinggi");
    mmoAlamat = new DBMemo(pnlDtl);
    mmoAlamat->setObjectName(QStringLiteral("mmoAlamat"));
    mmoAlamat->SetDataSet(qryDaftar);
    mmoAlamat->SetDataField(QStringLiteral("alamat"));
    // The address takes several lines: a bound memo 48 pixels tall.
    mmoAlamat->setFixedHeight(48);
    cbxStatusNikah = combo("cbxStatusNikah", "statusnikah",
                           {QStringLiteral("Belum Nikah"), QStringLiteral("Nikah"), QStringLiteral("Cerai Hidup"),
                            QStringLiteral("Cerai Mati")});
    edtJmlAnak = edit("edtJmlAnak", "jmlanak");
    edtTglMasuk = edit("edtTglMasuk", "tglmasuk");
    cbxPeriodeGaji = combo("cbxPeriodeGaji", "periodegaji",
                           {QStringLiteral("Bulanan"), QStringLiteral("Mingguan"), QStringLiteral("Harian")});
    edtIdJabatan = idEdit("edtIdJabatan", "idjabatan");
    edtJabatan = edit("edtJabatan", "jabatan");
    btnJabatan = NewPickButton(pnlDtl, QStringLiteral("btnJabatan"));
    edtNamaDepartemen = edit("edtNamaDepartemen", "namadepartemen");
    edtIdGolongan = idEdit("edtIdGolongan", "idgolongan");
    edtGolongan = edit("edtGolongan", "golongan");
    btnGolongan = NewPickButton(pnlDtl, QStringLiteral("btnGolongan"));
    edtIdStatusKaryawan = idEdit("edtIdStatusKaryawan", "idstatuskaryawan");
    edtStatusKaryawan = edit("edtStatusKaryawan", "statuskaryawan");
    btnStatusKaryawan = NewPickButton(pnlDtl, QStringLiteral("btnStatusKaryawan"));
    cbxStatusAktif = combo("cbxStatusAktif", "statusaktif", {QStringLiteral("Aktif"), QStringLiteral("Non Aktif")});
    cbxHakAkses = lookup("cbxHakAkses", "hakakses", qryHakAkses, "hakakses");
    cbxJnsKelamin = combo("cbxJnsKelamin", "jnskelamin", {QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    cbxDeviceKaryawan = lookup("cbxDeviceKaryawan", "iddevice", qryDeviceDtl, "iddevice");
    // The lookup helper shows a column named nama, which the device query does not have. Setting
    // the list source again makes the box show devicename for each iddevice.
    cbxDeviceKaryawan->SetListSource(qryDeviceDtl, QStringLiteral("iddevice"), QStringLiteral("devicename"));
    edtNoKTP = edit("edtNoKTP", "noktp");
    edtNoTelp = edit("edtNoTelp", "notelp");
    edtNoSTR = edit("edtNoSTR", "nostr");
    edtTglTerbitSTR = edit("edtTglTerbitSTR", "tglterbitstr");
    edtTglHabisSTR = edit("edtTglHabisSTR", "tglhabisstr");
    edtNoSIP = edit("edtNoSIP", "nosip");
    edtTglSIP = edit("edtTglSIP", "tglsip");
    edtSIPKe = edit("edtSIPKe", "sipke");
    // No Rek and Bank are plain line edits outside the binding, limited to 50 characters.
    // dsDaftarDataChange fills them on a row change, and qryDaftarAfterPost writes their text
    // back.
    edtNoRek = new QLineEdit(pnlDtl);
    edtNoRek->setObjectName(QStringLiteral("edtNoRek"));
    edtNoRek->setMaxLength(50);
    edtBank = new QLineEdit(pnlDtl);
    edtBank->setObjectName(QStringLiteral("edtBank"));
    edtBank->setMaxLength(50);
    btnJabatanTambahan = new QPushButton(QStringLiteral("Jabatan Tambahan"), pnlDtl);
    btnJabatanTambahan->setObjectName(QStringLiteral("btnJabatanTambahan"));
    // autoDefault off keeps Enter in a field from pressing this button. dsDaftarStateChange
    // enables it only while a row is edited.
    btnJabatanTambahan->setAutoDefault(false);

    // The second argument chooses the left (0) or right (1) column. Rows appear in the order Add
    // is called.
    TDetailRows left(pnlDtl, 0);
    left.Add(QStringLiteral("NIK"), edtNIK);
    left.Add(QStringLiteral("Nama Karyawan"), edtNama);
    left.Add(QStringLiteral("Tempat Lahir"), edtTptLahir);
    left.Add(QStringLiteral("Tanggal Lahir"), edtTglLahir);
    left.Add(QStringLiteral("Jenis Kelamin"), cbxJnsKelamin);
    left.Add(QStringLiteral("Alamat"), mmoAlamat);
    left.Add(QStringLiteral("Status Nikah"), cbxStatusNikah);
    left.Add(QStringLiteral("Jumlah Anak"), edtJmlAnak);
    // The four-argument Add puts code box, name box and pick button on one row.
    left.Add(QStringLiteral("Pendidikan"), edtIdPddkn, edtPendidikan, btnPendidikan);
    left.Add(QStringLiteral("Jurusan Pendidikan"), edtJurPddkn);
    left.Add(QStringLiteral("Perguruan Tinggi"), edtPerguruanTinggi);
    left.Add(QStringLiteral("No KTP"), edtNoKTP);
    left.Add(QStringLiteral("No TELEPON"), edtNoTelp);
    left.Add(QStringLiteral("No Rek"), edtNoRek);
    left.Add(QStringLiteral("Bank"), edtBank);
    TDetailRows right(pnlDtl, 1);
    right.Add(QStringLiteral("Tanggal Masuk"), edtTglMasuk);
    right.Add(QStringLiteral("Periode Gaji"), cbxPeriodeGaji);
    right.Add(QStringLiteral("Jabatan"), edtIdJabatan, edtJabatan, btnJabatan);
    right.Add(QStringLiteral("Departemen"), edtNamaDepartemen);
    // An empty label gives the extra-position button a row of its own under Departemen.
    right.Add(QString(), btnJabatanTambahan);
    right.Add(QStringLiteral("Golongan"), edtIdGolongan, edtGolongan, btnGolongan);
    right.Add(QStringLiteral("Status Karyawan"), edtIdStatusKaryawan, edtStatusKaryawan, btnStatusKaryawan);
    right.Add(QStringLiteral("Status Aktif"), cbxStatusAktif);
    right.Add(QStringLiteral("Hak Akses"), cbxHakAkses);
    right.Add(QStringLiteral("Device"), cbxDeviceKaryawan);
    right.Add(QStringLiteral("No STR"), edtNoSTR);
    right.Add(QStringLiteral("Tanggal Terbit STR"), edtTglTerbitSTR);
    right.Add(QStringLiteral("Tanggal Habis STR"), edtTglHabisSTR);
    right.Add(QStringLiteral("No Surat Ijin Praktek"), edtNoSIP);
    right.Add(QStringLiteral("Tanggal Terbit SIP"), edtTglSIP);
    right.Add(QStringLiteral("SIP Ke"), edtSIPKe);
    right.Finish();

    // Each handler returns at once unless a row is being edited, so clicks while browsing change
    // nothing.
    GuardedConnect(btnPendidikan, &QToolButton::clicked, this, [this](bool) { btnPendidikanClick(); });
    GuardedConnect(btnJabatan, &QToolButton::clicked, this, [this](bool) { btnJabatanClick(); });
    GuardedConnect(btnGolongan, &QToolButton::clicked, this, [this](bool) { btnGolonganClick(); });
    GuardedConnect(btnStatusKaryawan, &QToolButton::clicked, this, [this](bool) { btnStatusKaryawanClick(); });
    GuardedConnect(btnJabatanTambahan, &QPushButton::clicked, this, [this](bool) { btnJabatanTambahanClick(); });
}

// FormCreate passes this list to SetDatePicker, and AturUrutanTab pairs by index. For example,
// edtTglLahir at index 1 gets DatePickers().at(1), so changing this order changes which picker
// follows which box.
QList<DBEdit *> TfrmDataKaryawan::TanggalEdits() const
{
    return {edtTglMasuk, edtTglLahir, edtTglTerbitSTR, edtTglHabisSTR, edtTglSIP};
}

// Builds the detail's Tab chain from one reading-order list, putting each date box's picker right
// after it. FormCreate calls it after SetDatePicker, so the pickers exist by then.
void TfrmDataKaryawan::AturUrutanTab()
{
    // The name boxes beside the code boxes show what a pick chose and take
    // no typing: Tab passes them by, so nothing typed is lost in them.
    for (DBEdit *nama : {edtPendidikan, edtJabatan, edtNamaDepartemen, edtGolongan, edtStatusKaryawan})
        nama->setFocusPolicy(Qt::NoFocus);
    // Reading order: the left column top to bottom, then the right one; a
    // pick button after its code box.
    const QList<QWidget *> urutan{
        edtNIK,         edtNama,           edtTptLahir,      edtTglLahir,     cbxJnsKelamin,       mmoAlamat,
        cbxStatusNikah, edtJmlAnak,        edtIdPddkn,       btnPendidikan,   edtJurPddkn,         edtPerguruanTinggi,
        edtNoKTP,       edtNoTelp,         edtNoRek,         edtBank,         edtTglMasuk,         cbxPeriodeGaji,
        edtIdJabatan,   btnJabatan,        btnJabatanTambahan, edtIdGolongan, btnGolongan,         edtIdStatusKaryawan,
        btnStatusKaryawan, cbxStatusAktif, cbxHakAkses,      cbxDeviceKaryawan, edtNoSTR,          edtTglTerbitSTR,
        edtTglHabisSTR, edtNoSIP,          edtTglSIP,        edtSIPKe};
    // A date box is followed by the picker that stands in for it while a row
    // is edited.
    const QList<DBEdit *> tanggal = TanggalEdits();
    // rantai is urutan with the pickers spliced in. A widget that is not a DBEdit, or a DBEdit
    // outside tanggal, gets index -1 and no picker.
    QList<QWidget *> rantai;
    for (QWidget *w : urutan) {
        rantai << w;
        const auto *edit = qobject_cast<DBEdit *>(w);
        const qsizetype i = edit ? tanggal.indexOf(const_cast<DBEdit *>(edit)) : -1;
        // The size check leaves out a picker that was never made, for example if fewer pickers
        // than date boxes exist.
        if (i >= 0 && i < DatePickers().size())
            rantai << DatePickers().at(i);
    }
    // Links each neighbouring pair, so n widgets take n-1 setTabOrder calls. A chain of one widget
    // or none sets nothing.
    for (qsizetype i = 0; i + 1 < rantai.size(); ++i)
        QWidget::setTabOrder(rantai.at(i), rantai.at(i + 1));
}
