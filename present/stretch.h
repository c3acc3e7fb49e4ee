// How a picture is stretched over a larger or smaller area: the one rule that says which picture
// pixel each target pixel shows, the plain stretch on the processor, and the plan that makes the
// X server's RENDER transform pick exactly the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The stretch rule, along one axis: target pixel `target` of `targetSize` shows the source
/// pixel under its centre when the source is laid over the whole target area, the centre lying
/// at c = (target + 1/2) * sourceSize / targetSize source pixels. A centre that falls exactly on
/// the edge between two source pixels shows the one before it (left, or above), as a hardware
/// nearest-neighbour stretch does: the pixel is ceil(c) - 1. Both axes are stretched
/// independently. Every stretch of a frame, on the processor or by the X server, shows these
/// pixels.
int32_t StretchSource(int32_t target, int32_t targetSize, int32_t sourceSize);

/// The rule applied to whole rows: fills `target` (`targetWidth` x `targetHeight`,
/// `targetStride` pixels a row) from `source` (`sourceWidth` x `sourceHeight`, `sourceStride`
/// pixels a row). Each source column's index is computed once per call, each row once.
void StretchNearest(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                    size_t sourceStride, uint32_t* target, int32_t targetWidth,
                    int32_t targetHeight, size_t targetStride);

/// One run of target pixels along an axis that the X server stretches with one transform.
/// RENDER maps target pixel `Start + u` to the source point Scale * (u + 1/2) + Offset in 16.16
/// fixed point, rounded once, and its nearest filter takes the source pixel that holds the
/// point (pixman gives a point on an edge to the pixel before it; the plan never asks).
struct ServerSpan {
    int32_t Start = 0;
    int32_t Length = 0;
    /// The transform's scale and offset, 16.16 fixed point.
    int32_t Scale = 0;
    int32_t Offset = 0;

    bool operator==(const ServerSpan&) const = default;
};

/// The source pixel the X server's nearest filter takes for target pixel `Start + u` of
/// `span`. `roundHalfUp` picks how the server rounds Scale / 2 (the transform of the centre
/// u + 1/2): rounded to nearest or truncated; `edgeGoesBefore` whether a point exactly on an
/// edge gives the pixel before it or after it. The plan holds for all four.
int32_t ServerSource(const ServerSpan& span, int32_t u, bool roundHalfUp, bool edgeGoesBefore);

/// Splits an axis of `targetSize` pixels into as few spans as this greedy plan finds, each with
/// a scale and an offset under which the server takes exactly StretchSource's pixels. One
/// transform rarely serves a whole axis: 16.16 fixed point cannot hold most ratios exactly
/// (800 / 1366 = 0.58565...), and the error grows with every pixel until a centre lands on the
/// wrong side of an edge. Sizes of 1 ... 32767 on both sides.
std::vector<ServerSpan> PlanServerSpans(int32_t sourceSize, int32_t targetSize);
