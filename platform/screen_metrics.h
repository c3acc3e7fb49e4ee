// Stand-in for the host's screen metrics: the primary screen's size and the desktop's colour
// depth, as the host reported them at start.
#pragma once

#include <cstdint>

constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;

/// The screen width (SM_CXSCREEN) or height (SM_CYSCREEN) in pixels; 0 for any other index
/// and before the metrics were set.
int32_t GetSystemMetrics(int32_t index);

/// The desktop's bits per pixel; 0 before the metrics were set.
int32_t GetDesktopBitsPerPixel();

/// Records the primary screen's metrics. The window layer calls it at start; tests call it
/// directly.
void SetScreenMetrics(int32_t width, int32_t height, int32_t bitsPerPixel);
