// The vector kernels' sines and cosines: within their bound of the processor's fsin and fcos
// wherever they claim a finite one, and the choice of the kernels this processor runs.
#include "engine/pattern_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/numeric.h"

namespace {

class KernelTrig : public testing::TestWithParam<const PatternKernels*> {};

/// Arguments of every kind the formulas meet: small, near multiples of π/2 (where the sine's
/// and cosine's relative errors are largest), up to the edge of the range, and past it.
std::vector<double> Arguments() {
    std::vector<double> x;
    for (double a = -40.0; a < 40.0; a += 0.0137) {
        x.push_back(a);
    }
    for (int k = -24000; k <= 24000; k += 7) {
        const double multiple = static_cast<double>(k * (Pi / 2));
        x.insert(x.end(), {multiple, std::nextafter(multiple, 0.0), multiple + 1e-9});
    }
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> wide(-39000.0, 39000.0);
    for (int i = 0; i < 20000; ++i) {
        x.push_back(wide(random));
    }
    x.insert(x.end(), {38999.9, -39000.0, 39000.5, -1e6, 1e300, NAN});
    x.resize((x.size() + 15) / 16 * 16, 0.5);
    return x;
}

TEST_P(KernelTrig, StayWithinTheirBoundOfTheProcessorsSineAndCosine) {
    const std::vector<double> x = Arguments();
    const auto count = static_cast<int32_t>(x.size());
    std::vector<double> sin(x.size()), cos(x.size()), bound(x.size());
    UseExtendedPrecision();
    GetParam()->SinCos(x.data(), count, sin.data(), cos.data(), bound.data());
    int finite = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!(std::fabs(x[i]) <= 39000.0)) {
            EXPECT_FALSE(bound[i] < INFINITY) << x[i] << " is past the range";
            continue;
        }
        ASSERT_LE(std::fabs(sin[i] - Sin(x[i])), bound[i]) << x[i];
        ASSERT_LE(std::fabs(cos[i] - Cos(x[i])), bound[i]) << x[i];
        // Far tighter than a rounding to an integer of a channel value needs.
        ASSERT_LT(bound[i], 1e-10) << x[i];
        ++finite;
    }
    EXPECT_GT(finite, 40000);
}

// A still's rings placed by the kernel land where the exact placement puts them: rings near and
// far from the centre, with and without the ellipse's aspect, in every segment direction, and
// a ragged end that fills part of a vector.
TEST_P(KernelTrig, PlaceAStillsPointsAsTheExactPlacement) {
    UseExtendedPrecision();
    int64_t placed = 0;
    int64_t fallbacks = 0;
    for (int32_t ring : {1, 7, 333, 1829, 3291}) {
        const int32_t count = 6 * ring + 3;
        std::vector<double> b(static_cast<size_t>(count));
        const Extended step = Pi / static_cast<Extended>(3 * ring);
        double sum = static_cast<double>(-Pi / 5);
        for (double& angle : b) {
            sum = static_cast<double>(sum + step);
            angle = sum;
        }
        for (float aspect : {1.0f, 1.3333334f}) {
            for (int32_t segment : {0, 3}) {
                std::vector<int32_t> x(b.size()), y(b.size()), exactX(b.size()), exactY(b.size());
                const Extended angle = static_cast<Extended>(2 * segment) * Pi / 5;
                RingPlacement fast{b.data(),       x.data(), y.data(), angle,
                                   Extended(ring), 1920.0L,  1080.0L,  aspect};
                RingPlacement exact = fast;
                exact.X = exactX.data();
                exact.Y = exactY.data();
                PointTally tally;
                GetParam()->Place(fast, 0, count, tally);
                for (int32_t j = 0; j < count; ++j) {
                    PlaceExactPoint(exact, j);
                }
                ASSERT_EQ(x, exactX) << "ring " << ring << ", aspect " << aspect;
                ASSERT_EQ(y, exactY) << "ring " << ring << ", aspect " << aspect;
                EXPECT_EQ(tally.Values, count);
                placed += tally.Values;
                fallbacks += tally.Fallbacks;
            }
        }
    }
    EXPECT_LT(fallbacks * 100, placed) << "the bound should decide nearly every point";
}

INSTANTIATE_TEST_SUITE_P(Supported, KernelTrig, testing::ValuesIn(SupportedKernels()),
                         [](const testing::TestParamInfo<const PatternKernels*>& info) {
                             return std::string(info.param->Name);
                         });

// The scalar set runs everywhere and comes last; the first is the one a new record takes.
TEST(KernelChoice, FastestFirstScalarLast) {
    const std::vector<const PatternKernels*> supported = SupportedKernels();
    ASSERT_FALSE(supported.empty());
    EXPECT_EQ(supported.back(), &KernelsScalar);
    EXPECT_EQ(FastestKernels(), supported.front());
    for (size_t i = 1; i < supported.size(); ++i) {
        EXPECT_GT(supported[i - 1]->Lanes, supported[i]->Lanes);
    }
}

}  // namespace
