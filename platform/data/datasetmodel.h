#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <exception>
#include <functional>

class DataSet;
class DataField;

/// A table model over a DataSet for the list grids: one row per shown row, one
/// column per visible field, the field's display label as the header. It is
/// read-only unless fields are named editable (SetEditableFields): a change in
/// such a cell moves the cursor to its row, puts the data set in edit and
/// writes the field, or hands the value to OnFieldEdited first. A check-box
/// column (an editable Boolean field, or a 0/1 field named by SetCheckFields)
/// answers and takes Qt::CheckStateRole.
/// It follows the data set: a moved cursor emits CurrentRowChanged (the view
/// selects that row); a reset of the data set resets the model; inserted,
/// removed and changed rows arrive as such. SetCurrentRow / SetCurrentIndex
/// move the data set's cursor when the user selects a row.
///
/// The row and column counts are those last announced, so a view never sees a
/// count the model has not told it about (while the data set's controls are
/// disabled, the model stands still and resets once when they are enabled).
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *GetDataSet() const { return m_dataSet; }
    /// The field shown in a column, or null.
    DataField *FieldAt(int column) const;
    /// The column that shows a field (by name, without regard to case), or -1.
    int ColumnOf(const QString &fieldName) const;
    /// The data set's current row (0-based), -1 when none.
    int CurrentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Writes a value typed (EditRole) or ticked (CheckStateRole) into an
    /// editable cell. The cursor moves to the row first (posting a pending
    /// edit of another row); a refused move or a value the field cannot take
    /// throws, as the data set does; false for a cell that is not editable.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// The fields (by name, without regard to case) the user may change in
    /// place; empty (the default) keeps every cell read-only.
    void SetEditableFields(const QStringList &fieldNames);
    bool IsEditableField(const DataField *field) const;
    /// Integer fields (0/1) that the grid shows and ticks as check boxes.
    void SetCheckFields(const QStringList &fieldNames);
    bool IsCheckField(const DataField *field) const;

    /// Called with the field and the new value (a bool for a check box) once
    /// the cursor is on the edited row; returns whether the model should still
    /// put the data set in edit and write the value itself (false: the hook
    /// did what the change means). Not set: the model writes.
    std::function<bool(DataField &field, const QVariant &value)> OnFieldEdited;
    /// Where setData sends what it throws when set (the grid sets it, so that
    /// no exception travels through the view's editing code); then setData
    /// answers false. Not set: setData throws.
    std::function<void(const std::exception &error)> OnEditError;

public Q_SLOTS:
    /// Moves the data set's cursor to a row (0-based); a pending edit is
    /// posted first, as any move does.
    void SetCurrentRow(int row);
    void SetCurrentIndex(const QModelIndex &index);

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    void WriteEdit(DataField &field, int row, const QVariant &value);
    void OnReset();
    void OnScrolled(int row);
    void OnRowAboutToBeInserted(int row);
    void OnRowInserted(int row);
    void OnRowAboutToBeRemoved(int row);
    void OnRowRemoved(int row);
    void OnRowChanged(int row);

    QPointer<DataSet> m_dataSet;
    QList<int> m_columns; // field index per column
    QStringList m_editable;
    QStringList m_check;
    int m_rows = 0;
    bool m_moving = false;
};
