#include "datasetmodel.h"

#include "dataset.h"

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::Reset, this, &DataSetModel::OnReset);
    connect(dataSet, &DataSet::Scrolled, this, &DataSetModel::OnScrolled);
    connect(dataSet, &DataSet::RowAboutToBeInserted, this, &DataSetModel::OnRowAboutToBeInserted);
    connect(dataSet, &DataSet::RowInserted, this, &DataSetModel::OnRowInserted);
    connect(dataSet, &DataSet::RowAboutToBeRemoved, this, &DataSetModel::OnRowAboutToBeRemoved);
    connect(dataSet, &DataSet::RowRemoved, this, &DataSetModel::OnRowRemoved);
    connect(dataSet, &DataSet::RowChanged, this, &DataSetModel::OnRowChanged);
    OnReset();
}

DataField *DataSetModel::FieldAt(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size() || m_columns[column] >= m_dataSet->FieldCount())
        return nullptr;
    return m_dataSet->Field(m_columns[column]);
}

int DataSetModel::ColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (const DataField *f = FieldAt(c); f && f->Name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataSetModel::CurrentRow() const
{
    return m_dataSet ? m_dataSet->RecNo() - 1 : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const DataField *f = FieldAt(index.column());
    if (!f)
        return QVariant();
    const QVariant v = m_dataSet->ValueAt(index.row(), f->Index());
    return role == Qt::DisplayRole ? QVariant(f->DisplayText(v)) : v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const DataField *f = FieldAt(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void DataSetModel::SetCurrentRow(int row)
{
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row >= m_rows || row == CurrentRow())
        return;
    m_moving = true;
    try {
        m_dataSet->SetRecNo(row + 1);
    } catch (...) {
        // The move was refused (a pending edit did not post): the view goes back.
        m_moving = false;
        Q_EMIT CurrentRowChanged(CurrentRow());
        throw;
    }
    m_moving = false;
}

void DataSetModel::SetCurrentIndex(const QModelIndex &index)
{
    if (index.isValid())
        SetCurrentRow(index.row());
}

void DataSetModel::OnReset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_dataSet && m_dataSet->Active()) {
        for (const DataField *f : m_dataSet->Fields())
            if (f->Visible())
                m_columns << f->Index();
        m_rows = m_dataSet->RecordCount();
    }
    endResetModel();
}

void DataSetModel::OnScrolled(int row)
{
    if (!m_moving)
        Q_EMIT CurrentRowChanged(row);
}

void DataSetModel::OnRowAboutToBeInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void DataSetModel::OnRowInserted(int)
{
    ++m_rows;
    endInsertRows();
}

void DataSetModel::OnRowAboutToBeRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void DataSetModel::OnRowRemoved(int)
{
    --m_rows;
    endRemoveRows();
}

void DataSetModel::OnRowChanged(int row)
{
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}
