#pragma once

/// Plugs the payroll set-up windows of this folder into the main window's
/// actions: "_ItemGaji" (pay items), "_Tunjangan" (allowances) and
/// "_Potongan" (deductions).
void RegisterPayItemRoutines();
