/*
 * Reads the SQL scripts compiled into the program's resources under :/sql/ and hands each one back
 * as UTF-8 text.
 */
#include "KyScripts.h"

#include <QFile>
#include <stdexcept>

static QString script(const char *name)
{
    QFile f(QStringLiteral(":/sql/") + QLatin1String(name));
    // A missing resource throws rather than returning an empty script.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing database script ") + name);
    return QString::fromUtf8(f.readAll());
}

QString mmoSQLCreateDatabase() { return script("createdatabase.sql"); }
QString mmoSQLCreateProcedure() { return script("createprocedure.sql"); }
QString mmoSQLKosongkan() { return script("kosongkan.sql"); }
QString mmoSQLIsiMaster() { return script("isimaster.sql"); }
QString mmoSQLIsiProses() { return script("isiproses.sql"); }
