#include "AmbilScanDownload.h"

#include "KyDBModule.h"
#include "KyFunctions.h"
#include "KySQL.h"

#include "fingerdevice.h"

#include <QApplication>
#include <QDate>
#include <QTime>
#include <exception>
#include <stdexcept>

namespace {

constexpr int kMesin = 1;

/// Runs one closing step; the first error is kept for the caller, any later
/// one is shown at once so that none is lost.
template<typename F>
void closingStep(std::exception_ptr &first, QObject *sender, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        if (!first)
            first = std::current_exception();
        else
            KyDB->HandleException(sender, e);
    }
}

/// Reads every record of the terminal into one INSERT IGNORE statement,
/// commits it and then clears the terminal.
THasilAmbilScan transfer(IFingerDevice &sdkFP, const TAmbilScanHost &Host)
{
    try {
        if (KyDB->GetData(QStringLiteral("select @@in_transaction"), ftInteger).toInt() == 0)
            KyDB->ExecSQL(QStringLiteral("START TRANSACTION"));
        TKySQL sql;
        sql.TableName = QStringLiteral("scan_log");
        sql.SQLMode = TKySQL::smInsertIgnore;
        sql.SetFields({QStringLiteral("idkaryawan"), QStringLiteral("tanggal"), QStringLiteral("jam")});
        if (sdkFP.DeviceReadLogs(kMesin)) {
            QString enroll;
            int verify = 0, inout = 0, y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, work = 0;
            while (sdkFP.DeviceNextLog(kMesin, enroll, verify, inout, y, m, d, h, n, s, work)) {
                // The column is a number: a text would be stored as employee 0.
                bool numeric = false;
                enroll.trimmed().toInt(&numeric);
                const QDate date(y, m, d);
                const QTime time(h, n, s, 0);
                if (!numeric || !date.isValid() || !time.isValid())
                    throw std::runtime_error(
                        QStringLiteral("Data scan dari alat tidak valid: karyawan \"%1\", tanggal %2-%3-%4 %5:%6:%7")
                            .arg(enroll)
                            .arg(y)
                            .arg(m)
                            .arg(d)
                            .arg(h)
                            .arg(n)
                            .arg(s)
                            .toStdString());
                sql.AddRow({QuoteStr(enroll), QuoteDate(QStringLiteral("yyyy-mm-dd"), date),
                            QuoteTime(QStringLiteral("hh:nn:ss"), QDateTime(date, time))});
            }
            if (!sql.Rows.isEmpty())
                KyDB->ExecSQL(sql.GetSQL());
        }
        KyDB->ExecSQL(QStringLiteral("COMMIT"));
        // An empty terminal (no records) is cleared as well; a failed read
        // raised above and never gets here.
        if (sdkFP.DeviceClearLogs(kMesin))
            sdkFP.DeviceRefresh(kMesin);
        if (Host.OnSelesai)
            Host.OnSelesai();
        return THasilAmbilScan::Selesai;
    } catch (const std::exception &e) {
        try {
            KyDB->ExecSQL(QStringLiteral("ROLLBACK"));
        } catch (const std::exception &rollbackError) {
            KyDB->HandleException(Host.Sender, rollbackError);
        }
        if (Host.OnGagal)
            Host.OnGagal();
        KyDB->HandleException(Host.Sender, e);
        return THasilAmbilScan::Gagal;
    }
}

} // namespace

THasilAmbilScan AmbilScanDariAlat(IFingerDevice &sdkFP, bool &FTerkoneksi, const QString &IPAddress,
                                  const QString &Port, const TAmbilScanHost &Host)
{
    auto caption = [&](const QString &text) {
        if (Host.SetCaption)
            Host.SetCaption(text);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    THasilAmbilScan hasil = THasilAmbilScan::TidakTerkoneksi;
    std::exception_ptr lolos;
    try {
        KyDB->ExecSQL(QStringLiteral("SET autocommit = 0"));
        if (Host.SetEnabled)
            Host.SetEnabled(false);
        const QString ip = IPAddress.trimmed();
        const QString port = Port.trimmed();
        if (ip.isEmpty() || port.isEmpty()) {
            InfoMsg(QStringLiteral("Kesalahan terjadi, setting ulang device"));
            hasil = THasilAmbilScan::AlamatKosong;
        } else {
            if (!FTerkoneksi) {
                caption(QStringLiteral("Mengkoneksikan..."));
                try {
                    bool ok = false;
                    const int portNumber = port.toInt(&ok);
                    if (!ok)
                        throw std::invalid_argument("port is not a number");
                    FTerkoneksi = sdkFP.DeviceConnect(ip, portNumber);
                    sdkFP.DeviceRegisterEvents(kMesin, 65535);
                } catch (const std::exception &) {
                    WarningMsg(QStringLiteral("gagal koneksi ke alat"));
                }
            }
            if (FTerkoneksi) {
                caption(QStringLiteral("Mengunduh..."));
                sdkFP.DeviceEnable(kMesin, false);
                hasil = transfer(sdkFP, Host);
            }
        }
    } catch (...) {
        lolos = std::current_exception();
    }

    closingStep(lolos, Host.Sender, [&] { caption(QStringLiteral("Mengaktifkan...")); });
    closingStep(lolos, Host.Sender, [&] { sdkFP.DeviceEnable(kMesin, true); });
    closingStep(lolos, Host.Sender, [&] { caption(QStringLiteral("Disconecting...")); });
    closingStep(lolos, Host.Sender, [&] { sdkFP.DeviceDisconnect(); });
    FTerkoneksi = false;
    closingStep(lolos, Host.Sender, [&] {
        if (Host.SetEnabled)
            Host.SetEnabled(true);
        caption(QStringLiteral("Ambil Scan"));
    });
    QApplication::restoreOverrideCursor();
    closingStep(lolos, Host.Sender, [&] { KyDB->ExecSQL(QStringLiteral("SET autocommit = 1")); });
    if (lolos)
        std::rethrow_exception(lolos);
    return hasil;
}
