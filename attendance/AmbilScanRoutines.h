#pragma once

/// Plugs the device-download window into the main window's action
/// "_AmbilScanFinger" (the ribbon button and the timed cycle's relay).
void RegisterDeviceRoutines();
