#include "datasetsource.h"

#include "datafield.h"
#include "dataset.h"

DataSetSource::DataSetSource(DataSet *dataSet, const QString &name) : m_dataSet(dataSet), m_name(name)
{
}

QString DataSetSource::Name() const
{
    if (!m_name.isEmpty() || !m_dataSet)
        return m_name;
    return m_dataSet->objectName();
}

QStringList DataSetSource::FieldNames() const
{
    QStringList names;
    if (!m_dataSet || !m_dataSet->Active())
        return names;
    names.reserve(m_dataSet->FieldCount());
    for (const DataField *f : m_dataSet->Fields())
        names << f->Name();
    return names;
}

int DataSetSource::RowCount() const
{
    return m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
}

QVariant DataSetSource::Value(int row, int field) const
{
    return m_dataSet ? m_dataSet->ValueAt(row, field) : QVariant();
}
