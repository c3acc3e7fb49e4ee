// Tests of the animation step: random draws, drift and bounce, the generator choice, the scatter
// through the maps, rebuilds, settings outside the forms' ranges, and that a step allocates
// nothing.
#include "engine/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/generators.h"
#include "present/composition.h"
#include "tests/engine_test_support.h"

namespace {

// Counts the operator new calls of every thread while counting is on.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationCount{0};

void* CountedAllocation(std::size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed)) {
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

struct Options {
    int32_t Blur = 3;
    int32_t Circle = 1;
    int32_t Size = 10;
    int32_t Segment = 5;
    int32_t Vennora = 1;
    int32_t Speed = 10;
};

void Configure(EngineState& engine, const Options& o) {
    engine.Settings.Blur = o.Blur;
    engine.Settings.Circle = o.Circle;
    engine.Settings.Size = o.Size;
    engine.Settings.Segment = o.Segment;
    engine.Settings.Vennora = o.Vennora;
    engine.Settings.Speed = o.Speed;
}

void SetPhases(EngineState& engine, float p0, float p1, float p2) {
    engine.PhaseState.Phase[0] = p0;
    engine.PhaseState.Phase[1] = p1;
    engine.PhaseState.Phase[2] = p2;
}

/// Every table cell holds a value of its own: colour * 10^7 + flat position.
void FillTables(EngineState& engine) {
    for (int c = 0; c < 3; ++c) {
        for (int32_t i = 0; i < TableCapacity; ++i) {
            engine.PatternTables[c][static_cast<size_t>(i)] = c * 10000000 + i;
        }
    }
}

int32_t PlaneAt(const EngineState& engine, int c, int32_t x, int32_t y) {
    return engine.ColorPlanes[c][static_cast<size_t>(y) * PlaneColumns + x];
}

struct Point {
    int64_t S, R, K;
};

/// The last point in scatter order that lands on the image: nothing writes its pixel after it.
Point LastPlacedPoint(const EngineState& engine) {
    for (int64_t s = engine.Settings.Segment - 1; s >= 0; --s) {
        for (int64_t r = engine.RingCount; r >= 0; --r) {
            for (int64_t k = LastPoint(r, engine.Settings.Segment); k >= 0; --k) {
                const int64_t at = MapRowStart(s, r) + k;
                if (engine.MapX[at] != OffImage && engine.MapY[at] != OffImage) {
                    return {s, r, k};
                }
            }
        }
    }
    return {-1, -1, -1};
}

void ExpectPixelHoldsTableValue(const EngineState& engine, Point p) {
    ASSERT_GE(p.S, 0);
    const int64_t at = MapRowStart(p.S, p.R) + p.K;
    const int32_t x = engine.MapX[at];
    const int32_t y = engine.MapY[at];
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(PlaneAt(engine, c, x, y), engine.PatternTables[c][p.R * TableColumns + p.K])
            << "colour " << c << " of point " << p.S << "/" << p.R << "/" << p.K;
    }
}

}  // namespace

TEST(AnimationStep, FirstStepDrawsTwoNumbersPerDrift) {
    EngineState engine;
    Configure(engine, {.Vennora = 0, .Speed = 25});
    SetPhases(engine, 1.0f, 2.0f, 3.0f);
    engine.Rng.Seed = 12345;  // draws 38, 28, 7, 55, 63, 34, ...
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    AnimationStep(engine, image, FullScreenBase);
    EXPECT_EQ(engine.PhaseState.Drift[0], 0.01f);
    EXPECT_EQ(engine.PhaseState.Drift[1], -0.048f);
    EXPECT_EQ(engine.PhaseState.Drift[2], 0.029f);
    EXPECT_EQ(engine.PhaseState.Phase[0], 1.025f);
    EXPECT_EQ(engine.PhaseState.Phase[1], 1.88f);
    EXPECT_EQ(engine.PhaseState.Phase[2], 3.0725f);
    RandomGenerator sixDraws{12345};
    for (int i = 0; i < 6; ++i) {
        Random(sixDraws, 100);
    }
    EXPECT_EQ(engine.Rng.Seed, sixDraws.Seed);

    AnimationStep(engine, image, FullScreenBase);
    EXPECT_EQ(engine.Rng.Seed, sixDraws.Seed) << "no drift is 0.0 any more: no draws";
}

