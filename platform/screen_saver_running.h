// SystemParametersInfo(SPI_SCREENSAVERRUNNING, ...): the host's flag telling whether a screen
// saver is running. On Windows it is the system's own; elsewhere a stand-in keeps it for the
// process.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstdint>

constexpr uint32_t SPI_SCREENSAVERRUNNING = 97;

/// With SPI_SCREENSAVERRUNNING sets the running flag to (uiParam != 0) and, when pvParam is
/// not null, stores the previous state there as a 32-bit 0/1. Other actions answer false.
bool SystemParametersInfo(uint32_t uiAction, uint32_t uiParam, void* pvParam, uint32_t fWinIni);

/// The flag as last set.
bool ScreenSaverRunning();

#endif
