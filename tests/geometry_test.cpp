// Tests of the placement geometry Seg: image sizes, ring counts, map coordinates and their flat
// layout, the cleared planes, and the parallel build against a point-by-point one.
#include "engine/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/point_workers.h"
#include "tests/engine_test_support.h"

namespace {

/// A value no map entry ever takes, to see which entries Seg wrote.
constexpr int32_t Unwritten = 77777;

// The four settings that decide Seg's image size, ring count and segment count; Configure copies
// them into engine.Settings.
struct Geometry {
    int32_t Blur;
    int32_t Circle;
    int32_t Size;
    int32_t Segment;
};

// Only these four settings are set, so every other setting keeps the value a fresh EngineState
// gives it.
void Configure(EngineState& engine, const Geometry& g) {
    engine.Settings.Blur = g.Blur;
    engine.Settings.Circle = g.Circle;
    engine.Settings.Size = g.Size;
    engine.Settings.Segment = g.Segment;
}

// Fills all MapCapacity entries of both maps, so that any entry still holding Unwritten after Seg
// was never written by it.
void MarkMapsUnwritten(EngineState& engine) {
    std::fill(engine.MapX.Data(), engine.MapX.Data() + MapCapacity, Unwritten);
    std::fill(engine.MapY.Data(), engine.MapY.Data() + MapCapacity, Unwritten);
}

// Reads the flat entry at MapRowStart(s, r) + k, and k is not checked against the row. A k past
// the row's end reads the start of the next row, as the tests of overlapping rings rely on.
int32_t MapXAt(const EngineState& engine, int64_t s, int64_t r, int64_t k) {
    return engine.MapX[static_cast<size_t>(MapRowStart(s, r) + k)];
}

int32_t MapYAt(const EngineState& engine, int64_t s, int64_t r, int64_t k) {
    return engine.MapY[static_cast<size_t>(MapRowStart(s, r) + k)];
}

/// The maps written point after point in loop order, each entry at its flat position, none at
/// or past the end of the maps.
void BuildMapsInOrder(int32_t width, int32_t height, int32_t segmentCount, int32_t ringCount,
                      std::vector<int32_t>& mapX, std::vector<int32_t>& mapY) {
    // Ring r of each segment gets nearest(6r / segmentCount) + 1 points. With 5 segments, ring 375
    // gives 6 × 375 / 5 = 450, so points 0 to 450 (451 points).
    for (int64_t s = 0; s < segmentCount; ++s) {
        for (int64_t r = 0; r <= ringCount; ++r) {
            const int64_t n = nearest(static_cast<Extended>(6 * r) / segmentCount);
            // j starts half a segment back and moves forward by Pi / (3r + 0.1) before each point
            // is placed. Point k therefore lies (k + 1) steps past the segment's start angle less
            // that half segment.
            double j = -Pi / segmentCount;
            for (int64_t k = 0; k <= n; ++k) {
                j = j + Pi / (3 * r + 0.1L);
                // Each segment spans 601 rows of 801 entries. A ring past 600 runs into the next
                // segment, and a point past 800 runs into the next ring's row. Whichever is
                // written later keeps the entry, so the loop order decides the result.
                const int64_t at = (s * 601 + r) * 801 + k;
                // Only entries past the end are skipped; the loop goes on, so every in-range entry
                // of every ring is still written.
                if (at >= MapCapacity) {
                    continue;
                }
                const Extended theta = 2 * Pi * s / segmentCount + j;
                // The point lies r / 1.4 pixels from the image centre. For an 80 × 60 image, ring
                // 1 at angle 0 gives nearest(40.71) = 41, the x the coordinate cases expect.
                const int64_t x = nearest(Cos(theta) * r / 1.4L + width / 2.0L);
                const int64_t y = nearest(Sin(theta) * r / 1.4L + height / 2.0L);
                // A coordinate outside the image is stored as -1 instead of being clamped, so the
                // x and y of one point can be off the image independently.
                mapX[at] = x >= width || x < 0 ? -1 : static_cast<int32_t>(x);
                mapY[at] = y >= height || y < 0 ? -1 : static_cast<int32_t>(y);
            }
        }
    }
}

}  // namespace

