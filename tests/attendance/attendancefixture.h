#pragma once

// The database the attendance set-up window tests share: the carried creation
// script on a database named after the test, every right on the set-up menus
// (codes 6, shifts 7, rules 8, devices 9), and the modal-window helper.

#include "KyDBModule.h"
#include "TypeUnit.h"
#include "testdb.h"
#include "testkydb.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace AttendanceFixture {

inline const THakSet kSemuaHak = haStatus | haTambah | haUbah | haHapus | haCetak;

inline void Open(const QString &Database)
{
    TestDb::OpenKyDB(Database, TestDb::Schema::Full);
    UserLogin = TUser();
    for (int menu : {6, 7, 8, 9})
        UserLogin.Hak[menu] = kSemuaHak;
}

inline void Close(const QString &Database)
{
    TestDb::CloseKyDB(Database);
    UserLogin = TUser();
}

/// Runs Act on the modal window of class T once it shows (a pick list).
template<typename T>
void OnModal(std::function<void(T *)> Act)
{
    QTimer::singleShot(0, [Act] {
        auto *form = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY2(form, "no modal window of the expected class");
        Act(form);
    });
}

/// One row of a query as "a|b|c" (NULL for null values), through KyDB.
inline QString Row(const QString &sql)
{
    return KyDB->GetData(sql, ftString).toString();
}

/// Empties the tables an engine test fills: lines, shifts and scans (scan
/// numbers from 10: the pairing of a check-out looks above number 1).
inline void KosongkanPresensi(const QString &Database)
{
    for (const char *sql : {"delete from att_jadwal_log", "delete from att_shift", "truncate scan_log",
                            "alter table scan_log auto_increment = 10"})
        TestDb::Exec(QString::fromLatin1(sql), Database);
}

} // namespace AttendanceFixture
