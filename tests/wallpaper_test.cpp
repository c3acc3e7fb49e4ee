// Tests of the wallpaper still: size, ring count, aspect, placement of the points, the black
// top row and left column, and settings outside the forms' ranges.
#include "engine/wallpaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/generators.h"
#include "engine/geometry.h"
#include "tests/engine_test_support.h"

namespace {

struct Options {
    int32_t Size = 10;
    int32_t Segment = 2;
    int32_t Circle = 0;
    int32_t Vennora = 0;
};

void Configure(EngineState& engine, const Options& o) {
    engine.Settings.Size = o.Size;
    engine.Settings.Segment = o.Segment;
    engine.Settings.Circle = o.Circle;
    engine.Settings.Vennora = o.Vennora;
}

/// Every table cell of every colour holds `value`.
void FillTables(EngineState& engine, int32_t value) {
    for (auto& table : engine.PatternTables) {
        std::fill(table.Data(), table.Data() + TableCapacity, value);
    }
}

struct Box {
    int32_t Left = std::numeric_limits<int32_t>::max();
    int32_t Right = -1;
    int32_t Top = std::numeric_limits<int32_t>::max();
    int32_t Bottom = -1;
};

/// The smallest box around the pixels whose red byte is not 0.
Box LitBox(const TDIB& image) {
    Box box;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            if (image.RowData(y)[3 * x + 2] != 0) {
                box = {std::min(box.Left, x), std::max(box.Right, x), std::min(box.Top, y),
                       std::max(box.Bottom, y)};
            }
        }
    }
    return box;
}

/// Colour plane `c` as one pass over every point in order would leave it, rows 0 .. height - 1,
/// with the values of `table` (the record's own unless given).
std::vector<int32_t> PlaceInOrder(const EngineState& engine, int32_t width, int32_t height,
                                  float aspect, int c, const int32_t* table = nullptr) {
    if (table == nullptr) {
        table = engine.PatternTables[c].Data();
    }
    std::vector<int32_t> plane(static_cast<size_t>(height) * PlaneColumns, 0);
    const int32_t segmentCount = engine.Settings.Segment;
    for (int64_t s = 0; s < segmentCount; ++s) {
        for (int64_t k = 1; k <= engine.RingCount; ++k) {
            double b = -Pi / segmentCount;
            for (int64_t j = 0; j <= nearest(static_cast<Extended>(6 * k) / segmentCount); ++j) {
                b = b + Pi / (3 * k);
                const Extended theta = 2 * s * Pi / segmentCount + b;
                const int64_t x = nearest(Cos(theta) * k / 1.85L * aspect + width / 2.0L);
                const int64_t y = nearest(Sin(theta) * k / 1.85L + height / 2.0L);
                if (x >= 1 && x <= width - 1 && y >= 1 && y <= height - 1) {
                    plane[y * PlaneColumns + x] = table[k * 1601 + j];
                }
            }
        }
    }
    return plane;
}

/// Pixels whose colour `c` is not the low 8 bits of `plane` there.
int32_t Mismatches(const TDIB& image, const std::vector<int32_t>& plane, int c) {
    int32_t mismatches = 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t byte = image.RowData(y)[3 * x + 2 - c];
            mismatches += byte != static_cast<uint8_t>(plane[y * PlaneColumns + x]);
        }
    }
    return mismatches;
}

}  // namespace

// The still is the composition of the planes that a point-by-point pass leaves: the low 8 bits
// of each plane value, blue, green, red. The record's planes are not used.
TEST(Wallpaper, MatchesAPointByPointPlacement) {
    const Options cases[] = {{.Size = 17, .Segment = 3, .Circle = 1, .Vennora = 6},
                             {.Size = 4, .Segment = 1, .Circle = 0, .Vennora = 11}};
    for (const Options& o : cases) {
        EngineState engine;
        Configure(engine, o);
        engine.PhaseState.Phase[0] = 0.5f;
        engine.PhaseState.Phase[1] = 1.5f;
        engine.PhaseState.Phase[2] = 2.5f;
        TDIB image = FreshImage();
        float aspect = 0.0f;
        RenderWallpaperStill(engine, image, 320, 240, aspect);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Mismatches(image, PlaceInOrder(engine, 320, 240, aspect, c), c), 0)
                << "colour " << c << ", Segment " << o.Segment;
            EXPECT_TRUE(std::all_of(engine.ColorPlanes[c].Data(),
                                    engine.ColorPlanes[c].Data() + PlaneCells,
                                    [](int32_t v) { return v == 0; }));
        }
    }
}