TEST(Seg, ImageSizeAndRingCount) {
    // Width and height follow from the base and Blur; with Circle 1 both take the height. Ring
    // count is nearest(half height × (Size + 15) / 14): 420 high with Size 10 gives 210 × 25 / 14
    // = 375.
    const struct {
        BaseSize Base;
        Geometry G;
        int32_t Width;
        int32_t Height;
        int32_t RingCount;
    } cases[] = {
        {FullScreenBase, {7, 1, 10, 5}, 420, 420, 375},     // the full-screen defaults
        {FullScreenBase, {1, 0, 10, 5}, 80, 60, 54},        // nearest(53.57)
        {SettingsFormBase, {1, 1, 6, 5}, 30, 30, 22},       // 22.5 exactly: the even 22
        {SettingsFormBase, {10, 0, 10, 5}, 400, 300, 268},  // nearest(267.86)
        {FullScreenBase, {10, 0, 17, 12}, 800, 600, 686},
        {FullScreenBase, {9, 0, 17, 12}, 720, 540, 617},
        {FullScreenBase, {1000, 0, 10, 5}, 800, 600, 536},  // Blur above 10 counts as 10
        {SettingsFormBase, {1000, 1, 10, 5}, 300, 300, 268},
        {FullScreenBase, {-5, 0, 10, 5}, 0, 0, 0},
        {FullScreenBase, {5, 1, -100, 5}, 300, 300, -911},  // nearest(150 * -85 / 14)
    };
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, c.G);
        // Set beforehand so the check below shows that Seg itself clears the request.
        engine.RebuildRequested = 1;
        TDIB image = FreshImage();
        Seg(engine, image, c.Base);
        EXPECT_EQ(image.Width(), c.Width) << "Blur " << c.G.Blur << " Circle " << c.G.Circle;
        EXPECT_EQ(image.Height(), c.Height) << "Blur " << c.G.Blur << " Circle " << c.G.Circle;
        EXPECT_EQ(engine.RingCount, c.RingCount) << "Blur " << c.G.Blur << " Size " << c.G.Size;
        EXPECT_EQ(engine.RebuildRequested, 0);
    }
}

// A Circle of 2, being neither 0 nor 1, leaves the image at the size it already had. The ring
// count and the centre of ring 0 then come from 123 × 77.
TEST(Seg, OtherCircleValueKeepsTheImageSize) {
    EngineState engine;
    Configure(engine, {7, 2, 10, 3});
    TDIB image = FreshImage();
    image.SetWidth(123);
    image.SetHeight(77);
    Seg(engine, image, FullScreenBase);
    EXPECT_EQ(image.Width(), 123);
    EXPECT_EQ(image.Height(), 77);
    EXPECT_EQ(engine.RingCount, 69);         // nearest(38.5 * 25 / 14) = nearest(68.75)
    EXPECT_EQ(MapXAt(engine, 0, 0, 0), 62);  // nearest(61.5): the even neighbour
    EXPECT_EQ(MapYAt(engine, 0, 0, 0), 38);  // nearest(38.5)
}

TEST(Seg, MapCoordinatesOfSmallImages) {
    const struct {
        BaseSize Base;
        Geometry G;
        // S, R and K pick segment, ring and point; X and Y are the expected map values, with -1
        // where the point falls off the image.
        int32_t S, R, K;
        int32_t X, Y;
    } cases[] = {
        // 80 x 60, three segments, 54 rings
        {FullScreenBase, {1, 0, 10, 3}, 0, 0, 0, 40, 30},
        {FullScreenBase, {1, 0, 10, 3}, 1, 0, 0, 40, 30},
        {FullScreenBase, {1, 0, 10, 3}, 0, 1, 0, 41, 30},
        {FullScreenBase, {1, 0, 10, 3}, 0, 1, 2, 40, 31},
        {FullScreenBase, {1, 0, 10, 3}, 1, 10, 5, 39, 37},
        {FullScreenBase, {1, 0, 10, 3}, 2, 20, 13, 29, 20},
        {FullScreenBase, {1, 0, 10, 3}, 0, 54, 0, 60, -1},
        {FullScreenBase, {1, 0, 10, 3}, 0, 54, 50, 79, 28},
        {FullScreenBase, {1, 0, 10, 3}, 1, 54, 30, 37, -1},
        {FullScreenBase, {1, 0, 10, 3}, 2, 54, 108, 60, -1},
        {FullScreenBase, {1, 0, 10, 3}, 2, 40, 60, 41, 1},
        // 30 x 30, two segments, 34 rings
        {SettingsFormBase, {1, 1, 17, 2}, 0, 34, 51, -1, 16},
        {SettingsFormBase, {1, 1, 17, 2}, 1, 34, 51, -1, 14},
        {SettingsFormBase, {1, 1, 17, 2}, 1, 34, 0, 14, -1},
        {SettingsFormBase, {1, 1, 17, 2}, 0, 34, 30, -1, 1},
        {SettingsFormBase, {1, 1, 17, 2}, 1, 30, 20, 1, -1},
    };
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, c.G);
        TDIB image = FreshImage();
        Seg(engine, image, c.Base);
        EXPECT_EQ(MapXAt(engine, c.S, c.R, c.K), c.X) << c.S << "/" << c.R << "/" << c.K;
        EXPECT_EQ(MapYAt(engine, c.S, c.R, c.K), c.Y) << c.S << "/" << c.R << "/" << c.K;
    }
}

