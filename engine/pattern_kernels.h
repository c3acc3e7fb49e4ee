// The vector kernels of the generators, one set per instruction set, and the choice of the set
// this processor runs: one table, chosen once for each engine record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/numeric.h"
#include "engine/ring_job.h"
#include "engine/ring_placement.h"

/// One instruction set's kernels. Each evaluates with Highway's sines and cosines on lanes of
/// doubles carrying a bound, stores what the bound decides and leaves the rest to the exact
/// evaluation (EvaluateExactPoint, ExactEnvelope); the values stored are the exact ones.
struct PatternKernels {
    const char* Name;  // "avx512", "avx2" or "scalar"
    int Lanes;

    /// The sines and cosines of `count` exact arguments (a multiple of 16), and the bound of each
    /// (the same for both; infinite past the range it holds for): what every kernel rests on,
    /// for its tests.
    void (*SinCos)(const double* x, int32_t count, double* sin, double* cos, double* bound);

    /// E of points 0 .. count - 1 from their θ (see ExactEnvelope).
    void (*Envelope)(const float* theta, float* e, int32_t count, Extended sqrtCosHalfAlpha,
                     Extended segment, PointTally& tally);

    /// Points WaveStart + begin .. WaveStart + end - 1 of the ring of `job`, a RingJob of
    /// pattern number i + 1, evaluated and stored; `wait`, when given, around each vector.
    using Points = void (*)(const void* job, int32_t begin, int32_t end, const PointWait* wait,
                            PointTally& tally);
    Points Pattern[12];

    /// X and Y of points begin .. end - 1 of a still's ring (see RingPlacement).
    void (*Place)(const RingPlacement& placement, int32_t begin, int32_t end, PointTally& tally);
};

/// The kernel sets, one per instruction set (see pattern_kernel_*.cpp).
extern const PatternKernels KernelsAvx512;
extern const PatternKernels KernelsAvx2;
extern const PatternKernels KernelsScalar;

/// The sets this processor runs, the fastest first; the scalar one always.
std::vector<const PatternKernels*> SupportedKernels();

/// The fastest set this processor runs: SupportedKernels().front().
const PatternKernels* FastestKernels();
