#pragma once

/// Plugs the payment window and the slip and tax printing into the buttons of
/// the payroll window ("Bayar", "Batal Bayar", "Cetak Slip", "Layout Slip",
/// "Cetak PPH 21", "Layout PPH 21", "Total PPH 21", "Total Tunjangan").
/// Called once at start-up.
void RegisterPayTaxRoutines();
