// Bounded lanes, compiled here for the baseline processor: arithmetic keeps every lane's bound,
// and a rounding is taken from a lane only when every value within its bound rounds alike.
#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/numeric.h"

namespace lanes_test {
namespace HWY_NAMESPACE {
#include "engine/bounded_lanes-inl.h"
}  // namespace HWY_NAMESPACE
}  // namespace lanes_test

namespace {

using namespace lanes_test::HWY_NAMESPACE;

BoundedLanes Lanes(double v, double e) {
    return {hn::Set(LaneTag(), v), hn::Set(LaneTag(), e)};
}
Extended Value(const BoundedLanes& x) {
    return hn::GetLane(x.V);
}
Extended Bound(const BoundedLanes& x) {
    return hn::GetLane(x.E);
}

// Every pair of operands within their bounds, in extended arithmetic as the exact evaluation
// works, lands within the result's bound; 1.85 is a divisor no double holds.
TEST(BoundedLanes, ArithmeticKeepsTheBound) {
    const BoundedLanes a = Lanes(3.0, 1e-12);
    const BoundedLanes b = Lanes(-2.0, 2e-12);
    for (Extended da : {-1e-12L, 1e-12L}) {
        for (Extended db : {-2e-12L, 2e-12L}) {
            const Extended ea = 3.0L + da;
            const Extended eb = -2.0L + db;
            EXPECT_LE(std::fabs(Value(a + b) - (ea + eb)), Bound(a + b));
            EXPECT_LE(std::fabs(Value(a - b) - (ea - eb)), Bound(a - b));
            EXPECT_LE(std::fabs(Value(a * b) - ea * eb), Bound(a * b));
            EXPECT_LE(std::fabs(Value(a / 7.0L) - ea / 7.0L), Bound(a / 7.0L));
            EXPECT_LE(std::fabs(Value(a / 1.85L) - ea / 1.85L), Bound(a / 1.85L));
        }
    }
    // An exact operand divided by 1.85 still carries the divisor's rounding.
    const BoundedLanes seven = Lanes(7.0, 0.0);
    EXPECT_GT(Bound(seven / 1.85L), 0.0L);
    EXPECT_LE(std::fabs(Value(seven / 1.85L) - 7.0L / 1.85L), Bound(seven / 1.85L));
    // A constant a double does not hold carries its rounding too.
    EXPECT_LE(std::fabs(Value(BoundedLanes(Pi)) - Pi), Bound(BoundedLanes(Pi)));
    EXPECT_GT(Bound(BoundedLanes(Pi)), 0.0L);
    EXPECT_EQ(Bound(BoundedLanes(5.0L)), 0.0L);
}

TEST(BoundedLanes, NearestOnlyWhenTheBoundAllowsOneResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double V;
        double E;
        bool Certain;
        double Result;
    } cases[] = {
        {2.3, 1e-12, true, 2},         {-7.7, 1e-12, true, -8},
        {2.5, 0.0, false, 0},  // a tie: the rounding rests on the last bit
        {2.5 + 1e-10, 1e-12, true, 3}, {2.5 + 1e-13, 1e-12, false, 0},
        {1e13, 1e-12, false, 0},  // too far out to check
        {2.3, 1e-3, false, 0},    // a bound too wide
        {nan, 0.0, false, 0},          {2.3, inf, false, 0},
    };
    for (const auto& c : cases) {
        const BoundedLanes x = Lanes(c.V, c.E);
        const bool certain = hn::AllTrue(LaneTag(), CertainNearest(x));
        EXPECT_EQ(certain, c.Certain) << c.V;
        if (c.Certain) {
            EXPECT_EQ(hn::GetLane(hn::Round(x.V)), c.Result) << c.V;
        }
    }
}

TEST(BoundedLanes, FloatOnlyWhenTheBoundAllowsOneResult) {
    const auto certain = [](double v, double e) {
        return hn::AllTrue(LaneTag(), CertainFloat(Lanes(v, e)));
    };
    EXPECT_TRUE(certain(0.3, 1e-15));
    // Halfway between two floats, with a bound: either could be the exact one's.
    const double low = 1.0;
    const double high = std::nextafter(1.0f, 2.0f);
    EXPECT_FALSE(certain((low + high) / 2, 1e-15));
    EXPECT_FALSE(certain(0.0, 1e-15)) << "the sign of a zero is unknown";
    EXPECT_FALSE(certain(0.3, 1e-3));
}

}  // namespace
