// The twelve patterns: each is its frame constants (c_β, d_σ, the point-angle step, which point
// of the previous ring it reads) and its three channel formulas, all in extended precision.
// Sums and products go left to right as written; a value that does not change within a ring is
// worked out once per ring with the same operations. The formulas are written once over the
// evaluation M: ExactTrig gives the reference values, a vector kernel the same formulas on
// lanes of doubles with bounds.
#pragma once

#include "engine/numeric.h"
#include "engine/ring_job.h"

namespace patterns {

template <class T>
T Sq(const T& u) {
    return u * u;
}
template <class T>
T Cube(const T& u) {
    return u * (u * u);
}
template <class T>
T Fourth(const T& u) {
    return (u * u) * (u * u);
}

/// α and β of the ring, the values every pattern's ring record starts with.
struct RingAngles {
    Extended Alpha;
    Extended Beta;
};

/// Frame constants shared by most patterns: the step π/(3p), σ and β in use.
struct SweepFrame {
    static constexpr bool ShortStep = false;
    static constexpr bool UsesSigma = true;
};

/// Patterns 1 and 2: sin² of a phase-shifted feedback angle, weighted by cos σ, sin β, cos(σ+β).
struct SweepRing : RingAngles {
    Extended SinBeta;
};

/// X_red = cos(σ)·(sin(B′/d + θ + φ1)²·(300·E)), X_green = sin(β)·(sin(R′/d + α + φ2)²·(300·E)),
/// X_blue = cos(σ + β)·(sin(G′/d + α + θ + φ3)²·(300·E)).
template <class M, int Divisor>
ChannelsFor<M> SweepChannels(const Phases& f, const SweepRing& r, const PointOf<M>& x) {
    const Extended d = Divisor;
    const auto e300 = 300.0L * x.E;
    return {
        M::Cos(x.Sigma) * (Sq(M::Sin(x.Blue / d + x.Theta + f.Phi1)) * e300),
        r.SinBeta * (Sq(M::Sin(x.Red / d + r.Alpha + f.Phi2)) * e300),
        M::Cos(x.Sigma + r.Beta) * (Sq(M::Sin(x.Green / d + r.Alpha + x.Theta + f.Phi3)) * e300)};
}

inline SweepRing SweepPrepare(Extended alpha, Extended beta) {
    return {{alpha, beta}, Sin(beta)};
}

struct Pattern1 : SweepFrame {
    static constexpr int Number = 1;
    static constexpr Extended BetaConstant = 2, SigmaDivisor = 2;
    static constexpr PreviousPoint Read = PreviousPoint::Same;
    using Ring = SweepRing;
    static Ring PrepareRing(const Phases&, float a, float b) { return SweepPrepare(a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        return SweepChannels<M, 100>(f, r, x);
    }
};

struct Pattern2 : SweepFrame {
    static constexpr int Number = 2;
    static constexpr Extended BetaConstant = 1, SigmaDivisor = 1;
    static constexpr PreviousPoint Read = PreviousPoint::Before;
    using Ring = SweepRing;
    static Ring PrepareRing(const Phases&, float a, float b) { return SweepPrepare(a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        return SweepChannels<M, 200>(f, r, x);
    }
};

/// Pattern 3: no feedback; a cubed sine of θ shared by the three channels, and a narrower
/// point step π/(3p + φ1).
struct Pattern3 {
    static constexpr int Number = 3;
    static constexpr Extended BetaConstant = 1, SigmaDivisor = 1;
    static constexpr PreviousPoint Read = PreviousPoint::None;
    static constexpr bool ShortStep = true;
    static constexpr bool UsesSigma = false;
    struct Ring : RingAngles {
        Extended Shift[3];  // sin(φc + α)²·(5 + φc)
    };
    static Ring PrepareRing(const Phases& f, float a, float b) {
        Extended alpha = a;
        return {
            {alpha, b},
            {Sq(Sin(f.Phi1 + alpha)) * (5.0L + f.Phi1), Sq(Sin(f.Phi2 + alpha)) * (5.0L + f.Phi2),
             Sq(Sin(f.Phi3 + alpha)) * (5.0L + f.Phi3)}};
    }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        ValueOf<M> p = Cube(M::Sin((3.0L + f.Phi1 + f.Phi2) * x.Theta));
        return {Sq(M::Sin(p - r.Shift[0])) * e200, Sq(M::Sin(p - r.Shift[1])) * e200,
                Sq(M::Sin(p - r.Shift[2])) * e200};
    }
};

/// Pattern 4: no feedback; sines of θ, α and σ·β raised by a common fourth-power term.
struct Pattern4 : SweepFrame {
    static constexpr int Number = 4;
    static constexpr Extended BetaConstant = 1, SigmaDivisor = 1;
    static constexpr PreviousPoint Read = PreviousPoint::None;
    struct Ring : RingAngles {
        Extended SinPhi1AlphaSq;  // sin(φ1·α)²
        Extended SinPhi2Alpha;    // sin(φ2·α)
    };
    static Ring PrepareRing(const Phases& f, float a, float b) {
        Extended alpha = a;
        return {{alpha, b}, Sq(Sin(f.Phi1 * alpha)), Sin(f.Phi2 * alpha)};
    }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        ValueOf<M> q = Fourth(M::Sin((1.0L + f.Phi1) * x.Theta)) - r.SinPhi1AlphaSq;
        return {(M::Sin(f.Phi1 * x.Theta) + q) * e200, (r.SinPhi2Alpha + q) * e200,
                (M::Sin(f.Phi3 * x.Sigma * r.Beta) + q) * e200};
    }
};

/// Frame constants of the patterns that use neither σ nor β and read point k − 1.
struct AngleFrame {
    static constexpr Extended BetaConstant = 1, SigmaDivisor = 1;
    static constexpr PreviousPoint Read = PreviousPoint::Before;
    static constexpr bool ShortStep = false;
    static constexpr bool UsesSigma = false;
};

/// Pattern 5: the sin² feedback of pattern 1 over 500, weighted by cosines of angle products.
struct Pattern5 : AngleFrame {
    static constexpr int Number = 5;
    struct Ring : RingAngles {
        Extended SinAlphaPhi3;  // sin(α·φ3)
    };
    static Ring PrepareRing(const Phases& f, float a, float b) {
        Extended alpha = a;
        return {{alpha, b}, Sin(alpha * f.Phi3)};
    }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e300 = 300.0L * x.E;
        return {M::Cos(x.Theta * f.Phi2) * (Sq(M::Sin(x.Blue / 500.0L + x.Theta + f.Phi1)) * e300),
                r.SinAlphaPhi3 * (Sq(M::Sin(x.Red / 500.0L + r.Alpha + f.Phi2)) * e300),
                M::Cos(x.Theta * r.Alpha * f.Phi1) *
                    (Sq(M::Sin(x.Green / 500.0L + r.Alpha + x.Theta + f.Phi3)) * e300)};
    }
};

