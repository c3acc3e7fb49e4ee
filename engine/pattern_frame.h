// The frame that all twelve pattern generators share: ring and point loops, the ring and point
// angles, the envelope, the previous-ring reads and the stores, written once over a pattern type.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>

#include "engine/bounded_trig.h"
#include "engine/engine_state.h"
#include "engine/envelope_cache.h"
#include "engine/numeric.h"
#include "engine/point_workers.h"
#include "engine/render_progress.h"

/// Which point of the previous ring a pattern's channel formulas read.
enum class PreviousPoint { None, Same, Before };

/// The three phases of the call, as they enter extended arithmetic.
struct Phases {
    Extended Phi1;
    Extended Phi2;
    Extended Phi3;
};

/// What a channel formula sees of one point: its angles, its envelope and the cells of the
/// previous ring it reads (0 for a pattern that reads none), all exact, and the pattern's keyed
/// term as the evaluation (exact: Extended, fast: Bounded) works it out.
template <class T>
struct PointValuesOf {
    Extended Theta;
    Extended Sigma;
    Extended E;
    Extended Red;
    Extended Green;
    Extended Blue;
    T Keyed;  // the pattern's KeyedTerm of the cell it names, if it has one
};

/// The three unrounded channel values of one point.
template <class T>
struct ChannelsOf {
    T Red;
    T Green;
    T Blue;
};

/// The types a pattern's formulas work in under the evaluation M (ExactTrig or FastTrig).
template <class M>
using ValueOf = typename M::Value;
template <class M>
using PointOf = PointValuesOf<typename M::Value>;
template <class M>
using ChannelsFor = ChannelsOf<typename M::Value>;

/// Remembers a pattern's keyed term for the previous-ring values met so far in a ring: the term
/// depends on the point only through that value (the ring's constants aside), and a ring's
/// values repeat, so each distinct value costs its sines once. Bit-exact: a remembered term is
/// the one computed for the same key.
template <class T = Extended>
class KeyedTermMemo {
  public:
    KeyedTermMemo() { Clear(); }

    /// Forgets every term.
    void Clear() {
        for (int32_t i = 0; i < Slots; ++i) {
            keys_[i] = i + 1;  // a key that never maps to slot i
        }
    }

    template <class Compute>
    T Get(int32_t key, Compute compute) {
        uint32_t slot = static_cast<uint32_t>(key) & (Slots - 1);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] = compute();
        }
        return values_[slot];
    }

  private:
    static constexpr int32_t Slots = 512;
    int32_t keys_[Slots];
    T values_[Slots];
};

/// The memo of a generator call: fast terms with their bounds, or exact ones with no bound.
using CallMemo = KeyedTermMemo<Bounded>;

/// Stands in for the memo of a pattern without a keyed term.
struct NoMemo {};

/// One thread's memo during a call, kept over the ranges of one ring that the thread runs.
struct ThreadMemo {
    int32_t Ring = 0;  // the ring whose terms it holds; 0 none
    CallMemo Terms;
};

/// Threads with a memo of their own; any further ones keep a memo per range.
constexpr int MaxMemoThreads = 8;

template <class Pattern>
constexpr bool HasKeyedTerm = Pattern::KeyChannel >= 0;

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
constexpr int32_t MinParallelPoints = 32;

/// A channel value as stored, from nearest(x): the low 32 bits of its magnitude.
inline int32_t StoredRounded(int64_t rounded) {
    uint64_t magnitude = rounded < 0 ? 0 - static_cast<uint64_t>(rounded) : rounded;
    return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
}

/// A channel value as stored: the low 32 bits of |nearest(x)|.
inline int32_t StoredChannel(Extended x) {
    return StoredRounded(nearest(x));
}

/// One ring's work, shared by the threads that evaluate its points.
template <class Pattern>
struct RingJob {
    const Phases* PhaseValues;
    typename Pattern::Ring RingValues;
    Extended SqrtCosHalfAlpha;  // sqrt(cos(α/2)), the ring's factor of the envelope
    Extended Segment;
    PointEnvelope* Envelope;  // θ of each point; E as well when EnvelopeReady
    bool EnvelopeReady;
    const float* Sigma;  // σ of each point, for patterns that use it
    ThreadMemo* Memos;   // MaxMemoThreads memos, for patterns with a keyed term
    int32_t Ring;
    int32_t* Tables[3];
    int64_t FirstCell;  // flat position of point 0 of the ring
    int64_t ReadCell;   // flat position that point 0 reads in the previous ring
    int32_t WaveStart;  // point number of range position 0
    bool Exact;         // the processor's sine and cosine throughout, no fast evaluation
};

