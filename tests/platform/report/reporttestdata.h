#pragma once

// Small data sets shared by the report tests.

#include "reportdatasource.h"
#include "reportengine.h"

#include <QDate>
#include <memory>

namespace ReportTestData {

// n employees in departments of `perDepartment` rows each, salary 1,000,000 + i * 1,000.
inline std::shared_ptr<MemoryDataSource> Employees(int n, int perDepartment = 1000000)
{
    auto ds = std::make_shared<MemoryDataSource>(
        "qryDaftar", QStringList{"nik", "nama", "tglmasuk", "gaji", "namadepartemen", "aktif"});
    for (int i = 0; i < n; ++i)
        ds->AppendRow({QStringLiteral("K%1").arg(i + 1, 4, 10, QChar('0')),
                       QStringLiteral("Karyawan %1").arg(i + 1),
                       QDate(2020, 1, 1).addDays(i),
                       QStringLiteral("%1.0000").arg(1000000 + i * 1000),
                       QStringLiteral("Departemen %1").arg(char('A' + i / perDepartment)),
                       i % 2});
    return ds;
}

inline std::shared_ptr<MemoryDataSource> Company()
{
    return std::make_shared<MemoryDataSource>(
        "Company", QStringList{"NamaPerusahaan", "AlamatPerusahaan", "Logo"},
        QList<QVariantList>{{"PT Maju Jaya", "Jl. Merdeka 1", QByteArray()}});
}

// An engine on the template, with the data sets and variables a list window gives.
inline void SetUp(ReportEngine &engine, std::shared_ptr<const ReportDataSource> master, const QString &alias)
{
    engine.SetMasterDataSource(std::move(master), alias);
    engine.AddDataSource(Company(), "Company");
    engine.SetVariable("Judul", "Daftar Karyawan");
    engine.SetVariable("NamaUser", "Admin");
    engine.SetNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    engine.Formatter().SetSeparators('.', ',');
}

} // namespace ReportTestData
