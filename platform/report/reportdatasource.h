#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

/// The rows a report reads. The engine sees every data set through this
/// interface only, so it does not depend on where the rows come from (a query,
/// a grid, a list built in memory). Rows are read by index; the engine never
/// moves a cursor of the underlying data.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    /// The name the data set was created with; the engine may register it under
    /// another name (an alias).
    virtual QString Name() const = 0;
    virtual QStringList FieldNames() const = 0;
    virtual int RowCount() const = 0;
    /// The value of a field (index into FieldNames) in a row; an invalid
    /// QVariant for a row or field out of range.
    virtual QVariant Value(int row, int field) const = 0;
    /// The bytes of a picture held in a field; by default the value's bytes.
    virtual QByteArray Blob(int row, int field) const;

    /// Index of a field by name without regard to case, -1 when absent.
    int FieldIndex(const QString &name) const;
};

/// A data set held in memory: field names and rows of values. Used by tests and
/// by callers that build a small data set themselves.
class MemoryDataSource : public ReportDataSource
{
public:
    MemoryDataSource(const QString &name, const QStringList &fields,
                     const QList<QVariantList> &rows = {});

    void AppendRow(const QVariantList &row);

    QString Name() const override { return m_name; }
    QStringList FieldNames() const override { return m_fields; }
    int RowCount() const override { return int(m_rows.size()); }
    QVariant Value(int row, int field) const override;

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
