#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "listgrid.h"

class DataField;

/// Money as every payroll window shows it: whole rupiah rounded half away
/// from zero, the program locale's separator between thousands, negatives in
/// parentheses: "3.000.000", "(100.000)", "0"; empty for null. Exact decimal texts are formatted
/// without passing through a double.
QString TeksUang(const QVariant &Value);
/// Makes a field of a list show its values as TeksUang does.
void TampilUang(DataField *Field);

/// A list grid's cells (check boxes, drop-downs and tooltips as every list
/// grid has them), with the money columns (by field name) right-aligned.
class TUangDelegate : public ListGridDelegate
{
public:
    TUangDelegate(const QStringList &Fields, QObject *parent) : ListGridDelegate(parent), m_fields(Fields) {}

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    QStringList m_fields;
};
