// Worker threads, created once, that share out the points of a ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

/// Splits a range of point numbers over the calling thread and the workers. A call allocates
/// nothing and returns when every part is done. Each thread owns one block of the range (the
/// calling thread the first), so successive calls over the same range send each thread to the
/// same memory; a thread that runs out takes chunks from the end of another's block, so a
/// thread that the system holds back, or that wakes late, only does less of the work.
/// One caller at a time: Run is not reentrant and not meant for concurrent callers. The workers
/// compute with the x87 unit in extended precision (UseExtendedPrecision); the caller sees to
/// its own thread.
class PointWorkers {
  public:
    /// threadCount 0: one thread per processor. The calling thread counts as one of them, so
    /// threadCount - 1 workers are started (none on a single processor).
    explicit PointWorkers(int threadCount = 0);
    ~PointWorkers();
    PointWorkers(const PointWorkers&) = delete;
    PointWorkers& operator=(const PointWorkers&) = delete;

    using Body = void (*)(void* context, int32_t begin, int32_t end);
    using ThreadBody = void (*)(void* context, int thread, int32_t begin, int32_t end);

    /// Calls body(context, begin, end) on disjoint ranges that together cover [0, count).
    /// The ranges of one call may run at the same time on different threads; the call returns
    /// after the last of them has returned. count <= 0 calls nothing.
    void Run(int32_t count, Body body, void* context);

    /// The same, telling the body which thread runs the range: 0 the calling thread, 1 ..
    /// ThreadCount() - 1 the workers. Ranges with the same thread number never overlap in time.
    void RunOnThreads(int32_t count, ThreadBody body, void* context);

    /// The same with a callable f(begin, end).
    template <class F>
    void ForEach(int32_t count, F& f) {
        Run(
            count, [](void* c, int32_t b, int32_t e) { (*static_cast<F*>(c))(b, e); }, &f);
    }

    /// No call follows soon (a frame is done): idle workers sleep now instead of polling for
    /// the next call, which they do between the calls of one frame. The next call wakes them.
    void Rest();

    /// Threads that take part in a call, the calling thread included.
    int ThreadCount() const { return static_cast<int>(threads_.size()) + 1; }

    /// False: every range runs on the calling thread, in order.
    bool Parallel = true;

  private:
    struct alignas(64) Block {
        // Low half: the next point of the block; high half: one past its last point.
        std::atomic<uint64_t> Bounds{0};
    };

    void WorkerLoop(int index);
    void WaitForJob(uint32_t& seenJob);
    void Work(int index);
    bool RunOwnChunk(int index);
    bool StealChunk(int thief);

    // The current job; set by the caller while no other thread is inside a job.
    ThreadBody body_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Block[]> blocks_;
    // The number of the job that threads may still join; 0 once all its points are handed out.
    alignas(64) std::atomic<uint32_t> open_{0};
    // Workers inside a job; the caller sets up the next job only when none is.
    alignas(64) std::atomic<int32_t> active_{0};
    // Bumped to announce a job (or the end); idle workers sleep on it.
    alignas(64) std::atomic<uint32_t> job_{0};
    std::atomic<bool> stop_{false};
    // Set by Rest, cleared by the next call: idle workers sleep without polling.
    std::atomic<bool> resting_{false};
    std::vector<std::thread> threads_;
};
