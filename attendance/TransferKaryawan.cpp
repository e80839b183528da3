#include "TransferKaryawan.h"

#include "AlatFinger.h"
#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KyGuard.h"
#include "KyTransaction.h"
#include "datafield.h"
#include "dataset.h"
#include "fingerdevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QMap>
#include <QVariantMap>

namespace {

constexpr int kMesin = 1;
bool g_terkoneksi = false;

const QString kSetelUlang = QStringLiteral("Kesalahan terjadi, setting ulang device");
const QString kGagalKoneksi = QStringLiteral("Terjadi kesalahan ketika koneksi ke alat");

void Hubungkan(IFingerDevice &Alat, const QString &Ip, int Port)
{
    if (!g_terkoneksi) {
        g_terkoneksi = Alat.DeviceConnect(Ip, Port);
        Alat.DeviceRegisterEvents(kMesin, 65535);
    }
}

int NomorUser(const QString &Enroll)
{
    bool ok = false;
    const int id = Enroll.trimmed().toInt(&ok);
    if (!ok || id <= 0)
        throw std::runtime_error(QStringLiteral("Nomor user alat tidak valid: \"%1\"").arg(Enroll).toStdString());
    return id;
}

/// A terminal's user as the download stores it.
struct TUserAlat
{
    QString Nama;
    bool Aktif = false;
    int Hak = 0;
};

/// A finger template of a terminal's user.
struct TTemplateAlat
{
    int Id = 0;
    int Idx = 0;
    QString Data;
};

/// What the download takes from the terminal: its users by enrolment number
/// (the last of a repeated number, as the stored row would end) and their
/// templates.
struct TDataAlat
{
    QMap<int, TUserAlat> Users;
    QList<TTemplateAlat> Templates;
};

/// Reads the terminal's users and templates; nothing is stored yet.
TDataAlat BacaAlat(IFingerDevice &Alat)
{
    TDataAlat data;
    Alat.DeviceReadUsers(kMesin);
    QString enroll, nama, sandi;
    int hak = 0;
    bool aktif = false;
    while (Alat.DeviceNextUser(kMesin, enroll, nama, sandi, hak, aktif))
        data.Users.insert(NomorUser(enroll), {nama, aktif, hak});
    Alat.DeviceReadUsers(kMesin);
    Alat.DeviceReadTemplates(kMesin);
    while (Alat.DeviceNextUser(kMesin, enroll, nama, sandi, hak, aktif)) {
        const int id = NomorUser(enroll);
        for (int idx = 0; idx <= 9; ++idx) {
            int flag = 0, panjang = 0;
            QString tmpl;
            if (Alat.DeviceGetTemplate(kMesin, enroll, idx, flag, tmpl, panjang))
                data.Templates.append({id, idx, tmpl});
        }
    }
    return data;
}

QString StatusAktif(bool Aktif)
{
    return Aktif ? QStringLiteral("aktif") : QStringLiteral("non aktif");
}

/// How the download changes the employees: the users that become new
/// employees, the employees whose stored columns change, those left as they
/// are, and the names that would be replaced ("id: old -> new").
struct TPerubahan
{
    int Baru = 0;
    int Diperbarui = 0;
    int Tetap = 0;
    QStringList GantiNama;
};

TPerubahan BandingkanKaryawan(const TDataAlat &Data, int IdDevice)
{
    TPerubahan hasil;
    QStringList ids;
    for (auto it = Data.Users.cbegin(); it != Data.Users.cend(); ++it)
        ids << QString::number(it.key());
    QMap<int, QVariantList> tersimpan;
    if (!ids.isEmpty()) {
        std::unique_ptr<DataSet> q(KyDB->GetROQuery(
            QStringLiteral("SELECT idkaryawan, nama, statusaktif, hakakses, iddevice FROM mst_karyawan "
                           "WHERE idkaryawan IN (%1)")
                .arg(ids.join(QLatin1Char(',')))));
        for (q->First(); !q->Eof(); q->Next())
            tersimpan.insert(q->FieldByName(QStringLiteral("idkaryawan"))->AsInteger(),
                             {q->FieldByName(QStringLiteral("nama"))->AsVariant(),
                              q->FieldByName(QStringLiteral("statusaktif"))->AsVariant(),
                              q->FieldByName(QStringLiteral("hakakses"))->AsVariant(),
                              q->FieldByName(QStringLiteral("iddevice"))->AsVariant()});
    }
    for (auto it = Data.Users.cbegin(); it != Data.Users.cend(); ++it) {
        const auto lama = tersimpan.constFind(it.key());
        if (lama == tersimpan.cend()) {
            ++hasil.Baru;
            continue;
        }
        const QVariantList &v = *lama;
        const TUserAlat &u = it.value();
        const bool namaBeda = v[0].isNull() || v[0].toString() != u.Nama;
        if (namaBeda)
            hasil.GantiNama << QStringLiteral("%1: %2 -> %3").arg(it.key()).arg(v[0].toString(), u.Nama);
        const bool beda = namaBeda || v[1].isNull() || v[1].toString() != StatusAktif(u.Aktif) || v[2].isNull()
                          || v[2].toInt() != u.Hak || v[3].isNull() || v[3].toInt() != IdDevice;
        ++(beda ? hasil.Diperbarui : hasil.Tetap);
    }
    return hasil;
}

/// Writes what was read from the terminal. Runs inside the caller's
/// transaction.
void SimpanDariAlat(const TDataAlat &Data, int IdDevice)
{
    for (auto it = Data.Users.cbegin(); it != Data.Users.cend(); ++it)
        KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan (idkaryawan, nama, statusaktif, hakakses, iddevice) "
                                     "VALUES (:id, :nama, :status, :hak, :device) ON DUPLICATE KEY UPDATE "
                                     "nama = VALUES(nama), statusaktif = VALUES(statusaktif), "
                                     "hakakses = VALUES(hakakses), iddevice = VALUES(iddevice)"),
                      {{QStringLiteral("id"), it.key()},
                       {QStringLiteral("nama"), it->Nama},
                       {QStringLiteral("status"), StatusAktif(it->Aktif)},
                       {QStringLiteral("hak"), it->Hak},
                       {QStringLiteral("device"), IdDevice}});
    for (const TTemplateAlat &t : Data.Templates)
        KyDB->ExecSQL(QStringLiteral("INSERT INTO mst_karyawan_detail (idkaryawan, idx, sidikjari) "
                                     "VALUES (:id, :idx, :tmpl) ON DUPLICATE KEY UPDATE sidikjari = VALUES(sidikjari)"),
                      {{QStringLiteral("id"), t.Id}, {QStringLiteral("idx"), t.Idx}, {QStringLiteral("tmpl"), t.Data}});
}

