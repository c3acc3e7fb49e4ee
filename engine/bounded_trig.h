// Fast sines and cosines with a bound: values worked out with the C library's double-precision
// sine and cosine, each carrying a bound on its distance from the value that the exact
// evaluation (the processor's x87 fsin and fcos, extended arithmetic) gives. Where the bound
// shows that a rounding (to an integer, to a float) cannot differ, the fast value's rounding is
// the exact one; elsewhere the caller evaluates exactly.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/numeric.h"

/// A value and a bound: |V − exact| <= E, exact being the same formula evaluated with the
/// processor's sine and cosine.
struct Bounded {
    Bounded() = default;
    /// An exact value.
    Bounded(Extended v) : V(v) {}  // NOLINT: exact operands mix freely with bounded ones
    Bounded(Extended v, Extended e) : V(v), E(e) {}

    Extended V = 0;
    Extended E = 0;
};

/// The bound after one more extended operation: both evaluations round their result, by at
/// most 2^-64 of it each; 2^-61 covers that with room.
inline Extended Widened(Extended v, Extended e) {
    return e + (std::fabs(v) + e) * 0x1p-61L;
}

inline Bounded operator+(const Bounded& a, const Bounded& b) {
    const Extended v = a.V + b.V;
    return {v, Widened(v, a.E + b.E)};
}
inline Bounded operator-(const Bounded& a, const Bounded& b) {
    const Extended v = a.V - b.V;
    return {v, Widened(v, a.E + b.E)};
}
inline Bounded operator*(const Bounded& a, const Bounded& b) {
    const Extended v = a.V * b.V;
    return {v, Widened(v, std::fabs(a.V) * b.E + std::fabs(b.V) * a.E + a.E * b.E)};
}
/// Division by an exact divisor (the formulas divide only by constants and exact inputs).
inline Bounded operator/(const Bounded& a, Extended divisor) {
    const Extended v = a.V / divisor;
    return {v, Widened(v, a.E / std::fabs(divisor))};
}

/// How far the library's sine or cosine of `x` rounded to a double may lie from the
/// processor's of x: the double's rounding (2^-53 of |x|), the library's error (below 2^-52)
/// and fsin's range reduction with its 66-bit π (about 2^-66 of |x|), with room to spare.
inline Extended TrigSlack(Extended x) {
    return (std::fabs(x) + 1.0L) * 0x1p-50L;
}

/// Sines and cosines of the fast evaluation. Both are 1-Lipschitz, so an argument's bound
/// passes into the result unchanged.
struct FastTrig {
    using Value = Bounded;
    static Bounded Sin(const Bounded& x) {
        return {std::sin(static_cast<double>(x.V)), Widened(1.0L, x.E) + TrigSlack(x.V)};
    }
    static Bounded Cos(const Bounded& x) {
        return {std::cos(static_cast<double>(x.V)), Widened(1.0L, x.E) + TrigSlack(x.V)};
    }
};

/// The exact evaluation: the processor's own sine and cosine.
struct ExactTrig {
    using Value = Extended;
    static Extended Sin(Extended x) { return ::Sin(x); }
    static Extended Cos(Extended x) { return ::Cos(x); }
};

/// A bound this large or a value this far out is not worth a check: evaluate exactly.
constexpr Extended LargestCheckedBound = 0x1p-20L;
constexpr Extended LargestCheckedValue = 0x1p40L;

/// nearest() of the exact value, when the bound allows only one result: every value within
/// the bound rounds alike (nearest is monotonic). False when it does not, or for a value or
/// bound out of the checked range (a NaN included).
inline bool CertainNearest(const Bounded& x, int64_t& result) {
    if (!(x.E <= LargestCheckedBound) || !(std::fabs(x.V) <= LargestCheckedValue)) {
        return false;
    }
    const Extended margin = Widened(x.V, x.E);
    const int64_t low = nearest(x.V - margin);
    if (nearest(x.V + margin) != low) {
        return false;
    }
    result = low;
    return true;
}

/// The same for the rounding to a 32-bit float.
inline bool CertainFloat(const Bounded& x, float& result) {
    if (!(x.E <= LargestCheckedBound) || !(std::fabs(x.V) <= LargestCheckedValue)) {
        return false;
    }
    const Extended margin = Widened(x.V, x.E);
    const auto low = static_cast<float>(x.V - margin);
    if (std::bit_cast<uint32_t>(static_cast<float>(x.V + margin)) != std::bit_cast<uint32_t>(low)) {
        return false;
    }
    result = low;
    return true;
}
