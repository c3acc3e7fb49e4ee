// The desktop's colour depth on Windows, from the screen's device context.
#include "platform/screen_metrics.h"

int32_t GetDesktopBitsPerPixel() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return 0;
    }
    const int32_t bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return bits;
}
