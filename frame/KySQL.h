#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Builds one multi-row INSERT statement from a table, a column list and rows of
/// value texts: plain, skipping duplicates, or on a duplicate key replacing or
/// adding to the non-key columns. Lines are wrapped after about 50 characters so
/// that a statement carrying thousands of rows stays readable. Values are SQL as
/// they stand unless QuoteValues is set; then every value but "null" is quoted.
class TKySQL
{
public:
    enum TSQLMode : unsigned char { smInsert = 0, smInsertIgnore = 1, smUpdate = 2, smUpdateAdd = 3 };

    QStringList FieldNames;
    QList<QStringList> Rows;
    QString TableName;
    QStringList KeyFields;
    bool QuoteValues = false;
    TSQLMode SQLMode = smInsert;

    unsigned short RowCount() const { return static_cast<unsigned short>(Rows.size()); }

    void Clear();
    void SetFields(const QStringList &names);
    void SetKeyFields(const QStringList &names);
    int AddRow(const QStringList &values);
    void DeleteRow(unsigned short index);
    void ClearRows();
    QString GetSQL() const;
};
