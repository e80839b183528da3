#pragma once

/// Plugs every window library's show routines into the main window's actions
/// and hands each library the pick lists and routines it takes from another
/// one (the libraries do not link each other).
void RegisterProgramRoutines();
