// One ring's work as the generator frame hands it out: the ring's constants, where its points'
// angles and envelopes are, the tables it reads and writes; and the types a pattern's channel
// formulas work in. Shared by the frame, the exact evaluation and the vector kernels.
#pragma once

#include <cstdint>

#include "engine/numeric.h"

/// Which point of the previous ring a pattern's channel formulas read.
enum class PreviousPoint { None, Same, Before };

/// The three phases of the call, as they enter extended arithmetic.
struct Phases {
    Extended Phi1;
    Extended Phi2;
    Extended Phi3;
};

/// What a channel formula sees of one point (or of a vector of points): its angles, its
/// envelope and the cells of the previous ring it reads (0 for a pattern that reads none).
template <class T>
struct PointValuesOf {
    T Theta;
    T Sigma;
    T E;
    T Red;
    T Green;
    T Blue;
};

/// The three unrounded channel values of one point (or of a vector of points).
template <class T>
struct ChannelsOf {
    T Red;
    T Green;
    T Blue;
};

/// The exact evaluation: extended arithmetic with the processor's own sine and cosine.
struct ExactTrig {
    using Value = Extended;
    using Input = Extended;
    static Extended Sin(Extended x) { return ::Sin(x); }
    static Extended Cos(Extended x) { return ::Cos(x); }
};

/// The types a pattern's formulas work in under the evaluation M (ExactTrig, or a vector
/// kernel's bounded lanes).
template <class M>
using ValueOf = typename M::Value;
template <class M>
using PointOf = PointValuesOf<typename M::Input>;
template <class M>
using ChannelsFor = ChannelsOf<typename M::Value>;

struct PatternKernels;
struct EvaluationCounts;

/// One ring's work, shared by the threads that evaluate its points.
template <class Pattern>
struct RingJob {
    const Phases* PhaseValues;
    typename Pattern::Ring RingValues;
    Extended SqrtCosHalfAlpha;  // sqrt(cos(α/2)), the ring's factor of the envelope
    Extended Segment;
    float* Theta;        // θ of each point
    float* E;            // E of each point: already there when EnvelopeReady, else computed
    bool EnvelopeReady;  // by the points' evaluation
    const float* Sigma;  // σ of each point, for patterns that use it
    int32_t Ring;
    int32_t* Tables[3];
    int64_t FirstCell;              // flat position of point 0 of the ring
    int64_t ReadCell;               // flat position that point 0 reads in the previous ring
    int32_t WaveStart;              // point number of range position 0
    const PatternKernels* Kernels;  // the vector kernels; null: the exact evaluation throughout
    EvaluationCounts* Counts;       // told what each range worked out; may be null
};

/// Values worked out by a range, and those of them the exact evaluation had to decide.
struct PointTally {
    int64_t Values = 0;
    int64_t Fallbacks = 0;
};

/// What a range does around the points it evaluates, when rings run side by side: Before waits
/// until the cells that points first .. last read are stored, After tells that points up to
/// `last` of the ring are stored.
struct PointWait {
    void (*Before)(void* self, int32_t first, int32_t last);
    void (*After)(void* self, int32_t last);
    void* Self;
};

/// Evaluates point k of the job's ring exactly and stores it (see exact_points.h).
template <class Pattern>
void EvaluateExactPoint(const RingJob<Pattern>& job, int32_t k);

/// E := sqrt(cos(α/2))·cos(S·θ/2) of a point, rounded to a float, with the processor's cosine.
float ExactEnvelope(Extended sqrtCosHalfAlpha, Extended segment, float theta);
