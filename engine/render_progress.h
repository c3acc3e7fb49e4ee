// How far a long still has come, for whoever shows it.
#pragma once

#include <cstdint>

/// Hears of a still's progress on the thread that renders it, about once per ring; an
/// implementation decides how often to show anything.
class RenderProgress {
  public:
    virtual ~RenderProgress() = default;
    /// Rings 1 .. `done` of `total` have their table values (the generator's rings).
    virtual void RingsComputed(int32_t done, int32_t total) = 0;
    /// Rings 1 .. `done` of `total` of segment `segment` (0 .. segments - 1) have been placed;
    /// the segments are placed one after the other.
    virtual void RingsPlaced(int32_t segment, int32_t segments, int32_t done, int32_t total) = 0;
};
