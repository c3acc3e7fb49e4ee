// The wallpaper still: generator run for the wallpaper's ring count, on tables of its own when
// the record's are too small, and direct placement of every point into the frame image.
#include "engine/wallpaper.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/generators.h"
#include "engine/geometry.h"
#include "engine/numeric.h"
#include "engine/pattern_kernels.h"
#include "engine/point_workers.h"
#include "engine/render_progress.h"
#include "engine/ring_placement.h"

namespace {

/// A hand-edited segment count past this only repeats single points at ever finer angles;
/// the render stops there so that it always ends.
constexpr int32_t MaxWallpaperSegments = 4096;

/// The Size whose rings every still's tables hold: the largest the forms and the command line
/// offer.
constexpr int32_t LargestSize = 17;

/// A ring with fewer points is placed on the calling thread alone.
constexpr int64_t MinParallelPoints = 96;

/// Pattern tables made for one still whose rings pass the record's own; zero at the start.
class StillTables {
  public:
    explicit StillTables(int64_t cells)
        : cells_(cells),
          tables_{ZeroBuffer(static_cast<size_t>(cells)), ZeroBuffer(static_cast<size_t>(cells)),
                  ZeroBuffer(static_cast<size_t>(cells))} {}

    TableSet View() { return {{tables_[0].Data(), tables_[1].Data(), tables_[2].Data()}, cells_}; }

  private:
    int64_t cells_;
    ZeroBuffer tables_[3];
};

/// Cells that rings 1 .. `rings` with `segmentCount` segments reach: the last ring ends at
/// rings * TableColumns + nearest(6 * rings / segmentCount).
int64_t CellsFor(int64_t rings, int32_t segmentCount) {
    return rings * TableColumns + LastPoint(rings, segmentCount) + 1;
}

/// Points begin .. end - 1 of a ring placed: with the vector kernels where given, else exactly.
void PlacePoints(const RingPlacement& placement, const PatternKernels* kernels, int32_t begin,
                 int32_t end, EvaluationCounts& counts) {
    if (kernels == nullptr) {
        for (int32_t j = begin; j < end; ++j) {
            PlaceExactPoint(placement, j);
        }
        return;
    }
    PointTally tally;
    kernels->Place(placement, begin, end, tally);
    counts.Add(tally);
}

/// What the placement of a still works with.
struct StillPlacement {
    EngineState& Engine;
    const TableSet& Tables;
    uint8_t* Store;  // the image's first stored row
    int32_t Width;
    int32_t Height;
    int64_t RowStride;
    float Aspect;
    std::vector<double> B;
    std::vector<int32_t> X;
    std::vector<int32_t> Y;
};

/// One segment of the still, ring after ring. The places of a ring's points are computed side
/// by side, then its values are written in point order, so later points win as in one pass.
/// Rings and points past the end of the tables were not computed and are not placed.
void PlaceSegment(StillPlacement& still, int32_t s, int32_t segments, RenderProgress* progress) {
    EngineState& engine = still.Engine;
    const int32_t segmentCount = engine.Settings.Segment;
    RingPlacement placement{still.B.data(),
                            still.X.data(),
                            still.Y.data(),
                            static_cast<Extended>(2 * int64_t{s}) * Pi / segmentCount,
                            0.0L,
                            static_cast<Extended>(still.Width) / 2,
                            static_cast<Extended>(still.Height) / 2,
                            still.Aspect};
    const PatternKernels* kernels =
        engine.Evaluation == TrigEvaluation::Fast ? engine.Kernels : nullptr;
    auto place = [&](int32_t begin, int32_t end) {
        PlacePoints(placement, kernels, begin, end, engine.Counts);
    };
    const int32_t lastRing =
        static_cast<int32_t>(std::min<int64_t>(engine.RingCount, MostRings(still.Tables.Capacity)));
    for (int32_t ring = 1; ring <= lastRing; ++ring) {
        const int64_t tableStart = int64_t{ring} * TableColumns;
        const int64_t count =
            std::min(LastPoint(ring, segmentCount) + 1, still.Tables.Capacity - tableStart);
        const Extended step = Pi / static_cast<Extended>(3 * int64_t{ring});
        double sum = static_cast<double>(-Pi / segmentCount);
        for (int64_t j = 0; j < count; ++j) {
            sum = static_cast<double>(sum + step);
            still.B[j] = sum;
        }
        placement.Radius = static_cast<Extended>(ring);
        if (count >= MinParallelPoints && engine.Workers) {
            engine.Workers->ForEach(static_cast<int32_t>(count), place);
        } else {
            place(0, static_cast<int32_t>(count));
        }
        const int32_t* red = still.Tables.Tables[0] + tableStart;
        const int32_t* green = still.Tables.Tables[1] + tableStart;
        const int32_t* blue = still.Tables.Tables[2] + tableStart;
        for (int64_t j = 0; j < count; ++j) {
            // A point on row 0, column 0 or off the image is dropped. Rows are kept bottom-up.
            const int32_t x = still.X[j];
            const int32_t y = still.Y[j];
            if (x >= 1 && x <= still.Width - 1 && y >= 1 && y <= still.Height - 1) {
                // The low 8 bits of each value, blue, green, red, as a frame is composed.
                uint8_t* pixel = still.Store + (still.Height - 1 - y) * still.RowStride + 3 * x;
                pixel[0] = static_cast<uint8_t>(blue[j]);
                pixel[1] = static_cast<uint8_t>(green[j]);
                pixel[2] = static_cast<uint8_t>(red[j]);
            }
        }
        if (progress != nullptr) {
            progress->RingsPlaced(s, segments, ring, lastRing);
        }
    }
}

struct WallpaperSize {
    int32_t Width;
    int32_t Height;
};

/// Wallpaper sizes of the "Wallpaper Size" indexes 1 .. 6.
constexpr WallpaperSize WallpaperSizes[] = {{640, 480},  {800, 600},   {1024, 768},
                                            {1152, 864}, {1280, 1024}, {1600, 1200}};

}  // namespace

