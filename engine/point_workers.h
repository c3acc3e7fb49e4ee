// Worker threads, created once, that share out the points of a ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

/// Splits a range of point numbers over the calling thread and the workers. A call allocates
/// nothing and returns when every part is done. Parts are handed out in chunks as the threads
/// ask for them, large ones first and small ones at the end (a thread that the system holds
/// back only does less of the work, and nobody waits long for the last chunk).
/// One caller at a time: Run is not reentrant and not meant for concurrent callers.
class PointWorkers {
  public:
    /// threadCount 0: one thread per processor. The calling thread counts as one of them, so
    /// threadCount - 1 workers are started (none on a single processor).
    explicit PointWorkers(int threadCount = 0);
    ~PointWorkers();
    PointWorkers(const PointWorkers&) = delete;
    PointWorkers& operator=(const PointWorkers&) = delete;

    using Body = void (*)(void* context, int32_t begin, int32_t end);

    /// Calls body(context, begin, end) on disjoint ranges that together cover [0, count).
    /// The ranges of one call may run at the same time on different threads; the call returns
    /// after the last of them has returned. count <= 0 calls nothing.
    void Run(int32_t count, Body body, void* context);

    /// The same with a callable f(begin, end).
    template <class F>
    void ForEach(int32_t count, F& f) {
        Run(
            count, [](void* c, int32_t b, int32_t e) { (*static_cast<F*>(c))(b, e); }, &f);
    }

    /// Threads that take part in a call, the calling thread included.
    int ThreadCount() const { return static_cast<int>(threads_.size()) + 1; }

    /// False: every range runs on the calling thread, in order.
    bool Parallel = true;

  private:
    void WorkerLoop();
    void WaitForJob(uint32_t& seenJob);
    void ClaimAndRun(uint32_t job);

    // The current job. Its fields change only while no thread can claim a chunk of it. Each
    // group below sits on its own cache line, so that claiming, finishing and announcing do
    // not take the line from a thread that is reading another.
    struct alignas(64) Job {
        std::atomic<Body> Function{nullptr};
        std::atomic<void*> Context{nullptr};
        std::atomic<int32_t> Count{0};
    } current_;
    // High half: the job number; low half: the next point to hand out.
    alignas(64) std::atomic<uint64_t> next_{0};
    // Points finished in the current job; each thread adds its share once.
    alignas(64) std::atomic<int32_t> done_{0};
    // Bumped to announce a job (or the end); idle workers sleep on it.
    alignas(64) std::atomic<uint32_t> job_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
