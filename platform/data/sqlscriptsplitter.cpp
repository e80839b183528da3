#include "sqlscriptsplitter.h"

#include <QRegularExpression>

SqlScriptError::SqlScriptError(int line, const QString &message)
    : std::runtime_error(QStringLiteral("Line %1: %2").arg(line).arg(message).toStdString())
    , m_line(line)
{
}

namespace {

/// Walks the script one character at a time and keeps the line count, so that
/// every skip over quoted text or a comment counts the line breaks it passes.
class Cursor
{
public:
    explicit Cursor(const QString &text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    int Pos() const { return m_pos; }
    int Line() const { return m_line; }
    QChar At(int offset = 0) const
    {
        const qsizetype p = m_pos + offset;
        return p < m_text.size() ? m_text.at(p) : QChar();
    }
    bool StartsWith(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return QStringView(m_text).mid(m_pos).startsWith(s, cs);
    }
    void Advance(int count = 1)
    {
        for (; count > 0 && m_pos < m_text.size(); --count, ++m_pos)
            if (m_text.at(m_pos) == QLatin1Char('\n'))
                ++m_line;
    }
    void SkipToEndOfLine()
    {
        while (!AtEnd() && At() != QLatin1Char('\n'))
            Advance();
    }
    /// Past the closing quote; a doubled quote stands for itself, and inside
    /// '...' and "..." a backslash takes the next character literally.
    void SkipQuoted(QChar quote)
    {
        const bool backslashEscapes = quote != QLatin1Char('`');
        Advance();
        while (!AtEnd()) {
            const QChar c = At();
            if (backslashEscapes && c == QLatin1Char('\\')) {
                Advance(2);
            } else if (c == quote) {
                Advance();
                if (At() != quote)
                    return;
                Advance();
            } else {
                Advance();
            }
        }
    }
    /// Past the "*/" that closes a block comment (comments do not nest).
    void SkipBlockComment()
    {
        Advance(2);
        while (!AtEnd() && !StartsWith(u"*/"))
            Advance();
        Advance(2);
    }

private:
    const QString &m_text;
    int m_pos = 0;
    int m_line = 1;
};

/// "--" opens a comment only when a blank or a control character (or the end of
/// the script) follows, as the server reads it: "1--1" is arithmetic.
bool IsDashComment(const Cursor &c)
{
    if (c.At() != QLatin1Char('-') || c.At(1) != QLatin1Char('-'))
        return false;
    const QChar next = c.At(2);
    return next.isNull() || next.isSpace() || next.category() == QChar::Other_Control;
}

/// "/*!" and "/*M!" open a version comment: its text is executed by the server.
bool IsVersionComment(const Cursor &c)
{
    return c.At(2) == QLatin1Char('!') || (c.At(2) == QLatin1Char('M') && c.At(3) == QLatin1Char('!'));
}

/// When a DELIMITER command starts at the cursor, returns its new delimiter and
/// leaves the cursor at the end of its line; otherwise returns a null string
/// and leaves the cursor where it was.
QString ReadDelimiterCommand(Cursor &c)
{
    static const QString keyword = QStringLiteral("DELIMITER");
    if (!c.StartsWith(keyword, Qt::CaseInsensitive))
        return QString();
    const QChar after = c.At(keyword.size());
    if (!after.isNull() && after != QLatin1Char(' ') && after != QLatin1Char('\t')
        && after != QLatin1Char('\n') && after != QLatin1Char('\r'))
        return QString();
    const int line = c.Line();
    c.Advance(keyword.size());
    QString rest;
    while (!c.AtEnd() && c.At() != QLatin1Char('\n')) {
        rest += c.At();
        c.Advance();
    }
    const QString delimiter = rest.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    if (delimiter.isEmpty())
        throw SqlScriptError(line, QStringLiteral("DELIMITER must be followed by a delimiter"));
    return delimiter;
}

} // namespace

QList<SqlScriptStatement> SqlScriptSplitter::Split(const QString &script, const QString &delimiter)
{
    if (delimiter.isEmpty())
        throw SqlScriptError(0, QStringLiteral("The statement delimiter is empty"));

    QList<SqlScriptStatement> statements;
    QString current = delimiter;
    Cursor c(script);
    int start = -1;      // first non-blank character of the pending statement
    int startLine = 0;
    bool content = false; // the pending statement holds more than blanks and plain comments

    auto finish = [&](int end) {
        if (start >= 0 && content)
            statements.append({script.mid(start, end - start).trimmed(), startLine});
        start = -1;
        content = false;
    };

    while (!c.AtEnd()) {
        const QChar ch = c.At();
        if (ch.isSpace()) {
            c.Advance();
            continue;
        }
        if (!content) {
            const QString next = ReadDelimiterCommand(c);
            if (!next.isNull()) {
                current = next;
                start = -1; // plain comments before the command go with it
                continue;
            }
        }
        if (start < 0) {
            start = c.Pos();
            startLine = c.Line();
        }
        if (c.StartsWith(current)) {
            finish(c.Pos());
            c.Advance(current.size());
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            content = true;
            c.SkipQuoted(ch);
        } else if (ch == QLatin1Char('#') || IsDashComment(c)) {
            c.SkipToEndOfLine();
        } else if (ch == QLatin1Char('/') && c.At(1) == QLatin1Char('*')) {
            if (IsVersionComment(c))
                content = true;
            c.SkipBlockComment();
        } else {
            content = true;
            c.Advance();
        }
    }
    finish(script.size());
    return statements;
}
