// Rings side by side: on two threads, each ring of a call runs on the thread that took it, its
// points waiting only for the cells of the ring before that they read. A ring of a few hundred
// points costs the kernels microseconds, less than handing its points out to the workers, so
// this is how calls whose rings fit in one table row use a second processor.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/pattern_frame.h"

/// Threads that a pipelined call can use; with more the call runs ring by ring.
constexpr int PipelineLanes = 2;

/// A call whose rings run side by side: each thread takes the next ring not yet taken and
/// evaluates its points in order, each vector of points waiting until the cells it reads of the
/// rings before are stored. Used only while every ring fits in one table row, so that each cell
/// is written by one ring of the call. A ring waits only on rings taken before it, which
/// threads already inside the call are working on, so the waits always end.
template <class Pattern>
struct RingPipeline {
    struct alignas(64) Lane {
        float OwnTheta[TableColumns];
        float OwnE[TableColumns];
        float Sigma[TableColumns];
    };

    /// What a ring's job needs besides Base, worked out before the lanes start.
    struct RingPlan {
        float Alpha;
        float Beta;
        int32_t Points;
        RingEnvelope Entries;  // the cache's entries of the ring; null: the lane's own
    };

    /// For rings 1 .. `rings` at most.
    explicit RingPipeline(int32_t rings) : Plans(int64_t{rings} + 1), Stored(int64_t{rings} + 1) {}

    RingJob<Pattern> Base;  // the parts of every ring's job that stay the same
    float ThetaStart;
    int32_t Rings;
    CallBuffer<RingPlan, MaxRings + 1> Plans;
    CallBuffer<std::atomic<int32_t>, MaxRings + 1> Stored;  // points of the ring stored so far
    RenderProgress* Progress = nullptr;                     // told by the calling thread's lane
    alignas(64) std::atomic<int32_t> NextRing;
    Lane Lanes[PipelineLanes];
};

/// Holds a pipelined ring's points until the cells they read are stored, and reports the
/// points of its own ring as they are stored. Ring 0 is never written, so reads of it never
/// wait.
template <class Pattern>
struct RingWait {
    RingPipeline<Pattern>* Pipe;
    int32_t Ring;
    int32_t Known = 0;  // points of ring Ring - 1 known to be stored

    static void WaitFor(const std::atomic<int32_t>& stored, int32_t need, int32_t& known) {
        for (int spins = 0; (known = stored.load(std::memory_order_acquire)) < need; ++spins) {
            if (spins < 64) {
                __builtin_ia32_pause();
            } else {
                std::this_thread::yield();
            }
        }
    }

    /// Before points first .. last read: point last (or last − 1) of ring p − 1; point 0 of a
    /// pattern that reads k − 1 reads the last cell of ring p − 2's row.
    static void Before(void* self, int32_t first, int32_t last) {
        auto& wait = *static_cast<RingWait*>(self);
        if (Pattern::Read == PreviousPoint::None || wait.Ring < 2) {
            return;
        }
        RingPipeline<Pattern>& pipe = *wait.Pipe;
        constexpr int32_t ahead = Pattern::Read == PreviousPoint::Same ? 1 : 0;
        const int32_t need = std::min(last + ahead, pipe.Plans[wait.Ring - 1].Points);
        if (wait.Known < need) {
            WaitFor(pipe.Stored[wait.Ring - 1], need, wait.Known);
        }
        if (Pattern::Read == PreviousPoint::Before && first == 0 && wait.Ring >= 3) {
            int32_t done = 0;
            WaitFor(pipe.Stored[wait.Ring - 2], pipe.Plans[wait.Ring - 2].Points, done);
        }
    }

    /// After point `last` is stored: the points before it are stored too.
    static void After(void* self, int32_t last) {
        auto& wait = *static_cast<RingWait*>(self);
        wait.Pipe->Stored[wait.Ring].store(last + 1, std::memory_order_release);
    }
};

