// The reference evaluation of a point: the pattern's formulas in extended arithmetic with the
// processor's sine and cosine, rounded and stored. Every other evaluation must store the same.
#pragma once

#include <cstdint>

#include "engine/numeric.h"
#include "engine/ring_job.h"

/// A channel value as stored, from nearest(x): the low 32 bits of its magnitude.
inline int32_t StoredRounded(int64_t rounded) {
    uint64_t magnitude = rounded < 0 ? 0 - static_cast<uint64_t>(rounded) : rounded;
    return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
}

/// A channel value as stored: the low 32 bits of |nearest(x)|.
inline int32_t StoredChannel(Extended x) {
    return StoredRounded(nearest(x));
}

/// Reads a previous-ring cell; the cell before [0][0] (point 0 of ring 1) reads as 0.
inline int32_t PreviousCell(const int32_t* table, int64_t cell) {
    return cell >= 0 ? table[cell] : 0;
}

template <class Pattern>
void EvaluateExactPoint(const RingJob<Pattern>& job, int32_t k) {
    PointOf<ExactTrig> x{};
    x.Theta = job.Theta[k];
    x.E = job.E[k];
    if constexpr (Pattern::UsesSigma) {
        x.Sigma = job.Sigma[k];
    }
    if constexpr (Pattern::Read != PreviousPoint::None) {
        const int64_t cell = job.ReadCell + k;
        x.Red = PreviousCell(job.Tables[0], cell);
        x.Green = PreviousCell(job.Tables[1], cell);
        x.Blue = PreviousCell(job.Tables[2], cell);
    }
    const ChannelsOf<Extended> c =
        Pattern::template Evaluate<ExactTrig>(*job.PhaseValues, job.RingValues, x);
    const int64_t cell = job.FirstCell + k;
    job.Tables[0][cell] = StoredChannel(c.Red);
    job.Tables[1][cell] = StoredChannel(c.Green);
    job.Tables[2][cell] = StoredChannel(c.Blue);
}