TEST(AnimationStep, SpeedZeroKeepsThePhases) {
    EngineState engine;
    Configure(engine, {.Speed = 0});
    SetPhases(engine, 0.5f, 2.0f, 6.0f);
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    for (int step = 0; step < 3; ++step) {
        AnimationStep(engine, image, FullScreenBase);
    }
    EXPECT_EQ(engine.PhaseState.Phase[0], 0.5f);
    EXPECT_EQ(engine.PhaseState.Phase[1], 2.0f);
    EXPECT_EQ(engine.PhaseState.Phase[2], 6.0f);
}

TEST(AnimationStep, PhaseOutOfRangeGetsADriftBack) {
    const struct {
        float Phase;
        float Drift;
        int32_t Speed;
        int Direction;  // +1 a new positive drift, -1 a new negative one, 0 none
    } cases[] = {
        {6.25f, 0.05f, 10, -1},      // reaches 6.3 in this step
        {6.3f, 0.05f, 0, -1},        // stays out of range: a fresh drift every step
        {6.2831855f, 0.05f, 0, -1},  // the float nearest 2 pi lies above it
        {6.2831850f, 0.05f, 0, 0},   // the float below 2 pi
        {0.0f, -0.02f, 0, +1},       // exactly 0
        {0.01f, -0.02f, 10, +1},     // passes 0 in this step
        {0.001f, 0.02f, -50, +1},    // a negative speed drives it below 0
        {3.0f, 0.02f, 10, 0},
    };
    for (const auto& c : cases) {
        EngineState engine;
        Configure(engine, {.Vennora = 0, .Speed = c.Speed});
        SetPhases(engine, 3.0f, 3.0f, c.Phase);
        engine.PhaseState.Drift[0] = 0.01f;
        engine.PhaseState.Drift[1] = 0.01f;
        engine.PhaseState.Drift[2] = c.Drift;
        engine.Rng.Seed = 99;
        RandomGenerator expected{99};
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        AnimationStep(engine, image, FullScreenBase);
        const float drift = engine.PhaseState.Drift[2];
        if (c.Direction == 0) {
            EXPECT_EQ(drift, c.Drift) << "phase " << c.Phase;
            EXPECT_EQ(engine.Rng.Seed, expected.Seed) << "phase " << c.Phase;
            continue;
        }
        const double drawn = Random(expected, 100) / 1000.0;
        EXPECT_EQ(engine.Rng.Seed, expected.Seed) << "phase " << c.Phase;
        EXPECT_EQ(drift, static_cast<float>(c.Direction * (0.001 + drawn))) << "phase " << c.Phase;
    }
}

TEST(AnimationStep, PatternOutsideOneToTwelveRunsNoGeneratorButStillScatters) {
    for (int32_t vennora : {0, 13, 99, -7}) {
        EngineState engine;
        Configure(engine, {.Blur = 2, .Size = 6, .Segment = 3, .Vennora = vennora});
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        FillTables(engine);
        AnimationStep(engine, image, FullScreenBase);
        EXPECT_EQ(engine.PatternTables[1][5 * TableColumns + 7], 10000000 + 5 * TableColumns + 7);
        ExpectPixelHoldsTableValue(engine, LastPlacedPoint(engine));
    }
}

TEST(AnimationStep, NoSegmentsRunsNoGeneratorAndScattersNothing) {
    EngineState engine;
    Configure(engine, {.Segment = 0, .Vennora = 1});
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    ASSERT_GT(engine.RingCount, 0);
    FillTables(engine);
    AnimationStep(engine, image, FullScreenBase);
    EXPECT_EQ(engine.PatternTables[0][TableColumns + 1], TableColumns + 1);
    const int32_t* plane = engine.ColorPlanes[0].Data();
    EXPECT_TRUE(std::all_of(plane, plane + PlaneCells, [](int32_t v) { return v == 0; }));
}

