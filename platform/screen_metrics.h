// The host's screen metrics: the primary screen's size (GetSystemMetrics) and the desktop's
// colour depth. On Windows they are the system's own; elsewhere a stand-in keeps what the host
// reported at start.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else

constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;

/// The screen width (SM_CXSCREEN) or height (SM_CYSCREEN) in pixels; 0 for any other index
/// and before the metrics were set.
int32_t GetSystemMetrics(int32_t index);

/// Records the primary screen's metrics. The window layer calls it at start; tests call it
/// directly.
void SetScreenMetrics(int32_t width, int32_t height, int32_t bitsPerPixel);

#endif

/// The desktop's bits per pixel; 0 when it cannot be told (before the metrics were set).
int32_t GetDesktopBitsPerPixel();
