/*
 * Parses and evaluates the bracketed expressions of report texts. A recursive-descent parser
 * builds a tree of ReportExprNode, with precedence from loosest to tightest: or, and, not, one
 * comparison, + and -, * and /, unary minus, then primaries. ParseText splits a text into literal
 * parts and parsed expression parts. Evaluate walks a tree and asks the context for field values,
 * variables, aggregates and the formatter; most failed conversions give an invalid QVariant, and
 * only parse errors and wrong argument counts throw ReportError.
 */
#include "reportexpression.h"

#include "reportformat.h"
#include "reporttemplate.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// Function names are matched in upper case; the parser stores them upper-cased, so these lists
// decide what is accepted.
const QStringList kAggregates = {"SUM", "COUNT", "AVG", "MIN", "MAX"};
const QStringList kFunctions = {"IIF", "FORMAT", "UPPER", "LOWER", "TRIM", "ROUND"};

ReportExpr Make(ReportExprNode::Kind kind, const QString &name = QString(),
                QList<ReportExpr> args = {})
{
    auto n = std::make_shared<ReportExprNode>();
    n->NodeKind = kind;
    n->Name = name;
    n->Args = std::move(args);
    return n;
}

// Recursive-descent parser over the expression text.
class Parser
{
public:
    Parser(const QString &text, QStringList dataSets) : m_s(text), m_dataSets(std::move(dataSets))
    {
        // Longest names first so that "Sales Team" wins over "Sales".
        std::sort(m_dataSets.begin(), m_dataSets.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }

    ReportExpr Whole()
    {
        // Whole rejects trailing text, so "1 2" fails at "2" instead of yielding 1.
        ReportExpr e = Or();
        Skip();
        if (m_i < m_s.size())
            Fail(QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_i)));
        return e;
    }

