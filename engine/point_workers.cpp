// Worker threads for the points of a ring: a job is a range of points handed out in chunks
// through one atomic word; idle workers spin briefly, then sleep until the next job.
#include "engine/point_workers.h"

#include <algorithm>
#include <chrono>

namespace {

/// The low half of the claim word while a job's fields are being replaced: no point is left.
constexpr uint32_t Closed = 0xFFFFFFFFu;

/// How long an idle thread keeps polling before it sleeps. Rings of one generator run follow
/// each other within microseconds; frames come tens of milliseconds apart.
constexpr auto SpinTime = std::chrono::microseconds(200);

/// Polls without yielding: about a microsecond, the time a worker that is running needs to
/// notice a job or finish its last few points.
constexpr int PureSpins = 32;

/// Smallest number of points handed out at once.
constexpr int64_t MinChunk = 4;

uint64_t ClaimWord(uint32_t job, uint32_t next) {
    return (uint64_t{job} << 32) | next;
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
    threads_.reserve(static_cast<size_t>(threadCount - 1));
    for (int i = 1; i < threadCount; ++i) {
        threads_.emplace_back([this] { WorkerLoop(); });
    }
}

PointWorkers::~PointWorkers() {
    stop_.store(true, std::memory_order_release);
    job_.fetch_add(1, std::memory_order_acq_rel);
    job_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void PointWorkers::Run(int32_t count, Body body, void* context) {
    if (count <= 0) {
        return;
    }
    if (!Parallel || threads_.empty()) {
        body(context, 0, count);
        return;
    }
    uint32_t job = job_.load(std::memory_order_relaxed) + 1;
    // Close the word first, so that a thread still looking at the last job cannot claim a
    // chunk while the fields change.
    next_.store(ClaimWord(job, Closed), std::memory_order_seq_cst);
    current_.Function.store(body, std::memory_order_release);
    current_.Context.store(context, std::memory_order_release);
    current_.Count.store(count, std::memory_order_release);
    done_.store(0, std::memory_order_relaxed);
    next_.store(ClaimWord(job, 0), std::memory_order_release);
    job_.store(job, std::memory_order_release);
    job_.notify_all();

    ClaimAndRun(job);
    auto finished = [&] { return done_.load(std::memory_order_acquire) == count; };
    if (!SpinUntil(finished)) {
        for (int32_t done; (done = done_.load(std::memory_order_acquire)) != count;) {
            done_.wait(done, std::memory_order_acquire);
        }
    }
}

void PointWorkers::ClaimAndRun(uint32_t job) {
    int32_t finished = 0;
    int32_t jobCount = 0;
    uint64_t word = next_.load(std::memory_order_acquire);
    while (static_cast<uint32_t>(word >> 32) == job) {
        uint32_t begin = static_cast<uint32_t>(word);
        // A field that already belongs to a later job was stored after that job closed this
        // word, so the exchange below then fails: success means the fields read are this job's.
        int32_t count = current_.Count.load(std::memory_order_acquire);
        if (begin >= static_cast<uint32_t>(count)) {
            break;
        }
        int64_t chunk = std::max(MinChunk, (count - int64_t{begin}) / (2 * ThreadCount()));
        int32_t end = static_cast<int32_t>(std::min<int64_t>(count, begin + chunk));
        Body body = current_.Function.load(std::memory_order_acquire);
        void* context = current_.Context.load(std::memory_order_acquire);
        if (!next_.compare_exchange_weak(word, ClaimWord(job, static_cast<uint32_t>(end)),
                                         std::memory_order_acq_rel, std::memory_order_acquire)) {
            continue;
        }
        body(context, static_cast<int32_t>(begin), end);
        finished += end - static_cast<int32_t>(begin);
        jobCount = count;
        word = next_.load(std::memory_order_acquire);
    }
    // One addition per thread and job: the counter's cache line moves once, not per chunk.
    if (finished > 0 &&
        done_.fetch_add(finished, std::memory_order_acq_rel) + finished == jobCount) {
        done_.notify_all();
    }
}

void PointWorkers::WaitForJob(uint32_t& seenJob) {
    auto announced = [&] { return job_.load(std::memory_order_acquire) != seenJob; };
    if (!SpinUntil(announced)) {
        job_.wait(seenJob, std::memory_order_acquire);
    }
    seenJob = job_.load(std::memory_order_acquire);
}

void PointWorkers::WorkerLoop() {
    uint32_t seenJob = 0;
    for (;;) {
        WaitForJob(seenJob);
        if (stop_.load(std::memory_order_acquire)) {
            return;
        }
        ClaimAndRun(seenJob);
    }
}
