#pragma once

/// Plugs the attendance file import into the main window's action
/// "_AmbilDariFile".
void RegisterImportRoutines();