// Points is nearest(6 × Ring / Segment) + 1, and halves round to even. With 12 segments, ring 5
// gives nearest(2.5) = 2, so 3 points, and ring 7 gives nearest(3.5) = 4, so 5 points.
TEST(Seg, RingsHaveNearestSixRByPointsPerSegment) {
    const struct {
        Geometry G;
        int32_t Ring;
        int32_t Points;
    } cases[] = {
        {{7, 1, 10, 5}, 375, 451}, {{7, 1, 10, 12}, 1, 1}, {{7, 1, 10, 12}, 3, 3},
        {{7, 1, 10, 12}, 5, 3},    {{7, 1, 10, 12}, 7, 5}, {{7, 1, 10, 4}, 3, 5},
    };
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, c.G);
        // Without this the entry one past the last point could hold an old value and the EXPECT_EQ
        // below could not tell it apart.
        MarkMapsUnwritten(engine);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        for (int32_t s = 0; s < c.G.Segment; ++s) {
            EXPECT_NE(MapXAt(engine, s, c.Ring, c.Points - 1), Unwritten) << "ring " << c.Ring;
            EXPECT_EQ(MapXAt(engine, s, c.Ring, c.Points), Unwritten) << "ring " << c.Ring;
        }
    }
}

TEST(Seg, PointsPastARowLandOnTheNextRingWhichOverwritesThem) {
    EngineState engine;
    Configure(engine, {10, 1, 10, 1});  // 600 x 600, 536 rings, one segment
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    // The entries checked below depend on this exact ring count; a different count would make them
    // meaningless.
    ASSERT_EQ(engine.RingCount, 536);
    // Ring 134's point 801 (angle 0.9945 pi: y 302) shares its entry with ring 135's point 0
    // (angle -0.9975 pi: y 299), which is written after it.
    EXPECT_EQ(MapRowStart(0, 134) + 801, MapRowStart(0, 135));
    // Ring 135 is written after ring 134, so the shared entry holds ring 135's point 0 rather than
    // ring 134's point 801.
    EXPECT_EQ(MapXAt(engine, 0, 135, 0), 204);
    EXPECT_EQ(MapYAt(engine, 0, 135, 0), 299);
}

TEST(Seg, LastRingKeepsItsPointsPastTheRow) {
    EngineState engine;
    // 600 x 600: nearest(300 * 18 / 14) = 386 rings.
    Configure(engine, {10, 1, 3, 1});
    MarkMapsUnwritten(engine);
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    ASSERT_EQ(engine.RingCount, 386);
    // Ring 386 has 2317 points; those past 800 fill the following rows, which no ring writes.
    const int64_t lastPoint = 6 * 386;
    EXPECT_NE(MapYAt(engine, 0, 386, lastPoint), Unwritten);
    EXPECT_EQ(MapYAt(engine, 0, 386, lastPoint + 1), Unwritten);
    // Its point 2316 lies at angle 1.0007 pi, 275.7 pixels left of the centre.
    EXPECT_EQ(MapXAt(engine, 0, 386, lastPoint), 24);
}

