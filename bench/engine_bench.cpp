// Engine benchmarks: a full-screen animation step with composition for each pattern, in
// parallel and sequentially, the heaviest step, a step at a hand-edited Size, the geometry
// rebuild and the wallpaper still.
//
// Three cases have an exact twin (BM_Exact...), the same work with the processor's sine and
// cosine at every point. A twin runs just before its case, which then reports its time over
// the twin's median as "vs_exact", and the share of values its bound left to the exact
// evaluation as "fallbacks".
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/generators.h"
#include "engine/geometry.h"
#include "engine/point_workers.h"
#include "engine/wallpaper.h"
#include "present/composition.h"

namespace {

/// The options that shape the work of a step.
struct SceneSettings {
    int32_t Blur;
    int32_t Size;
    int32_t Segment;
    int32_t Circle;
    int32_t Pattern;
};

/// The full-screen defaults: a 420 x 420 image with 375 rings in 5 segments.
constexpr SceneSettings FullScreenDefaults{7, 10, 5, 1, 1};
/// The most points a full-screen step evaluates at settings the form offers: 800 x 600, 686
/// rings, one segment.
constexpr SceneSettings Heaviest{10, 17, 1, 0, 1};
/// A hand-edited Size: 214607 rings at 800 x 600, of which those up to 700 reach the image.
constexpr SceneSettings Hostile{10, 10000, 1, 0, 1};

/// An engine record and frame image as a form holds them, with fixed phases and seed.
struct Scene {
    explicit Scene(const SceneSettings& s) : Engine(std::make_unique<EngineState>()) {
        ::Settings& settings = Engine->Settings;
        settings.Speed = 10;
        settings.Blur = s.Blur;
        settings.Size = s.Size;
        settings.Segment = s.Segment;
        settings.Circle = s.Circle;
        settings.Vennora = s.Pattern;
        Engine->PhaseState.Phase[0] = 1.0f;
        Engine->PhaseState.Phase[1] = 2.0f;
        Engine->PhaseState.Phase[2] = 3.0f;
        Engine->Rng.Seed = 12345;
        Image.SetBitCount(24);
    }

