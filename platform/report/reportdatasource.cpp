#include "reportdatasource.h"

QByteArray ReportDataSource::Blob(int row, int field) const
{
    return Value(row, field).toByteArray();
}

int ReportDataSource::FieldIndex(const QString &name) const
{
    const QStringList fields = FieldNames();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MemoryDataSource::MemoryDataSource(const QString &name, const QStringList &fields,
                                   const QList<QVariantList> &rows)
    : m_name(name), m_fields(fields), m_rows(rows)
{
}

void MemoryDataSource::AppendRow(const QVariantList &row)
{
    m_rows.append(row);
}

QVariant MemoryDataSource::Value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &r = m_rows.at(row);
    if (field < 0 || field >= r.size())
        return {};
    return r.at(field);
}
