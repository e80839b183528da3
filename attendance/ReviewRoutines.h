#pragma once

/// Plugs the attendance review windows into the main window's actions:
/// "_DataPresensi" (the review), "_DataScan" (the scan list) and
/// "_LaporanPresensi" (the attendance reports).
void RegisterReviewRoutines();
