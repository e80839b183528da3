/*
 * Keeps a process-wide table from action name to show routine, filled through Set or SetVoid and
 * consulted by Run; CekHakTampil is the right check Run falls back on.
 */
#include "ShowRoutines.h"

#include "KyFunctions.h"
#include "TypeUnit.h"

#include <QHash>

namespace {

// A function-local static is built on first use, so registrations made during other static
// initialisation find it ready.
QHash<QString, ShowRoutines::Routine> &routines()
{
    static QHash<QString, ShowRoutines::Routine> map;
    return map;
}

} // namespace

namespace ShowRoutines {

void Set(const QString &actionName, Routine routine)
{
    // A second Set under the same name replaces the earlier routine.
    routines().insert(actionName, std::move(routine));
}

void SetVoid(const QString &actionName, std::function<void()> routine)
{
    Set(actionName, [r = std::move(routine)] {
        r();
        return true;
    });
}

bool Has(const QString &actionName)
{
    return routines().contains(actionName);
}

void Remove(const QString &actionName)
{
    routines().remove(actionName);
}

void Clear()
{
    routines().clear();
}

QStringList Names()
{
    return routines().keys();
}

bool Run(const QString &actionName, int MenuId)
{
    const auto it = routines().constFind(actionName);
    // A name stored with an empty std::function counts as missing.
    if (it != routines().constEnd() && *it)
        return (*it)();
    // The window of this action is not part of the program yet: its right
    // check still applies, and nothing opens.
    if (MenuId > 0)
        CekHakTampil(MenuId);
    return false;
}

} // namespace ShowRoutines

bool CekHakTampil(int MenuId)
{
    if (CekHakAkses(MenuId, haStatus))
        return true;
    ErrorMsg(MsgTidakBerhak);
    return false;
}