TEST(AnimationStep, PointOffTheImageInEitherMapIsSkipped) {
    EngineState engine;
    Configure(engine, {.Segment = 1, .Vennora = 0});
    engine.RingCount = 1;  // ring 0: point 0; ring 1: points 0 .. 6
    std::fill(engine.MapX.Data(), engine.MapX.Data() + MapCapacity, OffImage);
    std::fill(engine.MapY.Data(), engine.MapY.Data() + MapCapacity, OffImage);
    engine.MapX[0] = 5;  // column on the image, row off it
    const int64_t ring1 = MapRowStart(0, 1);
    engine.MapY[ring1] = 7;  // row on the image, column off it
    engine.MapX[ring1 + 1] = 8;
    engine.MapY[ring1 + 1] = 9;
    for (auto& plane : engine.ColorPlanes) {
        std::fill(plane.Data(), plane.Data() + PlaneCells, 555);
    }
    FillTables(engine);
    TDIB image = FreshImage();
    AnimationStep(engine, image, FullScreenBase);
    for (int c = 0; c < 3; ++c) {
        const int32_t* plane = engine.ColorPlanes[c].Data();
        EXPECT_EQ(PlaneAt(engine, c, 8, 9), c * 10000000 + TableColumns + 1);
        EXPECT_EQ(std::count(plane, plane + PlaneCells, 555), PlaneCells - 1);
    }
}

TEST(AnimationStep, CentrePixelIsZeroEveryStep) {
    EngineState engine;
    Configure(engine, {.Blur = 2, .Circle = 0, .Vennora = 1});
    SetPhases(engine, 1.0f, 2.0f, 3.0f);
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    for (int step = 0; step < 2; ++step) {
        for (int c = 0; c < 3; ++c) {
            engine.ColorPlanes[c][60 * PlaneColumns + 80] = 300;
        }
        AnimationStep(engine, image, FullScreenBase);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(PlaneAt(engine, c, 80, 60), 0);
        }
    }
    const int32_t* red = engine.ColorPlanes[0].Data();
    EXPECT_GT(std::count_if(red, red + PlaneCells, [](int32_t v) { return v > 0; }), 1000)
        << "the generator filled the rings around it";
}

TEST(AnimationStep, RebuildResizesAndClearsBeforeScattering) {
    EngineState engine;
    Configure(engine, {.Blur = 1, .Circle = 0, .Vennora = 0});
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    ASSERT_EQ(image.Width(), 80);
    for (auto& plane : engine.ColorPlanes) {
        std::fill(plane.Data(), plane.Data() + PlaneCells, 300);
    }
    FillTables(engine);
    engine.Settings.Blur = 2;
    engine.RebuildRequested = 1;
    AnimationStep(engine, image, FullScreenBase);
    EXPECT_EQ(image.Width(), 160);
    EXPECT_EQ(image.Height(), 120);
    EXPECT_EQ(engine.RingCount, 107);
    EXPECT_EQ(engine.RebuildRequested, 0);
    EXPECT_EQ(PlaneAt(engine, 0, 0, 0), 0) << "a corner the figure does not reach is cleared";
    EXPECT_EQ(PlaneAt(engine, 0, 160, 0), 300) << "outside the image nothing is cleared";
    ExpectPixelHoldsTableValue(engine, LastPlacedPoint(engine));
}

TEST(AnimationStep, LastRingPlacesItsPointsPastTheRow) {
    EngineState engine;
    Configure(engine, {.Blur = 10, .Circle = 1, .Size = 3, .Segment = 1, .Vennora = 0});
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    ASSERT_EQ(engine.RingCount, 386);
    FillTables(engine);
    AnimationStep(engine, image, FullScreenBase);
    const Point last = LastPlacedPoint(engine);
    EXPECT_EQ(last.R, 386);
    EXPECT_EQ(last.K, 6 * 386);
    ExpectPixelHoldsTableValue(engine, last);
}

TEST(AnimationStep, SettingsOutsideTheFormsRangesStayInsideTheBuffers) {
    const Options cases[] = {
        {.Segment = 0},
        {.Segment = -4},
        {.Segment = 99},
        {.Segment = Int32Max},
        {.Segment = Int32Min},
        {.Size = -100},
        {.Size = Int32Min},
        {.Size = 10000, .Vennora = 0},
        {.Blur = 1, .Size = 10000, .Segment = 12, .Vennora = 2},
        {.Blur = 0},
        {.Blur = 1000, .Circle = 0, .Vennora = 0},
        {.Blur = -5},
        {.Blur = Int32Min},
        {.Circle = 2},
        {.Circle = -1},
        {.Vennora = 0},
        {.Vennora = 99},
        {.Speed = -50},
        {.Speed = Int32Max},
        {.Speed = Int32Min},
    };
    for (const Options& o : cases) {
        EngineState engine;
        Configure(engine, o);
        SetPhases(engine, 1.0f, 2.0f, 3.0f);
        TDIB image = FreshImage();
        Seg(engine, image, FullScreenBase);
        for (int step = 0; step < 2; ++step) {
            AnimationStep(engine, image, FullScreenBase);
            ComposeFrame(engine, image);
        }
        EXPECT_LE(image.Width(), 800);
        EXPECT_LE(image.Height(), 600);
        EXPECT_EQ(engine.RebuildRequested, 0);
    }
}