// 1300 rows at Size 17 need 1981 rings, more than the record's tables hold: the still gets
// tables of its own, computes every ring and places them all, out to the edges.
TEST(Wallpaper, StillsTallerThanTheDialogsComputeEveryRing) {
    EngineState engine;
    Configure(engine, {.Size = 17, .Segment = 12, .Circle = 0, .Vennora = 2});
    engine.PhaseState.Phase[0] = 0.5f;
    engine.PhaseState.Phase[1] = 1.5f;
    engine.PhaseState.Phase[2] = 2.5f;
    TDIB image = FreshImage();
    float aspect = 0.0f;
    RenderWallpaperStill(engine, image, 200, 1300, aspect);
    ASSERT_EQ(engine.RingCount, 1981);
    const int64_t cells = 1981 * int64_t{TableColumns} + 991;
    std::vector<int32_t> tables[3];
    for (auto& table : tables) {
        table.assign(static_cast<size_t>(cells), 0);
    }
    EngineState reference;
    Configure(reference, {.Size = 17, .Segment = 12, .Vennora = 2});
    reference.RingCount = 1981;
    reference.PhaseState = engine.PhaseState;
    RunGenerator(reference, 2, {{tables[0].data(), tables[1].data(), tables[2].data()}, cells});
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Mismatches(image, PlaceInOrder(engine, 200, 1300, 1.0f, c, tables[c].data()), c),
                  0)
            << "colour " << c;
    }
    // Rings past 1829 sit more than 989 pixels from the centre: the top and bottom rows.
    int32_t lit = 0;
    for (int32_t x = 0; x < 200; ++x) {
        lit += image.RowData(1)[3 * x + 1] != 0 || image.RowData(1298)[3 * x + 1] != 0;
    }
    EXPECT_GT(lit, 100);
}

TEST(Wallpaper, RingCountFollowsTheHeightAndSize) {
    const struct {
        int32_t Width;
        int32_t Height;
        int32_t Size;
        int32_t RingCount;
    } cases[] = {{1600, 1200, 10, 1429}, {1600, 1200, 1, 914}, {1600, 1200, 17, 1829},
                 {640, 480, 10, 571},    {64, 48, -5, 23},     {64, 48, -100, -194}};
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, {.Size = c.Size, .Segment = 0});
        TDIB image = FreshImage();
        float aspect = 0.0f;
        RenderWallpaperStill(engine, image, c.Width, c.Height, aspect);
        EXPECT_EQ(image.Width(), c.Width);
        EXPECT_EQ(image.Height(), c.Height);
        EXPECT_EQ(engine.RingCount, c.RingCount) << c.Height << " rows, Size " << c.Size;
    }
}

TEST(Wallpaper, AspectComesFromCircle) {
    const struct {
        int32_t Circle;
        float Aspect;
    } cases[] = {{0, 1.0f}, {1, std::bit_cast<float>(0x3FAAAA8Fu)}, {2, 0.5f}, {-1, 0.5f}};
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, {.Segment = 0, .Circle = c.Circle});
        TDIB image = FreshImage();
        float aspect = 0.5f;
        RenderWallpaperStill(engine, image, 64, 48, aspect);
        EXPECT_EQ(std::bit_cast<uint32_t>(aspect), std::bit_cast<uint32_t>(c.Aspect))
            << "Circle " << c.Circle;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(EllipseAspect), 0x3FAAAA8Fu);
}

TEST(Wallpaper, PointsSitRingOverOnePointEightFivePixelsFromTheCentre) {
    // 64 x 48, two segments, 23 rings: radius 12.4 pixels, 16.6 across with the aspect.
    const struct {
        int32_t Circle;
        Box Expected;
    } cases[] = {{0, {20, 44, 12, 36}}, {1, {15, 49, 12, 36}}};
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, {.Size = -5, .Segment = 2, .Circle = c.Circle});
        FillTables(engine, 0x1FF);
        // Ring 23, point 69 of segment 1 is placed last, at (33, 12).
        for (int t = 0; t < 3; ++t) {
            engine.PatternTables[t][23 * TableColumns + 69] = 0x101 * (t + 1);
        }
        TDIB image = FreshImage();
        float aspect = 0.0f;
        RenderWallpaperStill(engine, image, 64, 48, aspect);
        const Box box = LitBox(image);
        EXPECT_EQ(box.Left, c.Expected.Left) << "Circle " << c.Circle;
        EXPECT_EQ(box.Right, c.Expected.Right) << "Circle " << c.Circle;
        EXPECT_EQ(box.Top, c.Expected.Top) << "Circle " << c.Circle;
        EXPECT_EQ(box.Bottom, c.Expected.Bottom) << "Circle " << c.Circle;
        const uint8_t* pixel = image.RowData(12) + 3 * 33;
        EXPECT_EQ(pixel[2], 1);
        EXPECT_EQ(pixel[1], 2);
        EXPECT_EQ(pixel[0], 3);
    }
}

