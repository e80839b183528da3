#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class DataSet;
class DataField;

/// A read-only table model over a DataSet for the list grids: one row per shown
/// row, one column per visible field, the field's display label as the header.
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

public Q_SLOTS:
    /// Moves the data set's cursor to a row (0-based); a pending edit is
    /// posted first, as any move does.
    void SetCurrentRow(int row);
    void SetCurrentIndex(const QModelIndex &index);

Q_SIGNALS:
    void CurrentRowChanged(int row);

private:
    void OnReset();
    void OnScrolled(int row);
    void OnRowAboutToBeInserted(int row);
    void OnRowInserted(int row);
    void OnRowAboutToBeRemoved(int row);
    void OnRowRemoved(int row);
    void OnRowChanged(int row);

    QPointer<DataSet> m_dataSet;
    QList<int> m_columns; // field index per column
    int m_rows = 0;
    bool m_moving = false;
};
