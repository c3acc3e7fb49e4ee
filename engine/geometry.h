// Placement geometry: the frame image's size, the ring count and the placement maps that say
// where each point of each ring of each segment lands in the picture.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/engine_state.h"
#include "engine/numeric.h"

class TDIB;

/// The form's base size: the frame image measures Blur tenths of it.
struct BaseSize {
    int32_t Width;
    int32_t Height;
};
constexpr BaseSize FullScreenBase{800, 600};
constexpr BaseSize SettingsFormBase{400, 300};

/// Sizes the frame image from Blur and Circle (Blur above 10 counts as 10, so the image stays
/// within the colour planes), sets RingCount := nearest(H / 2 * (Size + 15) / 14) and RingLimit
/// (RingLimitFor the image, NoRingLimit when ComputeHiddenRings is on), builds MapX and MapY
/// for the working rings and the scatter list, clears the planes over the image area and clears
/// RebuildRequested. Segment 0 or less builds no map entries. Entries at or past MapCapacity are
/// neither written nor read. Sets the calling thread's x87 unit to extended precision first.
void Seg(EngineState& engine, TDIB& image, BaseSize base);

/// The outermost ring the animation step works on: RingCount, cut at RingLimit.
inline int32_t WorkingRingCount(const EngineState& engine) {
    return std::min(engine.RingCount, engine.RingLimit);
}

/// The rings an animation step needs for a width x height image: every ring that can place a
/// point on it, one more, and never fewer than the largest figure the Size slider offers.
/// Leaving out the rings past it changes no pixel (see geometry.cpp).
int32_t RingLimitFor(int32_t width, int32_t height);

/// Rebuilds engine.ScatterList from MapX and MapY for the current Segment and working rings:
/// walks every mapped point in scatter order (segment, ring, point) with the scatter's rules
/// (points marked -1 and table positions at or past TableCapacity skipped) and keeps, per pixel,
/// the table position of the last point that lands on it. Seg runs it after building the maps;
/// whoever changes the maps otherwise must run it (or clear ScatterList.Built) before a step.
/// Allocates nothing.
void BuildScatterList(EngineState& engine);

/// Last point number of ring `ring` when the circle is cut into `segmentCount` segments:
/// nearest(6 * ring / segmentCount). segmentCount must be at least 1.
inline int64_t LastPoint(int64_t ring, int32_t segmentCount) {
    return nearest(static_cast<Extended>(6 * ring) / segmentCount);
}

/// Flat position of map entry [segment][ring][0]; a ring past 600 continues in the next
/// segment's rows.
inline int64_t MapRowStart(int64_t segment, int64_t ring) {
    return (segment * MapRings + ring) * MapPoints;
}

/// Last ring of `segment` whose first entry lies inside the maps, at most ringCount; -1 when
/// there is none (then no later segment has one either).
inline int64_t LastMappedRing(int64_t segment, int32_t ringCount) {
    const int64_t lastRow = (int64_t{MapCapacity} - 1) / MapPoints - segment * MapRings;
    return std::min<int64_t>(ringCount, lastRow);
}

/// Points 0 .. count - 1 of ring `ring` of `segment` have map entries: the ring's
/// nearest(6r / Segment) + 1 points, cut at the end of the maps.
inline int64_t MappedPoints(int64_t segment, int64_t ring, int32_t segmentCount) {
    return std::min<int64_t>(LastPoint(ring, segmentCount) + 1,
                             MapCapacity - MapRowStart(segment, ring));
}
