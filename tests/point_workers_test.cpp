// Tests of the worker threads that share out a range of points: every point exactly once,
// results visible to the caller, repeated use with idle gaps, resting workers that leave the
// processor alone, and the sequential mode.
#include "engine/point_workers.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

#ifdef _WIN32
/// Whether the program runs under Wine, whose ntdll tells its version.
bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

/// A Linux system call, made directly: Wine runs each Windows thread as a Linux thread and
/// leaves such calls to the kernel.
int64_t LinuxCall(int64_t number, int64_t first = 0, int64_t second = 0) {
    int64_t result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(number), "D"(first), "S"(second)
                 : "rcx", "r11", "memory");
    return result;
}
constexpr int64_t LinuxClockGetTime = 228;
constexpr int64_t LinuxGetThreadId = 186;
#endif

/// How much processor time one thread has used, readable from any thread; made on the thread it
/// measures. In nanoseconds, except on Windows itself: processor cycles there.
class ThreadProcessorTime {
  public:
#ifdef _WIN32
    // Wine passes the kernel's count of a thread's time on in 10 ms steps only, and no cycles,
    // too coarse for a worker's polling (a few hundred microseconds): the kernel's clock for the
    // thread, as Linux's pthread_getcpuclockid names it, counts nanoseconds.
    ThreadProcessorTime()
        : wine_(UnderWine()),
          thread_(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId())),
          linuxClock_(wine_ ? (~LinuxCall(LinuxGetThreadId) << 3) | 6 : 0) {}
    ~ThreadProcessorTime() {
        CloseHandle(thread_);
    }

    int64_t Read() const {
        if (wine_) {
            struct {
                int64_t Seconds;
                int64_t Nanoseconds;
            } now{};
            LinuxCall(LinuxClockGetTime, linuxClock_, reinterpret_cast<intptr_t>(&now));
            return now.Seconds * 1000000000 + now.Nanoseconds;
        }
        ULONG64 cycles = 0;
        QueryThreadCycleTime(thread_, &cycles);
        return static_cast<int64_t>(cycles);
    }

  private:
    bool wine_;
    HANDLE thread_;
    int64_t linuxClock_;
#else
    ThreadProcessorTime() {
        pthread_getcpuclockid(pthread_self(), &clock_);
    }

    int64_t Read() const {
        timespec now{};
        clock_gettime(clock_, &now);
        return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    }

  private:
    clockid_t clock_{};
#endif

  public:
    ThreadProcessorTime(const ThreadProcessorTime&) = delete;
    ThreadProcessorTime& operator=(const ThreadProcessorTime&) = delete;
};

using WorkerClocks = std::vector<std::unique_ptr<ThreadProcessorTime>>;

/// Runs a job in which every thread takes a range: each range waits until every worker has
/// come. The workers that had no clock in `clocks` (one per thread; the calling thread's stays
/// empty) make theirs. False if a worker never came.
bool RunWithEveryWorker(PointWorkers& workers, WorkerClocks& clocks) {
    struct Context {
        WorkerClocks& Clocks;
        std::vector<std::atomic<bool>> Came;
        std::atomic<int> Workers{0};
        std::chrono::steady_clock::time_point GiveUp;
    } context{clocks, std::vector<std::atomic<bool>>(clocks.size()), {}, {}};
    context.GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    workers.RunOnThreads(
        workers.ThreadCount() * 64,
        [](void* c, int thread, int32_t, int32_t) {
            Context& ctx = *static_cast<Context*>(c);
            const auto index = static_cast<size_t>(thread);
            if (thread > 0 && !ctx.Came[index].exchange(true)) {
                if (!ctx.Clocks[index]) {
                    ctx.Clocks[index] = std::make_unique<ThreadProcessorTime>();
                }
                ++ctx.Workers;
            }
            while (ctx.Workers < static_cast<int>(ctx.Came.size()) - 1 &&
                   std::chrono::steady_clock::now() < ctx.GiveUp) {
                std::this_thread::yield();
            }
        },
        &context);
    return context.Workers == static_cast<int>(clocks.size()) - 1;
}

