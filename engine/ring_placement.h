// Where the points of one ring of one segment of a still land: shared by the wallpaper, which
// hands rings out, the exact placement and the vector kernels.
#pragma once

#include <cstdint>

#include "engine/numeric.h"
#include "engine/ring_job.h"

/// Point j of ring k sits k / 1.85 pixels from the centre (times the aspect horizontally) at the
/// angle SegmentAngle + B[j]:
///   X[j] = nearest(cos θ · Radius / 1.85 · Aspect + HalfWidth)
///   Y[j] = nearest(sin θ · Radius / 1.85 + HalfHeight)
/// with the processor's sine and cosine in extended precision. A value past the int32 range is
/// stored as its nearest end: it lies off the image either way.
struct RingPlacement {
    const double* B;  // the angle sums, one per point, accumulated in order
    int32_t* X;
    int32_t* Y;
    Extended SegmentAngle;
    Extended Radius;
    Extended HalfWidth;
    Extended HalfHeight;
    float Aspect;
};

/// X[j] and Y[j], evaluated exactly.
void PlaceExactPoint(const RingPlacement& placement, int32_t j);
