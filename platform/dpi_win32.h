// Dots per inch on Windows, per monitor: the program declares itself aware of each monitor's
// scale (its manifest), so its windows are in device pixels and each form lays itself out for
// the monitor it is on. The calls that came with Windows 10 are looked up at run time; on an
// older system the screen's one DPI stands in.
#pragma once

#include <windows.h>

/// The DPI of the monitor `window` is on (96 at 100 %, 144 at 150 %).
UINT WindowDpi(HWND window);

/// The outer size `window` needs for a client area of `width` x `height`: its styles' caption
/// and borders as the system draws them at the window's DPI.
SIZE WindowSizeForClient(HWND window, int width, int height);

/// The rectangle of the monitor `window` is on, in device pixels.
RECT MonitorRectOf(HWND window);

/// Places `window` centred on the monitor it is on, at `size`.
void CentreOnMonitor(HWND window, SIZE size);

/// Moves `window` to the place of the rectangle WM_DPICHANGED proposes (its lParam). The size
/// is the window's own to set: the proposed one only scales the old size, rounded its own way.
void MoveToSuggestedPlace(HWND window, LPARAM suggested);

/// The message font of the system, with its height for `dpi`: what dialogs write in.
HFONT MakeMessageFont(UINT dpi);
