// The wallpaper still: generator run for the wallpaper's ring count, direct placement of every
// point into the colour planes, composition into the frame image.
#include "engine/wallpaper.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/geometry.h"
#include "engine/numeric.h"
#include "engine/point_workers.h"
#include "present/composition.h"
#include "present/frame_image.h"

static_assert(MaxWallpaperWidth <= PlaneColumns && MaxWallpaperHeight <= PlaneRows,
              "the colour planes hold the largest still");

namespace {

/// A hand-edited segment count past this only repeats single points at ever finer angles;
/// the render stops there so that it always ends.
constexpr int32_t MaxWallpaperSegments = 4096;

void ClearImageArea(EngineState& engine, int32_t width, int32_t height) {
    for (auto& plane : engine.ColorPlanes) {
        for (int32_t y = 0; y < height; ++y) {
            std::memset(plane.Data() + static_cast<size_t>(y) * PlaneColumns, 0,
                        static_cast<size_t>(width) * sizeof(int32_t));
        }
    }
}

/// The most points of one ring that the tables hold: ring 1829 with one segment.
constexpr int64_t MaxRingPoints = 6 * ((int64_t{TableCapacity} - 1) / TableColumns) + 1;

/// A ring with fewer points is placed on the calling thread alone.
constexpr int64_t MinParallelPoints = 96;

/// Where the points of one ring of one segment land. Points of ring k sit k / 1.85 pixels
/// from the centre (times the aspect horizontally); a point on row 0, column 0 or off the
/// image is dropped (cell -1).
struct RingPlacement {
    const double* B;  // the angle sums, one per point, accumulated in order
    int32_t* Cells;   // the plane cell of each point
    Extended SegmentAngle;
    Extended Radius;
    Extended HalfWidth;
    Extended HalfHeight;
    float Aspect;
    int32_t Width;
    int32_t Height;

    void Place(int32_t begin, int32_t end) const {
        for (int32_t j = begin; j < end; ++j) {
            const Extended theta = SegmentAngle + B[j];
            const int64_t x = nearest(Cos(theta) * Radius / 1.85L * Aspect + HalfWidth);
            const int64_t y = nearest(Sin(theta) * Radius / 1.85L + HalfHeight);
            const bool placed = x >= 1 && x <= Width - 1 && y >= 1 && y <= Height - 1;
            Cells[j] = placed ? static_cast<int32_t>(y * PlaneColumns + x) : -1;
        }
    }
};

/// One segment of the still, ring after ring. The places of a ring's points are computed side
/// by side, then its values are written in point order, so later points win as in one pass.
/// Rings and points past the end of the tables were not computed and are not placed.
void PlaceSegment(EngineState& engine, int64_t s, int32_t width, int32_t height, float aspect) {
    const int32_t segmentCount = engine.Settings.Segment;
    double b[MaxRingPoints];
    int32_t cells[MaxRingPoints];
    RingPlacement placement{b,
                            cells,
                            static_cast<Extended>(2 * s) * Pi / segmentCount,
                            0.0L,
                            static_cast<Extended>(width) / 2,
                            static_cast<Extended>(height) / 2,
                            aspect,
                            width,
                            height};
    auto place = [&placement](int32_t begin, int32_t end) { placement.Place(begin, end); };
    for (int64_t ring = 1; ring <= engine.RingCount; ++ring) {
        const int64_t tableStart = ring * TableColumns;
        const int64_t count =
            std::min(LastPoint(ring, segmentCount) + 1, int64_t{TableCapacity} - tableStart);
        if (count <= 0) {
            break;
        }
        const Extended step = Pi / static_cast<Extended>(3 * ring);
        double sum = static_cast<double>(-Pi / segmentCount);
        for (int64_t j = 0; j < count; ++j) {
            sum = static_cast<double>(sum + step);
            b[j] = sum;
        }
        placement.Radius = static_cast<Extended>(ring);
        if (count >= MinParallelPoints && engine.Workers) {
            engine.Workers->ForEach(static_cast<int32_t>(count), place);
        } else {
            place(0, static_cast<int32_t>(count));
        }
        for (int64_t j = 0; j < count; ++j) {
            if (cells[j] >= 0) {
                for (int c = 0; c < 3; ++c) {
                    engine.ColorPlanes[c][static_cast<size_t>(cells[j])] =
                        engine.PatternTables[c][tableStart + j];
                }
            }
        }
    }
}

}  // namespace

void RenderWallpaperStill(EngineState& engine, TDIB& image, int32_t width, int32_t height,
                          float& wallpaperAspect) {
    UseExtendedPrecision();
    image.SetWidth(std::min(width, MaxWallpaperWidth));
    image.SetHeight(std::min(height, MaxWallpaperHeight));
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (engine.Settings.Circle == 0) {
        wallpaperAspect = 1.0f;
    } else if (engine.Settings.Circle == 1) {
        wallpaperAspect = EllipseAspect;
    }
    ClearImageArea(engine, w, h);
    const int64_t sizeTerm = int64_t{engine.Settings.Size} + 15;
    const int64_t rings = nearest(static_cast<Extended>(h) / 2 * sizeTerm / 10.5L);
    engine.RingCount = static_cast<int32_t>(std::clamp<int64_t>(
        rings, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (engine.Settings.Segment >= 1) {
        RunGenerator(engine, engine.Settings.Vennora);
    }
    const int32_t segments = std::min(engine.Settings.Segment, MaxWallpaperSegments);
    for (int64_t s = 0; s < segments; ++s) {
        PlaceSegment(engine, s, w, h, wallpaperAspect);
    }
    ComposeFrame(engine, image);
}
