// The generators' vector kernel: a ring's points evaluated a vector at a time with Highway's
// sines and cosines on bounded lanes (bounded_lanes-inl.h), and a still's points placed the same
// way. Where a lane's bounds allow only one rounding, its stored values are the exact
// evaluation's; the few other lanes are handed to the exact evaluation (a few in 100000). On
// this machine's AVX-512 a whole animation step costs about a tenth of what it costs with the
// processor's fsin and fcos at every point (engine_bench's vs_exact).
//
// Included once per instruction set by pattern_kernel_<set>.cpp, each compiled with that set's
// flags. Everything here lives in the set's own namespace, and it instantiates no template and
// calls no inline function of the standard library or of the rest of the program: the linker
// keeps one copy of such a function for the whole program, which could be this set's. The
// only code shared with the rest is called through declarations (EvaluateExactPoint,
// ExactEnvelope, PlaceExactPoint), compiled elsewhere for the baseline processor.
//
// No instruction of a wider set may run before the dispatch (pattern_kernels.cpp) has chosen
// that set: a set's objects therefore hold no constructor and nothing run at start-up. Each
// table is constant data (constinit), filled by the compiler; kernel_objects_test checks the
// objects for constructors and .init_array/.ctors entries.

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include <cstdint>

#include "engine/numeric.h"
#include "engine/pattern_kernels.h"
#include "engine/patterns.h"
#include "engine/ring_job.h"
#include "engine/ring_placement.h"

