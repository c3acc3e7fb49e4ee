// The frame that all twelve pattern generators share: ring and point loops, the ring and point
// angles, the envelope, and the hand-over of each ring's points to the vector kernels or to the
// exact evaluation, written once over a pattern type.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

#include "engine/engine_state.h"
#include "engine/envelope_cache.h"
#include "engine/exact_points.h"
#include "engine/numeric.h"
#include "engine/pattern_kernels.h"
#include "engine/point_workers.h"
#include "engine/render_progress.h"
#include "engine/ring_job.h"

/// The most points a ring can store in the engine's own tables: ring 1829 with one segment.
constexpr int32_t MaxRingPoints = static_cast<int32_t>(MostRingPoints(TableCapacity));

/// The most rings a call on the engine's own tables runs.
constexpr int32_t MaxRings = static_cast<int32_t>(MostRings(TableCapacity));

/// A buffer of one call: on the stack while the call's tables are the engine's own, allocated
/// for the call (and given back with it) when they are larger.
template <class T, size_t StackCount>
class CallBuffer {
  public:
    explicit CallBuffer(int64_t count) {
        if (count > static_cast<int64_t>(StackCount)) {
            heap_.reset(new T[static_cast<size_t>(count)]);
            data_ = heap_.get();
        }
    }
    CallBuffer(const CallBuffer&) = delete;
    CallBuffer& operator=(const CallBuffer&) = delete;

    T* Data() { return data_; }
    T& operator[](int64_t i) { return data_[i]; }
    const T& operator[](int64_t i) const { return data_[i]; }

  private:
    T stack_[StackCount];
    std::unique_ptr<T[]> heap_;
    T* data_ = stack_;
};

/// β before the first ring: the single-precision number nearest π/15.
inline constexpr float BetaStart = std::bit_cast<float>(0x3E567750u);

/// A ring of fewer points than this runs on the calling thread alone: handing it out would
/// cost more than it saves.
constexpr int32_t MinParallelPoints = 512;

/// Evaluates and stores points WaveStart + begin .. WaveStart + end - 1 of a ring, working out
/// each point's envelope E first unless the job has them; `wait`, when given, around the
/// points. With kernels, a vector at a time; without, point by point with the processor's sine
/// and cosine.
template <class Pattern>
void EvaluateRange(const RingJob<Pattern>& job, int32_t begin, int32_t end,
                   const PointWait* wait = nullptr) {
    const int32_t first = job.WaveStart + begin;
    PointTally tally;
    if (job.Kernels != nullptr) {
        if (!job.EnvelopeReady) {
            job.Kernels->Envelope(job.Theta + first, job.E + first, end - begin,
                                  job.SqrtCosHalfAlpha, job.Segment, tally);
        }
        job.Kernels->Pattern[Pattern::Number - 1](&job, begin, end, wait, tally);
    } else {
        for (int32_t k = first; k < job.WaveStart + end; ++k) {
            if (!job.EnvelopeReady) {
                job.E[k] = ExactEnvelope(job.SqrtCosHalfAlpha, job.Segment, job.Theta[k]);
            }
            if (wait != nullptr) {
                wait->Before(wait->Self, k, k);
            }
            EvaluateExactPoint(job, k);
            if (wait != nullptr) {
                wait->After(wait->Self, k);
            }
        }
    }
    if (job.Counts != nullptr) {
        job.Counts->Add(tally);
    }
}

/// A range of a ring's points on one of the workers' threads.
template <class Pattern>
void EvaluatePoints(void* context, int32_t begin, int32_t end) {
    EvaluateRange(*static_cast<const RingJob<Pattern>*>(context), begin, end);
}

/// θ of points 0 .. count - 1 of ring p: it starts at −π/S and advances after each point by
/// π/(3p) (pattern 3: π/(3p + φ1)), rounded to single precision each time.
template <class Pattern>
void FillTheta(float* theta, int32_t count, int32_t p, float thetaStart, const Phases& phases) {
    Extended thetaStep = Pattern::ShortStep ? Pi / (static_cast<Extended>(3 * p) + phases.Phi1)
                                            : Pi / static_cast<Extended>(3 * p);
    float value = thetaStart;
    for (int32_t k = 0; k < count; ++k) {
        theta[k] = value;
        value = static_cast<float>(value + thetaStep);
    }
}