// Seg's parallel build, run with three workers, must leave exactly the maps that the in-order
// build gives, including which of two overlapping writes wins.
TEST(Seg, MatchesAPointByPointBuild) {
    const Geometry cases[] = {
        {10, 0, 17, 1},   // 686 rings: rings overlay the next ones' rows
        {10, 0, 17, 5},   // rings past 600 overlay the next segment
        {10, 0, 17, 12},  // the last segment reaches the end of the maps
        {10, 0, 45, 12},  // 1286 rings: rings past 1201 overlay two later segments
        {3, 1, 8, 7},
    };
    // The working rings, then every ring.
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        // The first half of the runs leaves hidden rings off and the second half turns them on.
        // WorkingRingCount then tells the reference how many rings to build.
        const Geometry& g = cases[run % std::size(cases)];
        EngineState engine;
        engine.Workers = std::make_unique<PointWorkers>(3);
        engine.ComputeHiddenRings = run >= std::size(cases);
        Configure(engine, g);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        // Both reference maps start at zero, and every entry up to MapCapacity is compared. Any
        // entry one build writes and the other does not shows up as a mismatch.
        std::vector<int32_t> mapX(MapCapacity, 0);
        std::vector<int32_t> mapY(MapCapacity, 0);
        BuildMapsInOrder(image.Width(), image.Height(), g.Segment, WorkingRingCount(engine), mapX,
                         mapY);
        // std::mismatch returns the first differing position, so a distance equal to MapCapacity
        // means no entry differs.
        const auto firstX = std::mismatch(mapX.begin(), mapX.end(), engine.MapX.Data()).first;
        const auto firstY = std::mismatch(mapY.begin(), mapY.end(), engine.MapY.Data()).first;
        EXPECT_EQ(firstX - mapX.begin(), MapCapacity) << "Segment " << g.Segment << " run " << run;
        EXPECT_EQ(firstY - mapY.begin(), MapCapacity) << "Segment " << g.Segment << " run " << run;
    }
}