TEST(Wallpaper, TopRowAndLeftColumnStayBlack) {
    for (int32_t circle : {0, 1}) {
        EngineState engine;
        Configure(engine, {.Size = 17, .Segment = 3, .Circle = circle});
        FillTables(engine, 0xFFFFFF);
        for (auto& plane : engine.ColorPlanes) {
            std::fill(plane.Data(), plane.Data() + PlaneCells, 0x123);
        }
        TDIB image = FreshImage();
        float aspect = 0.0f;
        RenderWallpaperStill(engine, image, 64, 48, aspect);
        ASSERT_EQ(engine.RingCount, 73);  // radius 39.5 pixels: past every edge
        for (int32_t x = 0; x < 64; ++x) {
            EXPECT_EQ(image.RowData(0)[3 * x + 1], 0) << "row 0, column " << x;
        }
        for (int32_t y = 0; y < 48; ++y) {
            EXPECT_EQ(image.RowData(y)[1], 0) << "column 0, row " << y;
        }
        EXPECT_EQ(image.RowData(47)[3 * 63 + 1], 0xFF) << "the last row and column are drawn";
        EXPECT_EQ(engine.ColorPlanes[0][48 * PlaneColumns], 0x123) << "rows below untouched";
    }
}

TEST(Wallpaper, RunsTheGeneratorForItsOwnRingCount) {
    EngineState engine;
    Configure(engine, {.Size = 10, .Segment = 4, .Vennora = 3});
    engine.PhaseState.Phase[0] = 1.0f;
    engine.PhaseState.Phase[1] = 2.0f;
    engine.PhaseState.Phase[2] = 3.0f;
    TDIB image = FreshImage();
    float aspect = 0.0f;
    RenderWallpaperStill(engine, image, 160, 120, aspect);
    ASSERT_EQ(engine.RingCount, 143);
    const int32_t* red = engine.PatternTables[0].Data();
    EXPECT_GT(std::count_if(red + 143 * TableColumns, red + 143 * TableColumns + 215,
                            [](int32_t v) { return v != 0; }),
              0)
        << "the outermost ring was computed";
    EXPECT_EQ(engine.PhaseState.Phase[0], 1.0f) << "the phases do not move";
}

TEST(Wallpaper, SizesAndSettingsOutsideTheRangesStayInsideTheBuffers) {
    const struct {
        int32_t Width;
        int32_t Height;
        Options O;
        int32_t ImageWidth;
        int32_t ImageHeight;
    } cases[] = {
        {5000, 3000, {.Segment = 0}, 5000, 3000},
        {9000, 8193, {.Segment = 0}, 8192, 8192},
        {-5, 10, {}, 0, 0},
        {64, 48, {.Size = 10000, .Segment = 5}, 64, 48},
        {64, 48, {.Segment = std::numeric_limits<int32_t>::max()}, 64, 48},
        {64, 48, {.Segment = -3, .Vennora = 1}, 64, 48},
        {64, 48, {.Size = std::numeric_limits<int32_t>::min(), .Vennora = 1}, 64, 48},
        {64, 48, {.Circle = 7, .Vennora = 99}, 64, 48},
    };
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, c.O);
        TDIB image = FreshImage();
        float aspect = 1.0f;
        RenderWallpaperStill(engine, image, c.Width, c.Height, aspect);
        EXPECT_EQ(image.Width(), c.ImageWidth);
        EXPECT_EQ(image.Height(), c.ImageHeight);
    }
}

namespace {

/// Settings of the recorded stills.
const Options RecordedStills[] = {{.Size = 17, .Segment = 3, .Circle = 1, .Vennora = 6},
                                  {.Size = 4, .Segment = 1, .Circle = 0, .Vennora = 11},
                                  {.Size = 10, .Segment = 8, .Circle = 1, .Vennora = 2}};

/// The hash of a 320 x 240 still.
uint64_t RecordedStillHash(const Options& o) {
    EngineState engine;
    Configure(engine, o);
    engine.PhaseState.Phase[0] = 0.5f;
    engine.PhaseState.Phase[1] = 1.5f;
    engine.PhaseState.Phase[2] = 2.5f;
    TDIB image = FreshImage();
    float aspect = 0.0f;
    RenderWallpaperStill(engine, image, 320, 240, aspect);
    return ImageHash(image);
}

constexpr uint64_t RecordedStillHashes[] = {0x96bf37b8418e298bull, 0x3a1fd5b19b1d966aull,
                                            0x28d99a5e73e4e757ull};

}  // namespace

// The stills of the program as it was recorded, bit for bit (and on every system it runs on).
TEST(Wallpaper, StillsMatchTheRecordedOnes) {
    for (size_t i = 0; i < std::size(RecordedStills); ++i) {
        EXPECT_EQ(RecordedStillHash(RecordedStills[i]), RecordedStillHashes[i]) << "still " << i;
    }
}

// The stills do not depend on the precision or rounding that the calling thread's x87 unit was
// left with; the record and its workers are made while the foreign word is loaded.
TEST(Wallpaper, StillsDoNotDependOnTheCallersControlWord) {
    for (uint16_t word : ForeignControlWords) {
        for (size_t i = 0; i < std::size(RecordedStills); ++i) {
            ScopedControlWord foreign(word);
            EXPECT_EQ(RecordedStillHash(RecordedStills[i]), RecordedStillHashes[i])
                << "still " << i << ", control word " << std::hex << word;
        }
    }
}
