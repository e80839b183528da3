#pragma once

#include "reportdatasource.h"

#include <QPointer>

class DataSet;

/// A report's view of a DataSet: the rows the data set shows now (after its
/// sort and filter), read by index through DataSet::ValueAt, so rendering never
/// moves the data set's cursor and never fires its scroll events. Values keep
/// the data set's canonical forms: decimals as their exact text, blobs as
/// bytes, dates as QDate/QDateTime. A data set that is closed or has been
/// destroyed reads as one without rows.
class DataSetSource : public ReportDataSource
{
public:
    /// `name` is the name the source reports (the engine may register it under
    /// an alias); empty takes the data set's objectName.
    explicit DataSetSource(DataSet *dataSet, const QString &name = QString());

    DataSet *Data() const { return m_dataSet; }

    QString Name() const override;
    QStringList FieldNames() const override;
    int RowCount() const override;
    QVariant Value(int row, int field) const override;

private:
    QPointer<DataSet> m_dataSet;
    QString m_name;
};