TEST(Seg, ClearsThePlanesOverTheImageAreaOnly) {
    EngineState engine;
    Configure(engine, {10, 0, 10, 5});
    TDIB image = FreshImage();
    // 300 is nonzero, so after Seg a zero can only come from Seg's clearing.
    const auto fillPlanes = [&] {
        for (auto& plane : engine.ColorPlanes) {
            std::fill(plane.Data(), plane.Data() + PlaneCells, 300);
        }
    };
    // True only when, in every plane, exactly the cells with x < width and y < height are zero and
    // all other cells are not.
    const auto cleared = [&](int32_t width, int32_t height) {
        for (const auto& plane : engine.ColorPlanes) {
            for (int32_t y = 0; y < PlaneRows; ++y) {
                for (int32_t x = 0; x < PlaneColumns; ++x) {
                    const bool inside = y < height && x < width;
                    if ((plane[static_cast<size_t>(y) * PlaneColumns + x] == 0) != inside) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    fillPlanes();
    Seg(engine, image, FullScreenBase);
    EXPECT_TRUE(cleared(800, 600));
    fillPlanes();
    // Halving Blur halves the image to 400 × 300, so cells outside that area keep their 300.
    engine.Settings.Blur = 5;
    Seg(engine, image, FullScreenBase);
    EXPECT_TRUE(cleared(400, 300));
    engine.Settings.Blur = 10;
    // No refill is done here, so the check passes only if Seg zeroes the 300s left outside the
    // last, smaller area.
    Seg(engine, image, FullScreenBase);
    EXPECT_TRUE(cleared(800, 600)) << "the stale area of the smaller image is cleared again";
}

// Blur 0 gives a 0 × 0 image for both Circle values. Each segment's first point of ring 0 is then
// OffImage, and the planes are not touched.
TEST(Seg, BlurZeroEmptiesTheImageAndMarksTheCentreOff) {
    for (int32_t circle : {0, 1}) {
        EngineState engine;
        Configure(engine, {0, circle, 10, 5});
        for (auto& plane : engine.ColorPlanes) {
            plane[0] = 9;
        }
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(engine.RingCount, 0);
        for (int32_t s = 0; s < 5; ++s) {
            EXPECT_EQ(MapXAt(engine, s, 0, 0), OffImage);
            EXPECT_EQ(MapYAt(engine, s, 0, 0), OffImage);
        }
        EXPECT_EQ(engine.ColorPlanes[0][0], 9) << "no plane entry is cleared";
    }
}

// Zero or negative segment counts leave every map entry Unwritten. The planes are still cleared
// over the 160 × 120 image that Blur 2 gives, which covers cell 5 of plane 1's first row, and the
// rebuild request is still cleared.
TEST(Seg, NoSegmentsWritesNoMapEntriesButClearsAndFinishes) {
    for (int32_t segment : {0, -3}) {
        EngineState engine;
        Configure(engine, {2, 0, 10, segment});
        engine.RebuildRequested = 1;
        engine.ColorPlanes[1][5] = 4;
        MarkMapsUnwritten(engine);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        EXPECT_EQ(std::count(engine.MapX.Data(), engine.MapX.Data() + MapCapacity, Unwritten),
                  MapCapacity);
        EXPECT_EQ(engine.ColorPlanes[1][5], 0);
        EXPECT_EQ(engine.RebuildRequested, 0);
    }
}

TEST(Seg, SettingsPastTheMapsStopAtTheirEnd) {
    // A huge Size, a huge Segment count, and 99 segments all ask for more than the maps hold.
    const Geometry cases[] = {{10, 1, 2147483647, 1}, {1000, 0, 17, 2147483647}, {10, 0, 17, 99}};
    for (const Geometry& g : cases) {
        EngineState engine;
        Configure(engine, g);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        EXPECT_LE(image.Width(), 800);
        // Every entry, written or not, must be -1 or a valid coordinate below the image's width or
        // height.
        const auto inPlanes = [](const int32_t* map, int32_t limit) {
            return std::all_of(map, map + MapCapacity,
                               [limit](int32_t v) { return v >= -1 && v < limit; });
        };
        EXPECT_TRUE(inPlanes(engine.MapX.Data(), image.Width()));
        EXPECT_TRUE(inPlanes(engine.MapY.Data(), image.Height()));
    }
}

TEST(RingLimitFor, TheRingsThatReachTheImageOneMoreAndAtLeastTheLargestOfferedFigure) {
    const struct {
        int32_t Width, Height, Limit;
    } cases[] = {
        {800, 600, 701},  // ring 700 lies 500.0 pixels out, within the corners at 500.7
        {600, 600, 686},  // 595 would do; Size 17 gives 686 rings
        {560, 420, 491},  // 491 > 480 rings of Size 17
        {400, 300, 351}, {80, 60, 71}, {0, 0, 1},
    };
    // The cases' comments give the rule: the limit is one past the outermost ring that still
    // reaches the image, but never below the ring count Size 17 gives for that height.
    for (const auto& c : cases) {
        EXPECT_EQ(RingLimitFor(c.Width, c.Height), c.Limit) << c.Width << "x" << c.Height;
    }
}

TEST(RingLimitFor, NoRingPastItReachesTheImageAndTheRingBeforeTheLastDoes) {
    // Shapes where the limit is set by the image, not by the largest offered figure.
    const Geometry cases[] = {{10, 0, 60, 1}, {1, 0, 60, 3}, {4, 0, 60, 2}, {7, 0, 60, 1}};
    for (const Geometry& g : cases) {
        EngineState engine;
        // Hidden rings are computed, so Seg makes every ring of the shape, including those past
        // the limit.
        engine.ComputeHiddenRings = true;
        Configure(engine, g);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        const int32_t limit = RingLimitFor(image.Width(), image.Height());
        // Stops the case unless the shape has more rings than the limit, so limit and limit + 1
        // are rings the shape really has.
        ASSERT_LT(limit, engine.RingCount);
        // Each ring's own places, before any later ring overwrote part of its row.
        std::vector<int32_t> mapX(MapCapacity, OffImage);
        std::vector<int32_t> mapY(MapCapacity, OffImage);
        // Builds the rings in order up to the given ring and then searches only that ring's row,
        // in each segment, for a point with both coordinates on the image. That ring is built
        // last, so no later ring has overwritten its row.
        const auto reaches = [&](int64_t ring) {
            BuildMapsInOrder(image.Width(), image.Height(), g.Segment, static_cast<int32_t>(ring),
                             mapX, mapY);
            for (int64_t s = 0; s < g.Segment; ++s) {
                const int64_t start = MapRowStart(s, ring);
                for (int64_t k = 0; k <= LastPoint(ring, g.Segment); ++k) {
                    if (mapX[start + k] != OffImage && mapY[start + k] != OffImage) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(reaches(limit - 1)) << image.Width() << "x" << image.Height();
        EXPECT_FALSE(reaches(limit)) << image.Width() << "x" << image.Height();
        EXPECT_FALSE(reaches(limit + 1)) << image.Width() << "x" << image.Height();
    }
}