/// σ of points 0 .. count - 1 of ring p: it starts at 0 and advances before each point by
/// π/((2 + φ1)·d_σ·p), rounded to single precision each time.
template <class Pattern>
void FillSigma(float* sigma, int32_t count, int32_t p, const Phases& phases) {
    Extended sigmaStep = Pi / ((2.0L + phases.Phi1) * Pattern::SigmaDivisor * p);
    float value = 0.0f;
    for (int32_t k = 0; k < count; ++k) {
        value = static_cast<float>(value + sigmaStep);
        sigma[k] = value;
    }
}

/// Runs the ring's points in waves of one table row: a point 1601 or more past point 0 reads
/// cells that earlier points of the same ring wrote, so each wave waits for the one before.
template <class Pattern>
void EvaluateRing(RingJob<Pattern>& job, int32_t points, PointWorkers* workers) {
    for (int32_t wave = 0; wave < points; wave += TableColumns) {
        int32_t count = std::min(TableColumns, points - wave);
        job.WaveStart = wave;
        if (workers != nullptr && count >= MinParallelPoints) {
            workers->Run(count, &EvaluatePoints<Pattern>, &job);
        } else {
            EvaluateRange(job, 0, count);
        }
    }
}

/// Where a ring keeps its θ and E.
struct RingEnvelope {
    float* Theta;
    float* E;
    bool Ready;  // they hold the ring's values already
};

/// Hands out, ring after ring, where a call keeps θ and E: the cache while it holds this ring
/// count, last ring and segment count (E then ready), the cache while the call fills it, or the
/// caller's own buffers when the cache cannot serve (no cache, θ depending on φ1, too many
/// points).
class EnvelopeSource {
  public:
    EnvelopeSource(EnvelopeCache* cache, bool usable, int32_t rings, int32_t lastRing,
                   int32_t segment)
        : cache_(usable ? cache : nullptr), rings_(rings), lastRing_(lastRing), segment_(segment) {
        if (cache_ != nullptr) {
            ready_ = cache_->Rings == rings && cache_->LastRing == lastRing &&
                     cache_->Segment == segment;
            cache_->Rings = ready_ ? rings : 0;
        }
    }

    /// The entries of the next ring: the cache's, or (null) the caller's own.
    RingEnvelope Next(int32_t points, float* ownTheta, float* ownE) {
        if (cache_ != nullptr && used_ + points > cache_->Capacity) {
            cache_ = nullptr;  // left holding nothing valid
        }
        if (cache_ == nullptr) {
            return {ownTheta, ownE, false};
        }
        RingEnvelope entries{cache_->Theta.get() + used_, cache_->E.get() + used_, ready_};
        used_ += points;
        return entries;
    }

    /// After the last ring: a cache that this call filled completely now holds its rings.
    void Finish() {
        if (cache_ != nullptr) {
            cache_->Rings = rings_;
            cache_->LastRing = lastRing_;
            cache_->Segment = segment_;
        }
    }

  private:
    EnvelopeCache* cache_;
    int32_t rings_;
    int32_t lastRing_;
    int32_t segment_;
    bool ready_ = false;
    int64_t used_ = 0;
};

/// The per-call buffers of a generator run, on the caller's stack for the engine's own tables:
/// θ and E when the cache cannot hold them, and σ.
struct CallScratch {
    explicit CallScratch(int64_t ringPoints)
        : OwnTheta(ringPoints), OwnE(ringPoints), Sigma(ringPoints) {}

    CallBuffer<float, MaxRingPoints> OwnTheta;
    CallBuffer<float, MaxRingPoints> OwnE;
    CallBuffer<float, MaxRingPoints> Sigma;
};

/// The parts of the ring job that stay the same for the whole call.
template <class Pattern>
RingJob<Pattern> CallJob(EngineState& state, const TableSet& tables, const Phases& phases) {
    RingJob<Pattern> job{};
    job.PhaseValues = &phases;
    job.Segment = state.Settings.Segment;
    for (int c = 0; c < 3; ++c) {
        job.Tables[c] = tables.Tables[c];
    }
    job.Kernels = state.Evaluation == TrigEvaluation::Fast ? state.Kernels : nullptr;
    job.Counts = &state.Counts;
    return job;
}