TEST(AnimationStep, StepsAndCompositionAllocateNothing) {
    EngineState engine;
    Configure(engine, {.Blur = 5, .Circle = 0, .Size = 12, .Segment = 2, .Vennora = 7});
    SetPhases(engine, 1.0f, 2.0f, 3.0f);
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    allocationCount = 0;
    countingAllocations = true;
    for (int step = 0; step < 4; ++step) {
        engine.Settings.Vennora = 1 + step * 3;
        AnimationStep(engine, image, FullScreenBase);
        ComposeFrame(engine, image);
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);

    engine.RebuildRequested = 1;
    engine.Settings.Blur = 6;
    countingAllocations = true;
    AnimationStep(engine, image, FullScreenBase);
    countingAllocations = false;
    EXPECT_GT(allocationCount.load(), 0) << "the counter sees the rebuild's new image";
}

namespace {

/// The scatter written out point by point: every mapped point of every working ring of every
/// segment in order copies its table values to its pixel, entries at or past the end of the maps
/// or the tables not read.
void LiteralScatter(const EngineState& engine, std::vector<int32_t> (&planes)[3]) {
    const int64_t segments = engine.Settings.Segment;
    for (int64_t s = 0; s < segments; ++s) {
        for (int64_t r = 0; r <= WorkingRingCount(engine); ++r) {
            for (int64_t k = 0; k <= LastPoint(r, engine.Settings.Segment); ++k) {
                const int64_t flat = (s * MapRings + r) * MapPoints + k;
                const int64_t table = r * TableColumns + k;
                if (flat >= MapCapacity || table >= TableCapacity) {
                    continue;
                }
                const int32_t x = engine.MapX[static_cast<size_t>(flat)];
                const int32_t y = engine.MapY[static_cast<size_t>(flat)];
                if (x == OffImage || y == OffImage) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    planes[c].at(static_cast<size_t>(y) * PlaneColumns + x) =
                        engine.PatternTables[c][static_cast<size_t>(table)];
                }
            }
        }
    }
}

}  // namespace

TEST(AnimationStep, ScatterMatchesThePointByPointScatter) {
    const struct {
        Options Settings;
        int32_t StepSegment;  // Segment at the step when not 0: maps of another Segment
    } cases[] = {
        {{.Blur = 7, .Circle = 1, .Size = 10, .Segment = 5}, 0},    // full-screen defaults
        {{.Blur = 10, .Circle = 1, .Size = 3, .Segment = 1}, 0},    // 386 rings, rows overlaid
        {{.Blur = 10, .Circle = 0, .Size = 17, .Segment = 12}, 0},  // 686 rings, past 600
        {{.Blur = 5, .Circle = 0, .Size = 12, .Segment = 2}, 0},
        {{.Blur = 0, .Circle = 1, .Size = 10, .Segment = 5}, 0},  // empty image
        {{.Blur = 3, .Circle = 0, .Size = 6, .Segment = 7}, 0},
        {{.Blur = 1, .Circle = 0, .Size = 900, .Segment = 1}, 0},  // 1961 rings: tables end
        {{.Blur = 10, .Circle = 1, .Size = 14, .Segment = 12}, 0},
        {{.Blur = 4, .Circle = 1, .Size = 8, .Segment = 5}, 3},
        {{.Blur = 4, .Circle = 1, .Size = 8, .Segment = 3}, 0},
    };
    // One record for all cases: each rebuild follows one for other settings. The second round
    // keeps the rings that cannot reach the image.
    EngineState engine;
    TDIB image = FreshImage();
    FillTables(engine);
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        const auto& c = cases[run % std::size(cases)];
        engine.ComputeHiddenRings = run >= std::size(cases);
        Options o = c.Settings;
        o.Vennora = 0;  // the tables keep a value of their own in every cell
        Configure(engine, o);
        Seg(engine, image, FullScreenBase);
        if (c.StepSegment != 0) {
            engine.Settings.Segment = c.StepSegment;
        }
        for (int p = 0; p < 3; ++p) {
            int32_t* plane = engine.ColorPlanes[p].Data();
            for (size_t i = 0; i < PlaneCells; i += 7) {
                plane[i] = -2 - p;  // marks that only the scatter may change
            }
        }
        std::vector<int32_t> expected[3];
        for (int p = 0; p < 3; ++p) {
            const int32_t* plane = engine.ColorPlanes[p].Data();
            expected[p].assign(plane, plane + PlaneCells);
        }
        const std::vector<int32_t> before = expected[0];
        LiteralScatter(engine, expected);
        AnimationStep(engine, image, FullScreenBase);
        for (int p = 0; p < 3; ++p) {
            const int32_t* plane = engine.ColorPlanes[p].Data();
            const auto mismatch = std::mismatch(expected[p].begin(), expected[p].end(), plane);
            EXPECT_TRUE(mismatch.first == expected[p].end())
                << "Blur " << o.Blur << " Circle " << o.Circle << " Size " << o.Size << " Segment "
                << o.Segment << " run " << run << ": colour " << p << " differs at cell "
                << (mismatch.first - expected[p].begin());
        }
        EXPECT_EQ(before == expected[0], image.Width() == 0)
            << "the scatter writes the figure unless the image is empty";
    }
}

