// What the engine tests share: a frame image as the forms create it or painted pixel by pixel,
// and the x87 control words that the engine must not depend on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/frame_image.h"
#include "engine/numeric.h"

/// A new frame image with its bit count set, as a form makes it before the first Seg.
inline TDIB FreshImage() {
    TDIB image;
    image.SetBitCount(24);
    return image;
}

/// A frame image of `width` x `height` whose pixel (x, y) has the colour `color(x, y)`
/// (0x00RRGGBB).
template <class Color>
TDIB PaintedImage(int32_t width, int32_t height, Color color) {
    TDIB image = FreshImage();
    image.SetWidth(width);
    image.SetHeight(height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.RowData(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = color(x, y);
            row[3 * x] = rgb & 0xFF;  // blue first, as the image stores it
            row[3 * x + 1] = (rgb >> 8) & 0xFF;
            row[3 * x + 2] = (rgb >> 16) & 0xFF;
        }
    }
    return image;
}

/// Control words a caller's thread may come with, all exceptions masked: 53-bit precision (what
/// Windows gives a thread made by CreateThread), 24-bit precision, and the full 64 bits with
/// rounding toward zero.
constexpr uint16_t ForeignControlWords[] = {0x027F, 0x007F, 0x0F7F};

/// Loads a control register of the calling thread; the scope's end puts the old one back.
template <class Word, Word (*Get)(), void (*Set)(Word)>
class ScopedControl {
  public:
    explicit ScopedControl(Word word) : saved_(Get()) { Set(word); }
    ~ScopedControl() { Set(saved_); }
    ScopedControl(const ScopedControl&) = delete;
    ScopedControl& operator=(const ScopedControl&) = delete;

  private:
    Word saved_;
};

/// An SSE control a caller's thread may come with: rounding toward zero, denormals flushed to
/// zero and read as zero, all exceptions masked.
constexpr uint32_t ForeignSseControl = 0xFFC0;

inline uint32_t SseControl() {
    return __builtin_ia32_stmxcsr();
}
inline void SetSseControl(uint32_t csr) {
    __builtin_ia32_ldmxcsr(csr);
}

/// The x87 control word (precision and rounding) and the SSE control (MXCSR), for a scope.
using ScopedControlWord = ScopedControl<uint16_t, X87ControlWord, SetX87ControlWord>;
using ScopedSseControl = ScopedControl<uint32_t, SseControl, SetSseControl>;

/// One step of FNV-1a over a 32-bit value.
inline uint64_t HashStep(uint64_t hash, uint32_t value) {
    return (hash ^ value) * 1099511628211ull;
}
constexpr uint64_t HashStart = 1469598103934665603ull;

/// FNV-1a over the size and the stored bytes of an image.
inline uint64_t ImageHash(const TDIB& image) {
    uint64_t hash = HashStep(HashStep(HashStart, static_cast<uint32_t>(image.Width())),
                             static_cast<uint32_t>(image.Height()));
    for (size_t i = 0; i < image.PixelStoreSize(); ++i) {
        hash = HashStep(hash, image.PixelStore()[i]);
    }
    return hash;
}
