#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

/// A statement whose named parameters ("<marker>name") were replaced by
/// positional "?" placeholders, with the names in the order of their places
/// (a name used twice appears twice). Markers inside quoted texts, quoted
/// identifiers and comments are not parameters, so "'08:00:00'" stays as it
/// is; a doubled marker stands for the character itself.
struct SqlParams
{
    QString text;
    QStringList names;

    static SqlParams Parse(const QString &sql, QChar marker);
};
