// Worker threads for the points of a ring: each thread works through its own block of the
// range, then takes chunks from the end of the others'; idle workers spin briefly, then sleep
// until the next job.
#include "engine/point_workers.h"

#include <algorithm>
#include <chrono>

#include "engine/address_wait.h"
#include "engine/numeric.h"

namespace {

/// How long an idle thread keeps polling before it sleeps. Rings of one generator run follow
/// each other within microseconds; frames come tens of milliseconds apart.
constexpr auto SpinTime = std::chrono::microseconds(200);

/// Polls without yielding: about a microsecond, the time a worker that is running needs to
/// notice a job or finish its last few points.
constexpr int PureSpins = 32;

/// Smallest number of points taken at once.
constexpr uint32_t MinChunk = 8;

uint64_t Bounds(uint32_t begin, uint32_t end) {
    return (uint64_t{end} << 32) | begin;
}
uint32_t BeginOf(uint64_t bounds) {
    return static_cast<uint32_t>(bounds);
}
uint32_t EndOf(uint64_t bounds) {
    return static_cast<uint32_t>(bounds >> 32);
}

void CpuRelax() {
    __builtin_ia32_pause();
}

/// Polls until ready() holds or SpinTime has passed; true if it holds. After a short pure spin
/// it yields between polls, so that a thread waiting for the same processor (possibly the one
/// that will make ready() true) gets to run.
template <class Ready>
bool SpinUntil(Ready ready) {
    auto deadline = std::chrono::steady_clock::now() + SpinTime;
    for (int i = 1;; ++i) {
        if (ready()) {
            return true;
        }
        if (i < PureSpins) {
            CpuRelax();
        } else {
            std::this_thread::yield();
        }
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

}  // namespace

PointWorkers::PointWorkers(int threadCount) {
    if (threadCount <= 0) {
        threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    blocks_ = std::make_unique<Block[]>(static_cast<size_t>(threadCount));
    threads_.reserve(static_cast<size_t>(threadCount - 1));
    for (int i = 1; i < threadCount; ++i) {
        threads_.emplace_back([this, i] { WorkerLoop(i); });
    }
}

PointWorkers::~PointWorkers() {
    stop_.store(true, std::memory_order_release);
    job_.fetch_add(1, std::memory_order_acq_rel);
    WakeAllWaiting(job_);
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void PointWorkers::Run(int32_t count, Body body, void* context) {
    struct Plain {
        Body Function;
        void* Context;
    } plain{body, context};
    RunOnThreads(
        count,
        [](void* c, int, int32_t begin, int32_t end) {
            const Plain& p = *static_cast<const Plain*>(c);
            p.Function(p.Context, begin, end);
        },
        &plain);
}

void PointWorkers::RunOnThreads(int32_t count, ThreadBody body, void* context) {
    if (count <= 0) {
        return;
    }
    if (!Parallel || threads_.empty()) {
        body(context, 0, 0, count);
        return;
    }
    // No worker is inside a job here, so the fields and blocks can change.
    body_ = body;
    context_ = context;
    const int threads = ThreadCount();
    for (int t = 0; t < threads; ++t) {
        auto begin = static_cast<uint32_t>(int64_t{count} * t / threads);
        auto end = static_cast<uint32_t>(int64_t{count} * (t + 1) / threads);
        blocks_[t].Bounds.store(Bounds(begin, end), std::memory_order_relaxed);
    }
    uint32_t job = job_.load(std::memory_order_relaxed) + 1;
    if (job == 0) {
        job = 1;  // 0 marks no open job
    }
    resting_.store(false, std::memory_order_relaxed);
    open_.store(job, std::memory_order_seq_cst);
    job_.store(job, std::memory_order_release);
    WakeAllWaiting(job_);

    Work(0);
    // Every point is handed out; close the job and wait for the workers still inside it.
    open_.store(0, std::memory_order_seq_cst);
    auto left = [&] { return active_.load(std::memory_order_seq_cst) == 0; };
    if (!SpinUntil(left)) {
        for (int32_t active; (active = active_.load(std::memory_order_seq_cst)) != 0;) {
            WaitWhileEqual(active_, active);
        }
    }
}

void PointWorkers::Work(int index) {
    while (RunOwnChunk(index) || StealChunk(index)) {
    }
}

bool PointWorkers::RunOwnChunk(int index) {
    Block& block = blocks_[index];
    uint64_t bounds = block.Bounds.load(std::memory_order_acquire);
    for (;;) {
        uint32_t begin = BeginOf(bounds);
        uint32_t end = EndOf(bounds);
        if (begin >= end) {
            return false;
        }
        uint32_t last = std::min(end, begin + std::max(MinChunk, (end - begin) / 2));
        if (block.Bounds.compare_exchange_weak(bounds, Bounds(last, end),
                                               std::memory_order_acq_rel)) {
            body_(context_, index, static_cast<int32_t>(begin), static_cast<int32_t>(last));
            return true;
        }
    }
}

bool PointWorkers::StealChunk(int thief) {
    const int threads = ThreadCount();
    for (int step = 1; step < threads; ++step) {
        Block& block = blocks_[(thief + step) % threads];
        uint64_t bounds = block.Bounds.load(std::memory_order_acquire);
        for (;;) {
            uint32_t begin = BeginOf(bounds);
            uint32_t end = EndOf(bounds);
            if (begin >= end) {
                break;
            }
            uint32_t first = end - std::min(end - begin, std::max(MinChunk, (end - begin) / 2));
            if (block.Bounds.compare_exchange_weak(bounds, Bounds(begin, first),
                                                   std::memory_order_acq_rel)) {
                body_(context_, thief, static_cast<int32_t>(first), static_cast<int32_t>(end));
                return true;
            }
        }
    }
    return false;
}

void PointWorkers::Rest() {
    resting_.store(true, std::memory_order_relaxed);
}

void PointWorkers::WaitForJob(uint32_t& seenJob) {
    auto announced = [&] {
        return job_.load(std::memory_order_acquire) != seenJob ||
               resting_.load(std::memory_order_relaxed);
    };
    SpinUntil(announced);
    // Sleeps unless a job came; returns at once if one came meanwhile.
    WaitWhileEqual(job_, seenJob);
    seenJob = job_.load(std::memory_order_acquire);
}

void PointWorkers::WorkerLoop(int index) {
    UseExtendedPrecision();
    uint32_t seenJob = 0;
    for (;;) {
        WaitForJob(seenJob);
        if (stop_.load(std::memory_order_acquire)) {
            return;
        }
        // Enter, then check that the job is still open: the caller closes it before it waits
        // for active_ to fall to 0, so either it sees this worker or this worker sees it closed.
        active_.fetch_add(1, std::memory_order_seq_cst);
        if (open_.load(std::memory_order_seq_cst) == seenJob) {
            Work(index);
        }
        if (active_.fetch_sub(1, std::memory_order_seq_cst) == 1) {
            WakeAllWaiting(active_);
        }
    }
}
