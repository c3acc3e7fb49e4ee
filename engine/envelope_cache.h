// Point angles and envelope values of the rings, kept from one generator call to the next: they
// depend on RingCount and Segment only, so each frame reuses what the first frame computed.
#pragma once

#include <cstdint>
#include <memory>

/// Entries for every point of 701 rings with one segment, the most the frame loop asks for
/// (800 x 600: the rings that reach the image and one more). Larger calls, such as a
/// wallpaper's, compute without the cache.
constexpr int64_t EnvelopeCapacity = 6 * (701 * 702 / 2) + 701;

/// The point angles θ and envelopes E of rings 1 .. LastRing of a call for Rings rings with
/// Segment segments, ring after ring, each ring's points in order. Rings 0 means the entries
/// hold nothing valid. The buffers are allocated once; pages never used cost no memory.
struct EnvelopeCache {
    explicit EnvelopeCache(int64_t capacity = EnvelopeCapacity)
        : Capacity(capacity),
          Theta(new float[static_cast<size_t>(capacity)]),
          E(new float[static_cast<size_t>(capacity)]) {}

    int32_t Rings = 0;
    int32_t Segment = 0;
    int32_t LastRing = 0;
    int64_t Capacity;
    std::unique_ptr<float[]> Theta;
    std::unique_ptr<float[]> E;
};
