// The engine's one record: settings view, display fields, ring count, phases, colour planes,
// pattern tables, placement maps and the rebuild flag, with the capacities of its buffers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/random.h"
#include "engine/ring_job.h"
#include "settings/settings.h"

class PointWorkers;
struct EnvelopeCache;
struct PatternKernels;

/// How the generators evaluate sines and cosines. Fast: vector kernels on lanes of doubles with
/// a bound on the distance from the processor's carried through each formula; a value whose
/// bound allows another rounding is evaluated again with the processor's. Exact: the
/// processor's throughout. Both give the same tables, bit for bit.
enum class TrigEvaluation { Fast, Exact };

/// Values the generators worked out (points, and envelopes where they were not kept), and those
/// of them that the fast evaluation left to the exact one; summed over calls.
struct EvaluationCounts {
    std::atomic<int64_t> Values{0};
    std::atomic<int64_t> Fallbacks{0};

    /// Adds what one range worked out.
    void Add(const PointTally& tally) {
        Values.fetch_add(tally.Values, std::memory_order_relaxed);
        Fallbacks.fetch_add(tally.Fallbacks, std::memory_order_relaxed);
    }
};

/// Colour planes: rows 0..1200 of columns 0..1600, indexed [row * PlaneColumns + column].
constexpr int32_t PlaneRows = 1201;
constexpr int32_t PlaneColumns = 1601;
constexpr size_t PlaneCells = size_t{PlaneRows} * PlaneColumns;

/// Pattern tables: entry [r][k] sits at the flat position r * TableColumns + k, so a point past
/// 1600 continues in the next row. The capacity covers every ring count the forms and the
/// dialog's wallpapers can reach: 1829 rings with one segment end at 1829 * 1601 + 10974.
/// A larger still gets tables of its own, in the same layout (see TableSet).
constexpr int32_t TableColumns = 1601;
constexpr int32_t TableCapacity = 1829 * TableColumns + 10974 + 1;

/// Placement maps: entry [s][r][k] sits at (s * MapRings + r) * MapPoints + k. The capacity
/// covers the full-screen form's largest case, 12 segments of 686 rings.
constexpr int32_t MapRings = 601;
constexpr int32_t MapPoints = 801;
constexpr int32_t MapCapacity = (11 * MapRings + 686) * MapPoints + 343 + 1;

/// A map coordinate off the image.
constexpr int32_t OffImage = -1;

/// No limit on the rings worked on: every ring up to RingCount.
constexpr int32_t NoRingLimit = std::numeric_limits<int32_t>::max();

/// A zero-filled buffer allocated once; untouched pages cost no memory.
class ZeroBuffer {
  public:
    explicit ZeroBuffer(size_t size);
    ~ZeroBuffer();
    ZeroBuffer(const ZeroBuffer&) = delete;
    ZeroBuffer& operator=(const ZeroBuffer&) = delete;

    int32_t* Data() { return data_; }
    const int32_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    int32_t& operator[](size_t i) { return data_[i]; }
    int32_t operator[](size_t i) const { return data_[i]; }

  private:
    int32_t* data_;
    size_t size_;
};

/// The pixels the scatter writes, built by Seg from the maps: for each plane cell that some
/// mapped point reaches, the table position of the last such point in scatter order. Copying
/// the table values at those positions gives the planes that the point-by-point scatter gives.
struct ScatterList {
    ScatterList();

    /// Entry i: [2i] the plane offset y * PlaneColumns + x, [2i + 1] the table position; in
    /// ascending plane offset, at most one entry per cell.
    ZeroBuffer Entries;
    int32_t Count = 0;

    /// Per plane cell, the last table position + 1 while a build runs; all zero between builds.
    ZeroBuffer LastPosition;

    /// The Segment and working ring count (RingCount cut at RingLimit) the entries were built
    /// for; Built false before the first build or after the maps were changed outside Seg.
    bool Built = false;
    int32_t Segment = 0;
    int32_t RingCount = 0;
};

/// Phase angles in radians and their drift rates, as 32-bit floats.
struct PhaseState {
    float Phase[3] = {0.0f, 0.0f, 0.0f};
    float Drift[3] = {0.0f, 0.0f, 0.0f};
};

/// The process-wide engine record. The program makes one; tests make their own. Zero at
/// creation; every buffer keeps its size for the record's life.
struct EngineState {
    EngineState();
    ~EngineState();
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    ::Settings Settings;
    int32_t DisplayWidth = 0;
    int32_t DisplayHeight = 0;
    int32_t ScreenBitCount = 0;
    int32_t RingCount = 0;
    /// The outermost ring the animation step works on for the image Seg built, whatever
    /// RingCount is: the rings past it lie wholly off the image and no pixel depends on them.
    /// Seg sets it; NoRingLimit until then.
    int32_t RingLimit = NoRingLimit;
    /// The outermost ring a generator call computes. The animation step sets it to RingLimit
    /// for its own call only; every other call computes rings 1 .. RingCount.
    int32_t GeneratorRingLimit = NoRingLimit;
    /// On, Seg sets no RingLimit and every ring is computed: the plain computation that tests
    /// compare the limited one with.
    bool ComputeHiddenRings = false;
    ::PhaseState PhaseState;

    /// [0] red, [1] green, [2] blue.
    ZeroBuffer ColorPlanes[3];
    ZeroBuffer PatternTables[3];
    ZeroBuffer MapX;
    ZeroBuffer MapY;

    int32_t RebuildRequested = 0;

    /// What the scatter writes for the current maps; rebuilt with them.
    ::ScatterList ScatterList;

    /// The process's random generator (see Random).
    RandomGenerator Rng;

    /// Threads that evaluate the points of a ring side by side; created once.
    std::unique_ptr<PointWorkers> Workers;

    /// Point angles and envelopes of the generators, reused while RingCount and Segment stay.
    std::unique_ptr<EnvelopeCache> Envelopes;
    /// How the generators evaluate, and the vector kernels of the fast evaluation: the fastest
    /// set this processor runs (tests choose others).
    TrigEvaluation Evaluation = TrigEvaluation::Fast;
    const PatternKernels* Kernels;
    EvaluationCounts Counts;
};

/// Three pattern tables in the flat layout of PatternTables ([0] red, [1] green, [2] blue), each
/// Capacity cells long: the record's own, or larger ones made for one still.
struct TableSet {
    int32_t* Tables[3];
    int64_t Capacity;
};

/// The most rings tables of `capacity` cells hold: ring p starts at p * TableColumns.
constexpr int64_t MostRings(int64_t capacity) {
    return capacity > 0 ? (capacity - 1) / TableColumns : -1;
}

/// The most points one ring can store in tables of `capacity` cells: 6p + 1 (one segment), cut
/// at the end of the tables, at its largest over the rings that start inside them.
constexpr int64_t MostRingPoints(int64_t capacity) {
    int64_t most = 0;
    for (int64_t p = 1; p <= MostRings(capacity); ++p) {
        const int64_t room = capacity - p * TableColumns;
        most = std::max(most, std::min(6 * p + 1, room));
    }
    return most;
}

/// The record's own tables.
inline TableSet EngineTables(EngineState& state) {
    return {{state.PatternTables[0].Data(), state.PatternTables[1].Data(),
             state.PatternTables[2].Data()},
            TableCapacity};
}
