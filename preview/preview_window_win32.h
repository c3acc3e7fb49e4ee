// The preview mode on Windows: a child of the host's preview window (or a popup of its own)
// showing the preview's figure, repainted at the request of the ticker thread.
#pragma once

#include <cstdint>

/// Runs the preview mode inside the window `windowHandle`, or in a popup of its own when it is
/// 0, until the window is destroyed (with the host's) or a key press on the popup is allowed to
/// end it. Returns the exit code: 0 then, 1 when the preview window cannot be made (a handle
/// that names no window).
int RunPreview(uint32_t windowHandle);
