// The preview's step: drift and bounce of the shared phases, the seven-segment pattern tables
// and their placement into the preview's planes.
#include "preview/preview_step.h"

#include <algorithm>

#include "engine/numeric.h"

namespace {

constexpr Extended TwoPi = 2.0L * Pi;
/// Window height over ring count.
constexpr Extended RingSpacing = 1.6L;
/// Ring number over radius in pixels.
constexpr Extended RadiusDivisor = 1.4L;
constexpr Extended DriftUnit = 0.001L;
/// Where the angles of every ring start.
constexpr double StartAngle = static_cast<double>(-Pi / 7.0L);

int32_t ClampToPlanes(int32_t side) {
    return std::clamp(side, 0, PreviewSide);
}

/// Index of the last point of ring r: a ring has nearest(6r / 7) + 1 points per segment.
int32_t LastPoint(int32_t ring) {
    return static_cast<int32_t>(nearest(6 * ring / 7.0L));
}

size_t Cell(int32_t row, int32_t column) {
    return size_t(row) * PreviewSide + size_t(column);
}

/// A phase at rest gets a drift of a / 1000 - b / 1000; then every phase moves by its drift and
/// bounces back into (0, 2π) with a fresh drift. The phase itself is not clamped.
void AdvancePhases(PhaseState& phases, RandomGenerator& rng) {
    for (float& drift : phases.Drift) {
        if (drift == 0.0f) {
            const int32_t a = Random(rng, 100);
            const int32_t b = Random(rng, 100);
            drift = static_cast<float>(a / 1000.0L - b / 1000.0L);
        }
    }
    for (int i = 0; i < 3; ++i) {
        phases.Phase[i] = static_cast<float>(Extended{phases.Phase[i]} + phases.Drift[i]);
    }
    for (int i = 0; i < 3; ++i) {
        if (!(phases.Phase[i] < TwoPi)) {
            phases.Drift[i] = static_cast<float>(-DriftUnit - Random(rng, 100) / 1000.0L);
        }
        if (!(phases.Phase[i] > 0.0L)) {
            phases.Drift[i] = static_cast<float>(DriftUnit + Random(rng, 100) / 1000.0L);
        }
    }
}

/// Rings 1 .. rings of the three tables, from the phases of this step.
void FillTables(PreviewState& state, const PhaseState& phases, int32_t rings) {
    const Extended phase0 = phases.Phase[0];
    const Extended phase1 = phases.Phase[1];
    double d = 0.0;
    for (int32_t r = 1; r <= rings; ++r) {
        d = static_cast<double>(d + Pi / rings);
        // Rounding can make cos(D / 2) a tiny negative number at the outermost ring; Sqrt takes
        // that as 0.
        const Extended envelope = Sqrt(Cos(d / 2.0L));
        double theta = StartAngle;
        for (int32_t k = 0, last = LastPoint(r); k <= last; ++k) {
            const double g = static_cast<double>(Cos(7.0L * theta / 2.0L) * envelope);
            const Extended s = Sin(theta * (3.0L + phase0 + phase1));
            const Extended a = s * s * s;
            for (int c = 0; c < 3; ++c) {
                const Extended phase = phases.Phase[c];
                const Extended inner = Sin(d + phase);
                const Extended outer = Sin(a - (5.0L + phase) * (inner * inner));
                const int64_t value = nearest(200.0L * g * (outer * outer));
                state.PreviewTables[c][Cell(r, k)] =
                    static_cast<int32_t>(value < 0 ? -value : value);
            }
            theta = static_cast<double>(theta + Pi / (3 * r + phase0));
        }
    }
}

/// A coordinate off 1 .. side - 1 goes to 0.
int32_t OntoPicture(int64_t coordinate, int32_t side) {
    return coordinate >= side || coordinate <= 0 ? 0 : static_cast<int32_t>(coordinate);
}

/// Every point of rings 1 .. rings, in each of the seven segments, into the planes.
void PlacePoints(PreviewState& state, int32_t width, int32_t height, int32_t rings) {
    for (int32_t s = 0; s < PreviewSegments; ++s) {
        const Extended turn = TwoPi * s / 7.0L;
        for (int32_t r = 1; r <= rings; ++r) {
            double phi = StartAngle;
            for (int32_t k = 0, last = LastPoint(r); k <= last; ++k) {
                phi = static_cast<double>(phi + Pi / (3 * r));
                const Extended angle = phi + turn;
                const int32_t x =
                    OntoPicture(nearest(r * Cos(angle) / RadiusDivisor + width / 2.0L), width);
                const int32_t y =
                    OntoPicture(nearest(r * Sin(angle) / RadiusDivisor + height / 2.0L), height);
                for (int c = 0; c < 3; ++c) {
                    state.PreviewPlanes[c][Cell(y, x)] = state.PreviewTables[c][Cell(r, k)];
                }
            }
        }
    }
}

}  // namespace

PreviewState::PreviewState()
    : PreviewPlanes{ZeroBuffer(PreviewCells), ZeroBuffer(PreviewCells), ZeroBuffer(PreviewCells)},
      PreviewTables{ZeroBuffer(PreviewCells), ZeroBuffer(PreviewCells), ZeroBuffer(PreviewCells)} {}

void SetPreviewSize(PreviewState& state, int32_t windowWidth, int32_t windowHeight) {
    state.PreviewWidth = ClampToPlanes(windowWidth);
    state.PreviewHeight = ClampToPlanes(windowHeight);
}

void PreviewStep(PreviewState& state, PhaseState& phases, RandomGenerator& rng) {
    AdvancePhases(phases, rng);
    // Clamped again so that a size set by hand cannot reach past the planes.
    const int32_t width = ClampToPlanes(state.PreviewWidth);
    const int32_t height = ClampToPlanes(state.PreviewHeight);
    state.PreviewRings = static_cast<int32_t>(nearest(height / RingSpacing));
    FillTables(state, phases, state.PreviewRings);
    PlacePoints(state, width, height, state.PreviewRings);
}
