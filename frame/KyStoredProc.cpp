/*
 * Builds a CALL statement from a validated procedure name and ordered named parameters, formats
 * each value as a literal through the connection's driver, and runs the text on the connection.
 */
#include "KyStoredProc.h"

#include "dbconnection.h"
#include "dberror.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>

void TKyStoredProc::SetStoredProcName(const QString &name)
{
    // Only a plain identifier is accepted because the name is written straight into the CALL text.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valid.match(name).hasMatch())
        throw std::invalid_argument(QStringLiteral("invalid procedure name: %1").arg(name).toStdString());
    m_name = name;
    m_params.clear();
}

void TKyStoredProc::SetParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params) {
        // Setting an existing name keeps its position, so the literal order stays the order of
        // first addition.
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    m_params.append({name, value});
}

QVariant TKyStoredProc::Param(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

QString TKyStoredProc::CallText() const
{
    // Without a connection each value is written by toString, unquoted.
    QSqlDriver *driver = m_connection ? m_connection->Db().driver() : nullptr;
    QStringList literals;
    for (const auto &p : m_params) {
        QVariant v = p.second;
        // Dates travel as the server's date and date-time texts.
        if (v.typeId() == QMetaType::QDate)
            v = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (v.typeId() == QMetaType::QDateTime)
            v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The field takes the value's type so the driver quotes and escapes texts, including the
        // converted dates.
        QSqlField field(p.first, v.metaType());
        field.setValue(v);
        literals << (driver ? driver->formatValue(field) : v.toString());
    }
    return QStringLiteral("CALL %1(%2)").arg(m_name, literals.join(QLatin1String(", ")));
}

void TKyStoredProc::ExecProc()
{
    if (!m_connection)
        throw std::logic_error("stored procedure without a connection");
    m_connection->Exec(CallText());
}
