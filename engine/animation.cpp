// The animation step: rebuild on request, drift and bounce of the phases, one generator run,
// and the scatter of the pattern tables into the colour planes through the placement maps.
#include "engine/animation.h"

#include "engine/engine_state.h"
#include "engine/generators.h"
#include "engine/numeric.h"
#include "engine/point_workers.h"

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

/// Copies the table values of every mapped point to its pixel, where several land on one pixel
/// the last in order (segment, ring, point). The scatter list holds for each pixel reached the
/// table position of that last point, so the pixels are independent and any split over the
/// workers gives the same planes. A list built for other settings (or none) is built first.
void Scatter(EngineState& engine) {
    const ScatterList& list = engine.ScatterList;
    if (!list.Built || list.Segment != engine.Settings.Segment ||
        list.RingCount != WorkingRingCount(engine)) {
        BuildScatterList(engine);
    }
    const int32_t* entries = list.Entries.Data();
    int32_t* planes[3] = {engine.ColorPlanes[0].Data(), engine.ColorPlanes[1].Data(),
                          engine.ColorPlanes[2].Data()};
    const int32_t* tables[3] = {engine.PatternTables[0].Data(), engine.PatternTables[1].Data(),
                                engine.PatternTables[2].Data()};
    auto copy = [&](int32_t begin, int32_t end) {
        for (int32_t i = begin; i < end; ++i) {
            const int32_t cell = entries[2 * i];
            const int32_t at = entries[2 * i + 1];
            for (int c = 0; c < 3; ++c) {
                planes[c][cell] = tables[c][at];
            }
        }
    };
    if (engine.Workers) {
        engine.Workers->ForEach(list.Count, copy);
    } else {
        copy(0, list.Count);
    }
}

}  // namespace

void AnimationStep(EngineState& engine, TDIB& image, BaseSize base) {
    UseExtendedPrecision();
    if (engine.RebuildRequested == 1) {
        Seg(engine, image, base);
    }
    RefreshDrifts(engine.PhaseState, engine.Rng);
    AdvancePhases(engine.PhaseState, engine.Settings.Speed);
    Bounce(engine.PhaseState, engine.Rng);
    if (engine.Settings.Segment >= 1) {
        // Only the rings the image needs; other callers compute every ring.
        engine.GeneratorRingLimit = engine.RingLimit;
        RunGenerator(engine, engine.Settings.Vennora);
        engine.GeneratorRingLimit = NoRingLimit;
    }
    Scatter(engine);
    if (engine.Workers) {
        engine.Workers->Rest();
    }
}

void DrawStartPhases(EngineState& engine) {
    UseExtendedPrecision();
    for (float& phase : engine.PhaseState.Phase) {
        phase = static_cast<float>(static_cast<Extended>(Random(engine.Rng, 628)) / 100);
    }
}
