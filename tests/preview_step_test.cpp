// Tests of the preview's step: ring and point counts, table values, the drift draws and bounces,
// the placement of points off the picture and the clipping of large windows.
#include "preview/preview_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/numeric.h"

namespace {

// -1 lies outside the 0..200 range of written values, so a cell still holding it was never
// written.
constexpr int32_t Untouched = -1;

size_t Cell(int32_t row, int32_t column) {
    return size_t(row) * PreviewSide + size_t(column);
}

// Every cell of all three tables and planes starts as Untouched, so later checks can tell written
// cells from unwritten ones.
std::unique_ptr<PreviewState> PoisonedState() {
    auto state = std::make_unique<PreviewState>();
    for (int c = 0; c < 3; ++c) {
        std::fill_n(state->PreviewPlanes[c].Data(), PreviewCells, Untouched);
        std::fill_n(state->PreviewTables[c].Data(), PreviewCells, Untouched);
    }
    return state;
}

/// Points written in ring r of the red table; they must form a prefix of the row.
int32_t WrittenPoints(const PreviewState& state, int32_t ring) {
    int32_t count = 0;
    // Counts the leading written cells of the ring's row in table 0. The loop below then requires
    // every later cell to be unwritten, so the written cells must form a prefix.
    while (count < PreviewSide && state.PreviewTables[0][Cell(ring, count)] != Untouched) {
        ++count;
    }
    for (int32_t k = count; k < PreviewSide; ++k) {
        EXPECT_EQ(state.PreviewTables[0][Cell(ring, k)], Untouched) << "ring " << ring;
    }
    return count;
}

// Ring r holds lround(6r/7) + 1 points. For ring 35, 6 · 35 / 7 = 30, giving points 0..30, which
// is 31 points. Ring 0 and rings past the count hold none.
TEST(PreviewStep, RingsAndPointsFollowTheWindowHeight) {
    auto state = PoisonedState();
    SetPreviewSize(*state, 152, 112);
    PhaseState phases;
    RandomGenerator rng{1234};
    PreviewStep(*state, phases, rng);

    EXPECT_EQ(state->PreviewRings, 70);
    const struct {
        int32_t Ring, Points;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {7, 7}, {35, 31}, {69, 60}, {70, 61}, {71, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(WrittenPoints(*state, c.Ring), c.Points) << "ring " << c.Ring;
    }
}

TEST(PreviewStep, TableAndPlaneValuesStayWithin0To200) {
    // The starts include phases near a full turn with a positive drift and near zero with a
    // negative one, so the five steps pass through bounces.
    const PhaseState starts[] = {
        {},
        {{6.28f, 6.2f, 6.1f}, {0.09f, 0.08f, 0.07f}},
        {{0.01f, -0.05f, 3.0f}, {-0.1f, 0.02f, -0.03f}},
        {{1.0f, 2.0f, 3.0f}, {0.001f, 0.05f, -0.02f}},
    };
    for (const PhaseState& start : starts) {
        auto state = PoisonedState();
        SetPreviewSize(*state, 501, 501);
        PhaseState phases = start;
        RandomGenerator rng{99};
        for (int step = 0; step < 5; ++step) {
            PreviewStep(*state, phases, rng);
        }
        for (int c = 0; c < 3; ++c) {
            for (size_t i = 0; i < PreviewCells; ++i) {
                for (const ZeroBuffer* buffer :
                     {&state->PreviewTables[c], &state->PreviewPlanes[c]}) {
                    const int32_t v = (*buffer)[i];
                    // ASSERT stops at the first value out of range instead of reporting every
                    // cell.
                    ASSERT_TRUE(v == Untouched || (v >= 0 && v <= 200)) << "value " << v;
                }
            }
        }
    }
}

/// A seed whose first three pairs of draws give one zero, one positive and one negative drift.
uint32_t SeedWithAllDriftKinds() {
    // Tries seeds from 1 upward and returns the first whose draw pairs compare equal, greater and
    // smaller, in that order.
    for (uint32_t seed = 1;; ++seed) {
        RandomGenerator g{seed};
        int signs[3];
        for (int& sign : signs) {
            const int32_t a = Random(g, 100);
            const int32_t b = Random(g, 100);
            // The two comparisons give -1, 0 or 1, the sign of a - b.
            sign = (a > b) - (a < b);
        }
        if (signs[0] == 0 && signs[1] > 0 && signs[2] < 0) {
            return seed;
        }
    }
}

// From a default PhaseState the step draws two values per phase, in phase order. Each drift is the
// first draw over 1000 minus the second, and is added to its phase. A phase left at zero or below
// then draws once more for a positive drift.
TEST(PreviewStep, FirstStepDrawsEveryDriftThenBouncesThePhasesAtRest) {
    const uint32_t seed = SeedWithAllDriftKinds();
    RandomGenerator expected{seed};
    int32_t draws[6];
    for (int32_t& draw : draws) {
        draw = Random(expected, 100);
    }
    // Phase 0 stays at 0 and phase 2 goes negative: both bounce, in that order.
    const int32_t bounce0 = Random(expected, 100);
    const int32_t bounce2 = Random(expected, 100);

    auto state = std::make_unique<PreviewState>();
    SetPreviewSize(*state, 152, 112);
    PhaseState phases;
    RandomGenerator rng{seed};
    PreviewStep(*state, phases, rng);

    // Equal seeds prove that exactly eight draws were taken: six for the drifts and two for the
    // bounces.
    EXPECT_EQ(rng.Seed, expected.Seed) << "eight draws in all";
    EXPECT_EQ(phases.Phase[0], 0.0f);
    // Expected values are formed in long double and narrowed to float, so an exact comparison is
    // possible.
    EXPECT_EQ(phases.Drift[0], static_cast<float>(0.001L + bounce0 / 1000.0L));
    EXPECT_GT(phases.Drift[0], 0.0f);
    // Phase 1 starts at zero and gets the positive drift, so after one step the phase equals the
    // drift and needs no bounce.
    const float drift1 = static_cast<float>(draws[2] / 1000.0L - draws[3] / 1000.0L);
    EXPECT_EQ(phases.Phase[1], drift1);
    EXPECT_EQ(phases.Drift[1], drift1);
    EXPECT_EQ(phases.Phase[2], static_cast<float>(draws[4] / 1000.0L - draws[5] / 1000.0L));
    EXPECT_EQ(phases.Drift[2], static_cast<float>(0.001L + bounce2 / 1000.0L));
}

// A phase that steps past a full turn gets a new drift of -0.001 minus a draw over 1000. One that
// steps to zero or below gets 0.001 plus a draw. For example 0.01 - 0.01 = 0 still bounces.
TEST(PreviewStep, PhasesBounceBackIntoTheTurn) {
    const struct {
        float Phase, Drift;
        int Expected;  // sign of the drift after the step, 0: unchanged
    } cases[] = {
        {6.28f, 0.01f, -1}, {6.2831853f, 0.0001f, -1}, {0.005f, -0.01f, 1},
        {0.01f, -0.01f, 1}, {1.0f, 0.05f, 0},          {6.0f, -0.05f, 0},
    };
    for (const auto& c : cases) {
        auto state = std::make_unique<PreviewState>();
        PhaseState phases{{c.Phase, c.Phase, c.Phase}, {c.Drift, c.Drift, c.Drift}};
        RandomGenerator rng{7};
        RandomGenerator expected{7};
        PreviewStep(*state, phases, rng);
        for (int i = 0; i < 3; ++i) {
            if (c.Expected == 0) {
                EXPECT_EQ(phases.Drift[i], c.Drift);
                continue;
            }
            // The expected generator draws one value per bounced phase, in the order 0, 1, 2,
            // matching the step's draws.
            const Extended fresh = Random(expected, 100) / 1000.0L;
            const float drift =
                static_cast<float>(c.Expected < 0 ? -0.001L - fresh : 0.001L + fresh);
            EXPECT_EQ(phases.Drift[i], drift) << "phase " << c.Phase << " drift " << c.Drift;
        }
        // Bounced cases take exactly three draws, and unchanged ones take none.
        EXPECT_EQ(rng.Seed, expected.Seed);
    }
}

/// The pattern at one point, written out with the standard library's functions.
int32_t ReferenceValue(const PhaseState& p, int32_t rings, int32_t ring, int32_t point, int c) {
    const long double pi = 3.14159265358979323846264338327950288L;
    // d is the ring's share of a half turn. For ring 35 of 70 that is π/2.
    const long double d = ring * pi / rings;
    long double theta = -pi / 7;
    // The angle is accumulated point by point, not multiplied, so its rounding follows a running
    // sum.
    for (int32_t k = 0; k < point; ++k) {
        theta += pi / (3 * ring + p.Phase[0]);
    }
    // d/2 stays within 0..π/2, but its cosine at the last ring can round slightly below zero.
    // Clamping keeps the square root from returning NaN.
    const long double g = std::cos(7 * theta / 2) * std::sqrt(std::max(0.0L, std::cos(d / 2)));
    const long double a = std::pow(std::sin(theta * (3 + p.Phase[0] + p.Phase[1])), 3);
    const long double inner = std::pow(std::sin(d + p.Phase[c]), 2);
    // Since |g| ≤ 1 and the squared sine ≤ 1, the value stays within -200..200.
    const long double value = 200 * g * std::pow(std::sin(a - (5 + p.Phase[c]) * inner), 2);
    // g can be negative, so the rounded value is made positive, which keeps every result within
    // 0..200.
    return static_cast<int32_t>(std::fabs(std::nearbyint(value)));
}

TEST(PreviewStep, TablesFollowTheSevenSegmentPattern) {
    auto state = std::make_unique<PreviewState>();
    SetPreviewSize(*state, 152, 112);
    PhaseState phases{{0.4f, 1.3f, 2.2f}, {0.01f, -0.02f, 0.03f}};
    RandomGenerator rng{5};
    PreviewStep(*state, phases, rng);

    int32_t mismatches = 0;
    int32_t nonZero = 0;
    for (int32_t r = 1; r <= 70; ++r) {
        // The upper bound lround(6r/7) is the last point written in ring r, matching the counts
        // tested above.
        for (int32_t k = 0; k <= std::lround(6.0 * r / 7); ++k) {
            for (int c = 0; c < 3; ++c) {
                const int32_t value = state->PreviewTables[c][Cell(r, k)];
                const int32_t reference = ReferenceValue(phases, 70, r, k, c);
                // A difference of more than one fails at once. Differences of exactly one are
                // counted against the small allowance below.
                ASSERT_LE(std::abs(value - reference), 1) << "ring " << r << " point " << k;
                mismatches += value != reference;
                nonZero += value != 0;
            }
        }
    }
    // Rounding of the angle sums may tip a value that sits on a half; only a few may differ.
    EXPECT_LE(mismatches, 3);
    // Requiring many nonzero values stops all-zero tables from passing the comparison.
    EXPECT_GT(nonZero, 1000);
}

/// Whether any cell of row 0, of column 0, or past the picture was written.
struct Hits {
    // Set when any written cell of plane 0 lies in row 0, in column 0, or outside the given width
    // and height.
    bool Row0, Column0, Outside;
};

// Only plane 0 is scanned. A cell counts as written when it no longer holds Untouched.
Hits WrittenCells(const PreviewState& state, int32_t width, int32_t height) {
    Hits hits{false, false, false};
    for (int32_t y = 0; y < PreviewSide; ++y) {
        for (int32_t x = 0; x < PreviewSide; ++x) {
            if (state.PreviewPlanes[0][Cell(y, x)] == Untouched) {
                continue;
            }
            hits.Row0 |= y == 0;
            hits.Column0 |= x == 0;
            hits.Outside |= x >= width || y >= height;
        }
    }
    return hits;
}

TEST(PreviewStep, PointsOffThePictureLandInRowOrColumnZero) {
    const struct {
        int32_t Width, Height;
        bool Row0, Column0;
    } cases[] = {
        {152, 112, false, false},  // the figure fits
        {30, 112, false, true},    // too narrow: columns off the picture go to column 0
        {152, 1, true, false},     // one row: every point lands in row 0
        {1, 1, true, true},        // a single pixel collects everything
        {0, 0, false, false},      // no rings at all
    };
    for (const auto& c : cases) {
        auto state = PoisonedState();
        SetPreviewSize(*state, c.Width, c.Height);
        PhaseState phases;
        RandomGenerator rng{3};
        PreviewStep(*state, phases, rng);
        // For 0 x 0 the bound of 1 leaves only cell 0,0 inside, and a write there would still show
        // through the Row0 and Column0 expectations.
        const Hits hits = WrittenCells(*state, std::max(c.Width, 1), std::max(c.Height, 1));
        EXPECT_EQ(hits.Row0, c.Row0) << c.Width << " x " << c.Height;
        EXPECT_EQ(hits.Column0, c.Column0) << c.Width << " x " << c.Height;
        EXPECT_FALSE(hits.Outside) << c.Width << " x " << c.Height;
    }
}

// Runs a 501 x 501 reference with seed 11. Larger sizes, whether clipped by SetPreviewSize or set
// by hand and clipped inside the step, must give the same 313 rings and identical planes.
TEST(PreviewStep, LargeWindowsAreClippedToThePlanes) {
    auto reference = PoisonedState();
    SetPreviewSize(*reference, 501, 501);
    PhaseState referencePhases;
    RandomGenerator referenceRng{11};
    PreviewStep(*reference, referencePhases, referenceRng);
    EXPECT_EQ(reference->PreviewRings, 313);

    const struct {
        int32_t Width, Height;
        bool ThroughSetSize;
    } cases[] = {{900, 1200, true}, {502, 501, true}, {5000, 3000, false}, {501, 100000, false}};
    for (const auto& c : cases) {
        auto state = PoisonedState();
        if (c.ThroughSetSize) {
            SetPreviewSize(*state, c.Width, c.Height);
            EXPECT_EQ(state->PreviewWidth, 501);
            EXPECT_EQ(state->PreviewHeight, 501);
        } else {
            state->PreviewWidth = c.Width;
            state->PreviewHeight = c.Height;
        }
        PhaseState phases;
        RandomGenerator rng{11};
        PreviewStep(*state, phases, rng);
        EXPECT_EQ(state->PreviewRings, 313);
        for (int ch = 0; ch < 3; ++ch) {
            // Compares every cell of each plane, including the unwritten -1 cells, so any write
            // past the clipped area would show.
            ASSERT_TRUE(std::equal(state->PreviewPlanes[ch].Data(),
                                   state->PreviewPlanes[ch].Data() + PreviewCells,
                                   reference->PreviewPlanes[ch].Data()))
                << c.Width << " x " << c.Height;
        }
    }
}

}  // namespace