/// Reads a previous-ring cell; the cell before [0][0] (point 0 of ring 1) reads as 0.
inline int32_t PreviousCell(const int32_t* table, int64_t cell) {
    return cell >= 0 ? table[cell] : 0;
}

/// Evaluates and stores points WaveStart + begin .. WaveStart + end - 1 of a ring, keeping each
/// point's envelope E := sqrt(cos(α/2))·cos(S·θ/2) for later calls.
/// Stands in for the wait of a run in which every cell a point reads is already written.
struct NoWait {
    void operator()(int32_t) const {}
    void Published(int32_t) const {}
};

/// E := sqrt(cos(α/2))·cos(S·θ/2) of a point, rounded to a float: fast where the bound allows
/// only one float, else with the processor's cosine.
template <class Pattern>
float PointEnvelopeOf(const RingJob<Pattern>& job, Extended theta) {
    const Extended angle = job.Segment * theta / 2.0L;
    float e = 0.0f;
    if (job.Exact || !CertainFloat(job.SqrtCosHalfAlpha * FastTrig::Cos(angle), e)) {
        e = static_cast<float>(job.SqrtCosHalfAlpha * Cos(angle));
    }
    return e;
}

/// The pattern's keyed term of the cell value `key`, exact (no bound) or fast.
template <class Pattern>
Bounded KeyedTermOf(const RingJob<Pattern>& job, int32_t key) {
    if (job.Exact) {
        return Pattern::template KeyedTerm<ExactTrig>(*job.PhaseValues, job.RingValues, key);
    }
    return Pattern::template KeyedTerm<FastTrig>(*job.PhaseValues, job.RingValues, key);
}

/// The three stored values of a point: the fast evaluation's where its bounds allow only one
/// rounding for each channel, else the exact evaluation's (with an exact keyed term).
template <class Pattern>
void StoredChannels(const RingJob<Pattern>& job, const PointValuesOf<Bounded>& point,
                    int32_t (&stored)[3]) {
    if (!job.Exact) {
        const ChannelsOf<Bounded> x =
            Pattern::template Evaluate<FastTrig>(*job.PhaseValues, job.RingValues, point);
        int64_t rounded[3];
        if (CertainNearest(x.Red, rounded[0]) && CertainNearest(x.Green, rounded[1]) &&
            CertainNearest(x.Blue, rounded[2])) {
            for (int c = 0; c < 3; ++c) {
                stored[c] = StoredRounded(rounded[c]);
            }
            return;
        }
    }
    PointValuesOf<Extended> exact{point.Theta, point.Sigma, point.E,      point.Red,
                                  point.Green, point.Blue,  point.Keyed.V};
    if constexpr (HasKeyedTerm<Pattern>) {
        if (point.Keyed.E != 0) {
            const int32_t key =
                static_cast<int32_t>(Pattern::KeyChannel == 0 ? point.Red : point.Green);
            exact.Keyed =
                Pattern::template KeyedTerm<ExactTrig>(*job.PhaseValues, job.RingValues, key);
        }
    }
    const ChannelsOf<Extended> x =
        Pattern::template Evaluate<ExactTrig>(*job.PhaseValues, job.RingValues, exact);
    stored[0] = StoredChannel(x.Red);
    stored[1] = StoredChannel(x.Green);
    stored[2] = StoredChannel(x.Blue);
}

template <class Pattern, class Memo, class Wait = NoWait>
void EvaluateRange(const RingJob<Pattern>& job, int32_t begin, int32_t end,
                   [[maybe_unused]] Memo& memo, [[maybe_unused]] Wait wait = {}) {
    for (int32_t i = begin; i < end; ++i) {
        int32_t k = job.WaveStart + i;
        PointEnvelope& envelope = job.Envelope[k];
        PointValuesOf<Bounded> point{};
        point.Theta = envelope.Theta;
        if (!job.EnvelopeReady) {
            envelope.E = PointEnvelopeOf(job, point.Theta);
        }
        point.E = envelope.E;
        if constexpr (Pattern::UsesSigma) {
            point.Sigma = job.Sigma[k];
        }
        if constexpr (Pattern::Read != PreviousPoint::None) {
            wait(k);
            int64_t cell = job.ReadCell + k;
            point.Red = PreviousCell(job.Tables[0], cell);
            point.Green = PreviousCell(job.Tables[1], cell);
            point.Blue = PreviousCell(job.Tables[2], cell);
            if constexpr (HasKeyedTerm<Pattern>) {
                int32_t key = PreviousCell(job.Tables[Pattern::KeyChannel], cell);
                point.Keyed = memo.Get(key, [&] { return KeyedTermOf(job, key); });
            }
        }
        int32_t stored[3];
        StoredChannels(job, point, stored);
        int64_t cell = job.FirstCell + k;
        job.Tables[0][cell] = stored[0];
        job.Tables[1][cell] = stored[1];
        job.Tables[2][cell] = stored[2];
        wait.Published(k);
    }
}

