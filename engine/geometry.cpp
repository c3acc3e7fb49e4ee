// Seg: the frame image's size, the ring count, the placement maps and the cleared planes.
#include "engine/geometry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/frame_image.h"
#include "engine/point_workers.h"

namespace {

/// Blur above this counts as this: the largest image then still fits the colour planes.
constexpr int32_t MaxBlur = 10;

/// Points of a ring past this number land in the next ring's row, which overwrites them.
constexpr int64_t LastRowPoint = MapPoints - 1;

/// The largest Size the settings form's slider offers.
constexpr int32_t LargestOfferedSize = 17;

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

/// nearest(blur * side / 10), side being a base dimension.
int32_t ScaledSide(int32_t blur, int32_t side) {
    return ClampToInt32(nearest(static_cast<Extended>(int64_t{blur} * side) / 10));
}

void SizeFrameImage(const Settings& settings, TDIB& image, BaseSize base) {
    const int32_t blur = std::min(settings.Blur, MaxBlur);
    if (settings.Circle == 0) {
        image.SetWidth(ScaledSide(blur, base.Width));
        image.SetHeight(ScaledSide(blur, base.Height));
    } else if (settings.Circle == 1) {
        image.SetWidth(ScaledSide(blur, base.Height));
        image.SetHeight(ScaledSide(blur, base.Height));
    }
}

/// The points of a ring that Seg computes: From .. To - 1.
struct PointSpan {
    int64_t From;
    int64_t To;
};

/// One segment's share of the maps. Its points are numbered ring after ring, and a range of
/// those numbers can be built on any thread, because each ring computes only the entries that
/// no later point overwrites: every ring but the last stops at the end of its row (the next
/// ring overwrites whatever lies past it), and a ring past 600, whose row is that of a ring of
/// the next segment, leaves out the points that ring covers. So the ranges write disjoint
/// entries, and the maps end up as if every point had been written in order.
struct SegmentBuild {
    int32_t* MapX;
    int32_t* MapY;
    int64_t Segment;
    int32_t SegmentCount;
    int32_t RingCount;
    int64_t LastRing;
    Extended SegmentAngle;  // 2 * pi * s / Segment
    double StartJ;          // -pi / Segment
    Extended HalfWidth;
    Extended HalfHeight;
    int64_t ColumnLimit;  // columns at or past it are off the image
    int64_t RowLimit;

    PointSpan Computed(int64_t ring) const {
        const int64_t points = MappedPoints(Segment, ring, SegmentCount);
        const int64_t to = ring < RingCount ? std::min(points, LastRowPoint + 1) : points;
        int64_t from = 0;
        if (ring >= MapRings && Segment + 1 < SegmentCount) {
            from = std::min(LastPoint(ring - MapRings, SegmentCount) + 1, LastRowPoint + 1);
        }
        return {from, std::max(from, to)};
    }

