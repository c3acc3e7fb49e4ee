// The animation step: rebuild on request, drift and bounce of the phases, one generator run,
// and the scatter of the pattern tables into the colour planes through the placement maps.
#include "engine/animation.h"

#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/numeric.h"

namespace {

/// 2 * pi: a phase at or past it turns back.
constexpr Extended FullTurn = 2 * Pi;

void RefreshDrifts(PhaseState& phases, RandomGenerator& rng) {
    for (float& drift : phases.Drift) {
        if (drift == 0.0f) {
            const int32_t a = Random(rng, 100);
            const int32_t b = Random(rng, 100);
            drift = static_cast<float>(static_cast<Extended>(a) / 1000 -
                                       static_cast<Extended>(b) / 1000);
        }
    }
}

void AdvancePhases(PhaseState& phases, int32_t speed) {
    for (int i = 0; i < 3; ++i) {
        phases.Phase[i] = static_cast<float>(phases.Phase[i] +
                                             static_cast<Extended>(speed) * phases.Drift[i] / 10);
    }
}

void Bounce(PhaseState& phases, RandomGenerator& rng) {
    for (int i = 0; i < 3; ++i) {
        if (static_cast<Extended>(phases.Phase[i]) >= FullTurn) {
            phases.Drift[i] =
                static_cast<float>(-0.001L - static_cast<Extended>(Random(rng, 100)) / 1000);
        }
        if (phases.Phase[i] <= 0.0f) {
            phases.Drift[i] =
                static_cast<float>(0.001L + static_cast<Extended>(Random(rng, 100)) / 1000);
        }
    }
}

/// Copies the table values of every mapped point to its pixel. Points are taken in order
/// (segment, ring, point), so where several land on one pixel the last one wins. Entries at or
/// past the end of the maps or the tables are not read, as Seg and the generators stop there.
void Scatter(EngineState& engine) {
    const int32_t segmentCount = engine.Settings.Segment;
    const int32_t* mapX = engine.MapX.Data();
    const int32_t* mapY = engine.MapY.Data();
    int32_t* planes[3] = {engine.ColorPlanes[0].Data(), engine.ColorPlanes[1].Data(),
                          engine.ColorPlanes[2].Data()};
    const int32_t* tables[3] = {engine.PatternTables[0].Data(), engine.PatternTables[1].Data(),
                                engine.PatternTables[2].Data()};
    for (int64_t s = 0; s < segmentCount; ++s) {
        const int64_t lastRing = LastMappedRing(s, engine.RingCount);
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
                const size_t cell = static_cast<size_t>(y) * PlaneColumns + x;
                for (int c = 0; c < 3; ++c) {
                    planes[c][cell] = tables[c][tableStart + k];
                }
            }
        }
    }
}

}  // namespace

void AnimationStep(EngineState& engine, TDIB& image, BaseSize base) {
    if (engine.RebuildRequested == 1) {
        Seg(engine, image, base);
    }
    RefreshDrifts(engine.PhaseState, engine.Rng);
    AdvancePhases(engine.PhaseState, engine.Settings.Speed);
    Bounce(engine.PhaseState, engine.Rng);
    if (engine.Settings.Segment >= 1) {
        RunGenerator(engine, engine.Settings.Vennora);
    }
    Scatter(engine);
}

void DrawStartPhases(EngineState& engine) {
    for (float& phase : engine.PhaseState.Phase) {
        phase = static_cast<float>(static_cast<Extended>(Random(engine.Rng, 628)) / 100);
    }
}
