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
#include "present/composition.h"
#include "present/frame_image.h"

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

/// One segment of the still. Points of ring k sit k / 1.85 pixels from the centre (times the
/// aspect horizontally); those that fall on row 0, column 0 or off the image are dropped.
/// Rings and points past the end of the tables were not computed and are not placed.
void PlaceSegment(EngineState& engine, int64_t s, int32_t width, int32_t height, float aspect) {
    const int32_t segmentCount = engine.Settings.Segment;
    const Extended segmentAngle = static_cast<Extended>(2 * s) * Pi / segmentCount;
    const Extended halfWidth = static_cast<Extended>(width) / 2;
    const Extended halfHeight = static_cast<Extended>(height) / 2;
    for (int64_t ring = 1; ring <= engine.RingCount; ++ring) {
        const int64_t tableStart = ring * TableColumns;
        const int64_t count =
            std::min(LastPoint(ring, segmentCount) + 1, int64_t{TableCapacity} - tableStart);
        if (count <= 0) {
            break;
        }
        const Extended step = Pi / static_cast<Extended>(3 * ring);
        const auto radius = static_cast<Extended>(ring);
        double b = static_cast<double>(-Pi / segmentCount);
        for (int64_t j = 0; j < count; ++j) {
            b = static_cast<double>(b + step);
            const Extended theta = segmentAngle + b;
            const int64_t x = nearest(Cos(theta) * radius / 1.85L * aspect + halfWidth);
            const int64_t y = nearest(Sin(theta) * radius / 1.85L + halfHeight);
            if (x < 1 || x > width - 1 || y < 1 || y > height - 1) {
                continue;
            }
            const size_t cell = static_cast<size_t>(y) * PlaneColumns + static_cast<size_t>(x);
            for (int c = 0; c < 3; ++c) {
                engine.ColorPlanes[c][cell] = engine.PatternTables[c][tableStart + j];
            }
        }
    }
}

}  // namespace

void RenderWallpaperStill(EngineState& engine, TDIB& image, int32_t width, int32_t height,
                          float& wallpaperAspect) {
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