/// Sets up ring p of `points` points with angles α and β, its θ and E in `envelope` (already
/// holding them when Ready) and its σ in `sigma`: its constants and its cells.
template <class Pattern>
void SetUpRing(RingJob<Pattern>& job, int32_t p, int32_t points, float alpha, float beta,
               float thetaStart, const RingEnvelope& envelope, float* sigma) {
    const Phases& phases = *job.PhaseValues;
    job.Theta = envelope.Theta;
    job.E = envelope.E;
    job.EnvelopeReady = envelope.Ready;
    if (!envelope.Ready) {
        FillTheta<Pattern>(envelope.Theta, points, p, thetaStart, phases);
        job.SqrtCosHalfAlpha = Sqrt(Cos(alpha / 2.0L));
    }
    job.Sigma = sigma;
    if constexpr (Pattern::UsesSigma) {
        FillSigma<Pattern>(sigma, points, p, phases);
    }
    job.RingValues = Pattern::PrepareRing(phases, alpha, beta);
    job.Ring = p;
    job.FirstCell = int64_t{p} * TableColumns;
    job.ReadCell = job.FirstCell - TableColumns - (Pattern::Read == PreviousPoint::Before ? 1 : 0);
    job.WaveStart = 0;
}

/// α and β ring after ring, and each ring's points, as the call's ring loop meets them.
template <class Pattern>
class RingSteps {
  public:
    RingSteps(int32_t rings, int32_t segment, const Phases& phases, int64_t capacity)
        : alphaStep_(Pi / rings),
          betaStep_(Pi / ((Pattern::BetaConstant + phases.Phi2) * rings)),
          alpha_(static_cast<float>(-Pi / rings)),
          segment_(segment),
          capacity_(capacity) {}

    /// Advances α and β to ring p and gives its points; false, with nothing advanced, once
    /// ring p would start at or past the end of the tables.
    bool Next(int32_t p, int32_t& points) {
        const int64_t firstCell = int64_t{p} * TableColumns;
        if (firstCell >= capacity_) {
            return false;
        }
        beta_ = static_cast<float>(beta_ + betaStep_);
        alpha_ = static_cast<float>(alpha_ + alphaStep_);
        points = static_cast<int32_t>(std::min(PointsOf(p, segment_), capacity_ - firstCell));
        return true;
    }

    float Alpha() const { return alpha_; }
    float Beta() const { return beta_; }

    /// The n + 1 points of ring p, n = nearest(6p/S), before any cut at the table capacity.
    static int64_t PointsOf(int32_t p, int32_t segment) {
        return nearest(static_cast<Extended>(6 * p) / segment) + 1;
    }

  private:
    Extended alphaStep_;
    Extended betaStep_;
    float alpha_;
    float beta_ = BetaStart;
    int32_t segment_;
    int64_t capacity_;
};

/// The last ring a call computes: the tables' capacity and the step's ring limit may cut it.
inline int32_t LastComputedRing(const EngineState& state, const TableSet& tables) {
    return static_cast<int32_t>(
        std::min<int64_t>({state.RingCount, MostRings(tables.Capacity), state.GeneratorRingLimit}));
}

/// A call ring by ring, the points of each ring shared out over the workers (null: all on the
/// calling thread). `rings` is the last ring the call computes.
template <class Pattern>
void RunRingByRing(EngineState& state, const TableSet& tables, int32_t rings, const Phases& phases,
                   PointWorkers* workers, RenderProgress* progress) {
    const int32_t segment = state.Settings.Segment;
    const float thetaStart = static_cast<float>(-Pi / segment);
    CallScratch scratch(MostRingPoints(tables.Capacity));
    EnvelopeSource envelopes(state.Envelopes.get(), !Pattern::ShortStep, state.RingCount, rings,
                             segment);
    RingJob<Pattern> job = CallJob<Pattern>(state, tables, phases);
    RingSteps<Pattern> steps(state.RingCount, segment, phases, tables.Capacity);
    for (int32_t p = 1, points = 0; p <= rings && steps.Next(p, points); ++p) {
        const RingEnvelope envelope =
            envelopes.Next(points, scratch.OwnTheta.Data(), scratch.OwnE.Data());
        SetUpRing(job, p, points, steps.Alpha(), steps.Beta(), thetaStart, envelope,
                  scratch.Sigma.Data());
        EvaluateRing(job, points, workers);
        if (progress != nullptr) {
            progress->RingsComputed(p, rings);
        }
    }
    envelopes.Finish();
}
