// The cursor calls: the ShowCursor display counter and GetCursorPos. On Windows they are the
// system's own. Elsewhere a stand-in keeps the counter for the process, and the X11 host layer
// plugs in the pointer query and applies the hidden state to the windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstdint>

struct POINT {
    int32_t x;
    int32_t y;
};

/// Adds 1 (show) or subtracts 1 (hide) from the display counter, which starts at 0, and
/// answers the new count. The cursor is hidden while the counter is below zero.
int32_t ShowCursor(bool show);

/// Whether the display counter is below zero.
bool CursorHidden();

/// The pointer position in screen coordinates; false (and *point untouched) when no position
/// source is installed or it fails.
bool GetCursorPos(POINT* point);

/// Where GetCursorPos reads the pointer (installed by the host layer; null removes it).
using CursorPositionSource = bool (*)(POINT* point);
void SetCursorPositionSource(CursorPositionSource source);

/// Called whenever the cursor turns hidden or visible (installed by the host layer).
using CursorVisibilityHandler = void (*)(bool visible);
void SetCursorVisibilityHandler(CursorVisibilityHandler handler);

/// Sets the counter back to 0 without calling the handler. For tests.
void ResetCursorCounter();

#endif