namespace kernels {
namespace HWY_NAMESPACE {

#include "engine/bounded_lanes-inl.h"

/// The widest vector of any set; buffers for a partial vector hold this many lanes.
constexpr int MaxLanes = 16;

/// The three previous-ring cells of a vector of points, from point k on.
struct PreviousCells {
    LaneVec Red;
    LaneVec Green;
    LaneVec Blue;
};

/// A partial vector, or one whose first point reads the cell before [0][0]: its inputs copied
/// lane by lane, the lanes past `count` repeating point k (they are computed, never stored).
template <class Pattern>
PointOf<LaneTrig> GatherPoint(const RingJob<Pattern>& job, int32_t k, int32_t count) {
    const LaneTag d;
    const FloatLanes f;
    const IntLanes di;
    alignas(64) float theta[MaxLanes], e[MaxLanes], sigma[MaxLanes];
    alignas(64) int32_t cells[3][MaxLanes];
    const int lanes = static_cast<int>(hn::Lanes(d));
    for (int i = 0; i < lanes; ++i) {
        const int32_t point = k + (i < count ? i : 0);
        theta[i] = job.Theta[point];
        e[i] = job.E[point];
        sigma[i] = Pattern::UsesSigma ? job.Sigma[point] : 0.0f;
        const int64_t cell = job.ReadCell + point;
        for (int c = 0; c < 3; ++c) {
            cells[c][i] =
                Pattern::Read != PreviousPoint::None && cell >= 0 ? job.Tables[c][cell] : 0;
        }
    }
    PointOf<LaneTrig> x;
    x.Theta = ExactLanes(hn::PromoteTo(d, hn::Load(f, theta)));
    x.E = ExactLanes(hn::PromoteTo(d, hn::Load(f, e)));
    x.Sigma = ExactLanes(hn::PromoteTo(d, hn::Load(f, sigma)));
    x.Red = ExactLanes(hn::PromoteTo(d, hn::Load(di, cells[0])));
    x.Green = ExactLanes(hn::PromoteTo(d, hn::Load(di, cells[1])));
    x.Blue = ExactLanes(hn::PromoteTo(d, hn::Load(di, cells[2])));
    return x;
}

/// A whole vector from point k on, loaded straight from the job's arrays and tables.
template <class Pattern>
PointOf<LaneTrig> LoadPoint(const RingJob<Pattern>& job, int32_t k) {
    const LaneTag d;
    const FloatLanes f;
    const IntLanes di;
    PointOf<LaneTrig> x;
    x.Theta = ExactLanes(hn::PromoteTo(d, hn::LoadU(f, job.Theta + k)));
    x.E = ExactLanes(hn::PromoteTo(d, hn::LoadU(f, job.E + k)));
    if constexpr (Pattern::UsesSigma) {
        x.Sigma = ExactLanes(hn::PromoteTo(d, hn::LoadU(f, job.Sigma + k)));
    } else {
        x.Sigma = ExactLanes(hn::Zero(d));
    }
    if constexpr (Pattern::Read != PreviousPoint::None) {
        const int64_t cell = job.ReadCell + k;
        x.Red = ExactLanes(hn::PromoteTo(d, hn::LoadU(di, job.Tables[0] + cell)));
        x.Green = ExactLanes(hn::PromoteTo(d, hn::LoadU(di, job.Tables[1] + cell)));
        x.Blue = ExactLanes(hn::PromoteTo(d, hn::LoadU(di, job.Tables[2] + cell)));
    } else {
        x.Red = x.Green = x.Blue = ExactLanes(hn::Zero(d));
    }
    return x;
}

/// The stored form of a channel: |nearest(x)|, exact for the values CertainNearest passes.
inline hn::Vec<IntLanes> StoredLanes(const BoundedLanes& x) {
    return hn::DemoteTo(IntLanes(), hn::Abs(hn::Round(x.V)));
}

/// Lanes 0 .. count - 1 of `values` into `out`: a whole vector at once, a partial one lane by
/// lane.
template <class Tag, class T>
void StoreLanes(Tag tag, hn::Vec<Tag> values, int32_t count, T* out) {
    if (count == static_cast<int32_t>(hn::Lanes(tag))) {
        hn::StoreU(values, tag, out);
        return;
    }
    alignas(64) T lanes[MaxLanes];
    hn::Store(values, tag, lanes);
    for (int32_t i = 0; i < count; ++i) {
        out[i] = lanes[i];
    }
}

/// `count` values from `from` as lanes 0 .. count - 1; the lanes past them are 0 (computed,
/// never stored). Nothing past from[count - 1] is read.
template <class Tag, class T>
hn::Vec<Tag> LoadLanes(Tag tag, const T* from, int32_t count) {
    if (count == static_cast<int32_t>(hn::Lanes(tag))) {
        return hn::LoadU(tag, from);
    }
    alignas(64) T lanes[MaxLanes] = {};
    for (int32_t i = 0; i < count; ++i) {
        lanes[i] = from[i];
    }
    return hn::Load(tag, lanes);
}

/// The lanes below `count` where `certain` is false, as a bit set.
inline uint32_t UncertainLanes(hn::Mask<LaneTag> certain, int32_t count) {
    const LaneTag d;
    alignas(64) double flags[MaxLanes];
    hn::Store(hn::VecFromMask(d, certain), d, flags);
    uint32_t uncertain = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (flags[i] == 0.0) {
            uncertain |= 1u << i;
        }
    }
    return uncertain;
}

/// Hands each lane below `count` that `certain` leaves open to `exact` (its lane number), and
/// counts it as a fallback.
template <class Exact>
void DecideUncertain(hn::Mask<LaneTag> certain, int32_t count, PointTally& tally, Exact exact) {
    if (hn::AllTrue(LaneTag(), certain)) {
        return;
    }
    for (uint32_t left = UncertainLanes(certain, count); left != 0; left &= left - 1) {
        exact(__builtin_ctz(left));
        ++tally.Fallbacks;
    }
}

template <class Pattern>
void EvaluatePoints(const void* context, int32_t begin, int32_t end, const PointWait* wait,
                    PointTally& tally) {
    const auto& job = *static_cast<const RingJob<Pattern>*>(context);
    const LaneTag d;
    const IntLanes di;
    const auto lanes = static_cast<int32_t>(hn::Lanes(d));
    for (int32_t i = begin; i < end; i += lanes) {
        const int32_t k = job.WaveStart + i;
        const int32_t count = end - i < lanes ? end - i : lanes;
        if (wait != nullptr) {
            wait->Before(wait->Self, k, k + count - 1);
        }
        const bool whole = count == lanes && job.ReadCell + k >= 0;
        const PointOf<LaneTrig> x = whole ? LoadPoint(job, k) : GatherPoint(job, k, count);
        const ChannelsOf<BoundedLanes> c =
            Pattern::template Evaluate<LaneTrig>(*job.PhaseValues, job.RingValues, x);
        const BoundedLanes* channels[3] = {&c.Red, &c.Green, &c.Blue};
        for (int ch = 0; ch < 3; ++ch) {
            StoreLanes(di, StoredLanes(*channels[ch]), count, job.Tables[ch] + job.FirstCell + k);
        }
        const auto certain = hn::And(hn::And(CertainNearest(c.Red), CertainNearest(c.Green)),
                                     CertainNearest(c.Blue));
        DecideUncertain(certain, count, tally,
                        [&](int lane) { EvaluateExactPoint(job, k + lane); });
        tally.Values += count;
        if (wait != nullptr) {
            wait->After(wait->Self, k + count - 1);
        }
    }
}

void Envelope(const float* theta, float* e, int32_t count, Extended sqrtCosHalfAlpha,
              Extended segment, PointTally& tally) {
    const LaneTag d;
    const FloatLanes f;
    const auto lanes = static_cast<int32_t>(hn::Lanes(d));
    const BoundedLanes scale(sqrtCosHalfAlpha);
    const BoundedLanes segments(segment);
    for (int32_t i = 0; i < count; i += lanes) {
        const int32_t n = count - i < lanes ? count - i : lanes;
        const BoundedLanes angle =
            segments * ExactLanes(hn::PromoteTo(d, LoadLanes(f, theta + i, n))) / 2.0L;
        const BoundedLanes value = scale * LaneTrig::Cos(angle);
        StoreLanes(f, hn::DemoteTo(f, value.V), n, e + i);
        DecideUncertain(CertainFloat(value), n, tally, [&](int lane) {
            e[i + lane] = ExactEnvelope(sqrtCosHalfAlpha, segment, theta[i + lane]);
        });
        tally.Values += n;
    }
}

void Place(const RingPlacement& placement, int32_t begin, int32_t end, PointTally& tally) {
    const LaneTag d;
    const IntLanes di;
    const auto lanes = static_cast<int32_t>(hn::Lanes(d));
    const BoundedLanes segmentAngle(placement.SegmentAngle);
    const BoundedLanes radius(placement.Radius);
    const BoundedLanes aspect(static_cast<Extended>(placement.Aspect));
    const BoundedLanes halfWidth(placement.HalfWidth);
    const BoundedLanes halfHeight(placement.HalfHeight);
    for (int32_t j = begin; j < end; j += lanes) {
        const int32_t count = end - j < lanes ? end - j : lanes;
        const BoundedLanes theta = segmentAngle + ExactLanes(LoadLanes(d, placement.B + j, count));
        const BoundedLanes x = LaneTrig::Cos(theta) * radius / 1.85L * aspect + halfWidth;
        const BoundedLanes y = LaneTrig::Sin(theta) * radius / 1.85L + halfHeight;
        StoreLanes(di, hn::DemoteTo(di, hn::Round(x.V)), count, placement.X + j);
        StoreLanes(di, hn::DemoteTo(di, hn::Round(y.V)), count, placement.Y + j);
        DecideUncertain(hn::And(CertainNearest(x), CertainNearest(y)), count, tally,
                        [&](int lane) { PlaceExactPoint(placement, j + lane); });
        tally.Values += count;
    }
}

void SinCos(const double* x, int32_t count, double* sin, double* cos, double* bound) {
    const LaneTag d;
    const auto lanes = static_cast<int32_t>(hn::Lanes(d));
    for (int32_t i = 0; i + lanes <= count; i += lanes) {
        const BoundedLanes arguments = ExactLanes(hn::LoadU(d, x + i));
        const BoundedLanes s = LaneTrig::Sin(arguments);
        hn::StoreU(s.V, d, sin + i);
        hn::StoreU(LaneTrig::Cos(arguments).V, d, cos + i);
        hn::StoreU(s.E, d, bound + i);
    }
}

/// This set's table: constant data, so that making it runs no code of this set (see above).
/// The tags are fixed-size vectors, so MaxLanes is the number of lanes.
constexpr PatternKernels MakeKernels(const char* name) {
    return {name,
            static_cast<int>(hn::MaxLanes(LaneTag())),
            &SinCos,
            &Envelope,
            {&EvaluatePoints<patterns::Pattern1>, &EvaluatePoints<patterns::Pattern2>,
             &EvaluatePoints<patterns::Pattern3>, &EvaluatePoints<patterns::Pattern4>,
             &EvaluatePoints<patterns::Pattern5>, &EvaluatePoints<patterns::Pattern6>,
             &EvaluatePoints<patterns::Pattern7>, &EvaluatePoints<patterns::Pattern8>,
             &EvaluatePoints<patterns::Pattern9>, &EvaluatePoints<patterns::Pattern10>,
             &EvaluatePoints<patterns::Pattern11>, &EvaluatePoints<patterns::Pattern12>},
            &Place};
}

}  // namespace HWY_NAMESPACE
}  // namespace kernels
