#include "AlatFinger.h"

#include "netfingerdevice.h"

namespace {
std::function<std::unique_ptr<IFingerDevice>()> &maker()
{
    static std::function<std::unique_ptr<IFingerDevice>()> m;
    return m;
}
} // namespace

std::unique_ptr<IFingerDevice> BuatAlatFinger()
{
    if (maker())
        return maker()();
    return std::make_unique<NetFingerDevice>();
}

void SetAlatFingerMaker(std::function<std::unique_ptr<IFingerDevice>()> Maker)
{
    maker() = std::move(Maker);
}

QString AlasanAlat(DeviceFailure Kind)
{
    switch (Kind) {
    case DeviceFailure::BadAddress:
        return QStringLiteral("Alamat IP atau port alat tidak valid, periksa Data Device");
    case DeviceFailure::Refused:
        return QStringLiteral("Alat menolak koneksi: tidak ada alat yang melayani pada alamat dan port ini");
    case DeviceFailure::NoAnswer:
        return QStringLiteral("Alat tidak menjawab: periksa alamat IP, jaringan dan apakah alat menyala");
    case DeviceFailure::CommKey:
        return QStringLiteral("Alat meminta kunci komunikasi (Comm Key): kosongkan kunci komunikasi pada "
                              "menu jaringan alat");
    case DeviceFailure::Declined:
        return QStringLiteral("Alat menolak permintaan koneksi");
    case DeviceFailure::Broken:
        return QStringLiteral("Transfer data dengan alat terputus");
    case DeviceFailure::Layout:
        return QStringLiteral("Susunan data scan dari alat tidak dapat dipastikan: alat tidak memberi jumlah data "
                              "yang cocok dan isinya dapat dibaca dengan lebih dari satu cara atau tidak sama sekali");
    case DeviceFailure::Damaged:
        return QStringLiteral("Paket data dari alat rusak di jalan; pengunduhan dihentikan. Periksa kabel atau "
                              "jaringan ke alat");
    case DeviceFailure::SizeRefused:
        return QStringLiteral("Alat menolak ukuran data yang diminta atau menyebut ukuran data yang tidak wajar");
    case DeviceFailure::Restarted:
        return QStringLiteral("Alat tidak lagi mengenali koneksi ini: alat menyala ulang selama pengunduhan");
    case DeviceFailure::Cancelled:
        return QStringLiteral("Pengunduhan dibatalkan");
    case DeviceFailure::TooLong:
        return QStringLiteral("Pengunduhan dari alat melewati batas waktu");
    case DeviceFailure::None:
        break;
    }
    return QStringLiteral("Terjadi kesalahan ketika koneksi ke alat");
}

QString AlasanGagalKoneksi(const IFingerDevice &Alat)
{
    return AlasanAlat(Alat.LastConnectFailure());
}
