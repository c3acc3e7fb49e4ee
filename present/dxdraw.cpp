// The drawing surface's shared settings, its back surface, where the picture goes, and the
// steps every toolkit's control takes.
#include "present/dxdraw.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/frame_image.h"

namespace {

// Fill and Load OR this into every pixel, so any top byte in a caller's colour is dropped.
constexpr uint32_t Opaque = 0xFF000000u;

}  // namespace

void TDXDrawDisplay::SetBitCount(int32_t bitCount) {
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        throw std::runtime_error("It should be either of 8 or 16 or 24 or 32");
    }
    bitCount_ = bitCount;
}

void TBackSurface::Create(int32_t width, int32_t height) {
    // Sizes of zero or below become 1, e.g. Create(0, 480) gives 1 x 480.
    const int32_t newWidth = std::max(width, 1);
    const int32_t newHeight = std::max(height, 1);
    // Multiplied in size_t so no int32 overflow; the limit is MaxBytes / 4 = 268,435,456 pixels,
    // so 16384 x 16384 is allowed and 16385 x 16384 throws.
    const size_t count = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    if (count > MaxBytes / sizeof(uint32_t)) {
        // Leaves the surface empty, not with its old pixels, so HasBackSurface turns false and
        // CanDraw refuses.
        Release();
        throw CannotBeMade("Surface");
    }
    try {
        pixels_.assign(count, Opaque);
    } catch (const std::bad_alloc&) {
        Release();
        throw CannotBeMade("Surface");
    }
    // The sizes change only once the pixels were had.
    width_ = newWidth;
    height_ = newHeight;
}

void TBackSurface::Release() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
}

void TBackSurface::Fill(uint32_t color) {
    // E.g. 0x12345678 gives 0xFF345678.
    std::fill(pixels_.begin(), pixels_.end(), Opaque | (color & 0xFFFFFFu));
}

void TBackSurface::Load(const TDIB& image) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (width <= 0 || height <= 0) {
        // Recreates only when not already 1 x 1, then blacks it.
        if (width_ != 1 || height_ != 1) {
            Create(1, 1);
        }
        Fill(0);
        return;
    }
    // At an unchanged size the pixels are overwritten in place in the same store.
    if (width_ != width || height_ != height) {
        Create(width, height);
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = image.RowData(y);
        uint32_t* target = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // Each source pixel is three bytes: the first goes to the low (blue) byte and the third to
        // red.
        for (int32_t x = 0; x < width; ++x, source += 3) {
            target[x] = Opaque | uint32_t{source[2]} << 16 | uint32_t{source[1]} << 8 | source[0];
        }
    }
}

SurfaceRect TargetRect(const TDXDrawOptions& options, int32_t backWidth, int32_t backHeight,
                       int32_t clientWidth, int32_t clientHeight) {
    if (options.Contains(doStretch)) {
        return {0, 0, clientWidth, clientHeight};
    }
    if (options.Contains(doCenter)) {
        // Integer halves: a 640-wide surface in a 1920-wide area starts at 640; a surface larger
        // than the area gets a negative offset and is cut off on both sides.
        return {(clientWidth - backWidth) / 2, (clientHeight - backHeight) / 2, backWidth,
                backHeight};
    }
    return {0, 0, backWidth, backHeight};
}

void TDXDrawControl::CheckDisplayMode() const {
    // Only full-screen use is checked; a windowed start accepts any mode.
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
    // While finalizing, CanDraw and CanPresent refuse; the mark clears busy however the block
    // ends.
    BusyMark busy(busy_);
    LeaveFullScreen();
    ReleaseBackSurface();
    initialized_ = false;
}

void TDXDrawControl::Initialize() {
    // A second Initialize starts from nothing: full screen given up and surface released first.
    Finalize();
    if (!HasForm()) {
        throw std::runtime_error("Form not found");
    }
    BusyMark busy(busy_);
    CheckDisplayMode();
    try {
        if (Options.Contains(doFullScreen)) {
            TakeFullScreen();
            // Set only after TakeFullScreen returns, so the handler below releases only a screen
            // actually taken.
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
    // Reached only when every step succeeded; a throw leaves the control uninitialised.
    initialized_ = true;
}

void TDXDrawControl::ClearSurface(uint32_t color) {
    backSurface_.Fill(color);
}

void TDXDrawControl::LoadImage(const TDIB& image) {
    backSurface_.Load(image);
}

void TDXDrawControl::CreateBackSurface(int32_t width, int32_t height) {
    backSurface_.Create(width, height);
}

void TDXDrawControl::ReleaseBackSurface() {
    backSurface_.Release();
}

bool TDXDrawControl::HasBackSurface() const {
    return !backSurface_.Empty();
}

PaintPlan TDXDrawControl::PlanPaint(int32_t clientWidth, int32_t clientHeight) const {
    PaintPlan plan;
    // Nothing to draw: the default plan paints the whole area black and no picture.
    if (!CanDraw()) {
        return plan;
    }
    plan.DrawPicture = true;
    plan.Target =
        TargetRect(Options, backSurface_.Width(), backSurface_.Height(), clientWidth, clientHeight);
    const SurfaceRect& t = plan.Target;
    // E.g. a 640 x 480 surface at the top left of 800 x 600 leaves margins, so black first; a
    // stretched target covers all and skips it.
    plan.FillBlack = t.Left > 0 || t.Top > 0 || t.Left + t.Width < clientWidth ||
                     t.Top + t.Height < clientHeight;
    return plan;
}

bool TDXDrawControl::CanPresent() {
    // Full-screen use is lost when the window was taken off the screen.
    return CanDraw() && (!fullScreen_ || FullScreenShown());
}

void TDXDrawControl::ControlResized(int32_t controlWidth, int32_t controlHeight) {
    // In full screen the surface keeps the display mode's size.
    if (AutoSize && !fullScreen_) {
        SurfaceWidth = controlWidth;
        SurfaceHeight = controlHeight;
    }
}

void TDXDrawControl::LeaveFullScreen() {
    // Does nothing unless full screen was taken, so Finalize and the failure path may both call
    // it.
    if (fullScreen_) {
        ReleaseFullScreen();
        fullScreen_ = false;
    }
}

std::runtime_error CannotBeMade(const char* what) {
    return std::runtime_error(std::string(what) + " cannot be made");
}