/// The question before typed names are replaced by the terminal's; a long
/// list shows its first lines and how many more there are.
QString TanyaGantiNama(const QStringList &GantiNama)
{
    constexpr int kTampil = 15;
    QStringList baris = GantiNama.mid(0, kTampil);
    if (GantiNama.size() > kTampil)
        baris << QStringLiteral("... dan %1 lainnya").arg(GantiNama.size() - kTampil);
    return QStringLiteral("Nama %1 karyawan akan diganti dengan nama di alat:\r\n%2\r\nLanjutkan?")
        .arg(GantiNama.size())
        .arg(baris.join(QStringLiteral("\r\n")));
}

/// Runs Step and passes on what it throws only after Fin has run; a
/// terminal's failure is passed on with its reason in Indonesian.
template<typename S, typename F>
void DenganAkhir(S &&Step, F &&Fin)
{
    try {
        Step();
    } catch (const EDeviceError &e) {
        Fin();
        throw std::runtime_error(AlasanAlat(e.Kind()).toStdString());
    } catch (...) {
        Fin();
        throw;
    }
    Fin();
}

} // namespace

void ResetTransfer()
{
    g_terkoneksi = false;
}

bool AlatTerkoneksi()
{
    return g_terkoneksi;
}

void AmbilDariAlat(const TTransferHost &Host)
{
    if (!Host.chkSemua->isChecked())
        RequireField(Host.cbxDevice, QStringLiteral("Device"), Host.cbxDevice->currentIndex() < 0);
    std::unique_ptr<IFingerDevice> alat = BuatAlatFinger();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Host.Tombol->setEnabled(false);
    Host.Tombol->setText(QStringLiteral("Mengunduh..."));
    const auto akhir = [&] {
        QApplication::restoreOverrideCursor();
        Host.Tombol->setEnabled(true);
        Host.Tombol->setText(QStringLiteral("Ambil Dari Alat"));
        alat->DeviceDisconnect();
        g_terkoneksi = false;
        Guarded(Host.Window, [&] { KyDB->ExecSQL(QStringLiteral("SET autocommit = 1")); });
        if (Host.qryDaftar)
            KyDB->RefreshData(Host.qryDaftar, 0);
    };
    DenganAkhir(
        [&] {
            const QVariant pilihan = Host.cbxDevice->currentData();
            const int idDevice = pilihan.isValid() ? pilihan.toInt() : 1;
            const QVariant baris = KyDB->GetData(QStringLiteral("SELECT ipaddress, port FROM att_device WHERE iddevice = :id"),
                                                 {{QStringLiteral("id"), idDevice}}, ftString);
            const QVariantList nilai = baris.toList();
            const QString ip = nilai.value(0).toString().trimmed();
            const QString port = nilai.value(1).toString().trimmed();
            if (ip.isEmpty() || port.isEmpty()) {
                WarningMsg(kSetelUlang);
                return;
            }
            Hubungkan(*alat, ip, port.toInt());
            if (!g_terkoneksi) {
                InfoMsg(kGagalKoneksi + QStringLiteral("\r\n") + AlasanGagalKoneksi(*alat));
                return;
            }
            // The terminal is read whole first and given back to its users
            // before anything is asked or stored.
            alat->DeviceEnable(kMesin, false);
            TDataAlat data;
            try {
                data = BacaAlat(*alat);
            } catch (const EDeviceError &e) {
                Guarded(Host.Window, [&] { alat->DeviceEnable(kMesin, true); });
                throw std::runtime_error(QString(AlasanAlat(e.Kind()) + QStringLiteral(". Tidak ada data yang disimpan."))
                                             .toStdString());
            } catch (...) {
                Guarded(Host.Window, [&] { alat->DeviceEnable(kMesin, true); });
                throw;
            }
            alat->DeviceEnable(kMesin, true);
            // Typed names are replaced only when the user agrees; "Tidak"
            // stores nothing.
            const TPerubahan perubahan = BandingkanKaryawan(data, idDevice);
            if (!perubahan.GantiNama.isEmpty() && !ConfirmMsg(TanyaGantiNama(perubahan.GantiNama)))
                return;
            KyDB->ExecSQL(QStringLiteral("SET autocommit = 0"));
            {
                TKyTransaction transaksi;
                transaksi.OnRollbackError = [&](const std::exception &e) { HandleAppException(Host.Window, e); };
                SimpanDariAlat(data, idDevice);
                transaksi.Commit();
            }
            InfoMsg(QStringLiteral("Data berhasil disimpan\r\n%1 user ditambahkan, %2 user diperbarui, %3 tidak berubah.")
                        .arg(perubahan.Baru)
                        .arg(perubahan.Diperbarui)
                        .arg(perubahan.Tetap));
        },
        akhir);
}

