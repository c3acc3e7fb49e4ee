// Composition of the colour planes into the frame image.
#include "present/composition.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/frame_image.h"

// Each row copies its plane-backed prefix and then zeroes the rest; rows at or past PlaneRows keep
// x at 0, so they are cleared whole.
void ComposeFrame(const EngineState& engine, TDIB& image) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const int32_t backedWidth = std::min(width, PlaneColumns);
    const int32_t* red = engine.ColorPlanes[0].Data();
    const int32_t* green = engine.ColorPlanes[1].Data();
    const int32_t* blue = engine.ColorPlanes[2].Data();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.RowData(y);
        int32_t x = 0;
        if (y < PlaneRows) {
            const size_t rowStart = static_cast<size_t>(y) * PlaneColumns;
            for (; x < backedWidth; ++x) {
                // The cast keeps only the low 8 bits, so a plane value of 300 is written as 44.
                row[3 * x] = static_cast<uint8_t>(blue[rowStart + x]);
                row[3 * x + 1] = static_cast<uint8_t>(green[rowStart + x]);
                row[3 * x + 2] = static_cast<uint8_t>(red[rowStart + x]);
            }
        }
        // Here x is backedWidth on backed rows and 0 otherwise. Since backedWidth never exceeds
        // width, the count is never negative; a 1920-wide image clears 319 pixels per backed row.
        std::memset(row + 3 * static_cast<size_t>(x), 0, 3 * static_cast<size_t>(width - x));
    }
}
