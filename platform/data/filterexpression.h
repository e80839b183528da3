#pragma once

#include "datafield.h"

#include <QList>
#include <QString>
#include <QVariant>

/// The small filter language a data set accepts as its filter text: equality
/// terms "field = 'text'" or "field = 12.5" joined by "and", e.g.
/// "statusaktif = 'aktif' and adajadwal = 1". Texts compare without regard to
/// case; a number compares by value with a numeric field; a null field equals
/// nothing. Parse() throws std::invalid_argument on any other form, and Bind()
/// on a field name the data set does not have.
class FilterExpression
{
public:
    struct Term
    {
        QString field;
        QString literal;
        bool quoted = false;
        // Filled by Bind().
        int index = -1;
        FieldType type = FieldType::String;
        QVariant value;  // the literal in the field's kind, where it converts
        double number = 0;
    };

    static FilterExpression Parse(const QString &text);

    bool IsEmpty() const { return m_terms.isEmpty(); }
    const QList<Term> &Terms() const { return m_terms; }

    /// Resolves the field names against the data set's fields.
    void Bind(const QList<DataField *> &fields);
    /// Whether a row (values by field index) passes; Bind() first.
    bool Matches(const QList<QVariant> &row) const;

private:
    QList<Term> m_terms;
};
