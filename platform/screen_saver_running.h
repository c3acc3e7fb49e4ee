// Stand-in for SystemParametersInfo(SPI_SCREENSAVERRUNNING, ...): the host's flag telling
// whether a screen saver is running, kept for the process.
#pragma once

#include <cstdint>

constexpr uint32_t SPI_SCREENSAVERRUNNING = 97;

/// With SPI_SCREENSAVERRUNNING sets the running flag to (uiParam != 0) and, when pvParam is
/// not null, stores the previous state there as a 32-bit 0/1. Other actions answer false.
bool SystemParametersInfo(uint32_t uiAction, uint32_t uiParam, void* pvParam, uint32_t fWinIni);

/// The flag as last set.
bool ScreenSaverRunning();
