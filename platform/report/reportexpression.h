#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class ReportFormatter;
struct ReportExprNode;
using ReportExpr = std::shared_ptr<const ReportExprNode>;

/// What an expression asks of the report while it is evaluated: field values of
/// the current rows, variables, aggregates over the rows in scope, formatting.
class ReportExpressionContext
{
public:
    virtual ~ReportExpressionContext() = default;
    virtual QVariant FieldValue(const QString &dataSet, const QString &field) = 0;
    virtual QVariant Variable(const QString &name) = 0;
    /// SUM, COUNT, AVG, MIN, MAX over the rows in scope; arg may be null (COUNT()).
    virtual QVariant Aggregate(const QString &function, const ReportExpr &arg) = 0;
    virtual const ReportFormatter &Formatter() const = 0;
};

/// One node of a parsed expression.
struct ReportExprNode
{
    enum class Kind { Literal, Field, Variable, Unary, Binary, Call };
    Kind NodeKind = Kind::Literal;
    QVariant Value;   // literal
    QString Name;     // data set, variable, operator or function
    QString Field;    // field of a data set
    QList<ReportExpr> Args;
};

/// A part of an object's text: literal text or a bracketed expression (with
/// the expression's source kept for messages).
struct ReportTextPart
{
    QString Literal;
    ReportExpr Expression;
    QString Source;
};

/// Parses and evaluates the expressions of templates. An expression is a field
/// DataSet."field" or DataSet.field (also written <DataSet."field">), a variable
/// name, a number, a quoted text, arithmetic (+ - * /), comparisons, and/or/not,
/// and the functions IIF, FORMAT, UPPER, LOWER, TRIM, ROUND and the aggregates
/// SUM, COUNT, AVG, MIN, MAX. Data-set names may contain spaces; the parser is
/// told the known names so that "Sales Team.name" reads as one field.
/// Parse errors throw ReportError.
class ReportExpression
{
public:
    static ReportExpr Parse(const QString &text, const QStringList &dataSetNames = {});
    /// Splits a text into literal parts and [expressions]; "[[" gives a literal "[".
    static QList<ReportTextPart> ParseText(const QString &text, const QStringList &dataSetNames = {});
    static QVariant Evaluate(const ReportExpr &expr, ReportExpressionContext &context);
    static bool IsTrue(const QVariant &value);
    /// True when the expression reads the named variable anywhere.
    static bool UsesVariable(const ReportExpr &expr, const QString &name);
};