    std::unique_ptr<EngineState> Engine;
    TDIB Image;
};

/// Seconds per iteration of each run of an exact twin, by the name of its case.
std::map<std::string, std::vector<double>>& ExactTimes() {
    static std::map<std::string, std::vector<double>> times;
    return times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

/// Runs `work` as the benchmark's loop. An exact twin records its time under `name`; a fast
/// case reports its time over the twin's median, and its share of fallbacks.
template <class Work>
void RunTimed(benchmark::State& state, EngineState& engine, const std::string& name, Work work) {
    engine.Counts.Values = 0;
    engine.Counts.Fallbacks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        work();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perIteration = elapsed.count() / static_cast<double>(state.iterations());
    if (engine.Evaluation == TrigEvaluation::Exact) {
        ExactTimes()[name].push_back(perIteration);
        return;
    }
    const auto twin = ExactTimes().find(name);
    if (twin != ExactTimes().end()) {
        state.counters["vs_exact"] = perIteration / Median(twin->second);
    }
    const auto values = static_cast<double>(engine.Counts.Values.load());
    state.counters["fallbacks"] = values > 0 ? engine.Counts.Fallbacks.load() / values : 0.0;
}

void RunSteps(benchmark::State& state, Scene& scene, const std::string& name = {}) {
    Seg(*scene.Engine, scene.Image, FullScreenBase);
    RunTimed(state, *scene.Engine, name, [&scene] {
        AnimationStep(*scene.Engine, scene.Image, FullScreenBase);
        ComposeFrame(*scene.Engine, scene.Image);
    });
    state.counters["rings"] = scene.Engine->RingCount;
}

/// The evaluation of a case (fast) or of its twin (exact).
TrigEvaluation EvaluationOf(bool exact) {
    return exact ? TrigEvaluation::Exact : TrigEvaluation::Fast;
}

void BM_FullScreenStep(benchmark::State& state) {
    SceneSettings settings = FullScreenDefaults;
    settings.Pattern = static_cast<int32_t>(state.range(0));
    Scene scene(settings);
    RunSteps(state, scene);
}
BENCHMARK(BM_FullScreenStep)->DenseRange(1, 12)->Unit(benchmark::kMillisecond)->UseRealTime();

template <bool Exact>
void SequentialStep(benchmark::State& state) {
    SceneSettings settings = FullScreenDefaults;
    settings.Pattern = static_cast<int32_t>(state.range(0));
    Scene scene(settings);
    scene.Engine->Workers->Parallel = false;
    scene.Engine->Evaluation = EvaluationOf(Exact);
    RunSteps(state, scene, "sequential/" + std::to_string(settings.Pattern));
}
void BM_ExactStepSequential(benchmark::State& state) {
    SequentialStep<true>(state);
}
void BM_FullScreenStepSequential(benchmark::State& state) {
    SequentialStep<false>(state);
}
BENCHMARK(BM_ExactStepSequential)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullScreenStepSequential)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The generator alone at the full-screen defaults, to tell its share of a step.
void BM_Generator(benchmark::State& state) {
    Scene scene(FullScreenDefaults);
    scene.Engine->Workers->Parallel = state.range(0) != 0;
    Seg(*scene.Engine, scene.Image, FullScreenBase);
    for (auto _ : state) {
        RunGenerator(*scene.Engine, 1);
    }
}
BENCHMARK(BM_Generator)
    ->ArgName("parallel")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

template <bool Exact>
void HeaviestStep(benchmark::State& state) {
    Scene scene(Heaviest);
    scene.Engine->Evaluation = EvaluationOf(Exact);
    RunSteps(state, scene, "heaviest");
}
void BM_ExactHeaviestStep(benchmark::State& state) {
    HeaviestStep<true>(state);
}
void BM_HeaviestStep(benchmark::State& state) {
    HeaviestStep<false>(state);
}
BENCHMARK(BM_ExactHeaviestStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeaviestStep)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Should cost no more than BM_HeaviestStep: the rings past the image are left out.
void BM_HostileStep(benchmark::State& state) {
    Scene scene(Hostile);
    RunSteps(state, scene);
    state.counters["computed"] = scene.Engine->RingLimit;
}
BENCHMARK(BM_HostileStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Seg(benchmark::State& state) {
    Scene scene(Heaviest);
    for (auto _ : state) {
        Seg(*scene.Engine, scene.Image, FullScreenBase);
    }
    state.counters["rings"] = scene.Engine->RingCount;
}
BENCHMARK(BM_Seg)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The largest still: 1600 x 1200 at Size 17 with one segment, 1829 rings.
template <bool Exact>
void Wallpaper(benchmark::State& state) {
    Scene scene({10, 17, 1, 0, 1});
    scene.Engine->Evaluation = EvaluationOf(Exact);
    float aspect = 0.0f;
    RunTimed(state, *scene.Engine, "wallpaper",
             [&] { RenderWallpaperStill(*scene.Engine, scene.Image, 1600, 1200, aspect); });
    state.counters["rings"] = scene.Engine->RingCount;
}
void BM_ExactWallpaper(benchmark::State& state) {
    Wallpaper<true>(state);
}
void BM_Wallpaper(benchmark::State& state) {
    Wallpaper<false>(state);
}
BENCHMARK(BM_ExactWallpaper)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wallpaper)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A 4K still from the command line: 3840 x 2160 at Size 17 with one segment, 3291 rings, on
/// tables of its own.
void BM_Wallpaper4K(benchmark::State& state) {
    Scene scene({10, 17, 1, 0, 1});
    float aspect = 0.0f;
    for (auto _ : state) {
        RenderWallpaperStill(*scene.Engine, scene.Image, 3840, 2160, aspect);
    }
    state.counters["rings"] = scene.Engine->RingCount;
}
BENCHMARK(BM_Wallpaper4K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
