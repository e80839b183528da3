/*
 * Rewrites a statement in one left-to-right pass. Quoted runs and comments are copied unchanged, a
 * doubled marker becomes one literal marker, and a marker followed by a name becomes "?" with the
 * name appended to names. Every other character is copied as it is, including a lone marker not
 * followed by a name start.
 */
#include "sqlparams.h"

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

SqlParams SqlParams::Parse(const QString &sql, QChar marker)
{
    SqlParams out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted text or identifier: copied up to its closing quote.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = sql.at(j);
                if (d == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    j += 2;
                    continue;
                }
                if (d == c) {
                    // 'it''s' stays one string: a doubled quote does not close it.
                    if (j + 1 < n && sql.at(j + 1) == c) { // doubled quote
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end and is copied unchanged.
            j = qMin(j, n);
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        // Comments: "-- " and "#" to the end of the line, "/* ... */".
        const bool dashComment = c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')
                                 && (i + 2 >= n || sql.at(i + 2).isSpace());
        // "--" is a comment only before whitespace or the end, so "a--1" is still scanned for
        // parameters; "#" always starts one.
        if (dashComment || c == QLatin1Char('#')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == marker) {
            // With ':' as marker, "::x" gives text ":x" and no names.
            if (i + 1 < n && sql.at(i + 1) == marker) {
                out.text += marker;
                i += 2;
                continue;
            }
            // A name must start with a letter or '_', so ":1" and ":=" stay as typed; for "a=:id
            // or b=:id" names gets ["id","id"].
            if (i + 1 < n && IsNameStart(sql.at(i + 1))) {
                qsizetype j = i + 2;
                while (j < n && IsNameChar(sql.at(j)))
                    ++j;
                out.names << sql.mid(i + 1, j - i - 1);
                out.text += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}