/// A range of a ring's points on thread `thread`, with that thread's memo of the ring.
template <class Pattern>
void EvaluatePoints(void* context, int thread, int32_t begin, int32_t end) {
    const RingJob<Pattern>& job = *static_cast<const RingJob<Pattern>*>(context);
    if constexpr (!HasKeyedTerm<Pattern>) {
        NoMemo none;
        EvaluateRange(job, begin, end, none);
    } else if (thread < MaxMemoThreads) {
        ThreadMemo& own = job.Memos[thread];
        if (own.Ring != job.Ring) {
            own.Terms.Clear();
            own.Ring = job.Ring;
        }
        EvaluateRange(job, begin, end, own.Terms);
    } else {
        CallMemo local;
        EvaluateRange(job, begin, end, local);
    }
}

/// θ of points 0 .. count - 1 of ring p: it starts at −π/S and advances after each point by
/// π/(3p) (pattern 3: π/(3p + φ1)), rounded to single precision each time.
template <class Pattern>
void FillTheta(PointEnvelope* envelope, int32_t count, int32_t p, float thetaStart,
               const Phases& phases) {
    Extended thetaStep = Pattern::ShortStep ? Pi / (static_cast<Extended>(3 * p) + phases.Phi1)
                                            : Pi / static_cast<Extended>(3 * p);
    float theta = thetaStart;
    for (int32_t k = 0; k < count; ++k) {
        envelope[k].Theta = theta;
        theta = static_cast<float>(theta + thetaStep);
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
            workers->RunOnThreads(count, &EvaluatePoints<Pattern>, &job);
        } else {
            EvaluatePoints<Pattern>(&job, 0, 0, count);
        }
    }
}

