// Point angles and envelope values of the rings, kept from one generator call to the next: they
// depend on RingCount and Segment only, so each frame reuses what the first frame computed.
#pragma once

#include <cstdint>
#include <memory>

/// The point angle θ of one point and its envelope E, as the generator frame computes them.
struct PointEnvelope {
    float Theta;
    float E;
};

/// Entries for every point of 701 rings with one segment, the most the frame loop asks for
/// (800 x 600: the rings that reach the image and one more). Larger calls, such as a
/// wallpaper's, compute without the cache.
constexpr int64_t EnvelopeCapacity = 6 * (701 * 702 / 2) + 701;

/// The entries of rings 1 .. LastRing of a call for Rings rings with Segment segments, ring
/// after ring, each ring's points in order. Rings 0 means the entries hold nothing valid. The
/// buffer is allocated once; pages that are never used cost no memory.
struct EnvelopeCache {
    explicit EnvelopeCache(int64_t capacity = EnvelopeCapacity)
        : Capacity(capacity), Entries(new PointEnvelope[static_cast<size_t>(capacity)]) {}

    int32_t Rings = 0;
    int32_t Segment = 0;
    int32_t LastRing = 0;
    int64_t Capacity;
    std::unique_ptr<PointEnvelope[]> Entries;
};
