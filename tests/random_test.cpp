// The random generator: worked examples of the congruential step and the clock seeding.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/random.h"

namespace {

struct Draw {
    int32_t N;
    uint32_t SeedAfter;
    int32_t Result;
};

struct Sequence {
    uint32_t StartSeed;
    std::vector<Draw> Draws;
};

// seed := seed * 134775813 + 1 (mod 2^32); result := (seed * n) >> 32, worked out by hand.
const std::vector<Sequence> Sequences = {
    {0u, {{10, 1u, 0}, {10, 134775814u, 0}, {10, 3698175007u, 8}, {100, 870078620u, 20}}},
    {0xFFFFFFFFu, {{100, 4160191484u, 96}}},
    {12345u,
     {{11, 1655067934u, 4},
      {11, 1242767767u, 3},
      {1000000, 342459380u, 79735},
      {2147483647, 2377737157u, 1188868577}}},
    {86399999u, {{12, 3106359292u, 8}}},
};

TEST(Random, FollowsTheCongruentialFormula) {
    for (const Sequence& sequence : Sequences) {
        RandomGenerator generator{sequence.StartSeed};
        for (size_t i = 0; i < sequence.Draws.size(); ++i) {
            const Draw& draw = sequence.Draws[i];
            EXPECT_EQ(Random(generator, draw.N), draw.Result)
                << "start " << sequence.StartSeed << " draw " << i;
            EXPECT_EQ(generator.Seed, draw.SeedAfter)
                << "start " << sequence.StartSeed << " draw " << i;
        }
    }
}

TEST(Random, ReachesBothEndsOfTheRange) {
    // 1298181734 steps to 2^32 - 1, the largest seed, which gives n - 1; 649090867 steps to 0.
    for (int32_t n : {1, 2, 11, 2147483647}) {
        RandomGenerator top{1298181734u};
        EXPECT_EQ(Random(top, n), n - 1) << n;
        RandomGenerator bottom{649090867u};
        EXPECT_EQ(Random(bottom, n), 0) << n;
    }
}

uint32_t MillisecondsSinceMidnightNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<uint32_t>(ms % 86400000);
}

TEST(Randomize, SeedsWithMillisecondsSinceMidnightUtc) {
    // A read across midnight wraps; try again, it cannot wrap twice in a row.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RandomGenerator generator{0xDEADBEEFu};
        const uint32_t before = MillisecondsSinceMidnightNow();
        Randomize(generator);
        const uint32_t after = MillisecondsSinceMidnightNow();
        if (after < before) {
            continue;
        }
        EXPECT_GE(generator.Seed, before);
        EXPECT_LE(generator.Seed, after);
        return;
    }
    FAIL() << "the clock kept wrapping";
}

}  // namespace