void PlaceExactPoint(const RingPlacement& placement, int32_t j) {
    const Extended theta = placement.SegmentAngle + placement.B[j];
    const auto toInt32 = [](Extended v) {
        return static_cast<int32_t>(std::clamp<int64_t>(nearest(v), INT32_MIN, INT32_MAX));
    };
    placement.X[j] =
        toInt32(Cos(theta) * placement.Radius / 1.85L * placement.Aspect + placement.HalfWidth);
    placement.Y[j] = toInt32(Sin(theta) * placement.Radius / 1.85L + placement.HalfHeight);
}

void WallpaperSizeFor(int32_t bright, int32_t& width, int32_t& height) {
    if (bright >= 1 && bright <= 6) {
        width = WallpaperSizes[bright - 1].Width;
        height = WallpaperSizes[bright - 1].Height;
    }
}

int64_t StillRingCount(int32_t height, int32_t size) {
    const int64_t sizeTerm = int64_t{size} + 15;
    return nearest(static_cast<Extended>(height) / 2 * sizeTerm / 10.5L);
}

void RenderWallpaperStill(EngineState& engine, TDIB& image, int32_t width, int32_t height,
                          float& wallpaperAspect, RenderProgress* progress) {
    UseExtendedPrecision();
    image.SetWidth(std::min(width, MaxStillWidth));
    image.SetHeight(std::min(height, MaxStillHeight));
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (engine.Settings.Circle == 0) {
        wallpaperAspect = 1.0f;
    } else if (engine.Settings.Circle == 1) {
        wallpaperAspect = EllipseAspect;
    }
    engine.RingCount = static_cast<int32_t>(std::clamp<int64_t>(
        StillRingCount(h, engine.Settings.Size), std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
    if (h <= 0) {
        return;
    }
    uint8_t* store = image.RowData(h - 1);
    std::memset(store, 0, static_cast<size_t>(image.RowStride()) * static_cast<size_t>(h));
    const int32_t segments = std::min(engine.Settings.Segment, MaxWallpaperSegments);
    if (segments < 1 || engine.RingCount <= 0) {
        return;
    }
    TableSet tables = EngineTables(engine);
    std::unique_ptr<StillTables> own;
    const int64_t cells =
        CellsFor(std::min<int64_t>(engine.RingCount, StillRingCount(h, LargestSize)), segments);
    if (cells > TableCapacity) {
        own = std::make_unique<StillTables>(cells);
        tables = own->View();
    }
    RunGenerator(engine, engine.Settings.Vennora, tables, progress);
    const auto mostPoints = static_cast<size_t>(MostRingPoints(tables.Capacity));
    StillPlacement still{engine,
                         tables,
                         store,
                         w,
                         h,
                         image.RowStride(),
                         wallpaperAspect,
                         std::vector<double>(mostPoints),
                         std::vector<int32_t>(mostPoints),
                         std::vector<int32_t>(mostPoints)};
    for (int32_t s = 0; s < segments; ++s) {
        PlaceSegment(still, s, segments, progress);
    }
}
