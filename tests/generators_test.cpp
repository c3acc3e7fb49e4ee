// Tests of the twelve pattern generators: worked examples, the frame they share, the flat table
// addressing, the table capacity and parallel evaluation.
#include "engine/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/envelope_cache.h"
#include "engine/pattern_kernels.h"
#include "engine/point_workers.h"
#include "tests/engine_test_support.h"

namespace {

constexpr int32_t Sentinel = -7;

void Configure(EngineState& state, int32_t rings, int32_t segment, float phi1, float phi2,
               float phi3) {
    state.RingCount = rings;
    state.Settings.Segment = segment;
    state.PhaseState.Phase[0] = phi1;
    state.PhaseState.Phase[1] = phi2;
    state.PhaseState.Phase[2] = phi3;
}

int32_t& Cell(EngineState& state, int channel, int64_t ring, int64_t point) {
    return state.PatternTables[channel][static_cast<size_t>(ring * TableColumns + point)];
}

/// Fills the first `cells` cells of the three tables with Sentinel.
void FillSentinel(EngineState& state, int64_t cells) {
    for (int c = 0; c < 3; ++c) {
        for (int64_t i = 0; i < cells; ++i) {
            state.PatternTables[c][static_cast<size_t>(i)] = Sentinel;
        }
    }
}

/// nearest(6p / S) with halves to even, by integer arithmetic.
int32_t LastPointOf(int32_t ring, int32_t segment) {
    int32_t quotient = 6 * ring / segment;
    int32_t twiceRemainder = 2 * (6 * ring % segment);
    if (twiceRemainder > segment || (twiceRemainder == segment && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

struct WorkedExample {
    int32_t Pattern;
    int32_t Segment;
    std::vector<int32_t> Expected[2][3];  // [ring 1, ring 2][red, green, blue]
};

const WorkedExample WorkedExamples[] = {
    {1,
     1,
     {{{0, 59, 0, 106, 178, 0, 0}, {0, 70, 122, 140, 122, 70, 0}, {0, 7, 127, 5, 160, 106, 0}},
      {{0, 57, 3, 22, 57, 0, 46, 122, 122, 45, 0, 14, 0},
       {0, 40, 18, 149, 118, 35, 37, 35, 32, 26, 18, 9, 0},
       {0, 1, 7, 73, 146, 204, 235, 210, 81, 3, 13, 22, 0}}}},
    {12,
     2,
     {{{0, 172, 26, 0}, {0, 81, 81, 0}, {0, 173, 167, 0}},
      {{0, 30, 140, 139, 110, 12, 0},
       {0, 81, 111, 163, 141, 81, 0},
       {0, 10, 62, 168, 145, 72, 0}}}},
};

TEST(GeneratorWorkedExamples, ReproduceExactly) {
    for (const WorkedExample& example : WorkedExamples) {
        SCOPED_TRACE("pattern " + std::to_string(example.Pattern));
        EngineState state;
        Configure(state, 2, example.Segment, 1.0f, 2.0f, 3.0f);
        RunGenerator(state, example.Pattern);
        for (int ring = 1; ring <= 2; ++ring) {
            for (int c = 0; c < 3; ++c) {
                std::vector<int32_t> actual;
                for (size_t k = 0; k < example.Expected[ring - 1][c].size(); ++k) {
                    actual.push_back(Cell(state, c, ring, static_cast<int64_t>(k)));
                }
                EXPECT_EQ(actual, example.Expected[ring - 1][c])
                    << "ring " << ring << " channel " << c;
            }
        }
    }
}

TEST(GeneratorChoice, PatternOutsideOneToTwelveRunsNone) {
    for (int32_t pattern : {0, 13, -1, INT32_MAX}) {
        EngineState state;
        Configure(state, 5, 3, 1.0f, 2.0f, 3.0f);
        FillSentinel(state, 7 * TableColumns);
        RunGenerator(state, pattern);
        for (int c = 0; c < 3; ++c) {
            for (int64_t i = 0; i < 7 * TableColumns; ++i) {
                ASSERT_EQ(state.PatternTables[c][static_cast<size_t>(i)], Sentinel) << pattern;
            }
        }
    }
}

class GeneratorContract : public testing::TestWithParam<int32_t> {};

/// Phase sets within the range the drift keeps them in, including its ends.
const float PhaseSets[][3] = {{1.0f, 2.0f, 3.0f}, {-0.9f, 6.3f, 0.0f}, {5.5f, 0.01f, 3.3f}};

TEST_P(GeneratorContract, WritesOnlyTheArcsOfRingsOneToNWithNonNegativeValues) {
    const int32_t rings = 24;
    const int64_t cells = int64_t{rings + 2} * TableColumns;
    for (int32_t segment : {1, 4, 7, 8, 12}) {
        EngineState state;
        FillSentinel(state, cells);
        for (const auto& phases : PhaseSets) {
            Configure(state, rings, segment, phases[0], phases[1], phases[2]);
            RunGenerator(state, GetParam());
        }
        for (int64_t ring = 0; ring < rings + 2; ++ring) {
            int32_t last = ring >= 1 && ring <= rings ? LastPointOf(int32_t(ring), segment) : -1;
            for (int64_t k = 0; k < TableColumns; ++k) {
                for (int c = 0; c < 3; ++c) {
                    int32_t value = Cell(state, c, ring, k);
                    if (k <= last) {
                        ASSERT_GE(value, 0) << "segment " << segment << " [" << ring << "][" << k
                                            << "] channel " << c;
                    } else {
                        ASSERT_EQ(value, Sentinel) << "segment " << segment << " [" << ring << "]["
                                                   << k << "] channel " << c;
                    }
                }
            }
        }
    }
}

TEST_P(GeneratorContract, PointCountsRoundHalvesToEven) {
    struct Case {
        int32_t Segment, Ring, Points;
    };
    const Case cases[] = {{4, 1, 3},  {4, 3, 5},  {8, 2, 3}, {8, 6, 5},
                          {12, 1, 1}, {12, 3, 3}, {12, 5, 3}};
    for (const Case& c : cases) {
        EngineState state;
        FillSentinel(state, 8 * TableColumns);
        Configure(state, 6, c.Segment, 1.0f, 2.0f, 3.0f);
        RunGenerator(state, GetParam());
        EXPECT_GE(Cell(state, 0, c.Ring, c.Points - 1), 0) << c.Segment << "/" << c.Ring;
        EXPECT_EQ(Cell(state, 0, c.Ring, c.Points), Sentinel) << c.Segment << "/" << c.Ring;
    }
}

TEST_P(GeneratorContract, NonPositiveRingCountOrSegmentWritesNothing) {
    struct Case {
        int32_t Rings, Segment;
    };
    for (Case c : {Case{0, 3}, Case{-1, 3}, Case{INT32_MIN, 1}, Case{10, 0}, Case{10, -3}}) {
        EngineState state;
        FillSentinel(state, 12 * TableColumns);
        Configure(state, c.Rings, c.Segment, 1.0f, 2.0f, 3.0f);
        RunGenerator(state, GetParam());
        for (int ch = 0; ch < 3; ++ch) {
            for (int64_t i = 0; i < 12 * TableColumns; ++i) {
                ASSERT_EQ(state.PatternTables[ch][static_cast<size_t>(i)], Sentinel)
                    << c.Rings << " rings, segment " << c.Segment;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, GeneratorContract, testing::Range(1, 13));

// A generator called directly guards Segment < 1 as well (no division by zero).
TEST(GeneratorFrame, DirectCallWithSegmentZeroWritesNothing) {
    EngineState state;
    FillSentinel(state, 4 * TableColumns);
    Configure(state, 2, 0, 1.0f, 2.0f, 3.0f);
    Generator10(state);
    EXPECT_EQ(Cell(state, 0, 1, 0), Sentinel);
    EXPECT_EQ(Cell(state, 2, 2, 0), Sentinel);
}

// Point 0 of a pattern that reads point k − 1 takes the cell before [p − 1][0], which is
// [p − 2][1600]. The envelope is about 0 at point 0, so only the additive cos² term of
// pattern 6, and pattern 7's square of a large phase term, let that read show.
TEST(GeneratorFrame, PointZeroReadsTheLastCellOfTheRingBeforeThePreviousOne) {
    struct Case {
        int32_t Pattern;
        float Phi1, Phi2, Phi3;
    };
    for (Case c : {Case{6, 1.0f, 0.0f, 3.0f}, Case{7, 2000.0f, 0.0f, 2000.0f}}) {
        for (int32_t ring : {2, 3}) {
            EngineState plain;
            EngineState planted;
            for (EngineState* state : {&plain, &planted}) {
                Configure(*state, 4, 4, c.Phi1, c.Phi2, c.Phi3);
            }
            for (int ch = 0; ch < 3; ++ch) {
                Cell(planted, ch, ring - 2, 1600) = 785;
            }
            RunGenerator(plain, c.Pattern);
            RunGenerator(planted, c.Pattern);
            bool changed = false;
            for (int ch = 0; ch < 3; ++ch) {
                changed |= Cell(plain, ch, ring, 0) != Cell(planted, ch, ring, 0);
            }
            EXPECT_TRUE(changed) << "pattern " << c.Pattern << " ring " << ring;
        }
    }
}

// Hand-edited settings: a ring count far beyond the tables stops at their end. The rings are
// cut at TableCapacity (ASan checks that nothing past it is touched) and the last cell is
// written; patterns 1 and 2 cover both kinds of previous-ring reads.
TEST(GeneratorFrame, HugeRingCountStopsAtTheTableCapacity) {
    for (int32_t pattern : {1, 2}) {
        EngineState state;
        for (int c = 0; c < 3; ++c) {
            state.PatternTables[c][TableCapacity - 1] = Sentinel;
        }
        Configure(state, INT32_MAX, 8, 1.0f, 2.0f, 3.0f);
        RunGenerator(state, pattern);
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(state.PatternTables[c][TableCapacity - 1], 0) << pattern;
        }
    }
}

/// Three zeroed tables of `cells` cells each, in the record's layout.
struct OwnTables {
    explicit OwnTables(int64_t cells) : Cells(cells) {
        for (auto& table : Tables) {
            table.assign(static_cast<size_t>(cells), 0);
        }
    }
    TableSet View() { return {{Tables[0].data(), Tables[1].data(), Tables[2].data()}, Cells}; }
    int64_t Cells;
    std::vector<int32_t> Tables[3];
};

// Tables larger than the record's keep its layout and rules: every cell that both hold once a
// call is done is the same, also in rows where rings past 1067 (four segments) spill into the
// next row; the larger tables go on past ring 1829, and nothing past their end is touched (ASan).
TEST(GeneratorFrame, LargerTablesHoldWhatTheRecordsHoldAndTheRingsBeyond) {
    for (int32_t pattern : {2, 5}) {
        EngineState state;
        const int32_t rings = 1900;
        const int64_t cells = int64_t{rings} * TableColumns + LastPointOf(rings, 4) + 1;
        OwnTables own(cells);
        Configure(state, rings, 4, 1.0f, 2.0f, 3.0f);
        RunGenerator(state, pattern);
        RunGenerator(state, pattern, own.View());
        // Ring 1830 is the first that the record's tables cannot start.
        const int64_t shared = 1830 * int64_t{TableColumns};
        for (int c = 0; c < 3; ++c) {
            for (int64_t i = 0; i < shared; ++i) {
                ASSERT_EQ(own.Tables[c][size_t(i)], state.PatternTables[c][size_t(i)])
                    << "pattern " << pattern << " channel " << c << " cell " << i;
            }
        }
        // The envelope falls to 0 at the outermost ring; ring 1850 is well lit.
        const int32_t* beyond = own.Tables[1].data() + 1850 * int64_t{TableColumns};
        EXPECT_GT(std::count_if(beyond, beyond + LastPointOf(1850, 4) + 1,
                                [](int32_t v) { return v != 0; }),
                  1000)
            << "rings past 1829 were computed";
    }
}

class GeneratorParallel : public testing::TestWithParam<int32_t> {};

// With one segment, rings from 267 on pass 1601 points and read cells the same ring wrote
// earlier: evaluating the points in parallel must give the tables of the sequential order.
TEST_P(GeneratorParallel, MatchesSequentialOrderBitForBit) {
    EngineState parallel;
    EngineState sequential;
    sequential.Workers->Parallel = false;
    const float phaseSets[][3] = {{1.0f, 2.0f, 3.0f}, {4.1f, 0.3f, 5.9f}};
    for (EngineState* state : {&parallel, &sequential}) {
        for (const auto& phases : phaseSets) {
            Configure(*state, 300, 1, phases[0], phases[1], phases[2]);
            RunGenerator(*state, GetParam());
        }
    }
    const int64_t cells = 301 * int64_t{TableColumns} + 1801;
    for (int c = 0; c < 3; ++c) {
        for (int64_t i = 0; i < cells; ++i) {
            ASSERT_EQ(parallel.PatternTables[c][size_t(i)], sequential.PatternTables[c][size_t(i)])
                << "channel " << c << " cell " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SeveralPatterns, GeneratorParallel, testing::Values(1, 2, 4, 8, 12));

// With rings that fit in a table row, two threads run rings side by side, each point waiting
// for the cells of the ring before: the tables must be those of the sequential order, also
// where a ring reads cells beyond the last point of the ring before that an earlier call left.
TEST(GeneratorPipeline, MatchesSequentialOrderBitForBit) {
    struct Call {
        int32_t Rings, Segment;
        float Phi1, Phi2, Phi3;
    };
    const Call calls[] = {{40, 1, 0.7f, 1.9f, 2.2f},
                          {375, 5, 1.0f, 2.0f, 3.0f},
                          {375, 5, 4.1f, 0.3f, 5.9f},
                          {120, 2, 2.5f, 5.1f, 0.4f}};
    for (int32_t pattern : {1, 2, 6, 9, 12}) {
        EngineState pipelined;
        pipelined.Workers = std::make_unique<PointWorkers>(2);
        EngineState sequential;
        sequential.Workers->Parallel = false;
        for (const Call& call : calls) {
            for (EngineState* state : {&pipelined, &sequential}) {
                Configure(*state, call.Rings, call.Segment, call.Phi1, call.Phi2, call.Phi3);
                RunGenerator(*state, pattern);
            }
            const int64_t cells = 376 * int64_t{TableColumns};
            for (int c = 0; c < 3; ++c) {
                for (int64_t i = 0; i < cells; ++i) {
                    ASSERT_EQ(pipelined.PatternTables[c][size_t(i)],
                              sequential.PatternTables[c][size_t(i)])
                        << "pattern " << pattern << " rings " << call.Rings << " channel " << c
                        << " cell " << i;
                }
            }
        }
    }
}

// The angles and envelopes kept between calls serve only the ring and segment counts they were
// computed for: changing either, a pattern whose angles follow φ1 (3), and a cache too small
// for the call all give the tables of a record without the cache.
TEST(GeneratorEnvelopeCache, GivesTheTablesOfAnUncachedRun) {
    struct Call {
        int32_t Pattern, Rings, Segment;
    };
    const Call calls[] = {{1, 40, 3},  {1, 40, 3},  {5, 40, 3}, {3, 40, 3},
                          {12, 40, 3}, {12, 41, 3}, {2, 41, 4}, {9, 40, 3},
                          {10, 60, 1}, {10, 60, 1}, {4, 60, 1}, {4, 40, 3}};
    EngineState cached;
    EngineState uncached;
    uncached.Envelopes.reset();
    EngineState small;
    small.Envelopes = std::make_unique<EnvelopeCache>(3000);
    float phase = 0.5f;
    for (const Call& call : calls) {
        phase += 0.37f;
        for (EngineState* state : {&cached, &uncached, &small}) {
            Configure(*state, call.Rings, call.Segment, phase, 2.0f * phase, 6.0f - phase);
            RunGenerator(*state, call.Pattern);
        }
        const int64_t cells = int64_t{call.Rings + 1} * TableColumns;
        for (int c = 0; c < 3; ++c) {
            for (int64_t i = 0; i < cells; ++i) {
                ASSERT_EQ(cached.PatternTables[c][size_t(i)], uncached.PatternTables[c][size_t(i)])
                    << "pattern " << call.Pattern << " channel " << c << " cell " << i;
                ASSERT_EQ(small.PatternTables[c][size_t(i)], uncached.PatternTables[c][size_t(i)])
                    << "pattern " << call.Pattern << " channel " << c << " cell " << i;
            }
        }
    }
}

class GeneratorKernels : public testing::TestWithParam<const PatternKernels*> {};

// Each vector kernel this processor runs against the processor's sine and cosine throughout:
// every table bit the same, for every pattern, with one segment and seven, with phases at the
// ends of their range, and after pattern 7 left large values behind (large arguments in the
// patterns after it, some past the kernels' range). The counts show that the kernel did the
// work and left only a few values to the exact evaluation.
TEST_P(GeneratorKernels, GiveTheTablesOfTheProcessorsSineAndCosine) {
    struct Call {
        int32_t Pattern, Rings, Segment;
        float Phi1, Phi2, Phi3;
    };
    for (int32_t pattern = 1; pattern <= 12; ++pattern) {
        const Call calls[] = {{7, 60, 1, 5.5f, 6.1f, 0.2f},
                              {pattern, 120, 1, 1.1f, 2.2f, 3.3f},
                              {pattern, 80, 7, 6.28f, 0.0f, 3.14f},
                              {pattern, 50, 3, -0.09f, 6.37f, 0.01f}};
        EngineState fast;
        fast.Kernels = GetParam();
        EngineState exact;
        exact.Evaluation = TrigEvaluation::Exact;
        for (const Call& call : calls) {
            for (EngineState* state : {&fast, &exact}) {
                Configure(*state, call.Rings, call.Segment, call.Phi1, call.Phi2, call.Phi3);
                RunGenerator(*state, call.Pattern);
            }
            const int64_t cells = int64_t{call.Rings + 1} * TableColumns;
            for (int c = 0; c < 3; ++c) {
                for (int64_t i = 0; i < cells; ++i) {
                    ASSERT_EQ(fast.PatternTables[c][size_t(i)], exact.PatternTables[c][size_t(i)])
                        << "pattern " << call.Pattern << " channel " << c << " cell " << i;
                }
            }
        }
        EXPECT_EQ(exact.Counts.Values, 0) << "the exact evaluation counts nothing";
        EXPECT_GT(fast.Counts.Values, 20000) << "pattern " << pattern;
        EXPECT_LT(fast.Counts.Fallbacks * 100, fast.Counts.Values) << "pattern " << pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(Supported, GeneratorKernels, testing::ValuesIn(SupportedKernels()),
                         [](const testing::TestParamInfo<const PatternKernels*>& info) {
                             return std::string(info.param->Name);
                         });

/// FNV-1a over the first `cells` cells of the three tables.
uint64_t TablesHash(const EngineState& state, int64_t cells) {
    uint64_t hash = HashStart;
    for (int c = 0; c < 3; ++c) {
        for (int64_t i = 0; i < cells; ++i) {
            hash = HashStep(hash, static_cast<uint32_t>(state.PatternTables[c][size_t(i)]));
        }
    }
    return hash;
}

/// Recorded from the first version of the frame, which evaluated every point in order with no
/// cache and no memo, for the calls of RegressionRun.
constexpr uint64_t RecordedTables[12] = {
    0xb23138cdf011e024ull, 0x029c047ab3822aaeull, 0x16b47767a1ad9edfull, 0xd2e8342f53056b9cull,
    0x4340337316085aa6ull, 0xe1b389b1ca124908ull, 0xdedbb66a9aa990b2ull, 0xcd87f5270007c709ull,
    0x416b2d1d0da81b43ull, 0x34358da52847f41dull, 0xe31b075bfcdf5137ull, 0x559774bad031639cull};

/// Two calls of 70 rings with one segment (stale cells, large feedback values in patterns 6 and
/// 7), then one of 50 rings with 7 segments; the hash of the tables they leave.
uint64_t RegressionRun(EngineState& state, int32_t pattern) {
    Configure(state, 70, 1, 1.1f, 2.2f, 3.3f);
    RunGenerator(state, pattern);
    Configure(state, 70, 1, 4.0f, 0.5f, 6.2f);
    RunGenerator(state, pattern);
    state.RingCount = 50;
    state.Settings.Segment = 7;
    RunGenerator(state, pattern);
    return TablesHash(state, 71 * int64_t{TableColumns});
}

// Faster evaluation must leave every table bit unchanged.
TEST(GeneratorRegression, TablesOfAllPatternsMatchTheRecordedOnes) {
    for (int32_t pattern = 1; pattern <= 12; ++pattern) {
        EngineState state;
        EXPECT_EQ(RegressionRun(state, pattern), RecordedTables[pattern - 1])
            << "pattern " << pattern;
    }
}

// The tables do not depend on the precision or rounding that the calling thread's x87 unit was
// left with. The record and its workers are made while the foreign word is loaded, so worker
// threads that inherit the word (as on Linux) start with it too.
TEST(GeneratorRegression, TablesDoNotDependOnTheCallersControlWord) {
    for (uint16_t word : ForeignControlWords) {
        for (int32_t pattern = 1; pattern <= 12; ++pattern) {
            ScopedControlWord foreign(word);
            ScopedSseControl foreignSse(ForeignSseControl);
            EngineState state;
            // Two threads run rings side by side, three share out the points of each ring.
            state.Workers = std::make_unique<PointWorkers>(2 + pattern % 2);
            EXPECT_EQ(RegressionRun(state, pattern), RecordedTables[pattern - 1])
                << "pattern " << pattern << ", control word " << std::hex << word;
        }
    }
}

}  // namespace