/// Hands out, ring after ring, where a call keeps θ and E: the cache while it holds this ring
/// count, last ring and segment count (E then ready), the cache while the call fills it, or the
/// caller's own buffer when the cache cannot serve (no cache, θ depending on φ1, too many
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

    /// The entries of the next ring; `ready` tells whether they already hold θ and E.
    PointEnvelope* Next(int32_t points, PointEnvelope* own, bool& ready) {
        if (cache_ != nullptr && used_ + points > cache_->Capacity) {
            cache_ = nullptr;  // left holding nothing valid
        }
        if (cache_ == nullptr) {
            ready = false;
            return own;
        }
        PointEnvelope* entries = cache_->Entries.get() + used_;
        used_ += points;
        ready = ready_;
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
/// θ and E when the cache cannot hold them, σ, and the threads' memos.
template <class Pattern>
struct CallScratch {
    explicit CallScratch(int64_t ringPoints) : OwnEnvelope(ringPoints), Sigma(ringPoints) {}

    CallBuffer<PointEnvelope, MaxRingPoints> OwnEnvelope;
    CallBuffer<float, MaxRingPoints> Sigma;
    [[maybe_unused]] std::conditional_t<HasKeyedTerm<Pattern>, ThreadMemo[MaxMemoThreads], NoMemo>
        Memos;
};

/// The parts of the ring job that stay the same for the whole call.
template <class Pattern>
void StartJob(RingJob<Pattern>& job, EngineState& state, const TableSet& tables,
              const Phases& phases, CallScratch<Pattern>& scratch) {
    job.PhaseValues = &phases;
    job.Segment = state.Settings.Segment;
    job.Sigma = scratch.Sigma.Data();
    if constexpr (HasKeyedTerm<Pattern>) {
        job.Memos = scratch.Memos;
    }
    for (int c = 0; c < 3; ++c) {
        job.Tables[c] = tables.Tables[c];
    }
}

/// Sets up ring p of `points` points with angles α and β, its θ and E in `envelope` (already
/// holding them when `ready`) and its σ in `sigma`: its constants and its cells.
template <class Pattern>
void SetUpRing(RingJob<Pattern>& job, int32_t p, int32_t points, float alpha, float beta,
               float thetaStart, PointEnvelope* envelope, bool ready, float* sigma) {
    const Phases& phases = *job.PhaseValues;
    job.Envelope = envelope;
    job.EnvelopeReady = ready;
    if (!ready) {
        FillTheta<Pattern>(envelope, points, p, thetaStart, phases);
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

/// The same with θ and E where the envelope source puts them and σ in the call's buffer.
template <class Pattern>
void PrepareRingJob(RingJob<Pattern>& job, int32_t p, int32_t points, float alpha, float beta,
                    float thetaStart, EnvelopeSource& envelopes, CallScratch<Pattern>& scratch) {
    bool ready = false;
    PointEnvelope* envelope = envelopes.Next(points, scratch.OwnEnvelope.Data(), ready);
    SetUpRing(job, p, points, alpha, beta, thetaStart, envelope, ready, scratch.Sigma.Data());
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

/// Threads that a pipelined call can use; with more the call runs ring by ring.
constexpr int PipelineLanes = 2;

/// A call whose rings run side by side: each thread takes the next ring not yet taken and
/// evaluates its points in order, each point waiting until the cells it reads of the rings
/// before are stored. Used only while every ring fits in one table row, so that each cell is
/// written by one ring of the call. A ring waits only on rings taken before it, which threads
/// already inside the call are working on, so the waits always end.
template <class Pattern>
struct RingPipeline {
    struct alignas(64) Lane {
        PointEnvelope OwnEnvelope[TableColumns];
        float Sigma[TableColumns];
        [[maybe_unused]] std::conditional_t<HasKeyedTerm<Pattern>, CallMemo, NoMemo> Memo;
    };

    /// What a ring's job needs besides Base, worked out before the lanes start.
    struct RingPlan {
        float Alpha;
        float Beta;
        int32_t Points;
        bool Ready;
        PointEnvelope* Entries;  // the cache's entries of the ring; null: the lane's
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

/// Holds a pipelined point until the cells it reads are stored, and reports the points of its
/// own ring as they are stored. Ring 0 is never written, so reads of it never wait.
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

    /// Before point k reads: point k (or k − 1) of ring p − 1; point 0 of a pattern that reads
    /// k − 1 reads the last cell of ring p − 2's row.
    void operator()(int32_t k) {
        if (Ring < 2) {
            return;
        }
        constexpr int32_t ahead = Pattern::Read == PreviousPoint::Same ? 1 : 0;
        int32_t need = std::min(k + ahead, Pipe->Plans[Ring - 1].Points);
        if (Known < need) {
            WaitFor(Pipe->Stored[Ring - 1], need, Known);
        }
        if (Pattern::Read == PreviousPoint::Before && k == 0 && Ring >= 3) {
            int32_t done = 0;
            WaitFor(Pipe->Stored[Ring - 2], Pipe->Plans[Ring - 2].Points, done);
        }
    }

    /// After point k is stored: the points before it are stored too.
    void Published(int32_t k) const { Pipe->Stored[Ring].store(k + 1, std::memory_order_release); }
};

/// Ring p of a pipelined call on the lane of the thread that took it.
template <class Pattern>
void RunPipelinedRing(RingPipeline<Pattern>& pipe, typename RingPipeline<Pattern>::Lane& lane,
                      int32_t p) {
    RingJob<Pattern> job = pipe.Base;
    const auto& plan = pipe.Plans[p];
    PointEnvelope* envelope = plan.Entries != nullptr ? plan.Entries : lane.OwnEnvelope;
    SetUpRing(job, p, plan.Points, plan.Alpha, plan.Beta, pipe.ThetaStart, envelope, plan.Ready,
              lane.Sigma);
    if constexpr (HasKeyedTerm<Pattern>) {
        lane.Memo.Clear();
    }
    EvaluateRange(job, 0, plan.Points, lane.Memo, RingWait<Pattern>{&pipe, p});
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

/// Whether a call can run its rings side by side: a pattern that reads the ring before, at
/// most PipelineLanes threads, and every ring within one table row.
template <class Pattern>
bool CanPipeline(const PointWorkers* workers, int32_t rings, int32_t segment) {
    if (Pattern::Read == PreviousPoint::None || workers == nullptr || workers->ThreadCount() < 2 ||
        workers->ThreadCount() > PipelineLanes) {
        return false;
    }
    return RingSteps<Pattern>::PointsOf(rings, segment) <= TableColumns;
}

/// A call with its rings side by side (see RingPipeline); the same tables as ring by ring.
/// `rings` is the last ring the call computes (see RunPattern).
template <class Pattern>
void RunPipelined(EngineState& state, const TableSet& tables, int32_t rings, const Phases& phases,
                  PointWorkers& workers, RenderProgress* progress, bool exact) {
    const int32_t segment = state.Settings.Segment;
    RingPipeline<Pattern> pipe(rings);
    pipe.Base = RingJob<Pattern>{};
    pipe.Base.PhaseValues = &phases;
    pipe.Base.Segment = segment;
    pipe.Base.Exact = exact;
    for (int c = 0; c < 3; ++c) {
        pipe.Base.Tables[c] = tables.Tables[c];
    }
    pipe.ThetaStart = static_cast<float>(-Pi / segment);
    pipe.Progress = progress;
    EnvelopeSource envelopes(state.Envelopes.get(), !Pattern::ShortStep, state.RingCount, rings,
                             segment);
    RingSteps<Pattern> steps(state.RingCount, segment, phases, tables.Capacity);
    int32_t p = 1;
    for (int32_t points = 0; p <= rings && steps.Next(p, points); ++p) {
        auto& plan = pipe.Plans[p];
        plan.Alpha = steps.Alpha();
        plan.Beta = steps.Beta();
        plan.Points = points;
        plan.Entries = envelopes.Next(points, nullptr, plan.Ready);
        pipe.Stored[p].store(0, std::memory_order_relaxed);
    }
    pipe.Rings = p - 1;
    pipe.NextRing.store(1, std::memory_order_relaxed);
    workers.RunOnThreads(workers.ThreadCount(), &RunPipelineLane<Pattern>, &pipe);
    envelopes.Finish();
}

/// One generator call on `tables`: rings 1 .. RingCount from the centre outward, each from the
/// ring before, up to GeneratorRingLimit when that is smaller (the rings past it are left as
/// they are). Cells at or past tables.Capacity are neither written nor read; the ring loop ends
/// at the first ring that starts there. Returns at once when RingCount <= 0 or Segment < 1.
/// `progress`, when given, hears of the rings done on the calling thread. `exact` evaluates
/// with the processor's sine and cosine only; the tables come out the same either way.
template <class Pattern>
void RunPattern(EngineState& state, const TableSet& tables, RenderProgress* progress, bool exact) {
    const int32_t segment = state.Settings.Segment;
    if (state.RingCount <= 0 || segment < 1) {
        return;
    }
    UseExtendedPrecision();
    // The last ring computed: the tables' capacity and the step's ring limit may cut the call.
    const auto rings = static_cast<int32_t>(
        std::min<int64_t>({state.RingCount, MostRings(tables.Capacity), state.GeneratorRingLimit}));
    const float* phase = state.PhaseState.Phase;
    const Phases phases{phase[0], phase[1], phase[2]};
    PointWorkers* workers =
        state.Workers && state.Workers->Parallel ? state.Workers.get() : nullptr;
    if (CanPipeline<Pattern>(workers, rings, segment)) {
        RunPipelined<Pattern>(state, tables, rings, phases, *workers, progress, exact);
        return;
    }
    const float thetaStart = static_cast<float>(-Pi / segment);
    CallScratch<Pattern> scratch(MostRingPoints(tables.Capacity));
    EnvelopeSource envelopes(state.Envelopes.get(), !Pattern::ShortStep, state.RingCount, rings,
                             segment);
    RingJob<Pattern> job{};
    StartJob(job, state, tables, phases, scratch);
    job.Exact = exact;
    RingSteps<Pattern> steps(state.RingCount, segment, phases, tables.Capacity);
    for (int32_t p = 1, points = 0; p <= rings && steps.Next(p, points); ++p) {
        PrepareRingJob(job, p, points, steps.Alpha(), steps.Beta(), thetaStart, envelopes, scratch);
        EvaluateRing(job, points, workers);
        if (progress != nullptr) {
            progress->RingsComputed(p, rings);
        }
    }
    envelopes.Finish();
}
