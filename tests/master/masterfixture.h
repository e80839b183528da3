#pragma once

// The database the master-data window tests share: the carried creation
// script, the columns the login's upgrade adds, two devices, every right on
// the menus of these windows, and a helper that types text into a control.

#include "KyDBModule.h"
#include "TypeUnit.h"
#include "testdb.h"
#include "testkydb.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

namespace MasterFixture {

inline const THakSet kSemuaHak = haStatus | haTambah | haUbah | haHapus | haCetak;

/// A fresh schema in Database with every right on the master menus.
inline void Open(const QString &Database)
{
    TestDb::OpenKyDB(Database, TestDb::Schema::Full);
    KyDB->ExecSQL(QStringLiteral("DELETE FROM att_device WHERE iddevice > 1"));
    KyDB->ExecSQL(QStringLiteral("INSERT IGNORE INTO att_device (iddevice, devicename, ipaddress, port) "
                                 "VALUES (1, 'Alat Satu', '10.0.0.1', '4370')"));
    KyDB->ExecSQL(QStringLiteral("INSERT INTO att_device (iddevice, devicename, ipaddress, port) "
                                 "VALUES (2, 'Alat Dua', '10.0.0.2', '4370')"));
    // What the login's upgrade adds.
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS bankrek varchar(50)"));
    KyDB->ExecSQL(QStringLiteral("ALTER TABLE mst_karyawan ADD COLUMN IF NOT EXISTS norek varchar(50)"));
    KyDB->ExecSQL(QStringLiteral(
        "ALTER TABLE mst_jabatan ADD COLUMN IF NOT EXISTS harikerjastandar int(11) not null default 0"));
    UserLogin = TUser();
    for (int menu : {4, 5, 20, 22})
        UserLogin.Hak[menu] = kSemuaHak;
}

inline void Close(const QString &Database)
{
    TestDb::CloseKyDB(Database);
    UserLogin = TUser();
}

/// Types Text into Control as key presses with their text (any letters).
inline void Ketik(QWidget *Control, const QString &Text)
{
    Control->setFocus();
    for (const QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Control, &press);
        QCoreApplication::sendEvent(Control, &release);
    }
}

/// The first column of the first row of a statement on the test database.
inline QVariant Nilai(const QString &Sql, const QString &Database)
{
    return TestDb::Exec(Sql, Database);
}

} // namespace MasterFixture