private:
    [[noreturn]] void Fail(const QString &what)
    {
        throw ReportError(QStringLiteral("expression \"%1\": %2").arg(m_s, what));
    }

    void Skip()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }

    bool Peek(const QString &tok)
    {
        Skip();
        // Peek skips spaces first, so Eat and Peek both ignore spaces before a token.
        return m_s.mid(m_i, tok.size()) == tok;
    }

    bool Eat(const QString &tok)
    {
        if (!Peek(tok))
            return false;
        m_i += int(tok.size());
        return true;
    }

    bool EatWord(const QString &word)
    {
        Skip();
        const int n = int(word.size());
        if (m_s.mid(m_i, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end at a boundary, so "order" is not read as "or" followed by "der".
        if (m_i + n < m_s.size() && (m_s.at(m_i + n).isLetterOrNumber() || m_s.at(m_i + n) == '_'))
            return false;
        m_i += n;
        return true;
    }

    ReportExpr Or()
    {
        ReportExpr e = And();
        while (EatWord("or"))
            e = Make(ReportExprNode::Kind::Binary, "or", {e, And()});
        return e;
    }

    ReportExpr And()
    {
        ReportExpr e = Not();
        while (EatWord("and"))
            e = Make(ReportExprNode::Kind::Binary, "and", {e, Not()});
        return e;
    }

    ReportExpr Not()
    {
        if (EatWord("not"))
            return Make(ReportExprNode::Kind::Unary, "not", {Not()});
        return Compare();
    }

    ReportExpr Compare()
    {
        ReportExpr e = Add();
        // Two-character operators come first, so "<=" is not taken as "<" followed by "=". Only
        // one comparison is read; "a < b < c" leaves "< c" for Whole to reject.
        for (const char *op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (Eat(QLatin1String(op)))
                return Make(ReportExprNode::Kind::Binary, QLatin1String(op), {e, Add()});
        }
        return e;
    }

    ReportExpr Add()
    {
        ReportExpr e = Mul();
        for (;;) {
            if (Eat("+"))
                e = Make(ReportExprNode::Kind::Binary, "+", {e, Mul()});
            else if (Eat("-"))
                e = Make(ReportExprNode::Kind::Binary, "-", {e, Mul()});
            else
                return e;
        }
    }

    ReportExpr Mul()
    {
        ReportExpr e = Unary();
        for (;;) {
            if (Eat("*"))
                e = Make(ReportExprNode::Kind::Binary, "*", {e, Unary()});
            else if (Eat("/"))
                e = Make(ReportExprNode::Kind::Binary, "/", {e, Unary()});
            else
                return e;
        }
    }

    ReportExpr Unary()
    {
        // Minus binds tighter than * and /, and "--2" nests twice.
        if (Eat("-"))
            return Make(ReportExprNode::Kind::Unary, "-", {Unary()});
        return Primary();
    }

    // The opening character, single or double quote, is the one that closes. A doubled quote
    // stands for itself: 'it''s' reads as it's.
    QString Quoted()
    {
        const QChar q = m_s.at(m_i++);
        QString out;
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i++);
            if (c == q) {
                if (m_i < m_s.size() && m_s.at(m_i) == q) {
                    out += q;
                    ++m_i;
                    continue;
                }
                return out;
            }
            out += c;
        }
        Fail(QStringLiteral("unterminated quoted text"));
    }

    QString Word()
    {
        const int start = m_i;
        while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == '_'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    ReportExpr FieldOf(const QString &dataSet)
    {
        QString field;
        // A field name may be quoted to hold spaces or other characters, as in Sales."Unit Price".
        if (m_i < m_s.size() && (m_s.at(m_i) == '"' || m_s.at(m_i) == '\''))
            field = Quoted();
        else
            field = Word();
        if (field.isEmpty())
            Fail(QStringLiteral("a field name is missing after \"%1.\"").arg(dataSet));
        auto n = std::make_shared<ReportExprNode>();
        n->NodeKind = ReportExprNode::Kind::Field;
        n->Name = dataSet;
        n->Field = field;
        return n;
    }

    // A known data-set name (possibly with spaces) followed by a point.
    bool KnownDataSet(QString *name)
    {
        for (const QString &ds : m_dataSets) {
            const int n = int(ds.size());
            // Data-set names match without case but need a point right after; the stored spelling
            // from the list is used, not the text's.
            if (m_s.mid(m_i, n).compare(ds, Qt::CaseInsensitive) == 0 && m_i + n < m_s.size()
                && m_s.at(m_i + n) == '.') {
                *name = ds;
                m_i += n + 1;
                return true;
            }
        }
        return false;
    }

    ReportExpr Reference()
    {
        QString ds;
        if (KnownDataSet(&ds))
            return FieldOf(ds);
        const QString word = Word();
        if (word.isEmpty())
            Fail(m_i < m_s.size() ? QStringLiteral("unexpected \"%1\"").arg(m_s.mid(m_i))
                                  : QStringLiteral("the expression ends too early"));
        // A word followed by a point is also read as a field of that data set, even when the name
        // was not passed in.
        if (m_i < m_s.size() && m_s.at(m_i) == '.') {
            ++m_i;
            return FieldOf(word);
        }
        if (Peek("(")) {
            Eat("(");
            // Function names are accepted in any case and stored upper-cased, so Evaluate compares
            // them against upper-case names.
            const QString fn = word.toUpper();
            if (!kAggregates.contains(fn) && !kFunctions.contains(fn))
                Fail(QStringLiteral("unknown function %1").arg(word));
            QList<ReportExpr> args;
            // An empty argument list is allowed here; Evaluate decides whether a function may take
            // none.
            if (!Eat(")")) {
                do
                    args << Or();
                while (Eat(","));
                if (!Eat(")"))
                    Fail(QStringLiteral("\")\" expected"));
            }
            return Make(ReportExprNode::Kind::Call, fn, args);
        }
        // true and false without regard to case become Boolean literal values, not variables.
        if (word.compare("true", Qt::CaseInsensitive) == 0 || word.compare("false", Qt::CaseInsensitive) == 0) {
            auto n = std::make_shared<ReportExprNode>();
            n->Value = word.compare("true", Qt::CaseInsensitive) == 0;
            return n;
        }
        return Make(ReportExprNode::Kind::Variable, word);
    }

    ReportExpr Primary()
    {
        Skip();
        if (m_i >= m_s.size())
            Fail(QStringLiteral("the expression ends too early"));
        const QChar c = m_s.at(m_i);
        // Digits and points are taken together without exponents; text such as "1.2.3" then fails
        // conversion and throws.
        if (c.isDigit() || (c == '.' && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) {
            const int start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == '.'))
                ++m_i;
            bool ok = false;
            const double v = m_s.mid(start, m_i - start).toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("bad number"));
            auto n = std::make_shared<ReportExprNode>();
            n->Value = v;
            return n;
        }
        if (c == '\'' || c == '"') {
            auto n = std::make_shared<ReportExprNode>();
            n->Value = Quoted();
            return n;
        }
        if (c == '(') {
            ++m_i;
            ReportExpr e = Or();
            if (!Eat(")"))
                Fail(QStringLiteral("\")\" expected"));
            return e;
        }
        // A reference may be wrapped in angle brackets, as <Sales.Amount>; only a reference may
        // stand inside them.
        if (c == '<') {
            ++m_i;
            Skip();
            ReportExpr e = Reference();
            if (!Eat(">"))
                Fail(QStringLiteral("\">\" expected"));
            return e;
        }
        return Reference();
    }

    QString m_s;
    QStringList m_dataSets;
    int m_i = 0;
};