void KirimKeAlat(const TTransferHost &Host)
{
    const int aktif = Host.cbxStatus->findText(QStringLiteral("aktif"));
    if (Host.cbxStatus->currentIndex() != aktif) {
        Host.cbxStatus->setCurrentIndex(aktif);
        if (Host.cbxStatusChange)
            Host.cbxStatusChange();
    }
    if (!Host.chkSemua->isChecked())
        RequireField(Host.cbxDevice, QStringLiteral("Device"), Host.cbxDevice->currentIndex() < 0);
    if (Host.chkSemua->isChecked() &&
        KyDB->GetData(QStringLiteral(" SELECT COUNT(`idDevice`) FROM `att_device` "), ftInteger).toInt() > 1) {
        WarningMsg(QStringLiteral("terdeteksi lebih dari 1 alat, silahkan transfer per Alat"));
        return;
    }
    DataSet *daftar = Host.qryDaftar;
    std::unique_ptr<IFingerDevice> alat = BuatAlatFinger();
    daftar->DisableControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Host.Tombol->setEnabled(false);
    Host.Tombol->setText(QStringLiteral("Mengirim..."));
    const auto akhir = [&] {
        daftar->EnableControls();
        QApplication::restoreOverrideCursor();
        Host.Tombol->setEnabled(true);
        Host.Tombol->setText(QStringLiteral("Kirim Ke Alat"));
        alat->DeviceDisconnect();
        g_terkoneksi = false;
    };
    DenganAkhir(
        [&] {
            const QString ip = daftar->FieldByName(QStringLiteral("ipaddress"))->AsString().trimmed();
            const QString port = daftar->FieldByName(QStringLiteral("port"))->AsString().trimmed();
            if (ip.isEmpty() || port.isEmpty()) {
                WarningMsg(kSetelUlang);
                return;
            }
            Hubungkan(*alat, ip, port.toInt());
            if (!g_terkoneksi) {
                InfoMsg(kGagalKoneksi + QStringLiteral("\r\n") + AlasanGagalKoneksi(*alat));
                return;
            }
            // Every active employee of the list is one user to send.
            int jumlah = 0;
            for (daftar->First(); !daftar->Eof(); daftar->Next())
                if (daftar->FieldByName(QStringLiteral("statusaktif"))->AsString() == QLatin1String("aktif"))
                    ++jumlah;
            int terkirim = 0;
            QStringList ditolak;
            try {
                alat->DeviceEnable(kMesin, false);
                alat->DeviceClearData(kMesin, 5);
                for (daftar->First(); !daftar->Eof(); daftar->Next()) {
                    const QString status = daftar->FieldByName(QStringLiteral("statusaktif"))->AsString();
                    const int id = daftar->FieldByName(QStringLiteral("idkaryawan"))->AsInteger();
                    const QString nama = daftar->FieldByName(QStringLiteral("nama"))->AsString();
                    if (status != QLatin1String("aktif"))
                        continue;
                    const QString enroll = QString::number(id);
                    if (!alat->DeviceSetUser(kMesin, enroll, nama, QString(),
                                             daftar->FieldByName(QStringLiteral("hakakses"))->AsInteger(), true)) {
                        ditolak << enroll;
                        continue;
                    }
                    ++terkirim;
                    std::unique_ptr<DataSet> tmpl(KyDB->GetROQuery(
                        QStringLiteral(" SELECT * FROM `mst_karyawan_detail` WHERE `idkaryawan` = %1").arg(id)));
                    if (!tmpl)
                        continue;
                    for (tmpl->First(); !tmpl->Eof(); tmpl->Next())
                        alat->DeviceSetTemplate(kMesin, enroll, tmpl->FieldByName(QStringLiteral("idx"))->AsInteger(),
                                                0, tmpl->FieldByName(QStringLiteral("sidikjari"))->AsString());
                }
                alat->DeviceRefresh(kMesin);
                alat->DeviceEnable(kMesin, true);
            } catch (const EDeviceError &e) {
                // The terminal holds only part of the list now: say so, with
                // how far it came; sending again completes it.
                WarningMsg(QStringLiteral("Pengiriman ke alat gagal: %1.\r\n%2 dari %3 karyawan sudah terkirim. "
                                          "Silahkan ulangi Kirim Ke Alat.")
                               .arg(AlasanAlat(e.Kind()))
                               .arg(terkirim)
                               .arg(jumlah));
                return;
            }
            if (!ditolak.isEmpty()) {
                WarningMsg(QStringLiteral("%1 dari %2 karyawan terkirim; alat menolak karyawan: %3")
                               .arg(terkirim)
                               .arg(jumlah)
                               .arg(ditolak.join(QStringLiteral(", "))));
                return;
            }
            InfoMsg(QStringLiteral("Data selesai dikirim"));
        },
        akhir);
}