int64_t Sum(const WorkerClocks& clocks) {
    int64_t sum = 0;
    for (const auto& clock : clocks) {
        if (clock) {
            sum += clock->Read();
        }
    }
    return sum;
}

/// The workers' processor time (ThreadProcessorTime's units) over idle spells of 5 ms, each after a
/// job in which every worker took part: {without Rest(), with it}, the spells taken in turns so
/// that both see the same load on the machine.
std::pair<int64_t, int64_t> IdleProcessorTime(PointWorkers& workers, WorkerClocks& clocks,
                                              int spells) {
    int64_t polling = 0;
    int64_t resting = 0;
    for (int spell = 0; spell < 2 * spells; ++spell) {
        const bool rest = spell % 2 == 1;
        if (!RunWithEveryWorker(workers, clocks)) {
            ADD_FAILURE() << "a worker never came";
            break;
        }
        if (rest) {
            workers.Rest();
        }
        const int64_t before = Sum(clocks);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (rest ? resting : polling) += Sum(clocks) - before;
    }
    return {polling, resting};
}

// Between frames the workers have nothing to do for tens of milliseconds: once told to rest,
// they sleep at once instead of polling for the next job for a while. Polling yields the
// processor to any other thread that wants it, so on a busy machine it costs little, and another
// attempt is made when it cost too little to tell.
TEST(PointWorkers, RestingWorkersLeaveTheProcessorAlone) {
    PointWorkers workers(3);
    WorkerClocks clocks(3);
    std::string attempts;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto [polling, resting] = IdleProcessorTime(workers, clocks, 40);
        if (testing::Test::HasFailure()) {
            return;
        }
        if (polling > 2 * resting) {
            return;
        }
        attempts += " " + std::to_string(resting) + " against " + std::to_string(polling) + ";";
    }
    ADD_FAILURE() << "after Rest() the idle workers used as much of the processor as without it "
                     "(ThreadProcessorTime's units), over 40 spells of 5 ms:"
                  << attempts;
}

TEST(PointWorkers, SequentialModeRunsTheWholeRangeOnTheCallingThreadInOneCall) {
    PointWorkers workers(2);
    workers.Parallel = false;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<std::thread::id> threadIds;
    auto body = [&](int32_t begin, int32_t end) {
        ranges.emplace_back(begin, end);
        threadIds.push_back(std::this_thread::get_id());
    };
    workers.ForEach(1000, body);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(0, 1000));
    EXPECT_EQ(threadIds[0], std::this_thread::get_id());
}

// A body learns the number of the thread it runs on; two ranges with the same number never run
// at the same time, so per-thread scratch state needs no locking.
TEST(PointWorkers, ThreadNumbersAreInRangeAndNeverShared) {
    PointWorkers workers(3);
    struct Context {
        std::atomic<bool> Busy[3] = {false, false, false};
        std::atomic<int> Points{0};
        std::atomic<bool> Fault{false};
    } context;
    for (int run = 0; run < 200; ++run) {
        context.Points = 0;
        workers.RunOnThreads(
            300,
            [](void* c, int thread, int32_t begin, int32_t end) {
                Context& ctx = *static_cast<Context*>(c);
                if (thread < 0 || thread >= 3 || ctx.Busy[thread].exchange(true)) {
                    ctx.Fault = true;
                    return;
                }
                volatile double sink = 0;
                for (int i = 0; i < 200 * (end - begin); ++i) {
                    sink = sink + i;
                }
                ctx.Points += end - begin;
                ctx.Busy[thread] = false;
            },
            &context);
        ASSERT_FALSE(context.Fault.load()) << "run " << run;
        ASSERT_EQ(context.Points.load(), 300) << "run " << run;
    }
}

TEST(PointWorkers, RunPassesTheContextToTheBody) {
    PointWorkers workers(2);
    std::atomic<int64_t> sum{0};
    workers.Run(
        1000,
        [](void* context, int32_t begin, int32_t end) {
            int64_t part = 0;
            for (int32_t i = begin; i < end; ++i) {
                part += i;
            }
            static_cast<std::atomic<int64_t>*>(context)->fetch_add(part);
        },
        &sum);
    EXPECT_EQ(sum.load(), 999 * 1000 / 2);
}

}  // namespace
