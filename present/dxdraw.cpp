// The drawing surface's shared settings.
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

void TCustomDXDraw::CheckDisplayMode() const {
    if (Options.Contains(doFullScreen) && (Display.Width <= 0 || Display.Height <= 0)) {
        throw std::runtime_error("Display mode cannot be changed (" +
                                 std::to_string(std::max(Display.Width, 0)) + "x" +
                                 std::to_string(std::max(Display.Height, 0)) + " " +
                                 std::to_string(Display.BitCount()) + "bit)");
    }
}

void TCustomDXDraw::SizeSurfaceAutomatically(int32_t controlWidth, int32_t controlHeight) {
    if (!AutoSize) {
        return;
    }
    const bool fullScreen = Options.Contains(doFullScreen);
    SurfaceWidth = fullScreen ? Display.Width : controlWidth;
    SurfaceHeight = fullScreen ? Display.Height : controlHeight;
}

std::runtime_error CannotBeMade(const char* what) {
    return std::runtime_error(std::string(what) + " cannot be made");
}
