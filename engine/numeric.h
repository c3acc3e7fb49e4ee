// The engine's arithmetic: x87 extended precision, the processor's own sine and cosine, and
// rounding to the nearest integer with ties to even.
#pragma once

#include <cstdint>

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the engine needs the x87 80-bit extended type");

/// Arithmetic between two assignments is done in this type (64-bit mantissa).
using Extended = long double;

/// The x87 control word of the calling thread.
inline uint16_t X87ControlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

/// Loads the x87 control word of the calling thread. Orders the memory accesses around it, so
/// that the arithmetic on loaded values stays on its side.
inline void SetX87ControlWord(uint16_t word) {
    asm volatile("fldcw %0" : : "m"(word) : "memory");
}

/// Precision control (bits 8-9) and rounding control (bits 10-11) of the x87 control word.
constexpr uint16_t X87PrecisionAndRounding = 0x0F00;
/// Precision control 11: a 64-bit mantissa; rounding control 00: to the nearest, ties to even.
constexpr uint16_t X87ExtendedToNearest = 0x0300;

/// MXCSR, the SSE unit's control: rounding control (bits 13-14), flush to zero (bit 15) and
/// denormals as zero (bit 6). The engine's vector arithmetic wants them all 0: rounding to the
/// nearest, denormals as they are.
constexpr uint32_t SseRoundingAndFlush = 0xE040;

/// Makes the calling thread's x87 unit compute with the full 64-bit mantissa and round to the
/// nearest, and its SSE unit round to the nearest without flushing denormals, keeping both
/// units' exception masks. Linux starts every thread that way; Windows starts threads made by
/// CreateThread at 53 bits, and a library may change either. Every thread that computes for
/// the engine calls it before it starts; the engine's entry points call it on the caller's
/// thread.
inline void UseExtendedPrecision() {
    const uint16_t word = X87ControlWord();
    const uint16_t wanted =
        static_cast<uint16_t>((word & ~X87PrecisionAndRounding) | X87ExtendedToNearest);
    if (word != wanted) {
        SetX87ControlWord(wanted);
    }
    const uint32_t csr = __builtin_ia32_stmxcsr();
    if ((csr & SseRoundingAndFlush) != 0) {
        __builtin_ia32_ldmxcsr(csr & ~SseRoundingAndFlush);
    }
}

/// π in extended precision (mantissa C90FDAA22168C235).
constexpr Extended Pi = 3.14159265358979323846264338327950288L;

/// Arguments of this magnitude or more have no defined x87 sine or cosine; they give 0.
constexpr Extended TrigLimit = 9223372036854775808.0L;  // 2^63

/// The processor's sine (fsin); 0 for |x| >= 2^63.
inline Extended Sin(Extended x) {
    if (!(x < TrigLimit && x > -TrigLimit)) {
        return x != x ? x : 0.0L;
    }
    asm("fsin" : "+t"(x));
    return x;
}

/// The processor's cosine (fcos); 0 for |x| >= 2^63.
inline Extended Cos(Extended x) {
    if (!(x < TrigLimit && x > -TrigLimit)) {
        return x != x ? x : 0.0L;
    }
    asm("fcos" : "+t"(x));
    return x;
}

/// The processor's square root (fsqrt). A tiny negative argument, which rounding can give
/// at the outermost ring, counts as 0.
inline Extended Sqrt(Extended x) {
    if (x < 0.0L) {
        return 0.0L;
    }
    asm("fsqrt" : "+t"(x));
    return x;
}

/// x rounded to the nearest integer, a half going to the even neighbour (the x87 default
/// rounding of fistp). Out-of-range values give INT64_MIN, as the processor does.
inline int64_t nearest(Extended x) {
    int64_t result;
    asm("fistpll %0" : "=m"(result) : "t"(x) : "st");
    return result;
}
