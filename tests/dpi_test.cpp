// Lengths of the forms' tables at a monitor's scale: rounded half away from zero, as the
// system's MulDiv rounds, so the settings form at 150 % has a 600 x 638 client area.
#include "platform/dpi.h"

#include <gtest/gtest.h>

namespace {

TEST(ScaleToDpi, RoundsHalfAwayFromZeroAtEachScale) {
    struct Case {
        int Pixels;
        int Dpi;
        int Expected;
    };
    const Case cases[] = {
        {425, 96, 425},  {400, 144, 600}, {425, 144, 638}, {13, 144, 20},
        {415, 120, 519}, {262, 144, 393}, {3, 168, 5},     {-3, 144, -5},
        {16, 192, 32},   {0, 144, 0},     {1, 120, 1},     {30000, 480, 150000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleToDpi(c.Pixels, c.Dpi), c.Expected) << c.Pixels << " at " << c.Dpi;
    }
}

}  // namespace