namespace {

/// Settings of the recorded runs: defaults, feedback far above 255, many segments, pattern 3.
const Options RecordedRuns[] = {
    {.Blur = 7, .Circle = 1, .Size = 10, .Segment = 5, .Vennora = 1, .Speed = 10},
    {.Blur = 3, .Circle = 0, .Size = 17, .Segment = 1, .Vennora = 7, .Speed = 100},
    {.Blur = 5, .Circle = 0, .Size = 4, .Segment = 12, .Vennora = 12, .Speed = 55},
    {.Blur = 2, .Circle = 1, .Size = 9, .Segment = 3, .Vennora = 3, .Speed = 30},
};

/// A form's start and its first frames: seeded draws, the start phases, the rebuild, then four
/// steps, each composed. The hash of the last frame and of the phases and drifts.
uint64_t RecordedRunHash(const Options& o) {
    EngineState engine;
    Configure(engine, o);
    engine.Rng.Seed = 4242;
    DrawStartPhases(engine);
    engine.RebuildRequested = 1;
    TDIB image = FreshImage();
    for (int step = 0; step < 4; ++step) {
        AnimationStep(engine, image, FullScreenBase);
        ComposeFrame(engine, image);
    }
    uint64_t hash = ImageHash(image);
    for (int i = 0; i < 3; ++i) {
        hash = HashStep(hash, std::bit_cast<uint32_t>(engine.PhaseState.Phase[i]));
        hash = HashStep(hash, std::bit_cast<uint32_t>(engine.PhaseState.Drift[i]));
    }
    return hash;
}

constexpr uint64_t RecordedRunHashes[] = {0x8394d91dc2ae79a7ull, 0x3572879d632c5ed5ull,
                                          0x60dc5b606b1c3f31ull, 0x1f91ca34267b763cull};

}  // namespace

// The frames of the program as it was recorded, bit for bit (and on every system it runs on).
TEST(AnimationStep, FramesMatchTheRecordedOnes) {
    for (size_t i = 0; i < std::size(RecordedRuns); ++i) {
        EXPECT_EQ(RecordedRunHash(RecordedRuns[i]), RecordedRunHashes[i]) << "run " << i;
    }
}

// The frames do not depend on the precision or rounding that the calling thread's x87 unit was
// left with, from the start phases through the rebuild to the composed frame. The record and
// its workers are made while the foreign word is loaded (Linux threads inherit it).
TEST(AnimationStep, FramesDoNotDependOnTheCallersControlWord) {
    for (uint16_t word : ForeignControlWords) {
        for (size_t i = 0; i < std::size(RecordedRuns); ++i) {
            ScopedControlWord foreign(word);
            EXPECT_EQ(RecordedRunHash(RecordedRuns[i]), RecordedRunHashes[i])
                << "run " << i << ", control word " << std::hex << word;
        }
    }
}

