// The host facilities that need the X server: screen metrics from the primary screen, the
// pointer position and the blank cursor while the display counter hides it.
#pragma once

#include "platform/cursor.h"

/// Fills the screen metrics from the primary screen (size in device pixels; its depth, with
/// depths such as 15 or 30 counted as the 16 or 32 bits they are stored in) and plugs the pointer
/// query and the cursor's visibility into the cursor stand-in. Call once after the QApplication
/// exists.
void InstallX11Host();

/// The pointer position on the root window in screen pixels (XQueryPointer); without an X
/// connection (offscreen), Qt's idea of the cursor position.
bool QueryPointerPosition(POINT* point);

/// Shows or blanks the cursor over the program's windows.
void ApplyCursorVisibility(bool visible);
