// The host's screen metrics, kept process-wide as the host keeps them.
#include "platform/screen_metrics.h"

#include <atomic>

namespace {

// Written once at start by the window layer and read from any thread afterwards.
std::atomic<int32_t> screenWidth{0};
std::atomic<int32_t> screenHeight{0};
std::atomic<int32_t> desktopBitsPerPixel{0};

}  // namespace

int32_t GetSystemMetrics(int32_t index) {
    switch (index) {
        case SM_CXSCREEN:
            return screenWidth.load();
        case SM_CYSCREEN:
            return screenHeight.load();
        default:
            return 0;
    }
}

int32_t GetDesktopBitsPerPixel() {
    return desktopBitsPerPixel.load();
}

void SetScreenMetrics(int32_t width, int32_t height, int32_t bitsPerPixel) {
    screenWidth.store(width);
    screenHeight.store(height);
    desktopBitsPerPixel.store(bitsPerPixel);
}
