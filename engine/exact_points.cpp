// The reference evaluation of every pattern's points and of the envelope, compiled once for
// the processor every build runs on: the vector kernels call these for the values their bounds
// cannot decide.
#include "engine/exact_points.h"

#include "engine/patterns.h"

float ExactEnvelope(Extended sqrtCosHalfAlpha, Extended segment, float theta) {
    return static_cast<float>(sqrtCosHalfAlpha * Cos(segment * theta / 2.0L));
}

template void EvaluateExactPoint(const RingJob<patterns::Pattern1>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern2>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern3>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern4>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern5>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern6>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern7>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern8>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern9>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern10>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern11>&, int32_t);
template void EvaluateExactPoint(const RingJob<patterns::Pattern12>&, int32_t);