    void BuildRing(int64_t ring, int64_t from, int64_t to) const;
    void BuildRange(int64_t begin, int64_t end) const;
};

int32_t OnImage(int64_t coordinate, int64_t limit) {
    return coordinate < 0 || coordinate >= limit ? OffImage : static_cast<int32_t>(coordinate);
}

void SegmentBuild::BuildRing(int64_t ring, int64_t from, int64_t to) const {
    const Extended step = Pi / (static_cast<Extended>(3 * ring) + 0.1L);
    const auto radius = static_cast<Extended>(ring);
    double j = StartJ;
    for (int64_t k = 0; k < from; ++k) {
        j = static_cast<double>(j + step);
    }
    const int64_t rowStart = MapRowStart(Segment, ring);
    for (int64_t k = from; k < to; ++k) {
        j = static_cast<double>(j + step);
        const Extended theta = SegmentAngle + j;
        MapX[rowStart + k] = OnImage(nearest(Cos(theta) * radius / 1.4L + HalfWidth), ColumnLimit);
        MapY[rowStart + k] = OnImage(nearest(Sin(theta) * radius / 1.4L + HalfHeight), RowLimit);
    }
}

void SegmentBuild::BuildRange(int64_t begin, int64_t end) const {
    int64_t first = 0;  // number of the ring's first computed point in the segment
    for (int64_t ring = 0; ring <= LastRing && first < end; ++ring) {
        const PointSpan span = Computed(ring);
        const int64_t count = span.To - span.From;
        if (first + count > begin) {
            BuildRing(ring, span.From + std::max<int64_t>(begin - first, 0),
                      span.From + std::min(end - first, count));
        }
        first += count;
    }
}

void BuildPlacementMaps(EngineState& engine, int32_t width, int32_t height) {
    const int32_t segmentCount = engine.Settings.Segment;
    const int32_t ringCount = WorkingRingCount(engine);
    for (int64_t s = 0; s < segmentCount; ++s) {
        const int64_t lastRing = LastMappedRing(s, ringCount);
        if (lastRing < 0) {
            break;
        }
        const SegmentBuild build{engine.MapX.Data(),
                                 engine.MapY.Data(),
                                 s,
                                 segmentCount,
                                 ringCount,
                                 lastRing,
                                 2 * Pi * static_cast<Extended>(s) / segmentCount,
                                 static_cast<double>(-Pi / segmentCount),
                                 static_cast<Extended>(width) / 2,
                                 static_cast<Extended>(height) / 2,
                                 std::min(width, PlaneColumns),
                                 std::min(height, PlaneRows)};
        int64_t total = 0;
        for (int64_t ring = 0; ring <= lastRing; ++ring) {
            const PointSpan span = build.Computed(ring);
            total += span.To - span.From;
        }
        auto body = [&build](int32_t begin, int32_t end) { build.BuildRange(begin, end); };
        if (engine.Workers) {
            engine.Workers->ForEach(static_cast<int32_t>(total), body);
        } else {
            body(0, static_cast<int32_t>(total));
        }
    }
}

void ClearPlanes(EngineState& engine, int32_t width, int32_t height) {
    const size_t columns = static_cast<size_t>(std::clamp(width, 0, PlaneColumns));
    const int32_t rows = std::min(height, PlaneRows);
    for (auto& plane : engine.ColorPlanes) {
        for (int32_t y = 0; y < rows; ++y) {
            std::memset(plane.Data() + static_cast<size_t>(y) * PlaneColumns, 0,
                        columns * sizeof(int32_t));
        }
    }
}

/// The smallest rectangle of plane cells that holds every cell marked so far.
struct CellBounds {
    int32_t Left = PlaneColumns;
    int32_t Right = -1;
    int32_t Top = PlaneRows;
    int32_t Bottom = -1;

    void Add(int32_t x, int32_t y) {
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Top = std::min(Top, y);
        Bottom = std::max(Bottom, y);
    }
};

/// Walks the mapped points exactly as the scatter reads them and marks in `last` the table
/// position + 1 of each point's pixel, so a later point replaces an earlier one.
CellBounds MarkLastPositions(const EngineState& engine, int32_t* last) {
    const int32_t segmentCount = engine.Settings.Segment;
    const int32_t* mapX = engine.MapX.Data();
    const int32_t* mapY = engine.MapY.Data();
    CellBounds bounds;
    for (int64_t s = 0; s < segmentCount; ++s) {
        const int64_t lastRing = LastMappedRing(s, WorkingRingCount(engine));
        if (lastRing < 0) {
            break;
        }
        for (int64_t ring = 0; ring <= lastRing; ++ring) {
            const int64_t tableStart = ring * TableColumns;
            const int64_t count =
                std::min(MappedPoints(s, ring, segmentCount), int64_t{TableCapacity} - tableStart);
            if (count <= 0) {
                break;
            }
            const int64_t mapStart = MapRowStart(s, ring);
            for (int64_t k = 0; k < count; ++k) {
                const int32_t x = mapX[mapStart + k];
                const int32_t y = mapY[mapStart + k];
                // -1 in either map marks the point off the image (and no entry points past
                // the planes).
                if (static_cast<uint32_t>(x) >= PlaneColumns ||
                    static_cast<uint32_t>(y) >= PlaneRows) {
                    continue;
                }
                last[static_cast<size_t>(y) * PlaneColumns + x] =
                    static_cast<int32_t>(tableStart + k + 1);
                bounds.Add(x, y);
            }
        }
    }
    return bounds;
}

}  // namespace