// The phase advance is rounded to a float once, from extended precision: 1 + 2^-24 + 2^-60
// rounds up to the float after 1. Rounded to 53 bits first it would be the tie 1 + 2^-24 and
// go to the even 1. Speed 40970 and a drift of 16773121 * 2^-60 give exactly that sum (the
// product (2^12 + 1) * 16773121 is 2^36 + 1). Whatever word the caller's x87 unit holds, the
// phase, the tables and the frame come out as with the engine's own; one step of 309 rings
// with one segment turns that one bit of the phase into different table values.
TEST(AnimationStep, PhaseAdvanceRoundsOnceFromExtendedPrecision) {
    auto step = [](uint16_t word, float& phase) {
        ScopedControlWord caller(word);
        EngineState engine;
        Configure(engine,
                  {.Blur = 6, .Circle = 0, .Size = 9, .Segment = 1, .Vennora = 12, .Speed = 40970});
        SetPhases(engine, 1.0f, 2.0f, 3.0f);
        for (float& drift : engine.PhaseState.Drift) {
            drift = std::ldexp(16773121.0f, -60);
        }
        engine.RebuildRequested = 1;
        TDIB image = FreshImage();
        AnimationStep(engine, image, FullScreenBase);
        ComposeFrame(engine, image);
        phase = engine.PhaseState.Phase[0];
        uint64_t hash = ImageHash(image);
        for (const ZeroBuffer& table : engine.PatternTables) {
            for (int32_t i = 0; i < (engine.RingCount + 1) * TableColumns; ++i) {
                hash = HashStep(hash, static_cast<uint32_t>(table[static_cast<size_t>(i)]));
            }
        }
        return hash;
    };
    float enginePhase = 0.0f;
    const uint64_t engineStep = step(0x037F, enginePhase);
    EXPECT_EQ(enginePhase, std::nextafter(1.0f, 2.0f));
    for (uint16_t word : ForeignControlWords) {
        float phase = 0.0f;
        EXPECT_EQ(step(word, phase), engineStep) << std::hex << word;
        EXPECT_EQ(phase, enginePhase) << std::hex << word;
    }
}

namespace {

/// A step's options and the form whose geometry it uses.
struct HiddenRingsCase {
    Options Settings;
    BaseSize Base;
};

/// A record as a form starts it: fixed phases and seed, every ring kept or not.
void StartRecord(EngineState& engine, TDIB& image, const HiddenRingsCase& c, bool allRings) {
    engine.ComputeHiddenRings = allRings;
    Configure(engine, c.Settings);
    SetPhases(engine, 1.0f, 2.5f, 4.0f);
    engine.Rng.Seed = 4711;
    Seg(engine, image, c.Base);
}

std::string Describe(const HiddenRingsCase& c) {
    const Options& o = c.Settings;
    return "base " + std::to_string(c.Base.Width) + " Blur " + std::to_string(o.Blur) + " Circle " +
           std::to_string(o.Circle) + " Size " + std::to_string(o.Size) + " Segment " +
           std::to_string(o.Segment) + " pattern " + std::to_string(o.Vennora);
}

}  // namespace

