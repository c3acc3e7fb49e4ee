// Tests of the worker threads that share out a range of points: every point exactly once,
// results visible to the caller, repeated use with idle gaps, and the sequential mode.
#include "engine/point_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

/// Counts how often each point was handed out and records a value per point with a plain
/// store, which the caller must see once Run returns.
struct Coverage {
    explicit Coverage(int32_t count) : Calls(static_cast<size_t>(count)), Values(Calls.size()) {}

    void Check(int32_t count, int run) const {
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(Calls[size_t(i)].load(), 1) << "point " << i << " of " << count;
            ASSERT_EQ(Values[size_t(i)], i * 3 + run) << "point " << i << " of " << count;
        }
    }

    std::vector<std::atomic<int>> Calls;
    std::vector<int> Values;
};

void RunCoverage(PointWorkers& workers, int32_t count, int run) {
    Coverage coverage(count);
    auto body = [&](int32_t begin, int32_t end) {
        ASSERT_LE(0, begin);
        ASSERT_LT(begin, end);
        ASSERT_LE(end, count);
        for (int32_t i = begin; i < end; ++i) {
            coverage.Calls[size_t(i)].fetch_add(1, std::memory_order_relaxed);
            coverage.Values[size_t(i)] = i * 3 + run;
        }
    };
    workers.ForEach(count, body);
    coverage.Check(count, run);
}

TEST(PointWorkers, CoversEveryPointOnceForAnyCountAndThreadCount) {
    for (int threads : {1, 2, 4}) {
        PointWorkers workers(threads);
        EXPECT_EQ(workers.ThreadCount(), threads);
        for (int32_t count : {1, 2, 7, 8, 9, 95, 96, 1601, 100000}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " points");
            RunCoverage(workers, count, 0);
        }
    }
}

TEST(PointWorkers, DefaultCountIsOnePerProcessor) {
    PointWorkers workers;
    EXPECT_EQ(workers.ThreadCount(),
              static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(PointWorkers, EmptyOrNegativeCountCallsNothing) {
    PointWorkers workers(2);
    int calls = 0;
    auto body = [&](int32_t, int32_t) { ++calls; };
    for (int32_t count : {0, -1, INT32_MIN}) {
        workers.ForEach(count, body);
    }
    EXPECT_EQ(calls, 0);
}

// Many jobs in quick succession, as the rings of one generator call come, and jobs after idle
// gaps long enough for the workers to fall asleep.
TEST(PointWorkers, ServesManyJobsInARowAndAfterIdleGaps) {
    PointWorkers workers(3);
    for (int run = 0; run < 3000; ++run) {
        RunCoverage(workers, 1 + (run * 37) % 700, run);
        if (HasFatalFailure()) {
            return;
        }
    }
    for (int run = 0; run < 4; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        RunCoverage(workers, 500, run);
    }
    // Told to rest after every job, or every few, as frames end: the next job still wakes
    // them, whether they are asleep yet or still polling.
    for (int run = 0; run < 2000; ++run) {
        if (run % 3 != 1) {
            workers.Rest();
        }
        RunCoverage(workers, 1 + (run * 53) % 900, run);
        if (HasFatalFailure()) {
            return;
        }
    }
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