bool BothNumbers(const QVariant &a, const QVariant &b, double *x, double *y)
{
    return ReportFormatter::ToNumber(a, x) && ReportFormatter::ToNumber(b, y);
}

bool IsDateLike(const QVariant &v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

// Numbers are compared first, then two dates or date-times, and otherwise the formatted texts,
// with case significant.
int CompareValues(const QVariant &a, const QVariant &b, const ReportFormatter &f)
{
    double x, y;
    if (BothNumbers(a, b, &x, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    if (IsDateLike(a) && IsDateLike(b)) {
        const QDateTime p = a.toDateTime(), q = b.toDateTime();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    return f.ToText(a).compare(f.ToText(b));
}

} // namespace

ReportExpr ReportExpression::Parse(const QString &text, const QStringList &dataSetNames)
{
    return Parser(text, dataSetNames).Whole();
}

QList<ReportTextPart> ReportExpression::ParseText(const QString &text, const QStringList &dataSetNames)
{
    QList<ReportTextPart> parts;
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        // "[[" stands for a literal "["; a lone "]" in the literal part needs no escaping.
        if (c == '[' && i + 1 < n && text.at(i + 1) == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket, skipping quoted texts inside the expression.
        int j = i + 1;
        QChar quote;
        while (j < n) {
            const QChar d = text.at(j);
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == '\'' || d == '"') {
                quote = d;
            } else if (d == ']') {
                break;
            }
            ++j;
        }
        // An unclosed "[" throws for the whole text rather than being printed as it stands.
        if (j >= n)
            throw ReportError(QStringLiteral("text \"%1\": \"]\" missing").arg(text));
        if (!literal.isEmpty()) {
            parts << ReportTextPart{literal, nullptr, QString()};
            literal.clear();
        }
        const QString source = text.mid(i + 1, j - i - 1);
        // The source text is kept beside the parsed tree, so callers can refer to the expression
        // as it was written.
        parts << ReportTextPart{QString(), Parse(source, dataSetNames), source};
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts << ReportTextPart{literal, nullptr, QString()};
    return parts;
}

bool ReportExpression::IsTrue(const QVariant &value)
{
    // Invalid and null values are false; any number other than zero is true; other texts are true
    // only for true, yes or y, ignoring case and surrounding spaces.
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    double d;
    if (ReportFormatter::ToNumber(value, &d))
        return d != 0;
    const QString s = value.toString().trimmed().toLower();
    return s == "true" || s == "yes" || s == "y";
}

bool ReportExpression::UsesVariable(const ReportExpr &expr, const QString &name)
{
    if (!expr)
        return false;
    if (expr->NodeKind == ReportExprNode::Kind::Variable && expr->Name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // Searches every argument, to any depth, for a variable of this name compared without case.
    return std::any_of(expr->Args.begin(), expr->Args.end(),
                       [&](const ReportExpr &a) { return UsesVariable(a, name); });
}

QVariant ReportExpression::Evaluate(const ReportExpr &expr, ReportExpressionContext &ctx)
{
    using K = ReportExprNode::Kind;
    const ReportFormatter &f = ctx.Formatter();
    switch (expr->NodeKind) {
    case K::Literal:
        return expr->Value;
    case K::Field:
        return ctx.FieldValue(expr->Name, expr->Field);
    case K::Variable:
        return ctx.Variable(expr->Name);
    case K::Unary: {
        const QVariant v = Evaluate(expr->Args.at(0), ctx);
        if (expr->Name == "not")
            return !IsTrue(v);
        double d;
        // Unary minus of a value that does not convert to a number gives an invalid value rather
        // than throwing.
        return ReportFormatter::ToNumber(v, &d) ? QVariant(-d) : QVariant();
    }
    case K::Binary: {
        const QString &op = expr->Name;
        // The C++ operators stop early, so the right side is not evaluated when the left already
        // decides and, or.
        if (op == "and")
            return IsTrue(Evaluate(expr->Args.at(0), ctx)) && IsTrue(Evaluate(expr->Args.at(1), ctx));
        if (op == "or")
            return IsTrue(Evaluate(expr->Args.at(0), ctx)) || IsTrue(Evaluate(expr->Args.at(1), ctx));
        const QVariant a = Evaluate(expr->Args.at(0), ctx);
        const QVariant b = Evaluate(expr->Args.at(1), ctx);
        double x = 0, y = 0;
        if (op == "+") {
            // + adds when both sides are numbers and otherwise joins their texts: 1 + 2 is 3, but
            // 'A' + 2 is "A2".
            if (BothNumbers(a, b, &x, &y))
                return x + y;
            return QString(f.ToText(a) + f.ToText(b));
        }
        if (op == "-" || op == "*" || op == "/") {
            // Empty values count as zero, as an empty amount column does.
            const bool okA = ReportFormatter::ToNumber(a, &x) || a.isNull() || !a.isValid();
            const bool okB = ReportFormatter::ToNumber(b, &y) || b.isNull() || !b.isValid();
            if (!okA || !okB)
                return QVariant();
            if (op == "-")
                return x - y;
            if (op == "*")
                return x * y;
            // Division by zero yields an invalid value rather than infinity.
            return y == 0 ? QVariant() : QVariant(x / y);
        }
        const int c = CompareValues(a, b, f);
        if (op == "=")
            return c == 0;
        if (op == "<>")
            return c != 0;
        if (op == "<")
            return c < 0;
        if (op == ">")
            return c > 0;
        if (op == "<=")
            return c <= 0;
        return c >= 0;
    }
    case K::Call: {
        const QString &fn = expr->Name;
        const auto &args = expr->Args;
        // Aggregates get their argument unevaluated, so the context can evaluate it per row;
        // COUNT() with no argument passes null.
        if (kAggregates.contains(fn)) {
            if (args.size() > 1)
                throw ReportError(QStringLiteral("%1 takes one argument").arg(fn));
            return ctx.Aggregate(fn, args.isEmpty() ? nullptr : args.first());
        }
        auto need = [&](int count) {
            if (args.size() != count)
                throw ReportError(QStringLiteral("%1 takes %2 arguments").arg(fn).arg(count));
        };
        if (fn == "IIF") {
            need(3);
            // Only the chosen branch is evaluated.
            return IsTrue(Evaluate(args.at(0), ctx)) ? Evaluate(args.at(1), ctx) : Evaluate(args.at(2), ctx);
        }
        if (fn == "FORMAT") {
            need(2);
            return f.Format(Evaluate(args.at(0), ctx), f.ToText(Evaluate(args.at(1), ctx)));
        }
        if (fn == "ROUND") {
            if (args.size() != 1 && args.size() != 2)
                throw ReportError(QStringLiteral("ROUND takes one or two arguments"));
            double v = 0, digits = 0;
            if (!ReportFormatter::ToNumber(Evaluate(args.at(0), ctx), &v))
                return QVariant();
            if (args.size() == 2)
                ReportFormatter::ToNumber(Evaluate(args.at(1), ctx), &digits);
            // Digits are cut to a whole number and std::round rounds halves away from zero:
            // ROUND(1.25, 1) gives 1.3, and ROUND(1234, -2) gives 1200.
            const double scale = std::pow(10.0, int(digits));
            return std::round(v * scale) / scale;
        }
        // The remaining functions, UPPER, LOWER and TRIM, each take exactly one argument, which is
        // first formatted as text.
        need(1);
        const QString s = f.ToText(Evaluate(args.at(0), ctx));
        if (fn == "UPPER")
            return s.toUpper();
        if (fn == "LOWER")
            return s.toLower();
        return s.trimmed();
    }
    }
    // Reached only for a node kind outside the handled ones.
    return QVariant();
}
