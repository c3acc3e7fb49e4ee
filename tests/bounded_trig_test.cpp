// The fast sines and cosines with a bound: the bound holds against the processor's own, and a
// rounding is taken from the fast value only when every value within the bound rounds alike.
#include "engine/bounded_trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Arguments of every kind the formulas meet: small, near multiples of π/2 (where the sine's
// relative error is largest), large sums of feedback values, and far out.
TEST(BoundedTrig, BoundHoldsAgainstTheProcessorsSineAndCosine) {
    int checked = 0;
    for (Extended x = -40.0L; x < 40.0L; x += 0.0137L) {
        for (Extended y : {x, x * 1000.0L, x * 1.0e6L, Pi / 2 * std::round(x) + x * 1e-12L}) {
            const Bounded sin = FastTrig::Sin(y);
            const Bounded cos = FastTrig::Cos(y);
            ASSERT_LE(std::fabs(sin.V - Sin(y)), sin.E) << static_cast<double>(y);
            ASSERT_LE(std::fabs(cos.V - Cos(y)), cos.E) << static_cast<double>(y);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20000);
}

// An argument with a bound of its own: the result's bound covers every argument within it.
TEST(BoundedTrig, ArgumentBoundsPassIntoTheResult) {
    const Bounded x{1.25L, 1e-9L};
    const Bounded sin = FastTrig::Sin(x);
    EXPECT_GE(sin.E, 1e-9L);
    for (Extended shift : {-1e-9L, 0.0L, 1e-9L}) {
        EXPECT_LE(std::fabs(sin.V - Sin(x.V + shift)), sin.E);
    }
}

TEST(BoundedTrig, ArithmeticKeepsTheBound) {
    const Bounded a{3.0L, 1e-12L};
    const Bounded b{-2.0L, 2e-12L};
    for (Extended da : {-1e-12L, 1e-12L}) {
        for (Extended db : {-2e-12L, 2e-12L}) {
            const Extended ea = a.V + da;
            const Extended eb = b.V + db;
            EXPECT_LE(std::fabs((a + b).V - (ea + eb)), (a + b).E);
            EXPECT_LE(std::fabs((a - b).V - (ea - eb)), (a - b).E);
            EXPECT_LE(std::fabs((a * b).V - ea * eb), (a * b).E);
            EXPECT_LE(std::fabs((a / 7.0L).V - ea / 7.0L), (a / 7.0L).E);
        }
    }
    const Bounded exact = 5.0L;
    EXPECT_EQ(exact.E, 0.0L);
}

TEST(BoundedTrig, NearestOnlyWhenTheBoundAllowsOneResult) {
    const struct {
        Bounded X;
        bool Certain;
        int64_t Result;
    } cases[] = {
        {{2.3L, 1e-12L}, true, 2},
        {{-7.7L, 1e-12L}, true, -8},
        {{2.5L, 0.0L}, false, 0},  // a tie: the rounding rests on the last bit
        {{2.5L + 1e-10L, 1e-12L}, true, 3},
        {{2.5L + 1e-13L, 1e-12L}, false, 0},
        {{1e13L, 1e-12L}, false, 0},  // too far out to check
        {{2.3L, 1e-3L}, false, 0},    // a bound too wide
        {{std::numeric_limits<Extended>::quiet_NaN(), 0.0L}, false, 0},
        {{2.3L, std::numeric_limits<Extended>::infinity()}, false, 0},
    };
    for (const auto& c : cases) {
        int64_t result = -99;
        EXPECT_EQ(CertainNearest(c.X, result), c.Certain) << static_cast<double>(c.X.V);
        if (c.Certain) {
            EXPECT_EQ(result, c.Result);
        }
    }
}

TEST(BoundedTrig, FloatOnlyWhenTheBoundAllowsOneResult) {
    float result = 0.0f;
    ASSERT_TRUE(CertainFloat({0.3L, 1e-15L}, result));
    EXPECT_EQ(std::bit_cast<uint32_t>(result), std::bit_cast<uint32_t>(static_cast<float>(0.3L)));
    // Halfway between two floats, with a bound: either could be the exact one's.
    const Extended low = 1.0L;
    const Extended high = std::nextafter(1.0f, 2.0f);
    EXPECT_FALSE(CertainFloat({(low + high) / 2, 1e-15L}, result));
    EXPECT_FALSE(CertainFloat({0.0L, 1e-15L}, result)) << "the sign of a zero is unknown";
}

}  // namespace