/// Patterns 6 and 7 share their inner terms: a squared angle difference and a cos² of an angle
/// product shifted by the feedback.
struct PhaseDistanceRing : RingAngles {
    Extended AlphaPhi3;  // α·φ3
};

/// Pattern 6: squared angle distances to the phases, weighted by the envelope, plus cos².
struct Pattern6 : AngleFrame {
    static constexpr int Number = 6;
    struct Ring : PhaseDistanceRing {
        Extended GreenDistance;  // (α − φ2)²
    };
    static Ring PrepareRing(const Phases& f, float a, float b) {
        Extended alpha = a;
        return {{{alpha, b}, alpha * f.Phi3}, Sq(alpha - f.Phi2)};
    }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e300 = 300.0L * x.E;
        return {Sq(x.Theta - f.Phi1) * e300 + Sq(M::Cos(x.Theta * f.Phi2 + x.Blue / 500.0L)),
                r.GreenDistance * e300 + Sq(M::Cos(r.AlphaPhi3 + x.Green / 500.0L)),
                Sq(r.Alpha - x.Theta - f.Phi3) * e300 +
                    Sq(M::Cos(x.Theta * r.Alpha * f.Phi1 + x.Red / 500.0L))};
    }
};

/// Pattern 7: the terms of pattern 6 with half phases, halved, summed and squared.
struct Pattern7 : AngleFrame {
    static constexpr int Number = 7;
    struct Ring : PhaseDistanceRing {
        Extended GreenDistance;  // (α − φ2/2)²/2
    };
    static Ring PrepareRing(const Phases& f, float a, float b) {
        Extended alpha = a;
        return {{{alpha, b}, alpha * f.Phi3}, Sq(alpha - f.Phi2 / 2.0L) / 2.0L};
    }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        ValueOf<M> red =
            Sq(x.Theta - f.Phi1 / 2.0L) / 2.0L + Sq(M::Cos(x.Theta * f.Phi2 + x.Blue / 500.0L));
        ValueOf<M> green = r.GreenDistance + Sq(M::Cos(r.AlphaPhi3 + x.Green / 500.0L));
        ValueOf<M> blue = Sq(r.Alpha - x.Theta - f.Phi3 / 2.0L) / 2.0L +
                          Sq(M::Cos(x.Theta * r.Alpha * f.Phi1 + x.Red / 500.0L));
        return {Sq(red) * e200, Sq(green) * e200, Sq(blue) * e200};
    }
};

