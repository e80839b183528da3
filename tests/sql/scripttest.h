#pragma once

#include "sqlscriptsplitter.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

/// What the script tests share: the text of a carried script, and running a
/// script one statement per exec the way the program does.
namespace ScriptTest {

inline QString Carried(const QString &name)
{
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Script %s is not carried: %s", qPrintable(name), qPrintable(f.errorString()));
    return QString::fromUtf8(f.readAll());
}

/// Stops at the first failure; returns it with its line, or an empty text.
inline QString Run(const QSqlDatabase &db, const QString &script, const QString &delimiter)
{
    for (const SqlScriptStatement &s : SqlScriptSplitter::Split(script, delimiter)) {
        QSqlQuery q(db);
        if (!q.exec(s.Text))
            return QStringLiteral("line %1: %2\n%3").arg(s.Line).arg(q.lastError().text(), s.Text);
    }
    return QString();
}

} // namespace ScriptTest
