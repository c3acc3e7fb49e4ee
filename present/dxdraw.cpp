// The drawing surface's shared settings and the steps every toolkit's control takes.
#include "present/dxdraw.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void TDXDrawDisplay::SetBitCount(int32_t bitCount) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        throw std::runtime_error("It should be either of 8 or 16 or 24 or 32");
    }
    bitCount_ = bitCount;
}

void TDXDrawControl::CheckDisplayMode() const {
    if (Options.Contains(doFullScreen) && (Display.Width <= 0 || Display.Height <= 0)) {
        throw std::runtime_error("Display mode cannot be changed (" +
                                 std::to_string(std::max(Display.Width, 0)) + "x" +
                                 std::to_string(std::max(Display.Height, 0)) + " " +
                                 std::to_string(Display.BitCount()) + "bit)");
    }
}

void TDXDrawControl::SizeSurfaceAutomatically(int32_t controlWidth, int32_t controlHeight) {
    if (!AutoSize) {
        return;
    }
    const bool fullScreen = Options.Contains(doFullScreen);
    SurfaceWidth = fullScreen ? Display.Width : controlWidth;
    SurfaceHeight = fullScreen ? Display.Height : controlHeight;
}

void TDXDrawControl::Finalize() {
    if (!initialized_) {
        return;
    }
    BusyMark busy(busy_);
    LeaveFullScreen();
    ReleaseBackSurface();
    initialized_ = false;
}

void TDXDrawControl::Initialize() {
    Finalize();
    if (!HasForm()) {
        throw std::runtime_error("Form not found");
    }
    BusyMark busy(busy_);
    CheckDisplayMode();
    try {
        if (Options.Contains(doFullScreen)) {
            TakeFullScreen();
            fullScreen_ = true;
        }
        int32_t width = 0;
        int32_t height = 0;
        ControlSize(width, height);
        SizeSurfaceAutomatically(width, height);
        CreateBackSurface(SurfaceWidth, SurfaceHeight);
    } catch (...) {
        // A failed start gives the screen (and with it the keyboard and pointer) back.
        LeaveFullScreen();
        throw;
    }
    initialized_ = true;
}

bool TDXDrawControl::CanPresent() {
    // Full-screen use is lost when the window was taken off the screen.
    return CanDraw() && (!fullScreen_ || FullScreenShown());
}

void TDXDrawControl::ControlResized(int32_t controlWidth, int32_t controlHeight) {
    if (AutoSize && !fullScreen_) {
        SurfaceWidth = controlWidth;
        SurfaceHeight = controlHeight;
    }
}

void TDXDrawControl::LeaveFullScreen() {
    if (fullScreen_) {
        ReleaseFullScreen();
        fullScreen_ = false;
    }
}

std::runtime_error CannotBeMade(const char* what) {
    return std::runtime_error(std::string(what) + " cannot be made");
}
