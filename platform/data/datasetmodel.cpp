/*
 * Adapts a DataSet to Qt's table model for a grid. The columns are the indexes of the fields that
 * were visible at the last reset, and the row count is a cached counter that changes only when the
 * data set's insert and remove signals arrive. Cell values are read from the data set by view
 * position on each request. An edit from the view runs setData, then WriteEdit, then SetCurrentRow
 * to move the data set's cursor, then Edit and the field's SetValue. m_moving keeps the model's
 * own cursor moves from coming back as CurrentRowChanged.
 */
#include "datasetmodel.h"

#include "datafield.h"
#include "dataset.h"

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // Each data set signal is wired to the model's matching begin/end step. The call to OnReset at
    // the end takes the first columns and row count.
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
    // The check against FieldCount stops a column captured at the last reset from indexing past
    // the data set's fields. If the QPointer has cleared because the data set is gone, the result
    // is null as well.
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
    // RecNo counts from 1, as SetRecNo(row + 1) below shows, so one is taken off to get the
    // model's row.
    return m_dataSet ? m_dataSet->RecNo() - 1 : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole))
        return QVariant();
    const DataField *f = FieldAt(index.column());
    if (!f)
        return QVariant();
    // A model row is a position in the data set's view. Inserts and removals are mirrored at the
    // same position, so the two stay aligned.
    const QVariant v = m_dataSet->ValueAt(index.row(), f->Index());
    if (role == Qt::CheckStateRole) {
        if (!IsCheckField(f))
            return QVariant();
        // Any non-null value whose integer is not 0 shows as ticked. For example, 2 is ticked,
        // while 0 and NULL are unticked.
        return (!v.isNull() && v.toInt() != 0) ? Qt::Checked : Qt::Unchecked;
    }
    // The display role gets the field's formatted text. The edit role gets the raw value, so an
    // editor starts from the stored value.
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
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const DataField *f = FieldAt(index.column());
    if (f && IsEditableField(f))
        result |= IsCheckField(f) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

void DataSetModel::SetEditableFields(const QStringList &fieldNames)
{
    m_editable = fieldNames;
    // The whole table is announced as changed, because flags and check states of any cell can
    // depend on these lists. An empty table is skipped, since index(m_rows - 1, …) would be
    // invalid.
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

bool DataSetModel::IsEditableField(const DataField *field) const
{
    return field && m_editable.contains(field->Name(), Qt::CaseInsensitive);
}

void DataSetModel::SetCheckFields(const QStringList &fieldNames)
{
    m_check = fieldNames;
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

bool DataSetModel::IsCheckField(const DataField *field) const
{
    // A Boolean field becomes a check box only when it is editable. A field named in the check
    // list shows as a check box even when it is read-only, but flags() then leaves it uncheckable.
    return field && ((field->Type() == FieldType::Boolean && IsEditableField(field))
                     || m_check.contains(field->Name(), Qt::CaseInsensitive));
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataSet || !m_dataSet->Active() || !index.isValid() || index.row() >= m_rows)
        return false;
    DataField *f = FieldAt(index.column());
    if (!f || !IsEditableField(f))
        return false;
    const bool check = IsCheckField(f);
    // A check column accepts only CheckStateRole, and any other editable column accepts only
    // EditRole.
    if (check ? role != Qt::CheckStateRole : role != Qt::EditRole)
        return false;
    // A tick arrives as a bool (the hook sees it so); a 0/1 field stores 1 or 0.
    const QVariant newValue = check ? QVariant(Qt::CheckState(value.toInt()) == Qt::Checked) : value;
    // With no error handler, whatever WriteEdit throws reaches the caller of setData.
    if (!OnEditError) {
        WriteEdit(*f, index.row(), newValue);
        return true;
    }
    try {
        WriteEdit(*f, index.row(), newValue);
    } catch (const std::exception &e) {
        OnEditError(e);
        return false;
    }
    return true;
}

void DataSetModel::WriteEdit(DataField &field, int row, const QVariant &value)
{
    // A value the field cannot take is refused before anything moves.
    const bool tick = IsCheckField(&field);
    // The converted value is discarded. The call is there because it throws for a value of the
    // wrong kind, and that must happen before the cursor moves or the data set enters edit.
    if (!tick)
        DataField::ToCanonical(field.Type(), value);
    SetCurrentRow(row);
    // If the hook returns false, the model writes nothing, and the data set stays in whatever
    // state the hook left it.
    if (OnFieldEdited && !OnFieldEdited(field, value))
        return;
    // Edit is started only from Browse. In Edit or Insert the buffer is already open for this row.
    if (m_dataSet->State() == DataSetState::Browse)
        m_dataSet->Edit();
    // A 0/1 integer check field stores 1 or 0 from the bool, never the bool itself.
    if (tick && field.Type() != FieldType::Boolean)
        field.SetValue(value.toBool() ? 1 : 0);
    else
        field.SetValue(value);
}

void DataSetModel::SetCurrentRow(int row)
{
    // The current row is left alone, so re-selecting it never posts a pending edit.
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row >= m_rows || row == CurrentRow())
        return;
    // SetRecNo makes the data set emit Scrolled. The flag keeps OnScrolled from echoing that
    // signal as CurrentRowChanged to a view that has already selected the row.
    m_moving = true;
    try {
        m_dataSet->SetRecNo(row + 1);
    } catch (...) {
        // The move was refused (a pending edit did not post): the view goes back.
        m_moving = false;
        // Emitting the row that is still current makes the view select it again, which undoes the
        // user's selection.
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
    // The columns are rebuilt only here. A field's Visible flag that changes later takes effect at
    // the next reset of the data set.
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
    // This must come before the data set changes its rows, so the view still sees the old count.
    beginInsertRows(QModelIndex(), row, row);
}

void DataSetModel::OnRowInserted(int)
{
    // The count is raised before endInsertRows, so the view finds the new row when the insert
    // ends.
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
    // Only the display and edit roles are named. Check state and flags of the row are not
    // re-announced.
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}