TEST(AnimationStep, LeavingOutTheRingsPastTheImageChangesNoPixel) {
    const HiddenRingsCase cases[] = {
        {{.Blur = 10, .Circle = 0, .Size = 10000, .Segment = 1, .Vennora = 1}, FullScreenBase},
        {{.Blur = 10, .Circle = 0, .Size = 40, .Segment = 2, .Vennora = 2}, FullScreenBase},
        {{.Blur = 10, .Circle = 1, .Size = 40, .Segment = 5, .Vennora = 5}, FullScreenBase},
        {{.Blur = 1, .Circle = 0, .Size = 10000, .Segment = 12, .Vennora = 12}, FullScreenBase},
        {{.Blur = 10, .Circle = 0, .Size = 10000, .Segment = 12, .Vennora = 9}, FullScreenBase},
        {{.Blur = 1, .Circle = 1, .Size = 40, .Segment = 1, .Vennora = 7}, FullScreenBase},
        {{.Blur = 10, .Circle = 1, .Size = 10000, .Segment = 5, .Vennora = 3}, SettingsFormBase},
        {{.Blur = 10, .Circle = 0, .Size = 40, .Segment = 1, .Vennora = 11}, SettingsFormBase},
        {{.Blur = 1, .Circle = 0, .Size = 10000, .Segment = 5, .Vennora = 6}, SettingsFormBase},
        // Ordinary figures: the limit leaves every ring in.
        {{.Blur = 10, .Circle = 1, .Size = 17, .Segment = 12, .Vennora = 1}, FullScreenBase},
        {{.Blur = 7, .Circle = 1, .Size = 10, .Segment = 5, .Vennora = 4}, FullScreenBase},
        {{.Blur = 10, .Circle = 1, .Size = 17, .Segment = 2, .Vennora = 8}, SettingsFormBase},
    };
    for (const HiddenRingsCase& c : cases) {
        EngineState limited;
        EngineState every;
        TDIB limitedImage = FreshImage();
        TDIB everyImage = FreshImage();
        StartRecord(limited, limitedImage, c, false);
        StartRecord(every, everyImage, c, true);
        ASSERT_EQ(WorkingRingCount(every), every.RingCount);
        if (c.Settings.Size > 17) {
            EXPECT_LT(WorkingRingCount(limited), limited.RingCount) << Describe(c);
        } else {
            EXPECT_EQ(WorkingRingCount(limited), limited.RingCount) << Describe(c);
        }
        for (int step = 0; step < 2; ++step) {
            AnimationStep(limited, limitedImage, c.Base);
            AnimationStep(every, everyImage, c.Base);
            for (int p = 0; p < 3; ++p) {
                const int32_t* a = limited.ColorPlanes[p].Data();
                const int32_t* b = every.ColorPlanes[p].Data();
                const auto mismatch = std::mismatch(a, a + PlaneCells, b);
                ASSERT_EQ(mismatch.first, a + PlaneCells)
                    << Describe(c) << ", step " << step << ": colour " << p << " differs at cell "
                    << (mismatch.first - a);
            }
        }
    }
}

TEST(AnimationStep, RingsPastTheLimitAreNotComputed) {
    EngineState engine;
    // 800 x 600 and 214607 rings: rings up to 700 reach the image's corners.
    Configure(engine, {.Blur = 10, .Circle = 0, .Size = 10000, .Segment = 1, .Vennora = 1});
    SetPhases(engine, 1.0f, 2.0f, 3.0f);
    TDIB image = FreshImage();
    Seg(engine, image, FullScreenBase);
    ASSERT_EQ(engine.RingLimit, 701);
    // Past the last cell of ring 701, whose 4207 points run on over three rows.
    const size_t firstHidden = size_t{701} * TableColumns + 6 * 701 + 1;
    for (auto& table : engine.PatternTables) {
        std::fill(table.Data() + firstHidden, table.Data() + TableCapacity, -9);
    }
    AnimationStep(engine, image, FullScreenBase);
    for (const auto& table : engine.PatternTables) {
        EXPECT_EQ(std::count(table.Data() + firstHidden, table.Data() + TableCapacity, -9),
                  TableCapacity - static_cast<int64_t>(firstHidden));
    }
    EXPECT_EQ(engine.GeneratorRingLimit, NoRingLimit) << "other generator calls compute every ring";
    EXPECT_NE(engine.PatternTables[0][701 * TableColumns + 5], 0);
}

TEST(AnimationStep, AGeneratorCallAfterALimitedStepComputesEveryRing) {
    const Options hostile{.Blur = 10, .Circle = 0, .Size = 10000, .Segment = 12, .Vennora = 1};
    EngineState stepped;
    Configure(stepped, hostile);
    SetPhases(stepped, 1.0f, 2.0f, 3.0f);
    stepped.Settings.Speed = 0;
    TDIB image = FreshImage();
    Seg(stepped, image, FullScreenBase);
    AnimationStep(stepped, image, FullScreenBase);  // keeps point angles of rings up to 701
    RunGenerator(stepped, 1);

    EngineState fresh;
    Configure(fresh, hostile);
    SetPhases(fresh, 1.0f, 2.0f, 3.0f);
    fresh.RingCount = stepped.RingCount;
    RunGenerator(fresh, 1);
    for (int c = 0; c < 3; ++c) {
        const int32_t* a = stepped.PatternTables[c].Data();
        const int32_t* b = fresh.PatternTables[c].Data();
        const auto mismatch = std::mismatch(a, a + TableCapacity, b);
        EXPECT_EQ(mismatch.first - a, TableCapacity) << "colour " << c;
    }
}
