// What the preview asks of the X server directly, through Qt's own Xlib connection: the sizes of
// the host's foreign window and of the preview's in device pixels, the keyboard focus and the
// exact names of the preview's windows.
#pragma once

#include <cstdint>

/// Whether the program runs on an X11 display (Qt's xcb platform).
bool HaveX11Display();

/// The size of window `handle` in device pixels, as the X server reports it. False when the id
/// names no window that can hold a picture (no such window, or an input-only one); the failure
/// is kept quiet.
bool QueryWindowSize(uint32_t handle, int32_t& width, int32_t& height);

/// Gives the window exactly `width` x `height` device pixels, whatever scale Qt applies to its
/// own geometry.
void SetWindowSize(unsigned long window, int32_t width, int32_t height);

/// Has the window's key presses and releases reported (as input-transparent, it has none), so
/// that keys typed while it has the focus can be passed on.
void SelectKeyEvents(unsigned long window);

/// Moves the keyboard focus from window `from` to window `to`, if `from` has it.
void HandFocusOn(unsigned long from, unsigned long to);

/// Sets the window's WM_NAME and _NET_WM_NAME to exactly `name` (Qt would append the
/// application's display name to a title).
void StoreWindowName(unsigned long window, const char* name);