void BuildScatterList(EngineState& engine) {
    ScatterList& list = engine.ScatterList;
    int32_t* last = list.LastPosition.Data();
    int32_t* entries = list.Entries.Data();
    const CellBounds bounds = MarkLastPositions(engine, last);
    // Collecting row by row orders the entries by plane offset and leaves `last` all zero.
    int32_t count = 0;
    for (int32_t y = bounds.Top; y <= bounds.Bottom; ++y) {
        const int32_t rowStart = y * PlaneColumns;
        for (int32_t x = bounds.Left; x <= bounds.Right; ++x) {
            const int32_t cell = rowStart + x;
            if (last[cell] != 0) {
                entries[2 * count] = cell;
                entries[2 * count + 1] = last[cell] - 1;
                last[cell] = 0;
                ++count;
            }
        }
    }
    list.Count = count;
    list.Segment = engine.Settings.Segment;
    list.RingCount = WorkingRingCount(engine);
    list.Built = true;
}

// Why the rings past RingLimitFor change no pixel. Ring r's points lie r / 1.4 pixels from the
// image centre, and a point lands on the image only when both coordinates round into it, so no
// ring past V = floor(1.4 * sqrt((W/2 + 1/2)^2 + (H/2 + 1/2)^2)) has one there. Each map entry
// holds the place of the point Seg wrote there last, and the scatter reads that point after
// every other point that reads the entry, so a pixel ends with the table value of the last
// point in scatter order whose place Seg kept: a point of a ring up to V. Maps built only for
// rings 0 .. L (L > V, ring L with all its points, as a last ring) keep all those places; what
// ring L's extra points and the rows past them hold instead are places of rings past V, off
// the image as before. A generator computes ring p from the rings before it and from earlier
// points of ring p, so rings 1 .. L get the same values without the rings past L; only ring L's
// cells past its row, which later rings would overwrite, differ, and they go off the image.
// Tables keep their values from step to step, and after a rebuild a ring may read cells past
// the points of the ring before it that only left-out rings would have written. So the limit
// must never grow over rings that were left out: it never bites while Size is at most the
// slider's largest, and only the saver forms, which never rebuild, can have a larger Size.
int32_t RingLimitFor(int32_t width, int32_t height) {
    const Extended halfWidth = static_cast<Extended>(std::max(width, 0)) / 2 + 0.5L;
    const Extended halfHeight = static_cast<Extended>(std::max(height, 0)) / 2 + 0.5L;
    // The margin covers the rounding of the places' own arithmetic.
    const Extended farthest =
        1.4L * std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight) + 1e-6L;
    const auto lastVisible = static_cast<int64_t>(std::floor(farthest));
    const int64_t largestOffered =
        nearest(static_cast<Extended>(std::max(height, 0)) / 2 * (LargestOfferedSize + 15) / 14);
    return ClampToInt32(std::max(lastVisible + 1, largestOffered));
}

void Seg(EngineState& engine, TDIB& image, BaseSize base) {
    UseExtendedPrecision();
    SizeFrameImage(engine.Settings, image, base);
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    const int64_t sizeTerm = int64_t{engine.Settings.Size} + 15;
    engine.RingCount = ClampToInt32(nearest(static_cast<Extended>(height) / 2 * sizeTerm / 14));
    engine.RingLimit = engine.ComputeHiddenRings ? NoRingLimit : RingLimitFor(width, height);
    BuildPlacementMaps(engine, width, height);
    BuildScatterList(engine);
    ClearPlanes(engine, width, height);
    engine.RebuildRequested = 0;
}
