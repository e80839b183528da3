/*
 * Parses a filter text into equality terms, binds them to a data set's fields and tests rows
 * against them. Parse() only checks the syntax and keeps each literal as written. Bind() must then
 * run against the fields, resolving each name to an index and type and converting the literal to
 * that type where it can. Matches() reads rows by those indexes and passes a row only when every
 * term holds.
 */
#include "filterexpression.h"

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString &text, const QString &why)
{
    throw std::invalid_argument(QStringLiteral("Invalid filter \"%1\": %2").arg(text, why).toStdString());
}

bool IsNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Decimal || t == FieldType::Float || t == FieldType::Boolean;
}

bool IsTemporal(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

} // namespace

FilterExpression FilterExpression::Parse(const QString &text)
{
    FilterExpression expr;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipSpace = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    skipSpace();
    // Blank text gives no terms, so every row matches.
    if (i >= n)
        return expr;
    for (;;) {
        Term term;
        skipSpace();
        const qsizetype start = i;
        // Field names are letters, digits and underscores; anything else ends the name.
        while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_')))
            ++i;
        term.field = text.mid(start, i - start);
        if (term.field.isEmpty())
            Fail(text, QStringLiteral("a field name is expected at position %1").arg(start + 1));
        skipSpace();
        if (i >= n || text.at(i) != QLatin1Char('='))
            Fail(text, QStringLiteral("'=' is expected after %1").arg(term.field));
        ++i;
        skipSpace();
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            term.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote: 'O''Brien' reads as O'Brien.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        term.literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                term.literal += text.at(i++);
            }
            if (!closed)
                Fail(text, QStringLiteral("the text is not closed"));
        } else {
            const qsizetype s = i;
            // An unquoted literal runs to the next space and must read as a number.
            while (i < n && !text.at(i).isSpace())
                ++i;
            term.literal = text.mid(s, i - s);
            bool ok = false;
            term.number = term.literal.toDouble(&ok);
            if (!ok)
                Fail(text, QStringLiteral("'%1' is neither a quoted text nor a number").arg(term.literal));
        }
        expr.m_terms << term;
        skipSpace();
        if (i >= n)
            break;
        // "and" needs a space after it and something after that, so a trailing "a = 1 and" is
        // rejected.
        if (text.mid(i, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) != 0 || i + 3 >= n
            || !text.at(i + 3).isSpace())
            Fail(text, QStringLiteral("'and' is expected at position %1").arg(i + 1));
        i += 3;
    }
    return expr;
}

void FilterExpression::Bind(const QList<DataField *> &fields)
{
    for (Term &t : m_terms) {
        t.index = -1;
        for (const DataField *f : fields) {
            if (f->Name().compare(t.field, Qt::CaseInsensitive) == 0) {
                t.index = f->Index();
                t.type = f->Type();
                break;
            }
        }
        if (t.index < 0)
            throw std::invalid_argument(QStringLiteral("Field '%1' not found").arg(t.field).toStdString());
        // Cleared so that a second Bind() starts fresh.
        t.value = QVariant();
        if (IsTemporal(t.type)) {
            try {
                t.value = DataField::ToCanonical(t.type, t.literal);
            } catch (const std::invalid_argument &) {
                // Compared as text below.
            }
        }
        // A quoted number still compares by value with a numeric field when it parses, so b = '12'
        // equals 12; otherwise the term falls back to text.
        if (IsNumeric(t.type) && t.quoted) {
            bool ok = false;
            t.number = t.literal.trimmed().toDouble(&ok);
            if (ok)
                t.value = t.number;
        } else if (IsNumeric(t.type)) {
            t.value = t.number;
        }
    }
}

bool FilterExpression::Matches(const QList<QVariant> &row) const
{
    for (const Term &t : m_terms) {
        const QVariant &v = row.at(t.index);
        if (!v.isValid())
            return false;
        // Boolean counts as numeric, so a true value matches = 1.
        if (t.value.isValid() && IsNumeric(t.type)) {
            if (v.toDouble() != t.number)
                return false;
            continue;
        }
        if (t.value.isValid() && IsTemporal(t.type)) {
            if (v != t.value)
                return false;
            continue;
        }
        // Everything else, including literals that did not convert, compares as displayed text
        // without regard to case.
        if (DataField::TextOf(t.type, v).compare(t.literal, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}
