#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

/// One statement of a script: its text as the server is to receive it (without
/// the delimiter, trimmed, comments kept) and the 1-based line it starts on.
struct SqlScriptStatement
{
    QString Text;
    int Line = 0;

    bool operator==(const SqlScriptStatement &other) const = default;
};

/// A script the splitter cannot read, such as a DELIMITER line without a delimiter.
class SqlScriptError : public std::runtime_error
{
public:
    SqlScriptError(int line, const QString &message);
    int Line() const { return m_line; }

private:
    int m_line;
};

/// Splits a SQL script into the statements a client sends one by one, the way
/// the MySQL command-line client reads a script:
///
/// - a statement ends at the current delimiter standing outside quoted text
///   ('...', "..." and `...`, with doubled quotes, and backslash escapes inside
///   '...' and "...") and outside comments ("-- " and "#" to the end of the line,
///   "/* ... */"); the delimiter itself is not part of the statement;
/// - comments stay in the statement text, so that version comments ("/*!50003
///   ... */"), which the server executes, reach it whole;
/// - a line "DELIMITER xx" standing where a statement would start makes "xx" the
///   delimiter for the rest of the script and is not a statement;
/// - statements that hold nothing but blanks and plain comments are dropped (the
///   server would answer them with "Query was empty"); a version comment counts
///   as content.
///
/// Text after the last delimiter is the last statement. An unterminated quote or
/// comment runs to the end of the script; the server then reports the statement.
class SqlScriptSplitter
{
public:
    /// Throws SqlScriptError for a DELIMITER line without a delimiter and for an
    /// empty starting delimiter.
    static QList<SqlScriptStatement> Split(const QString &script,
                                           const QString &delimiter = QStringLiteral(";"));
};
