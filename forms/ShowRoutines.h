#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// The routines the main window's actions open their windows with, by action
/// name ("_User" -> the users window's show routine, "_Login" -> the login
/// dialog, "_SettingDB" -> the database-settings dialog). Each window unit
/// plugs its routine in when the program starts (RegisterShowRoutines in app);
/// tests replace routines to see which one an action reaches.
///
/// A routine returns what its dialog returns (true: logged in, saved, ...);
/// show routines of list windows return true. An action whose routine is not
/// plugged in yet still tests its menu id: see RunShowRoutine.
namespace ShowRoutines {

using Routine = std::function<bool()>;

void Set(const QString &actionName, Routine routine);
/// A routine without a result.
void SetVoid(const QString &actionName, std::function<void()> routine);
bool Has(const QString &actionName);
void Remove(const QString &actionName);
void Clear();
QStringList Names();

/// Runs the action's routine and returns its result. Without one: when MenuId
/// is above 0 and the user lacks the open right on it, shows "Anda tidak
/// diperkenankan mengakses menu ini" and returns false; otherwise returns
/// false without anything else.
bool Run(const QString &actionName, int MenuId);

} // namespace ShowRoutines

/// The refusal every show routine shows to a user without the open right.
inline const QString MsgTidakBerhak = QStringLiteral("Anda tidak diperkenankan mengakses menu ini");
/// The show routines' right check: true when the user may open the menu;
/// otherwise the refusal as an error box and false.
bool CekHakTampil(int MenuId);
