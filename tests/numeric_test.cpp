// Tests of the engine's arithmetic set-up: the x87 control word it asks for.
#include "engine/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/engine_test_support.h"

namespace {

/// The word UseExtendedPrecision leaves when it finds `word`.
uint16_t WordAfterUseExtendedPrecision(uint16_t word) {
    asm volatile("fnclex");  // no pending exception may meet the unmasked ones below
    ScopedControlWord start(word);
    UseExtendedPrecision();
    return X87ControlWord();
}

// Precision control becomes 64 bits and rounding control to nearest; the exception masks and
// the other bits stay as they were.
TEST(UseExtendedPrecision, SetsPrecisionAndRoundingOnly) {
    struct Case {
        uint16_t Before, After;
    };
    const Case cases[] = {{0x037F, 0x037F}, {0x027F, 0x037F}, {0x007F, 0x037F}, {0x0F7F, 0x037F},
                          {0x047F, 0x037F}, {0x0B7F, 0x037F}, {0x1272, 0x1372}, {0x0260, 0x0360}};
    for (const Case& c : cases) {
        EXPECT_EQ(WordAfterUseExtendedPrecision(c.Before), c.After) << std::hex << c.Before;
    }
}

// A quotient whose 64-bit rounding differs from its 53-bit one: 1/3 has a mantissa of
// alternating bits, so its last stored bit tells the precision the unit divided with.
TEST(UseExtendedPrecision, DivisionUsesTheFullMantissa) {
    volatile Extended three = 3.0L;
    ScopedControlWord reduced(0x027F);
    const Extended reducedThird = 1.0L / three;
    UseExtendedPrecision();
    const Extended fullThird = 1.0L / three;
    EXPECT_NE(reducedThird, fullThird);
    EXPECT_EQ(fullThird, 0x1.5555555555555556p-2L);
}

}  // namespace
