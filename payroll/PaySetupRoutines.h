#pragma once

/// Plugs the show routines of the pay set-up windows (per-shift rates, pay
/// period, base salary) into the main window's ribbon actions.
void RegisterPaySetupRoutines();