/// Patterns 8 and 9: the sine of a squared phase-shifted angle over 5 plus a cosine term of the
/// feedback; the ring's green terms are hoisted.
struct WaveRing : RingAngles {
    Extended GreenShift;  // (α + φ2)²/5
    Extended AlphaPhi2;   // α·φ2
};

inline WaveRing WavePrepare(const Phases& f, float a, float b) {
    Extended alpha = a;
    return {{alpha, b}, Sq(alpha + f.Phi2) / 5.0L, alpha * f.Phi2};
}

/// Pattern 8: cos² of the feedback product; each channel reads its own colour.
struct Pattern8 : AngleFrame {
    static constexpr int Number = 8;
    using Ring = WaveRing;
    static Ring PrepareRing(const Phases& f, float a, float b) { return WavePrepare(f, a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        return {
            M::Sin(Sq(x.Theta + f.Phi1) / 5.0L + Sq(M::Cos(x.Theta * f.Phi1 * x.Red / 500.0L))) *
                e200,
            M::Sin(r.GreenShift + Sq(M::Cos(r.AlphaPhi2 * x.Green / 500.0L))) * e200,
            M::Sin(Sq(r.Alpha * x.Theta + f.Phi3) / 5.0L +
                   Sq(M::Cos(x.Theta * r.Alpha * f.Phi3 * x.Blue / 500.0L))) *
                e200};
    }
};

/// Pattern 9: the square taken inside the cosine, and the feedback cycle of pattern 1.
struct Pattern9 : AngleFrame {
    static constexpr int Number = 9;
    using Ring = WaveRing;
    static Ring PrepareRing(const Phases& f, float a, float b) { return WavePrepare(f, a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        return {
            M::Sin(Sq(x.Theta + f.Phi1) / 5.0L + M::Cos(Sq(x.Theta * f.Phi1 * x.Blue / 500.0L))) *
                e200,
            M::Sin(r.GreenShift + M::Cos(Sq(r.AlphaPhi2 * x.Red / 500.0L))) * e200,
            M::Sin(Sq(r.Alpha * x.Theta + f.Phi3) / 5.0L +
                   M::Cos(Sq(x.Theta * r.Alpha * f.Phi3 * x.Green / 500.0L))) *
                e200};
    }
};

/// Patterns 10 to 12 work on σ and β instead of θ and α.
struct SigmaFrame {
    static constexpr PreviousPoint Read = PreviousPoint::Before;
    static constexpr bool ShortStep = false;
    static constexpr bool UsesSigma = true;
};

struct SigmaRing : RingAngles {
    Extended BetaPhi3Sq;  // (β + φ3)²
    Extended BetaPhi2;    // β·φ2
};

inline SigmaRing SigmaPrepare(const Phases& f, float a, float b) {
    Extended beta = b;
    return {{a, beta}, Sq(beta + f.Phi3), beta * f.Phi2};
}

/// Pattern 10: the sine of a squared sweep over 3 less the cosine of the squared feedback.
struct Pattern10 : SigmaFrame {
    static constexpr int Number = 10;
    static constexpr Extended BetaConstant = 1, SigmaDivisor = 1;
    using Ring = SigmaRing;
    static Ring PrepareRing(const Phases& f, float a, float b) { return SigmaPrepare(f, a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        return {
            M::Sin(Sq(x.Sigma + f.Phi2) / 3.0L - M::Cos(Sq(x.Sigma * f.Phi1 * x.Blue / 500.0L))) *
                e200,
            M::Sin(r.BetaPhi3Sq / 3.0L - M::Cos(Sq(r.BetaPhi2 * x.Red / 500.0L))) * e200,
            M::Sin(Sq(r.Beta * x.Sigma + f.Phi1) / 3.0L -
                   M::Cos(Sq(x.Sigma * r.Beta * f.Phi3 * x.Green / 500.0L))) *
                e200};
    }
};

/// Pattern 11: the product of the two terms of pattern 10 instead of their difference.
struct Pattern11 : SigmaFrame {
    static constexpr int Number = 11;
    static constexpr Extended BetaConstant = 2, SigmaDivisor = 1;
    using Ring = SigmaRing;
    static Ring PrepareRing(const Phases& f, float a, float b) { return SigmaPrepare(f, a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        return {
            M::Sin(Sq(x.Sigma + f.Phi2) * M::Cos(Sq(x.Sigma * f.Phi1 * x.Blue / 500.0L))) * e200,
            M::Sin(r.BetaPhi3Sq * M::Cos(Sq(r.BetaPhi2 * x.Red / 500.0L))) * e200,
            M::Sin(Sq(r.Beta * x.Sigma + f.Phi1) *
                   M::Cos(Sq(x.Sigma * r.Beta * f.Phi3 * x.Green / 500.0L))) *
                e200};
    }
};

/// Pattern 12: each channel reads two colours of the previous ring.
struct Pattern12 : SigmaFrame {
    static constexpr int Number = 12;
    static constexpr Extended BetaConstant = 2, SigmaDivisor = 1;
    using Ring = SigmaRing;
    static Ring PrepareRing(const Phases& f, float a, float b) { return SigmaPrepare(f, a, b); }
    template <class M>
    static ChannelsFor<M> Evaluate(const Phases& f, const Ring& r, const PointOf<M>& x) {
        const auto e200 = 200.0L * x.E;
        return {M::Sin(M::Sin(Sq(x.Sigma * f.Phi1 * x.Blue / 500.0L)) +
                       Sq(x.Sigma * f.Phi1 + x.Green / 500.0L) / 3.0L) *
                    e200,
                M::Sin(M::Sin(Sq(r.BetaPhi2 * x.Red / 500.0L)) +
                       Sq(r.BetaPhi2 + x.Blue / 500.0L) / 3.0L) *
                    e200,
                M::Sin(M::Sin(Sq(x.Sigma * r.Beta * f.Phi3 * x.Green / 500.0L)) +
                       Sq(r.Beta * x.Sigma * f.Phi3 + x.Red / 500.0L) / 3.0L) *
                    e200};
    }
};

}  // namespace patterns
