#include "largepages.h"

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

// The data sets hold every row of a list in memory: a list of 150,000 rows is
// some 200 MB of small blocks, and the first touch of every 4 KB of it is a
// page fault. With the heap on 2 MB pages such a list opens in about half the
// time. The C library reads this setting only when a program starts, hence
// the second start; the setting is removed again in the second run, so that
// the programs it starts (the database tools) run as usual.
void UseLargePages(char **argv)
{
    static const char kName[] = "GLIBC_TUNABLES";
    static const QByteArray kSetting = QByteArrayLiteral("glibc.malloc.hugetlb=1");
    const QByteArray current = qgetenv(kName);
    if (current == kSetting) {
        unsetenv(kName);
        return;
    }
    if (!current.isEmpty() || qEnvironmentVariableIsSet("KY_NO_LARGE_PAGES"))
        return;
    // "always": every program gets them already; "never": none does.
    QFile thp(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!thp.open(QIODevice::ReadOnly) || !thp.readAll().contains("[madvise]"))
        return;
    if (setenv(kName, kSetting.constData(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: go on as we are.
    unsetenv(kName);
}
