#pragma once

#include "KyDBModule.h"
#include "KyFunctions.h"

#include "dataset.h"
#include "dbconnection.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

/// Small lookups of the attendance engine over the program's connection. A
/// lookup without a row gives 0 or an empty text, as the engine expects.
namespace PresensiQuery {

inline int Int(const QString &Sql)
{
    return KyDB->GetData(Sql, ftInteger).toInt();
}

/// The first column of the first row as text; empty for no row or NULL.
inline QString Text(const QString &Sql)
{
    return KyDB->GetData(Sql, ftString).toString();
}

/// Every column of the first row as text; empty when there is no row.
inline QStringList Row(const QString &Sql)
{
    const QVariant v = KyDB->GetData(Sql, ftString);
    QStringList out;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &c : v.toList())
            out << c.toString();
    } else if (!v.isNull() && v.isValid()) {
        out << v.toString();
    }
    return out;
}

/// A read-only query over all its rows, freed with its owner.
inline std::unique_ptr<DataSet> Rows(const QString &Sql)
{
    return std::unique_ptr<DataSet>(KyDB->GetROQuery(Sql));
}

/// Rows of a read through the program's connection, forward only, as the
/// driver gives them (no conversion); a failure raises as every other
/// statement of the program does.
inline QSqlQuery Baca(const QString &Sql)
{
    QSqlQuery q(KyDB->FDBCon->Db());
    q.setForwardOnly(true);
    if (!q.exec(Sql))
        KyDB->ExecSQL(Sql); // raises with the server's error
    return q;
}

inline QString Num(int V)
{
    return QString::number(V);
}

inline QString Daftar(const QList<int> &Ids)
{
    QStringList out;
    out.reserve(Ids.size());
    for (int id : Ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

/// Ids in pieces for "in (...)": the server turns a longer list into a join
/// that reads every line and scan of the employees, however old.
inline constexpr qsizetype kBagianDaftar = 500;

inline QStringList DaftarBagian(const QList<int> &Ids)
{
    QStringList out;
    for (qsizetype i = 0; i < Ids.size(); i += kBagianDaftar)
        out << Daftar(Ids.mid(i, kBagianDaftar));
    return out;
}

/// Of Ids, those for which Satu(id) finds a row: Satu gives a select of at
/// most one row ("limit 1") whose first column is the id. The selects go
/// to the server joined by "union all", kBagianDaftar ids a statement, so
/// that each is one look into an index that stops at its first row.
template <typename F>
QSet<int> DitemukanPerId(const QList<int> &Ids, F Satu)
{
    QSet<int> out;
    for (qsizetype i = 0; i < Ids.size(); i += kBagianDaftar) {
        QStringList bagian;
        for (int id : Ids.mid(i, kBagianDaftar))
            bagian << QLatin1Char('(') + Satu(id) + QLatin1Char(')');
        QSqlQuery q = Baca(bagian.join(QStringLiteral(" union all ")));
        while (q.next())
            out.insert(q.value(0).toInt());
    }
    return out;
}

/// A date-time column as a "yyyy-mm-dd hh:nn:ss" text, and a date column as
/// "yyyy-mm-dd", so that values travel back into statements unchanged.
inline QString DT(const QString &Column)
{
    return QStringLiteral("date_format(%1, '%Y-%m-%d %H:%i:%s')").arg(Column);
}
inline QString D(const QString &Column)
{
    return QStringLiteral("date_format(%1, '%Y-%m-%d')").arg(Column);
}

} // namespace PresensiQuery
