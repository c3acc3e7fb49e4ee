// BoundedLanes lanes: a vector of doubles, each with a bound on its distance from the value that
// the exact evaluation (x87 extended arithmetic, the processor's fsin and fcos) gives for the same
// formula. Included once per instruction set by a kernel file, inside its own namespace, after
// Highway's headers.
//
// Each operation carries the bound through and widens it by 2^-50 of the result and of the
// bound itself. That covers the double's rounding (2^-53), the extended rounding of the exact
// evaluation (2^-64) and the rounding of the bound's own arithmetic, with room.

namespace hn = hwy::HWY_NAMESPACE;

/// All lanes of the widest vector of doubles this instruction set has.
using LaneTag = hn::ScalableTag<double>;
using LaneVec = hn::Vec<LaneTag>;
using FloatLanes = hn::Rebind<float, LaneTag>;
using IntLanes = hn::Rebind<int32_t, LaneTag>;

/// Values and their bounds: |V − exact| <= E in every lane.
struct BoundedLanes {
    BoundedLanes() = default;
    BoundedLanes(LaneVec v, LaneVec e) : V(v), E(e) {}
    /// A constant of the formulas, broadcast: exact where a double holds it, else with the
    /// bound of its rounding.
    BoundedLanes(Extended x) {  // NOLINT: constants of the formulas mix freely with lanes
        const LaneTag d;
        const auto rounded = static_cast<double>(x);
        V = hn::Set(d, rounded);
        E = hn::Set(d, static_cast<double>(__builtin_fabsl(x - rounded)) * 2.0);
    }

    LaneVec V;
    LaneVec E;
};

/// Exact lanes (inputs of the formulas: angles as floats, table values, envelopes).
inline BoundedLanes ExactLanes(LaneVec v) {
    return {v, hn::Zero(LaneTag())};
}

/// The bound of a result v whose operands carried `carried`: see the opening comment.
inline LaneVec Widened(LaneVec v, LaneVec carried) {
    const LaneVec margin = hn::Set(LaneTag(), 0x1p-50);
    return carried + (hn::Abs(v) + carried) * margin;
}

inline BoundedLanes operator+(const BoundedLanes& a, const BoundedLanes& b) {
    const LaneVec v = a.V + b.V;
    return {v, Widened(v, a.E + b.E)};
}
inline BoundedLanes operator-(const BoundedLanes& a, const BoundedLanes& b) {
    const LaneVec v = a.V - b.V;
    return {v, Widened(v, a.E + b.E)};
}
inline BoundedLanes operator*(const BoundedLanes& a, const BoundedLanes& b) {
    const LaneVec v = a.V * b.V;
    return {v, Widened(v, hn::Abs(a.V) * b.E + hn::Abs(b.V) * a.E + a.E * b.E)};
}
/// Division by a constant of the formulas. Most (500, 5, 3, 2) are doubles; one that a double
/// does not hold (1.85) adds its rounding, twice over, relative to the quotient.
inline BoundedLanes operator/(const BoundedLanes& a, Extended divisor) {
    const LaneTag d;
    const auto rounded = static_cast<double>(divisor);
    const LaneVec magnitude = hn::Set(d, __builtin_fabs(rounded));
    const LaneVec slack = hn::Set(d, static_cast<double>(__builtin_fabsl(divisor - rounded)) * 2.0);
    const LaneVec v = a.V / hn::Set(d, rounded);
    return {v, Widened(v, (a.E + hn::Abs(v) * slack) / magnitude)};
}

/// Highway's sine and cosine keep 3 ulp (below 2^-51 for values within ±1) for arguments
/// within ±39000; outside it the lane gets an infinite bound. The processor's fsin reduces
/// with a 66-bit π, off by about 2^-66 of the argument, and rounds to 2^-64. The slack takes
/// 2^-48 + 2^-50 of the argument: four times the first, thousands of times the rest.
constexpr double TrigRange = 39000.0;

inline LaneVec TrigBound(const BoundedLanes& x) {
    const LaneTag d;
    const LaneVec magnitude = hn::Abs(x.V);
    // Both are 1-Lipschitz: the argument's bound passes into the result unchanged.
    const LaneVec bound = x.E + (hn::Set(d, 0x1p-48) + magnitude * hn::Set(d, 0x1p-50));
    return hn::IfThenElse(magnitude <= hn::Set(d, TrigRange), bound, hn::Set(d, __builtin_inf()));
}

/// The evaluation with Highway's sine and cosine, as the pattern formulas call it.
struct LaneTrig {
    using Value = BoundedLanes;
    using Input = BoundedLanes;
    static BoundedLanes Sin(const BoundedLanes& x) {
        return {hn::Sin(LaneTag(), x.V), TrigBound(x)};
    }
    static BoundedLanes Cos(const BoundedLanes& x) {
        return {hn::Cos(LaneTag(), x.V), TrigBound(x)};
    }
};

/// A bound this large or a value this far out is not worth a check: evaluate exactly.
constexpr double LargestCheckedBound = 0x1p-20;
constexpr double LargestStoredValue = 0x1p30;

/// The interval that surely holds the exact value, after the rounding of its own ends.
inline void Interval(const BoundedLanes& x, LaneVec& low, LaneVec& high) {
    const LaneVec margin = Widened(x.V, x.E);
    low = x.V - margin;
    high = x.V + margin;
}

/// Lanes whose exact value rounds (to the nearest integer, ties to even) to the same integer
/// as every value within their bound, with the bound and value in the checked ranges; NaN
/// lanes are never certain.
inline hn::Mask<LaneTag> CertainNearest(const BoundedLanes& x) {
    const LaneTag d;
    LaneVec low, high;
    Interval(x, low, high);
    const auto checked = hn::And(x.E <= hn::Set(d, LargestCheckedBound),
                                 hn::Abs(x.V) <= hn::Set(d, LargestStoredValue));
    return hn::And(checked, hn::Round(low) == hn::Round(high));
}

/// The same for the rounding to a 32-bit float: both ends round to the same float and lie on
/// the same side of 0 (so the float's sign is known too).
inline hn::Mask<LaneTag> CertainFloat(const BoundedLanes& x) {
    const LaneTag d;
    const FloatLanes f;
    LaneVec low, high;
    Interval(x, low, high);
    const LaneVec zero = hn::Zero(d);
    const auto checked =
        hn::And(x.E <= hn::Set(d, LargestCheckedBound), hn::Or(low > zero, high < zero));
    const LaneVec lowFloat = hn::PromoteTo(d, hn::DemoteTo(f, low));
    const LaneVec highFloat = hn::PromoteTo(d, hn::DemoteTo(f, high));
    return hn::And(checked, lowFloat == highFloat);
}