/// Ring p of a pipelined call on the lane of the thread that took it.
template <class Pattern>
void RunPipelinedRing(RingPipeline<Pattern>& pipe, typename RingPipeline<Pattern>::Lane& lane,
                      int32_t p) {
    RingJob<Pattern> job = pipe.Base;
    const auto& plan = pipe.Plans[p];
    const RingEnvelope envelope = plan.Entries.Theta != nullptr
                                      ? plan.Entries
                                      : RingEnvelope{lane.OwnTheta, lane.OwnE, false};
    SetUpRing(job, p, plan.Points, plan.Alpha, plan.Beta, pipe.ThetaStart, envelope, lane.Sigma);
    RingWait<Pattern> wait{&pipe, p};
    const PointWait hooks{&RingWait<Pattern>::Before, &RingWait<Pattern>::After, &wait};
    EvaluateRange(job, 0, plan.Points, &hooks);
}

/// One thread's part of a pipelined call: rings, taken one at a time, until none is left.
template <class Pattern>
void RunPipelineLane(void* context, int thread, int32_t, int32_t) {
    auto& pipe = *static_cast<RingPipeline<Pattern>*>(context);
    for (int32_t p; (p = pipe.NextRing.fetch_add(1, std::memory_order_relaxed)) <= pipe.Rings;) {
        RunPipelinedRing(pipe, pipe.Lanes[thread], p);
        if (thread == 0 && pipe.Progress != nullptr) {
            pipe.Progress->RingsComputed(p, pipe.Rings);
        }
    }
}

/// Whether a call can run its rings side by side: at most PipelineLanes threads, and every
/// ring within one table row.
template <class Pattern>
bool CanPipeline(const PointWorkers* workers, int32_t rings, int32_t segment) {
    if (workers == nullptr || workers->ThreadCount() < 2 ||
        workers->ThreadCount() > PipelineLanes) {
        return false;
    }
    return RingSteps<Pattern>::PointsOf(rings, segment) <= TableColumns;
}

/// A call with its rings side by side (see RingPipeline); the same tables as ring by ring.
/// `rings` is the last ring the call computes.
template <class Pattern>
void RunPipelined(EngineState& state, const TableSet& tables, int32_t rings, const Phases& phases,
                  PointWorkers& workers, RenderProgress* progress) {
    const int32_t segment = state.Settings.Segment;
    RingPipeline<Pattern> pipeline(rings);
    RingPipeline<Pattern>* pipe = &pipeline;
    pipe->Base = CallJob<Pattern>(state, tables, phases);
    pipe->ThetaStart = static_cast<float>(-Pi / segment);
    pipe->Progress = progress;
    EnvelopeSource envelopes(state.Envelopes.get(), !Pattern::ShortStep, state.RingCount, rings,
                             segment);
    RingSteps<Pattern> steps(state.RingCount, segment, phases, tables.Capacity);
    int32_t p = 1;
    for (int32_t points = 0; p <= rings && steps.Next(p, points); ++p) {
        auto& plan = pipe->Plans[p];
        plan.Alpha = steps.Alpha();
        plan.Beta = steps.Beta();
        plan.Points = points;
        plan.Entries = envelopes.Next(points, nullptr, nullptr);
        pipe->Stored[p].store(0, std::memory_order_relaxed);
    }
    pipe->Rings = p - 1;
    pipe->NextRing.store(1, std::memory_order_relaxed);
    workers.RunOnThreads(workers.ThreadCount(), &RunPipelineLane<Pattern>, pipe);
    envelopes.Finish();
}

/// One generator call on `tables`: rings 1 .. RingCount from the centre outward, each from the
/// ring before, up to GeneratorRingLimit when that is smaller (the rings past it are left as
/// they are). Cells at or past tables.Capacity are neither written nor read; the ring loop ends
/// at the first ring that starts there. Returns at once when RingCount <= 0 or Segment < 1.
/// `progress`, when given, hears of the rings done on the calling thread.
template <class Pattern>
void RunPattern(EngineState& state, const TableSet& tables, RenderProgress* progress) {
    const int32_t segment = state.Settings.Segment;
    if (state.RingCount <= 0 || segment < 1) {
        return;
    }
    UseExtendedPrecision();
    const int32_t rings = LastComputedRing(state, tables);
    const float* phase = state.PhaseState.Phase;
    const Phases phases{phase[0], phase[1], phase[2]};
    PointWorkers* workers =
        state.Workers && state.Workers->Parallel ? state.Workers.get() : nullptr;
    if (CanPipeline<Pattern>(workers, rings, segment)) {
        RunPipelined<Pattern>(state, tables, rings, phases, *workers, progress);
    } else {
        RunRingByRing<Pattern>(state, tables, rings, phases, workers, progress);
    }
}
