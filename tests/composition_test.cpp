// Tests of frame composition: the low eight bits of each plane into its byte, rows top to
// bottom, padding untouched, and images larger than the planes.
#include "present/composition.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine_state.h"
#include "engine/frame_image.h"

namespace {

// Three bytes a pixel, so a width of 5 fills bytes 0 to 14 of a row and byte 15 is padding.
TDIB MakeImage(int32_t width, int32_t height) {
    TDIB image;
    image.SetBitCount(24);
    image.SetWidth(width);
    image.SetHeight(height);
    return image;
}

// Row-major cell of plane c: row y starts y * PlaneColumns cells in, so callers keep x below
// PlaneColumns and y below PlaneRows.
int32_t& Plane(EngineState& engine, int c, int32_t x, int32_t y) {
    return engine.ColorPlanes[c][static_cast<size_t>(y) * PlaneColumns + x];
}

}  // namespace

// Only the low byte survives: 300 is 256 + 44, -200 is -256 + 56, and -1 and 0x12345678 keep their
// two's-complement low bytes 0xFF and 0x78.
TEST(ComposeFrame, LowEightBitsOfEachPlaneGoToItsByte) {
    const struct {
        int32_t Value;
        uint8_t Byte;
    } cases[] = {{300, 44},
                 {256, 0},
                 {-1, 255},
                 {0, 0},
                 {255, 255},
                 {0x12345678, 0x78},
                 {std::numeric_limits<int32_t>::min(), 0},
                 {-200, 56}};
    EngineState engine;
    TDIB image = MakeImage(8, 3);
    int32_t x = 0;
    // Each case gets its own column, and each plane a different row, so every checked byte can
    // come only from the plane it names.
    for (const auto& c : cases) {
        Plane(engine, 0, x, 1) = c.Value;
        Plane(engine, 1, x, 2) = c.Value;
        Plane(engine, 2, x, 0) = c.Value;
        ++x;
    }
    ComposeFrame(engine, image);
    x = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(image.RowData(1)[3 * x + 2], c.Byte) << "red of " << c.Value;
        // Plane 1 holds values only in row 2, so the green byte of row 1 must stay zero.
        EXPECT_EQ(image.RowData(1)[3 * x + 1], 0);
        EXPECT_EQ(image.RowData(2)[3 * x + 1], c.Byte) << "green of " << c.Value;
        EXPECT_EQ(image.RowData(0)[3 * x], c.Byte) << "blue of " << c.Value;
        ++x;
    }
    // Row 0 of the planes is the top row: the last row in the pixel store.
    EXPECT_EQ(image.PixelStore()[2 * image.RowStride()], 44);
}

// Pre-filling with 0xEE shows that zero planes still overwrite each pixel byte; the one set cell
// lands at byte 3 * 4 + 2 = 14 of row 2.
TEST(ComposeFrame, RewritesEveryPixelAndLeavesThePaddingAlone) {
    EngineState engine;
    TDIB image = MakeImage(5, 3);
    for (int32_t y = 0; y < 3; ++y) {
        uint8_t* row = image.RowData(y);
        std::fill(row, row + image.RowStride(), 0xEE);
    }
    Plane(engine, 0, 4, 2) = 7;
    ComposeFrame(engine, image);
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* row = image.RowData(y);
        for (int32_t i = 0; i < 15; ++i) {
            const uint8_t expected = y == 2 && i == 14 ? 7 : 0;
            EXPECT_EQ(row[i], expected) << "row " << y << " byte " << i;
        }
        EXPECT_EQ(row[15], 0xEE) << "padding of row " << y;
    }
}

// Every in-range cell is 0x55, so a zero byte can only be a pixel past the planes' last column or
// row.
TEST(ComposeFrame, PixelsBeyondThePlanesAreBlack) {
    EngineState engine;
    for (auto& plane : engine.ColorPlanes) {
        std::fill(plane.Data(), plane.Data() + PlaneCells, 0x55);
    }
    TDIB wide = MakeImage(PlaneColumns + 9, 2);
    ComposeFrame(engine, wide);
    EXPECT_EQ(wide.RowData(1)[3 * (PlaneColumns - 1)], 0x55);
    EXPECT_EQ(wide.RowData(1)[3 * PlaneColumns], 0);
    EXPECT_EQ(wide.RowData(1)[3 * (PlaneColumns + 8) + 2], 0);

    TDIB tall = MakeImage(2, PlaneRows + 4);
    ComposeFrame(engine, tall);
    EXPECT_EQ(tall.RowData(PlaneRows - 1)[5], 0x55);
    EXPECT_EQ(tall.RowData(PlaneRows)[0], 0);
    EXPECT_EQ(tall.RowData(PlaneRows + 3)[5], 0);
}
